// Fuzz target: reading arbitrary bytes as a YAML document through the event parser and our builder.
#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

#include "edit/utf8.hpp"
#include "edit/yaml/yaml_document.hpp"
#include "support/fuzz_input.hpp"

namespace vellumtide::fuzz {
namespace {

// Every refusal of the YAML reader must carry one of these texts exactly. A new or reworded
// message in the reader has to be entered here too, or this target reports it as a broken
// invariant.
constexpr std::array<std::string_view, 5> reading_messages = {
    "invalid YAML syntax", "expected a single YAML document", "configuration is too large",
    "cannot preserve surrounding configuration with this edit", "expected a YAML value",
};

void check_refusal(const EditError& error) {
    // Turned into a string_view so that the search compares characters and not the addresses of
    // two literals.
    const std::string_view message = error.message.text();
    if (std::find(reading_messages.begin(), reading_messages.end(), message) == reading_messages.end()) {
        report_broken_invariant("the YAML reader refused with a message outside the fixed list");
    }
    // Plain errors keep line and column at their default of 0, so only positioned ones are tested.
    if (error.kind == ErrorKind::positioned && (error.line == 0 || error.column == 0)) {
        report_broken_invariant("a positioned YAML refusal has line or column 0");
    }
}

// Every node once, in storage order: spans inside the text, children stored before their parent.
void check_nodes(const YamlDocument& document, std::string_view text) {
    const bool utf8 = is_valid_utf8(text);
    for (YamlNodeIndex index = 0; index < document.node_count(); ++index) {
        const YamlNode& node = document.node(index);
        // A span may be empty or end exactly at the end of the text.
        if (node.start > node.end || node.end > text.size()) report_broken_invariant("a YAML span leaves the text");
        if (node.is_scalar() && utf8 && !is_valid_utf8(document.scalar_text(index))) {
            report_broken_invariant("a YAML scalar of a UTF-8 text decodes to non-UTF-8");
        }
        // The size of a mapping counts keys and values separately, so two entries make 4 children
        // and an odd number would leave a key without its value.
        if (node.is_mapping() && node.size % 2 != 0) report_broken_invariant("a YAML mapping has an odd child count");
        for (const YamlNodeIndex child : document.children(index)) {
            // The comparison is strict, so a node cannot be its own child. As each link leads to a
            // lower index, a walk down from any node must end and cannot meet a cycle.
            if (child >= index) report_broken_invariant("a YAML child is not stored before its parent");
        }
    }
    // A document may have no root at all; only a root that is present has to lie within the stored
    // nodes.
    if (document.root() && *document.root() >= document.node_count()) {
        report_broken_invariant("the YAML root is not a node");
    }
}

}  // namespace
}  // namespace vellumtide::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vellumtide;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const Result<YamlDocument> document = parse_yaml_document(text);
    if (!document) {
        // Refusing the input is a normal result for arbitrary bytes; only the form of the refusal
        // is checked.
        fuzz::check_refusal(document.error());
        return 0;
    }
    fuzz::check_nodes(*document, text);
    return 0;
}
