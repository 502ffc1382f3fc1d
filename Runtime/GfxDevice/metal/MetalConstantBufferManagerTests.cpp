/*
 * Checks the constant buffer manager through its public calls, over a scratch buffer made on the
 * fixture's device. A test adds bindings, writes bytes and binds; the binder notes each bind
 * instead of encoding it, so the calls, the kind states and the bytes in memory can be compared
 * with what is expected. Many checks rest on offset arithmetic: entries start on 64-byte steps, a
 * moved block goes right behind its old place, and a fresh allocation starts a whole chunk further
 * on. The fixture's scratch buffer, manager and binder are shared by the helpers and made anew for
 * each test.
 */
#include "Runtime/GfxDevice/metal/MetalConstantBufferManager.h"

#include <array>
#include <cstring>
#include <vector>

#include "Runtime/GfxDevice/metal/MetalScratchBuffer.h"
#include "Runtime/GfxDevice/metal/MetalTestFixture.h"

namespace
{
// Buffers are compared by address, so two calls are equal only if they bind the very same buffer
// object at the same offset. The pointer keeps nothing alive.
struct BindCall
{
    int stage, slot;
    const MTLBuffer* buffer;
    uint32_t offset;
    bool operator==(const BindCall&) const = default;
};

// Keeps the calls in the order they arrive. Tests clear the list between steps, so an empty list
// afterwards proves that nothing was bound again.
struct RecordingBinder : MetalConstantBufferBinder
{
    void BindConstantBuffer(int stage, int slot, const MTLBufferRef& buffer, uint32_t offset) override
    {
        calls.push_back({stage, slot, buffer.get(), offset});
    }
    std::vector<BindCall> calls;
};

constexpr int kVertex = 1, kFragment = 2;

// The size is part of the key, so one name with two sizes gives two different keys.
ConstantBufferKey Key(int name, uint32_t size)
{
    return MakeConstantBufferKey(name, size);
}

// A call may take Bytes(x).data() directly, because the temporary array lives until the full
// expression ends.
std::array<uint8_t, 16> Bytes(uint8_t value)
{
    std::array<uint8_t, 16> bytes;
    bytes.fill(value);
    return bytes;
}

// The built-in keys have to be set before a test adds bindings, since bindings 900, 901 and 902
// are told from ordinary ones by their keys.
class MetalConstantBufferTest : public MetalTest
{
protected:
    void SetUp() override
    {
        MetalTest::SetUp();
        SetFrames(1, 0);
        // Needs the device that the base class has just set up.
        scratch = std::make_unique<MetalScratchBuffer>(*device, 0, 0x400000, 16, 4);
        manager.SetScratchBuffer(scratch.get());
        manager.SetBuiltinKeys(Key(900, 16), Key(901, 16), Key(902, 1088));
    }
    void TearDown() override
    {
        // The manager lets go of its buffers and of the scratch pointer before the scratch buffer
        // dies, and the device goes last.
        manager.Reset();
        manager.SetScratchBuffer(nullptr);
        scratch.reset();
        MetalTest::TearDown();
    }
    // The offset a bind must report: the allocation in the buffer, plus the block in the
    // allocation, plus the entry in the block. After one commit, the first entry of a kind whose
    // allocations began at 0 is at 262144 + 0 + 0.
    uint32_t BoundOffset(int binding) const
    {
        const MetalConstantBufferManager::Kind& kind = manager.GetKind(manager.GetBindings()[binding].kind);
        return kind.baseOffset + kind.blockOffset + manager.GetBindings()[binding].offset;
    }

    std::unique_ptr<MetalScratchBuffer> scratch;
    MetalConstantBufferManager manager;
    RecordingBinder binder;
};
}

