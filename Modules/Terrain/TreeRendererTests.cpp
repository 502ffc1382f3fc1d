/*
 * Exercises TreeRenderer end to end: trees and prototypes are written into a TreeDatabase, a
 * renderer is built on it, and the tests read back what it classified, queued and drew. Beyond the
 * fade end trees become billboards, either in a near batch or in a mesh kept per partition leaf;
 * closer ones go to the mesh list, and LOD group trees get cull entries of their own. Three
 * fixtures build on each other: plain billboards, prototypes with a mesh prefab, and prototypes
 * with an LOD group and wind. Prototypes and prefabs must be in the database before the renderer
 * is constructed, and later additions count only after RebuildTrees. Colour space, camera lists
 * and wind are global hooks which each fixture sets and clears again.
 */
#include "Modules/Terrain/Public/TreeRenderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "Modules/Terrain/Public/DetailRenderer.h"
#include "Modules/Terrain/Public/SpeedTreeLocalWind.h"
#include "Modules/Terrain/Public/SpeedTreeWindAsset.h"
#include "Modules/Terrain/Public/Tree.h"
#include "Modules/Terrain/Public/ImposterRenderTexture.h"
#include "Modules/Terrain/Public/TreeDatabase.h"
#include "Modules/Terrain/Public/TreeInstancePool.h"
#include "Modules/Terrain/Public/TreeInstanceRenderers.h"
#include "Modules/Terrain/Public/TreeLODGroupRegistry.h"
#include "Modules/Terrain/PatchDrawTestSupport.h"
#include "Modules/Terrain/TerrainTestFixture.h"
#include "Runtime/Camera/RenderLoops/ForwardShaderRenderLoop.h"
#include "Runtime/Camera/RenderLoops/RenderNodeBatcher.h"
#include "Runtime/Camera/TestCameraMaterialQueries.h"
#include "Runtime/Graphics/BillboardAsset.h"
#include "Runtime/Graphics/BillboardRenderer.h"
#include "Runtime/Graphics/LODGroup.h"
#include "Runtime/Graphics/RenderScene/IntermediateRendererList.h"
#include "Runtime/Interfaces/TestWind.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Memory/PageAllocator.h"
#include "Runtime/SerializedValues/ActiveColorSpace.h"
#include "Runtime/Shaders/ShaderPassContext.h"

namespace
{
// Read by the lambda that SetUp installs. That lambda captures nothing, so the value has to live
// outside the fixture. 0 leaves tree colours as stored and 1 makes the billboard builder convert
// them to linear; SetUp puts it back to 0 so one test's choice does not reach the next.
int s_TreeColorSpace = 0;
// CameraAt stamps this ID on the camera and Queued looks the draws up under it, so both must use
// the same value or the queue appears empty.
constexpr int32_t kTreeCameraID = 91;

// Base of the other two fixtures. It owns the database, the per-camera draw lists and the
// recording device, so they outlive a renderer that a test makes as a local.
class TreeRendererTest : public TerrainCameraTest
{
protected:
    // The base set-up runs first, then the hooks are pointed at this fixture's members. They must
    // be in place before a test constructs its renderer or calls Render.
    void SetUp() override
    {
        TerrainCameraTest::SetUp();
        SetCameraIntermediateRenderers(&m_Lists);
        s_TreeColorSpace = 0;
        SetManagerInContext(kPlayerSettings, m_Mapper);
        SetActiveColorSpaceReader([](const Object*) { return s_TreeColorSpace; });
    }
    // The global hooks hold pointers to this fixture's members, so they are set to null before the
    // members are destroyed. The lists are emptied while still registered, and the base is torn
    // down last.
    void TearDown() override
    {
        m_Lists.RemoveAll();
        SetCameraIntermediateRenderers(nullptr);
        SetActiveColorSpaceReader(nullptr);
        SetManagerInContext(kPlayerSettings, nullptr);
        TerrainCameraTest::TearDown();
    }
    // Hands out the device whose draws and sharedSheets the tests read, so what a render node
    // draws or applies can be checked afterwards.
    RecordingGfxDevice& ShaderDevice() override { return m_DrawDevice; }
    // Passing false leaves out the billboard shader, which forces the renderer onto its Diffuse
    // fallback. Diffuse is made in both cases.
    void MakeTreeShaders(bool billboard = true)
    {
        if (billboard)
            MakeParsedShader("Hidden/TerrainEngine/BillboardTree", nullptr, {}, {{"_MainTex", 4}});
        MakeParsedShader("Diffuse", nullptr, {}, {{"_MainTex", 4}});
    }
    // One mesh prototype 10 high (a 2 × 10 × 2 box standing on its base), 2 wide.
    void AddPrototype(int32_t kind = kTreePrototypeMesh)
    {
        TreePrototypeRecord& record = m_Trees.GetPrototypeRecords().emplace_back();
        record.kind = kind;
        record.boundsCenter = Vector3f(0, 5, 0);
        record.boundsExtents = Vector3f(1, 5, 1);
        record.treeHeight = 10.0f;
        record.treeVisibleHeight = 10.0f;
        record.treeWidth = 2.0f;
        // Width over height, 2 / 10 = 0.2. The record is filled by hand, so this has to change
        // together with the width, the height and the bounds above, since the expected vertices
        // and boxes in the tests are worked out from them.
        record.treeAspectRatio = 0.2f;
    }
    // An instance at world (x, 0, z) on the terrain of kSize at kPosition.
    void AddTree(float x, float z, int32_t prototype = 0, ColorRGBA32 color = ColorRGBA32(255, 255, 255, 255))
    {
        TreeInstance& tree = m_Trees.GetTreeInstances().emplace_back();
        // Instance positions are fractions of the terrain. World x = 10 is stored as (10 + 500) /
        // 1000 = 0.51, and the renderer turns it back into 0.51 × 1000 - 500 = 10.
        tree.position = Vector3f((x - kPosition.x) / kSize.x, 0.0f, (z - kPosition.z) / kSize.z);
        tree.widthScale = 1.0f;
        tree.heightScale = 1.0f;
        tree.color = color;
        tree.lightmapColor = ColorRGBA32(255, 255, 255, 255);
        // An index into the prototype records. Nothing checks it here, so the matching
        // AddPrototype call has to be made as well.
        tree.index = prototype;
    }
    // The camera stands at height 1 and gets no culling planes, so nothing is out of view unless a
    // test adds planes itself.
    TreeRenderCamera CameraAt(float x, float z)
    {
        TreeRenderCamera camera;
        camera.cameraInstanceID = kTreeCameraID;
        camera.position = Vector3f(x, 1, z);
        return camera;
    }
    IntermediateRendererList* Queued() { return m_Lists.Find(kTreeCameraID); }
    // A camera without a list counts as zero, so a test can expect an empty queue without caring
    // whether a list was ever made.
    size_t QueuedCount()
    {
        IntermediateRendererList* list = Queued();
        return list != nullptr ? list->GetCount() : 0;
    }
    // Both casts are unchecked. Entry i must exist and must be a patch draw, so tests assert
    // QueuedCount before calling this; Queued may be null otherwise.
    DetailPatchDraw* QueuedDraw(size_t i) { return static_cast<DetailPatchDraw*>(static_cast<BaseRenderer*>(Queued()->nodes[i].renderer)); }
    // A missing property comes back as four times -1, a value no test here expects. A property
    // that was not set therefore fails the comparison instead of reading a bad index.
    static Vector4f SheetVector(const ShaderPropertySheet& sheet, const char* name)
    {
        const int index = sheet.FindVectorIndex(GetPropertyNameID(name));
        return index >= 0 ? sheet.GetVector(index) : Vector4f(-1, -1, -1, -1);
    }
    // Reads the buffer as 16-bit indices whatever the mesh's format is. The test for wide indices
    // reads the buffer itself for that reason.
    static std::vector<uint16_t> Indices(const Mesh& mesh)
    {
        const uint16_t* data = reinterpret_cast<const uint16_t*>(mesh.GetSharedMeshData().m_IndexBuffer.data());
        return std::vector<uint16_t>(data, data + mesh.GetSharedMeshData().GetIndexCount());
    }
    // Collects leaves depth first, left before right. A null node is accepted, so the children can
    // be passed on without a check.
    static void Leaves(const TreeBillboardNode* node, std::vector<const TreeBillboardNode*>& out)
    {
        if (node == nullptr)
            return;
        if (node->IsLeaf())
            out.push_back(node);
        Leaves(node->left.get(), out);
        Leaves(node->right.get(), out);
    }
    // Call this last in a test. Instance renderers are constructed with a pointer to a record's
    // material list, so nothing should be drawn once the lists are emptied.
    void TearDownTrees()
    {
        for (TreePrototypeRecord& record : m_Trees.GetPrototypeRecords())
            record.materials.clear();
    }

    // With the position below, the terrain spans -500 to 500 in x and z. A tree's world x is then
    // simply its distance from a camera at the origin when z is 0.
    static inline const Vector3f kSize = Vector3f(1000, 100, 1000);
    static inline const Vector3f kPosition = Vector3f(-500, 0, -500);
    // Renderers are built on this object and read it again on a rebuild, which is why tests can
    // add a tree after construction and then call RebuildTrees.
    TreeDatabase m_Trees;
    CameraIntermediateRenderers m_Lists;
    PatchDrawDevice m_DrawDevice;
};
} // namespace

// Covers an empty database and one holding a single invalid prototype with a tree on it. In both
// cases the accessors return null and Render must still be callable, queueing nothing.
TEST_F(TreeRendererTest, WithoutADrawablePrototypeNothingIsMadeOrDrawn)
{
    MakeTreeShaders();
    for (bool withInvalidPrototype : {false, true})
    {
        // The database is shared by both rounds, and trees refer to prototypes by index, so the
        // two lists are cleared together.
        m_Trees.GetPrototypeRecords().clear();
        m_Trees.GetTreeInstances().clear();
        if (withInvalidPrototype)
        {
            AddPrototype(kTreePrototypeInvalid);
            AddTree(0, 0);
        }
        TreeRenderer renderer(m_Trees, kSize, kPosition);
        EXPECT_TRUE(renderer.IsEmpty());
        EXPECT_EQ(renderer.GetImposterTexture(), nullptr);
        EXPECT_EQ(renderer.GetBillboardMaterial(), nullptr);
        EXPECT_EQ(renderer.GetBillboardTree(), nullptr);
        EXPECT_EQ(renderer.GetLODGroupRegistry(), nullptr);
        renderer.Render(CameraAt(0, 0), {}, 0, false, ~0ull, 500, 50, 5);
        EXPECT_EQ(QueuedCount(), 0u) << withInvalidPrototype;
    }
}

// The fallback must still give a usable material. The error is logged once without the billboard
// shader and not at all once the shader exists.
TEST_F(TreeRendererTest, AMissingBillboardShaderFallsBackToDiffuseWithAnError)
{
    AddPrototype();
    AddTree(0, 0);
    MakeTreeShaders(false);
    // The missing case has to come first: the shader is added between the rounds and not removed
    // again.
    for (bool present : {false, true})
    {
        if (present)
            MakeParsedShader("Hidden/TerrainEngine/BillboardTree", nullptr, {}, {{"_MainTex", 4}});
        // A new capture for each round, opened before the constructor, so the count covers this
        // renderer's messages alone.
        LogCapture log;
        TreeRenderer renderer(m_Trees, kSize, kPosition);
        ASSERT_NE(renderer.GetBillboardMaterial(), nullptr);
        EXPECT_EQ(renderer.GetBillboardMaterial()->GetShader()->GetName(), std::string(present ? "Hidden/TerrainEngine/BillboardTree" : "Diffuse"));
        EXPECT_EQ(renderer.GetBillboardMaterial()->GetHideFlags(), 61u);
        EXPECT_EQ(log.Count("Unable to find shaders used for the terrain engine. Please include Nature/Terrain/BillboardTree shader in Graphics settings."),
                  present ? 0 : 1);
        // The imposter's picture is what the billboards show.
        const int32_t mainTex = GetPropertyNameID("_MainTex");
        EXPECT_EQ(renderer.GetBillboardMaterial()->GetTexture(mainTex), renderer.GetImposterTexture()->GetTexture()->GetInstanceID());
    }
    TearDownTrees();
}

