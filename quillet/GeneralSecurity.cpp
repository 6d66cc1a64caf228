// General: the password-keyed scrambler, the eight-digit hash and the 16-bit check value.

#include "quillet/General.h"

#include <array>

namespace quillet::General {

namespace {

// Scrambles text with a keystream derived from a password and computes two short check values.
// Process maps characters to their index in this alphabet and XORs it with six bits of a
// generator; Hash and CRC32 work independently of it and of each other. The order of the 64
// characters is part of the scrambled format.
constexpr std::string_view kAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

// Key schedule constants; scrambled texts depend on them, so they never change.
constexpr std::uint32_t kM1 = 31, kA1 = 7, kM2 = 37, kA2 = 11, kM3 = 41, kA3 = 13;
constexpr std::uint64_t kMask20 = (1u << 20) - 1;

std::array<int, 256> alphabetIndex()
{
    std::array<int, 256> index{};
    index.fill(-1);
    for (std::size_t i = 0; i < kAlphabet.size(); ++i)
        index[static_cast<unsigned char>(kAlphabet[i])] = static_cast<int>(i);
    return index;
}

// Writes the low 16 bits as four digits with leading zeros: 0x2A gives "002A".
void appendHex4(std::string& out, std::uint64_t value)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    for (int shift = 12; shift >= 0; shift -= 4)
        out.push_back(digits[(value >> shift) & 0xF]);
}

} // namespace

// Running it again with the same password restores the text: the XOR undoes itself, and an index
// from 0 to 63 stays in that range.
std::string Process(std::string_view data, std::string_view password)
{
    static const std::array<int, 256> index = alphabetIndex();
    std::uint32_t first = 0, second = 0, third = 0;
    for (const char ch : password) {
        const auto c = static_cast<unsigned char>(ch);
        first = ((first + c) * kM1 + kA1) % 255;
        second = ((first + second) * kM2 + kA2) % 255;
        third = ((second + third) * kM3 + kA3) % 255;
    }
    std::uint64_t state = first;
    // A multiplier of the form 4k + 1 with an odd increment lets the state pass through all 2^20
    // values before it repeats.
    const std::uint64_t multiplier = (4ull * second + 1) & kMask20;
    const std::uint64_t increment = (2ull * third + 1) & kMask20;
    std::string out(data);
    for (char& ch : out) {
        const int b = index[static_cast<unsigned char>(ch)];
        // Characters outside the alphabet stay as they are and do not advance the generator, so
        // both directions stay in step.
        if (b < 0)
            continue;
        state = (multiplier * state + increment) & kMask20;
        ch = kAlphabet[static_cast<std::size_t>(b ^ static_cast<int>(state % 64))];
    }
    return out;
}

std::string Hash(std::string_view data)
{
    std::uint64_t h = 0;
    for (const char ch : data)
        h = ((h + static_cast<unsigned char>(ch)) * 1717 + 1717) & kMask20;
    for (int i = 0; i < 7; ++i)
        h = (h * 997 + 997) & kMask20;
    // The second half starts from the finished first half, so the order of the two passes matters.
    std::uint64_t g = h;
    for (const char ch : data)
        g = ((g + static_cast<unsigned char>(ch)) * 997 + 997) & kMask20;
    for (int i = 0; i < 7; ++i)
        g = (g * 1717 + 1717) & kMask20;
    std::string out;
    out.reserve(8);
    appendHex4(out, h & 0xFFFF);
    appendHex4(out, g & 0xFFFF);
    return out;
}

std::int32_t CRC32(std::string_view data)
{
    std::uint32_t crc = 0;
    for (const char ch : data) {
        crc ^= static_cast<std::uint32_t>(static_cast<unsigned char>(ch)) << 8;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x8000) ? ((crc << 1) ^ 0x8005) : (crc << 1);
        // Drops the bits shifted out above bit 15. The single byte 0x01 reaches 0x8000 after seven
        // shifts, and the eighth gives 0x18005, kept as 0x8005.
        crc &= 0xFFFF;
    }
    return static_cast<std::int32_t>(crc);
}

} // namespace quillet::General
