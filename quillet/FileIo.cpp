/*
 * Wraps the POSIX file calls in whole-file reads and writes that report failures as Error
 * exceptions naming the path. read() and write() may handle fewer bytes than asked or be
 * interrupted by a signal, so both are called in loops, and EINTR just repeats the call. The other
 * helpers split text into lines, find the temporary folder and turn errno values into text.
 */
#include "quillet/FileIo.h"

#include "quillet/Error.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quillet::detail {

std::string errnoText(int err)
{
    return std::strerror(err);
}

std::string readFileBytes(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // Saved at once, because building the message may change errno.
        const int err = errno;
        throw Error(err == ENOENT ? Error::FileNotFound : Error::FileAccess,
                    "Cannot open '" + path + "': " + errnoText(err));
    }
    std::string data;
    struct stat st
    {
    };
    // Opening a folder read-only succeeds, so it has to be detected here to get a clear message.
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        throw Error(Error::FileAccess, "Cannot read '" + path + "': it is a folder");
    }
    // The size is only a hint for reserving memory. The loop reads until end of file, so files
    // that grow or report size 0 are read whole too. If fstat() failed, st is still zeroed and
    // nothing is reserved.
    if (st.st_size > 0)
        data.reserve(static_cast<std::size_t>(st.st_size));
    char block[65536];
    for (;;) {
        const ssize_t n = ::read(fd, block, sizeof block);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            const int err = errno;
            ::close(fd);
            throw Error(Error::FileAccess, "Cannot read '" + path + "': " + errnoText(err));
        }
        if (n == 0)
            break;
        data.append(block, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return data;
}

void writeAll(int fd, std::string_view data, const std::string& path)
{
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw Error(Error::FileAccess, "Cannot write '" + path + "': " + errnoText(errno));
        }
        // A short write is normal: drop what was accepted and go round again with the rest.
        data.remove_prefix(static_cast<std::size_t>(n));
    }
}

void writeFileBytes(const std::string& path, std::string_view data)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        throw Error(Error::FileAccess, "Cannot create '" + path + "': " + errnoText(errno));
    try {
        writeAll(fd, data, path);
    } catch (...) {
        ::close(fd);
        throw;
    }
    if (::close(fd) != 0)
        throw Error(Error::FileAccess, "Cannot write '" + path + "': " + errnoText(errno));
}

// The lines are views into text, which must outlive them. "a", CR LF, "b", CR gives "a" and "b"
// with no empty line after the final CR. An LF without a CR before it stays inside its line.
std::vector<std::string_view> splitFileLines(std::string_view text)
{
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t cr = text.find('\r', start);
        if (cr == std::string_view::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, cr - start));
        start = cr + 1;
        if (start < text.size() && text[start] == '\n')
            ++start;
    }
    return lines;
}

std::string tempFolder()
{
    std::string dir;
    if (const char* env = std::getenv("TMPDIR"); env && *env) {
        struct stat st
        {
        };
        if (::stat(env, &st) == 0 && S_ISDIR(st.st_mode))
            dir = env;
    }
    if (dir.empty())
        dir = "/tmp";
    if (dir.back() != '/')
        dir.push_back('/');
    return dir;
}

} // namespace quillet::detail
