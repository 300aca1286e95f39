// Equality with an explicit work list of node pairs, so depth costs no stack; mapping entries
// are paired through a hash of their keys, so wide mappings cost linear time; a collection used
// as a key is hashed by the identifier of its shape.
#include "edit/yaml/yaml_equality.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace vellumtide {
namespace {

bool equals_ignoring_case(std::string_view text, std::string_view lower) {
    return text.size() == lower.size() && std::equal(text.begin(), text.end(), lower.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == b;
           });
}

bool all_digits(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Optional sign, digits with an optional fraction (at least one digit), optional exponent;
// or inf, infinity, nan in any letter case.
bool is_decimal_float(std::string_view text) {
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) text.remove_prefix(1);
    if (equals_ignoring_case(text, "inf") || equals_ignoring_case(text, "infinity") ||
        equals_ignoring_case(text, "nan")) {
        return true;
    }
    const std::size_t exponent = text.find_first_of("eE");
    const std::string_view mantissa = text.substr(0, exponent);
    const std::size_t point = mantissa.find('.');
    const std::string_view whole = mantissa.substr(0, point);
    const std::string_view fraction = point == std::string_view::npos ? std::string_view{} : mantissa.substr(point + 1);
    if (!all_digits(whole) || !all_digits(fraction) || whole.size() + fraction.size() == 0) return false;
    if (exponent == std::string_view::npos) return true;
    std::string_view power = text.substr(exponent + 1);
    if (!power.empty() && (power.front() == '+' || power.front() == '-')) power.remove_prefix(1);
    return !power.empty() && all_digits(power);
}

// How a key takes part in equality: plain empty and plain "null" are one null; plain texts that
// are ordinary strings mean the same as quoted ones; a collection is known by its shape.
enum class KeyClass : unsigned char { null, string, plain_special, collection };

struct MappingKey {
    KeyClass key_class;
    std::string_view text;
    std::uint64_t shape = 0;  // a collection's shape identifier
    friend bool operator==(const MappingKey&, const MappingKey&) = default;
};

struct MappingKeyHash {
    std::size_t operator()(const MappingKey& key) const {
        return std::hash<std::string_view>{}(key.text) ^ (std::hash<std::uint64_t>{}(key.shape) << 1) ^
               static_cast<std::size_t>(key.key_class);
    }
};

MappingKey scalar_key(const YamlDocument& document, YamlNodeIndex index) {
    const std::string_view text = document.scalar_text(index);
    if (!document.node(index).plain) return {KeyClass::string, text};
    if (text.empty() || text == "null") return {KeyClass::null, {}};
    return {plain_text_is_string(text) ? KeyClass::string : KeyClass::plain_special, text};
}

bool comparable(const YamlNode& node) { return !node.anchored && !node.tagged && !node.is_alias(); }

struct ShapeHash {
    std::size_t operator()(const std::vector<std::uint64_t>& shape) const {
        std::size_t hash = shape.size();
        for (const std::uint64_t part : shape) hash = (hash ^ std::hash<std::uint64_t>{}(part)) * 1099511628211U;
        return hash;
    }
};

// Identifiers of subtrees used as mapping keys: two subtrees get the same identifier exactly when
// they are equal, and 0 when they equal nothing (an anchor, a tag, an alias or a duplicate key
// inside). A subtree's nodes lie in one run with children first, so one pass builds it bottom-up.
class ShapeTable {
public:
    std::uint64_t identify(const YamlDocument& document, YamlNodeIndex root) {
        const YamlNodeIndex first = document.subtree_first(root);
        ids_.assign(root - first + 1, 0);
        for (YamlNodeIndex i = first; i <= root; ++i) ids_[i - first] = identify_node(document, i, first);
        return ids_.back();
    }

private:
    enum : std::uint64_t { sequence_shape, mapping_shape };

    std::uint64_t identify_node(const YamlDocument& document, YamlNodeIndex index, YamlNodeIndex first) {
        const YamlNode& node = document.node(index);
        if (!comparable(node)) return 0;
        if (node.is_scalar()) return scalar_id(scalar_key(document, index));
        shape_.assign(1, node.is_mapping() ? mapping_shape : sequence_shape);
        for (const YamlNodeIndex child : document.children(index)) {
            if (ids_[child - first] == 0) return 0;
            shape_.push_back(ids_[child - first]);
        }
        if (node.is_mapping() && !sort_entries()) return 0;
        return intern(shapes_, shape_);
    }

    // Orders the (key, value) pairs of the mapping in `shape_` by key; false when a key repeats.
    bool sort_entries() {
        entries_.clear();
        for (std::size_t i = 1; i + 1 < shape_.size(); i += 2) entries_.emplace_back(shape_[i], shape_[i + 1]);
        std::sort(entries_.begin(), entries_.end());
        for (std::size_t i = 0; i < entries_.size(); ++i) {
            if (i > 0 && entries_[i].first == entries_[i - 1].first) return false;
            shape_[1 + 2 * i] = entries_[i].first;
            shape_[2 + 2 * i] = entries_[i].second;
        }
        return true;
    }

    std::uint64_t scalar_id(const MappingKey& key) {
        text_.assign(1, static_cast<char>(key.key_class));
        text_ += key.text;
        return intern(scalars_, text_);
    }

    // The identifier of `shape`, a new one when it is seen for the first time (only then copied).
    template <class Table, class Shape>
    std::uint64_t intern(Table& table, const Shape& shape) {
        const auto [slot, added] = table.try_emplace(shape, next_id_);
        if (added) ++next_id_;
        return slot->second;
    }

