/*
 * Checks the culling filters on small hand-made scenes and compares the surviving indices, in
 * order, with lists worked out by hand or by the one-node rules. Helpers build the nodes, boxes
 * and a six-plane volume, and two more serve as renderer hooks for the shadow caster filters. An
 * IndexList works on storage owned by the test, so range filters start from a count of 0 and
 * in-place filters from an array already filled with candidates. Several boxes sit 0.1 either side
 * of a limit, so testing the centre instead of the box, or the reverse, changes a result.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/Camera/ShadowCullData.h"
#include "Runtime/Geometry/Intersection.h"

namespace
{
// Holds the values the two hooks below hand back, so a test gives a renderer a lightmap index or a
// local box by plain assignment.
class CullingTestRenderer : public SceneRenderer
{
public:
    void RefreshSceneState() override {}
    void SetSceneHandle(int32_t) override {}
    // 0xFFFF counts as not lightmapped: the candidate test keeps a renderer with this default even
    // when lightmapped casters are skipped.
    uint16_t lightmapIndex = 0xFFFF;
    bool hasLocalBounds = false;
    AABB localBox;
    Matrix4x4f localToWorld = Matrix4x4f(Matrix4x4f::IdentityTag());
};

// Shared by the nodes of most tests, which need little more than a non-null renderer. Tests that
// need other values make their own, so this one keeps its defaults.
CullingTestRenderer g_CullingRenderer;

// Sets flags as a whole, so every bit outside the shadow mode starts at zero. Callers may OR
// further bits in afterwards, but assigning flags again would lose the mode.
SceneNode MakeCullingNode(uint32_t layer = 0, uint32_t shadowMode = kShadowCastingOn, SceneRenderer* renderer = &g_CullingRenderer)
{
    SceneNode node;
    node.renderer = renderer;
    node.sceneHandle = 1;
    node.layer = layer;
    node.flags = shadowMode << kSceneNodeShadowModeShift;
    return node;
}

// The second argument is the half size: the box at z = -20.4 spans -20.9 to -19.9. The limits in
// the tests below depend on that 0.5.
AABB UnitBoxAt(float x, float y, float z)
{
    return AABB(Vector3f(x, y, z), Vector3f(0.5f, 0.5f, 0.5f));
}

// A box of planes |x| <= 10, |y| <= 10, -100 <= z <= -1 (far plane last), like a camera's.
CullingParameters MakeBoxCullingParameters()
{
    CullingParameters p;
    // A point is inside where dot(normal, point) + distance >= 0, so this plane keeps x + 10 >= 0,
    // that is x >= -10.
    p.cullingPlanes[0] = Plane(Vector3f(1, 0, 0), 10);
    p.cullingPlanes[1] = Plane(Vector3f(-1, 0, 0), 10);
    p.cullingPlanes[2] = Plane(Vector3f(0, 1, 0), 10);
    p.cullingPlanes[3] = Plane(Vector3f(0, -1, 0), 10);
    // Keeps -z - 1 >= 0, that is z <= -1: the view looks down negative z.
    p.cullingPlanes[4] = Plane(Vector3f(0, 0, -1), -1);
    p.cullingPlanes[5] = Plane(Vector3f(0, 0, 1), 100);
    p.cullingPlaneCount = 6;
    return p;
}

// Copies only the first count entries; whatever a filter left in the storage behind them is not
// compared.
std::vector<int32_t> ListContents(const IndexList& list)
{
    return std::vector<int32_t>(list.indices, list.indices + list.count);
}

uint16_t CullingTestLightmapIndex(const SceneRenderer& renderer)
{
    // The cast holds only while every node given to a filter with this hook has a
    // CullingTestRenderer.
    return static_cast<const CullingTestRenderer&>(renderer).lightmapIndex;
}

bool CullingTestLocalBounds(const SceneRenderer& renderer, AABB& box, Matrix4x4f& localToWorld)
{
    const CullingTestRenderer& r = static_cast<const CullingTestRenderer&>(renderer);
    // Both outputs are written even when the result is false, so the caller has to go by the
    // return value.
    box = r.localBox;
    localToWorld = r.localToWorld;
    return r.hasLocalBounds;
}
} // namespace

TEST(SceneCulling, IsNodeVisibleChecksMasksPresenceRemovalAndLOD)
{
    const uint8_t activeMasks[4] = {0, 0, 0b0100, 0};
    // Slot 0 is empty and slot 1 holds four groups, so "inactive LOD level" comes out false only
    // if slot 1 is read; an empty slot would leave the node visible.
    const LODVisibility lod[2] = {{nullptr, 0}, {activeMasks, 4}};
    struct Case
    {
        const char* name;
        uint32_t layer;
        uint32_t cullingMask;
        uint64_t nodeScene;
        bool hasRenderer;
        uint32_t extraFlags;
        uint32_t lodGroup;
        uint8_t lodMask;
        bool visible;
    };
    // Layers wrap at 32: 35 & 31 = 3, and 0x8 is bit 3. Group 2 has the active mask 0b0100, which
    // meets 0b0110 but not 0b0001. Group 9 lies past the four masks, so its node stays visible.
    const Case cases[] = {
        {"plain node", 3, 0xFFFFFFFFu, 1, true, 0, 0, 0, true},
        {"layer 31, bit 31 clear", 31, 0x7FFFFFFFu, 1, true, 0, 0, 0, false},
        {"layer 35 reads bit 3", 35, 0x8u, 1, true, 0, 0, 0, true},
        {"scene masks disjoint", 0, 0xFFFFFFFFu, 2, true, 0, 0, 0, false},
        {"empty slot", 0, 0xFFFFFFFFu, 1, false, 0, 0, 0, false},
        {"pending removal", 0, 0xFFFFFFFFu, 1, true, kSceneNodePendingRemoval, 0, 0, false},
        {"no LOD group ignores the mask", 0, 0xFFFFFFFFu, 1, true, 0, 0, 0x0, true},
        {"active LOD level", 0, 0xFFFFFFFFu, 1, true, 0, 2, 0b0110, true},
        {"inactive LOD level", 0, 0xFFFFFFFFu, 1, true, 0, 2, 0b0001, false},
        {"a group beyond the slot's LOD data", 0, 0xFFFFFFFFu, 1, true, 0, 9, 0b0001, true},
    };
    for (const Case& c : cases)
    {
        SceneNode node = MakeCullingNode(c.layer, kShadowCastingOn, c.hasRenderer ? &g_CullingRenderer : nullptr);
        node.sceneHandle = c.nodeScene;
        // The group index goes into the low bits of flags unshifted, beside the shadow mode; 0
        // means no group.
        node.flags |= c.extraFlags | c.lodGroup;
        node.lodMask = c.lodMask;
        node.lodClear = 1;
        CullingParameters p;
        p.cullingMask = c.cullingMask;
        p.sceneMask = 1;
        p.lodVisibilityCount = 2;
        // Cases without a group pass a null array while lodVisibilityCount stays 2, so the array
        // must not be read for group 0.
        EXPECT_EQ(IsNodeVisible(node, p, c.lodGroup != 0 ? lod : nullptr), c.visible) << c.name;
    }
}

TEST(SceneCulling, CullNodeRangeByPlanesLeavesListAloneWithoutPlanesOrWithUnknownMode)
{
    std::vector<SceneNode> nodes(3, MakeCullingNode());
    std::vector<AABB> bounds(3, UnitBoxAt(0, 0, -5));
    // Mode 0 runs with no planes, while mode 3 keeps all six but lies past the known modes 0 to 2.
    for (int mode : {0, 3})
    {
        CullingParameters p = MakeBoxCullingParameters();
        p.layerCullMode = mode;
        if (mode == 0)
            p.cullingPlaneCount = 0;
        // The list covers two of the three slots: clearing it would change its contents, and
        // appending would overwrite the 9.
        int32_t storage[3] = {7, 8, 9};
        IndexList list(storage, 2);
        CullNodeRangeByPlanes(list, p, nullptr, nodes.data(), bounds.data(), 0, 3);
        EXPECT_EQ(ListContents(list), (std::vector<int32_t>{7, 8})) << mode;
        EXPECT_EQ(storage[2], 9);
    }
}

TEST(SceneCulling, FivePlanesUseTheFifthPlaneInTheSecondBlock)
{
    CullingParameters p = MakeBoxCullingParameters();
    p.cullingPlaneCount = 5; // no far plane
    std::vector<SceneNode> nodes(3, MakeCullingNode());
    // The box at z = -500 survives because the far plane is not counted. The one at z = 2 spans
    // 1.5 to 2.5 and fails only the fifth plane, z <= -1; the one at x = 20 already fails in the
    // first block.
    const std::vector<AABB> bounds = {UnitBoxAt(0, 0, -500), UnitBoxAt(0, 0, 2), UnitBoxAt(20, 0, -5)};
    int32_t storage[3];
    IndexList list(storage, 0);
    CullNodeRangeByPlanes(list, p, nullptr, nodes.data(), bounds.data(), 0, 3);
    EXPECT_EQ(ListContents(list), (std::vector<int32_t>{0}));

    PlaneBlock blocks[2];
    // Five planes round up to two blocks of four, hence 8. The spare lanes repeat the fifth plane,
    // which rejects nothing it would not reject already, so each lane has its normal z of -1.
    ASSERT_EQ(PrepareOptimizedPlanes(p.cullingPlanes, 5, blocks), 8);
    for (int lane = 0; lane < 4; ++lane)
        EXPECT_EQ(blocks[1].normalZ[lane], -1.0f);
}

// Every specialised loop must answer exactly as the one-node-at-a-time rules do.
TEST(SceneCulling, CullNodeRangeByPlanesMatchesTheScalarRulesForEveryPlaneCountAndMode)
{
    // The fixed seed repeats the same scene on every run of a build, so a mismatch can be
    // reproduced. Another standard library may draw other values from these distributions.
    std::mt19937 random(1234);
    std::uniform_real_distribution<float> position(-60.0f, 60.0f), extent(0.0f, 4.0f), unit(-1.0f, 1.0f);
    const int nodeCount = 400;
    std::vector<SceneNode> nodes;
    std::vector<AABB> bounds;
    for (int i = 0; i < nodeCount; ++i)
    {
        nodes.push_back(MakeCullingNode(static_cast<uint32_t>(i % 32)));
        bounds.push_back(AABB(Vector3f(position(random), position(random), position(random)), Vector3f(extent(random), extent(random), extent(random))));
    }
    CullingParameters p;
    // The normals are not unit length, which does no harm here because both sides of the
    // comparison use the same planes. Distances run from -10 to 50, so most planes keep the origin
    // inside.
    for (int i = 0; i < kMaxCullingPlanes; ++i)
        p.cullingPlanes[i] = Plane(Vector3f(unit(random), unit(random), unit(random)), 30.0f * unit(random) + 20.0f);
    // Every fourth layer gets 0 and the others 2 to 62, so both the zero case and real limits
    // occur within the scene.
    for (int layer = 0; layer < kCullingLayerCount; ++layer)
        p.layerCullDistances[layer] = layer % 4 == 0 ? 0.0f : 2.0f * static_cast<float>(layer);
    // Clears layer 0, so nodes 32, 64 and so on must fall to the mask whatever the planes say.
    p.cullingMask = 0xFFFFFFFEu;
    for (int planeCount = 1; planeCount <= kMaxCullingPlanes; ++planeCount)
        for (int mode = 0; mode <= 2; ++mode)
        {
            p.cullingPlaneCount = planeCount;
            p.layerCullMode = mode;
            std::vector<int32_t> expected;
            // Starting at 10 shows that the list holds indices into the node array, not offsets
            // from the start of the range.
            for (int32_t i = 10; i < nodeCount; ++i)
                if (IsNodeVisibleInLayerRange(nodes[i], bounds[i], p, nullptr) && TestPlanesAABBCount(bounds[i], p.cullingPlanes, planeCount))
                    expected.push_back(i);
            std::vector<int32_t> storage(nodeCount);
            IndexList list(storage.data(), 0);
            CullNodeRangeByPlanes(list, p, nullptr, nodes.data(), bounds.data(), 10, nodeCount);
            EXPECT_EQ(ListContents(list), expected) << planeCount << " planes, mode " << mode;
        }
}

// A count above the planes the parameters hold culls by the planes they hold and reads or
// writes nothing past them.
TEST(SceneCulling, AnIndexListCulledByMorePlanesThanTheParametersHoldUsesTheirPlanes)
{
    CullingParameters p = MakeBoxCullingParameters();
    // Fills the slots behind the six real planes with a copy of the first, so culling by all of
    // them still gives the same volume.
    for (int i = p.cullingPlaneCount; i < kMaxCullingPlanes; ++i)
        p.cullingPlanes[i] = p.cullingPlanes[0];
    const std::vector<AABB> bounds = {UnitBoxAt(0, 0, -5), UnitBoxAt(0, 0, 2), UnitBoxAt(20, 0, -5), UnitBoxAt(0, 0, -6)};
    std::vector<std::vector<int32_t>> kept;
    // The first count is the largest valid one and gives the baseline that the two larger counts
    // must match.
    for (int count : {kMaxCullingPlanes, kMaxCullingPlanes + 2, 1000})
    {
        p.cullingPlaneCount = count;
        int32_t storage[4] = {0, 1, 2, 3};
        IndexList list(storage, 4);
        FrustumCullIndexList(p, bounds.data(), list);
        kept.push_back(ListContents(list));
    }
    EXPECT_EQ(kept[0], (std::vector<int32_t>{0, 3}));
    EXPECT_EQ(kept[1], kept[0]);
    EXPECT_EQ(kept[2], kept[0]);
}

TEST(SceneCulling, LayerCullDistancesByMode)
{
    CullingParameters p = MakeBoxCullingParameters();
    p.cullingPosition = Vector3f(0, 0, 0);
    p.layerCullDistances[1] = 10.0f;
    // Zero means no limit only in spherical mode. In planar mode it is the plane z >= 0: the box
    // at 0.4 reaches down to -0.1 and up to 0.9 and passes, while the one at -0.6 ends at -0.1 and
    // fails.
    p.layerCullDistances[2] = 0.0f;
    // Planar: the far plane's normal with the layer value as distance (z >= -20).
    p.layerCullDistances[3] = 20.0f;
    struct Case
    {
        int mode;
        uint32_t layer;
        float z;
        bool passes;
    };
    // With the limit z >= -20, the box at -20.4 ends at -19.9 and passes, while the one at -20.6
    // ends at -20.1 and fails.
    const Case cases[] = {
        {kLayerCullSpherical, 1, -9.0f, true},
        {kLayerCullSpherical, 1, -11.0f, false},
        {kLayerCullSpherical, 2, -1.0e6f, true},
        {kLayerCullPlanar, 3, -20.4f, true},
        {kLayerCullPlanar, 3, -20.6f, false},
        {kLayerCullPlanar, 2, 0.4f, true},
        {kLayerCullPlanar, 2, -0.6f, false},
        {kLayerCullNone, 1, -1.0e6f, true},
    };
    for (const Case& c : cases)
    {
        p.layerCullMode = c.mode;
        const SceneNode node = MakeCullingNode(c.layer);
        const AABB box = UnitBoxAt(0, 0, c.z);
        EXPECT_EQ(PassesLayerCullDistance(node, box, p), c.passes) << c.mode << " layer " << c.layer << " z " << c.z;
        // The list filter must agree with the single-node rule, so the same case runs again as a
        // list of one.
        int32_t index = 0;
        IndexList list(&index, 1);
        CullIndexListByLayerDistance(p, &node, &box, list);
        EXPECT_EQ(list.count, c.passes ? 1 : 0);
    }
}

TEST(SceneCulling, ShadowsOnlyRenderersAreCastersButNeverSeenByTheCamera)
{
    const std::vector<SceneNode> nodes = {MakeCullingNode(0, kShadowCastingOff), MakeCullingNode(0, kShadowCastingShadowsOnly),
                                          MakeCullingNode(0, kShadowCastingOn), MakeCullingNode(0, kShadowCastingTwoSided)};
    const std::vector<AABB> bounds(4, UnitBoxAt(0, 0, -5));
    CullingParameters p = MakeBoxCullingParameters();
    int32_t storage[4];
    IndexList camera(storage, 0);
    CullNodeRangeByMasks(p, nodes.data(), 0, 4, camera);
    EXPECT_EQ(ListContents(camera), (std::vector<int32_t>{0, 2, 3}));

    // This filter compacts in place, so its list starts with all four candidates instead of empty.
    int32_t all[4] = {0, 1, 2, 3};
    IndexList occluded(all, 4);
    CullCameraIndexList(p, nodes.data(), bounds.data(), occluded);
    EXPECT_EQ(ListContents(occluded), (std::vector<int32_t>{0, 2, 3}));

    // No layer distances and a full caster mask leave the shadow mode as the only thing that can
    // drop a node.
    ShadowCullData data;
    ShadowCasterCullingInfo info;
    info.shadowCullData = &data;
    int32_t casterStorage[4] = {0, 1, 2, 3};
    IndexList casters(casterStorage, 4);
    CullShadowCasterCandidates(casters, nodes.data(), bounds.data(), info);
    EXPECT_EQ(ListContents(casters), (std::vector<int32_t>{1, 2, 3}));
}

TEST(SceneCulling, SplitDynamicOccludeesKeepsOrderInBothLists)
{
    std::vector<SceneNode> nodes(6, MakeCullingNode());
    nodes[1].dynamicOccludee = 1;
    nodes[4].dynamicOccludee = 1;
    // Index 2 is missing here because others already holds it: the result {2, 0, 3, 5} shows that
    // the split appends and keeps earlier entries.
    int32_t storage[5] = {0, 1, 3, 4, 5};
    IndexList list(storage, 5);
    int32_t otherStorage[8] = {2};
    IndexList others(otherStorage, 1);
    SplitDynamicOccludees(nodes.data(), list, others);
    EXPECT_EQ(ListContents(list), (std::vector<int32_t>{1, 4}));
    EXPECT_EQ(ListContents(others), (std::vector<int32_t>{2, 0, 3, 5}));
}

TEST(SceneCulling, IndexListBoundsAreTheUnionOfTheListedBoxes)
{
    const std::vector<AABB> bounds = {UnitBoxAt(0, 0, 0), UnitBoxAt(100, 100, 100), AABB(Vector3f(4, -2, 1), Vector3f(1, 2, 3))};
    const float inf = std::numeric_limits<float>::infinity();
    IndexList empty;
    // The inverted box is the neutral start of a union: taking in any box gives exactly that box.
    EXPECT_EQ(CalculateIndexListBounds(bounds.data(), empty), MinMaxAABB(Vector3f(inf, inf, inf), Vector3f(-inf, -inf, -inf)));
    // Box 1 at 100 is left out and must not widen the result. Box 2 spans (3, -4, -2) to (5, 0,
    // 4), and box 0 adds the -0.5 in x and the 0.5 in y.
    int32_t storage[2] = {2, 0};
    EXPECT_EQ(CalculateIndexListBounds(bounds.data(), IndexList(storage, 2)), MinMaxAABB(Vector3f(-0.5f, -4, -2), Vector3f(5, 0.5f, 4)));
}

TEST(SceneCulling, ShadowCasterCandidateRules)
{
    ShadowCullData data;
    data.cameraPosition = Vector3f(0, 0, 0);
    data.cullingPlanes[5] = Plane(Vector3f(0, 0, 1), 100);
    data.layerDistanceBase = 0.0f;
    float shadowDistances[kCullingLayerCount] = {};
    shadowDistances[2] = 10.0f;
    CullingTestRenderer lightmapped;
    lightmapped.lightmapIndex = 3;
    struct Case
    {
        const char* name;
        uint32_t layer;
        SceneRenderer* renderer;
        uint8_t skipLightmapped;
        uint32_t casterMask;
        uint8_t spherical;
        float z;
        bool candidate;
    };
    // The sphere measures to the box centre: at -10.1 the near face is at -9.6, within 10, yet the
    // caster is dropped. The plane z >= -10 tests the box, so -10.4, ending at -9.9, still passes.
    const Case cases[] = {
        {"lightmapped, not skipped", 0, &lightmapped, 0, 0xFFFFFFFFu, 0, -5, true},
        {"lightmapped, skipped", 0, &lightmapped, 1, 0xFFFFFFFFu, 0, -5, false},
        {"unlightmapped, skipped", 0, &g_CullingRenderer, 1, 0xFFFFFFFFu, 0, -5, true},
        {"caster mask clear", 2, &g_CullingRenderer, 0, ~0x4u, 0, -5, false},
        {"no layer distance", 0, &g_CullingRenderer, 0, 0xFFFFFFFFu, 1, -1.0e6f, true},
        {"within the sphere", 2, &g_CullingRenderer, 0, 0xFFFFFFFFu, 1, -9.9f, true},
        {"beyond the sphere", 2, &g_CullingRenderer, 0, 0xFFFFFFFFu, 1, -10.1f, false},
        {"before the plane", 2, &g_CullingRenderer, 0, 0xFFFFFFFFu, 0, -10.4f, true},
        {"beyond the plane", 2, &g_CullingRenderer, 0, 0xFFFFFFFFu, 0, -10.6f, false},
    };
    for (const Case& c : cases)
    {
        data.layerCullSpherical = c.spherical;
        ShadowCasterCullingInfo info;
        info.shadowCullData = &data;
        info.layerShadowDistances = shadowDistances;
        info.casterMask = c.casterMask;
        info.skipLightmappedCasters = c.skipLightmapped;
        // Without this hook no renderer counts as lightmapped, and the "lightmapped, skipped" row
        // would be kept.
        info.renderers.getLightmapIndex = CullingTestLightmapIndex;
        EXPECT_EQ(IsShadowCasterCandidate(info, MakeCullingNode(c.layer, kShadowCastingOn, c.renderer), UnitBoxAt(0, 0, c.z)), c.candidate) << c.name;
    }
}

TEST(SceneCulling, CasterSphereAndOrientedPlaneRefinement)
{
    ShadowCullData data;
    ShadowCasterCullingInfo info;
    info.shadowCullData = &data;
    info.renderers.getLocalBounds = CullingTestLocalBounds;

    // The sphere must be strictly closer than its radius.
    const std::vector<SceneNode> nodes(2, MakeCullingNode());
    // The nearest faces are at x = 2.0 and 1.9 for a radius of 2, so the first box only touches
    // the sphere and is dropped.
    const std::vector<AABB> bounds = {UnitBoxAt(2.5f, 0, 0), UnitBoxAt(2.4f, 0, 0)};
    int32_t storage[2] = {0, 1};
    IndexList list(storage, 2);
    CullShadowCastersBySphere(list, nodes.data(), bounds.data(), info, Vector3f(0, 0, 0), 2.0f);
    EXPECT_EQ(ListContents(list), (std::vector<int32_t>{1}));

    // A thin diagonal rod just outside a diagonal plane: its world box reaches across the
    // plane, the rod itself does not.
    CullingTestRenderer rod;
    rod.localBox = AABB(Vector3f(0, 0, 0), Vector3f(5.0f, 0.1f, 0.1f));
    const float c = std::sqrt(0.5f);
    // Column by column, the rod's long axis turns to (c, c, 0) and its thin y axis to (-c, c, 0),
    // which is the normal of the plane under test.
    const float rotation[16] = {c, c, 0, 0, -c, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    rod.localToWorld = Matrix4x4f(rotation);
    AABB rodWorld;
    TransformAABBSlow(rod.localBox, rod.localToWorld, rodWorld);
    Plane planes[6];
    // Moves every plane 1000 away, so only plane 0, replaced below, can reject the rod.
    for (int i = 0; i < 6; ++i)
        planes[i] = Plane(MakeBoxCullingParameters().cullingPlanes[i].normal, 1000.0f);
    // Needs a reach of 1 along (-c, c, 0). The world box has half sizes of about 3.6 in x and y
    // and reaches 5.1, so it passes; the rod itself reaches only 0.1.
    planes[0] = Plane(Vector3f(-c, c, 0), -1.0f);
    const std::vector<SceneNode> rodNodes(1, MakeCullingNode(0, kShadowCastingOn, &rod));
    for (bool refine : {false, true})
    {
        // The node points at rod, so the change takes effect without rebuilding it. The hook stays
        // installed in both runs and only its answer differs.
        rod.hasLocalBounds = refine;
        int32_t index = 0;
        IndexList rodList(&index, 1);
        CullShadowCastersByPlanes(rodList, rodNodes.data(), &rodWorld, info, planes);
        EXPECT_EQ(rodList.count, refine ? 0 : 1);
    }
}

TEST(SceneCulling, ShadowRangeIsTheFarPlaneOrTheSphere)
{
    ShadowCullData data;
    data.cullingPlanes[5] = Plane(Vector3f(0, 0, 1), 50);
    data.shadowRangeCenter = Vector3f(0, 0, -10);
    data.shadowRangeRadius = 5.0f;
    // The squared radius is a separate field and has to be kept in step with the radius by hand.
    data.shadowRangeRadiusSqr = 25.0f;
    struct Case
    {
        uint8_t useSphere;
        AABB box;
        bool inside;
    };
    // The plane z >= -50 ignores x, so the box at x = 100 is inside. The sphere reaches z = -15
    // and tests the nearest point: -15.4 ends at -14.9, inside, and -15.6 at -15.1, outside.
    const Case cases[] = {
        {0, UnitBoxAt(100, 0, -50.4f), true},
        {0, UnitBoxAt(0, 0, -50.6f), false},
        {1, UnitBoxAt(0, 0, -14), true},
        {1, UnitBoxAt(0, 0, -15.4f), true},
        {1, UnitBoxAt(0, 0, -15.6f), false},
        {1, UnitBoxAt(100, 0, -10), false},
    };
    for (const Case& c : cases)
    {
        data.shadowRangeUseSphere = c.useSphere;
        EXPECT_EQ(IsInsideShadowRange(data, c.box), c.inside) << int(c.useSphere) << " z " << c.box.m_Center.z;
    }
}
