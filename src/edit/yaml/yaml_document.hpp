// The YAML document model: a tree of nodes with byte spans, flow form, anchors and tags, built
// from the events of the YAML parser.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <type_traits>
#include <string>
#include <string_view>
#include <vector>

#include "edit/block_arena.hpp"
#include "edit/edit_error.hpp"
#include "edit/index_range.hpp"
#include "edit/key_pointer.hpp"

namespace vellumtide {

enum class YamlNodeKind : std::uint8_t { scalar, alias, mapping, sequence };

using YamlNodeIndex = std::uint32_t;

// One node of a parsed text. Offsets are bytes of the text that was parsed, which is shorter
// than 4 GiB. The rare properties (an anchor, the bracket of a flow collection behind its anchor
// or tag) live beside the nodes, so that every node stays small.
struct YamlNode {
    std::uint32_t start;  // first byte of the node's source text
    std::uint32_t end;    // one past its last byte
    std::uint32_t first;  // scalar: offset of its text; collection: first child slot; alias: its target
    std::uint32_t size;   // scalar: length of its text; collection: number of children
    YamlNodeKind kind;
    bool tagged : 1;          // carries an explicit tag
    bool anchored : 1;        // defines an anchor; see `YamlDocument::anchor`
    bool plain : 1;           // a scalar written in plain style
    bool flow : 1;            // a collection written with brackets; see `YamlDocument::open_bracket`
    bool text_in_source : 1;  // a scalar whose text is its source bytes: `first` is an offset of the parsed text

    [[nodiscard]] bool is_mapping() const { return kind == YamlNodeKind::mapping; }
    [[nodiscard]] bool is_scalar() const { return kind == YamlNodeKind::scalar; }
    [[nodiscard]] bool is_alias() const { return kind == YamlNodeKind::alias; }
    [[nodiscard]] bool is_collection() const {
        return kind == YamlNodeKind::mapping || kind == YamlNodeKind::sequence;
    }
    // The identifier of the anchor an alias names.
    [[nodiscard]] std::uint64_t alias_target() const { return is_alias() ? first : 0; }
};

static_assert(sizeof(YamlNode) == 20);
static_assert(std::is_trivially_default_constructible_v<YamlNode>);

// The properties of a node that defines an anchor or is a flow collection with a tag.
struct YamlNodeProperties {
    YamlNodeIndex node;
    std::uint32_t anchor;        // 0, or the identifier of the anchor defined on the node
    std::uint32_t open_bracket;  // a flow collection's "{" or "["
};

// An alias where it stands, and the identifier of the anchor it names.
struct YamlAliasUse {
    std::uint32_t start;
    std::uint32_t target;
};

// A key and its value in a mapping.
struct YamlEntry {
    YamlNodeIndex key;
    YamlNodeIndex value;
};

class YamlDocument;

// Visits the child slots of a collection, giving the index of each child.
struct YamlChildStep {
    static YamlNodeIndex read(const YamlDocument* document, std::uint32_t slot);
    static std::uint32_t next(const YamlDocument*, std::uint32_t slot) { return slot + 1; }
};

// Visits the entries of a mapping, two child slots at a time.
struct YamlEntryStep {
    static YamlEntry read(const YamlDocument* document, std::uint32_t slot);
    static std::uint32_t next(const YamlDocument*, std::uint32_t slot) { return slot + 2; }
};

// The nodes of one text. Children are finished, and so stored, before their parent, so a
// subtree's nodes lie before its root; the tree is freed without walking it.
class YamlDocument {
public:
    [[nodiscard]] std::optional<YamlNodeIndex> root() const { return root_; }
    [[nodiscard]] const YamlNode& node(YamlNodeIndex index) const { return nodes_[index]; }
    [[nodiscard]] std::uint32_t node_count() const { return nodes_.size(); }

