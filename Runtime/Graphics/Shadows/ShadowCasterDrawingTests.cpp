/*
 * Checks shadow caster drawing in three steps: the bits of the sort key, the radix sort, and the
 * draw walk with its state changes. The key and sort tests call their functions directly on
 * hand-made nodes and items. The drawing tests build a job header with one node, one entry and one
 * range per caster, draw it through a logging device, and compare the statistics, the applied
 * passes and the recorded bias and cull modes.
 */
#include "Runtime/Graphics/Shadows/ShadowCasterDrawing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "Runtime/Camera/CameraRenderTestFixture.h"
#include "Runtime/Graphics/Shadows/ShadowTestSupport.h"

namespace
{
// The rendering camera at the origin looking down -z, near 1, far 101.
Matrix4x4f DrawingCameraWorldToClip()
{
    return MakeShadowTestCamera(Vector3f(0, 0, 0), 60, 1.0f, 101.0f, 50).worldToClip;
}

// Box and transform share the same centre, because the depth is taken from the box and the
// mirroring from the matrix.
RenderNode CasterNode(const Vector3f& center)
{
    RenderNode node;
    node.worldAABB = AABB(center, Vector3f(0.5f, 0.5f, 0.5f));
    node.localToWorld.SetTranslate(center);
    node.rendererType = 1;
    return node;
}

// Each case masks out one field of the key and compares only that, so the other fields of a node
// need no particular value.
TEST(ShadowCasterSortKeys, KeysCarryDepthSubMeshKindMirroringMaterialAndTwoSidedness)
{
    SharedMaterialData material;
    material.shadowCasterKey = 0x12345;
    struct Case
    {
        const char* what;
        RenderNode node;
        int subMesh;
        uint64_t mask;
        uint64_t expected;
    };
    // Between the camera and its near plane z / w is below 0.
    RenderNode behind = CasterNode(Vector3f(0, 0, -0.5f));
    RenderNode beyond = CasterNode(Vector3f(0, 0, -500));
    RenderNode batched = CasterNode(Vector3f(0, 0, -20));
    batched.data.staticBatchSubMeshCount = 3;
    // The entry of this case has sub-mesh 5, yet the low 24 bits must read 12: the batch's first
    // sub-mesh takes the depth bits and the sub-mesh bits stay 0.
    batched.firstSubMesh = 12;
    RenderNode mirroredByType = CasterNode(Vector3f(0, 0, 10));
    mirroredByType.transformType = 4;
    RenderNode mirroredByMatrix = CasterNode(Vector3f(0, 0, 10));
    // Leaves transformType alone, so only the negative determinant of the matrix can report this
    // node as mirrored.
    mirroredByMatrix.localToWorld.SetScale(Vector3f(-1, 1, 1));
    RenderNode twoSided = CasterNode(Vector3f(0, 0, 10));
    twoSided.data.flags = 2u << 6;
    RenderNode kind = CasterNode(Vector3f(0, 0, 10));
    // One bit pattern wider than the field: 0x1ABCD cut to 15 bits is 0x2BCD, so the excess must
    // not spill into the mirrored bit above.
    kind.rendererType = 0x1ABCD;
    const Case cases[] = {
        {"z / w below 0: depth 0", behind, 0x1F7, 0xFFFF, 0},
        {"beyond the far plane", beyond, 0, 0xFFFF, 16383},
        {"static batch: its first sub-mesh, no sub-mesh bits", batched, 5, 0xFFFFFF, 12},
        {"sub-mesh low bits", behind, 0x1F7, 0xFF0000, 0xF70000},
        {"mirrored by its accumulated type", mirroredByType, 0, kShadowKeyMirroredBit, kShadowKeyMirroredBit},
        {"mirrored by its world matrix", mirroredByMatrix, 0, kShadowKeyMirroredBit, kShadowKeyMirroredBit},
        {"not mirrored", behind, 0, kShadowKeyMirroredBit, 0},
        {"two-sided", twoSided, 0, kShadowKeyTwoSidedBit | (1ull << 62), kShadowKeyTwoSidedBit},
        {"renderer kind", kind, 0, 0x7FFFull << 24, uint64_t(0x2BCD) << 24},
        {"material key", behind, 0, 0x3FFFFFull << 40, uint64_t(0x12345) << 40},
    };
    for (const Case& c : cases)
    {
        const ShadowCasterEntry entry{c.subMesh, 0, nullptr, &material};
        // Node 0 with the entries from 0 up to but not including 1, so exactly one item is written
        // and a single item is enough room.
        const ShadowCasterRange range{0, 0, 1};
        ShadowCasterSortItem item;
        size_t count = 0;
        BuildShadowCasterSortKeys(range, &c.node, &entry, DrawingCameraWorldToClip(), count, &item);
        ASSERT_EQ(count, 1u);
        EXPECT_EQ(item.key & c.mask, c.expected) << c.what;
    }
}

TEST(ShadowCasterSortKeys, DepthRisesFromNearToFar)
{
    const Matrix4x4f worldToClip = DrawingCameraWorldToClip();
    uint64_t last = 0;
    // The values start above 0 and must rise strictly. Perspective depth squeezes far distances
    // together, so -50 and -100 also show that the key still tells them apart there.
    for (float z : {-2.0f, -10.0f, -50.0f, -100.0f})
    {
        const RenderNode node = CasterNode(Vector3f(0, 0, z));
        const ShadowCasterEntry entry{0, 0, nullptr, nullptr};
        ShadowCasterSortItem item;
        size_t count = 0;
        BuildShadowCasterSortKeys(ShadowCasterRange{0, 0, 1}, &node, &entry, worldToClip, count, &item);
        EXPECT_GT(item.key & 0xFFFF, last) << z;
        last = item.key & 0xFFFF;
    }
}

TEST(ShadowCasterSort, ItemsComeOutAscendingWithEveryItemKept)
{
    struct Case
    {
        size_t count;
        uint64_t varyingBits; // the key bits that differ between items
    };
    // The sizes cover nothing to sort, one item, a pair and long lists. Varying only some bits
    // leaves whole bytes equal, which the sort skips; 0 makes all keys equal, so no byte needs a
    // pass.
    const Case cases[] = {{0, ~0ull}, {1, ~0ull}, {2, ~0ull}, {65, 0xFFFF}, {1000, ~0ull}, {1000, 0x3FFFull | (1ull << 39) | (0xFull << 40) | (1ull << 63)}, {500, 0}};
    // A fixed seed gives the same keys on every run, so a failure can be repeated.
    std::mt19937_64 random(1234);
    for (const Case& c : cases)
    {
        std::vector<ShadowCasterSortItem> items(c.count), scratch(c.count);
        // The two indices of an item always add up to the count. An item whose parts were mixed
        // with another's would break that sum.
        for (size_t i = 0; i < c.count; ++i)
            items[i] = ShadowCasterSortItem{(random() & c.varyingBits) | (0x5Aull << 24 & ~c.varyingBits), uint32_t(i), uint32_t(c.count - i)};
        std::vector<ShadowCasterSortItem> expected = items;
        // Neither sort promises an order for equal keys, so only the keys are compared with this
        // reference, not the indices.
        std::sort(expected.begin(), expected.end(), [](const ShadowCasterSortItem& a, const ShadowCasterSortItem& b) { return a.key < b.key; });
        SortShadowCasterItems(items.data(), items.size(), scratch.data());
        for (size_t i = 0; i < c.count; ++i)
            ASSERT_EQ(items[i].key, expected[i].key) << c.count << " item " << i;
        std::vector<uint32_t> nodes;
        for (const ShadowCasterSortItem& item : items)
        {
            EXPECT_EQ(item.nodeIndex + item.entryIndex, uint32_t(c.count)) << "items move whole";
            nodes.push_back(item.nodeIndex);
        }
        // After sorting, the node indices must read 0, 1, 2 and so on; a lost or doubled item
        // would break the sequence.
        std::sort(nodes.begin(), nodes.end());
        for (size_t i = 0; i < c.count; ++i)
            ASSERT_EQ(nodes[i], uint32_t(i)) << "every item is kept once";
    }
}

// Drawing casters through the batcher with the test material queries: each material's
// shader has a shadow caster pass, and every applied pass records the bias in force.
class ShadowCasterDrawingTest : public CameraRenderTest
{
protected:
    void SetUp() override
    {
        CameraRenderTest::SetUp();
        SetGfxDevice(&logging);
        materials.loopShaders[CasterShader()] = TestLoopShader::Forward({8});
        mesh = new SharedMaterialData();
        other = new SharedMaterialData();
        materials.loopMaterials[mesh].shader = CasterShader();
        materials.loopMaterials[other].shader = CasterShader();
        // A material key of its own puts this material in another group than mesh, even though
        // both use the same shader.
        other->shadowCasterKey = 7;
        // Runs when a pass is applied, which in the drawing comes after the bias has been written,
        // so it records the normal bias that the caster is drawn with.
        materials.onApply = [this](const ShaderPassContext&, int) {
            const float* bias = logging.GetBuiltinParams().vectors[GetBuiltinVectorSlots().lightShadowBias];
            appliedNormalBias.push_back(bias[2]);
        };
        const int slot = GetBuiltinVectorSlots().lightShadowBias;
        float* bias = logging.GetBuiltinParams().vectors[slot];
        bias[0] = 0.1f;
        bias[1] = 1.0f;
        // A normal bias other than 0 is needed here, or switching it off for particles could not
        // be seen.
        bias[2] = 0.5f;
        bias[3] = 0.0f;
    }
    void TearDown() override
    {
        // The header's entries point at the two materials, so it is released before they are
        // deleted. It is null when a test built none.
        if (header != nullptr)
            header->Release();
        SetGfxDevice(&device);
        delete mesh;
        delete other;
        CameraRenderTest::TearDown();
    }
    // A made-up address that serves as the shader's key in the material queries. There is no
    // object behind it, so nothing may read through it.
    static Shader* CasterShader() { return reinterpret_cast<Shader*>(uintptr_t(0x4000)); }
    // One node per caster (material, renderer type, z, two-sided).
    struct Caster
    {
        SharedMaterialData* material;
        uint32_t rendererType;
        float z;
        bool twoSided = false;
    };
    // Overwrites the header pointer without releasing the old one, so a test that builds twice has
    // to release the first header itself.
    void Build(const std::vector<Caster>& casters)
    {
        header = NuvroNew<ShadowMapJobHeader>(kMemTempJobAlloc, nullptr, nullptr, MakeShadowTestCamera(Vector3f(0, 0, 0), 60, 1.0f, 101.0f, 50), MinMaxAABB());
        header->queue.nodes.resize(casters.size());
        header->queue.filledCount = uint32_t(casters.size());
        for (size_t i = 0; i < casters.size(); ++i)
        {
            RenderNode& node = header->queue.nodes[i];
            node = CasterNode(Vector3f(0, 0, casters[i].z));
            // The low six bits carry the type that decides on normal bias, and the value above
            // them is 2 for two-sided and 1 for one-sided. The key's renderer kind stays at 1 from
            // CasterNode.
            node.data.flags = casters[i].rendererType | (casters[i].twoSided ? 2u << 6 : 1u << 6);
            header->casterEntries.push_back(ShadowCasterEntry{0, 0, CasterShader(), casters[i].material});
            header->casterRanges.push_back(ShadowCasterRange{int32_t(i), int32_t(i), int32_t(i + 1)});
            // A mask of 1 puts every range in pass 0, the pass that Draw asks for.
            header->rangePassMasks.push_back(1);
        }
    }
    ShadowCasterDrawStats Draw()
    {
        ShadowCasterDrawShare share{header->casterRanges.data(), header->rangePassMasks.data(), int32_t(header->casterRanges.size()), nullptr, 0};
        ShadowCasterDrawStats stats;
        DrawShadowCasters(logging, 0, *header, passContext, share, true, &stats);
        return stats;
    }