// A node with no more trees than the leaf size stays whole. A larger one is cut across the longer
// side of its trees' area, and equal sides are cut along z.
TEST_F(TreeRendererTest, ThePartitionSplitsTheWiderSideAndTiesAlongZ)
{
    MakeTreeShaders();
    AddPrototype();
    AddPrototype(kTreePrototypeLODGroup);
    struct Case
    {
        const char* name;
        std::vector<Vector2f> trees;
        // The largest number of trees a node may hold without being split, provided its trees do
        // not all stand at one point.
        int32_t leafSize;
        size_t leaves;
        Vector3f normal; // of the root's plane; zero for a root leaf
    };
    // For (0, 0) and (100, 10) the sides are 100 and 10, so the plane faces x; with 100 and 100 it
    // faces z. Three trees on one point cannot be separated by a plane, so they stay in one leaf
    // of three although the leaf size is 1. Without that rule the splitting would find no end.
    const Case cases[] = {
        {"within the leaf size", {{0, 0}, {100, 0}}, 2, 1, Vector3f(0, 0, 0)},
        {"one point", {{7, 7}, {7, 7}, {7, 7}}, 1, 1, Vector3f(0, 0, 0)},
        {"wider along x", {{0, 0}, {100, 10}}, 1, 2, Vector3f(1, 0, 0)},
        {"wider along z", {{0, 0}, {10, 100}}, 1, 2, Vector3f(0, 0, 1)},
        {"tie", {{0, 0}, {100, 100}}, 1, 2, Vector3f(0, 0, 1)},
    };
    for (const Case& c : cases)
    {
        m_Trees.GetTreeInstances().clear();
        for (const Vector2f& p : c.trees)
            AddTree(p.x, p.y);
        AddTree(50, 50, 1); // an LOD tree is never a billboard
        TreeRenderer renderer(m_Trees, kSize, kPosition, false);
        // Builds a separate partition with the given leaf size, owned by the test. The renderer's
        // own partition, read after the loop, is not this one.
        std::unique_ptr<TreeBillboardNode> root = renderer.BuildBillboardTree(c.leafSize);
        ASSERT_NE(root, nullptr) << c.name;
        std::vector<const TreeBillboardNode*> leaves;
        Leaves(root.get(), leaves);
        EXPECT_EQ(leaves.size(), c.leaves) << c.name;
        // The leaves together must hold as many trees as were listed. A sum that differs means a
        // split lost or doubled a tree, or let the LOD tree in.
        size_t total = 0;
        for (const TreeBillboardNode* leaf : leaves)
            total += leaf->instances.size();
        EXPECT_EQ(total, c.trees.size()) << c.name;
        // A leaf at the root has no splitting plane to check, so its normal is taken as zero to
        // match the case table.
        EXPECT_EQ(root->IsLeaf() ? Vector3f(0, 0, 0) : root->plane.normal, c.normal) << c.name;
        if (!root->IsLeaf())
        {
            // The left child keeps the positive side: the tree at the larger coordinate.
            ASSERT_EQ(root->left->instances.size(), 1u);
            EXPECT_EQ(root->left->instances[0], 1u) << c.name;
        }
    }
    // The root's bounds hold every tree's box.
    TreeRenderer renderer(m_Trees, kSize, kPosition, false);
    // The database still holds the last case: billboard trees at (0, 0) and (100, 100). Each box
    // reaches 1 to either side and 10 up, which gives -1 to 101 in x and z and 0 to 10 in y.
    const TreeBillboardNode* root = renderer.GetBillboardTree();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->bounds.min, Vector3f(-1, 0, -1));
    EXPECT_EQ(root->bounds.max, Vector3f(101, 10, 101));
    TearDownTrees();
}

// The four trees share a leaf reaching from x = -61 to 301, so the fade end at 50 runs through it.
// Such a leaf cannot be drawn as one mesh and its trees are sorted one at a time.
TEST_F(TreeRendererTest, ALeafStraddlingTheFadeEndIsClassifiedTreeByTree)
{
    MakeTreeShaders();
    AddPrototype();
    AddTree(10, 0);  // a mesh tree
    AddTree(60, 0);  // beyond the fade end, in view: near billboard
    AddTree(-60, 0); // beyond the fade end, out of view: mesh list
    AddTree(300, 0); // beyond the tree distance: not drawn at all
    TreeRenderer renderer(m_Trees, kSize, kPosition, false);
    const Plane planes[1] = {Plane(Vector3f(1, 0, 0), 0.0f)}; // x ≥ 0 is in view
    TreeRenderCamera camera = CameraAt(0, 0);
    camera.cullingPlanes = planes;
    camera.cullingPlaneCount = 1;
    // Both limits are passed squared: the fade end is 50 and the tree distance 200. Passing plain
    // distances would make almost everything count as too far away.
    renderer.CullBillboardTree(50.0f * 50.0f, 200.0f * 200.0f, camera);
    EXPECT_EQ(renderer.GetNearBillboards(), (dynamic_array<uint64_t>{1}));
    // Tree 2 is 60 away and so past the fade end, but the plane rejects it as a billboard and it
    // lands in the mesh list. Tree 3, at 300, is in neither list.
    EXPECT_EQ(renderer.GetMeshList(), (dynamic_array<uint64_t>{0, 2}));
    EXPECT_TRUE(renderer.GetUsedNodes().empty()) << "no tree of a straddling leaf is drawn from a node mesh";
    // 60² = 3600. The camera is 1 above the tree's base, and counting that would give 3601, so the
    // distance is measured in the ground plane only.
    EXPECT_FLOAT_EQ(m_Trees.GetTreeInstances()[1].sqrCameraDistance, 3600.0f);

    // Exactly at the fade end a tree is a billboard, not a mesh tree.
    renderer.ClassifyNearInstance(0, Vector3f(50, 5, 0), Vector3f(1, 5, 1), planes, 1, 2500.0f, 2500.0f);
    // The last two arguments are both 50² = 2500, so distance and fade end are equal. The
    // comparison must let equality through as a billboard; tree 0 is then the newest entry in the
    // list.
    EXPECT_EQ(renderer.GetNearBillboards().back(), 0u);
    TearDownTrees();
}

// Follows one node mesh through its life: built and sorted, sorted again when the camera changes
// sides, destroyed when out of view, and built anew.
TEST_F(TreeRendererTest, AFarLeafDrawsItsSortedNodeMeshUntilItLeavesTheView)
{
    MakeTreeShaders();
    AddPrototype();
    AddTree(100, 0);
    AddTree(100, 20);
    AddTree(100, 10);
    TreeRenderer renderer(m_Trees, kSize, kPosition, false);
    // The camera below the leaf in x, beyond it in z: direction 0, (-1, 0, 1).
    TreeRenderCamera camera = CameraAt(0, 50);
    // The leaf's near side is at x = 99, well past the fade end of 10, and its far side is within
    // 500. The whole leaf can therefore be drawn as one mesh.
    renderer.CullBillboardTree(10.0f * 10.0f, 500.0f * 500.0f, camera);
    ASSERT_EQ(renderer.GetUsedNodes().size(), 1u);
    // The node belongs to the renderer's partition and stays valid through later culls, but not
    // through a rebuild.
    TreeBillboardNode* node = renderer.GetUsedNodes()[0];
    ASSERT_NE(node->mesh, nullptr);
    EXPECT_EQ(node->state, kTreeNodeDrawn);
    EXPECT_EQ(node->sortDirection, 0);
    EXPECT_EQ(node->mesh->GetName(), std::string("tree billboard"));
    EXPECT_EQ(node->mesh->GetHideFlags(), 61u);
    // Three trees with four vertices each. Tree i owns vertices 4i to 4i + 3 in the order it was
    // added; sorting changes the index order, not this numbering.
    EXPECT_EQ(node->mesh->GetVertexCount(), 12u);
    // Keys z · 1 ascending: the tree at z 0, then 10, then 20 (farthest from the camera first).
    EXPECT_EQ(Indices(*node->mesh), (std::vector<uint16_t>{0, 1, 2, 2, 1, 3, 8, 9, 10, 10, 9, 11, 4, 5, 6, 6, 5, 7}));
    EXPECT_TRUE(renderer.GetMeshList().empty());

    // Moved to below the leaf in z, within it in x: direction 7, (0, 0, -1), resorted.
    camera.position = Vector3f(100, 1, -100);
    renderer.CullBillboardTree(1.0f, 500.0f * 500.0f, camera);
    // The direction is kept on the node and compared on each cull. With direction (0, 0, -1) the
    // keys are 0, -20 and -10 for trees 0, 1 and 2, so ascending order is tree 1, 2, 0 and the
    // indices start at 4, 8 and 0.
    EXPECT_EQ(node->sortDirection, 7);
    EXPECT_EQ(Indices(*node->mesh), (std::vector<uint16_t>{4, 5, 6, 6, 5, 7, 8, 9, 10, 10, 9, 11, 0, 1, 2, 2, 1, 3}));

    // Out of view: the mesh goes in the same frame; back in view it is rebuilt and sorted.
    const int32_t meshID = node->mesh->GetInstanceID();
    // The leaf covers x from 99 to 101 and this plane keeps x ≤ 0, so the leaf is wholly outside
    // the view although it is within the tree distance.
    const Plane planes[1] = {Plane(Vector3f(-1, 0, 0), 0.0f)}; // x ≤ 0 only
    camera.position = Vector3f(0, 1, 50);
    camera.cullingPlanes = planes;
    camera.cullingPlaneCount = 1;
    renderer.CullBillboardTree(100.0f, 500.0f * 500.0f, camera);
    EXPECT_TRUE(renderer.GetUsedNodes().empty());
    EXPECT_EQ(node->mesh, nullptr);
    EXPECT_EQ(node->state, kTreeNodeNoMesh);
    // The lookup goes by instance ID because a kept pointer would dangle once the mesh is
    // destroyed. Null here proves that the object is gone and not merely dropped by the node.
    EXPECT_EQ(Object::IDToPointer(meshID), nullptr);
    // A count of zero switches the plane test off, even though the plane pointer is still set.
    camera.cullingPlaneCount = 0;
    renderer.CullBillboardTree(100.0f, 500.0f * 500.0f, camera);
    ASSERT_NE(node->mesh, nullptr);
    EXPECT_EQ(node->sortDirection, 0);
    // Index 6 opens the second quad. Vertex 8 belongs to tree 2 at z = 10; a rebuilt but unsorted
    // mesh would have 4 there.
    EXPECT_EQ(Indices(*node->mesh)[6], 8u);
    TearDownTrees();
}

