// One pass over the text with an explicit stack of open containers, so any depth of nesting is
// read without recursion; the nodes go straight into the document's arena. Read along a key,
// the pass still checks every byte but writes only the nodes that the walk of the key visits.
#include "edit/json/json_parser.hpp"

#include <algorithm>
#include <vector>

#include "edit/json/json_tokenizer.hpp"

namespace vellumtide {
namespace {

constexpr std::size_t failed = JsonTokenizer::failed;

// Every node starts at a byte of its own, so a text of this size fits both the offsets of a
// node and the indexes of the arena; longer texts are refused at this offset.
constexpr std::size_t longest_text = std::min<std::size_t>(JsonNode::max_offset, JsonNodeArena::max_size);

// What the tree keeps of the values inside a container: all of them with their subtrees; for
// an object on the key's path, every member with its value, but the subtree only of the
// members that the key names; or nothing.
enum class Keep : std::uint8_t { all, path, none };

// How the next value is kept: its own node or not, and what of its children.
struct ValueKeep {
    bool node = true;
    Keep children = Keep::all;
    std::uint32_t depth = 0;  // for Keep::path: the number of key segments walked to reach it
};

// Whether the tree keeps every node, or only those of a key's walk.
enum class TreeScope { whole, along_key };

// A container not yet closed: its node (when kept) and kind, and what it keeps of its values.
struct OpenContainer {
    std::uint32_t index;
    JsonKind kind;
    ValueKeep keep;
};

// The two scopes share the reading; the whole tree pays nothing for the choices of the other.
template <TreeScope scope>
class JsonParser {
public:
    JsonParser(std::string_view text, CommentsAllowed comments, const KeyPointer* key, JsonTreeStorage storage)
        : text_(text),
          tokenizer_(text, comments),
          key_(key),
          nodes_(std::move(storage.nodes)) {
        if constexpr (scope == TreeScope::along_key) next_ = path_keep(0);
    }

    Result<JsonDocument> run() {
        if (!parse()) return std::unexpected(EditError::at_offset("invalid JSON syntax", text_, tokenizer_.failure()));
        return JsonDocument(text_, JsonTreeStorage{std::move(nodes_)});
    }

private:
    // Alternates between a value and what follows it (commas, member names, closing brackets)
    // until the root value is complete. Returns false after recording the failure.
    bool parse() {
        if (text_.size() > longest_text) return failed_at(longest_text);
        std::size_t at = tokenizer_.skip_gap(0);
        if (at == failed) return false;
        if (at == text_.size()) return true;
        for (;;) {
            at = read_value(at);
            if (at == failed) return false;
            at = read_to_next_value(at);
            if (at == failed) return false;
            if (open_.empty()) return finish(at);
        }
    }

    // At the start of a value: a scalar is read whole; a bracket opens its container.
    std::size_t read_value(std::size_t at) {
        switch (tokenizer_.byte(at)) {
            case '{': return open_container(at, JsonKind::object);
            case '[': return open_container(at, JsonKind::array);
            case '"': return add_string(at, keeps_next_node());
            case 't': return add_scalar(at, tokenizer_.scan_keyword(at, "true"));
            case 'f': return add_scalar(at, tokenizer_.scan_keyword(at, "false"));
            case 'n': return add_scalar(at, tokenizer_.scan_keyword(at, "null"));
            case '-':
            case '0':
            case '1':
            case '2':
            case '3':
            case '4':
            case '5':
            case '6':
            case '7':
            case '8':
            case '9': return add_scalar(at, tokenizer_.scan_number(at));
            default: return tokenizer_.fail(at);
        }
    }

    // After a value or an opening bracket: passes over commas and member names and closes the
    // containers that end, up to the start of the next value; or, once the root is closed, to
    // the offset after it.
    std::size_t read_to_next_value(std::size_t at) {
        while (!open_.empty()) {
            at = tokenizer_.skip_gap(at);
            if (at == failed) return failed;
            const unsigned char c = tokenizer_.byte(at);
            if (c == ',' && !just_opened_) {
                at = tokenizer_.skip_gap(at + 1);
                if (at == failed) return failed;
            } else if (c == closing_bracket()) {
                close_container(at);
                just_opened_ = false;
                ++at;
                continue;
            } else if (just_opened_) {
                just_opened_ = false;
            } else {
                return tokenizer_.fail(at);
            }
            if (in_object_) return read_member_name(at);
            if constexpr (scope == TreeScope::along_key) next_ = element_keep(open_.back().keep);
            return at;
        }
        return at;
    }

    std::size_t open_container(std::size_t at, JsonKind kind) {
        const std::uint32_t index = keeps_next_node() ? nodes_.push(JsonNode(at, 0, 0)) : 0;
        ValueKeep keep = next_;
        // The walk of a key passes through objects only.
        if (kind == JsonKind::array && keep.children == Keep::path) keep.children = Keep::none;
        open_.push_back(OpenContainer{index, kind, keep});
        in_object_ = kind == JsonKind::object;
        just_opened_ = true;
        return at + 1;
    }

