/*
 * These tests build a renderer and a render node by hand, run one of the shared fill functions on
 * the node, and compare the result with literal values or with a second way of filling that must
 * agree. The main fixture installs a test material source and owns the node queue, whose clean-up
 * gives back the material references the fills counted, so reference counts can be checked from
 * both ends. A second fixture adds game objects and the anchor manager for the cases where a
 * transform decides the probes. The later tests hold the job fills, which skip steps for speed, to
 * the plain fills byte for byte. They cover layer or IDs passed in, whole runs, slots holding old
 * bytes and material caches.
 */
#include "Runtime/Graphics/RenderScene/BaseRenderer.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/GameObjectTestFixture.h"
#include "Runtime/Camera/ReflectionProbes/ReflectionProbeAnchorManager.h"
#include "Runtime/Camera/ReflectionProbes/TestReflectionProbes.h"
#include "Runtime/Graphics/RenderScene/RenderNodeMaterialCache.h"
#include "Runtime/Graphics/RenderScene/RenderNodePreparation.h"
#include "Runtime/Graphics/RenderScene/RenderSceneTestSupport.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Shaders/TestMaterialAccess.h"
#include "Runtime/Transform/TransformTestSupport.h"

namespace
{
// The members are destroyed in reverse order of declaration: scratch first, then the queue whose
// page allocator it draws from, and the materials last, after everything that refers to them.
class BaseRendererTest : public ::testing::Test
{
protected:
    // The material source is a process-wide pointer to a member of this fixture, so it has to be
    // set again for each test and cleared before the fixture dies.
    void SetUp() override
    {
        SetMaterialAccess(&m_Materials);
        m_Queue.nodes.reserve(16); // the nodes handed out stay where they are
    }
    void TearDown() override
    {
        // The queue is cleaned while the material access is still installed, since its nodes hold
        // references to data of the test materials; after that the global pointer can go back to
        // null.
        m_Queue.Cleanup(false);
        SetMaterialAccess(nullptr);
    }
    // A node of the test queue, so that its references are released at the end.
    RenderNode& NewNode()
    {
        // The returned reference survives later calls while the queue stays within its reserved
        // size. A test that holds one node while it takes many more must reserve a larger array
        // first, as the whole-node tests below do.
        m_Queue.nodes.emplace_back();
        return m_Queue.nodes.back();
    }
    PagedScratchBuffer& Scratch()
    {
        // Set up on first use, so tests without scratch cost nothing. The pages come from the
        // queue's own allocator, which also lets a test count new pages through
        // m_Queue.pageAllocator.
        if (m_Scratch.GetCurrentPage() == nullptr)
        {
            m_Scratch.Initialize(m_Queue.pageAllocator);
            m_Scratch.NewPage(PagedScratchBuffer::kDefaultPageSize);
        }
        return m_Scratch;
    }

    TestMaterialAccess m_Materials;
    RenderNodeQueue m_Queue;
    PagedScratchBuffer m_Scratch;
};
} // namespace

// Pins the starting values that other code relies on: both lightmap indices at none, one rendering
// layer, and a sorting group word of 0xFFFFF000, which is ID 0xFFFFF with order 0.
TEST(BaseRendererData, ANewRendererHasTheDefaultBlock)
{
    NodeTestRenderer renderer(12);
    const RendererData& data = renderer.GetRendererData();
    EXPECT_EQ(0x80008000u, data.sortKey);
    EXPECT_EQ(0xFFFFFu, renderer.GetSortingGroupID());
    EXPECT_EQ(0u, renderer.GetSortingGroupOrder());
    EXPECT_EQ(0xFFFF, data.lightmapIndex);
    EXPECT_EQ(0xFFFF, data.lightmapIndexDynamic);
    EXPECT_EQ(1u, data.renderingLayerMask);
    EXPECT_EQ(0, data.rendererPriority);
    // The type shares the word with the flags: 12 is 0xC, so the whole word is 0x4054C. The type
    // has to stay below bit 6, where the shadow casting mode starts.
    EXPECT_EQ(12u | 0x40540u, data.flags);
    EXPECT_EQ(1.0f, data.lightmapTilingOffset[0]);
    EXPECT_EQ(0.0f, data.lightmapTilingOffsetDynamic[3]);
}

// The group ID takes the upper 20 bits and the order the lower 12, so each setter has to leave the
// other's bits alone.
TEST(BaseRendererData, SortingGroupFieldsShareOneWord)
{
    NodeTestRenderer renderer;
    renderer.SetSortingGroupID(0x12345);
    renderer.SetSortingGroupOrder(0xABC);
    // 0x12345 shifted up by 12 is 0x12345000, and the order 0xABC fills the low three hex digits.
    EXPECT_EQ(0x12345ABCu, renderer.GetRendererData().sortingGroup);
    renderer.SetSortingGroupOrder(0x1FFF); // 12 bits kept
    EXPECT_EQ(0xFFFu, renderer.GetSortingGroupOrder());
    EXPECT_EQ(0x12345u, renderer.GetSortingGroupID());
    // The high half is the group word 0x12345FFF just built, the low half the sort key, still at
    // its default 0x80008000.
    EXPECT_EQ(0x12345FFF80008000ull, renderer.GetSortingData());
    // Splits into group word 0x00001001 and key 0x00020003; shifting the group word down by 12
    // gives ID 1, and its order is 1 as well.
    renderer.SetSortingData(0x0000100100020003ull);
    EXPECT_EQ(0x00020003u, renderer.GetRendererData().sortKey);
    EXPECT_EQ(0x1u, renderer.GetSortingGroupID());
}

// The value 65535 passes the limit but has the same sixteen bits as none, so it is stored without
// an error and reads back as no lightmap. A value of -1 ends up as the same bits.
TEST(BaseRendererData, SetLightmapIndexKeepsSixteenBitValuesAndRefusesLarger)
{
    const struct { int32_t value; int which; uint16_t stored; bool error; } cases[] = {
        {70000, 0, 0xFFFF, true}, {65536, 1, 0xFFFF, true}, {65535, 0, 65535, false}, {-1, 0, 0xFFFF, false}, {5, 1, 5, false},
    };
    for (const auto& c : cases)
    {
        NodeTestRenderer renderer;
        // A real index goes in first, so that 0xFFFF afterwards shows that a refused value wipes
        // the old index instead of leaving the 3 in place.
        renderer.SetLightmapIndex(3, c.which);
        // Capture starts after the first call, so just the call under test can add records.
        LogCapture log;
        renderer.SetLightmapIndex(c.value, c.which);
        EXPECT_EQ(c.stored, renderer.GetLightmapIndex(c.which)) << c.value;
        EXPECT_EQ(c.error ? 1 : 0, log.Count("Lightmap index must be less than 65535")) << c.value;
        // The total is compared as well as the matching text, so a refused value may log one
        // message and an accepted one none at all.
        EXPECT_EQ(c.error ? 1 : 0, static_cast<int>(log.Records().size())) << c.value;
    }
}

TEST_F(BaseRendererTest, FillRenderNodeCopiesTheTransformInfoAndClearsTheReservedFields)
{
    NodeTestRenderer renderer(5);
    renderer.layer = 9;
    Matrix4x4f world;
    world.SetTranslate(Vector3f(1, 2, 3));
    renderer.SetWorld(world, AABB(Vector3f(1, 2, 3), Vector3f(1, 1, 1)));
    renderer.Data().renderingLayerMask = 6;
    RenderNode& node = NewNode();
    // Fields the fill must reset get values unlike their defaults first; on a fresh node a
    // forgotten reset would go unnoticed.
    node.meshKey = 99, node.reserved2 = 7, node.lodMask = 3, node.reservedWords[1] = 4, node.proxyVolumeIndex = 2, node.reflectionProbeIndices[0] = 5;
    // A reused slot's record lies in pages an earlier fill had: the probe fill must not
    // find it.
    RenderNodeExtras earlier;
    node.extras = &earlier;
    // The form without a layer argument, which takes the 9 from the renderer itself.
    BaseRenderer::FillRenderNode(renderer, node, 0.25f);
    // Row 2, column 3 holds the z translation, so the 3 shows that the matrix was copied with its
    // rows and columns in place.
    EXPECT_EQ(3.0f, node.localToWorld.Get(2, 3));
    EXPECT_EQ(Vector3f(1, 2, 3), node.worldAABB.m_Center);
    EXPECT_EQ(renderer.GetRendererData().flags, node.data.flags);
    EXPECT_EQ(6u, node.renderingLayerMask);
    EXPECT_EQ(5, node.rendererType);
    EXPECT_EQ(9u, node.layer);
    EXPECT_EQ(0.25f, node.lodFade);
    EXPECT_EQ(&renderer, node.renderer);
    EXPECT_EQ(0u, node.meshKey);
    EXPECT_EQ(0u, node.reserved2);
    EXPECT_EQ(0, node.lodMask);
    EXPECT_EQ(0u, node.reservedWords[1]);
    EXPECT_EQ(-1, node.proxyVolumeIndex);
    EXPECT_EQ(-1, node.reflectionProbeIndices[0]);
    // Were the old pointer kept, the probe fill would take it for a record the node already has
    // and write into memory that now belongs to something else. Here that is a local variable that
    // dies before the queue is cleaned.
    EXPECT_EQ(nullptr, node.extras);
}

