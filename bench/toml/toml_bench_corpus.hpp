// Generated configuration-shaped TOML of a requested size.
#pragma once

#include <cstddef>
#include <string>

namespace vellumtide::bench {

// Headers, dotted keys, inline tables, arrays of tables, comments, strings of every form,
// numbers and datetimes, repeated with distinct names until the text reaches `bytes`.
[[nodiscard]] std::string generate_toml_config(std::size_t bytes);

}  // namespace vellumtide::bench
