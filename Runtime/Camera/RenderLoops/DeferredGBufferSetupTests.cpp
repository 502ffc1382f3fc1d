#include "Runtime/Camera/RenderLoops/DeferredGBufferSetup.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/RenderScene/RenderNode.h"
#include "Runtime/Graphics/RenderScene/RenderSceneTestSupport.h"

namespace
{
alignas(8) char s_GBufferShaderStandIns[2][8];
Shader* GBufferForwardOnlyShader() { return reinterpret_cast<Shader*>(s_GBufferShaderStandIns[0]); }
Shader* GBufferDeferredShader() { return reinterpret_cast<Shader*>(s_GBufferShaderStandIns[1]); }
bool GBufferHasDeferredSubShader(const Shader* shader) { return shader == GBufferDeferredShader(); }

constexpr uint32_t kGBufferReceiveShadows = 1u << 8;

// Objects of one opaque list with their render nodes, one node per object.
struct GBufferObjectList
{
    dynamic_array<RenderObjectData> objects{kMemTempAlloc};
    std::vector<RenderNode> nodes;

    RenderNode& Add(uint32_t layer, float viewDepth = 5.0f)
    {
        RenderObjectData object = {};
        object.shader = GBufferDeferredShader();
        object.nodeIndex = uint32_t(nodes.size());
        object.viewDepth = viewDepth;
        object.distanceKey = -viewDepth;
        objects.push_back(object);
        RenderNode& node = nodes.emplace_back();
        node.layer = layer;
        node.worldAABB = AABB(Vector3f(0, 0, viewDepth), Vector3f(1, 1, 1));
        return node;
    }
    dynamic_array<uint32_t> Order() const
    {
        dynamic_array<uint32_t> order(kMemTempAlloc);
        for (uint32_t i = 0; i < objects.size(); ++i)
            order.push_back(i);
        return order;
    }
};

TEST(LayerStencilMap, OnlyTheLowestFourLayersGetBits)
{
    const struct
    {
        uint32_t mask;
        std::vector<int> bitsOfLayers; // layers 0..7
        int count;
    } cases[] = {
        {0b0000'0000, {-1, -1, -1, -1, -1, -1, -1, -1}, 0},
        {0b0000'0110, {-1, 3, 2, -1, -1, -1, -1, -1}, 2},
        {0b1111'1010, {-1, 3, -1, 2, 1, 0, -1, -1}, 6},
    };
    for (const auto& c : cases)
    {
        LayerStencilMap map;
        map.Build(c.mask);
        EXPECT_EQ(map.count, c.count) << c.mask;
        for (int layer = 0; layer < 8; ++layer)
            EXPECT_EQ(map.bits[layer], c.bitsOfLayers[size_t(layer)]) << c.mask << " layer " << layer;
    }
    LayerStencilMap map;
    map.Build(0b1111'1010);
    EXPECT_EQ(map.GetExcludedBits(0xFFFFFFFFu), 0u);
    EXPECT_EQ(map.GetExcludedBits(~0b0000'1000u), 1u << 2) << "layer 3 left out";
    EXPECT_EQ(map.GetExcludedBits(~0b1000'0000u), 0u) << "layer 7 has no bit";
}

TEST(DeferredGBuffer, StencilReferencesAndTheLightsExcludedLayers)
{
    LayerStencilMap map;
    map.Build(0b0100);
    const struct
    {
        uint32_t layer, probeMode;
        uint16_t lightmap;
        uint32_t expected;
    } cases[] = {
        {2, 0, 0xFFFF, 192 | 8},
        {2, 1, 0xFFFE, 192 | 8},
        {2, 0, 0xFFFD, 128 | 8}, // baked lightmap
        {1, 2, 0xFFFF, 128},     // probe lit, a layer without a bit
    };
    for (const auto& c : cases)
        EXPECT_EQ(GBufferStencilReference(map, c.layer, c.probeMode, c.lightmap), c.expected) << c.layer << " " << c.probeMode << " " << c.lightmap;

    const uint32_t masks[] = {0xFFFFFFFFu, 0, ~0b0110u, ~0b1000u};
    EXPECT_EQ(LayersExcludedByLights(masks, 4), 0b1110u);
    EXPECT_EQ(LayersExcludedByLights(masks, 2), 0u) << "a light of mask 0 leaves nothing out";
}

TEST(DeferredGBuffer, TheTargetsFollowHDRShadowmaskAndTheTenBitFormat)
{
    const struct
    {
        bool hdr;
        DeferredShadowmaskMode shadowmask;
        bool tenBit;
        std::vector<int> formats;
        int bound;
    } cases[] = {
        {false, kDeferredShadowmaskNone, true, {0, 0, 8, 8, -1}, 4},
        {false, kDeferredShadowmaskNone, false, {0, 0, 0, 0, -1}, 4},
        {true, kDeferredShadowmaskNone, true, {0, 0, 8, -1, -1}, 4},
        {true, kDeferredShadowmaskInGBuffer, true, {0, 0, 8, -1, 0}, 5},
        {false, kDeferredShadowmaskForward, true, {0, 0, 8, 8, -1}, 4},
    };
    for (const auto& c : cases)
    {
        GetGraphicsCaps().formatUsage[75] = c.tenBit ? 1u << kUsageRender : 0u;
        const GBufferLayout layout = ChooseGBufferLayout(c.hdr, c.shadowmask);
        EXPECT_EQ(std::vector<int>(layout.formats, layout.formats + 5), c.formats) << c.hdr << " " << c.shadowmask;
        EXPECT_EQ(layout.cameraTargetIsGBuffer3, c.hdr);
        EXPECT_EQ(layout.boundCount, c.bound) << c.hdr << " " << c.shadowmask;
    }
    GetGraphicsCaps() = GraphicsCaps();
    EXPECT_EQ(ChooseDeferredShadowmaskMode(true, 4), kDeferredShadowmaskForward);
    EXPECT_EQ(ChooseDeferredShadowmaskMode(true, 8), kDeferredShadowmaskInGBuffer);
    EXPECT_EQ(ChooseDeferredShadowmaskMode(false, 4), kDeferredShadowmaskNone);
}

// Which objects the G-buffer cannot take: no deferred pass, lightmapped or probe-lit under
// a subtractive main light, lightmapped when the shadowmask has no target of its own. An
// object is probe-lit by its probe mode in a scene with probes, whatever its probe usage.
TEST(DeferredGBuffer, ObjectsTheGBufferCannotTakeAreHandedBack)
{
    struct Object
    {
        Shader* shader;
        int16_t subShader;
        uint16_t lightmap;
        uint32_t probeUsage;
    };
    const Object objects[] = {
        {GBufferDeferredShader(), -1, 0xFFFF, 0},    // 0: G-buffer
        {GBufferForwardOnlyShader(), -1, 0xFFFF, 0}, // 1: no deferred subshader
        {GBufferForwardOnlyShader(), 0, 0xFFFF, 0},  // 2: its own subshader
        {GBufferDeferredShader(), -1, 3, 0},         // 3: lightmapped
        {GBufferDeferredShader(), -1, 0xFFFF, 2},    // 4: probe-lit
        {GBufferDeferredShader(), -1, 0xFFFE, 0},    // 5: realtime lightmap only
        {GBufferDeferredShader(), -1, 0xFFFF, 1},    // 6: blended probes
    };
    const struct
    {
        bool subtractive;
        DeferredShadowmaskMode shadowmask;
        std::vector<uint8_t> forward;
    } cases[] = {
        {false, kDeferredShadowmaskNone, {0, 1, 0, 0, 0, 0, 0}},
        {true, kDeferredShadowmaskNone, {0, 1, 0, 1, 1, 0, 1}},
        {false, kDeferredShadowmaskForward, {0, 1, 0, 1, 0, 1, 0}},
        {false, kDeferredShadowmaskInGBuffer, {0, 1, 0, 0, 0, 0, 0}},
    };
    for (const auto& c : cases)
    {
        GBufferObjectList list;
        for (const Object& o : objects)
        {
            RenderNode& node = list.Add(0);
            node.data.lightmapIndex = o.lightmap;
            node.data.SetLightProbeUsage(o.probeUsage);
            list.objects.back().shader = o.shader;
            list.objects.back().subShaderIndex = o.subShader;
        }
        dynamic_array<RenderObjectData> leftovers(kMemTempAlloc);
        GBufferSplitSettings settings;
        settings.hasDeferredSubShader = &GBufferHasDeferredSubShader;
        settings.mainLightSubtractive = c.subtractive;
        settings.shadowmask = c.shadowmask;
        const FixedLightProbeContext probes;
        settings.probes = &probes;
        GBufferSplit split;
        split.leftovers = &leftovers;
        PrepareGBufferObjects(list.objects, list.Order(), list.nodes.data(), settings, split);
        EXPECT_EQ(std::vector<uint8_t>(split.forward.begin(), split.forward.end()), c.forward) << c.subtractive << " " << c.shadowmask;
        size_t forwardCount = 0;
        for (uint8_t flag : c.forward)
            forwardCount += flag;
        EXPECT_EQ(leftovers.size(), forwardCount);
    }
}

TEST(DeferredGBuffer, OnlyLayersOfGBufferObjectsThatALightLeavesOutGetStencilBits)
{
    GBufferObjectList list;
    for (uint32_t layer : {9u, 1u, 2u, 3u, 4u, 5u, 6u})
        list.Add(layer);
    list.Add(7).data.lightmapIndex = 0; // forward under the subtractive light: no bit
    GBufferSplitSettings settings;
    settings.mainLightSubtractive = true;
    settings.excludedLayers = ~(1u << 1);
    settings.hasDeferredSubShader = &GBufferHasDeferredSubShader;
    GBufferSplit split;
    PrepareGBufferObjects(list.objects, list.Order(), list.nodes.data(), settings, split);
    EXPECT_EQ(split.layers.layerMask, (1u << 2) | (1u << 3) | (1u << 4) | (1u << 5) | (1u << 6) | (1u << 9));
    EXPECT_EQ(split.layers.bits[2], 3);
    EXPECT_EQ(split.layers.bits[5], 0);
    EXPECT_EQ(split.layers.bits[6], -1) << "a fifth layer";
    EXPECT_EQ(split.layers.bits[9], -1);
    EXPECT_EQ(split.layers.bits[1], -1) << "no light leaves it out";
    EXPECT_EQ(split.layers.bits[7], -1);
}

TEST(DeferredGBuffer, ReceiverBoundsGrowOnlyByReceiversWithinTheShadowDistance)
{
    GBufferObjectList list;
    list.Add(0, 12.0f).data.flags = kGBufferReceiveShadows;  // nearest point 11: in range
    list.Add(0, 30.0f).data.flags = kGBufferReceiveShadows;  // out of range
    list.Add(0, 2.0f);                                // does not receive
    GBufferSplitSettings settings;
    settings.hasDeferredSubShader = &GBufferHasDeferredSubShader;
    settings.shadowDistance = 11.0f;
    GBufferSplit split;
    PrepareGBufferObjects(list.objects, list.Order(), list.nodes.data(), settings, split);
    ASSERT_TRUE(InflateReceiverBounds(split));
    EXPECT_FLOAT_EQ(split.receiverMin.z, 10.99f);
    EXPECT_FLOAT_EQ(split.receiverMax.z, 13.01f);

    settings.shadowDistance = 1.0f;
    PrepareGBufferObjects(list.objects, list.Order(), list.nodes.data(), settings, split);
    EXPECT_FALSE(InflateReceiverBounds(split));
    EXPECT_TRUE(std::isinf(split.receiverMin.x) && split.receiverMin.x > 0) << "left at its start value";
}

// Receivers that carry custom bounds grow the receiver bounds by those instead of their
// own: all of them on the G-buffer path, only those handed back on the light pre-pass. A
// node flagged for custom bounds that has no extras to hold them grows them by its own.
TEST(DeferredGBuffer, ReceiversWithCustomBoundsGrowTheReceiverBoundsByThem)
{
    GBufferObjectList list;
    list.Add(0, 5.0f); // drawn into the G-buffer; own bounds z 4..6
    list.Add(0, 7.0f); // handed back; own bounds z 6..8
    list.Add(0, 3.0f); // extras without custom bounds: its own, x -1..1
    list.Add(0, 4.0f); // the flag without extras: its own, x -1..1
    for (RenderNode& node : list.nodes)
        node.data.flags = kGBufferReceiveShadows;
    RenderNodeExtras extras[3];
    extras[0].customBounds = AABB(Vector3f(-20, 0, 5), Vector3f(1, 1, 1));
    extras[1].customBounds = AABB(Vector3f(30, 0, 7), Vector3f(1, 1, 1));
    extras[2].customBounds = AABB(Vector3f(500, 0, 3), Vector3f(1, 1, 1)); // not set: never read
    for (size_t i = 0; i < 3; ++i)
    {
        list.nodes[i].extras = &extras[i];
        list.nodes[i].hasCustomBounds = i < 2;
    }
    list.nodes[3].hasCustomBounds = true;
    list.objects[1].shader = GBufferForwardOnlyShader();
    list.objects[1].subShaderIndex = -1;
    const struct
    {
        bool onlyLeftovers;
        float minX, maxX;
    } cases[] = {{false, -21.0f, 31.0f}, {true, -1.0f, 31.0f}};
    for (const auto& c : cases)
    {
        GBufferSplitSettings settings;
        settings.hasDeferredSubShader = &GBufferHasDeferredSubShader;
        settings.shadowDistance = 100.0f;
        settings.customBoundsOnlyForLeftovers = c.onlyLeftovers;
        GBufferSplit split;
        PrepareGBufferObjects(list.objects, list.Order(), list.nodes.data(), settings, split);
        EXPECT_FLOAT_EQ(split.receiverMin.x, c.minX) << c.onlyLeftovers;
        EXPECT_FLOAT_EQ(split.receiverMax.x, c.maxX) << c.onlyLeftovers;
        EXPECT_FLOAT_EQ(split.receiverMin.z, 2.0f) << c.onlyLeftovers;
        EXPECT_FLOAT_EQ(split.receiverMax.z, 8.0f) << c.onlyLeftovers;
    }
}

TEST(DeferredGBuffer, TheSortGroupsStaticBatchesAndLightmapsAndSettlesTiesByIndex)
{
    GBufferObjectList list;
    list.Add(0, 4.0f).data.lightmapIndex = 2;            // 0
    list.Add(0, 3.0f).data.lightmapIndex = 1;            // 1
    list.Add(0, 8.0f).data.staticBatchSubMeshCount = 1;  // 2: statically batched first
    list.Add(0, 6.0f).data.lightmapIndex = 1;            // 3: same lightmap as 1, nearer first
    list.Add(0, 6.0f).data.lightmapIndex = 1;            // 4: a full tie with 3
    list.objects[0].renderQueue = 1000;                  // a lower queue than every other
    for (size_t i = 1; i < list.objects.size(); ++i)
        list.objects[i].renderQueue = 2000;
    dynamic_array<uint32_t> order(kMemTempAlloc);
    SortDeferredObjects(list.objects, list.nodes.data(), false, order);
    EXPECT_EQ(std::vector<uint32_t>(order.begin(), order.end()), (std::vector<uint32_t>{0, 2, 1, 3, 4}));
}

// Objects alike in every key but the nodes' tie-break word: the deferred order keeps the
// index order, the light pre-pass's puts the larger word first; a nearer object still
// goes before a farther one whatever its word, and equal words fall back to the index.
TEST(DeferredGBuffer, TheLightPrePassOrderBreaksDistanceTiesByTheNodesWordThenByIndex)
{
    GBufferObjectList list;
    list.Add(0, 5.0f).reservedHalf = 1;  // 0
    list.Add(0, 5.0f).reservedHalf = 7;  // 1
    list.Add(0, 5.0f).reservedHalf = 7;  // 2: a full tie with 1
    list.Add(0, 2.0f).reservedHalf = 0;  // 3: nearer than all
    list.Add(0, 5.0f).reservedHalf = 3;  // 4
    const struct
    {
        bool nodeTieBreak;
        std::vector<uint32_t> order;
    } cases[] = {
        {false, {3, 0, 1, 2, 4}},
        {true, {3, 1, 2, 4, 0}},
    };
    for (const auto& c : cases)
    {
        dynamic_array<uint32_t> order(kMemTempAlloc);
        SortDeferredObjects(list.objects, list.nodes.data(), false, order, c.nodeTieBreak);
        EXPECT_EQ(std::vector<uint32_t>(order.begin(), order.end()), c.order) << c.nodeTieBreak;
    }
}
} // namespace