// Checks the vertex layout the billboard shader depends on. All four vertices lie at the tree's
// base, and the corners are carried in the two texture coordinate sets.
TEST_F(TreeRendererTest, BillboardVerticesCarryTheAtlasAndTheColourOfTheColourSpace)
{
    MakeTreeShaders();
    AddPrototype();
    AddTree(100, 0, 0, ColorRGBA32(255, 128, 10, 255));
    // Only the alpha of the lightmap colour differs from 255. The tree colour's own alpha is 255,
    // so the 128 expected in the vertices shows that the lightmap alpha reaches them.
    m_Trees.GetTreeInstances()[0].lightmapColor = ColorRGBA32(255, 255, 255, 128);
    m_Trees.GetTreeInstances()[0].widthScale = 2.0f;
    TreeRenderer renderer(m_Trees, kSize, kPosition, false);
    const Rectf atlas = renderer.GetImposterTexture()->GetPrototypeRects()[0];
    // The mesh builder takes tree indices, not trees; this list names tree 0.
    const dynamic_array<uint64_t> list{0};
    struct Case
    {
        int colorSpace;
        ColorRGBA32 color;
    };
    // 128/255 = 0.502 → 0.2158 linear; 10/255 = 0.0392 ≤ 0.04045 → 0.00304.
    const Case cases[] = {{0, ColorRGBA32(255, 128, 10, 128)}, {1, ColorRGBA32(255, 55, 1, 128)}};
    // The converted values are rounded to bytes: 0.2158 × 255 = 55.03 gives 55, and 0.00304 × 255
    // = 0.78 gives 1, where cutting off would give 0. Alpha is not a colour and stays 128 in both
    // spaces.
    for (const Case& c : cases)
    {
        // Set before the mesh is built, since the colours are converted while the vertices are
        // written.
        s_TreeColorSpace = c.colorSpace;
        Mesh* mesh = Keep(NewObject<Mesh>());
        renderer.BuildBillboardMesh(*mesh, list, true);
        ASSERT_EQ(mesh->GetVertexCount(), 4u);
        const VertexData& vertices = mesh->GetSharedMeshData().m_VertexData;
        const StrideIterator positions = vertices.GetChannelIterator(kShaderChannelVertex);
        const StrideIterator colors = vertices.GetChannelIterator(kShaderChannelColor);
        const StrideIterator uv0 = vertices.GetChannelIterator(kShaderChannelTexCoord0);
        const StrideIterator uv1 = vertices.GetChannelIterator(kShaderChannelTexCoord1);
        // Width scale 2: B = 4, S = 2 × max(2, 10) = 20; the picture's top is 10 above the base.
        const Vector2f expected0[4] = {{atlas.x, -10}, {atlas.x + atlas.width, -10}, {atlas.x, 10}, {atlas.x + atlas.width, 10}};
        // The second set holds the quad's real size: half the width of 4 to either side and the
        // height from 0 to 10. The first set's vertical range is the square of side 20 hung from
        // the same top, 10 - 20 = -10 up to 10.
        const Vector2f expected1[4] = {{-2, 0}, {2, 0}, {-2, 10}, {2, 10}};
        for (uint32_t v = 0; v < 4; ++v)
        {
            EXPECT_EQ(*positions.As<Vector3f>(v), Vector3f(100, 0, 0));
            const ColorRGBA32 color = *colors.As<ColorRGBA32>(v);
            EXPECT_EQ(color.r, c.color.r) << c.colorSpace;
            EXPECT_EQ(color.g, c.color.g) << c.colorSpace;
            EXPECT_EQ(color.b, c.color.b) << c.colorSpace;
            EXPECT_EQ(color.a, c.color.a) << c.colorSpace;
            EXPECT_EQ(*uv0.As<Vector2f>(v), expected0[v]) << v;
            EXPECT_EQ(*uv1.As<Vector2f>(v), expected1[v]) << v;
        }
        // Vertices run bottom left, bottom right, top left, top right. The two triangles share the
        // edge between 1 and 2.
        EXPECT_EQ(Indices(*mesh), (std::vector<uint16_t>{0, 1, 2, 2, 1, 3}));
        EXPECT_EQ(mesh->GetLocalAABB().m_Center, Vector3f(100, 5, 0));
        // The scaled half width 2 is used for both x and z, so the box also holds the quad when it
        // is turned about the vertical. Half the height is 5.
        EXPECT_EQ(mesh->GetLocalAABB().m_Extent, Vector3f(2, 5, 2));
    }
    TearDownTrees();
}

// Tree colours are converted when a node mesh is built, so a mesh built for one colour space is
// wrong in the other and has to be replaced.
TEST_F(TreeRendererTest, AColourSpaceChangeDropsTheBillboardMeshes)
{
    MakeTreeShaders();
    AddPrototype();
    AddTree(100, 0);
    TreeRenderer renderer(m_Trees, kSize, kPosition, false);
    const TreeRenderCamera camera = CameraAt(0, 0);
    // The fade end is 1 and the tree distance 1000, whose square is 1e6, so the single leaf is
    // drawn from its node mesh.
    renderer.CullBillboardTree(1.0f, 1e6f, camera);
    ASSERT_EQ(renderer.GetUsedNodes().size(), 1u);
    const int32_t first = renderer.GetUsedNodes()[0]->mesh->GetInstanceID();
    renderer.CullBillboardTree(1.0f, 1e6f, camera);
    EXPECT_EQ(renderer.GetUsedNodes()[0]->mesh->GetInstanceID(), first) << "kept while drawn";
    // No call announces the change. The next cull has to notice it, drop the old mesh and build a
    // new one within the same call.
    s_TreeColorSpace = 1;
    renderer.CullBillboardTree(1.0f, 1e6f, camera);
    EXPECT_EQ(Object::IDToPointer(first), nullptr);
    ASSERT_EQ(renderer.GetUsedNodes().size(), 1u);
    EXPECT_NE(renderer.GetUsedNodes()[0]->mesh, nullptr);
    TearDownTrees();
}

// Takes the near batch from Render through the queue to the device, then checks that a leaf far
// enough away is queued from its node mesh instead.
TEST_F(TreeRendererTest, RenderQueuesTheBatchesWithTheBillboardSheetAndTheyDraw)
{
    MakeTreeShaders();
    AddPrototype();
    AddTree(10, 0); // mesh tree
    AddTree(60, 0); // near billboard
    AddTree(70, 0); // near billboard, farther: first in the batch
    TreeRenderer renderer(m_Trees, kSize, kPosition);
    dynamic_array<TreeLight> lights(kMemTerrain);
    lights.push_back({Vector3f(0, -1, 0), ColorRGBAf(1, 0.5f, 0.25f, 1)});
    // The draws go to layer 6. The last three numbers are the tree distance 500, the billboard
    // distance 40 and the fade length 10, so the fade ends at 50, between the tree at 10 and the
    // two at 60 and 70.
    renderer.Render(CameraAt(0, 0), lights, 6, false, ~0ull, 500.0f, 40.0f, 10.0f);
    // The near batch only; the mesh tree has no instance renderer to draw it.
    ASSERT_EQ(QueuedCount(), 1u);
    ASSERT_NE(renderer.GetNearBatchMesh(), nullptr);
    // The farthest tree comes first, so the nearer billboard is drawn over it.
    EXPECT_EQ(renderer.GetNearBillboards(), (dynamic_array<uint64_t>{2, 1}));
    DetailPatchDraw* draw = QueuedDraw(0);
    EXPECT_EQ(draw->GetMeshID(), renderer.GetNearBatchMesh()->GetInstanceID());
    // Each billboard takes four vertices, so vertex 0 belongs to the first tree in the batch and
    // vertex 4 to the second.
    const StrideIterator positions = renderer.GetNearBatchMesh()->GetSharedMeshData().m_VertexData.GetChannelIterator(kShaderChannelVertex);
    EXPECT_EQ(*positions.As<Vector3f>(0), Vector3f(70, 0, 0));
    EXPECT_EQ(*positions.As<Vector3f>(4), Vector3f(60, 0, 0));
    EXPECT_EQ(draw->GetMaterialID(0), renderer.GetBillboardMaterial()->GetInstanceID());
    EXPECT_EQ(draw->GetLayer(), 6u);
    // The vertices already hold world positions, so the draw must use the identity matrix; the
    // terrain's offset would otherwise be applied twice.
    EXPECT_EQ(draw->GetWorldMatrix().GetPosition(), Vector3f(0, 0, 0));
    EXPECT_EQ(draw->GetWorldMatrix().GetColumn(0), Vector4f(1, 0, 0, 0));
    const ShaderPropertySheet* sheet = draw->GetCustomProperties();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->GetPropertyCount(), 5);
    // The first component is the squared tree distance, 500² = 250000. The camera position below
    // is the full one, height 1 included.
    EXPECT_EQ(SheetVector(*sheet, "_TreeBillboardDistances"), Vector4f(250000, 0, 0, 0));
    EXPECT_EQ(SheetVector(*sheet, "_TreeBillboardCameraPos"), Vector4f(0, 1, 0, 0));
    EXPECT_EQ(sheet->GetRefCount(), 1) << "the renderer let go of its reference";

    // The batch draws its two billboards after applying the sheet.
    PatchNodeQueue nodes(1);
    BaseRenderer* batch = static_cast<BaseRenderer*>(Queued()->nodes[0].renderer);
    // The return value is the index of the node that was filled in, or -1 when the renderer adds
    // none.
    ASSERT_EQ(batch->AddAsRenderNode(nodes.queue.nodes.data(), nodes.Context(0)), 0);
    nodes.queue.nodes[0].draw(nodes.queue, 0, ~0u, 0);
    ASSERT_EQ(m_DrawDevice.draws.size(), 1u);
    // Two billboards with six indices each.
    EXPECT_EQ(m_DrawDevice.draws[0].range.indexCount, 12u);
    ASSERT_EQ(m_DrawDevice.sharedSheets.size(), 1u);
    EXPECT_EQ(m_DrawDevice.sharedSheets[0], sheet);
    nodes.queue.nodes[0].cleanupCallback(nodes.queue, 0);

    // A leaf wholly past the fade end is drawn from its node mesh.
    m_Lists.RemoveAll();
    // Seen from x = -300 the leaf lies between 309 and 371 away, past the fade end of 50 and
    // within 500. The list was emptied before, so the single entry counted next is from this call.
    renderer.Render(CameraAt(-300, 0), lights, 6, false, ~0ull, 500.0f, 40.0f, 10.0f);
    ASSERT_EQ(QueuedCount(), 1u);
    ASSERT_EQ(renderer.GetUsedNodes().size(), 1u);
    EXPECT_EQ(QueuedDraw(0)->GetMeshID(), renderer.GetUsedNodes()[0]->mesh->GetInstanceID());
    TearDownTrees();
}

// When billboards would start beyond the tree distance there is no range left for them, and trees
// within the tree distance stay mesh trees.
TEST_F(TreeRendererTest, WithTheBillboardsBeyondTheTreeDistanceNothingIsABillboard)
{
    MakeTreeShaders();
    AddPrototype();
    AddTree(10, 0);
    AddTree(60, 0);
    AddTree(400, 0);
    TreeRenderer renderer(m_Trees, kSize, kPosition);
    // Db ≥ D: the mesh distance is D and there is no fade: every tree within D is a mesh tree.
    renderer.CullBillboardTree(100.0f * 100.0f, 100.0f * 100.0f, CameraAt(0, 0));
    // The limits were both 100. Trees 0 and 1, at 10 and 60, are mesh trees; tree 2, at 400, is
    // too far for either list.
    EXPECT_TRUE(renderer.GetNearBillboards().empty());
    EXPECT_EQ(renderer.GetMeshList(), (dynamic_array<uint64_t>{0, 1}));
    // The same through Render, with a tree distance of 100 and a billboard distance of 150. The
    // queue stays empty because mesh trees are not queued here: the prototype has no prefab to
    // make renderers from.
    renderer.Render(CameraAt(0, 0), {}, 0, false, ~0ull, 100.0f, 150.0f, 30.0f);
    EXPECT_EQ(QueuedCount(), 0u);
    TearDownTrees();
}

// The fade end is the billboard distance plus the fade length, where the length is at least 0 and
// at most what is left up to the tree distance. The tree at 55 is a billboard when the fade end is
// not beyond 55 and the tree distance is.
TEST_F(TreeRendererTest, FadeLengthsAreCutToTheRoomLeftAndNegativeOnesAreZero)
{
    MakeTreeShaders();
    AddPrototype();
    AddTree(55, 0);
    TreeRenderer renderer(m_Trees, kSize, kPosition);
    struct Case
    {
        float treeDistance, billboardDistance, crossFade;
        bool billboard; // whether the tree at 55 is drawn as a billboard
    };
    const Case cases[] = {
        {100, 50, -1, true},   // no fade: the fade end is 50
        {100, 50, 3, true},    // fade end 53
        {100, 50, 10, false},  // fade end 60: a mesh tree
        {100, 150, 30, false}, // billboards beyond the tree distance: no fade, all meshes
        {54, 50, 100, false},  // the fade is cut to 4, and 55 is beyond the tree distance
    };
    for (const Case& c : cases)
    {
        // One renderer serves all the cases and queued draws stay until removed, so the count has
        // to start from zero each time.
        m_Lists.RemoveAll();
        renderer.Render(CameraAt(0, 0), {}, 0, false, ~0ull, c.treeDistance, c.billboardDistance, c.crossFade);
        EXPECT_EQ(QueuedCount(), c.billboard ? 1u : 0u) << c.treeDistance << " " << c.billboardDistance << " " << c.crossFade;
    }
    TearDownTrees();
}