// Follows the reference count of one material through two nodes: 1 for the test source, 2 after
// the single fill, 3 after the array fill, and 1 again after the clean-up.
TEST_F(BaseRendererTest, OneMaterialGoesStraightIntoTheNodeAndSeveralIntoAnArray)
{
    SharedMaterialData* a = m_Materials.Add(1, 0x11, 0x5);
    SharedMaterialData* b = m_Materials.Add(2, 0x33, 0x44);
    SharedMaterialData* const one[] = {a};
    RenderNode& single = NewNode();
    BaseRenderer::FillRenderNodeMaterials(one, 1, Scratch(), single);
    EXPECT_EQ(a, single.materials);
    // 0x11 shifted left by one is 0x22.
    EXPECT_EQ(0x22u, single.materialKeys[0]); // the state key shifted, bit 0 clear
    EXPECT_EQ(0x5u, single.materialKeys[1]);
    EXPECT_EQ(2, a->GetRefCount());

    SharedMaterialData* const three[] = {a, nullptr, b};
    RenderNode& several = NewNode();
    several.materialCount = 3; // the per-material fill sets it; the clean-up reads the array by it
    BaseRenderer::FillRenderNodeMaterials(three, 3, Scratch(), several);
    // This key tells what `materials` points to. It must be checked before the cast below, because
    // with a single material the same pointer leads to the material data and not to an array.
    ASSERT_EQ(kRenderNodeMaterialArray, several.materialKeys[0]);
    const RenderNodeMaterialSlot* slots = static_cast<const RenderNodeMaterialSlot*>(several.materials);
    EXPECT_EQ(a, slots[0].data);
    EXPECT_EQ(0x22u, slots[0].key1);
    EXPECT_EQ(0x5u, slots[0].key2);
    // A missing material keeps its place with null data and zero keys, so slot numbers still match
    // the renderer's own material order.
    EXPECT_EQ(nullptr, slots[1].data);
    EXPECT_EQ(0u, slots[1].key1);
    EXPECT_EQ(0x66u, slots[2].key1);
    EXPECT_EQ(0x44u, slots[2].key2);
    EXPECT_EQ(3, a->GetRefCount());

    // With a count of 0 the null array is not read, and the node keeps a null pointer and a zero
    // key, which the clean-up must accept too.
    RenderNode& none = NewNode();
    BaseRenderer::FillRenderNodeMaterials(nullptr, 0, Scratch(), none);
    EXPECT_EQ(nullptr, none.materials);
    EXPECT_EQ(0u, none.materialKeys[0]);

    // The clean-up has to find references in both layouts, the direct pointer and the array of
    // three with a hole in the middle.
    m_Queue.Cleanup(true);
    EXPECT_EQ(1, a->GetRefCount());
    EXPECT_EQ(1, b->GetRefCount());
}

TEST_F(BaseRendererTest, MaterialEntriesPerSlotWithTheDefaultForMissingMaterials)
{
    SharedMaterialData* present = m_Materials.Add(10, 1, 2, 2450);
    NodeTestRenderer renderer;
    // A renderer without materials gets no array at all, so readers have to go by the count before
    // they touch the entries.
    RenderNode& empty = NewNode();
    BaseRenderer::FillRenderNodeMaterialEntries(renderer, Scratch(), empty);
    EXPECT_EQ(0, empty.materialCount);
    EXPECT_EQ(nullptr, empty.materialEntries);

    // One known material, one empty slot and one ID that the source does not know. The last two
    // must end up the same.
    renderer.materials = {10, 0, 77};
    RenderNode& node = NewNode();
    BaseRenderer::FillRenderNodeMaterialEntries(renderer, Scratch(), node);
    ASSERT_EQ(3, node.materialCount);
    EXPECT_EQ(present, node.materialEntries[0].data);
    EXPECT_EQ(2450, node.materialEntries[0].customRenderQueue);
    for (int slot : {1, 2})
    {
        EXPECT_EQ(m_Materials.GetDefault(), node.materialEntries[slot].data) << slot;
        EXPECT_EQ(-1, node.materialEntries[slot].customRenderQueue) << slot;
    }
    // One reference of its own and one for each of the two slots it stands in for. A fill that
    // counted the default once a node would give 2 here, and the clean-up would then release too
    // many.
    EXPECT_EQ(3, m_Materials.GetDefault()->GetRefCount());
    m_Queue.Cleanup(true);
    EXPECT_EQ(1, m_Materials.GetDefault()->GetRefCount());
    EXPECT_EQ(1, present->GetRefCount());
}

// Covers both halves of the job path: the check that decides whether a job may fill a renderer,
// and the fill that must not build a material even if it meets one that is not ready.
TEST_F(BaseRendererTest, JobsFillOnlyFromLoadedReadyMaterials)
{
    m_Materials.Add(1, 0, 0);
    m_Materials.Add(2, 0, 0);
    m_Materials.Add(3, 0, 0, 3000);
    // Two separate ways to be unusable: 2 exists but is not loaded, while 3 is loaded with data
    // that is not ready. The check refuses both, but the fill further down treats them
    // differently.
    m_Materials.Get(2).loaded = false;
    m_Materials.Get(3).data->SetReady(false);
    const struct { std::vector<int32_t> slots; bool ready; } cases[] = {
        {{}, true}, {{1}, true}, {{1, 0}, true}, {{2}, false}, {{3}, false}, {{99}, false}, {{1, 3}, false},
    };
    // No slots and an ID of 0 count as ready, since there is nothing to wait for; an unknown ID
    // such as 99 does not. In {1, 3} the second slot alone is enough to refuse the renderer.
    for (const auto& c : cases)
    {
        NodeTestRenderer renderer;
        renderer.materials = c.slots;
        EXPECT_EQ(c.ready, BaseRenderer::AreMaterialsReady(renderer)) << c.slots.size();
    }
    // Remembering the last material found ready: one held there is not asked about again
    // (3 is not ready, but counts as ready when held), each one found ready is kept, an
    // ID of 0 never is.
    const struct { std::vector<int32_t> slots; int32_t held; bool ready; int32_t kept; } remembered[] = {
        {{1}, 0, true, 1}, {{0}, 0, true, 0}, {{1, 0}, 7, true, 1}, {{2}, 1, false, 1},
        {{1, 3}, 0, false, 1}, {{3}, 3, true, 3}, {{3, 1}, 3, true, 1},
    };
    for (const auto& c : remembered)
    {
        NodeTestRenderer renderer;
        renderer.materials = c.slots;
        int32_t held = c.held;
        // Take {3, 1} with 3 held: slot 0 matches the held ID and is skipped, slot 1 is asked
        // about, found ready and replaces it, so 1 is kept. With {1, 3} and 0 held, 1 is
        // remembered, then 3 fails; the failure ends the walk but leaves the 1.
        EXPECT_EQ(c.ready, BaseRenderer::AreMaterialsReady(renderer, &held)) << c.slots.size() << " slots, " << c.held << " held";
        EXPECT_EQ(c.kept, held) << c.slots.size() << " slots, " << c.held << " held";
    }

    // Without building: a material that is not ready gives no data but keeps its queue;
    // one that is not loaded takes the default.
    NodeTestRenderer renderer;
    // The order is ready, loaded but not ready, not loaded, so that each of the three outcomes has
    // its own entry below.
    renderer.materials = {1, 3, 2};
    RenderNode& node = NewNode();
    // Taken right before the fill; an unchanged count afterwards shows that the fill did not go
    // through the acquiring path, which a job must keep off.
    const int before = m_Materials.GetAcquireCount();
    BaseRenderer::FillRenderNodeMaterialEntriesNoBuild(renderer, Scratch(), node);
    EXPECT_EQ(before, m_Materials.GetAcquireCount());
    ASSERT_EQ(3, node.materialCount);
    EXPECT_EQ(m_Materials.Get(1).data, node.materialEntries[0].data);
    EXPECT_EQ(nullptr, node.materialEntries[1].data);
    EXPECT_EQ(3000, node.materialEntries[1].customRenderQueue);
    EXPECT_EQ(m_Materials.GetDefault(), node.materialEntries[2].data);
}

