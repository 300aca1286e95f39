// Eight bytes of a text at a time: a 64-bit word read in memory order, and masks holding the high
// bit of each byte that matches. In a mask the lowest flagged byte is always exact; a flag may
// leak into the bytes above it through the borrow, so only the first match is ever used. The
// scanners of every format share these; where the machine is not little-endian they keep to
// their byte loops (`available`).
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace vellumtide::byte_words {

inline constexpr std::uint64_t ones = 0x0101010101010101ULL;
inline constexpr std::uint64_t highs = 0x8080808080808080ULL;

// Whether a word's lowest byte is the first of the eight in the text.
inline constexpr bool available = std::endian::native == std::endian::little;

[[nodiscard]] inline std::uint64_t load(const char* bytes) {
    std::uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

// Bytes below `bound` (at most 0x80).
[[nodiscard]] constexpr std::uint64_t bytes_below(std::uint64_t word, unsigned char bound) {
    return (word - ones * bound) & ~word & highs;
}

[[nodiscard]] constexpr std::uint64_t bytes_equal_to(std::uint64_t word, unsigned char byte) {
    return bytes_below(word ^ (ones * byte), 1);
}

// Whether none of the eight bytes has its high bit set.
[[nodiscard]] constexpr bool all_ascii(std::uint64_t word) { return (word & highs) == 0; }

// The index of the first flagged byte of a non-zero mask.
[[nodiscard]] constexpr std::size_t first_flagged(std::uint64_t mask) {
    return static_cast<std::size_t>(std::countr_zero(mask)) / 8;
}

}  // namespace vellumtide::byte_words
