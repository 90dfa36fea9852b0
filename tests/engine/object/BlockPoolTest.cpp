// BlockPool: blocks of every size are aligned and never overlap, also across threads and reuse; new
// large blocks lie in the order made; slabs are whole and apart.
#include "engine/object/BlockPool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

namespace engine {
namespace {

struct Block {
    unsigned char* bytes;
    size_t size;
    unsigned char mark;
};

void Fill(const Block& block) {
    std::memset(block.bytes, block.mark, block.size);
}

bool Intact(const Block& block) {
    for (size_t i = 0; i < block.size; ++i) {
        if (block.bytes[i] != block.mark) {
            return false;
        }
    }
    return true;
}

/// `count` blocks of each size in `sizes`, interleaved, each filled with a mark of its own.
std::vector<Block> MakeBlocks(const std::vector<size_t>& sizes, int count, unsigned char firstMark) {
    std::vector<Block> blocks;
    for (int i = 0; i < count; ++i) {
        for (size_t size : sizes) {
            Block block{static_cast<unsigned char*>(BlockPool::Allocate(size)), size,
                        static_cast<unsigned char>(firstMark + blocks.size() % 200)};
            Fill(block);
            blocks.push_back(block);
        }
    }
    return blocks;
}

void FreeBlocks(const std::vector<Block>& blocks) {
    for (const Block& block : blocks) {
        BlockPool::Free(block.bytes, block.size);
    }
}

const std::vector<size_t> kSizes = {0, 1, 8, 15, 16, 17, 48, 100, 176, 511, 512, 513, 4000};

TEST(BlockPoolTest, BlocksOfEverySizeAreAlignedAndKeepTheirBytesThroughReuse) {
    std::vector<Block> first = MakeBlocks(kSizes, 300, 1);
    for (const Block& block : first) {
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block.bytes) % __STDCPP_DEFAULT_NEW_ALIGNMENT__, 0u)
            << block.size;
    }
    // Every other block goes back and is taken again by blocks of other marks: an overlap or a block
    // shorter than asked for shows as a changed mark.
    std::vector<Block> kept;
    std::vector<Block> freed;
    for (size_t i = 0; i < first.size(); ++i) {
        (i % 2 == 0 ? kept : freed).push_back(first[i]);
    }
    FreeBlocks(freed);
    const std::vector<Block> second = MakeBlocks(kSizes, 300, 7);
    for (const Block& block : kept) {
        EXPECT_TRUE(Intact(block)) << block.size;
    }
    for (const Block& block : second) {
        EXPECT_TRUE(Intact(block)) << block.size;
    }
    FreeBlocks(kept);
    FreeBlocks(second);
}

TEST(BlockPoolTest, BlocksFreedOnAnotherThreadServeThatThreadWithoutTouchingOthers) {
    std::vector<Block> made;
    std::thread maker([&] { made = MakeBlocks(kSizes, 50, 3); });
    maker.join();
    const std::vector<Block> mine = MakeBlocks(kSizes, 50, 11);
    std::vector<Block> remade;
    std::thread taker([&] {
        FreeBlocks(made);
        remade = MakeBlocks(kSizes, 100, 5);
    });
    taker.join();
    for (const Block& block : mine) {
        EXPECT_TRUE(Intact(block)) << block.size;
    }
    for (const Block& block : remade) {
        EXPECT_TRUE(Intact(block)) << block.size;
    }
    FreeBlocks(mine);
    FreeBlocks(remade);
}

TEST(BlockPoolTest, NewLargeBlocksOfMixedSizesLieSideBySideInTheOrderMade) {
    if (!BlockPool::IsPooled()) {
        GTEST_SKIP() << "every block comes from the global heap in this build";
    }
    // The sizes of an object's parts (game object, transform, colliders, behaviours) made in turn, with
    // small blocks (a routine's shared state, a coroutine frame, a list buffer) made between them.
    struct Size {
        size_t bytes;
        bool objectPart;
    };
    const Size sizes[] = {{168, true}, {32, false}, {184, true}, {112, true}, {136, true}, {80, false},
                          {16, false}, {512, true}, {128, true}, {96, false}, {200, true}, {48, false}};
    struct Made {
        size_t size;
        bool objectPart;
        uintptr_t start;
    };
    std::vector<Made> made;
    // A new thread's lists hold no freed blocks, so every block is new.
    std::thread fresh([&] {
        for (const Size& size : sizes) {
            made.push_back(
                {size.bytes, size.objectPart, reinterpret_cast<uintptr_t>(BlockPool::Allocate(size.bytes))});
        }
        for (const Made& each : made) {
            BlockPool::Free(reinterpret_cast<void*>(each.start), each.size);
        }
    });
    fresh.join();
    // The small blocks made between them take no room from the object parts' run.
    const auto stride = [](size_t size) { return (size + 15) / 16 * 16; };
    const Made* last = nullptr;
    for (const Made& each : made) {
        if (!each.objectPart) {
            continue;
        }
        if (last != nullptr) {
            EXPECT_EQ(each.start - last->start, stride(last->size))
                << "a block of " << each.size << " after one of " << last->size;
        }
        last = &each;
    }
}

TEST(BlockPoolTest, SlabsAreWholeAlignedAndApart) {
    std::vector<Block> slabs;
    for (int i = 0; i < 40; ++i) {
        Block slab{static_cast<unsigned char*>(BlockPool::AllocateSlab()), BlockPool::kSlabBytes,
                   static_cast<unsigned char>(i + 1)};
        EXPECT_EQ(reinterpret_cast<uintptr_t>(slab.bytes) % 64, 0u);
        Fill(slab);
        slabs.push_back(slab);
    }
    // Slabs given back are handed out again, whole.
    for (size_t i = 0; i < slabs.size(); i += 2) {
        BlockPool::FreeSlab(slabs[i].bytes);
        slabs[i].bytes = static_cast<unsigned char*>(BlockPool::AllocateSlab());
        slabs[i].mark = static_cast<unsigned char>(100 + i);
        Fill(slabs[i]);
    }
    for (const Block& slab : slabs) {
        EXPECT_TRUE(Intact(slab)) << static_cast<int>(slab.mark);
    }
    for (const Block& slab : slabs) {
        BlockPool::FreeSlab(slab.bytes);
    }
}

}  // namespace
}  // namespace engine
