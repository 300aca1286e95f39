// Helpers of the TOML model tests: walking a parsed document by keys, and reading ranges.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "edit/toml/toml_document.hpp"

namespace vellumtide::test {

// The item reached from the root through mappings; kind none when the path is absent.
inline TomlItem item_at(const TomlDocument& document, const std::vector<std::string_view>& path) {
    TomlItem item;
    std::optional<TomlTable> mapping = document.root();
    for (const std::string_view key : path) {
        if (!mapping) return TomlItem();
        item = mapping->find(key);
        mapping = item.as_mapping();
    }
    return item;
}

inline std::string text_of(const TomlDocument& document, std::optional<ByteRange> range) {
    if (!range) return "<no range>";
    return std::string(document.text().substr(range->start, range->end - range->start));
}

// A document borrows its text; the texts parsed here are kept for the whole test run, so a
// test may pass a temporary.
inline TomlDocument parse_or_fail(std::string_view text) {
    static std::deque<std::string> kept_texts;
    text = kept_texts.emplace_back(text);
    auto document = parse_toml_document(text);
    EXPECT_TRUE(document) << "refused at " << document.error().offset.value_or(0) << ": " << text;
    if (!document) return std::move(*parse_toml_document(""));
    return std::move(*document);
}

// Whether the parser refuses `text`; the text may be a temporary, as no document is kept.
inline bool refuses(std::string_view text) { return !parse_toml_document(text).has_value(); }

}  // namespace vellumtide::test
