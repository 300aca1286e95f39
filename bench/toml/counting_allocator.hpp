// Live and peak heap bytes of the benchmark process, counted by replaced operator new/delete.
#pragma once

#include <cstddef>

namespace vellumtide::bench {

[[nodiscard]] std::size_t live_heap_bytes();
[[nodiscard]] std::size_t peak_heap_bytes();
// Starts a new peak at the current live size.
void reset_heap_peak();

}  // namespace vellumtide::bench
