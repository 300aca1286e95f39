// Comparison with an explicit work list of node pairs, so depth costs no stack; object members
// are matched by sorting their names, so large objects cost n log n, not n squared.
#include "edit/json/json_equality.hpp"

#include <algorithm>
#include <vector>

namespace vellumtide {
namespace {

struct NodePair {
    std::uint32_t a;
    std::uint32_t b;
};

// The name is a view into the document's text or its kept decoded strings, so it stays valid while
// the document lives.
struct NamedValue {
    std::string_view name;
    std::uint32_t value;
};

// Pairs wait in one list, and the first unequal pair ends the walk. The member lists are scratch
// space shared by all objects, which works because children are queued, never compared while their
// parent is still being handled.
class EqualityWalk {
public:
    EqualityWalk(const JsonDocument& a, const JsonDocument& b) : a_(a), b_(b) {}

    // Pairs are taken last in, first out; the order cannot change the answer, since every pair has
    // to match.
    bool run(std::uint32_t a, std::uint32_t b) {
        pending_.push_back({a, b});
        while (!pending_.empty()) {
            const NodePair pair = pending_.back();
            pending_.pop_back();
            if (!compare(pair)) return false;
        }
        return true;
    }

private:
    // Compares the two nodes themselves and queues their children.
    bool compare(NodePair pair) {
        const JsonNode& a = a_.node(pair.a);
        const JsonNode& b = b_.node(pair.b);
        const JsonKind kind = a_.kind(pair.a);
        if (kind != b_.kind(pair.b)) return false;
        switch (kind) {
            case JsonKind::string:
                return a_.decoded_string(pair.a) == b_.decoded_string(pair.b);
            case JsonKind::number:
            case JsonKind::boolean:
                // Literal bytes decide, so 1.0 and 1 are unequal, as are 1e2 and 100.
                return source(a_, a) == source(b_, b);
            case JsonKind::null:
                return true;
            case JsonKind::array:
                // Equal values have equally many nodes.
                return a.extra() == b.extra() && queue_elements(pair);
            case JsonKind::object:
                return a.extra() == b.extra() && queue_members(pair);
        }
        return false;
    }

    static std::string_view source(const JsonDocument& document, const JsonNode& node) {
        return document.text().substr(node.start(), node.end() - node.start());
    }

    // Each side steps by its own subtree sizes. In [[1,2],3] with the array at node 0, the
    // elements are nodes 1 and 4 and the end is 5. Both sides must reach their end together; pairs
    // queued before a mismatch don't matter, as false ends the walk.
    bool queue_elements(NodePair pair) {
        const std::uint32_t a_end = a_.subtree_end(pair.a);
        const std::uint32_t b_end = b_.subtree_end(pair.b);
        std::uint32_t a = pair.a + 1;
        std::uint32_t b = pair.b + 1;
        while (a != a_end && b != b_end) {
            pending_.push_back({a, b});
            a = a_.subtree_end(a);
            b = b_.subtree_end(b);
        }
        return a == a_end && b == b_end;
    }

    // With equal counts and no repeated names, equal objects have the same name at each sorted
    // position: {"b":1,"a":2} and {"a":2,"b":1} both give a, b. Values are queued only by
    // position, so the sort must come first.
    bool queue_members(NodePair pair) {
        collect_members(a_, pair.a, a_members_);
        collect_members(b_, pair.b, b_members_);
        if (a_members_.size() != b_members_.size()) return false;
        if (!sort_unique(a_members_) || !sort_unique(b_members_)) return false;
        for (std::size_t i = 0; i < a_members_.size(); ++i) {
            if (a_members_[i].name != b_members_[i].name) return false;
            pending_.push_back({a_members_[i].value, b_members_[i].value});
        }
        return true;
    }

    // A value sits right after its name, and the next name follows that value's subtree. For
    // {"a":[1],"b":2} at node 0, the names are nodes 1 and 4, their values 2 and 5, and the end is
    // 6.
    static void collect_members(const JsonDocument& document, std::uint32_t object, std::vector<NamedValue>& out) {
        out.clear();
        const std::uint32_t end = document.subtree_end(object);
        for (std::uint32_t name = object + 1; name != end; name = document.subtree_end(name + 1)) {
            out.push_back({document.decoded_string(name), name + 1});
        }
    }

    // Sorts by name; false when a name occurs twice.
    static bool sort_unique(std::vector<NamedValue>& members) {
        std::sort(members.begin(), members.end(),
                  [](const NamedValue& x, const NamedValue& y) { return x.name < y.name; });
        // Sorting has put equal names side by side, so comparing neighbours finds every repeat.
        return std::adjacent_find(members.begin(), members.end(), [](const NamedValue& x, const NamedValue& y) {
                   return x.name == y.name;
               }) == members.end();
    }

    const JsonDocument& a_;
    const JsonDocument& b_;
    std::vector<NodePair> pending_;
    std::vector<NamedValue> a_members_;
    std::vector<NamedValue> b_members_;
};

}  // namespace

bool json_values_equal(JsonValue a, JsonValue b) {
    return EqualityWalk(a.document(), b.document()).run(a.index(), b.index());
}

}  // namespace vellumtide
