// Counts the bytes held through the global operator new, with a resettable peak.
#pragma once

#include <cstddef>

namespace vellumtide::bench {

// Starts a new peak at the bytes held now.
void reset_peak_allocation();
// The most bytes held at once since the last reset, less what was held at the reset.
[[nodiscard]] std::size_t peak_allocation_since_reset();

}  // namespace vellumtide::bench
