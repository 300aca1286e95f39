// The validated command line that the transaction carries out.
#pragma once

#include <optional>

#include "edit/format.hpp"
#include "edit/key_pointer.hpp"
#include "edit/os_string.hpp"

namespace vellumtide {

enum class Operation { set, remove };

struct EditRequest {
    Operation operation = Operation::set;
    Format format = Format::json;
    OsString file;                      // absolute, as given on the command line
    KeyPointer key;
    std::optional<OsString> value_file; // present exactly for "set"
};

}  // namespace vellumtide
