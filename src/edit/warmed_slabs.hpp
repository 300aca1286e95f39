// Fresh memory for the node blocks of a large parse, with its pages faulted in ahead by a second
// thread. A first parse into fresh memory spends about a third of its time in the kernel handing
// out zeroed pages, one fault per page; here a second thread takes those faults on slabs the
// parser has not reached yet, and the parser fills slabs whose pages are already there.
#pragma once

#include <array>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

namespace vellumtide {

class WarmedSlabs {
public:
    // The size of one slab; the parts handed out are much smaller.
    static constexpr std::size_t slab_size = std::size_t{2} << 20;

    WarmedSlabs() = default;
    // The warming thread refers to this object, so it stays where it is.
    WarmedSlabs(const WarmedSlabs&) = delete;
    WarmedSlabs& operator=(const WarmedSlabs&) = delete;
    ~WarmedSlabs();

    // Starts a thread that prepares slabs for up to `total_bytes`, staying a few slabs ahead of
    // what was taken. Where no thread can be started, nothing is prepared.
    void start_warming(std::size_t total_bytes);
    // Ends the warming thread and waits for it; the slabs it prepared stay to be taken.
    void stop_warming();

    // `bytes` (at most `slab_size`) aligned for any node, from a prepared slab, or nullptr when
    // no prepared memory is ready: the caller then allocates its own. The memory lives as long
    // as this object.
    [[nodiscard]] void* take(std::size_t bytes);

private:
    // On Linux a slab lies on a boundary of its own size, so that the kernel can back it with
    // one huge page: one fault and one TLB entry instead of 512. Elsewhere the usual alignment.
#ifdef __linux__
    static constexpr std::align_val_t slab_alignment{slab_size};
#else
    static constexpr std::align_val_t slab_alignment{alignof(std::max_align_t)};
#endif
    struct SlabDelete {
        void operator()(std::byte* slab) const { ::operator delete[](slab, slab_alignment); }
    };
    using Slab = std::unique_ptr<std::byte[], SlabDelete>;

    void warm();
    [[nodiscard]] bool next_slab();

    // Filled by the calling thread: the slabs in use and the free part of the last one.
    std::vector<Slab> taken_;
    std::size_t used_ = slab_size;

    // Shared with the warming thread: a ring of prepared slabs, so that handing one over never
    // allocates.
    static constexpr std::size_t slabs_ahead = 16;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::array<Slab, slabs_ahead> ready_;
    std::size_t first_ready_ = 0;
    std::size_t ready_count_ = 0;
    std::size_t to_prepare_ = 0;
    bool stopping_ = false;
    std::thread warmer_;
};

}  // namespace vellumtide