// The shader's light arrays have a fixed size of four, so unused slots must be written as zero and
// further lights are dropped.
TEST_F(TreeRendererTest, TreeLightsFillFourSlotsAndZeroTheRest)
{
    MakeTreeShaders();
    AddPrototype();
    TreeRenderer renderer(m_Trees, kSize, kPosition, false);
    // The lights go into the global property sheet, not into a renderer's own, so the test reads
    // them from there.
    ShaderPropertySheet& global = GetGlobalShaderPassContext()->properties;
    // One light leaves three slots to be zeroed. Five are one more than fit, and the fifth must
    // not make the array longer.
    for (size_t count : {size_t(1), size_t(5)})
    {
        dynamic_array<TreeLight> lights(kMemTerrain);
        // Light i gets direction (0, 0, i + 1) and red value i, so a light that ends up in the
        // wrong slot is noticed.
        for (size_t i = 0; i < count; ++i)
            lights.push_back({Vector3f(0, 0, float(i + 1)), ColorRGBAf(float(i), 1, 1, 1)});
        renderer.SetTreeLights(lights);
        const int directions = global.FindVectorIndex(GetPropertyNameID("_TerrainTreeLightDirections"));
        const int colors = global.FindVectorIndex(GetPropertyNameID("_TerrainTreeLightColors"));
        ASSERT_GE(directions, 0);
        ASSERT_GE(colors, 0);
        EXPECT_EQ(ShaderPropertyDescriptor::ArraySize(global.GetDescriptor(directions)), 4);
        // The value pointers are fetched again after each SetTreeLights call and not kept from one
        // round to the next.
        const Vector4f* d = reinterpret_cast<const Vector4f*>(global.GetValueFloats(directions));
        const Vector4f* c = reinterpret_cast<const Vector4f*>(global.GetValueFloats(colors));
        for (size_t i = 0; i < 4; ++i)
        {
            const bool used = i < count;
            // The stored direction is reversed and points towards the light: (0, 0, 1) becomes (0,
            // 0, -1, 0).
            EXPECT_EQ(d[i], used ? Vector4f(0, 0, -float(i + 1), 0) : Vector4f(0, 0, 0, 0)) << count << " " << i;
            EXPECT_EQ(c[i], used ? Vector4f(float(i), 1, 1, 1) : Vector4f(0, 0, 0, 0)) << count << " " << i;
        }
    }
    TearDownTrees();
}

// The partition is replaced at once inside RebuildTrees, while the pending flag stays set until
// the next Render has made the instance renderers.
TEST_F(TreeRendererTest, RebuildingReplacesThePartitionAndItsMeshes)
{
    MakeTreeShaders();
    AddPrototype();
    AddTree(100, 0);
    TreeRenderer renderer(m_Trees, kSize, kPosition, false);
    renderer.CullBillboardTree(1.0f, 1e6f, CameraAt(0, 0));
    ASSERT_EQ(renderer.GetUsedNodes().size(), 1u);
    // The ID is taken before the rebuild, because the node that holds the mesh goes away with the
    // old partition.
    const int32_t meshID = renderer.GetUsedNodes()[0]->mesh->GetInstanceID();
    AddTree(-100, 0);
    renderer.RebuildTrees();
    EXPECT_EQ(Object::IDToPointer(meshID), nullptr);
    EXPECT_TRUE(renderer.GetUsedNodes().empty());
    EXPECT_TRUE(renderer.IsRebuildPending());
    ASSERT_NE(renderer.GetBillboardTree(), nullptr);
    // Both trees are counted at the root, so the tree added after construction was picked up by
    // the rebuild.
    EXPECT_EQ(renderer.GetBillboardTree()->instances.size(), 2u);
    TearDownTrees();
}

// Trees at one point cannot be split, so this leaf exceeds the usual number per mesh. Its vertices
// no longer fit 16-bit indices, and the node mesh switches format instead of dropping trees.
TEST_F(TreeRendererTest, ALeafBeyondTheShortIndexRangeTakesWideIndices)
{
    MakeTreeShaders();
    AddPrototype();
    for (size_t i = 0; i < kTreeBillboardsPerMesh + 1; ++i)
        AddTree(100, 0);
    TreeRenderer renderer(m_Trees, kSize, kPosition, false);
    renderer.CullBillboardTree(1.0f, 1e6f, CameraAt(0, 50));
    ASSERT_EQ(renderer.GetUsedNodes().size(), 1u);
    const SharedMeshData& data = renderer.GetUsedNodes()[0]->mesh->GetSharedMeshData();
    // Index size in bytes. It is asserted first because the cast below reads four bytes per index.
    ASSERT_EQ(data.GetIndexSize(), 4u);
    ASSERT_EQ(data.GetIndexCount(), uint32_t((kTreeBillboardsPerMesh + 1) * 6));
    const uint32_t* indices = reinterpret_cast<const uint32_t*>(data.m_IndexBuffer.data());
    uint32_t largest = 0;
    for (uint32_t i = 0; i < data.GetIndexCount(); ++i)
        largest = std::max(largest, indices[i]);
    // The last vertex must be reached: n trees have 4n vertices, so the largest index is 4n - 1.
    // Indices wrapped to 16 bits would give a smaller maximum.
    EXPECT_EQ(largest, uint32_t((kTreeBillboardsPerMesh + 1) * 4 - 1));
    TearDownTrees();
}

// The near batch deals with too many trees differently from a node mesh: it keeps 16-bit indices
// and goes on in a further mesh.
TEST_F(TreeRendererTest, ANearBatchBeyondTheIndexRangeIsDrawnInSeveralMeshes)
{
    MakeTreeShaders();
    AddPrototype();
    // All at one point: one leaf reaching 59 to 61, straddling the fade end at 59.5, every
    // tree a near billboard.
    for (size_t i = 0; i < kTreeBillboardsPerMesh + 1; ++i)
        AddTree(60, 0);
    TreeRenderer renderer(m_Trees, kSize, kPosition);
    renderer.Render(CameraAt(0, 0), {}, 0, false, ~0ull, 500.0f, 59.5f, 0.0f);
    // One tree more than a mesh holds, so the second mesh carries a single billboard with four
    // vertices.
    ASSERT_EQ(renderer.GetNearBatchMeshes().size(), 2u);
    EXPECT_EQ(renderer.GetNearBatchMeshes()[0]->GetVertexCount(), uint32_t(kTreeBillboardsPerMesh * 4));
    EXPECT_EQ(renderer.GetNearBatchMeshes()[1]->GetVertexCount(), 4u);
    EXPECT_EQ(Indices(*renderer.GetNearBatchMeshes()[0]).back(), uint16_t(kTreeBillboardsPerMesh * 4 - 1));
    // Indices start again from 0 in the second mesh, as they count that mesh's own vertices.
    EXPECT_EQ(Indices(*renderer.GetNearBatchMeshes()[1]), (std::vector<uint16_t>{0, 1, 2, 2, 1, 3}));
    EXPECT_EQ(QueuedCount(), 2u);
    TearDownTrees();
}

namespace
{
// Adds a prefab to the first prototype, so that mesh trees get instance renderers and can be
// culled and drawn.
class MeshTreeTest : public TreeRendererTest
{
protected:
    // The prototype's prefab: a mesh renderer casting (mode 2) and receiving shadows on
    // layer 5, and a one-triangle mesh.
    void MakePrefab()
    {
        // Works on prototype 0, so AddPrototype must have been called. The renderer makes its
        // instance renderers from these IDs, so MakePrefab also has to come before its
        // construction.
        TreePrototypeRecord& record = m_Trees.GetPrototypeRecords()[0];
        GameObject* prefab = MakeGameObject("Tree");
        MeshRenderer* renderer = Add<MeshRenderer>(prefab);
        // The reset goes first, because it would overwrite the shadow settings made after it.
        renderer->ResetToDefaults();
        renderer->SetShadowCastingMode(2);
        renderer->SetReceiveShadows(true);
        prefab->SetLayer(5);
        Mesh* mesh = Keep(NewObject<Mesh>());
        // Positions are the one vertex channel made. Their values are not set, as the tests count
        // indices and take the tree's box from the prototype record.
        mesh->ResizeVertices(3, 1u << kShaderChannelVertex, 0, DefaultChannelsLayout, DefaultStreamsLayout);
        const uint16_t indices[3] = {0, 1, 2};
        SubMesh subMesh;
        subMesh.indexCount = 3;
        subMesh.topology = kMeshTopologyTriangles;
        mesh->SetIndexData(kMeshIndexFormat16, indices, 3, &subMesh, 1);
        record.prefabID = prefab->GetInstanceID();
        record.meshID = mesh->GetInstanceID();
        record.bendFactor = 1.0f;
    }
};
} // namespace

// Each mesh tree has a renderer and a cull entry at its own index. Layer and scene mask follow the
// frame settings, while shadow mode and the zero width mark are in the flags.
TEST_F(MeshTreeTest, MeshTreesGetRenderersWhoseEntriesFollowTheFrameSettings)
{
    MakeTreeShaders();
    AddPrototype();
    MakePrefab();
    AddTree(10, 0);
    AddTree(20, 0);
    m_Trees.GetTreeInstances()[1].widthScale = 0.0f;
    TreeRenderer renderer(m_Trees, kSize, kPosition);
    ASSERT_NE(renderer.GetLegacyRenderer(0), nullptr);
    ASSERT_NE(renderer.GetLegacyRenderer(1), nullptr);
    // A reference to the renderer's own list, so the changes made by UpdateFrameSettings below are
    // seen without fetching it again.
    const dynamic_array<SceneNode>& entries = renderer.GetLegacyCullEntries();
    ASSERT_EQ(entries.size(), 2u);
    // The top two bits hold the shadow casting mode, here the prefab's 2.
    EXPECT_EQ(entries[0].flags, 2u << 30);
    EXPECT_EQ(entries[1].flags, (1u << 29) | (2u << 30)) << "zero width scale";
    // The value an entry starts with before any frame settings arrive. The mask 0x3 replaces it
    // below.
    EXPECT_EQ(entries[0].sceneHandle, 0x8000000000000000ull);
    EXPECT_EQ(renderer.GetLegacyRenderer(0)->GetWorldMatrix().GetPosition(), Vector3f(10, 0, 0));
    // Both live in the renderer's instance pool, aligned for their matrices.
    EXPECT_EQ(renderer.GetInstancePool().GetBlockCount(), 1u);
    // Checked on the second renderer, because the first could be aligned merely by standing at the
    // start of its block.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(renderer.GetLegacyRenderer(1)) % 16, 0u);

    // Layers: the terrain's, or with preserved prototype layers the prefab renderer's.
    struct Case
    {
        bool preserve;
        uint32_t layer;
    };
    for (const Case& c : {Case{false, 7u}, Case{true, 5u}})
    {
        renderer.UpdateFrameSettings(7, c.preserve, 0x3);
        EXPECT_EQ(renderer.GetLegacyRenderer(0)->GetLayer(), c.layer);
        EXPECT_EQ(entries[0].layer, c.layer);
        EXPECT_EQ(entries[1].sceneHandle, 0x3u);
    }

    // Both trees are mesh trees for a camera beside them; the camera's cull gets their entries.
    renderer.Render(CameraAt(0, 0), {}, 7, false, 0x3, 500.0f, 100.0f, 0.0f);
    // Nothing is beyond the fade end of 100, so both trees are in the mesh list, and
    // CollectRenderNodes works from that list.
    ASSERT_EQ(renderer.GetMeshList(), (dynamic_array<uint64_t>{0, 1}));
    dynamic_array<AABB> bounds(kMemTerrain);
    dynamic_array<SceneNode> nodes(kMemTerrain);
    renderer.CollectRenderNodes(bounds, nodes);
    // Bounds and nodes are filled in step: entry i of one belongs to entry i of the other. The box
    // is the prototype's, moved to the tree at x = 10.
    ASSERT_EQ(nodes.size(), 2u);
    EXPECT_EQ(nodes[0].renderer, renderer.GetLegacyRenderer(0));
    EXPECT_EQ(bounds[0].m_Center, Vector3f(10, 5, 0));
    EXPECT_EQ(bounds[0].m_Extent, Vector3f(1, 5, 1));
    TearDownTrees();
}

