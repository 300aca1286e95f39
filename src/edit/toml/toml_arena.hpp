// Growable node storage that never moves what it holds, and a pool for decoded strings.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

namespace vellumtide::toml_detail {

// A sequence of nodes addressed by index, stored in fixed-size blocks: growing never copies
// the nodes already stored and never leaves more than one block unused.
template <class T>
class ChunkedVector {
public:
    static constexpr std::size_t block_bits = 12;
    static constexpr std::size_t block_size = std::size_t{1} << block_bits;

    [[nodiscard]] std::uint32_t size() const { return size_; }

    std::uint32_t push_back(const T& node) {
        if ((size_ & (block_size - 1)) == 0) blocks_.push_back(std::make_unique_for_overwrite<T[]>(block_size));
        blocks_.back()[size_ & (block_size - 1)] = node;
        return size_++;
    }

    [[nodiscard]] T& operator[](std::uint32_t index) { return blocks_[index >> block_bits][index & (block_size - 1)]; }
    [[nodiscard]] const T& operator[](std::uint32_t index) const {
        return blocks_[index >> block_bits][index & (block_size - 1)];
    }

private:
    std::vector<std::unique_ptr<T[]>> blocks_;
    std::uint32_t size_ = 0;
};

// Owns decoded strings; the views it hands out stay valid for the pool's lifetime.
class StringPool {
public:
    std::string_view store(std::string_view bytes) {
        if (bytes.empty()) return {};
        if (bytes.size() > block_size / 4) {
            // Large strings get a block of their own, so the shared block is not wasted.
            large_.push_back(std::make_unique_for_overwrite<char[]>(bytes.size()));
            std::memcpy(large_.back().get(), bytes.data(), bytes.size());
            return {large_.back().get(), bytes.size()};
        }
        if (blocks_.empty() || block_size - used_ < bytes.size()) {
            blocks_.push_back(std::make_unique_for_overwrite<char[]>(block_size));
            used_ = 0;
        }
        char* target = blocks_.back().get() + used_;
        std::memcpy(target, bytes.data(), bytes.size());
        used_ += bytes.size();
        return {target, bytes.size()};
    }

private:
    static constexpr std::size_t block_size = 64 * 1024;
    std::vector<std::unique_ptr<char[]>> blocks_;
    std::vector<std::unique_ptr<char[]>> large_;
    std::size_t used_ = 0;
};

}  // namespace vellumtide::toml_detail
