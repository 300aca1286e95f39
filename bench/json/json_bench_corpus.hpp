// Configuration-shaped JSON and JSONC texts of a chosen size, the same bytes on every run.
#pragma once

#include <cstddef>
#include <string>

namespace vellumtide::bench {

enum class CorpusFormat { json, jsonc };

// An object of service entries (nested objects, arrays, strings with some escapes, numbers,
// booleans, null; line and block comments for jsonc), at least `size` bytes long, ending with
// a member "deep": {"key": 0}.
[[nodiscard]] std::string make_config_corpus(std::size_t size, CorpusFormat format);

// The cached corpus of `megabytes` MB for a format.
[[nodiscard]] const std::string& config_corpus(std::size_t megabytes, CorpusFormat format);

}  // namespace vellumtide::bench