// The usage decides whether light probes are searched. Usage 2 needs a proxy volume: with volume
// -1 it is stored as 1, with volume 4 it stays 2, and both are sampled. Usages 0, 3 and 5 do no
// search.
TEST_F(BaseRendererTest, ProbeFillFollowsTheLightProbeUsage)
{
    FixedLightProbeContext probes;
    const struct { uint32_t usage; int16_t volume; uint32_t storedUsage; bool interpolated; } cases[] = {
        {0, -1, 0, false}, {1, -1, 1, true}, {2, -1, 1, true}, {2, 4, 2, true}, {3, -1, 3, false}, {4, -1, 4, true}, {5, -1, 5, false},
    };
    for (const auto& c : cases)
    {
        RenderNode& node = NewNode();
        node.worldAABB = AABB(Vector3f(4, 5, 6), Vector3f(1, 2, 3));
        node.data.SetLightProbeUsage(c.usage);
        int32_t cached = 11;
        // A start value that no case passes in, so if it is still there after the fill, the search
        // was not called.
        probes.lastStart = -2;
        BaseRenderer::FillRenderNodeProbes(0, &cached, c.volume, &probes, &Scratch(), node);
        ASSERT_NE(nullptr, node.extras) << c.usage;
        const RenderNodeExtras& extras = *node.extras;
        EXPECT_EQ(c.storedUsage, node.data.GetLightProbeUsage()) << c.usage;
        EXPECT_EQ(c.volume, node.proxyVolumeIndex) << c.usage;
        // Without an anchor no probe is picked in advance, so both index words stay at -1.
        EXPECT_EQ(-1, node.reflectionProbeIndices[0]);
        EXPECT_EQ(-1, node.reflectionProbeIndices[1]);
        // The record holds the box as centre and then extents: element 2 is the centre's z, 6, and
        // element 5 the extents' z, 3.
        EXPECT_EQ(6.0f, extras.reflectionProbeData[2]);
        EXPECT_EQ(3.0f, extras.reflectionProbeData[5]);
        if (c.interpolated)
        {
            // The search got the caller's 11 as its start, and the tetrahedron it ended in, 7,
            // went both to the sample and back to the caller.
            EXPECT_EQ(11, probes.lastStart) << c.usage;
            EXPECT_EQ(Vector3f(4, 5, 6), probes.lastPosition);
            EXPECT_EQ(7, extras.lightProbeSample.tetrahedronIndex);
            EXPECT_EQ(1, extras.lightProbeSample.valid);
            EXPECT_EQ(7, cached) << "the next frame starts where this one ended";
        }
        else
        {
            EXPECT_EQ(-2, probes.lastStart) << c.usage;
            EXPECT_EQ(11, cached);
            // Usage 3 does no search but still passes the cached start on in the sample, marked as
            // not valid; the other usages without a search give -1.
            EXPECT_EQ(c.usage == 3 ? 11 : -1, extras.lightProbeSample.tetrahedronIndex) << c.usage;
            EXPECT_EQ(0, extras.lightProbeSample.valid);
        }
    }
}

// The probe box and sample live in extras from the fill's scratch: one record a node, kept
// by a second fill; without scratch the node has none and reads the defaults, and the next
// frame still starts its search where this one's ended.
TEST_F(BaseRendererTest, ProbeFillKeepsOneExtrasRecordAndGoesWithoutOneWhenScratchIsMissing)
{
    // The row without scratch and with usage 1 matters most: there is no record to hold the
    // sample, yet the cached tetrahedron moves from 11 to 7.
    FixedLightProbeContext probes;
    // tetrahedron: the sample's as its readers see it; cached: where the next search starts.
    const struct { bool scratch; uint32_t usage; bool extras; int32_t tetrahedron; int32_t cached; } cases[] = {
        {true, 0, true, -1, 11},   {true, 1, true, 7, 7},   {true, 3, true, 11, 11},
        {false, 0, false, -1, 11}, {false, 1, false, -1, 7}, {false, 3, false, -1, 11},
    };
    for (const auto& c : cases)
    {
        RenderNode& node = NewNode();
        node.worldAABB = AABB(Vector3f(4, 5, 6), Vector3f(1, 2, 3));
        node.data.SetLightProbeUsage(c.usage);
        int32_t cached = 11;
        PagedScratchBuffer* scratch = c.scratch ? &Scratch() : nullptr;
        BaseRenderer::FillRenderNodeProbes(0, &cached, -1, &probes, scratch, node);
        const RenderNodeExtras* first = node.extras;
        // Read between the two fills, so a second record reserved for the same node would show as
        // growth here.
        const uint32_t used = c.scratch ? Scratch().GetUsed() : 0;
        BaseRenderer::FillRenderNodeProbes(0, &cached, -1, &probes, scratch, node);
        EXPECT_EQ(c.extras, node.extras != nullptr) << c.scratch << " " << c.usage;
        EXPECT_EQ(first, node.extras) << "a second fill reuses the record";
        if (c.scratch)
        {
            EXPECT_EQ(used, Scratch().GetUsed()) << c.usage;
        }
        EXPECT_EQ(-1, node.reflectionProbeIndices[0]);
        // Read the way consumers do, which also works for a node without a record: such a node
        // shows a zero box and tetrahedron -1.
        const RenderNodeExtras& extras = ExtrasOf(node);
        EXPECT_EQ(c.extras ? 6.0f : 0.0f, extras.reflectionProbeData[2]) << c.scratch << " " << c.usage;
        EXPECT_EQ(c.tetrahedron, extras.lightProbeSample.tetrahedronIndex) << c.scratch << " " << c.usage;
        EXPECT_EQ(c.cached, cached) << c.scratch << " " << c.usage;
    }
}

