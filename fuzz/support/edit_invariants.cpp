// The checks of one fuzzed edit: the refusal's message, or the accepted text against the old one.
#include "support/edit_invariants.hpp"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "edit/edit_entry.hpp"
#include "edit/utf8.hpp"
#include "main/parse_key_pointer.hpp"
#include "support/fuzz_input.hpp"

namespace vellumtide::fuzz {
namespace {

// Runs one edit on the split fuzz input and aborts at the first property that fails. A refusal is
// judged by its error alone; an accepted edit takes one of two paths, depending on whether the
// editor reported a new text. Both paths ask the format's probe about the key instead of relying
// on the editor's report. The probe receives texts with the byte-order mark cut off, so its ranges
// count from the first byte after the mark.
constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";

// Every message the edit core and the editors may refuse with.
constexpr std::array<std::string_view, 18> edit_messages = {
    "configuration is not UTF-8",
    "value is not UTF-8",
    "configuration is too large",
    "value is too large",
    "cannot preserve surrounding configuration with this edit",
    "unsupported format",
    "invalid JSON syntax",
    "expected a JSON value",
    "expected a JSON object",
    "expected a mapping at the parent key",
    "ambiguous mapping key",
    "invalid TOML syntax",
    "invalid TOML value",
    "expected a TOML value",
    "expected a single TOML value",
    "invalid YAML syntax",
    "expected a YAML value",
    "expected a single YAML document",
};

void check_refusal(const EditError& error) {
    const std::string_view message = error.message.text();
    if (std::find(edit_messages.begin(), edit_messages.end(), message) == edit_messages.end()) {
        report_broken_invariant("a refusal carries a message outside the fixed list");
    }
    // Lines and columns count from 1, so a 0 cannot be a place in the text. Other kinds of error
    // are not held to this.
    if (error.kind == ErrorKind::positioned && (error.line == 0 || error.column == 0)) {
        report_broken_invariant("a positioned refusal has line or column 0");
    }
    // The edit is handed texts and no file name, so a path in its error would have no source.
    if (error.path) report_broken_invariant("the edit core attached a path to its error");
}

// Cuts one mark at most; a second U+FEFF right behind it stays part of the text.
std::string_view without_mark(std::string_view text) {
    return text.starts_with(byte_order_mark) ? text.substr(byte_order_mark.size()) : text;
}

// The bytes `old_text` and `new_text` differ in, as a range of `old_text`: what lies before it
// and after it is the same in both.
ByteRange changed_range(std::string_view old_text, std::string_view new_text) {
    const std::size_t shorter = std::min(old_text.size(), new_text.size());
    std::size_t prefix = 0;
    while (prefix < shorter && old_text[prefix] == new_text[prefix]) ++prefix;
    std::size_t suffix = 0;
    // The suffix may not reach back into the prefix, or a byte would count twice and the range
    // could end before it starts. For "aa" becoming "aaa" the prefix is 2 and the suffix 0, which
    // gives the empty range 2..2: an insertion at the end.
    while (suffix < shorter - prefix && old_text[old_text.size() - 1 - suffix] == new_text[new_text.size() - 1 - suffix]) {
        ++suffix;
    }
    return ByteRange{prefix, old_text.size() - suffix};
}

void check_region(std::string_view old_text, std::string_view new_text, const std::optional<ByteRange>& region) {
    if (!region) return;
    const ByteRange changed = changed_range(old_text, new_text);
    // Insertions at either edge are allowed: with a region of 4..9, an empty change at 4 or at 9
    // passes and one at 10 fails.
    if (changed.start < region->start || changed.end > region->end) {
        report_broken_invariant("the edit changed bytes outside the region of the key");
    }
}

void check_unchanged(const FormatProbe& probe, std::string_view old_text, const KeyPointer& key, bool remove,
                     std::string_view value) {
    const std::optional<KeyLocation> location = probe.locate(old_text, key);
    // For a remove, a text that the probe cannot parse passes as well; only a key that is found
    // breaks the rule.
    if (remove) {
        if (location && location->found) report_broken_invariant("a remove left the key in place");
        return;
    }
    // Compared by value, because the text already in place may be spelled differently from the
    // value given.
    if (!probe.holds_value(old_text, key, value, ValueMatch::equal)) {
        report_broken_invariant("a set reported nothing to change, but the key does not hold the value");
    }
}

void check_changed(const FormatProbe& probe, std::optional<std::string_view> configuration, std::string_view changed,
                   const KeyPointer& key, bool remove, std::string_view value) {
    // A missing configuration counts as empty text here, so an edit that creates one must yield
    // more than an empty text.
    const std::string_view old_with_mark = configuration.value_or(std::string_view{});
    // A mark stays. A text without one may come to start with U+FEFF only when it held that
    // character already (YAML allows it between nodes) and the bytes before it were removed.
    if (old_with_mark.starts_with(byte_order_mark) && !changed.starts_with(byte_order_mark)) {
        report_broken_invariant("the byte-order mark was lost");
    }
    if (!old_with_mark.starts_with(byte_order_mark) && changed.starts_with(byte_order_mark) &&
        old_with_mark.find(byte_order_mark) == std::string_view::npos) {
        report_broken_invariant("a byte-order mark was added");
    }
    if (!is_valid_utf8(changed)) report_broken_invariant("the new text is not UTF-8");
    const std::string_view old_text = without_mark(old_with_mark);
    const std::string_view new_text = without_mark(changed);
    if (new_text == old_text) report_broken_invariant("an unchanged text was reported as changed");

    const std::optional<KeyLocation> after = probe.locate(new_text, key);
    // report_broken_invariant does not return, so the lines below may dereference the location
    // without testing it again. The same holds for the old location further down.
    if (!after) report_broken_invariant("the new text does not parse");
    if (remove && after->found) report_broken_invariant("a remove left the key in place");
    if (!remove && !probe.holds_value(new_text, key, value, ValueMatch::as_written)) {
        report_broken_invariant("the new text does not hold the value at the key");
    }

    // The remaining checks compare ranges of the old text, and a configuration that did not exist
    // has none.
    if (!configuration) return;
    const std::optional<KeyLocation> before = probe.locate(old_text, key);
    if (!before) report_broken_invariant("a configuration that does not parse was edited");
    if (remove && !before->found) report_broken_invariant("a remove of a missing key changed the text");
    if (!remove && before->value_range) {
        // A replaced value: the text before the old value and after it is the same.
        const ByteRange range = *before->value_range;
        // The length of the new value is not known here, so only the parts around it are compared.
        // In {"a":1} the old value is 5..6, so the new text must start with {"a": and end with }.
        if (!new_text.starts_with(old_text.substr(0, range.start)) ||
            !new_text.ends_with(old_text.substr(range.end))) {
            report_broken_invariant("a replaced value changed bytes outside its old range");
        }
    }
    // This also bounds the insertion of a missing key, which has no old value range and so skipped
    // the comparison above.
    check_region(old_text, new_text, remove ? before->remove_region : before->set_region);
}

}  // namespace

// Aborting lets a fuzzer record the input as a crash. It must not return: callers use optionals
// directly after a failed check would have ended the process.
void report_broken_invariant(const char* what) {
    std::fprintf(stderr, "broken edit invariant: %s\n", what);
    std::abort();
}

void check_edit(Format format, const FormatProbe& probe, const std::uint8_t* data, std::size_t size) {
    const EditInput input = split_edit_input(data, size);
    // The command line hands the edit core only keys that are UTF-8.
    if (!is_valid_utf8(input.key_text)) return;
    const std::optional<KeyPointer> key = parse_key_pointer(input.key_text);
    if (!key) return;
    // A remove is passed on as an absent value, so an empty value still means a set.
    const std::optional<std::string_view> value =
        input.remove ? std::nullopt : std::optional<std::string_view>(input.value);

    const Result<EditOutcome> outcome = run_edit_entry(format, input.configuration, *key, value);
    if (!outcome) {
        check_refusal(outcome.error());
        return;
    }
    // The editor received the value with any mark it had; the probe compares it without one.
    const std::string_view value_text = without_mark(input.value);
    if (!outcome->changed) {
        check_unchanged(probe, without_mark(input.configuration.value_or(std::string_view{})), *key, input.remove,
                        value_text);
        return;
    }
    check_changed(probe, input.configuration, *outcome->changed, *key, input.remove, value_text);
}

}  // namespace vellumtide::fuzz