// Instance renderers take their memory from whichever pool is published at the moment. A renderer
// publishes its own pool for the length of a build and no longer, so objects made elsewhere cannot
// end up in it.
TEST_F(MeshTreeTest, InstanceRenderersAreMadeOnlyInThePublishedPool)
{
    MakeTreeShaders();
    AddPrototype();
    MakePrefab();
    // More trees than one 8 KB block holds renderers for.
    const size_t count = kTreeInstancePoolBlockBytes / sizeof(LegacyTreeInstanceRenderer) + 2;
    // The block size divided by the object size is the most that one block can hold, so two more
    // trees than that force a second block.
    for (size_t i = 0; i < count; ++i)
        AddTree(float(i), 0);
    TreeRenderer renderer(m_Trees, kSize, kPosition);
    EXPECT_EQ(GetCurrentTreeInstancePool(), nullptr) << "the build publishes its pool only while it runs";
    EXPECT_EQ(renderer.GetInstancePool().GetBlockCount(), 2u);
    for (size_t i = 0; i < count; ++i)
        ASSERT_NE(renderer.GetLegacyRenderer(i), nullptr) << i;
    // RebuildTrees only marks the instance renderers as out of date. The Render after it makes
    // them again and publishes the pool for that time.
    renderer.RebuildTrees();
    renderer.Render(CameraAt(0, 0), {}, 0, false, ~0ull, 500.0f, 100.0f, 0.0f);
    EXPECT_EQ(GetCurrentTreeInstancePool(), nullptr) << "nor does a rebuild";
    EXPECT_EQ(renderer.GetInstancePool().GetBlockCount(), 2u) << "the kept block and one more";

    // A renderer takes its memory from the published pool, next to what the pool gave before.
    const TreePrototypeRecord& record = m_Trees.GetPrototypeRecords()[0];
    const MeshRenderer& prefabRenderer = *PPtr<GameObject>(record.prefabID)->QueryComponent<MeshRenderer>();
    const Matrix4x4f identity{Matrix4x4f::IdentityTag()};
    TreeInstancePool pool;
    // The class's operator new returns null when no pool is published. The constructor is then
    // skipped and the expression yields null, so callers have to check the result.
    EXPECT_EQ(new LegacyTreeInstanceRenderer(renderer, 0, prefabRenderer, nullptr, &record.materials, identity, AABB()), nullptr) << "no pool published";
    {
        // Publishes the pool until the end of this block. The objects inside must be made within
        // it.
        const CurrentTreeInstancePoolScope published(pool);
        // One byte still takes up a full aligned step, so the next object begins exactly one
        // alignment unit further on.
        uint8_t* before = static_cast<uint8_t*>(pool.Allocate(1));
        auto* made = new LegacyTreeInstanceRenderer(renderer, 0, prefabRenderer, nullptr, &record.materials, identity, AABB());
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(reinterpret_cast<uint8_t*>(made), before + kTreeInstancePoolAlignment);
        // The renderer is deleted while its pool still exists. The pool keeps its block, as the
        // count afterwards shows.
        delete made;
    }
    EXPECT_EQ(pool.GetBlockCount(), 1u);
    TearDownTrees();
}

// Between the billboard distance and the fade end a mesh tree is squashed according to its
// distance, and it casts and receives no shadows there.
TEST_F(MeshTreeTest, MeshTreesFadeInWithoutShadowsAndGetTheirInstanceValues)
{
    MakeTreeShaders();
    AddPrototype();
    MakePrefab();
    AddTree(45, 0, 0, ColorRGBA32(128, 255, 0, 255)); // in the fade zone 40-50
    AddTree(10, 0);                                    // fully faded in
    m_Trees.GetTreeInstances()[0].widthScale = 2.0f;
    TreeRenderer renderer(m_Trees, kSize, kPosition);
    renderer.Render(CameraAt(0, 0), {}, 0, false, ~0ull, 500.0f, 40.0f, 10.0f);
    ASSERT_EQ(renderer.GetMeshList(), (dynamic_array<uint64_t>{0, 1}));

    // These references are used again after the second Render, which holds because renderers are
    // made anew only after RebuildTrees.
    LegacyTreeInstanceRenderer& fading = *renderer.GetLegacyRenderer(0);
    LegacyTreeInstanceRenderer& full = *renderer.GetLegacyRenderer(1);
    // v = (10 + 40 - 45) / 10 = 0.5: a = 0.5.
    const ShaderPropertySheet& sheet = fading.GetProperties();
    const int amount = sheet.FindPropertyIndex(GetPropertyNameID("_SquashAmount"), kShaderPropFloat);
    ASSERT_GE(amount, 0);
    // The squash goes from 0.04 to 1 with a: a + (1 - a) × 0.04, which is 0.52 for a = 0.5.
    EXPECT_FLOAT_EQ(sheet.GetFloat(amount), 0.5f + 0.5f * 0.04f);
    // The width scale goes into both x and z, the height scale into y.
    EXPECT_EQ(SheetVector(sheet, "_TreeInstanceScale"), Vector4f(2, 1, 2, 1));
    const Vector4f color = SheetVector(sheet, "_TreeInstanceColor");
    EXPECT_FLOAT_EQ(color.x, 128.0f / 255.0f);
    EXPECT_FLOAT_EQ(color.y, 1.0f);
    EXPECT_EQ(color.z, 0.0f);
    EXPECT_EQ(SheetVector(sheet, "_Wind"), Vector4f(0, 0, 0, 0)) << "no wind manager";
    EXPECT_EQ(fading.GetShadowCastingMode(), 0u);
    EXPECT_FALSE(fading.GetReceiveShadows());
    // The cull entry must agree with the renderer. If its shadow bits kept the old mode, the tree
    // could still be taken for a shadow caster.
    EXPECT_EQ(renderer.GetLegacyCullEntries()[0].flags >> 30, 0u);

    const int fullAmount = full.GetProperties().FindPropertyIndex(GetPropertyNameID("_SquashAmount"), kShaderPropFloat);
    ASSERT_GE(fullAmount, 0);
    // For the tree at 10, v = (50 - 10) / 10 = 4, which is cut to 1, so it stands at full height.
    EXPECT_FLOAT_EQ(full.GetProperties().GetFloat(fullAmount), 1.0f);
    EXPECT_EQ(full.GetShadowCastingMode(), 2u);
    EXPECT_TRUE(full.GetReceiveShadows());

    // Once the fading tree stands in full, its own shadow settings come back.
    renderer.Render(CameraAt(35, 0), {}, 0, false, ~0ull, 500.0f, 40.0f, 10.0f);
    // From x = 35 the tree at 45 is only 10 away, so v is again 4 and cut to 1. The mode 2 comes
    // back from the prefab's settings, which the fade must not have overwritten.
    EXPECT_EQ(fading.GetShadowCastingMode(), 2u);
    EXPECT_TRUE(fading.GetReceiveShadows());
    EXPECT_EQ(renderer.GetLegacyCullEntries()[0].flags >> 30, 2u);

    // A mesh tree draws its mesh after applying its sheet.
    PatchNodeQueue nodes(1);
    ASSERT_EQ(full.AddAsRenderNode(nodes.queue.nodes.data(), nodes.Context(0)), 0);
    EXPECT_EQ(nodes.queue.nodes[0].reserved0, 3u);
    nodes.queue.nodes[0].draw(nodes.queue, 0, ~0u, 0);
    ASSERT_EQ(m_DrawDevice.draws.size(), 1u);
    EXPECT_EQ(m_DrawDevice.draws[0].range.indexCount, 3u);
    ASSERT_EQ(m_DrawDevice.sharedSheets.size(), 1u);
    // The device must get the tree's own sheet, since scale, colour and squash differ from tree to
    // tree.
    EXPECT_EQ(m_DrawDevice.sharedSheets[0], &full.GetProperties());
    nodes.queue.nodes[0].cleanupCallback(nodes.queue, 0);
    TearDownTrees();
}

// Trees sharing mesh and material look as if they could be drawn together, yet their values are in
// separate sheets. Each has to be drawn on its own through its node's draw function.
TEST_F(MeshTreeTest, MeshTreesQueuedInOneRunEachDrawWithTheirOwnSheet)
{
    MakeTreeShaders();
    AddPrototype();
    MakePrefab();
    AddTree(10, 0);
    AddTree(12, 0);
    TreeRenderer renderer(m_Trees, kSize, kPosition);
    renderer.Render(CameraAt(0, 0), {}, 0, false, ~0ull, 500.0f, 100.0f, 0.0f);
    PatchNodeQueue nodes(2);
    for (int32_t i = 0; i < 2; ++i)
        ASSERT_EQ(renderer.GetLegacyRenderer(size_t(i))->AddAsRenderNode(nodes.queue.nodes.data(), nodes.Context(uint32_t(i))), i);

    // The render loop's batcher, with a pass applied as for a material both trees share:
    // nodes of one draw callback go to the mesh batch draw, which neither draws these
    // nodes nor applies their sheets.
    TestCameraMaterialQueries materials;
    // The material queries are global, so the previous ones are kept and put back once the batcher
    // has gone.
    CameraMaterialQueries* const savedQueries = GetCameraMaterialQueries();
    SetCameraMaterialQueries(&materials);
    // The address serves as a key in the table of test shaders. There is no Shader object behind
    // it, so it must not be read through.
    alignas(8) static char shaderStandIn[8];
    Shader* const shader = reinterpret_cast<Shader*>(shaderStandIn);
    SharedMaterialData material;
    materials.loopMaterials[&material].shader = shader;
    materials.loopShaders[shader] = TestLoopShader::Forward({kLightModeAlways});
    ShaderPassContext passContext;
    // Emptied so that the counts below cover what the batcher draws and nothing earlier.
    m_DrawDevice.draws.clear();
    m_DrawDevice.sharedSheets.clear();
    {
        RenderNodeBatcher batcher(m_DrawDevice, passContext, nodes.queue, true, false, false);
        // A pass has to be applied before nodes are added, since Add names the pass state that is
        // current.
        EXPECT_NE(batcher.ApplyShaderPass(material, shader, 0, 0, false), kNoShaderPass);
        batcher.Add(0, 0);
        batcher.Add(1, 0);
        batcher.Flush();
    }
    SetCameraMaterialQueries(savedQueries);
    // Two draws for two nodes. One draw would mean the batcher had merged them and lost a sheet.
    EXPECT_EQ(m_DrawDevice.draws.size(), 2u);
    EXPECT_EQ(m_DrawDevice.sharedSheets,
              (std::vector<const ShaderPropertySheet*>{&renderer.GetLegacyRenderer(0)->GetProperties(), &renderer.GetLegacyRenderer(1)->GetProperties()}));
    nodes.queue.Cleanup(false);
    TearDownTrees();
}

// ComputeTreeBend also writes to its last argument. The wind is passed in as ones, so the zeros
// afterwards prove that it was overwritten and not left alone.
TEST_F(MeshTreeTest, WithoutWindTheBendIsTheIdentity)
{
    Vector4f wind(1, 1, 1, 1);
    const Matrix4x4f bend = ComputeTreeBend(Vector3f(3, 0, 4), Vector3f(1, 1, 1), 1.0f, 2.0f, wind);
    EXPECT_EQ(wind, Vector4f(0, 0, 0, 0));
    for (int column = 0; column < 4; ++column)
    {
        // Builds column i of the identity, with 1 in row i and 0 elsewhere.
        Vector4f expected(0, 0, 0, 0);
        (&expected.x)[column] = 1.0f;
        EXPECT_EQ(bend.GetColumn(column), expected) << column;
    }
}

