// The character-to-byte table, built in one pass over the text.
#include "edit/yaml/yaml_character_table.hpp"

#include <algorithm>
#include <limits>

#include "edit/utf8.hpp"

namespace vellumtide {
namespace {

bool is_ascii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

template <class Entry>
void fill(std::vector<Entry>& table, std::string_view text) {
    table.reserve(count_scalar_values(text) + 1);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!is_utf8_continuation(static_cast<unsigned char>(text[i]))) table.push_back(static_cast<Entry>(i));
    }
    table.push_back(static_cast<Entry>(text.size()));
}

}  // namespace

YamlCharacterTable::YamlCharacterTable(std::string_view text) : length_(text.size()) {
    if (is_ascii(text)) return;
    ascii_ = false;
    if (text.size() <= std::numeric_limits<std::uint32_t>::max()) {
        fill(narrow_, text);
    } else {
        fill(wide_, text);
    }
}

}  // namespace vellumtide
