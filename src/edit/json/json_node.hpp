// The node of a JSON syntax tree, 16 bytes, and the arena that holds the nodes of one text.
#pragma once

#include <cstdint>
#include <type_traits>

#include "edit/block_arena.hpp"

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

// The nodes of one text, in blocks of 16384 nodes (256 KiB).
using JsonNodeArena = BlockArena<JsonNode, 14>;

}  // namespace vellumtide
