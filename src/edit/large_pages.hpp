// A hint for large buffers that are about to be written for the first time.
#pragma once

#include <cstddef>

namespace vellumtide {

// Asks the system to back the whole 2 MiB pages inside [data, data + size) with large pages
// (Linux: transparent huge pages), so that writing them costs one page fault per 2 MiB instead of
// one per 4 KiB. Buffers under a few MiB, and platforms without such pages, are left as they are;
// a refused hint changes nothing.
void prefer_large_pages(void* data, std::size_t size) noexcept;

}  // namespace vellumtide
