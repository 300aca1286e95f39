// Storage for the nodes of one parsed text, shared by the document models: fixed-size blocks
// that are never moved, so a tree grows without copying what it holds and its peak size stays
// close to its size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "edit/warmed_slabs.hpp"

namespace vellumtide {

// Nodes addressed by a 32-bit index, in blocks of 2^BlockBits. Blocks are allocated without
// being written first, so a trivial `T` costs nothing until it is pushed. An arena pointed at
// warmed slabs takes its blocks from them while they have memory ready.
template <class T, unsigned BlockBits = 12>
class BlockArena {
public:
    // The largest number of nodes an arena may hold; the index after it stays free for callers
    // that need an "absent" index.
    static constexpr std::uint32_t max_size = std::numeric_limits<std::uint32_t>::max() - 1;

    BlockArena() = default;
    BlockArena(BlockArena&& other) noexcept { *this = std::move(other); }
    BlockArena& operator=(BlockArena&& other) noexcept {
        blocks_ = std::exchange(other.blocks_, {});
        slabs_ = std::exchange(other.slabs_, nullptr);
        cursor_ = std::exchange(other.cursor_, nullptr);
        block_end_ = std::exchange(other.block_end_, nullptr);
        count_ = std::exchange(other.count_, 0);
        return *this;
    }

    // Takes new blocks from `slabs` when it has them ready; they must outlive the arena.
    void take_blocks_from(WarmedSlabs& slabs) { slabs_ = &slabs; }

    // Appends a node and returns its index. The caller keeps the size below `max_size`.
    std::uint32_t push(const T& node) {
        if (cursor_ == block_end_) add_block();
        *cursor_++ = node;
        return count_++;
    }

    [[nodiscard]] T& operator[](std::uint32_t index) { return blocks_[index >> BlockBits][index & block_mask]; }
    [[nodiscard]] const T& operator[](std::uint32_t index) const {
        return blocks_[index >> BlockBits][index & block_mask];
    }

    [[nodiscard]] std::uint32_t size() const { return count_; }
    // Blocks held, in use or kept by `clear`.
    [[nodiscard]] std::size_t block_count() const { return blocks_.size(); }

    // Forgets every node but keeps the blocks, to be filled again.
    void clear() {
        cursor_ = nullptr;
        block_end_ = nullptr;
        count_ = 0;
    }

    static constexpr std::uint32_t block_size = std::uint32_t{1} << BlockBits;

private:
    static constexpr std::uint32_t block_mask = block_size - 1;

    // Moves to the next block, reusing one kept by `clear`. Kept out of line, so that `push`
    // stays small enough to inline on the parsers' hot paths.
    [[gnu::noinline]] void add_block() {
        // Called when the current block is full, so the size is a whole number of blocks.
        const std::size_t next = count_ >> BlockBits;
        if (next == blocks_.size()) blocks_.push_back(new_block());
        cursor_ = blocks_[next].get();
        block_end_ = cursor_ + block_size;
    }

    // Frees a block the arena allocated itself; memory of the slabs stays with them.
    struct BlockRelease {
        bool owned = true;
        void operator()(T* nodes) const {
            if (owned) delete[] nodes;
        }
    };
    using Block = std::unique_ptr<T[], BlockRelease>;

    Block new_block() {
        // Slab memory is never constructed or destroyed, which only nodes without either allow.
        constexpr bool trivial = std::is_trivially_default_constructible_v<T> && std::is_trivially_destructible_v<T>;
        if (trivial && slabs_) {
            if (void* memory = slabs_->take(sizeof(T) * block_size)) {
                return Block(static_cast<T*>(memory), BlockRelease{.owned = false});
            }
        }
        return Block(new T[block_size], BlockRelease{.owned = true});
    }

    // The write position and the end of its block: one comparison per node tells when a new
    // block is needed.
    std::vector<Block> blocks_;
    WarmedSlabs* slabs_ = nullptr;
    T* cursor_ = nullptr;
    T* block_end_ = nullptr;
    std::uint32_t count_ = 0;
};

}  // namespace vellumtide
