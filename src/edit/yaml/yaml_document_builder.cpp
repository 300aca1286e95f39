// parse_yaml_document: the node tree built from parser events with an explicit stack of open
// collections, so the nesting depth of the text costs no call stack. The same pass, told a key,
// stores only what a lookup of that key reads and checks everything else as it goes by.
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <unordered_map>

#include "edit/editor_contract.hpp"
#include "edit/yaml/yaml_character_table.hpp"
#include "edit/yaml/yaml_document.hpp"
#include "edit/yaml/yaml_event_reader.hpp"

namespace vellumtide {
namespace {

EditError cannot_preserve() { return cannot_preserve_configuration(); }

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Anchor names looked up by view, so that an alias costs no allocation.
struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
};

}  // namespace

// How much of a node is stored.
enum class Keep : std::uint8_t {
    all,   // the node and everything inside it
    path,  // a mapping on the key's path: itself, its keys, and in full the value of a matching key
    leaf,  // the node alone; a collection without its children
    none,  // nothing: the node lies inside a leaf
};

class YamlDocumentBuilder {
public:
    // Stores every node, or with `key` only what a lookup of the key reads.
    explicit YamlDocumentBuilder(std::string_view text, const KeyPointer* key = nullptr)
        : text_(text), characters_(text), key_(key) {
        document_.source_ = text;
    }

    Result<YamlDocument> build() {
        // Offsets are kept in 32 bits; the edit entry's size limit keeps every configuration far below.
        if (text_.size() >= std::numeric_limits<std::uint32_t>::max()) return std::unexpected(cannot_preserve());
        YamlEventReader reader(text_);
        for (;;) {
            auto event = reader.next();
            if (!event) return std::unexpected(syntax_error(event.error()));
            if (event->kind == YamlEventKind::document_end && event->explicit_end) {
                explicit_end_ = offset(event->end);
            }
            Result<bool> more = take(*event);
            if (!more) return forward_error(more);
            if (!*more) return std::move(document_);
        }
    }

private:
    // A node's properties other than its fields, held until the node is finished.
    struct Extra {
        std::uint32_t anchor = 0;
        std::uint32_t open_bracket = 0;
    };

    struct OpenCollection {
        YamlNode node;
        Extra extra;
        Keep keep;
        bool value_on_path = false;  // a path mapping whose latest key matched the key's segment
        std::size_t depth = 0;       // a path mapping's depth: the segment its keys are matched against
        std::size_t first_pending;   // where its stored children begin in `pending_`
        std::uint32_t child_count = 0;
        std::uint32_t last_child_end = 0;
    };

    // Handles one event; false once the stream has ended.
    Result<bool> take(const YamlEvent& event) {
        switch (event.kind) {
            case YamlEventKind::stream_start:
            case YamlEventKind::document_end:
                return true;
            case YamlEventKind::stream_end:
                return false;
            case YamlEventKind::document_start:
                if (documents_seen_ > 0) {
                    return std::unexpected(
                        EditError::at_offset("expected a single YAML document", text_, offset(event.start)));
                }
                ++documents_seen_;
                return true;
            case YamlEventKind::scalar:
                return scalar(event);
            case YamlEventKind::alias:
                return alias(event);
            case YamlEventKind::sequence_start:
                return open(event, YamlNodeKind::sequence, '[');
            case YamlEventKind::mapping_start:
                return open(event, YamlNodeKind::mapping, '{');
            case YamlEventKind::sequence_end:
            case YamlEventKind::mapping_end:
                return close(event);
        }
        return true;
    }

    std::uint32_t offset(std::uint64_t position) const {
        return static_cast<std::uint32_t>(characters_.byte_offset(position));
    }

    EditError syntax_error(const YamlSyntaxError& error) const {
        const std::uint64_t at = error.unit == YamlPositionUnit::bytes ? error.position : offset(error.position);
        if (starts_bare_document(at)) return EditError::at_offset("expected a single YAML document", text_, at);
        return EditError::at_offset("invalid YAML syntax", text_, at);
    }

    // libyaml refuses a document that follows "..." without "---" of its own: content on a later
    // line than the end marker, other than a directive, is the start of a second document.
    bool starts_bare_document(std::uint64_t at) const {
        if (!explicit_end_ || at < *explicit_end_ || at >= text_.size() || text_[at] == '%') return false;
        return text_.substr(*explicit_end_, at - *explicit_end_).find_first_of("\r\n") != std::string_view::npos;
    }

