// Configuration-shaped YAML texts of a chosen size, the same bytes on every run.
#pragma once

#include <cstddef>
#include <string>

namespace vellumtide::bench {

// A mapping "services" of service entries (nested block mappings and sequences, flow sequences,
// quoted and plain scalars, comments, a block scalar), at least `size` bytes long, ending with
// "deep:\n  key: 0\n".
[[nodiscard]] std::string make_yaml_corpus(std::size_t size);

// The cached corpus of `megabytes` MB.
[[nodiscard]] const std::string& yaml_corpus(std::size_t megabytes);

}  // namespace vellumtide::bench