// Tree i takes baked probe base + i with usage 3 while the base is not negative and i is below the
// count. Other trees keep usage 1 and index -1.
TEST_F(MeshTreeTest, LightProbeRangesGiveTreesTheirBakedProbeOrBlendedOnes)
{
    MakeTreeShaders();
    AddPrototype();
    MakePrefab();
    AddTree(10, 0);
    AddTree(20, 0);
    TreeRenderer renderer(m_Trees, kSize, kPosition);
    struct Case
    {
        int32_t base, count;
        uint32_t usage[2];
        int32_t index[2];
    };
    // With base 10 and count 1, tree 0 gets probe 10 and tree 1 none. With base 4 and count 2 they
    // get 4 and 5. The last case has a count of 5 but base -1, and a negative base means no baked
    // probes whatever the count.
    const Case cases[] = {
        {10, 1, {3, 1}, {10, -1}},
        {-1, 0, {1, 1}, {-1, -1}},
        {4, 2, {3, 3}, {4, 5}},
        {-1, 5, {1, 1}, {-1, -1}},
    };
    for (const Case& c : cases)
    {
        renderer.SetLightProbeRange(c.base, c.count);
        for (uint64_t i = 0; i < 2; ++i)
        {
            EXPECT_EQ(renderer.GetLegacyRenderer(i)->GetLightProbeUsage(), c.usage[i]) << c.base << " " << c.count << " " << i;
            EXPECT_EQ(renderer.GetLegacyRenderer(i)->GetLightProbeIndex(), c.index[i]) << c.base << " " << c.count << " " << i;
            // The usage is held a second time in bits 15 to 17 of the renderer data's flags, so
            // both places must be updated together.
            EXPECT_EQ(renderer.GetLegacyRenderer(i)->GetRendererData().flags & (0x7u << 15), c.usage[i] << 15);
        }
    }
    // After a rebuild the next draw makes the renderers again, with the stored range.
    renderer.SetLightProbeRange(4, 2);
    AddTree(30, 0);
    renderer.RebuildTrees();
    // The new tree has no renderer yet: RebuildTrees leaves that to the next Render.
    EXPECT_EQ(renderer.GetLegacyRenderer(2), nullptr);
    renderer.Render(CameraAt(0, 0), {}, 0, false, ~0ull, 500.0f, 100.0f, 0.0f);
    EXPECT_FALSE(renderer.IsRebuildPending());
    ASSERT_NE(renderer.GetLegacyRenderer(2), nullptr);
    // Range 4 with count 2 is stored in the renderer and applied to the new instances: tree 1 gets
    // 4 + 1 = 5, and tree 2 lies past the count and gets -1.
    EXPECT_EQ(renderer.GetLegacyRenderer(1)->GetLightProbeIndex(), 5);
    EXPECT_EQ(renderer.GetLegacyRenderer(2)->GetLightProbeIndex(), -1);
    TearDownTrees();
}

// Each Render looks up the prototype's mesh again by its ID, so a destroyed mesh turns into null
// and a new one is found without a rebuild.
TEST_F(MeshTreeTest, AMeshTreeWhosePrototypeMeshWentDrawsNothing)
{
    MakeTreeShaders();
    AddPrototype();
    MakePrefab();
    AddTree(10, 0);
    TreeRenderer renderer(m_Trees, kSize, kPosition);
    LegacyTreeInstanceRenderer& tree = *renderer.GetLegacyRenderer(0);
    ASSERT_NE(tree.GetMesh(), nullptr);
    // The tree still points at the destroyed mesh until Render runs, so nothing may draw it
    // between the two calls.
    Object::DestroyPersistentAware(tree.GetMesh());
    renderer.Render(CameraAt(0, 0), {}, 0, false, ~0ull, 500.0f, 100.0f, 0.0f);
    EXPECT_EQ(tree.GetMesh(), nullptr);
    PatchNodeQueue nodes(1);
    // No mesh, no node: -1 tells the caller that its slot in the queue was not filled.
    EXPECT_EQ(tree.AddAsRenderNode(nodes.queue.nodes.data(), nodes.Context(0)), -1);

    // A new mesh for the prototype reaches the tree on the next draw.
    Mesh* mesh = Keep(NewObject<Mesh>());
    m_Trees.GetPrototypeRecords()[0].meshID = mesh->GetInstanceID();
    renderer.Render(CameraAt(0, 0), {}, 0, false, ~0ull, 500.0f, 100.0f, 0.0f);
    // The new mesh is empty. What is checked is that the same tree renderer now points to it.
    EXPECT_EQ(tree.GetMesh(), mesh);
    TearDownTrees();
}

// The registry exists even though the single prototype is a plain mesh. Its bias is the scene's
// bias times the terrain's multiplier, 1 × 2.5, and Render is what passes it on.
TEST_F(TreeRendererTest, TheLODGroupRegistryTakesTheQualityBiasTimesTheTerrainsMultiplier)
{
    MakeTreeShaders();
    AddPrototype();
    AddTree(0, 0);
    TreeRenderer renderer(m_Trees, kSize, kPosition);
    ASSERT_NE(renderer.GetLODGroupRegistry(), nullptr);
    renderer.SetLODBiasMultiplier(2.5f);
    renderer.Render(CameraAt(0, 0), {}, 0, false, ~0ull, 500, 50, 5);
    // Without a quality level the scene's bias is 1.
    EXPECT_EQ(renderer.GetLODGroupRegistry()->GetLODBias(), 2.5f);
    EXPECT_EQ(renderer.GetLODGroupRegistry()->GetMaximumLODLevel(), 0u);
    TearDownTrees();
}

namespace
{
// An LOD tree prefab: LOD 0 lists mesh renderer A, LOD 1 lists A and B, LOD 2 a billboard
// renderer; B and the billboard carry a Tree naming a wind asset.
class LODTreeTest : public TreeRendererTest
{
protected:
    // Registers the further classes this fixture creates, after those of the base.
    void RegisterMoreTestClasses() override
    {
        TreeRendererTest::RegisterMoreTestClasses();
        RegisterLODGroupClass();
        RegisterBillboardAssetClass();
        RegisterBillboardRendererClass();
        RegisterSpeedTreeWindAssetClass();
        RegisterTreeClass();
    }
    void SetUp() override
    {
        // The wind manager and the wind source come after the base set-up, and before a renderer
        // is made that takes wind from them.
        TreeRendererTest::SetUp();
        CreateSpeedTreeLocalWindManager();
        SetIWind(&m_Wind);
    }
    void TearDown() override
    {
        // The source is a member of this fixture, so it is taken away first. The manager goes last
        // and is still there while the base tears down.
        SetIWind(nullptr);
        TreeRendererTest::TearDown();
        DestroySpeedTreeLocalWindManager();
    }
    // LOD renderers take their mesh from the group's own MeshRenderer, not from the prototype
    // record, so each of them is given one here.
    Mesh* MakeTriangle()
    {
        Mesh* mesh = Keep(NewObject<Mesh>());
        mesh->ResizeVertices(3, 1u << kShaderChannelVertex, 0, DefaultChannelsLayout, DefaultStreamsLayout);
        const uint16_t indices[3] = {0, 1, 2};
        SubMesh subMesh;
        subMesh.indexCount = 3;
        subMesh.topology = kMeshTopologyTriangles;
        mesh->SetIndexData(kMeshIndexFormat16, indices, 3, &subMesh, 1);
        return mesh;
    }
    // A material whose saved "_WindQuality" is `quality` (none when negative).
    int32_t WindMaterial(float quality)
    {
        Material* material = Keep(Material::CreateMaterial(m_StandardShader, 0));
        // Written straight into the saved values. A quality of 0 is stored as 0, which differs
        // from a negative argument, where the property is left out.
        if (quality >= 0.0f)
            material->GetSavedProperties().m_Floats[GetPropertyNameID("_WindQuality")] = quality;
        return material->GetInstanceID();
    }
    MeshRenderer* MakeMeshRenderer(const char* name, float windQuality, int32_t layer)
    {
        GameObject* gameObject = MakeGameObject(name);
        gameObject->SetLayer(layer);
        MeshRenderer* renderer = Add<MeshRenderer>(gameObject);
        renderer->ResetToDefaults();
        renderer->SetMesh(MakeTriangle()->GetInstanceID());
        renderer->SetMaterialCount(1);
        renderer->SetMaterialID(WindMaterial(windQuality), 0);
        return renderer;
    }
    void MakeLODPrefab(float windQuality = 1.0f)
    {
        // The group is written to prototype 0 at the end, so the records must be empty when this
        // is called. Tests that call it repeatedly clear them first.
        AddPrototype(kTreePrototypeLODGroup);
        m_A = MakeMeshRenderer("A", windQuality, 4);
        m_B = MakeMeshRenderer("B", windQuality, 5);
        GameObject* billboardObject = MakeGameObject("Billboard");
        m_Billboard = Add<BillboardRenderer>(billboardObject);
        m_Billboard->ResetToDefaults();
        m_Asset = Keep(NewObject<BillboardAsset>());
        m_Asset->SetMaterialID(WindMaterial(windQuality));
        m_Billboard->SetBillboard(m_Asset->GetInstanceID());
        m_WindAsset = Keep(NewObject<SpeedTreeWindAsset>());
        // Strength changes land at once.
        m_WindAsset->m_Wind.EditParameters([](SpeedTreeWindParameters& parameters) { parameters.m_sParams.m_fStrengthResponse = 0.0f; });
        // Called by hand because the asset was made in memory and not loaded. It comes after the
        // parameters are edited, so that it sees the final values.
        m_WindAsset->OnLoaded(kDefaultAwakeFromLoad);
        // A has no Tree of its own, so an instance's wind has to come from an asset found on
        // another renderer of its group.
        for (GameObject* holder : {m_B->GetGameObject(), billboardObject})
        {
            Tree* tree = Add<Tree>(holder);
            tree->ResetToDefaults();
            tree->SetSpeedTreeWindAsset(m_WindAsset->GetInstanceID());
        }
        m_Group = Add<LODGroup>(MakeGameObject("Prefab"));
        m_Group->Reset();
        // The lines below index LODs 0 to 2, so they count on Reset having left at least three
        // levels.
        m_Group->SetSize(2.0f);
        m_Group->GetLODs()[0].renderers.push_back(LODRenderer{PPtr<Renderer>(m_A)});
        m_Group->GetLODs()[1].renderers.push_back(LODRenderer{PPtr<Renderer>(m_A)});
        m_Group->GetLODs()[1].renderers.push_back(LODRenderer{PPtr<Renderer>(m_B)});
        m_Group->GetLODs()[2].renderers.push_back(LODRenderer{PPtr<Renderer>(m_Billboard)});
        m_Trees.GetPrototypeRecords()[0].lodGroupID = m_Group->GetInstanceID();
    }
    // An unchecked cast: T must be the kind of renderer at index i. With the standard prefab
    // instance n has A at 3n, B at 3n + 1 and the billboard at 3n + 2.
    template<typename T>
    T& LODRenderer_(const TreeRenderer& renderer, size_t i)
    {
        return *static_cast<T*>(renderer.GetLODRenderers()[i]);
    }

    // Handed to the renderer code as the global wind source. Tests change its fields directly, and
    // the change is picked up at the next evaluation.
    TestWind m_Wind;
    MeshRenderer* m_A = nullptr;
    MeshRenderer* m_B = nullptr;
    BillboardRenderer* m_Billboard = nullptr;
    BillboardAsset* m_Asset = nullptr;
    SpeedTreeWindAsset* m_WindAsset = nullptr;
    LODGroup* m_Group = nullptr;
};
} // namespace

