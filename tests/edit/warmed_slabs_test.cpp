// Warmed slabs: parts come only from prepared slabs, never overlap, and the arena falls back
// to blocks of its own when none is ready.
#include "edit/warmed_slabs.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <thread>

#include "edit/block_arena.hpp"

namespace vellumtide {
namespace {

// Waits until the warming thread has a slab ready, and takes a part of it.
void* take_when_ready(WarmedSlabs& slabs, std::size_t bytes) {
    while (true) {
        if (void* part = slabs.take(bytes)) return part;
        std::this_thread::yield();
    }
}

TEST(WarmedSlabs, NothingIsHandedOutWithoutWarming) {
    WarmedSlabs slabs;
    EXPECT_EQ(slabs.take(64), nullptr);
    slabs.stop_warming();  // stopping what never started is harmless
}

TEST(WarmedSlabs, PartsAreAlignedWritableAndApart) {
    WarmedSlabs slabs;
    slabs.start_warming(WarmedSlabs::slab_size);
    EXPECT_EQ(slabs.take(WarmedSlabs::slab_size + 1), nullptr) << "a part never spans slabs";
    auto* first = static_cast<std::byte*>(take_when_ready(slabs, 100));
    auto* second = static_cast<std::byte*>(take_when_ready(slabs, 1));
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(first) % alignof(std::max_align_t), 0u);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(second) % alignof(std::max_align_t), 0u);
    EXPECT_GE(second - first, 100) << "the second part begins after the first ends";
    std::memset(first, 0xAB, 100);
    std::memset(second, 0xCD, 1);
    EXPECT_EQ(first[99], std::byte{0xAB});
    slabs.stop_warming();
}

TEST(WarmedSlabs, NoMoreIsPreparedThanAskedFor) {
    WarmedSlabs slabs;
    slabs.start_warming(WarmedSlabs::slab_size / 2);  // one slab covers it
    (void)take_when_ready(slabs, WarmedSlabs::slab_size);
    // Every slab it prepares is handed over before the thread ends, so after one the next take
    // could only be a second slab, which was never asked for.
    slabs.stop_warming();
    EXPECT_EQ(slabs.take(64), nullptr);
}

TEST(WarmedSlabs, PreparedSlabsOutliveTheWarming) {
    WarmedSlabs slabs;
    slabs.start_warming(8 * WarmedSlabs::slab_size);
    (void)take_when_ready(slabs, WarmedSlabs::slab_size);
    (void)take_when_ready(slabs, WarmedSlabs::slab_size);  // a second slab was prepared meanwhile
    slabs.stop_warming();
    slabs.start_warming(WarmedSlabs::slab_size);  // and warming can start again
    (void)take_when_ready(slabs, 64);
}

TEST(BlockArenaWithWarmedSlabs, NodesReadBackWhetherTheirBlockCameFromASlabOrNot) {
    WarmedSlabs slabs;
    BlockArena<std::uint64_t, 10> arena;  // blocks of 8 KiB
    arena.take_blocks_from(slabs);
    constexpr std::uint32_t count = 600000;  // about 4.6 MiB: more than the one slab prepared
    for (std::uint32_t i = 0; i < count / 2; ++i) arena.push(i * 3);
    slabs.start_warming(1);
    (void)take_when_ready(slabs, 64);  // the rest of this slab goes to the arena's next blocks
    for (std::uint32_t i = count / 2; i < count; ++i) arena.push(i * 3);
    slabs.stop_warming();
    for (std::uint32_t i = 0; i < count; ++i) ASSERT_EQ(arena[i], i * 3) << "node " << i;

    arena.clear();
    for (std::uint32_t i = 0; i < count; ++i) arena.push(i + 1);
    for (std::uint32_t i = 0; i < count; ++i) ASSERT_EQ(arena[i], i + 1) << "node " << i << " after clear";
}

}  // namespace
}  // namespace vellumtide
