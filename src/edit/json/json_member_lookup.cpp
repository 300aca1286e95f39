// One scan over the members of an object, stopping at a second match.
#include "edit/json/json_member_lookup.hpp"

namespace vellumtide {

MemberLookup look_up_member(JsonValue object, std::string_view name) {
    MemberLookup lookup;
    std::optional<JsonMember> before;
    for (const JsonMember member : object.members()) {
        if (lookup.match) {
            if (!lookup.next) lookup.next = member;
            if (member.name == name) {
                lookup.duplicate = member;
                return lookup;
            }
        } else if (member.name == name) {
            lookup.match = member;
            lookup.previous = before;
        }
        before = member;
    }
    if (!lookup.match) lookup.last = before;
    return lookup;
}

}  // namespace vellumtide