// A new record lands on scratch that earlier fills used: every byte of it is the fill's
// (default custom bounds, the box, the usage's sample). A record the node already has keeps
// its custom bounds, and its sample where the usage takes none.
TEST_F(BaseRendererTest, ProbeFillWritesTheWholeRecord)
{
    FixedLightProbeContext probes;
    LightProbeSample found;
    found.weights[0] = 0.1f, found.weights[1] = 0.2f, found.weights[2] = 0.3f, found.weights[3] = 0.4f;
    found.tetrahedronIndex = 7;
    found.valid = 1;
    LightProbeSample cachedStart;
    cachedStart.tetrahedronIndex = 11;
    LightProbeSample earlier;
    earlier.weights[0] = 0.5f, earlier.weights[3] = 0.5f;
    earlier.tetrahedronIndex = 3;
    earlier.valid = 1;
    const AABB earlierBounds(Vector3f(7, 8, 9), Vector3f(1, 1, 1));
    // For a new record, usages without a sample must write the default one. For a record the node
    // already has, usage 0 leaves the earlier sample, while usage 1 without probes replaces it
    // with the default, so old weights are not taken for current ones.
    const struct { bool earlierRecord; uint32_t usage; bool probes; AABB customBounds; LightProbeSample sample; } cases[] = {
        {false, 0, true, AABB(), LightProbeSample()}, {false, 1, true, AABB(), found}, {false, 1, false, AABB(), LightProbeSample()},
        {false, 2, true, AABB(), found},              {false, 3, true, AABB(), cachedStart}, {false, 5, true, AABB(), LightProbeSample()},
        {true, 0, true, earlierBounds, earlier},      {true, 1, true, earlierBounds, found}, {true, 1, false, earlierBounds, LightProbeSample()},
        {true, 3, true, earlierBounds, cachedStart},
    };
    for (const auto& c : cases)
    {
        RenderNode& node = NewNode();
        node.worldAABB = AABB(Vector3f(4, 5, 6), Vector3f(1, 2, 3));
        node.data.SetLightProbeUsage(c.usage);
        PagedScratchBuffer& scratch = Scratch();
        if (c.earlierRecord)
        {
            // This first fill serves just to give the node a record. Its contents are then
            // replaced by values unlike anything the second fill writes, which tells kept fields
            // from rewritten ones.
            BaseRenderer::FillRenderNodeProbes(0, nullptr, -1, nullptr, &scratch, node);
            RenderNodeExtras* record = node.extras;
            ASSERT_NE(nullptr, record);
            record->customBounds = earlierBounds;
            std::fill(record->reflectionProbeData, record->reflectionProbeData + 6, 9.0f);
            record->lightProbeSample = earlier;
        }
        else
        {
            // The record has to fit on the current page. Otherwise the fill would move to a new
            // page, and the patterned bytes would not be the ones it writes over.
            ASSERT_LE(scratch.GetUsed() + sizeof(RenderNodeExtras), scratch.GetCapacity());
            // Fills the bytes the next reservation will hand out with a pattern, so that a field
            // the fill forgets shows up as 0xA5 in the comparison.
            std::memset(static_cast<uint8_t*>(scratch.GetCurrentPage()) + scratch.GetUsed(), 0xA5, sizeof(RenderNodeExtras));
        }
        int32_t cached = 11;
        BaseRenderer::FillRenderNodeProbes(0, &cached, -1, c.probes ? &probes : nullptr, &scratch, node);
        ASSERT_NE(nullptr, node.extras);
        const RenderNodeExtras expected{c.customBounds, {4, 5, 6, 1, 2, 3}, c.sample};
        // Comparing bytes instead of fields also covers members that a later change adds to the
        // record, without new expectations here.
        EXPECT_EQ(0, std::memcmp(&expected, node.extras, sizeof(RenderNodeExtras)))
            << "earlier record " << c.earlierRecord << ", usage " << c.usage << ", probes " << c.probes;
    }
}

TEST(BaseRendererNodes, ClearProbesDropsTheUsageBits)
{
    RenderNode node;
    node.data.flags = 0xFFFFFFFFu;
    node.proxyVolumeIndex = 3;
    BaseRenderer::ClearRenderNodeProbes(node);
    // The five bits from 13 up are the mask 0x3E000, so all ones become 0xFFFC1FFF. The bits on
    // both sides must survive, since they carry other renderer flags.
    EXPECT_EQ(0xFFFFFFFFu & ~(0x1Fu << 13), node.data.flags);
    EXPECT_EQ(-1, node.proxyVolumeIndex);
    EXPECT_EQ(-1, node.reflectionProbeIndices[0]);
}

// The rows follow the order in which the function decides: an earlier condition wins even when
// later ones hold too. Rows three and five differ only in whether the LOD rule is allowed, which
// turns mode 3 into mode 0.
TEST(BaseRendererNodes, LightingModeOfAFilledNode)
{
    FixedLightProbeContext probes;
    // A context object that has no probes, as opposed to a null context; the table has a row for
    // both, and both give mode 1.
    LightProbeContext noProbes;
    const struct { const LightProbeContext* context; uint32_t usage; uint16_t lightmap, dynamicLightmap; uint8_t lodMask; bool allow; int mode; } cases[] = {
        {&probes, 1, 0xFFFF, 3, 0, false, 0},     // real-time lightmap first
        {&probes, 4, 0xFFFF, 0xFFFF, 0, false, 5},
        {&probes, 1, 2, 0xFFFF, 2, true, 3},      // LOD level with probes and a lightmap
        {&probes, 2, 0xFFFF, 0xFFFF, 4, true, 4},
        {&probes, 1, 2, 0xFFFF, 2, false, 0},
        {&probes, 1, 0xFFFF, 0xFFFF, 0, false, 4},
        {&noProbes, 1, 0xFFFF, 0xFFFF, 0, false, 1},
        {&probes, 0, 0xFFFE, 0xFFFF, 0, false, 1}, // 0xFFFE counts as no lightmap
        {nullptr, 3, 0xFFFF, 0xFFFF, 0, false, 1},
    };
    for (const auto& c : cases)
    {
        RenderNode node;
        node.data.SetLightProbeUsage(c.usage);
        node.data.lightmapIndex = c.lightmap;
        node.data.lightmapIndexDynamic = c.dynamicLightmap;
        node.lodMask = c.lodMask;
        // The LOD mask is printed as an int because a uint8_t would go to the stream as a
        // character.
        EXPECT_EQ(c.mode, GetNodeLightingMode(c.context, node, c.allow)) << c.usage << " " << c.lightmap << " " << int(c.lodMask);
    }
}

namespace
{
struct TypeCallbackRecord
{
    int calls = 0;
    void* renderer = nullptr;
    size_t count = 0;
    float cameraX = 0;
};
// Global because the callback is a plain function without an argument for the test's own state.
// The test resets it first, so a repeated run starts from zero calls.
TypeCallbackRecord g_TypeCallback;

// Copies what it needs out of the camera data, since the pointer is meant for the length of the
// call.
void RecordTypeCallback(void** renderers, size_t count, void* camera)
{
    ++g_TypeCallback.calls;
    g_TypeCallback.renderer = renderers[0];
    g_TypeCallback.count = count;
    g_TypeCallback.cameraX = static_cast<RendererCallbackCameraData*>(camera)->position.x;
}

bool g_CameraRendering = false;
// The position is written even when the answer is false, so a caller that ignored the return value
// would run the callback and be caught by the call count.
bool FillTestCameraData(RendererCallbackCameraData& data)
{
    data.position = Vector3f(3, 0, 0);
    return g_CameraRendering;
}
} // namespace

// Goes through the states in order: no camera function, a function that reports no camera, then a
// rendering camera. The first two must leave the count at 0, so the single call at the end can
// come from the last state alone.
TEST(BaseRendererCallbacks, TypeCallbacksRunOnlyWhileACameraRenders)
{
    g_TypeCallback = TypeCallbackRecord();
    // The lists are indexed by renderer type. The callback is on list 4, so the renderer of type 5
    // has to leave it alone.
    CallbackList<void**, size_t, void*>& list = GetGlobalCallbacks().rendererTypeCallbacks[4];
    list.Register(&RecordTypeCallback);
    NodeTestRenderer renderer(4);
    NodeTestRenderer otherType(5);
    renderer.InvokeRendererTypeCallbacks(); // no camera function
    SetCurrentCameraDataFunction(&FillTestCameraData);
    renderer.InvokeRendererTypeCallbacks(); // no camera renders
    EXPECT_EQ(0, g_TypeCallback.calls);
    g_CameraRendering = true;
    renderer.InvokeRendererTypeCallbacks();
    otherType.InvokeRendererTypeCallbacks();
    // Both the camera function and the callback are global; left in place they would run in later
    // tests. The checks before this point do not end the test on failure, so the reset is reached.
    SetCurrentCameraDataFunction(nullptr);
    g_CameraRendering = false;
    list.Unregister(&RecordTypeCallback);
    EXPECT_EQ(1, g_TypeCallback.calls);
    EXPECT_EQ(&renderer, g_TypeCallback.renderer);
    EXPECT_EQ(1u, g_TypeCallback.count);
    EXPECT_EQ(3.0f, g_TypeCallback.cameraX);
}

