// Finding the member of an object that a key segment names, with what an edit needs around it.
#pragma once

#include <optional>
#include <string_view>

#include "edit/json/json_document.hpp"

namespace vellumtide {

struct MemberLookup {
    std::optional<JsonMember> match;      // the first member whose decoded name equals the segment
    std::optional<JsonMember> duplicate;  // the next member after it with the same name
    std::optional<JsonMember> previous;   // the member just before the match
    std::optional<JsonMember> next;       // the member just after the match
    std::optional<JsonMember> last;       // the object's last member (looked for only without a match)
};

// Looks `name` up among the members of `object` (which must be an object), byte for byte.
[[nodiscard]] MemberLookup look_up_member(JsonValue object, std::string_view name);

}  // namespace vellumtide