TEST_F(MetalConstantBufferTest, EntriesOfAKindAreLaidOutOn64ByteStepsAndKindsApart)
{
    struct Case
    {
        int name;
        uint32_t size;
        bool shared;
        int expectedKind;
        uint32_t expectedOffset;
    };
    // Ordinary entries take 0 to 16, 64 to 164, 192 to 196 and 256 to 1344, each start rounded up
    // to 64. The shared and draw-call entries added in between do not shift them, because each
    // kind counts from its own 0.
    const Case cases[] = {
        {1, 16, false, kMetalConstantBufferOrdinary, 0},
        {2, 100, false, kMetalConstantBufferOrdinary, 64},
        {3, 64, true, kMetalConstantBufferShared, 0},
        {900, 16, false, kMetalConstantBufferBuiltin, 0},
        {4, 4, false, kMetalConstantBufferOrdinary, 192},
        {902, 1088, false, kMetalConstantBufferOrdinary, 256},
    };
    for (const Case& c : cases)
        manager.AddBinding(Key(c.name, c.size), c.size, c.shared, kVertex, 0);
    for (int kind = 0; kind < kMetalConstantBufferKindCount; ++kind)
        manager.LayoutKind(kind);
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(manager.GetBindings()[i].kind, cases[i].expectedKind);
        EXPECT_EQ(manager.GetBindings()[i].offset, cases[i].expectedOffset);
    }
    // 1088 is 17 times 64, so the last entry ends on a step and the block needs no padding.
    EXPECT_EQ(manager.GetKind(kMetalConstantBufferOrdinary).blockSize, 256u + 1088u);
    // These are indices into the binding list, in the order of adding; the eye index buffer was
    // never added and stays at -1.
    EXPECT_EQ(manager.GetDrawCallBinding(), 3);
    EXPECT_EQ(manager.GetStereoGlobalsBinding(), 5);
    EXPECT_EQ(manager.GetStereoEyeIndexBinding(), -1);
    EXPECT_EQ(manager.GetKind(kMetalConstantBufferOrdinary).capacity, MetalConstantBufferManager::kChunkSize);

    // A known key only takes the new stage's slot.
    EXPECT_EQ(manager.AddBinding(Key(2, 100), 100, false, kFragment, 7), 1);
    EXPECT_EQ(manager.GetBindings()[1].slots[kVertex], 0);
    EXPECT_EQ(manager.GetBindings()[1].slots[kFragment], 7);
}

TEST_F(MetalConstantBufferTest, EqualBytesOnABoundBlockCopyNothingAndNewBytesMoveTheBlock)
{
    int first = manager.AddBinding(Key(1, 16), 16, false, kVertex, 3);
    int second = manager.AddBinding(Key(2, 16), 16, false, kFragment, 5);
    ASSERT_TRUE(manager.WriteConstantBuffer(first, 0, Bytes(0xA1).data(), 16));
    ASSERT_TRUE(manager.WriteConstantBuffer(second, 0, Bytes(0xB2).data(), 16));
    manager.BindAll(binder);
    const MTLBuffer* buffer = manager.GetKind(0).buffer.get();
    EXPECT_EQ(binder.calls, (std::vector<BindCall>{{kVertex, 3, buffer, BoundOffset(first)}, {kFragment, 5, buffer, BoundOffset(second)}}));
    EXPECT_EQ(manager.GetKind(0).state, kMetalConstantBufferBound);

    // Taken before the next write, this address goes on pointing at the bytes the bound draw
    // reads, even after the block has moved.
    const uint8_t* drawnFirst = manager.GetBindingContents(first);
    uint32_t blockOffset = manager.GetKind(0).blockOffset;
    EXPECT_FALSE(manager.WriteConstantBuffer(first, 0, Bytes(0xA1).data(), 16)) << "the same bytes again";
    EXPECT_EQ(manager.GetKind(0).blockOffset, blockOffset);
    EXPECT_EQ(manager.GetKind(0).state, kMetalConstantBufferBound);

    EXPECT_TRUE(manager.WriteConstantBuffer(first, 0, Bytes(0xC3).data(), 16));
    // Two 16-byte entries take 64 bytes each, so the copy starts 128 bytes further on.
    EXPECT_EQ(manager.GetKind(0).blockOffset, blockOffset + 128);
    EXPECT_EQ(std::memcmp(drawnFirst, Bytes(0xA1).data(), 16), 0) << "the earlier draw keeps its data";
    EXPECT_EQ(std::memcmp(manager.GetBindingContents(first), Bytes(0xC3).data(), 16), 0);
    EXPECT_EQ(std::memcmp(manager.GetBindingContents(second), Bytes(0xB2).data(), 16), 0) << "the block moves whole";

    // Written again, not yet bound: a second write goes in place.
    EXPECT_TRUE(manager.WriteConstantBuffer(first, 4, Bytes(0xD4).data(), 4));
    // The first write has already moved the block to bytes no draw has used, so another move would
    // only waste memory.
    EXPECT_EQ(manager.GetKind(0).blockOffset, blockOffset + 128);
    binder.calls.clear();
    manager.BindAll(binder);
    ASSERT_EQ(binder.calls.size(), 2u);
    EXPECT_EQ(binder.calls[0].offset, BoundOffset(first));
}

