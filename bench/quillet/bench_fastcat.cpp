// FastCat against std::string: appends `count` ten-byte pieces in one mode and prints the time
// in milliseconds and the peak resident memory in KiB. One mode per process, so the peak
// memory belongs to that mode alone.
//
//   bench_fastcat string  COUNT
//   bench_fastcat fastcat COUNT
//   bench_fastcat file    COUNT PATH     (FastCat bound to PATH)

#include "quillet/FastCat.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <sys/resource.h>

namespace {

constexpr std::string_view kPieces[4] = {"0123456789", "abcdefghij", "ABCDEFGHIJ", "klmnopqrs\n"};

long peakKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s string|fastcat|file COUNT [PATH]\n", argv[0]);
        return 2;
    }
    const std::string mode = argv[1];
    const long long count = std::atoll(argv[2]);
    std::size_t size = 0;
    const auto start = std::chrono::steady_clock::now();
    if (mode == "string") {
        std::string text;
        for (long long i = 0; i < count; ++i)
            text.append(kPieces[i & 3]);
        size = text.size();
    } else if (mode == "fastcat") {
        quillet::FastCat cat;
        for (long long i = 0; i < count; ++i)
            cat.Concatenate(kPieces[i & 3]);
        size = cat.BufferedSize();
    } else if (mode == "file" && argc >= 4) {
        quillet::FastCat cat;
        cat.SetFilename(argv[3]);
        if (!cat.IsFileOpen()) {
            std::fprintf(stderr, "%s\n", cat.LastError().c_str());
            return 1;
        }
        for (long long i = 0; i < count; ++i)
            cat.Concatenate(kPieces[i & 3]);
        cat.Close();
        size = static_cast<std::size_t>(count) * 10;
    } else {
        std::fprintf(stderr, "unknown mode %s\n", mode.c_str());
        return 2;
    }
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::printf("%s %.1f %ld %zu\n", mode.c_str(), ms, peakKiB(), size);
    return 0;
}
