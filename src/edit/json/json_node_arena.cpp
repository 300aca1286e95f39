// The slow path of the node arena: a new block.
#include "edit/json/json_node_arena.hpp"

namespace vellumtide {

void JsonNodeArena::add_block() {
    blocks_.push_back(std::make_unique_for_overwrite<JsonNode[]>(block_size));
    cursor_ = blocks_.back().get();
    room_ = block_size;
}

}  // namespace vellumtide