namespace
{
class BaseRendererAnchorTest : public GameObjectTest
{
protected:
    // The manager starts after the base fixture and is shut down before it, so game objects exist
    // for the whole of its life.
    void SetUp() override
    {
        GameObjectTest::SetUp();
        ReflectionProbeAnchorManager::Initialize();
    }
    void TearDown() override
    {
        ReflectionProbeAnchorManager::Shutdown();
        GameObjectTest::TearDown();
    }
    // The position is set before a test adds a reference, so a tracked anchor starts out with this
    // position in the manager.
    Transform* MakeAnchorAt(const Vector3f& position)
    {
        Transform* transform = TransformOf(MakeGameObject("Anchor"));
        transform->SetPosition(position);
        return transform;
    }

    // As a member it is in place before SetUp starts the manager and goes after TearDown has shut
    // it down.
    ScopedTransformDispatches m_AnchorDispatches;
};
} // namespace

TEST_F(BaseRendererAnchorTest, TrackedAnchorsDecideTheReflectionProbeSelection)
{
    TestReflectionProbes reflectionProbes;
    FixedLightProbeContext lightProbes;
    Transform* tracked = MakeAnchorAt(Vector3f(10, 0, 0));
    Transform* withProbe = MakeAnchorAt(Vector3f(20, 0, 0));
    Transform* untracked = MakeAnchorAt(Vector3f(30, 0, 0));
    ReflectionProbeAnchorManager& anchors = *ReflectionProbeAnchorManager::Get();
    // Two of the three anchors are registered. The third has a transform but is unknown to the
    // manager, which is the case a renderer with an unregistered anchor would meet.
    anchors.AddRef(tracked->GetInstanceID());
    anchors.AddRef(withProbe->GetInstanceID());
    ReflectionProbeRecord record;
    record.importance = 6;
    // This probe belongs to no anchor and takes index 0, so the expected index 1 below cannot be
    // mistaken for a default or first entry.
    reflectionProbes.AddProbe(AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)), ReflectionProbeRecord());
    reflectionProbes.AddProbe(AABB(Vector3f(20, 0, 0), Vector3f(1, 1, 1)), record, withProbe->GetGameObject()->GetInstanceID());

    struct Case
    {
        Transform* anchor;
        Vector3f probeCenter;
        int16_t index, importance;
        Vector3f lightProbePosition;
    };
    // A tracked anchor moves the box centre to itself. If it carries a probe, that probe is chosen
    // by index and importance, and the box stays the node's own. An untracked anchor has no say in
    // reflection probes, yet light probes are still sampled at its transform.
    const Case cases[] = {
        {nullptr, Vector3f(1, 2, 3), -1, -1, Vector3f(1, 2, 3)},
        {tracked, Vector3f(10, 0, 0), -1, -1, Vector3f(10, 0, 0)},
        {withProbe, Vector3f(1, 2, 3), 1, 6, Vector3f(20, 0, 0)},
        {untracked, Vector3f(1, 2, 3), -1, -1, Vector3f(30, 0, 0)},
    };
    for (const Case& c : cases)
    {
        RenderNode node;
        node.worldAABB = AABB(Vector3f(1, 2, 3), Vector3f(4, 5, 6));
        node.data.SetLightProbeUsage(1);
        int32_t cached = -1;
        // The allocator is declared before the scratch buffer and so outlives it; a new pair for
        // each case keeps the records apart.
        PageAllocator pages;
        pages.Initialize("BaseRendererAnchorTest", kMemRenderer);
        PagedScratchBuffer scratch(pages);
        BaseRenderer::FillRenderNodeProbes(c.anchor != nullptr ? c.anchor->GetInstanceID() : 0, &cached, -1, &lightProbes, &scratch, node);
        const float* box = ExtrasOf(node).reflectionProbeData;
        EXPECT_EQ(c.probeCenter, Vector3f(box[0], box[1], box[2]));
        // The anchor gives a position and no size, so the extents are the node's in each case.
        EXPECT_EQ(Vector3f(4, 5, 6), Vector3f(box[3], box[4], box[5]));
        EXPECT_EQ(c.index, node.reflectionProbeIndices[0]);
        // The second index word carries the chosen probe's importance, and -1 when none was
        // chosen.
        EXPECT_EQ(c.importance, node.reflectionProbeIndices[1]);
        EXPECT_EQ(c.lightProbePosition, lightProbes.lastPosition);
    }
    // The references are given back while the manager still exists, since TearDown shuts it down.
    anchors.RemoveRef(tracked->GetInstanceID());
    anchors.RemoveRef(withProbe->GetInstanceID());
}

TEST_F(BaseRendererAnchorTest, PreparingTheNodeQueueTakesTheAnchorsNewPositions)
{
    Transform* anchor = MakeAnchorAt(Vector3f(10, 0, 0));
    ReflectionProbeAnchorManager& anchors = *ReflectionProbeAnchorManager::Get();
    anchors.AddRef(anchor->GetInstanceID());
    anchor->SetPosition(Vector3f(15, 0, 0));
    // Moving the transform does not reach the manager by itself: it still has the position it took
    // when the reference was added. Code that reads an anchor between frames sees that older
    // value.
    EXPECT_EQ(Vector3f(10, 0, 0), anchors.FindAnchor(anchor->GetInstanceID())->position);

    // Even a frame with nothing to draw brings the anchors up to date.
    RenderNodeQueue queue;
    const RenderNodeVisibleList lists[kRenderNodeSourceCount] = {};
    const RenderNodeSourceInfo infos[kRenderNodeSourceCount] = {};
    // With empty lists there is nothing to fill and the result is null, so the update of the
    // anchors must come before any early return for an empty frame.
    EXPECT_EQ(nullptr, PrepareRenderNodeQueueBegin(queue, lists, infos, RenderNodeLodData(), 0, 0, nullptr));
    EXPECT_EQ(Vector3f(15, 0, 0), anchors.FindAnchor(anchor->GetInstanceID())->position);
    anchors.RemoveRef(anchor->GetInstanceID());
}

TEST(BaseRendererNodes, ReflectionProbeDataOfAFilledNode)
{
    ReflectionProbeCullingData scene;
    scene.defaultBlock = MakeDefaultReflectionBlock(90, Vector4f(1, 1, 0, 0));
    dynamic_array<VisibleReflectionProbe> visible;
    VisibleReflectionProbe probe;
    probe.box = AABB(Vector3f(0, 0, 0), Vector3f(5, 5, 5));
    probe.record.texture = 12;
    probe.index = 0;
    visible.push_back(probe);
    ObjectReflectionProbeLists lists;
    // Node i owns the entries from offsets[i] up to offsets[i + 1]. Offsets 0 and 1 give node 0
    // the single entry 0, which is an index into the visible probes.
    lists.entries.push_back(0);
    lists.offsets.push_back(0);
    lists.offsets.push_back(1);

    RenderNode node;
    RenderNodeExtras extras;
    // The selection reads the node's box from its extras, so the record has to be there; the unit
    // box set below lies well inside the probe's box of extents 5.
    node.extras = &extras;
    const float box[6] = {0, 0, 0, 1, 1, 1};
    std::copy(box, box + 6, extras.reflectionProbeData);
    ReflectionProbeBlendInfo info;
    // Clears the two usage bits first, so the fill has probe candidates it must ignore.
    node.data.flags &= ~(3u << kRendererReflectionProbeShift);
    GetNodeReflectionProbeData(scene, visible, &lists, node, 0, info);
    EXPECT_EQ(90u, info.probes[0].texture); // probes off: the default reflection
    node.data.flags |= 1u << kRendererReflectionProbeShift;
    GetNodeReflectionProbeData(scene, visible, &lists, node, 0, info);
    EXPECT_EQ(12u, info.probes[0].texture);
    // With just one candidate the second place goes to the scene's default reflection.
    EXPECT_EQ(90u, info.probes[1].texture);
    GetNodeReflectionProbeData(scene, visible, nullptr, node, 0, info);
    EXPECT_EQ(90u, info.probes[0].texture); // no lists: no candidates
    // Two offsets describe one node, so position 5 has no range. It must be treated as having no
    // candidates instead of reading past the offsets.
    GetNodeReflectionProbeData(scene, visible, &lists, node, 5, info);
    EXPECT_EQ(90u, info.probes[0].texture); // a node beyond the lists
}

