// Value comparison with an explicit stack of pending pairs, so nesting depth costs no stack.
#include "edit/toml/toml_equality.hpp"

#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

namespace vellumtide {
namespace {

// Decides equality by taking one pair at a time from a vector: scalars are settled at once, while
// arrays and inline tables push their child pairs back onto it. The first mismatch ends the whole
// comparison, and an emptied vector means that no pair differed. The newest pair is taken first,
// so the order of comparison is not text order, which cannot change the result.
struct PendingPair {
    TomlValue a;
    TomlValue b;
};

// Comparing bits keeps 0.0 and -0.0 apart, which == would call equal. NaNs are matched first
// because their bits may differ.
bool floats_equal(double a, double b) {
    if (std::isnan(a) && std::isnan(b)) return true;
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

// Compares what can be compared without looking inside; containers queue their children.
bool compare_shallow(const PendingPair& pair, std::vector<PendingPair>& pending) {
    const TomlValue& a = pair.a;
    const TomlValue& b = pair.b;
    if (a.kind() != b.kind()) return false;
    switch (a.kind()) {
        case TomlValueKind::string:
            return a.as_string() == b.as_string();
        case TomlValueKind::integer:
            return a.as_integer() == b.as_integer();
        case TomlValueKind::floating:
            return floats_equal(a.as_float(), b.as_float());
        case TomlValueKind::boolean:
            return a.as_boolean() == b.as_boolean();
        case TomlValueKind::datetime:
            return a.as_datetime() == b.as_datetime();
        case TomlValueKind::array: {
            if (a.array_size() != b.array_size()) return false;
            // Only a's range bounds the loop; the size check above keeps b_element within b.
            auto b_element = b.elements().begin();
            for (const TomlValue a_element : a.elements()) {
                pending.push_back(PendingPair{a_element, *b_element});
                ++b_element;
            }
            return true;
        }
        case TomlValueKind::inline_table: {
            const TomlTable a_table = a.as_table();
            const TomlTable b_table = b.as_table();
            if (a_table.size() != b_table.size()) return false;
            for (const TomlEntry entry : a_table.entries()) {
                const std::optional<TomlValue> a_value = entry.item().as_value();
                // An entry that holds nothing is not counted by size() either.
                if (!a_value) continue;
                // With equal sizes, finding each key of a in b rules out extra keys in b: {x=1,
                // y=2} against {x=1, z=2} fails at y.
                const std::optional<TomlValue> b_value = b_table.find(entry.key()).as_value();
                if (!b_value) return false;
                pending.push_back(PendingPair{*a_value, *b_value});
            }
            return true;
        }
    }
    return false;
}

}  // namespace

bool toml_values_equal(TomlValue a, TomlValue b) {
    std::vector<PendingPair> pending;
    pending.push_back(PendingPair{a, b});
    while (!pending.empty()) {
        // Copied before the pop, because compare_shallow pushes to the same vector and may move
        // its storage.
        const PendingPair pair = pending.back();
        pending.pop_back();
        if (!compare_shallow(pair, pending)) return false;
    }
    return true;
}

}  // namespace vellumtide
