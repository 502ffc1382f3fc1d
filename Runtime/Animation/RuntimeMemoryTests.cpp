/*
 * Tests blob memory from the bottom up: self-relative pointers, the cursor and block arithmetic of
 * the allocators, counted arrays, and finally the deep copy of a record tree. Leaf and Root form a
 * small blob type whose VisitBlobPointers templates present the pointer fields to a visitor, and
 * MakeLeaf builds leaves directly in allocator memory. Each test creates its own objects, so the
 * tests can run in any order.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <new>
#include <vector>

#include "Runtime/Animation/BlobCopy.h"
#include "Runtime/Animation/RuntimeMemory.h"
#include "Runtime/Logging/LogCapture.h"

using namespace kolvex;
using namespace kolvex::memory;

namespace
{
// Takes 24 bytes: the float, 4 bytes of padding, then the 16-byte array at offset 8. The size sums
// in the copy test build on this.
struct Leaf
{
    float value;
    CountedArray<float> samples;

    // Only samples holds an offset; value is plain data and is not shown to the visitor.
    template<typename V>
    void VisitBlobPointers(V& v) const { v.Array(samples); }
};

// Takes 48 bytes: id at 0, leaf at 8, children at 16 and flags at 32. The children array holds
// offsets itself, so a copy has to follow pointers inside array elements as well.
struct Root
{
    int32_t id;
    OffsetPtr<Leaf> leaf;
    CountedArray<OffsetPtr<Leaf>> children;
    CountedArray<uint8_t> flags;

    // The order matters to the deep-copy test, which expects the leaf directly behind the root.
    template<typename V>
    void VisitBlobPointers(V& v) const
    {
        v.Pointer(leaf);
        v.Array(children);
        v.Array(flags);
    }
};

// Builds the leaf at its final address and returns a pointer, because the samples offset is
// measured from the field itself; a leaf filled on the stack and copied over would point
// elsewhere.
Leaf* MakeLeaf(RuntimeBaseAllocator& allocator, float value, std::initializer_list<float> samples)
{
    Leaf* leaf = static_cast<Leaf*>(allocator.Allocate(sizeof(Leaf), alignof(Leaf)));
    new (leaf) Leaf{};
    leaf->value = value;
    AllocateCountedArray(leaf->samples, uint32_t(samples.size()), allocator);
    // For an empty list begin() is null, and the copy touches nothing.
    std::copy(samples.begin(), samples.end(), leaf->samples.begin());
    return leaf;
}
}

TEST(OffsetPtr, ZeroIsNullAndWholeBlockCopiesResolve)
{
    OffsetPtr<int> empty;
    EXPECT_TRUE(empty.IsNull());
    EXPECT_EQ(empty.Get(), nullptr);

    struct Pair
    {
        OffsetPtr<int> pointer;
        int value;
    };
    Pair original{};
    original.value = 42;
    original.pointer.Set(&original.value);
    // The pointer field fills the first 8 bytes of Pair and value follows it, so the distance is
    // 8.
    EXPECT_EQ(original.pointer.GetOffset(), 8);

    Pair block;
    std::memcpy(&block, &original, sizeof(Pair));
    // The same stored 8, now counted from the copy's own field, reaches the copy's value.
    EXPECT_EQ(block.pointer.Get(), &block.value);
    EXPECT_EQ(*block.pointer, 42);

    // A pointer copied without its target points at the same distance from the new
    // place, not at the original target.
    OffsetPtr<int> lone = original.pointer;
    EXPECT_NE(lone.Get(), &original.value);

    original.pointer.Set(nullptr);
    EXPECT_EQ(original.pointer.GetOffset(), 0);
}

TEST(InPlaceAllocator, ExactFitSucceedsOneMoreByteFails)
{
    // The 16-byte alignment of the buffer makes the padding below predictable, so exact addresses
    // can be expected.
    alignas(16) uint8_t block[64];
    InPlaceAllocator allocator(block, sizeof(block));
    EXPECT_EQ(allocator.Allocate(3, 1), block);
    // The cursor stands at 3, is padded to 8 and ends at 12, which leaves 64 - 12 = 52 bytes.
    void* aligned = allocator.Allocate(4, 8);
    EXPECT_EQ(aligned, block + 8);
    EXPECT_EQ(allocator.Allocate(53, 1), nullptr);
    // The refused 53 bytes moved nothing, so the exact fit that follows can still succeed.
    EXPECT_EQ(allocator.GetCursor(), block + 12);
    EXPECT_EQ(allocator.Allocate(52, 1), block + 12);
    EXPECT_EQ(allocator.GetCursor(), block + 64);
    // Offset 64 is already a multiple of 16 and zero bytes need no room, so the end address itself
    // is returned.
    EXPECT_EQ(allocator.Allocate(0, 16), block + 64);
    EXPECT_EQ(allocator.Allocate(1, 1), nullptr);
    // An alignment that moves past the end refuses too.
    InPlaceAllocator tight(block + 1, 8);
    // This block ends at offset 9 of the buffer, but the next 16-byte boundary is offset 16.
    EXPECT_EQ(tight.Allocate(1, 16), nullptr);
}

TEST(ChainedAllocator, ReserveSizesTheNextBlockOnce)
{
    // 10000 is a multiple of 16 and only gains 32; 10001 is first rounded to 10016. 100 becomes
    // 144, which loses to the block size of 4096, while 4096 becomes 4128 and wins.
    const struct
    {
        size_t reserved;
        size_t expected;
    } cases[] = {{10000, 10032}, {10001, 10048}, {100, 4096}, {4096, 4128}};
    for (const auto& c : cases)
    {
        ChainedAllocator allocator(4096, kMemAnimation);
        allocator.Reserve(c.reserved);
        ASSERT_NE(allocator.Allocate(64, 16), nullptr);
        EXPECT_EQ(c.expected, allocator.GetFirstBlock()->capacity) << c.reserved;
        // Later blocks are back to the block size.
        ASSERT_NE(allocator.Allocate(c.expected, 16), nullptr);
        // The request before this one did not fit behind the first 64 bytes and filled a second
        // block exactly, so these 16 bytes open a third one.
        allocator.Allocate(16, 4);
        EXPECT_EQ(4096u, allocator.GetCurrentBlock()->capacity) << c.reserved;
    }
}

TEST(ChainedAllocator, SizesWhoseBlockCannotBeCountedAreRefused)
{
    const size_t most = std::numeric_limits<size_t>::max();
    // At alignment 16 the header and slack take 39 bytes, so most - 38 is the smallest size whose
    // total wraps.
    const struct
    {
        size_t size;
        size_t alignment;
    } requests[] = {{most, 16}, {most - 8, 16}, {most - 38, 16}, {most - 300, 256}};
    for (const auto& r : requests)
    {
        LogCapture log;
        ChainedAllocator allocator(4096, kMemAnimation);
        EXPECT_EQ(nullptr, allocator.Allocate(r.size, r.alignment)) << r.size;
        EXPECT_EQ(1, log.CountOfType(kLogTypeError)) << r.size;
        EXPECT_EQ(nullptr, allocator.GetFirstBlock());
        // A block in the chain first, so the refused request is the second block.
        ASSERT_NE(nullptr, allocator.Allocate(64, 16));
        // The current block is too small, so a new one is tried; its failure returns before
        // anything is linked.
        EXPECT_EQ(nullptr, allocator.Allocate(r.size, r.alignment)) << r.size;
        EXPECT_EQ(nullptr, allocator.GetFirstBlock()->next) << "the chain is unchanged";
        // The cursor still points into the first block, which has room for another 64 bytes.
        EXPECT_NE(nullptr, allocator.Allocate(64, 16));
    }

    // Reservations whose rounded block size cannot be counted are refused and leave the
    // reservation before them.
    ChainedAllocator allocator(4096, kMemAnimation);
    ASSERT_TRUE(allocator.Reserve(10000));
    // most - 46 is the first size over the limit: adding 15 gives a multiple of 16 exactly 32
    // below the wrap, and the extra 32 would make it 0.
    for (size_t size : {most - 46, most - 15, most})
    {
        LogCapture log;
        EXPECT_FALSE(allocator.Reserve(size)) << size;
        EXPECT_EQ(1, log.CountOfType(kLogTypeError)) << size;
    }
    // A refused Reserve returns before writing, so the 10000 reserved earlier still decides the
    // capacity: 10000 + 32.
    ASSERT_NE(nullptr, allocator.Allocate(64, 16));
    EXPECT_EQ(10032u, allocator.GetFirstBlock()->capacity);

    // The largest reservation that still counts; its block is then refused by the allocation.
    ChainedAllocator largest(4096, kMemAnimation);
    LogCapture log;
    // Rounding and the extra 32 bring this to most - 15, which still fits in size_t. The 39 bytes
    // of block overhead no longer do, so the one error comes from Allocate.
    EXPECT_TRUE(largest.Reserve(most - 47));
    EXPECT_EQ(0, log.CountOfType(kLogTypeError));
    EXPECT_EQ(nullptr, largest.Allocate(64, 16));
    EXPECT_EQ(1, log.CountOfType(kLogTypeError));
}

TEST(ChainedAllocator, BlocksOversizeRequestsAndReset)
{
    ChainedAllocator allocator(4096, kMemAnimation);
    EXPECT_EQ(allocator.GetFirstBlock(), nullptr);

    uint8_t* first = static_cast<uint8_t*>(allocator.Allocate(100, 4));
    ASSERT_NE(first, nullptr);
    const ChainedBlockHeader* block = allocator.GetFirstBlock();
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->capacity, 4096u);
    EXPECT_EQ(first, block->dataStart);
    // Data can never start inside the 24-byte header.
    EXPECT_GE(block->dataStart, reinterpret_cast<const uint8_t*>(block) + 24);

    uint8_t* second = static_cast<uint8_t*>(allocator.Allocate(8, 16));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(second) % 16, 0u);
    // Only a lower bound, since the padding after the first 100 bytes depends on where the block
    // landed.
    EXPECT_GE(second, first + 100);
    EXPECT_EQ(allocator.GetCurrentBlock(), block);

    // Larger than the block size, so the new block gets exactly the requested capacity and is full
    // at once.
    void* big = allocator.Allocate(10000, 16);
    ASSERT_NE(big, nullptr);
    const ChainedBlockHeader* bigBlock = allocator.GetCurrentBlock();
    EXPECT_EQ(block->next, bigBlock);
    EXPECT_EQ(bigBlock->capacity, 10000u);
    EXPECT_EQ(big, bigBlock->dataStart);

    // With the big block full, even 16 bytes need another block, and its capacity falls back to
    // 4096.
    allocator.Allocate(16, 4);
    const ChainedBlockHeader* third = allocator.GetCurrentBlock();
    EXPECT_EQ(bigBlock->next, third);
    EXPECT_EQ(third->capacity, 4096u);

    // Deallocate gives nothing back; the chain is unchanged.
    allocator.Deallocate(first);
    EXPECT_EQ(allocator.GetFirstBlock(), block);

    allocator.Reset();
    EXPECT_EQ(allocator.GetFirstBlock(), nullptr);
    EXPECT_EQ(allocator.GetCurrentBlock(), nullptr);
    // A full block's worth at alignment 64 still fits in one block: the slack is allocated on top
    // of the capacity, so aligning the start costs none of it.
    EXPECT_NE(allocator.Allocate(4096, 64), nullptr);
    EXPECT_EQ(allocator.GetFirstBlock()->capacity, 4096u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(allocator.GetFirstBlock()->dataStart) % 64, 0u);
}

TEST(CountedArray, EmptyOwnsNothingAndIndexArraysAreZeroed)
{
    HeapAllocator heap(kMemAnimation);
    CountedArray<uint32_t> indices;
    CreateZeroedIndexArray(indices, 0, heap);
    EXPECT_EQ(indices.m_Count, 0u);
    EXPECT_TRUE(indices.m_Data.IsNull());
    // Releasing an empty array is allowed: the null pointer is not passed to the allocator.
    DeallocateCountedArray(indices, heap);

    // The same array object can be filled again after its release, which reset its count and
    // pointer.
    CreateZeroedIndexArray(indices, 5, heap);
    ASSERT_EQ(indices.m_Count, 5u);
    for (uint32_t value : indices)
        EXPECT_EQ(value, 0u);
    DeallocateCountedArray(indices, heap);
    EXPECT_TRUE(indices.m_Data.IsNull());

    CountedArray<float> floats;
    AllocateCountedArray(floats, 3, heap);
    floats[0] = 1.5f, floats[1] = -2.0f, floats[2] = 3.0f;
    float copied[3] = {};
    CopyBlobFloats(floats, 3, copied);
    EXPECT_EQ(copied[1], -2.0f);
    DeallocateCountedArray(floats, heap);
}

TEST(BlobCopy, AllNullBlobIsItsRootSize)
{
    // With every pointer null there is nothing to follow, so only the 48 bytes of the root count.
    Root root{};
    EXPECT_EQ(BlobCopySize(root), sizeof(Root));
    HeapAllocator heap(kMemAnimation);
    size_t size = 0;
    Root* copy = CopyBlob(root, heap, &size);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(size, sizeof(Root));
    EXPECT_TRUE(copy->leaf.IsNull());
    EXPECT_TRUE(copy->children.m_Data.IsNull());
    heap.Deallocate(copy);
}

TEST(BlobCopy, DeepCopyIsOneBlockThatSurvivesMoving)
{
    ChainedAllocator arena;
    Root* root = static_cast<Root*>(arena.Allocate(sizeof(Root), 8));
    new (root) Root{};
    root->id = 7;
    root->leaf.Set(MakeLeaf(arena, 1.0f, {10, 20}));
    AllocateCountedArray(root->children, 2, arena, 8);
    root->children[0].Set(MakeLeaf(arena, 2.0f, {}));
    root->children[1].Set(MakeLeaf(arena, 3.0f, {30}));
    AllocateCountedArray(root->flags, 3, arena);
    root->flags[2] = 1;

    // 48 + 24 + 8 + 16 + 24 + 24 + 4 + 3 = 151 bytes. No term for padding is needed, because each
    // part in this order already starts at a multiple of its alignment.
    const size_t expected = sizeof(Root) + sizeof(Leaf) + 8 + 16 /*two pointers*/ + sizeof(Leaf) + sizeof(Leaf) + 4 + 3;
    EXPECT_EQ(BlobCopySize(*root), expected);

    HeapAllocator heap(kMemAnimation);
    size_t size = 0;
    Root* copy = CopyBlob(*root, heap, &size);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(size, expected);
    // The source tree is freed before the copy is read, so the copy must not depend on it.
    arena.Reset();

    // Moved once more as plain bytes, every pointer still resolves inside the block.
    std::vector<uint64_t> moved((size + 7) / 8);
    // 151 bytes round up to 19 words of 8 bytes; uint64_t storage keeps the 64-bit offsets
    // aligned.
    std::memcpy(moved.data(), copy, size);
    heap.Deallocate(copy);
    const Root& view = *reinterpret_cast<const Root*>(moved.data());
    const uint8_t* begin = reinterpret_cast<const uint8_t*>(moved.data());
    EXPECT_EQ(view.id, 7);
    EXPECT_EQ(view.leaf->value, 1.0f);
    ASSERT_EQ(view.leaf->samples.size(), 2u);
    EXPECT_EQ(view.leaf->samples[1], 20.0f);
    ASSERT_EQ(view.children.size(), 2u);
    EXPECT_EQ(view.children[0]->value, 2.0f);
    EXPECT_TRUE(view.children[0]->samples.m_Data.IsNull());
    EXPECT_EQ(view.children[1]->samples[0], 30.0f);
    EXPECT_EQ(view.flags[2], 1);
    // Samples three depths: a pointer in the root, an array reached through a child, and the
    // root's last array.
    for (const void* inside : {(const void*)view.leaf.Get(), (const void*)view.children[1]->samples.begin(), (const void*)view.flags.begin()})
    {
        EXPECT_GE(inside, begin);
        EXPECT_LT(inside, begin + size);
    }
    // Depth first: the leaf follows the root, its samples follow the leaf.
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(view.leaf.Get()), begin + sizeof(Root));
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(view.leaf->samples.begin()), begin + sizeof(Root) + sizeof(Leaf));
}