namespace
{
// A kind derived from the test renderer with a fill of its own: a run fill must fill its
// entries through it.
class OwnFillRenderer : public NodeTestRenderer
{
public:
    // Marks the node after the base fill, so a run fill that called the base class's version
    // directly would lack the 77. A refused fill gives -1, which must not be used as an index.
    int32_t AddAsRenderNode(RenderNode* nodes, const RenderNodePrepareContext& context) override
    {
        const int32_t filled = NodeTestRenderer::AddAsRenderNode(nodes, context);
        if (filled != -1)
            nodes[filled].staticBatchId = 77;
        return filled;
    }
};
} // namespace

// A run must match fills done singly in three ways: the nodes, the deferred marks and the index
// after the last node. A refused or deferred entry takes no slot: RTTR from 1 fills slots 1 and 2
// and returns 3, and TUT from 0 fills 0 and 1 and returns 2.
TEST_F(BaseRendererTest, ARunFillGivesTheNodesDeferralsAndNextIndexOfFillsOneAtATime)
{
    m_Materials.Add(1, 0x11, 0x21);
    m_Materials.Add(2, 0x12, 0x22, 2450);
    m_Materials.Add(3, 0x13, 0x23);
    m_Materials.Get(3).data->SetReady(false);
    // Per entry: T a test renderer that fills, R one that refuses, U one with a material
    // that is not ready (3, held as ready when it was the last found ready), O the derived
    // kind; each entry's LOD fade is its position over ten.
    const struct { const char* entries; uint32_t start; int32_t lastReady; } cases[] = {
        {"T", 0, 0}, {"TTTTT", 3, 0}, {"TTRTT", 0, 0}, {"RRR", 5, 0}, {"RTTR", 1, 0}, {"TOTOO", 2, 0}, {"OTR", 0, 0},
        {"TUT", 0, 0}, {"UUU", 4, 0}, {"UTU", 0, 3}, {"OUO", 1, 0}, {"TTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTR", 0, 0},
    };
    for (const auto& c : cases)
    {
        const uint32_t count = uint32_t(std::strlen(c.entries));
        // The entries hold plain pointers into these objects, so the owners live as long as both
        // comparisons.
        std::vector<std::unique_ptr<NodeTestRenderer>> renderers;
        std::vector<RenderNodeFillEntry> entries;
        for (uint32_t i = 0; i < count; ++i)
        {
            renderers.push_back(c.entries[i] == 'O' ? std::make_unique<OwnFillRenderer>() : std::make_unique<NodeTestRenderer>());
            NodeTestRenderer& renderer = *renderers.back();
            // Refusing differs from deferring: a renderer that refuses passes the material check,
            // returns no node and must not be marked for the main thread.
            renderer.refuses = c.entries[i] == 'R';
            renderer.id = int32_t(i) + 100;
            renderer.layer = i % 3;
            // Alternating lists make the remembered material change along the run. In UTU with 3
            // held, the first U finds 1 ready, which replaces the 3, so its second slot is asked
            // about and the entry is deferred.
            renderer.materials = c.entries[i] == 'U' ? std::vector<int32_t>{1, 3} : i % 2 == 0 ? std::vector<int32_t>{1} : std::vector<int32_t>{2, 0, 1};
            renderer.SetWorld(Matrix4x4f(Matrix4x4f::IdentityTag{}), AABB(Vector3f(float(i), 0, 0), Vector3f(1, 1, 1)));
            entries.push_back(RenderNodeFillEntry{&renderer, float(i) / 10.0f, false});
        }
        // The default run fill, then the test renderer's own.
        const RunFillComparison byDefault(entries.data(), count, c.start, c.lastReady,
                                          [](RenderNode* nodes, RenderNodeFillEntry* run, uint32_t n, const RenderNodePrepareContext& context, int32_t& lastReady) {
                                              // The qualified name calls the base version even
                                              // where the class overrides it, so the default stays
                                              // tested.
                                              return run[0].renderer->BaseRenderer::AddRunAsRenderNodes(nodes, run, n, context, lastReady);
                                          });
        byDefault.ExpectSameAsAlone(std::string(c.entries) + " default run fill");
        const RunFillComparison own(entries.data(), count, c.start, c.lastReady, &FillRunOfFirstEntry);
        own.ExpectSameAsAlone(std::string(c.entries) + " own run fill");
    }
}

// The shorter forms exist so that a run fill need not ask the renderer again. They are held here
// to the results of the forms that do ask, including slots that are missing, not loaded or not
// ready.
TEST_F(BaseRendererTest, FillsAndChecksGivenTheLayerOrTheMaterialIDsGiveWhatThoseAskingTheRendererGive)
{
    m_Materials.Add(1, 0x11, 0x21);
    m_Materials.Add(2, 0x12, 0x22, 2450);
    m_Materials.Add(3, 0, 0);
    m_Materials.Get(3).loaded = false;
    m_Materials.Add(4, 0, 0);
    m_Materials.Get(4).data->SetReady(false);
    const std::vector<int32_t> slotLists[] = {{}, {1}, {2, 0}, {3, 1, 99}, {1, 4}, {4}};
    for (const std::vector<int32_t>& slots : slotLists)
    {
        NodeTestRenderer renderer(7);
        renderer.layer = 4;
        renderer.materials = slots;
        RenderNode& asking = NewNode();
        RenderNode& given = NewNode();
        BaseRenderer::FillRenderNode(renderer, asking, 0.5f);
        BaseRenderer::FillRenderNodeMaterialEntriesNoBuild(renderer, Scratch(), asking);
        BaseRenderer::FillRenderNode(renderer, given, 0.5f, renderer.layer);
        BaseRenderer::FillRenderNodeMaterialEntriesNoBuild(slots.data(), uint32_t(slots.size()), Scratch(), given);
        // An assertion that stops the test, because the loop below indexes both arrays by one
        // count.
        ASSERT_EQ(asking.materialCount, given.materialCount) << slots.size() << " slots";
        for (int32_t m = 0; m < asking.materialCount; ++m)
        {
            EXPECT_EQ(asking.materialEntries[m].data, given.materialEntries[m].data) << slots.size() << " slots, slot " << m;
            EXPECT_EQ(asking.materialEntries[m].customRenderQueue, given.materialEntries[m].customRenderQueue) << slots.size() << " slots, slot " << m;
        }
        // A held 3 is the telling value: material 3 is not loaded, yet it counts as ready while
        // held, and both forms must take that same shortcut.
        for (int32_t held : {0, 1, 3})
        {
            int32_t heldAsking = held, heldGiven = held;
            EXPECT_EQ(BaseRenderer::AreMaterialsReady(renderer, &heldAsking), BaseRenderer::AreMaterialsReady(slots.data(), uint32_t(slots.size()), &heldGiven))
                << slots.size() << " slots, " << held << " held";
            EXPECT_EQ(heldAsking, heldGiven) << slots.size() << " slots, " << held << " held";
        }
        RenderNode a = asking, g = given;
        // The two entry arrays lie at different addresses, so the pointers are blanked on copies
        // before the rest of the nodes is compared. Their contents were compared above.
        a.materialEntries = g.materialEntries = nullptr;
        EXPECT_EQ(0, std::memcmp(&a, &g, sizeof(RenderNode))) << slots.size() << " slots";
    }
}

