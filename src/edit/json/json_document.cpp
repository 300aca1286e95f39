// Decoding of string literals with escapes, on first request.
#include "edit/json/json_document.hpp"

#include "edit/json/json_tokenizer.hpp"

namespace vellumtide {

std::string_view JsonDocument::decode_escaped_string(std::uint32_t index) const {
    const auto [entry, added] = decoded_.try_emplace(index);
    // Comments never occur inside a literal, so the tokenizer's comment rule does not matter.
    if (added) JsonTokenizer(text_, CommentsAllowed::no).decode_string(nodes_[index].start(), entry->second);
    return entry->second;
}

}  // namespace vellumtide
