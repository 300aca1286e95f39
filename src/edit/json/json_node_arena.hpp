// Storage for the nodes of one parsed JSON text: fixed-size blocks that are never moved, so the
// tree grows without copying and its peak size stays close to what it holds.
#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <type_traits>
#include <vector>

namespace vellumtide {

enum class JsonKind : std::uint8_t { string, number, boolean, null, object, array };

// One value, or one member name (a string), of a JSON text, in 16 bytes. Nodes are stored in
// pre-order, so the children of a container follow it directly; an object's children
// alternate name, value. Offsets have 40 bits, so a text may hold up to 1 TiB.
class JsonNode {
public:
    static constexpr std::uint64_t max_offset = (std::uint64_t{1} << 40) - 1;

    JsonNode() = default;
    // `extra` is, for an object or array, the number of nodes in its subtree, itself included
    // (set when it closes); for a string, 1 when the literal holds an escape, else 0.
    JsonNode(std::uint64_t start, std::uint64_t end, std::uint32_t extra, JsonKind kind)
        : start_low_(static_cast<std::uint32_t>(start)),
          end_low_(static_cast<std::uint32_t>(end)),
          extra_(extra),
          kind_(kind),
          start_high_(static_cast<std::uint8_t>(start >> 32)),
          end_high_(static_cast<std::uint8_t>(end >> 32)) {}

    [[nodiscard]] std::uint64_t start() const { return start_low_ | (std::uint64_t{start_high_} << 32); }
    [[nodiscard]] std::uint64_t end() const { return end_low_ | (std::uint64_t{end_high_} << 32); }
    [[nodiscard]] std::uint32_t extra() const { return extra_; }
    [[nodiscard]] JsonKind kind() const { return kind_; }

    // Completes a container at its closing bracket.
    void close(std::uint64_t end, std::uint32_t subtree_size) {
        end_low_ = static_cast<std::uint32_t>(end);
        end_high_ = static_cast<std::uint8_t>(end >> 32);
        extra_ = subtree_size;
    }

private:
    // No default values: blocks of nodes are allocated without being written first.
    std::uint32_t start_low_;
    std::uint32_t end_low_;
    std::uint32_t extra_;
    JsonKind kind_;
    std::uint8_t start_high_;
    std::uint8_t end_high_;
};

static_assert(sizeof(JsonNode) == 16);
static_assert(std::is_trivially_default_constructible_v<JsonNode>);

class JsonNodeArena {
public:
    // The largest number of nodes one text may have (indices and subtree sizes are 32-bit).
    static constexpr std::uint32_t max_nodes = std::numeric_limits<std::uint32_t>::max() - 1;

    JsonNodeArena() = default;
    JsonNodeArena(JsonNodeArena&& other) noexcept { *this = std::move(other); }
    JsonNodeArena& operator=(JsonNodeArena&& other) noexcept {
        blocks_ = std::move(other.blocks_);
        cursor_ = other.cursor_;
        room_ = other.room_;
        count_ = other.count_;
        other.cursor_ = nullptr;
        other.room_ = 0;
        other.count_ = 0;
        return *this;
    }

    // Appends a node and returns its index. The caller keeps the count below `max_nodes`.
    std::uint32_t push(const JsonNode& node) {
        if (room_ == 0) add_block();
        *cursor_++ = node;
        --room_;
        return count_++;
    }

    [[nodiscard]] JsonNode& operator[](std::uint32_t index) { return blocks_[index >> block_bits][index & block_mask]; }
    [[nodiscard]] const JsonNode& operator[](std::uint32_t index) const {
        return blocks_[index >> block_bits][index & block_mask];
    }

    [[nodiscard]] std::uint32_t size() const { return count_; }

    // Forgets every node but keeps the blocks, to be filled again.
    void clear() {
        cursor_ = nullptr;
        room_ = 0;
        count_ = 0;
    }

private:
    static constexpr unsigned block_bits = 14;
    static constexpr std::uint32_t block_size = 1U << block_bits;
    static constexpr std::uint32_t block_mask = block_size - 1;

    // Moves to the next block, reusing one kept by `clear`. Out of line, so that `push` stays
    // small enough to inline.
    void add_block();

    std::vector<std::unique_ptr<JsonNode[]>> blocks_;
    JsonNode* cursor_ = nullptr;
    std::uint32_t room_ = 0;
    std::uint32_t count_ = 0;
};

}  // namespace vellumtide