// With a cache current: the IDs it lists already are taken straight into the entries, the
// first it does not list and those after it are looked up; either way each node ends up
// with the records and references the renderer form gives.
TEST_F(BaseRendererTest, FillsGivenTheMaterialIDsUnderACacheGiveTheEntriesAndReferencesOfTheRendererForm)
{
    m_Materials.Add(1, 0x11, 0x21);
    m_Materials.Add(2, 0x12, 0x22, 2450);
    m_Materials.Add(3, 0, 0);
    m_Materials.Get(3).loaded = false;
    struct Case
    {
        std::vector<int32_t> listed; // filled first through the cache, so that it lists them
        std::vector<int32_t> slots;
    };
    const Case cases[] = {
        {{}, {1, 2}},        // every slot missed
        {{1, 2}, {2, 1}},    // every slot taken from the cache
        {{1}, {1, 1, 2}},    // taken, taken, then missed
        {{2}, {1, 2, 0}},    // missed first, the rest looked up after it
        {{1}, {1, 3, 1}},    // taken, then a material without data, then listed again
        {{1, 2}, {}},        // no slots
    };
    // Material 3 is not loaded and draws with the default's data, so its references are counted on
    // the default.
    auto referenceCounts = [&]() {
        return std::vector<int>{m_Materials.Get(1).data->GetRefCount(), m_Materials.Get(2).data->GetRefCount(), m_Materials.GetDefault()->GetRefCount()};
    };
    for (const Case& c : cases)
    {
        NodeTestRenderer renderer(7);
        renderer.materials = c.slots;
        NodeTestRenderer lister(7);
        lister.materials = c.listed;
        RenderNode filled[2] = {};
        std::vector<int> added[2];
        // Each form gets a cache of its own, filled from the same list; with a shared one the
        // second form would find what the first had added.
        for (int form = 0; form < 2; ++form)
        {
            const std::vector<int> before = referenceCounts();
            {
                // Becomes the current cache for the block, so the fills below use it without being
                // given it.
                RenderNodeMaterialCache cache(Scratch());
                BaseRenderer::FillRenderNodeMaterialEntriesNoBuild(lister, Scratch(), NewNode());
                RenderNode& node = NewNode();
                if (form == 0)
                    BaseRenderer::FillRenderNodeMaterialEntriesNoBuild(renderer, Scratch(), node);
                else
                    BaseRenderer::FillRenderNodeMaterialEntriesNoBuild(c.slots.data(), uint32_t(c.slots.size()), Scratch(), node);
                // Kept as a copy because the loops take more nodes than the fixture reserves, and
                // a later NewNode may move the array. The entries lie in scratch, so the copied
                // pointer still leads to them.
                filled[form] = node;
            }
            // Read after the cache has gone out of scope, so references it counts late or gives
            // back at its end are included.
            const std::vector<int> after = referenceCounts();
            for (size_t i = 0; i < after.size(); ++i)
                added[form].push_back(after[i] - before[i]);
        }
        EXPECT_EQ(added[0], added[1]) << c.slots.size() << " slots, " << c.listed.size() << " listed";
        const int32_t count = static_cast<int32_t>(c.slots.size());
        ASSERT_EQ(count, filled[0].materialCount) << c.slots.size() << " slots";
        ASSERT_EQ(count, filled[1].materialCount) << c.slots.size() << " slots";
        for (int32_t m = 0; m < count; ++m)
        {
            EXPECT_EQ(filled[0].materialEntries[m].data, filled[1].materialEntries[m].data) << c.slots.size() << " slots, slot " << m;
            EXPECT_EQ(filled[0].materialEntries[m].customRenderQueue, filled[1].materialEntries[m].customRenderQueue) << c.slots.size() << " slots, slot " << m;
        }
    }
}

namespace
{
// A test renderer whose transform info can be set field by field, so that no two of the
// fields a node takes from it hold the same value.
class TransformInfoRenderer : public NodeTestRenderer
{
public:
    explicit TransformInfoRenderer(uint32_t type) : NodeTestRenderer(type) {}
    // Reaches the protected fields that the test renderer has no setter for. They are copied into
    // the node too, so leaving them at their defaults would hide a fill that skips them.
    void SetTransformInfo(const Matrix4x4f& previous, int32_t transformType, const AABB& local)
    {
        m_PreviousWorldMatrix = previous;
        m_TransformType = transformType;
        m_LocalAABB = local;
    }
};

// Gives sixteen different values, from 1 to 16 for a first of 1, so a fill that swapped or missed
// elements would not go unseen.
Matrix4x4f CountingMatrix(float first)
{
    Matrix4x4f matrix;
    for (int i = 0; i < 16; ++i)
        matrix[i] = first + float(i);
    return matrix;
}
} // namespace

// The whole-node writes over slots holding any bytes give the node FillRenderNode and the
// job's entry fill give in an empty slot, every byte of it, for each way of filling the
// entries: after the write, with the IDs given, and through the renderer.
TEST_F(BaseRendererTest, WholeNodeWritesOverPatternedSlotsGiveTheNodesOfFillsIntoEmptySlots)
{
    m_Materials.Add(1, 0x11, 0x21);
    m_Materials.Add(2, 0x12, 0x22, 2450);
    m_Materials.Add(3, 0, 0);
    m_Materials.Get(3).loaded = false;
    // The wanted node is held by reference while nine more are taken, so the array must not move.
    // Five cases in three cache modes with ten nodes each make 150, well below 512.
    m_Queue.nodes.reserve(512);
    const struct
    {
        uint32_t type;
        uint16_t firstSubMesh, subMeshCount;
        int32_t transformType;
        uint32_t renderingLayerMask, layer;
        float lodFade;
        std::vector<int32_t> slots;
    } cases[] = {
        {1, 0, 0, 0, 1, 0, 0.0f, {}},                      // every value its default, no slots
        {5, 3, 2, 4, 0x80000001u, 31, 0.75f, {1}},         // statically batched, one slot
        {63, 65535, 1, -7, 0xFFFFFFFFu, 7, -0.5f, {2, 0, 1}}, // the widest values, slots of each sort
        {12, 1, 0, 1, 6, 3, 1.0f, {3, 2}},                 // a sub-mesh without batching, a missing material
        {7, 0, 0, 2, 2, 1, 0.25f, {3}},                    // one slot, its material missing
    };
    // A byte the fill leaves unwritten keeps the pattern, and no single expected value can equal
    // all three patterns, so it fails under at least two of them.
    const unsigned char patterns[] = {0x00, 0xA5, 0xFF};
    for (const auto& c : cases)
    {
        TransformInfoRenderer renderer(c.type);
        renderer.layer = c.layer;
        renderer.materials = c.slots;
        renderer.SetWorld(CountingMatrix(1.0f), AABB(Vector3f(1, 2, 3), Vector3f(4, 5, 6)));
        renderer.SetTransformInfo(CountingMatrix(-20.0f), c.transformType, AABB(Vector3f(7, 8, 9), Vector3f(10, 11, 12)));
        RendererData& data = renderer.Data();
        data.staticBatchFirstSubMesh = c.firstSubMesh;
        data.staticBatchSubMeshCount = c.subMeshCount;
        data.sortKey = 0x01020304u;
        data.sortingGroup = 0x05060708u;
        for (int i = 0; i < 4; ++i)
            data.lightmapTilingOffset[i] = 13.0f + float(i), data.lightmapTilingOffsetDynamic[i] = 17.0f + float(i);
        data.lightmapIndex = 21;
        data.lightmapIndexDynamic = 22;
        // The type is replaced along with a wide set of flag bits, so that a fill masking the word
        // would lose some of them.
        data.flags = (data.flags & ~kRendererTypeMask) | 0x7FFF0000u | c.type;
        data.renderingLayerMask = c.renderingLayerMask;
        data.rendererPriority = -23;
        // Without a cache; under one cache for every fill (the later fills find the slots
        // listed); under a cache of its own for each fill (none listed).
        for (const int cacheMode : {0, 1, 2})
        {
            const std::string label = std::to_string(c.type) + ", cache mode " + std::to_string(cacheMode);
            // Made in mode 1 alone and kept through the wanted fill and the nine others, so the
            // later fills meet IDs that are already listed.
            std::optional<RenderNodeMaterialCache> shared;
            if (cacheMode == 1)
                shared.emplace(Scratch());
            RenderNode& wanted = NewNode();
            {
                // The inner block ends this cache before the patterned fills begin, and each of
                // those then makes its own.
                std::optional<RenderNodeMaterialCache> own;
                if (cacheMode == 2)
                    own.emplace(Scratch());
                BaseRenderer::FillRenderNode(renderer, wanted, c.lodFade, c.layer);
                BaseRenderer::FillRenderNodeMaterialEntriesNoBuild(c.slots.data(), uint32_t(c.slots.size()), Scratch(), wanted);
            }
            for (const unsigned char pattern : patterns)
                for (int form = 0; form < 3; ++form)
                {
                    RenderNode& written = NewNode();
                    // The node stays in the queue, so the fill must replace this pattern
                    // completely: the clean-up at the end follows the node's pointers and counts.
                    std::memset(static_cast<void*>(&written), pattern, sizeof(RenderNode));
                    std::optional<RenderNodeMaterialCache> own;
                    if (cacheMode == 2)
                        own.emplace(Scratch());
                    if (form == 0)
                    {
                        BaseRenderer::FillWholeRenderNode(renderer, written, c.lodFade, c.layer);
                        BaseRenderer::FillRenderNodeMaterialEntriesNoBuild(c.slots.data(), uint32_t(c.slots.size()), Scratch(), written);
                    }
                    else if (form == 1)
                        BaseRenderer::FillWholeRenderNodeNoBuild(renderer, written, c.lodFade, c.layer, c.slots.data(), uint32_t(c.slots.size()), Scratch());
                    else
                        BaseRenderer::FillWholeRenderNodeNoBuild(renderer, written, c.lodFade, c.layer, Scratch());
                    const std::string where = label + ", pattern " + std::to_string(pattern) + ", form " + std::to_string(form);
                    ASSERT_EQ(wanted.materialCount, written.materialCount) << where;
                    // The addresses differ by design, but whether there is an array at all must
                    // agree, since a node without slots needs a null pointer and not the pattern.
                    ASSERT_EQ(wanted.materialEntries == nullptr, written.materialEntries == nullptr) << where;
                    for (int32_t m = 0; m < wanted.materialCount; ++m)
                    {
                        EXPECT_EQ(wanted.materialEntries[m].data, written.materialEntries[m].data) << where << ", slot " << m;
                        EXPECT_EQ(wanted.materialEntries[m].customRenderQueue, written.materialEntries[m].customRenderQueue) << where << ", slot " << m;
                    }
                    RenderNode a = wanted, w = written;
                    // Working on copies leaves the queue's nodes with their entry pointers, which
                    // the clean-up needs to release the references.
                    a.materialEntries = w.materialEntries = nullptr;
                    EXPECT_EQ(0, std::memcmp(&a, &w, sizeof(RenderNode))) << where;
                }
        }
    }
}