TEST_F(MetalConstantBufferTest, WritesThatDoNotFitTheBufferAreRefusedWithoutTouchingIt)
{
    int binding = manager.AddBinding(Key(1, 16), 16, false, kVertex, 0);
    ASSERT_TRUE(manager.WriteConstantBuffer(binding, 0, Bytes(0x11).data(), 16));
    // Zeros differ from the 0x11 bytes already there, so a refused write that still copied into
    // the buffer would show.
    const std::array<uint8_t, 64> source = {};
    struct Case
    {
        int binding;
        uint32_t offset;
        size_t length;
    };
    // The ranges end at 17, 20 and 17 in a 16-byte buffer. The fourth would wrap in 32 bits,
    // 0xFFFFFFF0 + 32 = 16, and seem to fit. The last two indices lie just below and just past the
    // single binding.
    const Case cases[] = {
        {binding, 0, 17},
        {binding, 12, 8},
        {binding, 16, 1},
        {binding, 0xFFFFFFF0u, 32},
        {-1, 0, 4},
        {1, 0, 4},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.binding << " " << c.offset << " " << c.length);
        EXPECT_FALSE(manager.WriteConstantBuffer(c.binding, c.offset, source.data(), c.length));
    }
    EXPECT_EQ(std::memcmp(manager.GetBindingContents(binding), Bytes(0x11).data(), 16), 0);
    EXPECT_EQ(manager.GetBindingContents(binding)[16], 0) << "nothing past the buffer";
}

TEST_F(MetalConstantBufferTest, NothingIsWrittenForDroppedBindingsOrWithoutMemory)
{
    int binding = manager.AddBinding(Key(1, 16), 16, false, kVertex, 0);
    manager.ResetBindings();
    // The index was valid before the reset; it must now be refused rather than reach a dropped
    // entry.
    EXPECT_FALSE(manager.WriteConstantBuffer(binding, 0, Bytes(1).data(), 16));

    // This manager never gets a scratch buffer, so its binding exists but has no memory behind it,
    // and there is nothing to bind either.
    MetalConstantBufferManager empty;
    int orphan = empty.AddBinding(Key(1, 16), 16, false, kVertex, 0);
    EXPECT_FALSE(empty.WriteConstantBuffer(orphan, 0, Bytes(1).data(), 16));
    empty.BindAll(binder);
    EXPECT_TRUE(binder.calls.empty());
}

TEST_F(MetalConstantBufferTest, DrawCallConstantsCountAtLeastOneInstanceAndBindOnlyWhenChanged)
{
    int drawCall = manager.AddBinding(Key(900, 16), 16, false, kVertex, 2);
    manager.AddBinding(Key(901, 16), 16, false, kFragment, 4);
    struct Case
    {
        uint32_t offset;
        int count;
        uint32_t expectedCount;
    };
    // Each case changes the bytes of the one before, so each has to bind. Counts 0 and -3 are both
    // stored as 1.
    const Case cases[] = {{0, 0, 1}, {7, -3, 1}, {2, 5, 5}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.count);
        binder.calls.clear();
        manager.WriteDrawCallConstants(binder, c.offset, c.count);
        uint32_t words[4];
        std::memcpy(words, manager.GetBindingContents(drawCall), 16);
        EXPECT_EQ(words[0], c.offset);
        EXPECT_EQ(words[1], c.expectedCount);
        EXPECT_EQ(words[2], 0u);
        EXPECT_EQ(words[3], 0u);
        // The eye index buffer was not written, but it shares the block with the draw-call
        // constants, so it is bound again whenever they are.
        ASSERT_EQ(binder.calls.size(), 2u);
        EXPECT_EQ(binder.calls[0].stage, kVertex);
        EXPECT_EQ(binder.calls[0].slot, 2);
        EXPECT_EQ(binder.calls[1].stage, kFragment);
        EXPECT_EQ(binder.calls[1].slot, 4);
    }
    binder.calls.clear();
    manager.WriteDrawCallConstants(binder, 2, 5);
    EXPECT_TRUE(binder.calls.empty()) << "the same constants again";
}