    // A scalar's decoded text (quotes removed, escapes and folding applied).
    [[nodiscard]] std::string_view scalar_text(YamlNodeIndex index) const {
        const YamlNode& scalar = nodes_[index];
        const std::string_view texts = scalar.text_in_source ? source_ : std::string_view(texts_);
        return texts.substr(scalar.first, scalar.is_scalar() ? scalar.size : 0);
    }
    // The children of a collection in document order: a mapping's alternate key, value.
    [[nodiscard]] IndexRange<YamlDocument, YamlChildStep> children(YamlNodeIndex index) const {
        const auto first = static_cast<std::uint32_t>(nodes_[index].first);
        return {this, first, first + child_count(index)};
    }
    [[nodiscard]] std::uint32_t child_count(YamlNodeIndex index) const {
        return nodes_[index].is_collection() ? nodes_[index].size : 0;
    }
    [[nodiscard]] YamlNodeIndex child(YamlNodeIndex collection, std::uint32_t i) const {
        return children_[static_cast<std::uint32_t>(nodes_[collection].first) + i];
    }
    [[nodiscard]] IndexRange<YamlDocument, YamlEntryStep> entries(YamlNodeIndex mapping) const {
        const auto first = static_cast<std::uint32_t>(nodes_[mapping].first);
        return {this, first, first + 2 * entry_count(mapping)};
    }
    [[nodiscard]] std::uint32_t entry_count(YamlNodeIndex mapping) const {
        return nodes_[mapping].is_mapping() ? nodes_[mapping].size / 2 : 0;
    }
    [[nodiscard]] YamlEntry entry(YamlNodeIndex mapping, std::uint32_t i) const {
        return {child(mapping, 2 * i), child(mapping, 2 * i + 1)};
    }
    // 0, or the identifier of the anchor defined on the node.
    [[nodiscard]] std::uint32_t anchor(YamlNodeIndex index) const {
        return nodes_[index].anchored ? properties(index).anchor : 0;
    }
    // The "{" or "[" of a flow collection: its first byte unless an anchor or a tag comes first.
    [[nodiscard]] std::uint32_t open_bracket(YamlNodeIndex index) const {
        const YamlNode& node = nodes_[index];
        return node.flow && (node.anchored || node.tagged) ? properties(index).open_bracket : node.start;
    }
    // Every alias of the text in document order, also those inside nodes that were not stored.
    [[nodiscard]] const std::vector<YamlAliasUse>& aliases() const { return aliases_; }
    // Children are stored before their parent, so a subtree is the run of nodes from its
    // leftmost descendant up to its root: this gives that descendant.
    [[nodiscard]] YamlNodeIndex subtree_first(YamlNodeIndex root) const {
        YamlNodeIndex index = root;
        while (child_count(index) > 0) index = child(index, 0);
        return index;
    }

private:
    friend class YamlDocumentBuilder;
    friend struct YamlChildStep;
    friend struct YamlEntryStep;

    // The properties of a node that has them; nodes are finished in index order, so the list is
    // sorted by node.
    [[nodiscard]] const YamlNodeProperties& properties(YamlNodeIndex index) const {
        return *std::lower_bound(properties_.begin(), properties_.end(), index,
                                 [](const YamlNodeProperties& entry, YamlNodeIndex node) { return entry.node < node; });
    }

    std::string_view source_;  // the parsed text, which must outlive the document
    BlockArena<YamlNode> nodes_;
    BlockArena<YamlNodeIndex> children_;
    std::vector<YamlNodeProperties> properties_;
    std::vector<YamlAliasUse> aliases_;
    std::string texts_;
    std::optional<YamlNodeIndex> root_;
};

inline YamlNodeIndex YamlChildStep::read(const YamlDocument* document, std::uint32_t slot) {
    return document->children_[slot];
}

inline YamlEntry YamlEntryStep::read(const YamlDocument* document, std::uint32_t slot) {
    return {document->children_[slot], document->children_[slot + 1]};
}

// Flow collections nested deeper than this are refused: the parser's cost grows with the square
// of the flow depth.
inline constexpr std::size_t yaml_max_flow_depth = 1000;

// Reads one YAML document. No root when the text holds none (empty, or only comments). Errors
// carry `input` = configuration. The document refers to `text`, which must outlive it.
[[nodiscard]] Result<YamlDocument> parse_yaml_document(std::string_view text);

// Reads one YAML document with the same checks and errors, but stores only what a lookup of
// `key` reads: the mappings on the key's path with their keys, the value at the key in full,
// and every other node met there as a leaf (a collection without its children). Nothing else is
// stored, so reading a text only to find one key costs little more than the parse.
[[nodiscard]] Result<YamlDocument> parse_yaml_document_for_key(std::string_view text, const KeyPointer& key);

}  // namespace vellumtide
