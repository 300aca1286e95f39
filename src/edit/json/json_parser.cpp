// One pass over the text with an explicit stack of open containers, so any depth of nesting is
// read without recursion; the nodes go straight into the document's arena.
#include "edit/json/json_parser.hpp"

#include <algorithm>
#include <vector>

#include "edit/json/json_tokenizer.hpp"

namespace vellumtide {
namespace {

// A container not yet closed: its node, and its kind, kept here so that the step after each of
// its values need not reach into the arena.
struct OpenContainer {
    std::uint32_t index;
    JsonKind kind;
};

constexpr std::size_t failed = JsonTokenizer::failed;

// Every node starts at a byte of its own, so a text of this size fits both the offsets of a
// node and the indexes of the arena; longer texts are refused at this offset.
constexpr std::size_t longest_text = std::min<std::size_t>(JsonNode::max_offset, JsonNodeArena::max_size);

class JsonParser {
public:
    JsonParser(std::string_view text, CommentsAllowed comments, JsonTreeStorage storage)
        : text_(text),
          tokenizer_(text, comments),
          nodes_(std::move(storage.nodes)) {}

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
            case '"': return add_string(at);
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
            if (c == closing_bracket()) {
                close_container(at);
                just_opened_ = false;
                ++at;
                continue;
            }
            if (just_opened_) {
                just_opened_ = false;
            } else if (c == ',') {
                at = tokenizer_.skip_gap(at + 1);
                if (at == failed) return failed;
            } else {
                return tokenizer_.fail(at);
            }
            return in_object_ ? read_member_name(at) : at;
        }
        return at;
    }

    std::size_t open_container(std::size_t at, JsonKind kind) {
        open_.push_back(OpenContainer{nodes_.push(JsonNode(at, 0, 0)), kind});
        in_object_ = kind == JsonKind::object;
        just_opened_ = true;
        return at + 1;
    }

    void close_container(std::size_t at) {
        const std::uint32_t index = open_.back().index;
        nodes_[index].close(at + 1, nodes_.size() - index);
        open_.pop_back();
        in_object_ = !open_.empty() && open_.back().kind == JsonKind::object;
    }

    unsigned char closing_bracket() const { return in_object_ ? '}' : ']'; }

    // A member name, blank space, the colon and blank space; returns the offset of the value.
    std::size_t read_member_name(std::size_t at) {
        if (tokenizer_.byte(at) != '"') return tokenizer_.fail(at);
        std::size_t colon = add_string(at);
        if (colon == failed) return failed;
        if (tokenizer_.byte(colon) != ':') {
            colon = tokenizer_.skip_gap(colon);
            if (colon == failed) return failed;
            if (tokenizer_.byte(colon) != ':') return tokenizer_.fail(colon);
        }
        return tokenizer_.skip_gap(colon + 1);
    }

    std::size_t add_string(std::size_t at) {
        const ScannedString scanned = tokenizer_.scan_string(at);
        if (scanned.end == failed) return failed;
        const std::uint32_t extra = scanned.escapes == StringEscapes::present ? 1 : 0;
        nodes_.push(JsonNode(at, scanned.end, extra));
        return scanned.end;
    }

    std::size_t add_scalar(std::size_t at, std::size_t end) {
        if (end == failed) return failed;
        nodes_.push(JsonNode(at, end, 0));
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
    JsonNodeArena nodes_;
    std::vector<OpenContainer> open_;  // innermost last
    bool in_object_ = false;           // the innermost open container is an object
    bool just_opened_ = false;         // the last token read was an opening bracket
};

}  // namespace

Result<JsonDocument> parse_json_document(std::string_view text, CommentsAllowed comments) {
    return JsonParser(text, comments, JsonTreeStorage{}).run();
}

Result<JsonDocument> parse_json_document(std::string_view text, CommentsAllowed comments, JsonTreeStorage storage) {
    return JsonParser(text, comments, std::move(storage)).run();
}

}  // namespace vellumtide
