// The block arena: nodes stay where they were put, and cleared blocks are filled again.
#include "edit/block_arena.hpp"

#include <gtest/gtest.h>

namespace vellumtide {
namespace {

using SmallArena = BlockArena<std::uint32_t, 2>;  // blocks of 4 nodes

// Ten nodes at four to a block take three blocks (4 + 4 + 2). The address of node 0 is taken
// before the second block exists and compared after the third, so storage that reallocates as it
// grows would fail here.
TEST(BlockArena, NodesNeverMoveAcrossBlocks) {
    SmallArena arena;
    const std::uint32_t* first = nullptr;
    for (std::uint32_t i = 0; i < 10; ++i) {
        EXPECT_EQ(arena.push(i * 7), i);
        if (i == 0) first = &arena[0];
    }
    EXPECT_EQ(&arena[0], first);
    EXPECT_EQ(arena.size(), 10u);
    EXPECT_EQ(arena.block_count(), 3u);
    for (std::uint32_t i = 0; i < 10; ++i) EXPECT_EQ(arena[i], i * 7) << "node " << i;
}

// Nine nodes take three blocks (4 + 4 + 1). After the clear, indexes restart at 0 and twelve nodes
// fill those blocks exactly, so only the thirteenth push adds a fourth.
TEST(BlockArena, ClearKeepsTheBlocksForTheNextFill) {
    SmallArena arena;
    for (std::uint32_t i = 0; i < 9; ++i) arena.push(i);
    const std::uint32_t* first = &arena[0];
    arena.clear();
    EXPECT_EQ(arena.size(), 0u);
    for (std::uint32_t i = 0; i < 12; ++i) EXPECT_EQ(arena.push(100 + i), i);
    EXPECT_EQ(arena.block_count(), 3u) << "the three kept blocks hold twelve nodes";
    EXPECT_EQ(&arena[0], first);
    EXPECT_EQ(arena[11], 111u);
    arena.push(112);
    EXPECT_EQ(arena.block_count(), 4u);
}

TEST(BlockArena, MovingLeavesAnEmptyArena) {
    SmallArena source;
    // Five nodes reach into a second block, so target[4] shows that the move carries more than the
    // first one.
    for (std::uint32_t i = 0; i < 5; ++i) source.push(i);
    SmallArena target = std::move(source);
    EXPECT_EQ(target.size(), 5u);
    EXPECT_EQ(target[4], 4u);
    EXPECT_EQ(source.size(), 0u);  // a moved-from arena is empty and usable
    EXPECT_EQ(source.push(9), 0u);
    EXPECT_EQ(source[0], 9u);
}

}  // namespace
}  // namespace vellumtide
