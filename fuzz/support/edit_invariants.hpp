// The properties every accepted or refused edit must have, checked from outside the editor.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "edit/format.hpp"
#include "edit/key_pointer.hpp"
#include "edit/splice.hpp"

namespace vellumtide::fuzz {

// Where a key stands in a text that parses.
struct KeyLocation {
    bool found = false;
    // The bytes of the key's value, when it is found and its value has one range.
    std::optional<ByteRange> value_range;
    // The range an edit of this key may touch: the value of a found key on "set", its parent
    // mapping on "remove", the deepest existing mapping on the path when it is missing; absent
    // when the format has no such range.
    std::optional<ByteRange> set_region;
    std::optional<ByteRange> remove_region;
};

// How the value at a key must match the value of a "set": `as_written` for a value the editor
// copied into the text (a format probe may relax it where its editor renders values anew),
// `equal` for a value that was already there.
enum class ValueMatch { as_written, equal };

// What the checks need to know of one format, written independently of its editor.
class FormatProbe {
public:
    virtual ~FormatProbe() = default;
    // The key's place in `text`, or nothing when `text` does not parse.
    [[nodiscard]] virtual std::optional<KeyLocation> locate(std::string_view text, const KeyPointer& key) const = 0;
    // Whether `text` parses and holds at `key` the value written in `value`.
    [[nodiscard]] virtual bool holds_value(std::string_view text, const KeyPointer& key, std::string_view value,
                                           ValueMatch match) const = 0;
};

// Runs the edit the input describes and checks: a refusal carries one of the fixed messages; an
// accepted edit keeps the byte-order mark, re-parses, holds the value (or lost the key), and
// changed no byte outside the region the key allows. Breaking any of these ends the process.
void check_edit(Format format, const FormatProbe& probe, const std::uint8_t* data, std::size_t size);

}  // namespace vellumtide::fuzz
