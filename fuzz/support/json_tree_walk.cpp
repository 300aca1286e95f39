// Reading a fuzzed text as JSON or JSONC and checking every node of the tree it gives.
#include "support/json_tree_walk.hpp"

#include "edit/json/json_parser.hpp"
#include "edit/utf8.hpp"
#include "support/fuzz_input.hpp"

namespace vellumtide::fuzz {
namespace {

void check_refusal(const EditError& error) {
    if (std::string_view(error.message.text()) != "invalid JSON syntax") {
        report_broken_invariant("the JSON reader refused with a message other than its own");
    }
    if (error.kind != ErrorKind::positioned || error.line == 0 || error.column == 0) {
        report_broken_invariant("the JSON reader's refusal has no position");
    }
}

void check_nodes(const JsonDocument& document) {
    const std::string_view text = document.text();
    // The edit core reads only UTF-8 texts; in those, every string must decode to UTF-8.
    const bool utf8 = is_valid_utf8(text);
    for (std::uint32_t i = 0; i < document.node_count(); ++i) {
        const JsonNode& node = document.node(i);
        if (node.start() > node.end() || node.end() > text.size()) {
            report_broken_invariant("a node's range leaves the text");
        }
        if (document.subtree_end(i) > document.node_count() || document.subtree_end(i) <= i) {
            report_broken_invariant("a container's subtree leaves the tree");
        }
        if (utf8 && document.kind(i) == JsonKind::string && !is_valid_utf8(document.decoded_string(i))) {
            report_broken_invariant("a string decodes to text that is not UTF-8");
        }
    }
    if (document.node_count() > 0 && document.subtree_end(0) != document.node_count()) {
        report_broken_invariant("the root's subtree is not the whole tree");
    }
}

}  // namespace

void check_json_parse(const std::uint8_t* data, std::size_t size, CommentsAllowed comments) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    Result<JsonDocument> document = parse_json_document(text, comments);
    if (!document) {
        check_refusal(document.error());
        return;
    }
    check_nodes(*document);
    const std::uint32_t node_count = document->node_count();

    // Reading again into the memory of the first tree gives the same tree.
    Result<JsonDocument> again = parse_json_document(text, comments, std::move(*document).release_storage());
    if (!again || again->node_count() != node_count) {
        report_broken_invariant("reading the same text again gave another tree");
    }
    // A text read without comments reads the same with them allowed.
    if (comments == CommentsAllowed::no) {
        const Result<JsonDocument> with_comments = parse_json_document(text, CommentsAllowed::yes);
        if (!with_comments || with_comments->node_count() != node_count) {
            report_broken_invariant("a JSON text reads differently when comments are allowed");
        }
    }
}

}  // namespace vellumtide::fuzz