// The job's whole-node fills count the references the fill of the node and then of its
// entries counts, through a cache or without one, and reserve the entries where that
// fill does: on the current page while they fit the room left, else at the start of a
// new page.
TEST_F(BaseRendererTest, WholeNodeJobFillsCountReferencesAndReserveEntriesAsTheFillOfTheNodeThenItsEntries)
{
    m_Materials.Add(1, 0x11, 0x21);
    m_Materials.Add(2, 0x12, 0x22, 2450);
    m_Materials.Add(3, 0, 0);
    m_Materials.Get(3).loaded = false;
    struct Case
    {
        bool cached;
        std::vector<int32_t> listed; // filled first through the cache, so that it lists them
        std::vector<int32_t> slots;
        int32_t roomLeft; // on the page when the fill starts; -1: as the earlier fills left it
        bool onNewPage;
    };
    // One entry takes 16 bytes. Room for exactly 16 stays on the page, 8 or 0 moves to a new one,
    // and two entries fit in 32 but not in 16.
    const Case cases[] = {
        {true, {1}, {1}, -1, false},        // listed, a page with room
        {true, {1}, {1}, 16, false},        // listed, the room of one entry
        {true, {1}, {1}, 8, true},          // listed, less room than one entry
        {true, {1}, {1}, 0, true},          // listed, the page full
        {true, {2}, {1}, 16, false},        // not listed
        {true, {2}, {1}, 8, true},
        {true, {}, {3}, 0, true},           // a missing material, not listed
        {false, {}, {2}, 16, false},        // without a cache
        {false, {}, {2}, 0, true},
        {true, {1, 2}, {2, 1}, 16, true},   // two entries need 32 bytes
        {true, {1, 2}, {2, 1}, 32, false},
        {true, {1}, {}, 0, false},          // no slots, no entries
    };
    // Twelve cases in three forms take two nodes each, 72 in all, so references stay good
    // throughout.
    m_Queue.nodes.reserve(128);
    auto referenceCounts = [&]() {
        return std::vector<int>{m_Materials.Get(1).data->GetRefCount(), m_Materials.Get(2).data->GetRefCount(), m_Materials.GetDefault()->GetRefCount()};
    };
    for (const Case& c : cases)
    {
        NodeTestRenderer renderer(7);
        renderer.materials = c.slots;
        NodeTestRenderer lister(7);
        lister.materials = c.listed;
        std::vector<int> added[3];
        for (int form = 0; form < 3; ++form)
        {
            const std::string where = std::to_string(c.slots.size()) + " slots, " + std::to_string(c.listed.size()) + " listed, room " +
                                      std::to_string(c.roomLeft) + (c.cached ? "" : ", no cache") + ", form " + std::to_string(form);
            const std::vector<int> before = referenceCounts();
            {
                std::optional<RenderNodeMaterialCache> cache;
                if (c.cached)
                    cache.emplace(Scratch());
                BaseRenderer::FillRenderNodeMaterialEntriesNoBuild(lister, Scratch(), NewNode());
                if (c.roomLeft >= 0)
                {
                    // The room can be shrunk by reserving but not grown, so a page with too little
                    // left is replaced first. The subtraction below is unsigned and would wrap
                    // without this step.
                    if (Scratch().GetCapacity() - Scratch().GetUsed() < uint32_t(c.roomLeft))
                        Scratch().NewPage(PagedScratchBuffer::kDefaultPageSize);
                    // Uses up the rest of the page except the wanted room: with 100 bytes free and
                    // 16 wanted, it reserves 84.
                    Scratch().Reserve(Scratch().GetCapacity() - Scratch().GetUsed() - uint32_t(c.roomLeft));
                }
                // These three are read after the listing fill and the padding, so a change in them
                // comes from the fill under test.
                const unsigned char* page = static_cast<const unsigned char*>(Scratch().GetCurrentPage());
                const uint32_t used = Scratch().GetUsed();
                const uint32_t pages = m_Queue.pageAllocator.GetPageCount();
                RenderNode& node = NewNode();
                std::memset(static_cast<void*>(&node), 0xA5, sizeof(RenderNode));
                if (form == 0)
                {
                    BaseRenderer::FillWholeRenderNode(renderer, node, 0.5f, 3);
                    BaseRenderer::FillRenderNodeMaterialEntriesNoBuild(c.slots.data(), uint32_t(c.slots.size()), Scratch(), node);
                }
                else if (form == 1)
                    BaseRenderer::FillWholeRenderNodeNoBuild(renderer, node, 0.5f, 3, c.slots.data(), uint32_t(c.slots.size()), Scratch());
                else
                    BaseRenderer::FillWholeRenderNodeNoBuild(renderer, node, 0.5f, 3, Scratch());
                ASSERT_EQ(int32_t(c.slots.size()), node.materialCount) << where;
                if (c.slots.empty())
                    EXPECT_EQ(nullptr, node.materialEntries) << where;
                else if (c.onNewPage)
                {
                    EXPECT_NE(page, Scratch().GetCurrentPage()) << where;
                    // The entries must start the new page, which means the fill put nothing else
                    // there before them.
                    EXPECT_EQ(Scratch().GetCurrentPage(), static_cast<void*>(node.materialEntries)) << where;
                    EXPECT_EQ(pages + 1, m_Queue.pageAllocator.GetPageCount()) << where;
                }
                else
                {
                    // On the old page the entries start exactly where the used part ended, with no
                    // gap, and no page was added.
                    EXPECT_EQ(page + used, reinterpret_cast<const unsigned char*>(node.materialEntries)) << where;
                    EXPECT_EQ(pages, m_Queue.pageAllocator.GetPageCount()) << where;
                }
            }
            // The cache has ended by now, so the difference includes whatever it settles at its
            // end.
            const std::vector<int> after = referenceCounts();
            for (size_t i = 0; i < after.size(); ++i)
                added[form].push_back(after[i] - before[i]);
        }
        // The first form fills the node and then its entries, and serves as the measure for both
        // combined forms.
        EXPECT_EQ(added[0], added[1]) << c.slots.size() << " slots, " << c.listed.size() << " listed, room " << c.roomLeft;
        EXPECT_EQ(added[0], added[2]) << c.slots.size() << " slots, " << c.listed.size() << " listed, room " << c.roomLeft;
    }
}