    YamlNode spanned(const YamlEvent& event, YamlNodeKind kind, Extra& extra) {
        YamlNode node{};
        node.kind = kind;
        node.start = offset(event.start);
        node.end = offset(event.end);
        node.tagged = event.tagged;
        if (!event.anchor.empty()) {
            node.anchored = true;
            extra.anchor = define_anchor(event.anchor);
        }
        return node;
    }

    // Rare, and kept out of line so that the common path of every node stays short.
    [[gnu::noinline]] std::uint32_t define_anchor(std::string_view name) {
        const std::uint32_t identifier = ++anchors_defined_;
        anchors_.insert_or_assign(std::string(name), identifier);
        return identifier;
    }

    Result<bool> scalar(const YamlEvent& event) {
        const Keep keep = keep_of_next_child();
        // A scalar that is not stored only counts as a child, and its anchor is known to aliases.
        if (keep == Keep::none) {
            if (!event.anchor.empty()) define_anchor(event.anchor);
            OpenCollection& parent = open_.back();
            ++parent.child_count;
            parent.last_child_end = offset(event.end);
            return true;
        }
        if (event.text.size() > std::numeric_limits<std::uint32_t>::max()) return std::unexpected(cannot_preserve());
        Extra extra;
        YamlNode node = spanned(event, YamlNodeKind::scalar, extra);
        node.plain = event.plain;
        node.size = static_cast<std::uint32_t>(event.text.size());
        match_path_key(event.text);
        // Most scalars are their own source bytes (plain, on one line); only the others are copied.
        if (text_.substr(node.start, node.end - node.start) == event.text) {
            node.text_in_source = true;
            node.first = node.start;
        } else {
            if (document_.texts_.size() + event.text.size() >= std::numeric_limits<std::uint32_t>::max()) {
                return std::unexpected(cannot_preserve());
            }
            node.first = static_cast<std::uint32_t>(document_.texts_.size());
            document_.texts_.append(event.text);
        }
        return finish_node(node, extra, keep);
    }

    // An alias names the latest anchor of its name defined before it; naming none is a syntax error.
    Result<bool> alias(const YamlEvent& event) {
        YamlNode node{};
        node.kind = YamlNodeKind::alias;
        node.start = offset(event.start);
        node.end = offset(event.end);
        const auto anchor = anchors_.find(event.anchor);
        if (anchor == anchors_.end()) {
            return std::unexpected(EditError::at_offset("invalid YAML syntax", text_, node.start));
        }
        node.first = anchor->second;
        document_.aliases_.push_back({node.start, node.first});
        return finish_node(node, {}, keep_of_next_child());
    }

    Result<bool> open(const YamlEvent& event, YamlNodeKind kind, char bracket) {
        Extra extra;
        YamlNode node = spanned(event, kind, extra);
        if (node.end > node.start && text_[node.end - 1] == bracket) {
            node.flow = true;
            extra.open_bracket = node.end - 1;
            if (++flow_depth_ > yaml_max_flow_depth) {
                return std::unexpected(EditError::at_offset(
                    "cannot preserve surrounding configuration with this edit", text_, extra.open_bracket));
            }
        }
        OpenCollection collection{node, extra, keep_of_next_child(), false, 0, pending_.size()};
        if (collection.keep == Keep::path) {
            collection.depth = open_.empty() ? 0 : open_.back().depth + 1;
            // Only a mapping is looked into; anything else on the path ends the lookup.
            if (kind != YamlNodeKind::mapping) collection.keep = Keep::leaf;
        }
        open_.push_back(collection);
        return true;
    }

    Result<bool> close(const YamlEvent& event) {
        if (open_.empty()) return std::unexpected(cannot_preserve());
        OpenCollection collection = open_.back();
        open_.pop_back();
        YamlNode& node = collection.node;
        const std::uint32_t child_count = collection.child_count;
        if (node.kind == YamlNodeKind::mapping && child_count % 2 != 0) return std::unexpected(cannot_preserve());
        if (node.flow) {
            --flow_depth_;
            Result<std::uint32_t> end = flow_end(offset(event.start), node.kind == YamlNodeKind::mapping ? '}' : ']');
            if (!end) return forward_error(end);
            node.end = *end;
        } else if (child_count > 0) {
            node.end = collection.last_child_end;
        }
        node.first = document_.children_.size();
        node.size = static_cast<std::uint32_t>(pending_.size() - collection.first_pending);
        for (std::size_t i = collection.first_pending; i < pending_.size(); ++i) document_.children_.push(pending_[i]);
        pending_.resize(collection.first_pending);
        return finish_node(node, collection.extra, collection.keep);
    }

