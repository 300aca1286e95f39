// The configuration formats the tool edits, in their command-line order.
#pragma once

namespace vellumtide {

enum class Format { json, jsonc, toml, yaml };

}  // namespace vellumtide