    std::unordered_map<std::vector<std::uint64_t>, std::uint64_t, ShapeHash> shapes_;
    std::unordered_map<std::string, std::uint64_t> scalars_;
    std::uint64_t next_id_ = 1;
    // Working storage reused from key to key.
    std::vector<std::uint64_t> ids_;
    std::vector<std::uint64_t> shape_;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> entries_;
    std::string text_;
};

using KeyTable = std::unordered_map<MappingKey, YamlNodeIndex, MappingKeyHash>;

// The values of a mapping by their keys; nothing when a key is duplicated or equals nothing.
std::optional<KeyTable> key_table(const YamlDocument& document, YamlNodeIndex mapping, ShapeTable& shapes) {
    KeyTable table;
    table.reserve(document.entry_count(mapping));
    for (const YamlEntry entry : document.entries(mapping)) {
        const YamlNode& key = document.node(entry.key);
        if (!comparable(key)) return std::nullopt;
        MappingKey mapping_key{KeyClass::collection, {}, 0};
        if (key.is_scalar()) {
            mapping_key = scalar_key(document, entry.key);
        } else if (mapping_key.shape = shapes.identify(document, entry.key); mapping_key.shape == 0) {
            return std::nullopt;
        }
        if (!table.emplace(mapping_key, entry.value).second) return std::nullopt;
    }
    return table;
}

class EqualityCheck {
public:
    EqualityCheck(const YamlDocument& first, const YamlDocument& second) : first_(first), second_(second) {}

    bool run(YamlNodeIndex a, YamlNodeIndex b) {
        pending_.emplace_back(a, b);
        while (!pending_.empty()) {
            const auto [x, y] = pending_.back();
            pending_.pop_back();
            if (!equal_here(x, y)) return false;
        }
        return true;
    }

private:
    // Compares two nodes at their own level and queues their children for comparison.
    bool equal_here(YamlNodeIndex a, YamlNodeIndex b) {
        const YamlNode& x = first_.node(a);
        const YamlNode& y = second_.node(b);
        if (!comparable(x) || !comparable(y) || x.kind != y.kind) return false;
        switch (x.kind) {
            case YamlNodeKind::scalar:
                return scalars_equal(a, b);
            case YamlNodeKind::alias:
                return false;
            case YamlNodeKind::sequence:
                return queue_items(a, b);
            case YamlNodeKind::mapping:
                return queue_entries(a, b);
        }
        return false;
    }

    bool scalars_equal(YamlNodeIndex a, YamlNodeIndex b) const {
        const bool plain_a = first_.node(a).plain;
        const bool plain_b = second_.node(b).plain;
        const std::string_view text_a = first_.scalar_text(a);
        const std::string_view text_b = second_.scalar_text(b);
        const bool null_a = plain_a && (text_a.empty() || text_a == "null");
        const bool null_b = plain_b && (text_b.empty() || text_b == "null");
        if ((plain_a && text_a.empty()) || (plain_b && text_b.empty())) return null_a && null_b;
        if (text_a != text_b) return false;
        return plain_a == plain_b || plain_text_is_string(text_a);
    }

    bool queue_items(YamlNodeIndex a, YamlNodeIndex b) {
        if (first_.child_count(a) != second_.child_count(b)) return false;
        auto other = second_.children(b).begin();
        for (const YamlNodeIndex item : first_.children(a)) pending_.emplace_back(item, *other++);
        return true;
    }

    bool queue_entries(YamlNodeIndex a, YamlNodeIndex b) {
        if (first_.entry_count(a) != second_.entry_count(b)) return false;
        if (first_.entry_count(a) == 0) return true;
        const std::optional<KeyTable> keys_a = key_table(first_, a, shapes_);
        const std::optional<KeyTable> keys_b = key_table(second_, b, shapes_);
        if (!keys_a || !keys_b) return false;
        for (const auto& [key, value] : *keys_a) {
            const auto match = keys_b->find(key);
            if (match == keys_b->end()) return false;
            pending_.emplace_back(value, match->second);
        }
        return true;
    }

    const YamlDocument& first_;
    const YamlDocument& second_;
    std::vector<std::pair<YamlNodeIndex, YamlNodeIndex>> pending_;
    ShapeTable shapes_;
};

}  // namespace

bool plain_text_is_string(std::string_view text) {
    static constexpr std::array<std::string_view, 10> words = {"~",    "null", "Null",  "NULL",  "true",
                                                               "True", "TRUE", "false", "False", "FALSE"};
    if (text.empty() || std::find(words.begin(), words.end(), text) != words.end()) return false;
    const std::string_view rest = text.substr(std::min(text.find_first_not_of("+-"), text.size()));
    static constexpr std::array<std::string_view, 6> specials = {".inf", ".Inf", ".INF", ".nan", ".NaN", ".NAN"};
    if (std::find(specials.begin(), specials.end(), rest) != specials.end()) return false;
    if (is_decimal_float(rest)) return false;
    if (rest.size() >= 2 && (rest.starts_with("0x") || rest.starts_with("0o") || rest.starts_with("0b"))) return false;
    return true;
}

bool yaml_nodes_equal(const YamlDocument& first, YamlNodeIndex a, const YamlDocument& second, YamlNodeIndex b) {
    return EqualityCheck(first, second).run(a, b);
}

}  // namespace vellumtide