TEST_F(MetalConstantBufferTest, ACommitOrAFrameEndHandsTheKindsFreshMemory)
{
    int binding = manager.AddBinding(Key(1, 16), 16, false, kVertex, 0);
    manager.WriteConstantBuffer(binding, 0, Bytes(1).data(), 16);
    manager.BindAll(binder);
    uint32_t before = BoundOffset(binding);
    const uint8_t* committed = manager.GetBindingContents(binding);

    manager.CommandBufferEnded();
    EXPECT_EQ(manager.GetKind(0).capacity, 0u);
    // The block size outlives the commit, 16 bytes rounded up to 64, while the capacity of 0
    // forces the next write to allocate.
    EXPECT_EQ(manager.GetKind(0).usedSize, 64u);
    ASSERT_TRUE(manager.WriteConstantBuffer(binding, 0, Bytes(2).data(), 16));
    EXPECT_EQ(manager.GetKind(0).capacity, MetalConstantBufferManager::kChunkSize);
    EXPECT_EQ(BoundOffset(binding), before + MetalConstantBufferManager::kChunkSize) << "a new chunk after the committed one";
    // The command buffer may still read the old chunk, so the new write must leave its bytes
    // alone.
    EXPECT_EQ(std::memcmp(committed, Bytes(1).data(), 16), 0);

    manager.StartNewChunk();
    EXPECT_TRUE(manager.GetBindings().empty());
    EXPECT_EQ(manager.GetKind(0).state, kMetalConstantBufferUnused);
    EXPECT_EQ(manager.GetKind(0).capacity, MetalConstantBufferManager::kChunkSize);
    // The third chunk: the first was committed, the second was taken by the write after the
    // commit. Unlike a commit, the frame start allocates at once.
    EXPECT_EQ(manager.GetKind(0).baseOffset, 2 * MetalConstantBufferManager::kChunkSize);
    EXPECT_EQ(manager.GetDrawCallBinding(), -1);

    // A buffer larger than a chunk gets whole chunks.
    int big = manager.AddBinding(Key(3, 300000), 300000, false, kVertex, 0);
    // Drops the one-chunk allocation, so the next write has to take memory for 300000 bytes. That
    // is more than 262144, hence two chunks.
    manager.CommandBufferEnded();
    ASSERT_TRUE(manager.WriteConstantBuffer(big, 299996, Bytes(3).data(), 4));
    EXPECT_EQ(manager.GetKind(0).capacity, 2 * MetalConstantBufferManager::kChunkSize);
}

TEST_F(MetalConstantBufferTest, InvalidatedKindsAreBoundAgainAndStillCopyOnWrite)
{
    int binding = manager.AddBinding(Key(1, 16), 16, false, kVertex, 3);
    manager.WriteConstantBuffer(binding, 0, Bytes(1).data(), 16);
    manager.BindAll(binder);
    binder.calls.clear();
    manager.BindAll(binder);
    EXPECT_TRUE(binder.calls.empty()) << "nothing changed";

    manager.OnInvalidate();
    EXPECT_EQ(manager.GetKind(0).state, kMetalConstantBufferRebind);
    // Rebind still counts as bound: equal bytes are not written, yet the next BindAll has to bind
    // the block.
    EXPECT_FALSE(manager.WriteConstantBuffer(binding, 0, Bytes(1).data(), 16));
    manager.BindAll(binder);
    EXPECT_EQ(binder.calls.size(), 1u);

    manager.OnInvalidate();
    uint32_t blockOffset = manager.GetKind(0).blockOffset;
    EXPECT_TRUE(manager.WriteConstantBuffer(binding, 0, Bytes(2).data(), 16));
    // Invalidating does not mean the GPU is done with the block, so new bytes still move it, here
    // by one 64-byte entry.
    EXPECT_EQ(manager.GetKind(0).blockOffset, blockOffset + 64);
}

