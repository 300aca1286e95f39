// Live and peak heap bytes of the benchmark process, counted by replaced operator new/delete.
#pragma once

#include <cstddef>

namespace vellumtide::bench {

// Starts a new peak at the current live size.
void reset_heap_peak();
// The most bytes held at once since the last reset, less what was held at the reset.
[[nodiscard]] std::size_t peak_heap_bytes_since_reset();

}  // namespace vellumtide::bench
