// Value reading and the one-line rendering, with an explicit stack of pieces still to write.
#include "edit/yaml/yaml_value.hpp"

#include <vector>

#include "edit/editor_contract.hpp"
#include "edit/json/json_quote.hpp"
#include "edit/yaml/yaml_equality.hpp"

namespace vellumtide {
namespace {

EditError cannot_preserve(ErrorInput input) { return cannot_preserve_configuration(input); }

// Relabels an error as one about the value text before passing it on. It changes the failed result
// in place, so it is meant for results that are being given up.
template <class T>
std::unexpected<EditError> about_value(Result<T>& failed) {
    failed.error().input = ErrorInput::value;
    return forward_error(failed);
}

// A piece of the rendering: a node to render, or a fixed text.
struct Piece {
    // Read only when is_literal is false. The literals used here are string constants, so their
    // views stay valid while on the stack.
    YamlNodeIndex node = 0;
    std::string_view literal;
    bool is_literal = false;
};

void render_scalar(const YamlDocument& document, YamlNodeIndex index, std::string& out) {
    const std::string_view text = document.scalar_text(index);
    // Quotes are kept as a fact about the type: `'1'` becomes `"1"` and stays a string, while a
    // plain `1` stays a number.
    if (!document.node(index).plain) {
        out += quote_json_string(text);
    } else if (text.empty()) {
        // An empty plain scalar is a null in YAML; it is spelled out so that something stands
        // between the separators.
        out += "null";
    } else if (text.find_first_of("[]{},\n\r") != std::string_view::npos) {
        // Text such as `a, b` is one plain scalar in block style but would split in two inside
        // brackets.
        out += quote_json_string(text);
    } else {
        out += text;
    }
}

// Pushes the pieces of a collection in reverse, so they come off the stack in order.
void push_collection(const YamlDocument& document, YamlNodeIndex index, std::vector<Piece>& stack) {
    const YamlNode& node = document.node(index);
    const bool mapping = node.is_mapping();
    stack.push_back({0, mapping ? "}" : "]", true});
    const std::uint32_t step = mapping ? 2 : 1;
    // A mapping's children alternate between key and value, hence the step of 2. For `{a: 1, b:
    // 2}` i is 4 and then 2, pushing b's pair, its comma, then a's pair; they pop as a, comma, b.
    // An empty collection leaves just its brackets.
    for (std::uint32_t i = document.child_count(index); i >= step; i -= step) {
        const std::uint32_t first = i - step;
        if (mapping) {
            stack.push_back({document.child(index, first + 1), {}, false});
            stack.push_back({0, ": ", true});
        }
        stack.push_back({document.child(index, first), {}, false});
        if (first > 0) stack.push_back({0, ", ", true});
    }
    stack.push_back({0, mapping ? "{" : "[", true});
}

}  // namespace

Result<std::string> render_flow_value(const YamlDocument& document, YamlNodeIndex node) {
    std::string out;
    // Nesting grows this vector and not the call stack, so deep values cost heap memory only.
    std::vector<Piece> stack{{node, {}, false}};
    while (!stack.empty()) {
        const Piece piece = stack.back();
        stack.pop_back();
        if (piece.is_literal) {
            out += piece.literal;
            continue;
        }
        const YamlNode& current = document.node(piece.node);
        // Checked for every node taken off the stack, keys and collections included, before any of
        // it is written. The error names the configuration as its input; read_yaml_value relabels
        // it for value text.
        if (current.anchored || current.tagged || current.is_alias()) {
            return std::unexpected(cannot_preserve(ErrorInput::configuration));
        }
        if (current.is_scalar()) {
            render_scalar(document, piece.node, out);
        } else {
            push_collection(document, piece.node, stack);
        }
    }
    return out;
}

Result<YamlValue> read_yaml_value(std::string_view text) {
    Result<YamlDocument> document = parse_yaml_document(text);
    if (!document) return about_value(document);
    if (!document->root()) return std::unexpected(EditError::plain("expected a YAML value", ErrorInput::value));
    const YamlNodeIndex root = *document->root();

    Result<std::string> rendered = render_flow_value(*document, root);
    if (!rendered) return about_value(rendered);
    // The rendering is parsed again and compared, because the quoting above can change what a
    // scalar means. A difference is refused here, before the text can reach a splice.
    Result<YamlDocument> reread = parse_yaml_document(*rendered);
    if (!reread) return about_value(reread);
    if (!reread->root() || !yaml_nodes_equal(*document, root, *reread, *reread->root())) {
        return std::unexpected(cannot_preserve(ErrorInput::value));
    }
    // The root is an index and not a pointer, so it still fits the document after the move.
    return YamlValue{std::move(*document), root, std::move(*rendered)};
}

}  // namespace vellumtide