TEST_F(MetalConstantBufferTest, NewSizesLayTheKindOutAgainAndComputeTakesAStagesSlots)
{
    int first = manager.AddBinding(Key(1, 16), 16, false, kVertex, 1);
    int second = manager.AddBinding(Key(2, 16), 16, false, kVertex, 2);
    manager.WriteConstantBuffer(first, 0, Bytes(1).data(), 16);
    // The second key belongs to no binding and must be passed over.
    const ConstantBufferKey keys[] = {Key(1, 16), Key(77, 16)};
    const uint32_t sizes[] = {80, 32};
    manager.UpdateBindingSizes(keys, sizes, 2);
    // The key carries the size, so it changes along with it; a lookup by the old key would no
    // longer match.
    EXPECT_EQ(manager.GetBindings()[first].key, Key(1, 80));
    EXPECT_EQ(manager.GetKind(0).state, kMetalConstantBufferLayoutPending);
    // Bytes 64 to 80 exist only with the new size. The first entry now fills two steps, which puts
    // the second at 128.
    EXPECT_TRUE(manager.WriteConstantBuffer(first, 64, Bytes(2).data(), 16));
    EXPECT_EQ(manager.GetBindings()[second].offset, 128u);

    manager.BindForComputeStage(binder, kVertex);
    // The calls name stage 0, compute, but use the vertex slots 1 and 2. No binding has a fragment
    // slot, so the fragment pass below binds nothing.
    EXPECT_EQ(binder.calls, (std::vector<BindCall>{{0, 1, manager.GetKind(0).buffer.get(), BoundOffset(first)}, {0, 2, manager.GetKind(0).buffer.get(), BoundOffset(second)}}));
    binder.calls.clear();
    manager.BindForComputeStage(binder, kFragment);
    EXPECT_TRUE(binder.calls.empty());
}

TEST_F(MetalConstantBufferTest, AnExternalBufferTakesTheSlotFromAnotherKind)
{
    int own = manager.AddBinding(Key(1, 16), 16, false, kVertex, 4);
    MTLBufferRef external = device->newBufferWithLength(1024, 0);
    manager.BindExternalBuffer(kVertex, 4, kMetalConstantBufferPerItem, 256, external, 512);
    ASSERT_EQ(manager.GetBindings().size(), 2u);
    // A slot holds one buffer, so the earlier binding must give it up, or BindAll could bind over
    // the external one.
    EXPECT_EQ(manager.GetBindings()[own].slots[kVertex], -1);
    // An external buffer has no name: the low half of its key is 0 and only the size is set.
    EXPECT_EQ(manager.GetBindings()[1].key, uint64_t(256) << 32);
    manager.BindAll(binder);
    EXPECT_EQ(binder.calls, (std::vector<BindCall>{{kVertex, 4, external.get(), 512}}));

    // The same slot and kind again reuse the entry.
    manager.BindExternalBuffer(kVertex, 4, kMetalConstantBufferPerItem, 256, external, 768);
    EXPECT_EQ(manager.GetBindings().size(), 2u);
    EXPECT_EQ(manager.GetBindings()[1].offset, 768u);
    manager.StartNewChunk();
    // The kind must drop its reference at the frame's end, since the buffer belongs to someone
    // else.
    EXPECT_EQ(manager.GetKind(kMetalConstantBufferPerItem).buffer, nullptr);
}

TEST_F(MetalConstantBufferTest, ContentsSavedAroundAnotherProgramComeBack)
{
    int binding = manager.AddBinding(Key(1, 16), 16, false, kVertex, 0);
    manager.WriteConstantBuffer(binding, 0, Bytes(0x5A).data(), 16);
    // The result holds addresses and sizes, not copies, so the old block's memory must stay alive
    // until the restore.
    MetalConstantBufferManager::SavedContents saved = manager.SaveContents();
    manager.ResetBindings();
    int again = manager.AddBinding(Key(1, 16), 16, false, kVertex, 0);
    manager.RestoreContents(saved);
    // Written, not bound: the restored bytes still have to be bound by the next BindAll.
    EXPECT_EQ(manager.GetKind(0).state, kMetalConstantBufferWritten);
    EXPECT_EQ(std::memcmp(manager.GetBindingContents(again), Bytes(0x5A).data(), 16), 0);
}
