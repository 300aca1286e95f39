// The warming thread allocates each slab and writes one byte of every page of it before handing
// it over, so the parser never touches memory the thread still writes.
#include "edit/warmed_slabs.hpp"

#include <cstddef>
#include <new>
#include <system_error>
#ifdef __linux__
#include <sys/mman.h>
#endif

namespace vellumtide {
namespace {

constexpr std::size_t page_size = 4096;  // a huge page is faulted in whole by its first write
constexpr std::size_t part_alignment = alignof(std::max_align_t);

// Writes one byte of every page, so that the kernel backs the whole slab now.
void fault_in(std::byte* slab) {
    volatile std::byte* const bytes = slab;
    for (std::size_t offset = 0; offset < WarmedSlabs::slab_size; offset += page_size) bytes[offset] = std::byte{0};
}

}  // namespace

WarmedSlabs::~WarmedSlabs() { stop_warming(); }

void WarmedSlabs::start_warming(std::size_t total_bytes) {
    if (warmer_.joinable()) return;
    {
        const std::lock_guard lock(mutex_);
        to_prepare_ = total_bytes / slab_size + 1;
        stopping_ = false;
    }
    try {
        warmer_ = std::thread([this] { warm(); });
    } catch (const std::system_error&) {
        const std::lock_guard lock(mutex_);
        to_prepare_ = 0;
    }
}

void WarmedSlabs::stop_warming() {
    if (!warmer_.joinable()) return;
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    warmer_.join();
}

void WarmedSlabs::warm() {
    std::unique_lock lock(mutex_);
    while (true) {
        changed_.wait(lock, [this] { return stopping_ || ready_count_ < slabs_ahead; });
        if (stopping_ || to_prepare_ == 0) return;
        --to_prepare_;
        lock.unlock();
        Slab slab;
        try {
            slab = Slab(static_cast<std::byte*>(::operator new[](slab_size, slab_alignment)));
        } catch (const std::bad_alloc&) {
            return;  // the parser allocates its own blocks, and meets the shortage itself
        }
#ifdef __linux__
        (void)madvise(slab.get(), slab_size, MADV_HUGEPAGE);  // a hint: small pages serve as well
#endif
        fault_in(slab.get());
        lock.lock();
        ready_[(first_ready_ + ready_count_) % slabs_ahead] = std::move(slab);
        ++ready_count_;
    }
}

void* WarmedSlabs::take(std::size_t bytes) {
    const std::size_t rounded = (bytes + part_alignment - 1) / part_alignment * part_alignment;
    if (rounded > slab_size) return nullptr;
    if (slab_size - used_ < rounded && !next_slab()) return nullptr;
    std::byte* const part = taken_.back().get() + used_;
    used_ += rounded;
    return part;
}

bool WarmedSlabs::next_slab() {
    Slab slab;
    {
        const std::lock_guard lock(mutex_);
        if (ready_count_ == 0) return false;
        slab = std::move(ready_[first_ready_]);
        first_ready_ = (first_ready_ + 1) % slabs_ahead;
        --ready_count_;
    }
    changed_.notify_one();
    taken_.push_back(std::move(slab));
    used_ = 0;
    return true;
}

}  // namespace vellumtide
