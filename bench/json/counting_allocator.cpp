// Global operator new and delete that keep a size header in front of each block.
#include "counting_allocator.hpp"

#include <atomic>
#include <cstdlib>
#include <new>

namespace vellumtide::bench {
namespace {

// Tracks the bytes held through operator new by storing each block's size in front of it. allocate
// adds the size to held and lifts peak if needed; release steps back to the header, subtracts the
// same size and frees the block. A reset copies held into base and peak, and the reported figure
// is the distance between those two.
std::atomic<std::size_t> held{0};
std::atomic<std::size_t> peak{0};
std::atomic<std::size_t> base{0};

// A header of the strictest ordinary alignment keeps the user pointer as well aligned as malloc's
// own.
constexpr std::size_t header = alignof(std::max_align_t);

void* allocate(std::size_t size) {
    void* block = std::malloc(size + header);
    if (block == nullptr) throw std::bad_alloc();
    *static_cast<std::size_t*>(block) = size;
    // Relaxed order is enough because the counters guard no other data; each update is still
    // atomic.
    const std::size_t now = held.fetch_add(size, std::memory_order_relaxed) + size;
    std::size_t seen = peak.load(std::memory_order_relaxed);
    // A failed exchange puts the current peak into seen, so a higher value from another thread
    // ends the loop.
    while (now > seen && !peak.compare_exchange_weak(seen, now, std::memory_order_relaxed)) {
    }
    return static_cast<char*>(block) + header;
}

void release(void* pointer) {
    if (pointer == nullptr) return;
    void* block = static_cast<char*>(pointer) - header;
    held.fetch_sub(*static_cast<std::size_t*>(block), std::memory_order_relaxed);
    std::free(block);
}

}  // namespace

// Both values come from one load, so the difference starts at zero even if other threads allocate
// meanwhile.
void reset_peak_allocation() {
    const std::size_t now = held.load(std::memory_order_relaxed);
    base.store(now, std::memory_order_relaxed);
    peak.store(now, std::memory_order_relaxed);
}

std::size_t peak_allocation_since_reset() {
    return peak.load(std::memory_order_relaxed) - base.load(std::memory_order_relaxed);
}

}  // namespace vellumtide::bench

void* operator new(std::size_t size) { return vellumtide::bench::allocate(size); }
void* operator new[](std::size_t size) { return vellumtide::bench::allocate(size); }
void operator delete(void* pointer) noexcept { vellumtide::bench::release(pointer); }
void operator delete[](void* pointer) noexcept { vellumtide::bench::release(pointer); }
// The size argument is ignored, since the header already holds it.
void operator delete(void* pointer, std::size_t) noexcept { vellumtide::bench::release(pointer); }
void operator delete[](void* pointer, std::size_t) noexcept { vellumtide::bench::release(pointer); }
