// The slow path of the node arena: a new block.
#include "edit/json/json_node_arena.hpp"

namespace vellumtide {

void JsonNodeArena::add_block() {
    // Called when the current block is full, so the count is a whole number of blocks.
    const std::size_t next = count_ >> block_bits;
    if (next == blocks_.size()) blocks_.push_back(std::make_unique_for_overwrite<JsonNode[]>(block_size));
    cursor_ = blocks_[next].get();
    room_ = block_size;
}

}  // namespace vellumtide
