// The syntax tree of a JSON or JSONC text: values with their byte ranges, read-only once built.
#pragma once

#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "edit/index_range.hpp"
#include "edit/json/json_node.hpp"

namespace vellumtide {

class JsonDocument;
struct JsonMember;

// A value of a document: a light handle, valid while the document stays where it is.
class JsonValue {
public:
    JsonValue(const JsonDocument& document, std::uint32_t index) : document_(&document), index_(index) {}

    [[nodiscard]] JsonKind kind() const;
    [[nodiscard]] std::uint64_t start() const;
    [[nodiscard]] std::uint64_t end() const;
    // The value's bytes as written: for a number its literal, compared byte for byte.
    [[nodiscard]] std::string_view source() const;
    // The decoded text of a string (escapes resolved).
    [[nodiscard]] std::string_view string() const;
    [[nodiscard]] bool is_true() const;

    class Members;
    class Elements;
    // The members of an object, in document order.
    [[nodiscard]] Members members() const;
    // The elements of an array, in document order.
    [[nodiscard]] Elements elements() const;

    [[nodiscard]] const JsonDocument& document() const { return *document_; }
    [[nodiscard]] std::uint32_t index() const { return index_; }

private:
    const JsonDocument* document_;
    std::uint32_t index_;
};

// A member of an object: its decoded name, its range from the name's opening quotation mark to
// the last byte of its value, and the value.
struct JsonMember {
    std::string_view name;
    std::uint64_t start = 0;
    std::uint64_t end = 0;
    JsonValue value;
};

// The memory of a tree, its nodes. A document gives it back when it is no longer needed, so
// that reading another text can reuse it.
struct JsonTreeStorage {
    JsonNodeArena nodes;
};

// The result of reading a text: a root value or none, over a text the caller keeps alive. A
// string literal with escapes is decoded when its text is first asked for, and kept.
class JsonDocument {
public:
    JsonDocument(std::string_view text, JsonTreeStorage storage) : text_(text), nodes_(std::move(storage.nodes)) {}

    // Ends the document, keeping its memory (emptied) for another one.
    [[nodiscard]] JsonTreeStorage release_storage() && {
        JsonTreeStorage storage{std::move(nodes_)};
        storage.nodes.clear();
        return storage;
    }

    [[nodiscard]] std::optional<JsonValue> root() const {
        if (nodes_.size() == 0) return std::nullopt;
        return JsonValue(*this, 0);
    }
    [[nodiscard]] std::string_view text() const { return text_; }

    // Node-level access for walks that go over many values.
    [[nodiscard]] const JsonNode& node(std::uint32_t index) const { return nodes_[index]; }
    [[nodiscard]] std::uint32_t node_count() const { return nodes_.size(); }
    // Index of the node after the subtree of node `index`.
    [[nodiscard]] JsonKind kind(std::uint32_t index) const { return json_kind_of(text_[nodes_[index].start()]); }
    [[nodiscard]] std::uint32_t subtree_end(std::uint32_t index) const { return index + nodes_[index].subtree_size(); }
    [[nodiscard]] std::string_view decoded_string(std::uint32_t index) const {
        const JsonNode& n = nodes_[index];
        if (n.extra() == 0) return text_.substr(n.start() + 1, n.end() - n.start() - 2);
        return decode_escaped_string(index);
    }

private:
    // Out of line: the decoded text of the escaped string literal of node `index`.
    [[nodiscard]] std::string_view decode_escaped_string(std::uint32_t index) const;

    std::string_view text_;
    JsonNodeArena nodes_;
    // The decoded texts asked for so far, by node. Its elements never move, so views of them
    // stay valid while the document lives.
    mutable std::unordered_map<std::uint32_t, std::string> decoded_;
};

// The children of a container, visited by stepping over whole subtrees.
struct JsonElementStep {
    static JsonValue read(const JsonDocument* document, std::uint32_t index) { return JsonValue(*document, index); }
    static std::uint32_t next(const JsonDocument* document, std::uint32_t index) {
        return document->subtree_end(index);
    }
};

// The members of an object: each is a name node followed by the subtree of its value.
struct JsonMemberStep {
    static JsonMember read(const JsonDocument* document, std::uint32_t name) {
        const JsonValue value(*document, name + 1);
        return JsonMember{document->decoded_string(name), document->node(name).start(), value.end(), value};
    }
    static std::uint32_t next(const JsonDocument* document, std::uint32_t name) {
        return document->subtree_end(name + 1);
    }
};

class JsonValue::Elements : public IndexRange<JsonDocument, JsonElementStep> {
public:
    Elements(const JsonDocument& document, std::uint32_t container)
        : IndexRange(&document, container + 1, document.subtree_end(container)) {}
};

class JsonValue::Members : public IndexRange<JsonDocument, JsonMemberStep> {
public:
    Members(const JsonDocument& document, std::uint32_t object)
        : IndexRange(&document, object + 1, document.subtree_end(object)) {}
};

inline JsonKind JsonValue::kind() const { return document_->kind(index_); }
inline std::uint64_t JsonValue::start() const { return document_->node(index_).start(); }
inline std::uint64_t JsonValue::end() const { return document_->node(index_).end(); }
inline std::string_view JsonValue::source() const {
    const JsonNode& n = document_->node(index_);
    return document_->text().substr(n.start(), n.end() - n.start());
}
inline std::string_view JsonValue::string() const { return document_->decoded_string(index_); }
inline bool JsonValue::is_true() const { return document_->text()[document_->node(index_).start()] == 't'; }
inline JsonValue::Members JsonValue::members() const { return Members(*document_, index_); }
inline JsonValue::Elements JsonValue::elements() const { return Elements(*document_, index_); }

}  // namespace vellumtide
