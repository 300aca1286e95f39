// The splices of a "remove": the entry and one separating comma in a flow mapping; the entry's
// lines, or the entry alone before a trailing comment, in a block mapping.
#include "edit/utf8.hpp"
#include "edit/yaml/yaml_edit_plan.hpp"

namespace vellumtide {
namespace {

bool is_white_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// Expects `length` to be the nonzero length of the sequence that opens `text`. The shift leaves
// only the payload bits of the lead byte: for C2 A0 the mask is 0x7F >> 2 = 0x1F, giving 0x02, and
// the second byte makes it 0xA0.
char32_t decode_at(std::string_view text, std::size_t length) {
    const auto lead = static_cast<unsigned char>(text[0]);
    if (length == 1) return lead;
    char32_t code_point = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) code_point = (code_point << 6) | (static_cast<unsigned char>(text[i]) & 0x3F);
    return code_point;
}

// True when `text` holds nothing but Unicode white space, line breaks included.
bool is_all_white_space(std::string_view text) {
    while (!text.empty()) {
        const std::size_t length = utf8_sequence_length(text);
        // A length of 0 must end the loop here, since removing an empty prefix would never
        // advance.
        if (length == 0 || !is_white_space(decode_at(text, length))) return false;
        text.remove_prefix(length);
    }
    return true;
}

Result<void> remove_from_flow(YamlEditPlan& plan, const YamlFoundEntry& found) {
    const YamlDocument& document = plan.document;
    const YamlNode& key = document.node(found.entry.key);
    const YamlNode& value = document.node(found.entry.value);
    const std::uint32_t count = document.entry_count(found.parent);
    // The comma gets a splice of its own, so whatever stands between it and the entry is kept.
    plan.splices.push_back({key.start, value.end, ""});
    // With an entry following, the comma after the removed one goes: taking `a` from `{a: 1, b:
    // 2}` leaves `{ b: 2}`.
    if (found.index + 1 < count) {
        const std::uint64_t next_key = document.node(document.entry(found.parent, found.index + 1).key).start;
        const Result<ByteRange> comma = find_separator_comma(plan.text, value.end, next_key, SlashComments::ordinary);
        if (!comma) return std::unexpected(comma.error());
        plan.splices.push_back({comma->start, comma->end, ""});
        return {};
    }
    // The last entry gives up the comma before it instead, so this splice lies earlier in the text
    // than the one already pushed.
    if (found.index > 0) {
        const std::uint64_t previous_end = document.node(document.entry(found.parent, found.index - 1).value).end;
        const Result<ByteRange> comma =
            find_separator_comma(plan.text, previous_end, key.start, SlashComments::ordinary);
        if (!comma) return std::unexpected(comma.error());
        plan.splices.push_back({comma->start, comma->end, ""});
    }
    // The mapping's span ends just past its closing brace, so this is the brace's own offset.
    const std::uint64_t closing = document.node(found.parent).end - 1;
    // A failed search is no error here: it means there is no trailing comma to remove, as there is
    // in `{a: 1,}`.
    if (const Result<ByteRange> trailing =
            find_separator_comma(plan.text, value.end, closing, SlashComments::ordinary)) {
        plan.splices.push_back({trailing->start, trailing->end, ""});
    }
    return {};
}

Result<void> remove_from_block(YamlEditPlan& plan, const YamlFoundEntry& found) {
    const std::string_view text = plan.text;
    const YamlNode& key = plan.document.node(found.entry.key);
    const YamlNode& value = plan.document.node(found.entry.value);
    // The indentation itself goes unused; the call only lets its error refuse the edit.
    const Result<std::string_view> indentation = yaml_key_indentation(text, key.start);
    if (!indentation) return std::unexpected(indentation.error());

    std::uint64_t line_end = text.size();
    // A value's span may already include its line feed, as a block scalar's can; searching onward
    // from there would take in the following line too.
    if (ends_with_line_feed(text, value.end)) {
        line_end = value.end;
    } else if (const std::size_t q = text.find('\n', value.end); q != std::string_view::npos) {
        line_end = q + 1;
    }
    // Removing the sole entry outright would leave a null where a mapping stood, so `{}` takes its
    // place, with the line break restored if the value's span held it.
    if (plan.document.entry_count(found.parent) == 1) {
        std::string replacement = "{}";
        if (ends_with_line_feed(text, value.end)) replacement += plan.line_break;
        plan.splices.push_back({key.start, value.end, std::move(replacement)});
    } else if (is_all_white_space(text.substr(value.end, line_end - value.end))) {
        plan.splices.push_back({yaml_line_start(text, key.start), line_end, ""});
    } else {
        // Something other than white space follows, such as a comment, so the rest of the line and
        // its indentation stay.
        plan.splices.push_back({key.start, value.end, ""});
    }
    return {};
}

}  // namespace

Result<void> plan_yaml_removal(YamlEditPlan& plan, const YamlFoundEntry& found) {
    if (plan.document.node(found.parent).flow) return remove_from_flow(plan, found);
    return remove_from_block(plan, found);
}

}  // namespace vellumtide
