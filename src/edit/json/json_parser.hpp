// Reading a JSON or JSONC text into its syntax tree.
#pragma once

#include <concepts>
#include <string>
#include <string_view>

#include "edit/edit_error.hpp"
#include "edit/editor_contract.hpp"
#include "edit/json/json_document.hpp"
#include "edit/key_pointer.hpp"

namespace vellumtide {

// Reads `text` strictly: JSON values and structure only, comments only when allowed, nothing but
// space, tab, line feed and carriage return between tokens, no raw control byte inside a string.
// The first problem in the text fails with "invalid JSON syntax" at its offset. An empty text,
// or one of blank space and comments only, gives a document without a root. The document refers
// to `text`, which must outlive it.
[[nodiscard]] Result<JsonDocument> parse_json_document(std::string_view text, CommentsAllowed comments);
// The same, building the tree in the memory that an earlier document gave back.
[[nodiscard]] Result<JsonDocument> parse_json_document(std::string_view text, CommentsAllowed comments,
                                                       JsonTreeStorage storage);
// The same checks of every byte, but the tree keeps only what a walk of `key` visits: the root,
// the members (names and values) of each object on the key's path, and the whole subtree of the
// value at its end. Any other container reads as one without children, so the document serves
// walks of this key only; it costs memory for the path instead of for the whole text.
[[nodiscard]] Result<JsonDocument> parse_json_document_along_key(std::string_view text, CommentsAllowed comments,
                                                                 const KeyPointer& key, JsonTreeStorage storage = {});
// The document would outlive a temporary string.
template <class Text, class... Rest>
    requires std::same_as<Text, std::string>
Result<JsonDocument> parse_json_document(Text&& text, CommentsAllowed comments, Rest&&...) = delete;
template <class Text, class... Rest>
    requires std::same_as<Text, std::string>
Result<JsonDocument> parse_json_document_along_key(Text&& text, CommentsAllowed comments, Rest&&...) = delete;

}  // namespace vellumtide