    // The end of a flow collection: its closing bracket, found at the end event or after a
    // trailing comma, blank space and comments.
    Result<std::uint32_t> flow_end(std::uint32_t q, char closing) const {
        if (q >= text_.size()) return std::unexpected(cannot_preserve());
        if (text_[q] == ',') {
            ++q;
            while (q < text_.size() && (is_blank(text_[q]) || text_[q] == '#')) {
                if (text_[q] == '#') {
                    while (q < text_.size() && text_[q] != '\n' && text_[q] != '\r') ++q;
                } else {
                    ++q;
                }
            }
            if (q >= text_.size()) return std::unexpected(cannot_preserve());
        }
        if (text_[q] != closing) return std::unexpected(cannot_preserve());
        return q + 1;
    }

    // How much of the next child of the innermost open collection (or of the root) is stored.
    Keep keep_of_next_child() const {
        if (open_.empty()) return key_ == nullptr || key_->empty() ? Keep::all : Keep::path;
        const OpenCollection& parent = open_.back();
        switch (parent.keep) {
            case Keep::all:
                return Keep::all;
            case Keep::path:
                if (parent.child_count % 2 == 0 || !parent.value_on_path) return Keep::leaf;
                return parent.depth + 1 == key_->size() ? Keep::all : Keep::path;
            case Keep::leaf:
            case Keep::none:
                return Keep::none;
        }
        return Keep::all;
    }

    // A scalar key of a path mapping: does the value that follows continue the path?
    void match_path_key(std::string_view key_text) {
        if (open_.empty()) return;
        OpenCollection& parent = open_.back();
        if (parent.keep == Keep::path && parent.child_count % 2 == 0) {
            parent.value_on_path = key_text == (*key_)[parent.depth];
        }
    }

    // Counts the node as a child of its collection and stores it unless `keep` says none.
    Result<bool> finish_node(const YamlNode& node, const Extra& extra, Keep keep) {
        OpenCollection* const parent = open_.empty() ? nullptr : &open_.back();
        if (parent != nullptr) {
            // A collection used as a key never continues the path.
            if (parent->keep == Keep::path && parent->child_count % 2 == 0 && !node.is_scalar()) {
                parent->value_on_path = false;
            }
            ++parent->child_count;
            parent->last_child_end = node.end;
        }
        if (keep == Keep::none) return true;
        // Every node is one child slot at most, so the slots never outnumber the nodes.
        if (document_.nodes_.size() >= BlockArena<YamlNode>::max_size) return std::unexpected(cannot_preserve());
        const YamlNodeIndex index = document_.nodes_.push(node);
        if (node.anchored || (node.flow && node.tagged)) {
            document_.properties_.push_back({index, extra.anchor, extra.open_bracket});
        }
        if (parent == nullptr) {
            document_.root_ = index;
        } else {
            pending_.push_back(index);
        }
        return true;
    }

    std::string_view text_;
    YamlCharacterTable characters_;
    const KeyPointer* key_;  // nothing: every node is stored
    YamlDocument document_;
    std::vector<OpenCollection> open_;
    std::vector<YamlNodeIndex> pending_;
    std::unordered_map<std::string, std::uint32_t, NameHash, std::equal_to<>> anchors_;
    std::uint32_t anchors_defined_ = 0;
    std::size_t documents_seen_ = 0;
    std::optional<std::uint64_t> explicit_end_;  // just after the "..." that ended the document
    std::size_t flow_depth_ = 0;
};

Result<YamlDocument> parse_yaml_document(std::string_view text) { return YamlDocumentBuilder(text).build(); }

Result<YamlDocument> parse_yaml_document_for_key(std::string_view text, const KeyPointer& key) {
    return YamlDocumentBuilder(text, &key).build();
}

}  // namespace vellumtide
