// A pool for the decoded strings of a document (its nodes live in BlockArenas).
#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

namespace vellumtide::toml_detail {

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
        if (blocks_in_use_ == 0 || block_size - used_ < bytes.size()) next_block();
        char* target = blocks_[blocks_in_use_ - 1].get() + used_;
        std::memcpy(target, bytes.data(), bytes.size());
        used_ += bytes.size();
        return {target, bytes.size()};
    }

    // Forgets every string but keeps the shared blocks, to be filled again.
    void clear() {
        large_.clear();
        blocks_in_use_ = 0;
        used_ = 0;
    }

private:
    // Moves to the next shared block, reusing one kept by `clear`.
    void next_block() {
        if (blocks_in_use_ == blocks_.size()) blocks_.push_back(std::make_unique_for_overwrite<char[]>(block_size));
        ++blocks_in_use_;
        used_ = 0;
    }

    static constexpr std::size_t block_size = 64 * 1024;
    std::vector<std::unique_ptr<char[]>> blocks_;
    std::vector<std::unique_ptr<char[]>> large_;
    std::size_t blocks_in_use_ = 0;  // the last of them is being filled
    std::size_t used_ = 0;
};

}  // namespace vellumtide::toml_detail
