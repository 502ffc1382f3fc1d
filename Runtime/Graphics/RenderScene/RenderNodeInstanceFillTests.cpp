/*
 * Fills a byte buffer from hand-made render nodes and checks the values that land at the offsets
 * the layout gives. The fixture owns the node queue, the slots and the destination; a test sets up
 * nodes and a layout, has Source build the slots, and the fill has finished when the call returns.
 * The destination starts as 0xEE bytes, so the tests can also show what the fill left alone.
 */
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "Platform/Base/Half.h"
#include "Runtime/2D/SpriteRendererNodeData.h"
#include "Runtime/GfxDevice/BuiltinInstancedArrays.h"
#include "Runtime/GfxDevice/GfxDeviceTestFixture.h"
#include "Runtime/GfxDevice/InstanceBufferFill.h"
#include "Runtime/GfxDevice/InstancingLayout.h"
#include "Runtime/GfxDevice/InstancingTestSupport.h"
#include "Runtime/GfxDevice/TestGpuPropertyValues.h"
#include "Runtime/Graphics/RenderScene/RenderNode.h"
#include "Runtime/Graphics/RenderScene/RenderNodeInstanceFill.h"
#include "Runtime/Logging/LogCapture.h"

namespace
{
// Only its address matters: a node counts as a sprite when its draw routine is the registered one.
void DrawSprite(const RenderNodeQueue&, uint32_t, uint32_t, int) {}

class RenderNodeFillTest : public GfxDeviceTest
{
protected:
    void SetUp() override
    {
        GfxDeviceTest::SetUp();
        TestPropertyNames::Install();
        InitFloatToHalfTable();
        upload.assign(4096, 0xEE);
        uploads[0] = upload.data();
    }
    void TearDown() override
    {
        // The routine is global state that the sprite test sets; left in place it would carry over
        // into later tests.
        SpriteRendererDrawRoutine() = nullptr;
        GfxDeviceTest::TearDown();
    }
    // One slot per instance: node i, sub-mesh 0.
    RenderNodeInstanceSource Source(size_t count)
    {
        // The zero fill also gives the sub-mesh index in bytes 4 to 7 of each slot; the loop then
        // writes just the node index, so node 1's lands at byte 16.
        slots.assign(count * 16, 0);
        for (uint32_t i = 0; i < count; ++i)
            std::memcpy(slots.data() + i * 16, &i, 4);
        RenderNodeInstanceSource source;
        // The source points into the fixture's vector, which the next call of Source reassigns and
        // may move: use one source at a time.
        source.slots = slots.data();
        source.nodes = &queue;
        return source;
    }
    float FloatAt(size_t offset) const
    {
        float value;
        std::memcpy(&value, upload.data() + offset, 4);
        return value;
    }

    RenderNodeQueue queue;
    std::vector<uint8_t> slots, upload;
    void* uploads[1] = {};
};
}

TEST_F(RenderNodeFillTest, NodeDataGivesTheBuiltins)
{
    queue.nodes.resize(2);
    // The sign is dropped, and the second float is the fade in sixteenths, rounded down: 0.3 * 16
    // = 4.8 gives 4 / 16 = 0.25. A full fade of 1.0 is expected as 15 / 16 = 0.9375, not 1.
    queue.nodes[0].lodFade = -0.3f;
    queue.nodes[1].lodFade = 1.0f;
    // Needs both its highest and its lowest bit: converted to a float number instead of copied as
    // bits, it would round to 0x80000000.
    queue.nodes[0].renderingLayerMask = 0x80000001u;
    for (RenderNode& node : queue.nodes)
        node.localToWorld.SetIdentity();
    // Element 12 is the x translation, at byte 12 * 4 = 48 of the matrix; the inverse has -4 in
    // the same place.
    queue.nodes[1].localToWorld.m_Data[12] = 4.0f;
    InstancingLayout layout;
    layout.properties.push_back(TestInstancedProperty("nuvro_RenderingLayer", 0, kInstancedFloat32, 1, 0, 160, kInstancedRenderingLayer));
    layout.properties.push_back(TestInstancedProperty("nuvro_LODFade", 1, kInstancedFloat32, 2, 4, 160, kInstancedLODFade));
    layout.properties.push_back(TestInstancedProperty("nuvro_ObjectToWorldArray", 2, kInstancedFloat32, 16, 16, 160, kInstancedObjectToWorld));
    layout.properties.push_back(TestInstancedProperty("nuvro_WorldToObjectArray", 2, kInstancedFloat32, 16, 80, 160, kInstancedWorldToObject));
    // Object-to-world takes bytes 16 to 79 and world-to-object starts at 80, so the two form one
    // block, flagged by the bit of its first member.
    layout.mergedGroupMask = 1u << kInstancedObjectToWorld;
    FillInstanceBufferFromRenderNodes(layout, uploads, 0, 2, nullptr, Source(2));
    uint32_t layer = 0;
    std::memcpy(&layer, upload.data(), 4);
    EXPECT_EQ(layer, 0x80000001u) << "the mask's bits, unchanged";
    EXPECT_FLOAT_EQ(FloatAt(4), 0.3f);
    EXPECT_EQ(FloatAt(8), 0.25f);
    EXPECT_EQ(FloatAt(160 + 4), 1.0f);
    EXPECT_EQ(FloatAt(160 + 8), 0.9375f);
    EXPECT_EQ(FloatAt(160 + 16 + 48), 4.0f);
    EXPECT_EQ(FloatAt(160 + 80 + 48), -4.0f);
}

