// Small helpers every test suite may use: whole files as bytes, and repeated text.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

namespace vellumtide::testing_support {

// Every byte of the file, read in binary mode; empty when it cannot be read.
inline std::string read_binary_file(const std::filesystem::path& path) {
    std::string bytes;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return bytes;
    char buffer[65536];
    for (std::size_t count; (count = std::fread(buffer, 1, sizeof buffer, file)) > 0;) bytes.append(buffer, count);
    std::fclose(file);
    return bytes;
}

inline std::string repeat(std::string_view piece, std::size_t count) {
    std::string out;
    out.reserve(piece.size() * count);
    for (std::size_t i = 0; i < count; ++i) out += piece;
    return out;
}

}  // namespace vellumtide::testing_support