    ShadowLoggingDevice logging;
    SharedMaterialData* mesh = nullptr;
    SharedMaterialData* other = nullptr;
    ShadowMapJobHeader* header = nullptr;
    std::vector<float> appliedNormalBias;
};

TEST_F(ShadowCasterDrawingTest, CastersDifferingOnlyInDepthShareOneBatchStart)
{
    Build({{mesh, 1, -5}, {mesh, 1, -50}, {mesh, 1, -20}});
    // The casters are drawn in the order -5, -20, -50, but depth lies in the bits that do not
    // count as state, so one applied pass serves all three.
    const ShadowCasterDrawStats stats = Draw();
    EXPECT_EQ(stats.items, 3u);
    EXPECT_EQ(stats.flushes, 1u) << "only the first item starts a batch";
    EXPECT_EQ(materials.appliedPasses.size(), 1u);
}

TEST_F(ShadowCasterDrawingTest, AParticleCasterBetweenMeshesSwitchesTheNormalBiasOffAndOn)
{
    // Same material and kind word: depth alone orders them, the particle system in between.
    Build({{mesh, 1, -5}, {mesh, 7, -20}, {mesh, 1, -50}});
    for (RenderNode& node : header->queue.nodes)
        node.rendererType = 1;
    const ShadowCasterDrawStats stats = Draw();
    // Type 7 draws without normal bias. Neither neighbour shares that state, so each step in the
    // walk starts a new group and applies the pass again.
    EXPECT_EQ(stats.flushes, 3u) << "the first item, then the switch to and from the particle caster";
    EXPECT_EQ(appliedNormalBias, (std::vector<float>{0.5f, 0.0f, 0.5f}));
    const float* bias = logging.GetBuiltinParams().vectors[GetBuiltinVectorSlots().lightShadowBias];
    EXPECT_EQ(bias[2], 0.5f) << "the full bias is back for the next pass";
}

TEST_F(ShadowCasterDrawingTest, TwoSidedCastersForceCullingOffUntilTheNextOneSidedOne)
{
    // Two-sided casters sort last.
    Build({{mesh, 1, -5, true}, {other, 1, -5, false}});
    Draw();
    // The one-sided caster is drawn first and needs no call, as nothing is forced at the start.
    // The -1 comes from the reset at the end of the drawing.
    EXPECT_EQ(logging.cullModes, (std::vector<int>{0, -1})) << "off for the two-sided caster, no forcing after it";
    logging.cullModes.clear();
    header->Release();
    header = nullptr;
    Build({{mesh, 1, -5, false}, {other, 1, -5, false}, {mesh, 1, -6, true}});
    Draw();
    EXPECT_EQ(logging.cullModes, (std::vector<int>{0, -1}));
}

TEST_F(ShadowCasterDrawingTest, MoreThanTheStackBufferHoldsComesFromTheAllocator)
{
    // Tries both sides of the limit: 124 items still fit the stack buffer and 125 do not.
    for (size_t count : {kShadowCasterStackItems, kShadowCasterStackItems + 1})
    {
        if (header != nullptr)
            header->Release();
        header = nullptr;
        // Identical casters give identical keys, so the count is the only thing that varies
        // between the two runs.
        std::vector<Caster> casters(count, Caster{mesh, 1, -5, false});
        Build(casters);
        const ShadowCasterDrawStats stats = Draw();
        EXPECT_EQ(stats.items, count);
        EXPECT_EQ(stats.heapItems, count > kShadowCasterStackItems) << count;
    }
}

TEST_F(ShadowCasterDrawingTest, OnlyRangesOfThePassAreDrawn)
{
    Build({{mesh, 1, -5}, {mesh, 1, -6}, {mesh, 1, -7}});
    // Mask 2 means pass 1 only, 3 means both passes and 1 means pass 0 only. Drawing pass 1
    // therefore takes the first two ranges and leaves out the third.
    header->rangePassMasks[0] = 2;
    header->rangePassMasks[1] = 3;
    header->rangePassMasks[2] = 1;
    // Built by hand because the Draw helper is tied to pass 0.
    ShadowCasterDrawShare share{header->casterRanges.data(), header->rangePassMasks.data(), 3, nullptr, 0};
    ShadowCasterDrawStats stats;
    DrawShadowCasters(logging, 1, *header, passContext, share, true, &stats);
    EXPECT_EQ(stats.items, 2u) << "ranges whose mask has bit 1";
    EXPECT_FALSE(logging.IsScissorEnabled());
    float bias = 0, slope = 0;
    // The drawing sets both depth bias values to 1 while it runs, so reading 0 here shows that
    // they were reset.
    logging.GetGlobalDepthBias(bias, slope);
    EXPECT_EQ(bias, 0.0f) << "the depth bias is put back";
}
} // namespace
