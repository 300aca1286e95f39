// The floor of every YAML read: one libyaml event pass, with no adapter in between.
#pragma once

#include <cstddef>
#include <string_view>

namespace vellumtide::bench {

// Parses `text` from memory as the program's reader does (UTF-8 input string, every event taken
// and freed) and returns the number of events, or 0 when the text did not read.
[[nodiscard]] std::size_t bare_libyaml_pass(std::string_view text);

// The mean of `runs` bare passes over `text`, in seconds, as the whole edit is averaged over its
// rounds; 0 when the text did not read.
[[nodiscard]] double bare_libyaml_pass_seconds(std::string_view text, int runs);

}  // namespace vellumtide::bench
