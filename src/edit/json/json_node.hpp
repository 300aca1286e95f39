// The node of a JSON syntax tree, 12 bytes, and the arena that holds the nodes of one text.
#pragma once

#include <cstdint>
#include <type_traits>

#include "edit/block_arena.hpp"

namespace vellumtide {

enum class JsonKind : std::uint8_t { string, number, boolean, null, object, array };

// The kind of the value whose text starts with `first` (its first byte in the text, which
// the parser has checked).
[[nodiscard]] constexpr JsonKind json_kind_of(char first) {
    switch (first) {
        case '"': return JsonKind::string;
        case 't':
        case 'f': return JsonKind::boolean;
        case 'n': return JsonKind::null;
        case '{': return JsonKind::object;
        case '[': return JsonKind::array;
        default: return JsonKind::number;
    }
}

// One value, or one member name (a string), of a JSON text, in 12 bytes: its range and one
// more number. The kind is not stored, since the first byte of the value's text tells it.
// Nodes are stored in pre-order, so the children of a container follow it directly; an
// object's children alternate name, value. Offsets have 32 bits, so a text may hold up to
// 4 GiB.
class JsonNode {
public:
    static constexpr std::uint64_t max_offset = (std::uint64_t{1} << 32) - 1;

    JsonNode() = default;
    // `extra` is, for an object or array, the number of nodes in its subtree, itself included
    // (set when it closes); for a string, 1 when the literal holds an escape, else 0.
    JsonNode(std::uint64_t start, std::uint64_t end, std::uint32_t extra)
        : start_(static_cast<std::uint32_t>(start)), end_(static_cast<std::uint32_t>(end)), extra_(extra) {}

    [[nodiscard]] std::uint64_t start() const { return start_; }
    [[nodiscard]] std::uint64_t end() const { return end_; }
    [[nodiscard]] std::uint32_t extra() const { return extra_; }
    // The number of nodes from this one to the end of its subtree: `extra` for a container
    // (at least 1), 1 for a scalar (whose `extra` is 0 or 1).
    [[nodiscard]] std::uint32_t subtree_size() const { return extra_ > 1 ? extra_ : 1; }

    // Completes a container at its closing bracket.
    void close(std::uint64_t end, std::uint32_t subtree_size) {
        end_ = static_cast<std::uint32_t>(end);
        extra_ = subtree_size;
    }

private:
    // No default values: blocks of nodes are allocated without being written first.
    std::uint32_t start_;
    std::uint32_t end_;
    std::uint32_t extra_;
};

static_assert(sizeof(JsonNode) == 12);
static_assert(std::is_trivially_default_constructible_v<JsonNode>);

// The nodes of one text, in blocks of 16384 nodes (192 KiB).
using JsonNodeArena = BlockArena<JsonNode, 14>;

}  // namespace vellumtide
