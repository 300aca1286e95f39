// Fuzz target: reading arbitrary bytes as JSON.
#include "support/json_tree_walk.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    vellumtide::fuzz::check_json_parse(data, size, vellumtide::CommentsAllowed::no);
    return 0;
}
