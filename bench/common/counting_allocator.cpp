// Replaces the global allocation functions; every block carries its size in a header.
#include "counting_allocator.hpp"

#include <atomic>
#include <cstdlib>
#include <new>

namespace vellumtide::bench {
namespace {

// Counts the heap bytes the process holds by routing the global operator new and delete through
// allocate and release. Each block keeps its requested size and its distance from the true start
// just before the user's pointer, so release needs nothing but that pointer. The atomics are
// shared by all threads: allocate raises live and then peak, release lowers live, and a reset
// moves both the baseline and the peak to the current live size.
std::atomic<std::size_t> live{0};
std::atomic<std::size_t> live_at_reset{0};
std::atomic<std::size_t> peak{0};

constexpr std::size_t header = alignof(std::max_align_t);

void* allocate(std::size_t size, std::size_t alignment) {
    // The user pointer lies offset bytes into the block, so offset must be a multiple of the
    // alignment and leave room for two size_t values.
    const std::size_t offset = alignment > header ? alignment : header;
    // aligned_alloc wants a size that is a multiple of the alignment. For 100 bytes aligned to 64,
    // (100 + 127) / 64 * 64 gives 192: 64 for the header and 100 rounded up to 128.
    void* block = std::aligned_alloc(offset, (size + offset + offset - 1) / offset * offset);
    if (!block) throw std::bad_alloc();
    auto* bytes = static_cast<unsigned char*>(block);
    // The header just before the user block holds the size and the offset back to the start.
    auto* sizes = reinterpret_cast<std::size_t*>(bytes + offset) - 2;
    sizes[0] = size;
    sizes[1] = offset;
    // Only the requested size is counted, not the header or the rounding; release subtracts the
    // same number.
    const std::size_t now = live.fetch_add(size) + size;
    std::size_t seen = peak.load();
    // A failed exchange reloads seen, so the loop ends once this thread has stored its value or
    // another has stored one at least as high.
    while (now > seen && !peak.compare_exchange_weak(seen, now)) {
    }
    return bytes + offset;
}

void release(void* pointer) {
    if (!pointer) return;
    auto* sizes = static_cast<std::size_t*>(pointer) - 2;
    live.fetch_sub(sizes[0]);
    std::free(static_cast<unsigned char*>(pointer) - sizes[1]);
}

}  // namespace

// Peak is set to the baseline just stored, so the difference starts at zero.
void reset_heap_peak() {
    live_at_reset.store(live.load());
    peak.store(live_at_reset.load());
}

std::size_t peak_heap_bytes_since_reset() { return peak.load() - live_at_reset.load(); }

}  // namespace vellumtide::bench

using vellumtide::bench::allocate;
using vellumtide::bench::release;

// Alignment 1 is below header, so allocate falls back to the header's own alignment, enough for
// ordinary types.
void* operator new(std::size_t size) { return allocate(size, 1); }
void* operator new[](std::size_t size) { return allocate(size, 1); }
void* operator new(std::size_t size, std::align_val_t alignment) {
    return allocate(size, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
    return allocate(size, static_cast<std::size_t>(alignment));
}
// allocate reports failure by throwing, which this form must turn into a null pointer.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return allocate(size, 1);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return allocate(size, 1);
    } catch (...) {
        return nullptr;
    }
}
void operator delete(void* pointer) noexcept { release(pointer); }
void operator delete[](void* pointer) noexcept { release(pointer); }
void operator delete(void* pointer, std::size_t) noexcept { release(pointer); }
void operator delete[](void* pointer, std::size_t) noexcept { release(pointer); }
void operator delete(void* pointer, std::align_val_t) noexcept { release(pointer); }
void operator delete[](void* pointer, std::align_val_t) noexcept { release(pointer); }
// The size and alignment passed in are not needed, since the header holds both figures release
// uses.
void operator delete(void* pointer, std::size_t, std::align_val_t) noexcept { release(pointer); }
void operator delete[](void* pointer, std::size_t, std::align_val_t) noexcept { release(pointer); }