    void close_container(std::size_t at) {
        const OpenContainer& container = open_.back();
        if (scope == TreeScope::whole || container.keep.node) {
            nodes_[container.index].close(at + 1, nodes_.size() - container.index);
        }
        open_.pop_back();
        in_object_ = !open_.empty() && open_.back().kind == JsonKind::object;
    }

    unsigned char closing_bracket() const { return in_object_ ? '}' : ']'; }

    // A member name, blank space, the colon and blank space; returns the offset of the value.
    std::size_t read_member_name(std::size_t at) {
        if (tokenizer_.byte(at) != '"') return tokenizer_.fail(at);
        const ValueKeep& object = open_.back().keep;
        std::size_t colon = add_string(at, scope == TreeScope::whole || object.children != Keep::none);
        if (colon == failed) return failed;
        if constexpr (scope == TreeScope::along_key) next_ = member_keep(object, at, colon);
        if (tokenizer_.byte(colon) != ':') {
            colon = tokenizer_.skip_gap(colon);
            if (colon == failed) return failed;
            if (tokenizer_.byte(colon) != ':') return tokenizer_.fail(colon);
        }
        return tokenizer_.skip_gap(colon + 1);
    }

    bool keeps_next_node() const { return scope == TreeScope::whole || next_.node; }

    // How an element of an array is kept.
    static ValueKeep element_keep(const ValueKeep& array) {
        if (array.children == Keep::all) return {};
        return {false, Keep::none, 0};
    }

    // How the value of the member whose name runs over [start, end) is kept.
    ValueKeep member_keep(const ValueKeep& object, std::size_t start, std::size_t end) {
        switch (object.children) {
            case Keep::all: return {};
            case Keep::none: return {false, Keep::none, 0};
            case Keep::path:
                if (member_name(start, end) == (*key_)[object.depth]) return path_keep(object.depth + 1);
                return {true, Keep::none, 0};
        }
        return {};
    }

    // How the value reached after `depth` segments of the key is kept: whole at the key's end.
    ValueKeep path_keep(std::uint32_t depth) const {
        if (depth == key_->size()) return {};
        return {true, Keep::path, depth};
    }

    // The decoded name of the member name literal [start, end), valid until the next call.
    std::string_view member_name(std::size_t start, std::size_t end) {
        const std::string_view literal = text_.substr(start + 1, end - start - 2);
        if (literal.find('\\') == std::string_view::npos) return literal;
        decoded_name_.clear();
        tokenizer_.decode_string(start, decoded_name_);
        return decoded_name_;
    }

    [[gnu::always_inline]] std::size_t add_string(std::size_t at, bool kept) {
        const ScannedString scanned = tokenizer_.scan_string(at);
        if (scanned.end == failed) return failed;
        const std::uint32_t extra = scanned.escapes == StringEscapes::present ? 1 : 0;
        if (kept) nodes_.push(JsonNode(at, scanned.end, extra));
        return scanned.end;
    }

    std::size_t add_scalar(std::size_t at, std::size_t end) {
        if (end == failed) return failed;
        if (keeps_next_node()) nodes_.push(JsonNode(at, end, 0));
        return end;
    }

    // After the root value only blank space and comments may follow.
    bool finish(std::size_t at) {
        at = tokenizer_.skip_gap(at);
        if (at == failed) return false;
        if (at != text_.size()) return failed_at(at);
        return true;
    }

    bool failed_at(std::size_t offset) {
        tokenizer_.fail(offset);
        return false;
    }

    std::string_view text_;
    JsonTokenizer tokenizer_;
    const KeyPointer* key_;  // the key walked, for TreeScope::along_key
    JsonNodeArena nodes_;
    std::vector<OpenContainer> open_;  // innermost last
    ValueKeep next_;                   // how the value about to be read is kept (along a key)
    bool in_object_ = false;           // the innermost open container is an object
    bool just_opened_ = false;         // the last token read was an opening bracket
    std::string decoded_name_;
};

}  // namespace

Result<JsonDocument> parse_json_document(std::string_view text, CommentsAllowed comments) {
    return JsonParser<TreeScope::whole>(text, comments, nullptr, JsonTreeStorage{}).run();
}

Result<JsonDocument> parse_json_document(std::string_view text, CommentsAllowed comments, JsonTreeStorage storage) {
    return JsonParser<TreeScope::whole>(text, comments, nullptr, std::move(storage)).run();
}

Result<JsonDocument> parse_json_document_along_key(std::string_view text, CommentsAllowed comments,
                                                   const KeyPointer& key, JsonTreeStorage storage) {
    return JsonParser<TreeScope::along_key>(text, comments, &key, std::move(storage)).run();
}

}  // namespace vellumtide
