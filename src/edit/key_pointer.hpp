// The parsed --key: the decoded segments that every editor walks from the document root.
#pragma once

#include <string>
#include <vector>

namespace vellumtide {

// Ordered and never empty; each segment is UTF-8 and may itself be empty.
using KeyPointer = std::vector<std::string>;

}  // namespace vellumtide