// A is listed in two LODs but makes one renderer whose mask names both levels. Entries of one tree
// share a group number, so that a single LOD choice applies to them all.
TEST_F(LODTreeTest, EachGroupRendererOfAnInstanceGetsACullEntryInTheInstancesGroup)
{
    MakeTreeShaders();
    MakeLODPrefab();
    AddTree(10, 0);
    AddTree(20, 0);
    m_Trees.GetTreeInstances()[1].widthScale = 0.0f;
    m_Trees.GetTreeInstances()[1].rotation = 1.5f;
    TreeRenderer renderer(m_Trees, kSize, kPosition);
    // Two trees with three different renderers each. Counting A once per LOD would give eight.
    ASSERT_EQ(renderer.GetLODRenderers().size(), 6u);
    EXPECT_EQ(renderer.GetLODGroupRegistry()->GetGroupCount(), 2u);
    EXPECT_EQ(renderer.GetInstanceRenderIndex(0), 0);
    EXPECT_EQ(renderer.GetInstanceRenderIndex(1), 3);
    // A tree belongs to one of the two kinds of renderer lists, so an LOD tree has none in the
    // other.
    EXPECT_EQ(renderer.GetLegacyRenderer(0), nullptr);
    // One wind entry per instance, with a full sheet (B) and a reduced one (the billboard).
    ASSERT_EQ(renderer.GetWindEntries().size(), 2u);
    EXPECT_NE(renderer.GetWindEntries()[0].meshSheet, nullptr);
    EXPECT_NE(renderer.GetWindEntries()[0].billboardSheet, nullptr);

    struct Case
    {
        size_t entry;
        // The lowest three bits tell the kind of renderer and the bits above them its position in
        // the group, so B is kind LODMesh with 1 << 3.
        uint32_t kind;
        uint8_t lodMask;
        // The low part is the tree's group number, counted from 1: 1 for tree 0 and 2 for tree 1.
        // Bit 29 marks the zero width scale, as for plain mesh trees.
        uint32_t flags;
    };
    const uint16_t registry = renderer.GetLODGroupRegistry()->GetRegistryIndex();
    const Case cases[] = {
        {0, kTreeInstanceLODMesh, 0b011, 1u},
        {1, kTreeInstanceLODMesh | (1u << 3), 0b010, 1u},
        {2, kTreeInstanceBillboard | (2u << 3), 0b100, 1u},
        {3, kTreeInstanceLODMesh, 0b011, 2u | (1u << 29)},
        {5, kTreeInstanceBillboard | (2u << 3), 0b100, 2u | (1u << 29)},
    };
    for (const Case& c : cases)
    {
        const SceneNode& entry = renderer.GetLODCullEntries()[c.entry];
        const auto* instance = static_cast<const TreeIntermediateRenderer*>(static_cast<const BaseRenderer*>(entry.renderer));
        // The light probe bit depends on the prefab renderer's settings and is masked out, as the
        // shadow bits are two checks further on.
        EXPECT_EQ(instance->GetRendererKind() & ~uint32_t(kTreeInstanceUsesLightProbes), c.kind) << c.entry;
        EXPECT_EQ(entry.lodMask, c.lodMask) << c.entry;
        EXPECT_EQ(entry.lodClear, registry) << c.entry;
        EXPECT_EQ(entry.flags & ~(3u << 30), c.flags) << c.entry;
        EXPECT_EQ(entry.sceneHandle, 0x8000000000000000ull) << c.entry;
    }
    // The billboard of the turned, zero-width tree: its size and heading, its box unturned.
    const auto& billboard = LODRenderer_<BillboardTreeInstanceRenderer>(renderer, 5);
    EXPECT_EQ(billboard.GetAsset(), m_Asset);
    EXPECT_EQ(billboard.GetMaterialID(0), m_Asset->GetMaterialID());
    EXPECT_EQ(renderer.GetLODBounds()[2].m_Center, Vector3f(10, 5, 0));
    EXPECT_EQ(renderer.GetLODBounds()[2].m_Extent, Vector3f(1, 5, 1));
    // A mesh renderer's box is its mesh's, placed with the instance.
    EXPECT_EQ(LODRenderer_<LODTreeInstanceRenderer>(renderer, 0).GetWorldMatrix().GetPosition(), Vector3f(10, 0, 0));

    // The camera's cull gets every LOD entry; only the scene mask changing rewrites the
    // masks, layers follow the preserve flag.
    renderer.UpdateFrameSettings(7, false, 0x3);
    // Without the preserve flag the terrain's layer 7 applies. With it, entries go back to 4 for A
    // and 5 for B, so the prefab's layers must be kept even while they are overridden.
    EXPECT_EQ(renderer.GetLODCullEntries()[1].layer, 7u);
    EXPECT_EQ(renderer.GetLODCullEntries()[4].sceneHandle, 0x3u);
    renderer.UpdateFrameSettings(7, true, 0x3);
    EXPECT_EQ(renderer.GetLODCullEntries()[0].layer, 4u);
    EXPECT_EQ(renderer.GetLODCullEntries()[1].layer, 5u);
    dynamic_array<AABB> bounds(kMemTerrain);
    dynamic_array<SceneNode> nodes(kMemTerrain);
    renderer.CollectRenderNodes(bounds, nodes);
    // There was no Render before this, so LOD entries are handed over whole, without sorting trees
    // by distance first.
    EXPECT_EQ(nodes.size(), 6u);
    EXPECT_EQ(bounds.size(), 6u);
    TearDownTrees();
}

// Walking through the group's renderers in order, one that is used beyond LOD 0 takes index 0xFFFE
// as soon as an earlier one has it. The order of the renderers therefore matters, not just their
// settings.
TEST_F(LODTreeTest, RenderersUsedBeyondLODZeroAreProbeLitOnceAnEarlierRendererIs)
{
    struct Case
    {
        int32_t a, b;           // the prefab renderers' static lightmap indices
        uint16_t instanceA, instanceB;
    };
    const Case cases[] = {
        {0xFFFE, 7, 0xFFFE, 0xFFFE},
        {4, 7, 4, 7},
        {4, 0xFFFE, 4, 0xFFFE}, // A comes first: nothing was probe lit before it
    };
    MakeTreeShaders();
    MakeLODPrefab();
    AddTree(10, 0);
    for (const Case& c : cases)
    {
        m_A->SetLightmapIndex(c.a, 0);
        m_B->SetLightmapIndex(c.b, 0);
        // The indices are read while the instance renderers are made, so each case needs a
        // renderer of its own.
        TreeRenderer renderer(m_Trees, kSize, kPosition);
        EXPECT_EQ(renderer.GetLODRenderers()[0]->GetLightmapIndex(0), c.instanceA) << c.a << " " << c.b;
        EXPECT_EQ(renderer.GetLODRenderers()[1]->GetLightmapIndex(0), c.instanceB) << c.a << " " << c.b;
    }
    // Listed only in LOD 0, A keeps its own index even after a probe-lit renderer.
    m_Group->GetLODs()[0].renderers[0].renderer = PPtr<Renderer>(m_B);
    m_Group->GetLODs()[1].renderers.clear();
    m_Group->GetLODs()[1].renderers.push_back(LODRenderer{PPtr<Renderer>(m_A)});
    m_A->SetLightmapIndex(4, 0);
    m_B->SetLightmapIndex(0xFFFE, 0);
    {
        TreeRenderer renderer(m_Trees, kSize, kPosition);
        // B now stands first with 0xFFFE, and A follows in LOD 1, so A's own index 4 is replaced.
        EXPECT_EQ(renderer.GetLODRenderers()[1]->GetLightmapIndex(0), 0xFFFEu) << "A is in LOD 1 now";
    }
    m_Group->GetLODs()[1].renderers.clear();
    m_Group->GetLODs()[0].renderers.push_back(LODRenderer{PPtr<Renderer>(m_A)});
    TreeRenderer renderer(m_Trees, kSize, kPosition);
    // A is still second after B, but in LOD 0 alone, so it keeps 4. The order is the same as
    // before and the level makes the difference.
    EXPECT_EQ(renderer.GetLODRenderers()[1]->GetLightmapIndex(0), 4u);
    TearDownTrees();
}

// Three states for B: wind and a material that uses it, such a material in still air, and a
// material with quality 0. The sheet depends on the quality, the node type also on whether wind is
// blowing.
TEST_F(LODTreeTest, NodesAreWindMeshesWhileWindBlowsMeshesWithoutItAndBillboards)
{
    MakeTreeShaders();
    struct Case
    {
        float windQuality;
        Vector3f wind;
        uint32_t bNode; // node type of B
        bool bBlock;
    };
    const Case cases[] = {
        {1.0f, Vector3f(1, 0, 0), kTreeNodeWindMesh, true},
        {1.0f, Vector3f(0, 0, 0), kTreeNodeMesh, true}, // still air: a zeroed sheet, no wind state
        {0.0f, Vector3f(1, 0, 0), kTreeNodeMesh, false},
    };
    float time = 0.0f;
    for (const Case& c : cases)
    {
        // MakeLODPrefab fills prototype 0, so the previous case's records and trees have to go
        // first.
        m_Trees.GetPrototypeRecords().clear();
        m_Trees.GetTreeInstances().clear();
        MakeLODPrefab(c.windQuality);
        AddTree(10, 0);
        m_Wind.directional = c.wind;
        // The wind is set before the update and the time moves on in each case, so the manager
        // works with this case's wind and not the last one's.
        GetSpeedTreeLocalWindManager()->Update(time += 1.0f);
        TreeRenderer renderer(m_Trees, kSize, kPosition);
        dynamic_array<AABB> bounds(kMemTerrain);
        dynamic_array<SceneNode> nodes(kMemTerrain);
        // Comes before the preparation, which looks renderers up in the nodes collected here by
        // the visible indices.
        renderer.CollectRenderNodes(bounds, nodes);
        // Renderers named twice are prepared once.
        const int32_t visible[] = {0, 1, 2, 1, 0};
        dynamic_array<uint8_t> prepared(kMemTerrain);
        // One byte for each node, zero at the start. A node already marked is skipped, which is
        // how a renderer named twice is prepared once.
        prepared.assign(nodes.size(), 0);
        TreeRenderer::PrepareVisibleRenderers(visible, 5, nodes.data(), nodes.size(), prepared);
        EXPECT_EQ(prepared, (dynamic_array<uint8_t>{1, 1, 1}));
        PatchNodeQueue queue(3);
        for (int32_t i = 0; i < 3; ++i)
            ASSERT_EQ(renderer.GetLODRenderers()[i]->AddAsRenderNode(queue.queue.nodes.data(), queue.Context(uint32_t(i))), i);
        // Both mesh renderers share the instance's wind entry (the prototype's asset).
        for (size_t i = 0; i < 2; ++i)
        {
            // The same type is expected for A, which has no Tree component, because it draws with
            // its tree's shared wind.
            EXPECT_EQ(queue.queue.nodes[i].reserved0, c.bNode) << c.windQuality << " " << i;
            const ShaderPropertySheet* block = LODRenderer_<LODTreeInstanceRenderer>(renderer, i).GetWindBlock();
            EXPECT_EQ(block, c.bBlock ? renderer.GetWindEntries()[0].meshSheet : nullptr) << c.windQuality << " " << i;
        }
        EXPECT_EQ(queue.queue.nodes[2].reserved0, uint32_t(kTreeNodeBillboard));
        EXPECT_EQ(static_cast<const BillboardNodeData*>(queue.queue.nodes[2].rendererData)->instance[0], 1.0f);
        const ShaderPropertySheet* billboardBlock = LODRenderer_<BillboardTreeInstanceRenderer>(renderer, 2).GetWindBlock();
        // In still air the billboard keeps its block. Only the quality of 0 takes it away.
        EXPECT_EQ(billboardBlock, c.windQuality != 0.0f ? renderer.GetWindEntries()[0].billboardSheet : nullptr);
        // A billboard with a wind block draws alone, the block applied first.
        EXPECT_EQ(queue.queue.nodes[2].customCallback == nullptr, billboardBlock != nullptr);
        m_DrawDevice.sharedSheets.clear();
        queue.queue.nodes[2].draw(queue.queue, 2, ~0u, 0);
        EXPECT_EQ(m_DrawDevice.sharedSheets.size(), billboardBlock != nullptr ? 1u : 0u);
        if (billboardBlock != nullptr && !m_DrawDevice.sharedSheets.empty())
        {
            EXPECT_EQ(m_DrawDevice.sharedSheets[0], billboardBlock);
        }
        // The nodes are cleaned up while the renderer they came from still exists; it goes at the
        // end of this round.
        queue.queue.Cleanup(false);
        TearDownTrees();
    }
}

