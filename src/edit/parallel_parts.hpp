// Work on a large range split into a few parts that run at the same time: most of the cost of
// filling a large fresh buffer is the kernel handing out its pages, which a few threads do
// several times faster than one.
#pragma once

#include <cstddef>
#include <functional>

namespace vellumtide {

// What the work on one part found.
enum class PartOutcome { complete, incomplete, failed };

// Runs `work(offset, length)` on parts covering [0, size) in order, each at least a few MiB long
// (a small range is one part), the first on the calling thread and the others on threads of their
// own (on the calling thread too where none can be started). Every part runs to its end; the
// answer is `failed` if any part failed, else `incomplete` if any part was, else `complete`.
[[nodiscard]] PartOutcome run_in_parts(std::size_t size,
                                       const std::function<PartOutcome(std::size_t offset, std::size_t length)>& work);

}  // namespace vellumtide
