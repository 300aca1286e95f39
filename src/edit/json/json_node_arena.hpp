// Storage for the nodes of one parsed JSON text: fixed-size blocks that are never moved, so the
// tree grows without copying and its peak size stays close to what it holds.
#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

namespace vellumtide {

enum class JsonKind : std::uint8_t { string, number, boolean, null, object, array };

// One value, or one member name (a string), of a JSON text. Nodes are stored in pre-order, so
// the children of a container follow it directly; an object's children alternate name, value.
struct JsonNode {
    std::uint64_t start = 0;  // first byte of the value
    std::uint64_t end = 0;    // one past its last byte
    // object or array: the number of nodes in its subtree, itself included;
    // string: 0 when the literal holds no escape, else 1 + the index of its decoded text.
    std::uint32_t extra = 0;
    JsonKind kind = JsonKind::null;
};

class JsonNodeArena {
public:
    // The largest number of nodes one text may have (indices and subtree sizes are 32-bit).
    static constexpr std::uint32_t max_nodes = std::numeric_limits<std::uint32_t>::max() - 1;

    // Appends a node and returns its index. The caller keeps the count below `max_nodes`.
    std::uint32_t push(const JsonNode& node) {
        if ((count_ & block_mask) == 0 && (count_ >> block_bits) == blocks_.size()) {
            blocks_.push_back(std::make_unique_for_overwrite<JsonNode[]>(block_size));
        }
        blocks_[count_ >> block_bits][count_ & block_mask] = node;
        return count_++;
    }

    [[nodiscard]] JsonNode& operator[](std::uint32_t index) { return blocks_[index >> block_bits][index & block_mask]; }
    [[nodiscard]] const JsonNode& operator[](std::uint32_t index) const {
        return blocks_[index >> block_bits][index & block_mask];
    }

    [[nodiscard]] std::uint32_t size() const { return count_; }

private:
    static constexpr unsigned block_bits = 12;
    static constexpr std::uint32_t block_size = 1U << block_bits;
    static constexpr std::uint32_t block_mask = block_size - 1;

    std::vector<std::unique_ptr<JsonNode[]>> blocks_;
    std::uint32_t count_ = 0;
};

}  // namespace vellumtide