// When the last LOD is a mesh marked as a billboard, it uses the reduced wind sheet and gets its
// time from a sheet of its own.
TEST_F(LODTreeTest, ABillboardLikeLastLODDrawsItsTimeSheetThenItsBlockAndHashesAsTheBlock)
{
    MakeTreeShaders();
    struct Case
    {
        float windQuality;
        bool timed; // B draws with its time sheet
    };
    const Case cases[] = {{1.0f, true}, {0.0f, false}};
    float time = 0.0f;
    for (const Case& c : cases)
    {
        m_Trees.GetPrototypeRecords().clear();
        m_Trees.GetTreeInstances().clear();
        MakeLODPrefab(c.windQuality);
        // A in LODs 0 and 1, B alone in the last LOD, drawn as a billboard-like mesh.
        m_Group->GetLODs()[1].renderers.pop_back();
        // The level held the billboard renderer, which now drops out of the group altogether,
        // leaving two renderers per tree.
        m_Group->GetLODs()[2].renderers.clear();
        m_Group->GetLODs()[2].renderers.push_back(LODRenderer{PPtr<Renderer>(m_B)});
        m_Group->SetLastLODIsBillboard(true);
        AddTree(10, 0);
        AddTree(30, 0);
        m_Wind.directional = Vector3f(1, 0, 0);
        GetSpeedTreeLocalWindManager()->Update(time += 1.0f);
        TreeRenderer renderer(m_Trees, kSize, kPosition);
        // Two trees with two renderers each: A is at the even indices and B at the odd ones.
        ASSERT_EQ(renderer.GetLODRenderers().size(), 4u);
        dynamic_array<AABB> bounds(kMemTerrain);
        dynamic_array<SceneNode> nodes(kMemTerrain);
        renderer.CollectRenderNodes(bounds, nodes);
        const int32_t visible[] = {0, 1, 2, 3};
        dynamic_array<uint8_t> prepared(kMemTerrain);
        prepared.assign(nodes.size(), 0);
        TreeRenderer::PrepareVisibleRenderers(visible, 4, nodes.data(), nodes.size(), prepared);
        PatchNodeQueue queue(4);
        for (int32_t i = 0; i < 4; ++i)
            ASSERT_EQ(renderer.GetLODRenderers()[size_t(i)]->AddAsRenderNode(queue.queue.nodes.data(), queue.Context(uint32_t(i))), i);

        for (size_t tree = 0; tree < 2; ++tree)
        {
            const auto& a = LODRenderer_<LODTreeInstanceRenderer>(renderer, 2 * tree);
            const auto& b = LODRenderer_<LODTreeInstanceRenderer>(renderer, 2 * tree + 1);
            const RenderNode& aNode = queue.queue.nodes[2 * tree];
            const RenderNode& bNode = queue.queue.nodes[2 * tree + 1];
            EXPECT_EQ(aNode.customProperties.hash, 0u) << "A draws with its block alone";
            // The time sheet exists in both cases. Without wind quality it is there but the node
            // does not use it, as the checks below show.
            ASSERT_NE(b.GetWindTimeSheet(), nullptr);
            if (!c.timed)
            {
                EXPECT_EQ(b.GetWindBlock(), nullptr);
                EXPECT_EQ(bNode.customProperties.hash, 0u);
                continue;
            }
            // B takes the reduced set of its own instance, and its phase as the wind time.
            const ShaderPropertySheet* block = b.GetWindBlock();
            // Each tree has its own entry. A block taken from the other tree would give B the
            // wrong wind.
            ASSERT_EQ(block, renderer.GetWindEntries()[tree].billboardSheet);
            EXPECT_NE(block->GetHash(), 0u);
            // The hash is the block's alone. The time sheet is applied as well but does not enter
            // into it.
            EXPECT_EQ(bNode.customProperties.hash, block->GetHash()) << tree;
            EXPECT_EQ(a.GetWindBlock(), renderer.GetWindEntries()[tree].meshSheet);
            const int windTime = b.GetWindTimeSheet()->FindPropertyIndex(GetPropertyNameID("_GlobalWindTime"), kShaderPropFloat);
            ASSERT_GE(windTime, 0);
            // The wind time is the phase of this tree's own wind, so two trees need not sway in
            // step.
            EXPECT_EQ(b.GetWindTimeSheet()->GetFloat(windTime), renderer.GetInstanceWind(int32_t(tree), true).phase) << tree;

            m_DrawDevice.sharedSheets.clear();
            m_DrawDevice.draws.clear();
            bNode.draw(queue.queue, uint32_t(2 * tree + 1), ~0u, 0);
            EXPECT_EQ(m_DrawDevice.draws.size(), 1u);
            // The list also fixes the order: the time sheet is applied first, the block second.
            EXPECT_EQ(m_DrawDevice.sharedSheets, (std::vector<const ShaderPropertySheet*>{b.GetWindTimeSheet(), block})) << tree;
        }
        queue.queue.Cleanup(false);
        TearDownTrees();
    }
}

// Losing an asset stops only the renderer that used it. The billboard loses its asset and B its
// mesh, while A goes on drawing.
TEST_F(LODTreeTest, ARendererWhoseAssetWentAddsNoNode)
{
    MakeTreeShaders();
    MakeLODPrefab();
    AddTree(10, 0);
    TreeRenderer renderer(m_Trees, kSize, kPosition);
    Object::DestroyPersistentAware(m_Asset);
    Object::DestroyPersistentAware(LODRenderer_<LODTreeInstanceRenderer>(renderer, 1).GetMesh());
    // Looks the assets up again, so the renderers hold null instead of a pointer to a destroyed
    // object when they are asked for nodes.
    renderer.Render(CameraAt(0, 0), {}, 0, false, ~0ull, 500.0f, 100.0f, 0.0f);
    PatchNodeQueue queue(3);
    EXPECT_EQ(renderer.GetLODRenderers()[1]->AddAsRenderNode(queue.queue.nodes.data(), queue.Context(1)), -1);
    EXPECT_EQ(renderer.GetLODRenderers()[2]->AddAsRenderNode(queue.queue.nodes.data(), queue.Context(2)), -1);
    EXPECT_EQ(renderer.GetLODRenderers()[0]->AddAsRenderNode(queue.queue.nodes.data(), queue.Context(0)), 0);
    queue.queue.Cleanup(false);
    TearDownTrees();
}

// The scene's LOD settings can change at any time and are copied on each Render. The bias becomes
// 1.5 × 2 = 3, while the maximum level and the fade duration are taken as they are.
TEST_F(LODTreeTest, TheRegistryTakesTheScenesLODSettingsEveryFrame)
{
    MakeTreeShaders();
    MakeLODPrefab();
    AddTree(10, 0);
    TreeRenderer renderer(m_Trees, kSize, kPosition);
    renderer.SetLODBiasMultiplier(2.0f);
    LODGroupManager* scene = GetLODGroupManager();
    ASSERT_NE(scene, nullptr);
    scene->SetLODBias(1.5f);
    scene->SetMaximumLODLevel(1);
    scene->SetCrossFadeAnimationDuration(0.8f);
    renderer.Render(CameraAt(0, 0), {}, 0, false, ~0ull, 500.0f, 100.0f, 0.0f);
    EXPECT_EQ(renderer.GetLODGroupRegistry()->GetLODBias(), 3.0f);
    EXPECT_EQ(renderer.GetLODGroupRegistry()->GetMaximumLODLevel(), 1u);
    EXPECT_EQ(renderer.GetLODGroupRegistry()->GetCrossFadeAnimationDuration(), 0.8f);
    // A rebuild keeps them.
    renderer.RebuildTrees();
    // Changed after the rebuild, so the value found below shows that the registry in use still
    // receives the settings.
    scene->SetCrossFadeAnimationDuration(0.5f);
    renderer.Render(CameraAt(0, 0), {}, 0, false, ~0ull, 500.0f, 100.0f, 0.0f);
    EXPECT_EQ(renderer.GetLODGroupRegistry()->GetCrossFadeAnimationDuration(), 0.5f);
    // One tree, one group: the rebuild must have removed the old group before adding the new one.
    EXPECT_EQ(renderer.GetLODGroupRegistry()->GetGroupCount(), 1u);
    // The manager is not this test's own, and the test of the bias multiplier expects a scene bias
    // of 1.
    scene->SetLODBias(1.0f);
    scene->SetMaximumLODLevel(0);
    TearDownTrees();
}

// The first request in a frame evaluates a tree's wind and later ones reuse it, whichever of the
// two sheets they ask for. CollectRenderNodes marks the start of the next frame.
TEST_F(LODTreeTest, AnInstancesWindIsEvaluatedOncePerFrameAndItsLocalBlockGoesWithItsRenderers)
{
    MakeTreeShaders();
    MakeLODPrefab();
    AddTree(10, 0);
    // A spherical zone around the tree's box.
    m_Wind.spherical = Vector3f(0, 0, 3);
    // The zone's centre is the centre of the tree's box, so the tree counts as standing inside it
    // despite the small radius.
    m_Wind.sphereCenter = Vector3f(10, 5, 0);
    m_Wind.sphereRadius = 1.0f;
    TreeRenderer renderer(m_Trees, kSize, kPosition);
    SpeedTreeLocalWindManager& manager = *GetSpeedTreeLocalWindManager();
    dynamic_array<AABB> bounds(kMemTerrain);
    dynamic_array<SceneNode> nodes(kMemTerrain);
    // An index of -1 means no wind entry and gives no sheet, so callers need not check for it
    // first.
    EXPECT_EQ(renderer.GetInstanceWind(-1, false).sheet, nullptr);

    renderer.CollectRenderNodes(bounds, nodes);
    // The test source counts its queries, and the difference from here shows how often the wind
    // was really evaluated.
    const int before = m_Wind.directionQueries;
    const TreeInstanceWind wind = renderer.GetInstanceWind(0, false);
    const int once = m_Wind.directionQueries - before;
    EXPECT_GT(once, 0);
    EXPECT_TRUE(wind.active);
    EXPECT_EQ(wind.sheet, renderer.GetWindEntries()[0].meshSheet);
    const int enabled = wind.sheet->FindPropertyIndex(GetPropertyNameID("_WindEnabled"), kShaderPropFloat);
    ASSERT_GE(enabled, 0);
    EXPECT_EQ(wind.sheet->GetFloat(enabled), 1.0f);
    EXPECT_EQ(renderer.GetInstanceWind(0, true).sheet, renderer.GetWindEntries()[0].billboardSheet);
    // The request for the billboard sheet added no queries, so both sheets were filled by the
    // first evaluation.
    EXPECT_EQ(m_Wind.directionQueries - before, once) << "evaluated once in the frame";
    EXPECT_EQ(manager.GetLocalBlockCount(), 1u) << "the tree stands in the zone";
    // The next frame's cull starts a new evaluation.
    renderer.CollectRenderNodes(bounds, nodes);
    renderer.GetInstanceWind(0, false);
    EXPECT_GT(m_Wind.directionQueries - before, once);

    // Rebuilt renderers give the block back.
    renderer.RebuildTrees();
    renderer.Render(CameraAt(0, 0), {}, 0, false, ~0ull, 500.0f, 100.0f, 0.0f);
    // The old renderers returned their block. The new ones have not had their wind evaluated yet,
    // so they hold none, although the tree still stands in the zone.
    EXPECT_EQ(manager.GetLocalBlockCount(), 0u);
    EXPECT_EQ(renderer.GetWindEntries().size(), 1u);
    TearDownTrees();
}

// Baked probes replace the setting of renderers that use light probes. A, with usage 0, must stay
// unlit by them whatever range is set.
TEST_F(LODTreeTest, OnlyProbeLitGroupRenderersTakeTheTerrainsBakedProbes)
{
    MakeTreeShaders();
    MakeLODPrefab();
    m_A->SetLightProbeUsage(0);
    m_B->SetLightProbeUsage(1);
    AddTree(10, 0);
    AddTree(20, 0);
    TreeRenderer renderer(m_Trees, kSize, kPosition);
    struct Case
    {
        int32_t base, count;
        uint32_t usage[2]; // B of the two instances
        int32_t index[2];
    };
    // Probes are counted by tree and not by renderer: with base 6 and count 2, B of tree 0 gets 6
    // and B of tree 1 gets 7.
    const Case cases[] = {{6, 1, {3, 1}, {6, -1}}, {-1, 0, {1, 1}, {-1, -1}}, {6, 2, {3, 3}, {6, 7}}};
    for (const Case& c : cases)
    {
        renderer.SetLightProbeRange(c.base, c.count);
        for (int i = 0; i < 2; ++i)
        {
            // Each tree has three renderers, so A of tree i is at 3i and B at 3i + 1.
            const TreeIntermediateRenderer& a = *renderer.GetLODRenderers()[size_t(3 * i)];
            const TreeIntermediateRenderer& b = *renderer.GetLODRenderers()[size_t(3 * i + 1)];
            EXPECT_EQ(a.GetLightProbeUsage(), 0u) << c.base << " " << i;
            EXPECT_EQ(a.GetLightProbeIndex(), -1) << c.base << " " << i;
            EXPECT_EQ(b.GetLightProbeUsage(), c.usage[i]) << c.base << " " << i;
            EXPECT_EQ(b.GetLightProbeIndex(), c.index[i]) << c.base << " " << i;
        }
    }
    TearDownTrees();
}
