// One pass over the text with an explicit stack of open containers, so any depth of nesting is
// read without recursion; the nodes go straight into the document's arena.
#include "edit/json/json_parser.hpp"

#include <vector>

#include "edit/json/json_tokenizer.hpp"

namespace vellumtide {
namespace {

// What the parser looks for next.
enum class Expect { value, after_value };

// A container not yet closed: its node, and its kind, kept here so that the step after each of
// its values need not reach into the arena.
struct OpenContainer {
    std::uint32_t index;
    JsonKind kind;
};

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
    // Returns false after recording the failure in the tokenizer.
    bool parse() {
        if (text_.size() > JsonNode::max_offset) {
            tokenizer_.fail(JsonNode::max_offset);
            return false;
        }
        std::size_t at = tokenizer_.skip_gap(0);
        if (at == JsonTokenizer::failed) return false;
        if (at == text_.size()) return true;
        expect_ = Expect::value;
        for (;;) {
            switch (expect_) {
                case Expect::value:
                    at = parse_value(at);
                    break;
                case Expect::after_value:
                    if (open_.empty()) return finish(at);
                    at = parse_after_value(at);
                    break;
            }
            if (at == JsonTokenizer::failed) return false;
        }
    }

    // At the start of a value. A scalar is read whole; a container is opened and, unless it is
    // empty, left open with its first member name read.
    std::size_t parse_value(std::size_t at) {
        if (at >= text_.size()) return tokenizer_.fail(at);
        expect_ = Expect::after_value;
        switch (text_[at]) {
            case '{': return open_container(at, JsonKind::object, '}');
            case '[': return open_container(at, JsonKind::array, ']');
            case '"': return add_string(at);
            case 't': return add_scalar(at, tokenizer_.scan_keyword(at, "true"), JsonKind::boolean);
            case 'f': return add_scalar(at, tokenizer_.scan_keyword(at, "false"), JsonKind::boolean);
            case 'n': return add_scalar(at, tokenizer_.scan_keyword(at, "null"), JsonKind::null);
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
            case '9': return add_scalar(at, tokenizer_.scan_number(at), JsonKind::number);
            default: return tokenizer_.fail(at);
        }
    }

    std::size_t open_container(std::size_t at, JsonKind kind, char close) {
        if (!has_room()) return tokenizer_.fail(at);
        open_.push_back(OpenContainer{nodes_.push(JsonNode(at, 0, 0, kind)), kind});
        const std::size_t next = tokenizer_.skip_gap(at + 1);
        if (next == JsonTokenizer::failed) return next;
        if (next < text_.size() && text_[next] == close) return close_container(next);
        expect_ = Expect::value;
        return kind == JsonKind::object ? parse_member_name(next) : next;
    }

    // After a value inside an open container: a comma and the next element or member, or the
    // closing bracket.
    std::size_t parse_after_value(std::size_t at) {
        at = tokenizer_.skip_gap(at);
        if (at == JsonTokenizer::failed) return at;
        if (at >= text_.size()) return tokenizer_.fail(at);
        const bool in_object = open_.back().kind == JsonKind::object;
        const char c = text_[at];
        if (c == ',') {
            const std::size_t next = tokenizer_.skip_gap(at + 1);
            if (next == JsonTokenizer::failed) return next;
            expect_ = Expect::value;
            return in_object ? parse_member_name(next) : next;
        }
        if (c == (in_object ? '}' : ']')) return close_container(at);
        return tokenizer_.fail(at);
    }

    // A member name, blank space, the colon and blank space; returns the offset of the value.
    std::size_t parse_member_name(std::size_t at) {
        if (at >= text_.size() || text_[at] != '"') return tokenizer_.fail(at);
        const std::size_t name_end = add_string(at);
        if (name_end == JsonTokenizer::failed) return name_end;
        const std::size_t colon = tokenizer_.skip_gap(name_end);
        if (colon == JsonTokenizer::failed) return colon;
        if (colon >= text_.size() || text_[colon] != ':') return tokenizer_.fail(colon);
        return tokenizer_.skip_gap(colon + 1);
    }

    std::size_t close_container(std::size_t at) {
        const std::uint32_t index = open_.back().index;
        nodes_[index].close(at + 1, nodes_.size() - index);
        open_.pop_back();
        return at + 1;
    }

    std::size_t add_string(std::size_t at) {
        if (!has_room()) return tokenizer_.fail(at);
        const ScannedString scanned = tokenizer_.scan_string(at);
        if (scanned.end == JsonTokenizer::failed) return scanned.end;
        const std::uint32_t extra = scanned.escapes == StringEscapes::present ? 1 : 0;
        nodes_.push(JsonNode(at, scanned.end, extra, JsonKind::string));
        return scanned.end;
    }

    std::size_t add_scalar(std::size_t at, std::size_t end, JsonKind kind) {
        if (end == JsonTokenizer::failed) return end;
        if (!has_room()) return tokenizer_.fail(at);
        nodes_.push(JsonNode(at, end, 0, kind));
        return end;
    }

    // After the root value only blank space and comments may follow.
    bool finish(std::size_t at) {
        at = tokenizer_.skip_gap(at);
        if (at == JsonTokenizer::failed) return false;
        if (at != text_.size()) {
            tokenizer_.fail(at);
            return false;
        }
        return true;
    }

    bool has_room() const { return nodes_.size() < JsonNodeArena::max_size; }

    std::string_view text_;
    JsonTokenizer tokenizer_;
    JsonNodeArena nodes_;
    Expect expect_ = Expect::value;
    std::vector<OpenContainer> open_;  // innermost last
};

}  // namespace

Result<JsonDocument> parse_json_document(std::string_view text, CommentsAllowed comments) {
    return JsonParser(text, comments, JsonTreeStorage{}).run();
}

Result<JsonDocument> parse_json_document(std::string_view text, CommentsAllowed comments, JsonTreeStorage storage) {
    return JsonParser(text, comments, std::move(storage)).run();
}

}  // namespace vellumtide