// With 16-bit properties the fill is expected to log each of these four by name and write no byte
// at all.
TEST_F(RenderNodeFillTest, HalfLayoutsLeaveTheNodeBuiltinsUnhandled)
{
    queue.nodes.resize(1);
    InstancingLayout layout;
    layout.properties.push_back(TestInstancedProperty("nuvro_LODFade", 1, kInstancedFloat16, 2, 0, 64, kInstancedLODFade));
    layout.properties.push_back(TestInstancedProperty("nuvro_RenderingLayer", 0, kInstancedFloat16, 1, 4, 64, kInstancedRenderingLayer));
    layout.properties.push_back(TestInstancedProperty("nuvro_LightmapST", 1, kInstancedFloat16, 4, 8, 64, kInstancedLightmapST));
    layout.properties.push_back(TestInstancedProperty("nuvro_ObjectToWorldArray", 2, kInstancedFloat16, 16, 16, 64, kInstancedObjectToWorld));
    LogCapture capture;
    FillInstanceBufferFromRenderNodes(layout, uploads, 0, 1, nullptr, Source(1));
    for (const char* name : {"nuvro_LODFade", "nuvro_RenderingLayer", "nuvro_LightmapST", "nuvro_ObjectToWorldArray"})
        EXPECT_TRUE(capture.Contains(std::string("Instancing: Unhandled property '") + name + "'. Values are undefined.")) << name;
    EXPECT_TRUE(std::all_of(upload.begin(), upload.end(), [](uint8_t b) { return b == 0xEE; }));
}

TEST_F(RenderNodeFillTest, SpriteValuesOnlyForSpriteNodes)
{
    // Must be registered before the fill, since node 0 is recognised by comparing against it.
    SpriteRendererDrawRoutine() = &DrawSprite;
    SpriteRendererNodeData sprite;
    // A flip is stored as a factor: -1 for the flipped x, 1 for y, which keeps its default.
    sprite.flipX = 1;
    sprite.color[0] = 0.5f;
    queue.nodes.resize(2);
    queue.nodes[0].draw = &DrawSprite;
    queue.nodes[0].rendererData = &sprite;
    queue.nodes[1].instanceID = 77; // not a sprite
    InstancingLayout layout;
    layout.properties.push_back(TestInstancedProperty("nuvro_SpriteFlipArray", 1, kInstancedFloat32, 2, 0, 32, kInstancedSpriteFlip));
    layout.properties.push_back(TestInstancedProperty("nuvro_SpriteRendererColorArray", 1, kInstancedFloat32, 4, 8, 32, kInstancedSpriteColor));
    layout.mergedGroupMask = 1u << kInstancedSpriteFlip;
    FillInstanceBufferFromRenderNodes(layout, uploads, 0, 2, nullptr, Source(2));
    EXPECT_EQ(FloatAt(0), -1.0f);
    EXPECT_EQ(FloatAt(4), 1.0f);
    EXPECT_EQ(FloatAt(8), 0.5f) << "the merged block holds flip then colour";
    EXPECT_EQ(upload[32], 0xEE) << "the second node is no sprite: passed over";

    // A chunk whose first node is no sprite writes nothing and says so with its id.
    LogCapture capture;
    std::vector<uint8_t> before = upload;
    RenderNodeInstanceSource source = Source(2);
    // Instance 1 is now the chunk's first, so its values would go to the start of the upload, not
    // to byte 32; comparing the whole buffer covers both places.
    FillInstanceBufferFromRenderNodes(layout, uploads, 1, 1, nullptr, source);
    ASSERT_EQ(capture.Records().size(), 1u);
    EXPECT_EQ(capture.Records()[0].instanceID, 77);
    EXPECT_EQ(upload, before);
}

TEST_F(RenderNodeFillTest, OrdinaryValuesComeFromEachNodesSheet)
{
    TestGpuPropertyValues a, b, other, fallback;
    a.Set(Id("_Tint"), 1, {1, 1, 1, 1});
    b.Set(Id("_Tint"), 1, {2, 2, 2, 2});
    // The value 9 occurs in no sheet, so reading it back proves that the fall-back was used.
    fallback.Set(Id("_Tint"), 1, {9, 9, 9, 9});
    queue.nodes.resize(4);
    queue.nodes[0].customProperties = {&a, 5};
    // Shares the number 5 with node 0 but has its own sheet: the fill may treat both as one run,
    // yet must read each value from the node's own sheet.
    queue.nodes[1].customProperties = {&b, 5};
    queue.nodes[2].customProperties = {&other, 6}; // holds other properties: a new run, found in the fall-back
    // A node without a sheet takes the fall-back too, at byte 3 * 16 = 48.
    queue.nodes[3].customProperties = {nullptr, 0};
    InstancingLayout layout;
    layout.properties.push_back(TestInstancedProperty("_Tint", 1, kInstancedFloat32, 4, 0, 16));
    FillInstanceBufferFromRenderNodes(layout, uploads, 0, 4, &fallback, Source(4));
    EXPECT_EQ(FloatAt(0), 1.0f);
    EXPECT_EQ(FloatAt(16), 2.0f);
    EXPECT_EQ(FloatAt(32), 9.0f);
    EXPECT_EQ(FloatAt(48), 9.0f);
}
