/*
 * Draws a terrain's trees and prepares those that go through scene culling. Render is the entry
 * point for a frame: it rebuilds or refreshes the per-instance renderers, walks a binary tree of
 * billboard batches, and divides instances of mesh prototypes by distance into far batches, near
 * billboards and full meshes. CollectRenderNodes then hands the chosen meshes and the LOD
 * renderers to the cull, and PrepareVisibleRenderers fetches wind for those that passed. The
 * instance renderers live in a pool and borrow data from the prototype table, so they are
 * destroyed together, before that table is cleared.
 */
#include "Modules/Terrain/Public/TreeRenderer.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "Modules/Terrain/Public/DetailRenderer.h"
#include "Modules/Terrain/Public/ImposterRenderTexture.h"
#include "Modules/Terrain/Public/TreeDatabase.h"
#include "Modules/Terrain/Public/TreeInstanceRenderers.h"
#include "Modules/Terrain/Public/TreeLODGroupRegistry.h"
#include "Modules/Terrain/Public/SpeedTreeLocalWind.h"
#include "Modules/Terrain/Public/SpeedTreeWindAsset.h"
#include "Modules/Terrain/Public/Tree.h"
#include "Modules/Terrain/TerrainRendererSupport.h"
#include "Runtime/Graphics/BillboardAsset.h"
#include "Runtime/Graphics/BillboardRenderer.h"
#include "Runtime/Graphics/LODGroup.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Random.h"
#include "Runtime/Math/RotationOrder.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/RenderScene/IntermediateRendererList.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/SerializedValues/ActiveColorSpace.h"
#include "Runtime/Shaders/Asset/ScriptMapper.h"
#include "Runtime/Shaders/Asset/Shader.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace
{
constexpr uint32_t kTreeBillboardHideFlags = 61;
constexpr int kTreeLightSlots = 4;
constexpr int kTreeBillboardSheetProperties = 5;
// Half-extents up to this size count as one point, so such a leaf is not split.
constexpr float kTreeSplitEpsilon = 1e-6f;
// The lightmap index of a renderer lit by light probes only.
constexpr uint16_t kTreeProbeLitLightmapIndex = 0xFFFE;

// Directions from a leaf's box towards the camera, indexed by ComputeTreeCameraDirection: rows run
// from +z to -z and columns from -x to +x. Entry 4 stands for a camera over or inside the box and
// has no direction.
const Vector3f kTreeDirections[9] = {
    Vector3f(-1, 0, 1), Vector3f(0, 0, 1), Vector3f(1, 0, 1), Vector3f(-1, 0, 0), Vector3f(0, 0, 0),
    Vector3f(1, 0, 0),  Vector3f(-1, 0, -1), Vector3f(0, 0, -1), Vector3f(1, 0, -1),
};

int32_t BillboardPropertyID(const char* name)
{
    int32_t id = FastPropertyName::kNone;
    FastPropertyName::Init(id, name);
    return id;
}

// Squared distance in the horizontal plane from a point to a box's x/z rectangle (0 inside).
float SqrHorizontalDistance(const Vector3f& point, const TreeBounds& bounds)
{
    // At most one of the two differences is positive, so the maximum with 0 is the gap along this
    // axis: for a box from 2 to 6, x = 9 gives 3 and x = 4 gives 0. Height plays no part.
    const float dx = std::max({bounds.min.x - point.x, 0.0f, point.x - bounds.max.x});
    const float dz = std::max({bounds.min.z - point.z, 0.0f, point.z - bounds.max.z});
    return dx * dx + dz * dz;
}

float PackedColorChannel(float c)
{
    // Adding 0.5 turns the later truncation to uint8_t into rounding, and the clamp keeps the
    // result below 256: 0.5 becomes 128 and 1.0 becomes 255.
    return std::clamp(c, 0.0f, 1.0f) * 255.0f + 0.5f;
}

// The pointer is taken by reference and cleared, so releasing the same mesh twice through it does
// nothing the second time.
void DestroyTreeMesh(Mesh*& mesh)
{
    if (mesh != nullptr)
        Object::DestroyPersistentAware(mesh);
    mesh = nullptr;
}

// Walks the whole subtree, not just the nodes drawn lately, and keeps state and mesh in step: no
// mesh means kTreeNodeNoMesh.
void ReleaseNodeMeshes(TreeBillboardNode* node)
{
    if (node == nullptr)
        return;
    DestroyTreeMesh(node->mesh);
    node->state = kTreeNodeNoMesh;
    ReleaseNodeMeshes(node->left.get());
    ReleaseNodeMeshes(node->right.get());
}

Mesh* NewTreeMesh(const char* name)
{
    Mesh* mesh = NewObject<Mesh>(kMemTerrain);
    mesh->ResetToDefaults();
    mesh->OnLoaded(kInstantiateOrCreateFromCodeAwakeFromLoad);
    mesh->SetHideFlags(kTreeBillboardHideFlags);
    if (name != nullptr)
        mesh->SetName(name);
    return mesh;
}
} // namespace

void TreeBounds::Encapsulate(const Vector3f& low, const Vector3f& high)
{
    min = Vector3f(std::min(min.x, low.x), std::min(min.y, low.y), std::min(min.z, low.z));
    max = Vector3f(std::max(max.x, high.x), std::max(max.y, high.y), std::max(max.z, high.z));
}

// Splits the plane around the box into a 3 by 3 grid and returns the cell the camera is in. Beyond
// max.x with z between the bounds is column 2, row 1, so 2 + 3 * 1 = 5, which is (1, 0, 0) in
// kTreeDirections.
int32_t ComputeTreeCameraDirection(const TreeBounds& bounds, const Vector3f& position)
{
    const int32_t column = position.x > bounds.max.x ? 2 : position.x > bounds.min.x ? 1 : 0;
    const int32_t row = position.z > bounds.max.z ? 0 : position.z > bounds.min.z ? 1 : 2;
    return column + 3 * row;
}

TreeRenderer::TreeRenderer(TreeDatabase& database, const Vector3f& terrainSize, const Vector3f& position, bool createMaterial)
    : m_Database(database), m_TerrainSize(terrainSize), m_Position(position), m_ColorSpace(GetActiveColorSpace())
{
    // Without a single usable prototype m_Trees stays null, and Render and the methods that build
    // trees or renderers return early on that.
    bool drawable = false;
    for (const TreePrototypeRecord& record : database.GetPrototypeRecords())
        drawable = drawable || record.kind != kTreePrototypeInvalid;
    if (!drawable)
        return;
    // The order matters: BuildBillboardTree returns null while m_Trees is unset,
    // CreateBillboardMaterial takes its texture from m_Imposter, and AddLODInstance registers
    // groups in m_LODGroups.
    m_Trees = &database;
    m_Imposter = std::make_unique<ImposterRenderTexture>(database);
    m_LODGroups = std::make_unique<TreeLODGroupRegistry>();
    if (createMaterial)
        CreateBillboardMaterial();
    m_BillboardTree = BuildBillboardTree(kTreeBillboardLeafSize);
    BuildInstanceRenderers();
}

TreeRenderer::~TreeRenderer()
{
    // The renderers go first, while the pool, the LOD groups and the wind entries they were built
    // with still exist. The used-node list holds plain pointers into the billboard tree, so it is
    // emptied before the tree itself goes away.
    ReleaseInstanceRenderers();
    ReleaseBillboardMeshes();
    ReleaseNodeMeshes(m_BillboardTree.get());
    if (m_BillboardMaterial != nullptr)
        Object::DestroyPersistentAware(m_BillboardMaterial);
    m_BillboardMaterial = nullptr;
}

void TreeRenderer::CreateBillboardMaterial()
{
    const char* const name = "Hidden/TerrainEngine/BillboardTree";
    ScriptMapper* mapper = GetScriptMapperPtr();
    Shader* shader = mapper != nullptr ? mapper->FindShader(name) : nullptr;
    if (shader == nullptr)
    {
        ErrorString("Unable to find shaders used for the terrain engine. Please include Nature/Terrain/BillboardTree shader in Graphics settings.");
        shader = mapper != nullptr ? mapper->FindShader("Diffuse") : nullptr;
    }
    if (m_BillboardMaterial != nullptr)
        Object::DestroyPersistentAware(m_BillboardMaterial);
    m_BillboardMaterial = Material::CreateMaterial(shader, kTreeBillboardHideFlags);
    const int32_t mainTex = BillboardPropertyID("_MainTex");
    if (m_Imposter != nullptr && m_BillboardMaterial->HasProperty(mainTex))
        if (RenderTexture* texture = m_Imposter->GetTexture())
            m_BillboardMaterial->SetTexture(mainTex, texture->GetInstanceID());
}

Vector3f TreeRenderer::WorldPosition(uint64_t instance) const
{
    const TreeInstance& tree = m_Database.GetTreeInstances()[instance];
    // Instance positions are relative to the terrain size: 0.5 on a terrain 200 wide is 100, plus
    // the terrain's own position.
    return Scale(tree.position, m_TerrainSize) + m_Position;
}

// Collects the indices of instances whose prototype is a plain mesh; LOD group instances never
// enter this tree and reach the screen only through the LOD cull entries. Indices outside the
// prototype table are dropped here, which lets BuildNode look up records unchecked.
std::unique_ptr<TreeBillboardNode> TreeRenderer::BuildBillboardTree(int32_t maxLeafSize) const
{
    if (m_Trees == nullptr)
        return nullptr;
    const dynamic_array<TreeInstance>& instances = m_Database.GetTreeInstances();
    const dynamic_array<TreePrototypeRecord>& records = m_Database.GetPrototypeRecords();
    auto root = std::make_unique<TreeBillboardNode>();
    for (size_t i = 0; i < instances.size(); ++i)
    {
        const int32_t prototype = instances[i].index;
        if (prototype >= 0 && size_t(prototype) < records.size() && records[prototype].kind == kTreePrototypeMesh)
            root->instances.push_back(uint64_t(i));
    }
    if (root->instances.empty())
        return nullptr;
    BuildNode(*root, maxLeafSize);
    return root;
}

// Computes the node's box, then splits the node in two until a leaf is small enough or cannot be
// split. Two boxes are kept: bounds covers the whole trees and serves culling, while positions
// covers only where they stand and picks the split.
void TreeRenderer::BuildNode(TreeBillboardNode& node, int32_t maxLeafSize) const
{
    const dynamic_array<TreeInstance>& instances = m_Database.GetTreeInstances();
    const dynamic_array<TreePrototypeRecord>& records = m_Database.GetPrototypeRecords();
    node.bounds = TreeBounds();
    TreeBounds positions;
    for (uint64_t index : node.instances)
    {
        const TreeInstance& tree = instances[index];
        const TreePrototypeRecord& record = records[tree.index];
        const Vector3f scale(tree.widthScale, tree.heightScale, tree.widthScale);
        const Vector3f world = WorldPosition(index);
        node.bounds.Encapsulate(world + Scale(record.boundsCenter - record.boundsExtents, scale), world + Scale(record.boundsCenter + record.boundsExtents, scale));
        positions.Encapsulate(world, world);
    }
    if (node.bounds.IsEmpty())
        node.bounds.min = node.bounds.max = m_Position;
    // A negative leaf size counts as 0, which splits as far as the positions allow.
    if (node.instances.size() <= size_t(std::max(maxLeafSize, 0)))
        return;
    if (positions.IsEmpty())
        positions.min = positions.max = m_Position;
    const float hx = (positions.max.x - positions.min.x) * 0.5f;
    const float hz = (positions.max.z - positions.min.z) * 0.5f;
    // Trees standing on one spot cannot be separated by a plane, so the leaf keeps them whatever
    // their number.
    if (std::fabs(hx) <= kTreeSplitEpsilon && std::fabs(hz) <= kTreeSplitEpsilon)
        return;
    // A tie splits along z.
    const Vector3f normal = hx > hz ? Vector3f(1, 0, 0) : Vector3f(0, 0, 1);
    // The plane passes through the middle of the positions. With trees from x = 0 to 10, distance
    // is -5: a tree at 8 gives 3 and goes left, one at 5 gives 0 and goes right.
    const Vector3f centre = (positions.min + positions.max) * 0.5f;
    const float distance = -Dot(normal, centre);
    auto left = std::make_unique<TreeBillboardNode>();
    auto right = std::make_unique<TreeBillboardNode>();
    for (uint64_t index : node.instances)
        (distance + Dot(normal, WorldPosition(index)) > 0.0f ? left : right)->instances.push_back(index);
    // Rounding can put every tree on one side; keeping the node a leaf then stops the recursion.
    if (left->instances.empty() || right->instances.empty())
        return;
    // Only now does the node become an inner one: its instances have been handed to the children,
    // so each tree is in exactly one leaf.
    node.instances.clear();
    node.plane = Plane(normal, distance);
    BuildNode(*left, maxLeafSize);
    BuildNode(*right, maxLeafSize);
    node.left = std::move(left);
    node.right = std::move(right);
}

// The billboard tree is rebuilt at once, but the instance renderers only at the next Render,
// through m_RebuildPending. The lists are emptied because their node pointers and instance indices
// belong to the old tree.
void TreeRenderer::RebuildTrees()
{
    ReleaseBillboardMeshes();
    ReleaseNodeMeshes(m_BillboardTree.get());
    m_BillboardTree = BuildBillboardTree(kTreeBillboardLeafSize);
    m_UsedNodes.clear();
    m_MeshList.clear();
    m_RebuildPending = true;
}

void TreeRenderer::ReleaseBillboardMeshes()
{
    // Covers the leaves drawn last and the near batches. Nodes outside m_UsedNodes hold no mesh
    // between frames, as CullBillboardTree destroys the meshes of those that drop out.
    for (TreeBillboardNode* node : m_UsedNodes)
    {
        DestroyTreeMesh(node->mesh);
        node->state = kTreeNodeNoMesh;
    }
    m_UsedNodes.clear();
    for (Mesh*& mesh : m_NearBatchMeshes)
        DestroyTreeMesh(mesh);
    m_NearBatchMeshes.clear();
}

// An instance past the fade range and in view becomes a billboard. The others go to the mesh list,
// including far ones outside the view; UpdateMeshTrees removes those again by distance.
void TreeRenderer::ClassifyNearInstance(uint64_t instance, const Vector3f& center, const Vector3f& extent, const Plane* planes, int32_t planeCount,
                                        float sqrDistance, float sqrFadeEnd)
{
    if (sqrDistance >= sqrFadeEnd && TestPlanesAABBCount(AABB(center, extent), planes, planeCount))
        m_NearBillboards.push_back(instance);
    else
        m_MeshList.push_back(instance);
}

void TreeRenderer::CullBillboardTree(float sqrFadeEnd, float sqrTreeDistance, const TreeRenderCamera& camera)
{
    if (m_BillboardTree == nullptr)
    {
        m_MeshList.clear();
        return;
    }
    const int32_t colorSpace = GetActiveColorSpace();
    if (colorSpace != m_ColorSpace)
    {
        // The vertex colours depend on the colour space: every mesh is built again.
        m_ColorSpace = colorSpace;
        ReleaseBillboardMeshes();
    }
    // Leaves drawn last time are demoted here and VisitNode promotes those it draws again. What is
    // still demoted afterwards is no longer drawn as a batch and loses its mesh.
    for (TreeBillboardNode* node : m_UsedNodes)
        if (node->state == kTreeNodeDrawn)
            node->state = kTreeNodeDrawnLastFrame;
    dynamic_array<TreeBillboardNode*> previous(std::move(m_UsedNodes));
    m_UsedNodes.clear();
    VisitNode(*m_BillboardTree, sqrFadeEnd, sqrTreeDistance, camera);
    for (TreeBillboardNode* node : previous)
        if (node->state == kTreeNodeDrawnLastFrame)
        {
            DestroyTreeMesh(node->mesh);
            node->state = kTreeNodeNoMesh;
        }
}

// Handles one node and its subtree. Nodes beyond the tree distance are skipped, leaves touching
// the fade range are split into single instances, and farther leaves in view are drawn as one mesh
// that is kept between frames.
void TreeRenderer::VisitNode(TreeBillboardNode& node, float sqrFadeEnd, float sqrTreeDistance, const TreeRenderCamera& camera)
{
    const Vector3f& eye = camera.position;
    const float sqrDistance = SqrHorizontalDistance(eye, node.bounds);
    if (sqrDistance > sqrTreeDistance)
        return;
    if (!node.IsLeaf())
    {
        // The far side first, so that nearer batches are drawn over farther ones.
        const bool leftIsFar = node.plane.GetDistanceToPoint(eye) <= 0.0f;
        // Left holds the trees on the positive side of the plane, so an eye at distance 0 or below
        // stands on the right side and left is visited first.
        VisitNode(leftIsFar ? *node.left : *node.right, sqrFadeEnd, sqrTreeDistance, camera);
        VisitNode(leftIsFar ? *node.right : *node.left, sqrFadeEnd, sqrTreeDistance, camera);
        return;
    }
    dynamic_array<TreeInstance>& instances = m_Database.GetTreeInstances();
    const dynamic_array<TreePrototypeRecord>& records = m_Database.GetPrototypeRecords();
    // A near leaf is not added to m_UsedNodes, so a mesh it had from an earlier frame is destroyed
    // at the end of CullBillboardTree.
    if (sqrDistance <= sqrFadeEnd)
    {
        for (uint64_t index : node.instances)
        {
            TreeInstance& tree = instances[index];
            const Vector3f world = WorldPosition(index);
            const float dx = world.x - eye.x, dz = world.z - eye.z;
            // Stored in the database's instance, because the sort in Render and the fade in
            // UpdateMeshTrees read it later in the same frame.
            tree.sqrCameraDistance = dx * dx + dz * dz;
            if (tree.sqrCameraDistance >= sqrTreeDistance)
                continue;
            const TreePrototypeRecord& record = records[tree.index];
            const Vector3f scale(tree.widthScale, tree.heightScale, tree.widthScale);
            ClassifyNearInstance(index, world + Scale(record.boundsCenter, scale), Scale(record.boundsExtents, scale), camera.cullingPlanes,
                                 camera.cullingPlaneCount, tree.sqrCameraDistance, sqrFadeEnd);
        }
        return;
    }
    const AABB box((node.bounds.min + node.bounds.max) * 0.5f, (node.bounds.max - node.bounds.min) * 0.5f);
    if (!TestPlanesAABBCount(box, camera.cullingPlanes, camera.cullingPlaneCount))
        return;
    node.cameraDirection = ComputeTreeCameraDirection(node.bounds, eye);
    if (node.state == kTreeNodeNoMesh || node.mesh == nullptr)
    {
        node.mesh = NewTreeMesh("tree billboard");
        BuildBillboardMesh(*node.mesh, node.instances, false);
        // The mesh was built without triangles. A sort direction of -1 matches no camera
        // direction, so the sort below is certain to run and supply them.
        node.sortDirection = -1;
    }
    node.state = kTreeNodeDrawn;
    m_UsedNodes.push_back(&node);
    // The vertices stay as built, and only the indices are rewritten when the camera enters
    // another of the nine cells around the box.
    if (node.cameraDirection != node.sortDirection)
    {
        node.sortDirection = node.cameraDirection;
        SortNodeTriangles(node, node.cameraDirection);
    }
}

// Writes the leaf's index buffer so that billboards are drawn back to front for one camera
// direction. Direction 4 and values out of range keep the leaf's own order.
void TreeRenderer::SortNodeTriangles(TreeBillboardNode& node, int32_t direction) const
{
    if (node.mesh == nullptr)
        return;
    const dynamic_array<TreeInstance>& instances = m_Database.GetTreeInstances();
    const size_t count = node.instances.size();
    dynamic_array<uint32_t> order(kMemTempAlloc);
    order.resize_uninitialized(count);
    for (size_t b = 0; b < count; ++b)
        order[b] = uint32_t(b);
    if (direction != 4 && direction >= 0 && direction < 9)
    {
        const Vector3f& axis = kTreeDirections[direction];
        dynamic_array<float> keys(kMemTempAlloc);
        keys.resize_uninitialized(count);
        // A larger key means nearer to the camera, as the axis points towards it: for direction 5,
        // x = 0.1 is drawn before x = 0.9.
        for (size_t b = 0; b < count; ++b)
            keys[b] = Dot(instances[node.instances[b]].position, axis);
        // Farthest from the camera first; equal keys keep the leaf's order.
        std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return keys[a] < keys[b]; });
    }
    // A leaf of more billboards than 16-bit indices address (trees at one point are never
    // split) takes 32-bit indices.
    const bool wide = count > kTreeBillboardsPerMesh;
    dynamic_array<uint16_t> narrow(kMemTempAlloc);
    dynamic_array<uint32_t> broad(kMemTempAlloc);
    if (wide)
        broad.reserve(count * 6);
    else
        narrow.reserve(count * 6);
    // Billboard b owns vertices 4b to 4b + 3. With the order {1, 0} the indices are 4 5 6 6 5 7,
    // then 0 1 2 2 1 3.
    for (uint32_t b : order)
        for (uint32_t corner : {0u, 1u, 2u, 2u, 1u, 3u})
        {
            if (wide)
                broad.push_back(4 * b + corner);
            else
                narrow.push_back(uint16_t(4 * b + corner));
        }
    SubMesh subMesh;
    subMesh.indexCount = uint32_t(count * 6);
    subMesh.topology = kMeshTopologyTriangles;
    // The bounds cover the billboards' real size, which the vertex positions do not show, since
    // all four corners share the tree's position. They are read before SetIndexData and set again
    // after it.
    const AABB bounds = node.mesh->GetLocalAABB();
    if (wide)
        node.mesh->SetIndexData(kMeshIndexFormat32, broad.data(), subMesh.indexCount, &subMesh, 1);
    else
        node.mesh->SetIndexData(kMeshIndexFormat16, narrow.data(), subMesh.indexCount, &subMesh, 1);
    node.mesh->SetLocalAABB(bounds);
}

// Writes four vertices per listed tree. All four carry the tree's world position, and the corner
// offsets go into the second texture coordinate. With withTriangles the indices are 16-bit, so the
// list may hold at most kTreeBillboardsPerMesh trees; without it the index buffer stays empty for
// SortNodeTriangles to fill.
void TreeRenderer::BuildBillboardMesh(Mesh& mesh, const dynamic_array<uint64_t>& list, bool withTriangles) const
{
    const dynamic_array<TreeInstance>& instances = m_Database.GetTreeInstances();
    const dynamic_array<TreePrototypeRecord>& records = m_Database.GetPrototypeRecords();
    const dynamic_array<Rectf>* rects = m_Imposter != nullptr ? &m_Imposter->GetPrototypeRects() : nullptr;
    const bool linear = GetActiveColorSpace() == 1;
    const uint32_t count = uint32_t(list.size()) * 4;
    const uint32_t channels = ShaderChannelBit(kShaderChannelVertex) | ShaderChannelBit(kShaderChannelColor) | ShaderChannelBit(kShaderChannelTexCoord0) |
                              ShaderChannelBit(kShaderChannelTexCoord1);
    mesh.Clear(false);
    mesh.ResizeVertices(count, channels, 0, DefaultChannelsLayout, DefaultStreamsLayout);
    VertexData& vertices = mesh.GetSharedMeshData().m_VertexData;
    const StrideIterator positions = vertices.GetChannelIterator(kShaderChannelVertex);
    const StrideIterator colors = vertices.GetChannelIterator(kShaderChannelColor);
    const StrideIterator uv0 = vertices.GetChannelIterator(kShaderChannelTexCoord0);
    const StrideIterator uv1 = vertices.GetChannelIterator(kShaderChannelTexCoord1);
    TreeBounds bounds;
    for (size_t b = 0; b < list.size(); ++b)
    {
        const TreeInstance& tree = instances[list[b]];
        const TreePrototypeRecord& record = records[tree.index];
        const Vector3f world = WorldPosition(list[b]);
        const float sw = tree.widthScale * record.scale.x, sh = tree.heightScale * record.scale.y;
        const float hb = record.treeHeight, ob = record.treeVisibleHeight, wb = record.treeWidth;
        const float width = sw * wb, largest = std::max(wb, hb), size = sw * largest;
        // The vertical span is the larger of the tree's width and height, with the excess over the
        // height split evenly between both ends. Height 10, visible height 8 and width 12 at scale
        // 1 give bottom -3 and top 9: 2 units below the position plus 1 of padding, and 8 above it
        // plus 1.
        const float bottom = -sh * ((hb - ob) + (largest - hb) * 0.5f);
        const float top = sh * (ob + (largest - hb) * 0.5f);
        float left = 0.0f, right = 1.0f;
        if (rects != nullptr && size_t(tree.index) < rects->size())
        {
            left = (*rects)[tree.index].x;
            right = (*rects)[tree.index].x + (*rects)[tree.index].width;
        }
        const float source[4] = {float(tree.color.r), float(tree.color.g), float(tree.color.b), float(tree.color.a)};
        const float light[4] = {float(tree.lightmapColor.r), float(tree.lightmapColor.g), float(tree.lightmapColor.b), float(tree.lightmapColor.a)};
        float c[4];
        for (int k = 0; k < 4; ++k)
        {
            c[k] = source[k] / 255.0f * (light[k] / 255.0f);
            if (linear && k < 3)
                c[k] = GammaToLinearSpace(c[k]);
        }
        const ColorRGBA32 packed(uint8_t(PackedColorChannel(c[0])), uint8_t(PackedColorChannel(c[1])), uint8_t(PackedColorChannel(c[2])),
                                 uint8_t(PackedColorChannel(c[3])));
        for (uint32_t corner = 0; corner < 4; ++corner)
        {
            const uint32_t v = uint32_t(b) * 4 + corner;
            // Corners run lower left, lower right, upper left, upper right, which the index
            // pattern 0 1 2, 2 1 3 relies on.
            const bool isRight = (corner & 1) != 0, isUpper = corner >= 2;
            *positions.As<Vector3f>(v) = world;
            *colors.As<ColorRGBA32>(v) = packed;
            *uv0.As<Vector2f>(v) = Vector2f(isRight ? right : left, isUpper ? size * 0.5f : -size * 0.5f);
            *uv1.As<Vector2f>(v) = Vector2f(isRight ? width * 0.5f : -width * 0.5f, isUpper ? top : bottom);
        }
        // The box spans the tree's own height without the padding: with height 10 and visible
        // height 8 at scale 1 it runs from 2 below the position to 8 above.
        const Vector3f centre(world.x, world.y + sh * (ob - hb * 0.5f), world.z);
        const Vector3f half(width * 0.5f, sh * hb * 0.5f, width * 0.5f);
        bounds.Encapsulate(centre - half, centre + half);
    }
    dynamic_array<uint16_t> indices(kMemTempAlloc);
    if (withTriangles)
    {
        indices.reserve(list.size() * 6);
        for (size_t b = 0; b < list.size(); ++b)
            for (uint16_t corner : {0, 1, 2, 2, 1, 3})
                indices.push_back(uint16_t(4 * b + corner));
    }
    SubMesh subMesh;
    subMesh.indexCount = uint32_t(indices.size());
    subMesh.topology = kMeshTopologyTriangles;
    mesh.SetIndexData(kMeshIndexFormat16, indices.data(), subMesh.indexCount, &subMesh, 1);
    mesh.SetChannelsDirty(channels, true);
    if (!bounds.IsEmpty())
        mesh.SetLocalAABB(AABB((bounds.min + bounds.max) * 0.5f, (bounds.max - bounds.min) * 0.5f));
}

// Creates the sheet shared by all billboard draws of one Render call; the caller owns the
// reference and has to release it. Two scalars ride in spare w components: the squash value in the
// up vector and oneMinusCos in the camera position.
ShaderPropertySheet* TreeRenderer::MakeBillboardProperties(const Vector3f& cameraPosition, float sqrTreeDistance) const
{
    ShaderPropertySheet* sheet = NuvroNew<ShaderPropertySheet>(kMemTerrain, kMemTerrain);
    sheet->Reserve(kTreeBillboardSheetProperties);
    float oneMinusCos = 0.0f, squash = 0.0f;
    Vector4f right(1, 0, 0, 0), up(0, 1, 0, 0), front(0, 0, 1, 0);
    if (m_Imposter != nullptr)
    {
        m_Imposter->GetBillboardParameters(oneMinusCos, squash);
        const Matrix4x4f& cameraToWorld = m_Imposter->GetCameraToWorld();
        right = cameraToWorld.GetColumn(0);
        up = cameraToWorld.GetColumn(1);
        front = cameraToWorld.GetColumn(2);
    }
    sheet->SetVector(BillboardPropertyID("_TreeBillboardCameraRight"), Vector4f(right.x, right.y, right.z, 0.0f));
    sheet->SetVector(BillboardPropertyID("_TreeBillboardCameraUp"), Vector4f(up.x, up.y, up.z, squash));
    sheet->SetVector(BillboardPropertyID("_TreeBillboardCameraFront"), Vector4f(front.x, front.y, front.z, 0.0f));
    sheet->SetVector(BillboardPropertyID("_TreeBillboardCameraPos"), Vector4f(cameraPosition.x, cameraPosition.y, cameraPosition.z, oneMinusCos));
    sheet->SetVector(BillboardPropertyID("_TreeBillboardDistances"), Vector4f(sqrTreeDistance, 0.0f, 0.0f, 0.0f));
    sheet->ComputeHash();
    return sheet;
}

void TreeRenderer::DrawBillboardMesh(Mesh& mesh, uint32_t layer, ShaderPropertySheet* properties, const TreeRenderCamera& camera) const
{
    if (camera.cameraInstanceID == 0 || m_BillboardMaterial == nullptr)
        return;
    IntermediateRendererList& list = GetCameraIntermediateRenderers().GetOrCreate(camera.cameraInstanceID);
    DetailPatchDraw* draw = new DetailPatchDraw(mesh, properties);
    if (draw == nullptr)
        return;
    const uint32_t shadowsOn = 1;
    // The identity matrix fits because the vertices already hold world positions.
    draw->Initialize(Matrix4x4f(Matrix4x4f::IdentityTag()), mesh.GetLocalAABB(), m_BillboardMaterial->GetInstanceID(), layer, shadowsOn, true);
    AddIntermediateRenderer(list, draw, kNoOwnerSceneHandle);
}

// Fills all four slots at every call, with zeros for lights that are absent, so none from an
// earlier call lingers; lights past the fourth are ignored. The forward vector is negated to point
// towards the light.
void TreeRenderer::SetTreeLights(const dynamic_array<TreeLight>& lights) const
{
    ShaderPassContext* global = GetGlobalShaderPassContext();
    if (global == nullptr)
        return;
    Vector4f directions[kTreeLightSlots], colors[kTreeLightSlots];
    for (int i = 0; i < kTreeLightSlots; ++i)
    {
        directions[i] = colors[i] = Vector4f(0, 0, 0, 0);
        if (size_t(i) >= lights.size())
            continue;
        const Vector3f& forward = lights[i].forward;
        directions[i] = Vector4f(-forward.x, -forward.y, -forward.z, 0.0f);
        colors[i] = Vector4f(lights[i].color.r, lights[i].color.g, lights[i].color.b, lights[i].color.a);
    }
    global->properties.SetArray(BillboardPropertyID("_TerrainTreeLightDirections"), kShaderPropVector, directions, kTreeLightSlots);
    global->properties.SetArray(BillboardPropertyID("_TerrainTreeLightColors"), kShaderPropVector, colors, kTreeLightSlots);
}

void TreeRenderer::Render(const TreeRenderCamera& camera, const dynamic_array<TreeLight>& lights, uint32_t layer, bool preservePrototypeLayers,
                          uint64_t sceneCullingMask, float treeDistance, float billboardDistance, float crossFadeLength)
{
    if (m_Trees == nullptr)
        return;
    // A rebuild makes fresh prototype data, so only the other path needs to look up changed
    // objects. Both come before the cull, since UpdateMeshTrees works on the renderers they leave
    // behind.
    if (m_RebuildPending)
    {
        ReleaseInstanceRenderers();
        BuildInstanceRenderers();
        m_RebuildPending = false;
    }
    else
        RefreshPrototypeObjects();
    UpdateFrameSettings(int32_t(layer), preservePrototypeLayers, sceneCullingMask);
    // With tree distance 100, billboard distance 50 and fade 5, full meshes end at 50 and the fade
    // at 55. With billboard distance 98 the fade is cut to 2, so it does not pass the tree
    // distance; a negative fade length counts as 0.
    const float meshDistance = std::min(treeDistance, billboardDistance);
    const float fadeLength = crossFadeLength < 0.0f ? 0.0f : std::min(treeDistance - meshDistance, crossFadeLength);
    const float fadeEnd = meshDistance + fadeLength;
    const float sqrTreeDistance = treeDistance * treeDistance;
    m_MeshList.clear();
    m_NearBillboards.clear();
    CullBillboardTree(fadeEnd * fadeEnd, sqrTreeDistance, camera);

    // Back to front.
    const dynamic_array<TreeInstance>& instances = m_Database.GetTreeInstances();
    std::stable_sort(m_NearBillboards.begin(), m_NearBillboards.end(),
                     [&](uint64_t a, uint64_t b) { return instances[a].sqrCameraDistance > instances[b].sqrCameraDistance; });
    SetTreeLights(lights);

    const int32_t mainTex = BillboardPropertyID("_MainTex");
    if (m_Imposter != nullptr && m_Imposter->UpdateImposters(camera.angles) && m_BillboardMaterial != nullptr && m_BillboardMaterial->HasProperty(mainTex))
        if (RenderTexture* texture = m_Imposter->GetTexture())
            m_BillboardMaterial->SetTexture(mainTex, texture->GetInstanceID());

    ShaderPropertySheet* sheet = MakeBillboardProperties(camera.position, sqrTreeDistance);
    for (TreeBillboardNode* node : m_UsedNodes)
        if (node->mesh != nullptr)
            DrawBillboardMesh(*node->mesh, layer, sheet, camera);
    // 16-bit indices address 16,384 billboards: a larger batch is drawn in several meshes.
    const size_t chunks = (m_NearBillboards.size() + kTreeBillboardsPerMesh - 1) / kTreeBillboardsPerMesh;
    dynamic_array<uint64_t> chunk(kMemTempAlloc);
    // 20,000 billboards make 2 chunks, of 16,384 and 3,616, and an empty list makes none.
    for (size_t k = 0; k < chunks; ++k)
    {
        // Batch meshes are created on demand and reused by later frames; a frame with fewer chunks
        // leaves the rest undrawn.
        if (k == m_NearBatchMeshes.size())
        {
            m_NearBatchMeshes.push_back(NewTreeMesh(nullptr));
            m_NearBatchMeshes.back()->MarkDynamic();
        }
        const size_t begin = k * kTreeBillboardsPerMesh, end = std::min(begin + kTreeBillboardsPerMesh, m_NearBillboards.size());
        chunk.assign(m_NearBillboards.begin() + begin, m_NearBillboards.begin() + end);
        BuildBillboardMesh(*m_NearBatchMeshes[k], chunk, true);
        DrawBillboardMesh(*m_NearBatchMeshes[k], layer, sheet, camera);
    }
    // Gives up the reference from MakeBillboardProperties once the last draw has been queued.
    sheet->Release();
    UpdateMeshTrees(camera.viewDirection, fadeLength, meshDistance, fadeEnd * fadeEnd);
}

// Creates the renderers of all instances whose prototype is usable. The prototype data comes first
// because it decides between the LOD and the legacy path and lends its material lists to the LOD
// renderers.
void TreeRenderer::BuildInstanceRenderers()
{
    if (m_Trees == nullptr)
        return;
    BuildPrototypeRenderData();
    const dynamic_array<TreeInstance>& instances = m_Database.GetTreeInstances();
    // An entry of -1 marks an instance without a renderer. Otherwise the number is a position in
    // the legacy arrays or in the LOD ones, depending on the prototype.
    m_InstanceRenderIndex.assign(instances.size(), -1);
    // The renderers' operator new takes its memory from the published pool and returns null
    // without one.
    const CurrentTreeInstancePoolScope published(m_InstancePool);
    for (size_t i = 0; i < instances.size(); ++i)
    {
        const int32_t prototype = instances[i].index;
        if (prototype < 0 || size_t(prototype) >= m_PrototypeData.size())
            continue;
        if (m_PrototypeData[prototype].isLOD)
            AddLODInstance(i);
        else if (m_PrototypeData[prototype].legacyMesh != nullptr)
            AddLegacyInstance(i);
    }
    if (SpeedTreeLocalWindManager* manager = GetSpeedTreeLocalWindManager())
        for (TreeWindEntry& entry : m_WindEntries)
        {
            if (entry.meshSheet != nullptr)
                manager->InitWindProperties(*entry.meshSheet, false);
            if (entry.billboardSheet != nullptr)
                manager->InitWindProperties(*entry.billboardSheet, true);
        }
}

// Looks up what the instances of one prototype share. A prototype without a resolvable LOD group
// keeps isLOD false and has at most a legacy mesh; otherwise each mesh or billboard renderer of
// the group becomes one entry.
void TreeRenderer::BuildPrototypeRenderData()
{
    const dynamic_array<TreePrototypeRecord>& records = m_Database.GetPrototypeRecords();
    m_PrototypeData.clear();
    m_PrototypeData.resize_initialized(records.size());
    for (size_t p = 0; p < records.size(); ++p)
    {
        const TreePrototypeRecord& record = records[p];
        TreePrototypeRenderData& data = m_PrototypeData[p];
        const LODGroup* group = record.kind == kTreePrototypeLODGroup ? PPtr<LODGroup>(record.lodGroupID).Get() : nullptr;
        if (group == nullptr)
        {
            data.legacyMesh = record.kind == kTreePrototypeMesh ? PPtr<Mesh>(record.meshID).Get() : nullptr;
            continue;
        }
        const dynamic_array<LOD>& lods = group->GetLODs();
        // The LOD mask is built from uint8_t values with one bit per level, so levels past the
        // eighth are not read.
        for (size_t n = 0; n < lods.size() && n < 8; ++n)
            for (const LODRenderer& slot : lods[n].renderers)
            {
                Renderer* renderer = slot.renderer.Get();
                const bool mesh = renderer != nullptr && renderer->Is<MeshRenderer>();
                const bool billboard = renderer != nullptr && !mesh && renderer->Is<BillboardRenderer>();
                if (!mesh && !billboard)
                    continue;
                // A renderer used by several LODs is listed once: one found in LOD 0 and LOD 1
                // ends with mask 1 | 2 = 3.
                TreeLODRendererEntry* entry = nullptr;
                for (TreeLODRendererEntry& listed : data.lodRenderers)
                    if (listed.rendererID == renderer->GetInstanceID())
                        entry = &listed;
                if (entry == nullptr)
                {
                    entry = &data.lodRenderers.emplace_back();
                    entry->rendererID = renderer->GetInstanceID();
                    entry->flags = (renderer->GetDynamicOccludee() ? kTreeLODDynamicOccludee : 0) | (billboard ? kTreeLODBillboardRenderer : 0);
                    // Marks a mesh that serves as the group's billboard in its last LOD;
                    // AddLODInstance gives such a renderer a wind time sheet.
                    if (mesh && group->GetLastLODIsBillboard() && n + 1 == lods.size())
                        entry->flags |= kTreeLODBillboardMesh;
                    entry->assetID = mesh ? static_cast<MeshRenderer*>(renderer)->GetMeshID() : static_cast<BillboardRenderer*>(renderer)->GetBillboardID();
                    entry->asset = Object::IDToPointer(entry->assetID);
                    // An object of another type under this ID is treated as absent, so that the
                    // later static_cast to Mesh or BillboardAsset holds.
                    if (entry->asset != nullptr && !(mesh ? entry->asset->Is<Mesh>() : entry->asset->Is<BillboardAsset>()))
                        entry->asset = nullptr;
                    if ((entry->flags & (kTreeLODBillboardMesh | kTreeLODBillboardRenderer)) != 0)
                        data.needsBillboardWindSheet = true;
                    else
                        data.needsMeshWindSheet = true;
                    for (uint32_t m = 0; m < renderer->GetMaterialCount(); ++m)
                        entry->materials.push_back(renderer->GetMaterialID(m));
                    if (Transform* transform = renderer->GetGameObject() != nullptr ? renderer->GetGameObject()->QueryComponent<Transform>() : nullptr)
                        entry->localMatrix.SetTRS(transform->GetLocalPosition(), transform->GetLocalRotation(), transform->GetLocalScale());
                }
                entry->lodMask |= uint8_t(1u << n);
            }
        // Takes the first wind asset found in LOD order; the break ends the inner loop and the
        // non-zero ID the outer one.
        for (size_t n = 0; n < lods.size() && data.windAssetID == 0; ++n)
            for (const LODRenderer& slot : lods[n].renderers)
            {
                const Renderer* renderer = slot.renderer.Get();
                const Tree* tree = renderer != nullptr && renderer->GetGameObject() != nullptr ? renderer->GetGameObject()->QueryComponent<Tree>() : nullptr;
                if (tree != nullptr && tree->GetSpeedTreeWindAssetID() != 0)
                {
                    data.windAssetID = tree->GetSpeedTreeWindAssetID();
                    break;
                }
            }
        data.windAsset = PPtr<SpeedTreeWindAsset>(data.windAssetID).Get();
        data.isLOD = true;
    }
}

// Adds one renderer with its cull entry and box. m_LegacyRenderers, m_LegacyCullEntries and
// m_LegacyBounds grow together, so one index serves all three; an early return leaves the instance
// at -1.
void TreeRenderer::AddLegacyInstance(size_t i)
{
    const TreeInstance& tree = m_Database.GetTreeInstances()[i];
    const TreePrototypeRecord& record = m_Database.GetPrototypeRecords()[tree.index];
    GameObject* prefab = PPtr<GameObject>(record.prefabID).Get();
    const Renderer* prefabRenderer = prefab != nullptr ? prefab->QueryComponent<MeshRenderer>() : nullptr;
    if (prefabRenderer == nullptr)
        return;
    const Vector3f world = WorldPosition(i);
    const Vector3f scale(tree.widthScale, tree.heightScale, tree.widthScale);
    Matrix4x4f matrix{Matrix4x4f::IdentityTag()};
    matrix.SetTranslate(world);
    // The instance's scale reaches the shader as "_TreeInstanceScale": the matrix only moves.
    const AABB local(Scale(record.boundsCenter, scale), Scale(record.boundsExtents, scale));
    LegacyTreeInstanceRenderer* renderer =
        new LegacyTreeInstanceRenderer(*this, int32_t(i), *prefabRenderer, m_PrototypeData[tree.index].legacyMesh, &record.materials, matrix, local);
    if (renderer == nullptr)
        return;
    ApplyLightProbeRange(*renderer, m_LightProbeBase, m_LightProbeCount);
    m_InstanceRenderIndex[i] = int32_t(m_LegacyRenderers.size());
    m_LegacyRenderers.push_back(renderer);
    SceneNode entry;
    entry.renderer = renderer;
    entry.sceneHandle = m_SceneCullingMask;
    entry.layer = renderer->GetLayer();
    const bool zeroScale = tree.widthScale == 0.0f || tree.heightScale == 0.0f;
    // Bit 29 marks an instance scaled to zero, and bits 30 and 31 hold the shadow casting mode,
    // which UpdateMeshTrees rewrites as the tree fades.
    entry.flags = (zeroScale ? 1u << 29 : 0u) | (renderer->GetShadowCastingMode() << 30);
    m_LegacyCullEntries.push_back(entry);
    m_LegacyBounds.push_back(AABB(world + local.m_Center, local.m_Extent));
}

// Registers the prototype's LOD group at the instance's place and adds one renderer per LOD
// renderer entry. m_LODRenderers, m_LODCullEntries and m_LODBounds are filled together and share
// their indices.
void TreeRenderer::AddLODInstance(size_t i)
{
    const TreeInstance& tree = m_Database.GetTreeInstances()[i];
    const TreePrototypeRecord& record = m_Database.GetPrototypeRecords()[tree.index];
    TreePrototypeRenderData& data = m_PrototypeData[tree.index];
    const LODGroup* group = PPtr<LODGroup>(record.lodGroupID).Get();
    const Vector3f world = WorldPosition(i);
    const Vector3f scale(tree.widthScale, tree.heightScale, tree.widthScale);
    const AABB box(world + Scale(record.boundsCenter, scale), Scale(record.boundsExtents, scale));
    m_InstanceRenderIndex[i] = int32_t(m_LODCullEntries.size());

    int32_t windIndex = -1;
    // All renderers of the instance share one wind entry, and -1 means no wind. They get an index
    // rather than a pointer, as the array can move its entries when it grows.
    if (data.windAsset != nullptr)
    {
        TreeWindEntry& wind = m_WindEntries.emplace_back();
        wind.prototypeIndex = uint16_t(tree.index);
        wind.bounds = box;
        wind.windAsset = data.windAsset;
        if (data.needsMeshWindSheet)
            wind.meshSheet = NuvroNew<ShaderPropertySheet>(kMemTerrain, kMemTerrain);
        if (data.needsBillboardWindSheet)
            wind.billboardSheet = NuvroNew<ShaderPropertySheet>(kMemTerrain, kMemTerrain);
        windIndex = int32_t(m_WindEntries.size() - 1);
    }

    // The larger of the two scaled measures sets the group's size: width scale 1.5 and height
    // scale 2 with a record scale of 1 give 2, so a group of size 5 counts as 10.
    const float size = std::max(tree.widthScale * std::max(record.scale.x, record.scale.z), tree.heightScale * record.scale.y);
    const uint32_t groupIndex = group != nullptr ? m_LODGroups->AddLODGroup(*group, world, group->GetSize() * size) : 0;
    const Matrix4x4f matrix = TreeDatabase::GetInstanceMatrix(record, world, tree);
    const bool zeroScale = tree.widthScale == 0.0f || tree.heightScale == 0.0f;
    bool anyBakedOut = false;
    for (size_t e = 0; e < data.lodRenderers.size(); ++e)
    {
        const TreeLODRendererEntry& lod = data.lodRenderers[e];
        Renderer* prefabRenderer = PPtr<Renderer>(lod.rendererID).Get();
        if (prefabRenderer == nullptr)
            continue;
        // Once a renderer of the prefab is lit by probes alone (lightmap 0xFFFE), every
        // renderer used beyond LOD 0 is too.
        anyBakedOut = anyBakedOut || prefabRenderer->GetLightmapIndex(0) == kTreeProbeLitLightmapIndex;
        TreeIntermediateRenderer* renderer = nullptr;
        if (prefabRenderer->Is<MeshRenderer>())
        {
            Matrix4x4f placed;
            MultiplyMatrices4x4(matrix, lod.localMatrix, placed);
            auto* mesh =
                new LODTreeInstanceRenderer(*this, int32_t(i), uint32_t(e), *prefabRenderer, &lod.materials, placed, windIndex, (lod.flags & kTreeLODBillboardMesh) != 0);
            if (mesh == nullptr)
                continue;
            mesh->BindMesh(static_cast<Mesh*>(lod.asset));
            if (anyBakedOut && (lod.lodMask & ~1u) != 0)
                mesh->SetStaticLightmapIndex(kTreeProbeLitLightmapIndex);
            renderer = mesh;
        }
        else if (prefabRenderer->Is<BillboardRenderer>())
        {
            auto* billboard =
                new BillboardTreeInstanceRenderer(*this, int32_t(i), uint32_t(e), *prefabRenderer, TreeDatabase::GetInstanceMatrixUnrotated(record, world, tree), box, windIndex);
            if (billboard == nullptr)
                continue;
            billboard->SetBillboard(tree.widthScale * record.scale.x, tree.heightScale * record.scale.y, tree.rotation);
            billboard->BindAsset(static_cast<BillboardAsset*>(lod.asset));
            renderer = billboard;
        }
        else
            continue;
        ApplyLightProbeRange(*renderer, m_LightProbeBase, m_LightProbeCount);
        m_LODRenderers.push_back(renderer);
        SceneNode entry;
        entry.renderer = renderer;
        entry.sceneHandle = m_SceneCullingMask;
        entry.layer = renderer->GetLayer();
        // Tells which registry the group index belongs to, since each registry numbers its groups
        // from 1.
        entry.lodClear = m_LODGroups->GetRegistryIndex();
        // Group index 0 names no group, so the entry then gets no LOD bits.
        entry.lodMask = groupIndex != 0 ? lod.lodMask : 0;
        entry.dynamicOccludee = lod.flags & kTreeLODDynamicOccludee;
        // The low 28 bits hold the group index, bit 29 the zero-scale mark and bits 30 and 31 the
        // shadow casting mode.
        entry.flags = (groupIndex & 0x0FFFFFFFu) | (zeroScale ? 1u << 29 : 0u) | (renderer->GetShadowCastingMode() << 30);
        m_LODCullEntries.push_back(entry);
        m_LODBounds.push_back(renderer->GetWorldAABB());
    }
}

// Takes down everything BuildInstanceRenderers made. The renderers are destroyed before the
// prototype data whose material lists they borrow, and the pool is reset last, when none of the
// lists points into its memory any more.
void TreeRenderer::ReleaseInstanceRenderers()
{
    m_InstanceRenderIndex.clear();
    {
        // The pool owns the memory: deleting only destroys the renderers, then the pool is reset.
        const CurrentTreeInstancePoolScope published(m_InstancePool);
        for (LegacyTreeInstanceRenderer* renderer : m_LegacyRenderers)
            delete renderer;
        for (TreeIntermediateRenderer* renderer : m_LODRenderers)
            delete renderer;
    }
    m_LegacyRenderers.clear();
    m_LODRenderers.clear();
    m_LegacyCullEntries.clear();
    m_LegacyBounds.clear();
    m_LODCullEntries.clear();
    m_LODBounds.clear();
    if (m_LODGroups != nullptr)
        m_LODGroups->Clear();
    SpeedTreeLocalWindManager* manager = GetSpeedTreeLocalWindManager();
    for (TreeWindEntry& entry : m_WindEntries)
    {
        if (manager != nullptr)
            manager->ReleaseLocalBlock(entry.localWind);
        entry.localWind = nullptr;
        HoldPropertySheet(entry.meshSheet, nullptr);
        HoldPropertySheet(entry.billboardSheet, nullptr);
    }
    m_WindEntries.clear();
    m_PrototypeData.clear();
    m_InstancePool.Reset();
}

// Looks up each referenced object by ID again, because an asset can be destroyed, reloaded or
// swapped between frames while the renderers keep plain pointers. Only when something differs are
// the pointers passed on to the renderers, in a second step.
void TreeRenderer::RefreshPrototypeObjects()
{
    const dynamic_array<TreePrototypeRecord>& records = m_Database.GetPrototypeRecords();
    bool windChanged = false, lodChanged = false, meshChanged = false;
    for (size_t p = 0; p < m_PrototypeData.size(); ++p)
    {
        TreePrototypeRenderData& data = m_PrototypeData[p];
        SpeedTreeWindAsset* wind = PPtr<SpeedTreeWindAsset>(data.windAssetID).Get();
        windChanged = windChanged || wind != data.windAsset;
        data.windAsset = wind;
        for (TreeLODRendererEntry& lod : data.lodRenderers)
        {
            Object* asset = Object::IDToPointer(lod.assetID);
            if (asset != nullptr && !((lod.flags & kTreeLODBillboardRenderer) != 0 ? asset->Is<BillboardAsset>() : asset->Is<Mesh>()))
                asset = nullptr;
            lodChanged = lodChanged || asset != lod.asset;
            lod.asset = asset;
        }
        if (!data.isLOD)
        {
            Mesh* mesh = p < records.size() && records[p].kind == kTreePrototypeMesh ? PPtr<Mesh>(records[p].meshID).Get() : nullptr;
            meshChanged = meshChanged || mesh != data.legacyMesh;
            data.legacyMesh = mesh;
        }
    }
    if (windChanged)
        for (TreeWindEntry& entry : m_WindEntries)
            entry.windAsset = m_PrototypeData[entry.prototypeIndex].windAsset;
    const dynamic_array<TreeInstance>& instances = m_Database.GetTreeInstances();
    // Maps a renderer back to its prototype; an instance whose prototype index is out of range
    // gives null, which unbinds the asset.
    auto prototypeOf = [&](const TreeIntermediateRenderer& renderer) -> TreePrototypeRenderData* {
        const int32_t prototype = instances[renderer.GetTreeIndex()].index;
        return prototype >= 0 && size_t(prototype) < m_PrototypeData.size() ? &m_PrototypeData[prototype] : nullptr;
    };
    if (lodChanged)
        for (TreeIntermediateRenderer* renderer : m_LODRenderers)
        {
            TreePrototypeRenderData* data = prototypeOf(*renderer);
            // The entry index was packed above the class bits when AddLODInstance created the
            // renderer. The class bits then choose the cast, which must match the created type.
            const uint32_t entry = renderer->GetRendererKind() >> kTreeInstanceLODIndexShift;
            Object* asset = data != nullptr && entry < data->lodRenderers.size() ? data->lodRenderers[entry].asset : nullptr;
            if ((renderer->GetRendererKind() & kTreeInstanceClassMask) == kTreeInstanceBillboard)
                static_cast<BillboardTreeInstanceRenderer*>(renderer)->BindAsset(static_cast<BillboardAsset*>(asset));
            else
                static_cast<LODTreeInstanceRenderer*>(renderer)->BindMesh(static_cast<Mesh*>(asset));
        }
    if (meshChanged)
        for (LegacyTreeInstanceRenderer* renderer : m_LegacyRenderers)
        {
            TreePrototypeRenderData* data = prototypeOf(*renderer);
            renderer->SetMesh(data != nullptr ? data->legacyMesh : nullptr);
        }
}

// Answers only for legacy instances. The isLOD test is needed because m_InstanceRenderIndex also
// holds positions in the LOD arrays, which would pick a wrong renderer here.
LegacyTreeInstanceRenderer* TreeRenderer::GetLegacyRenderer(uint64_t instance) const
{
    if (instance >= m_InstanceRenderIndex.size() || m_InstanceRenderIndex[instance] < 0)
        return nullptr;
    const int32_t prototype = m_Database.GetTreeInstances()[instance].index;
    if (prototype < 0 || size_t(prototype) >= m_PrototypeData.size() || m_PrototypeData[prototype].isLOD)
        return nullptr;
    return m_LegacyRenderers[m_InstanceRenderIndex[instance]];
}

// The range is stored as well as applied, so renderers built later pick it up in AddLegacyInstance
// and AddLODInstance.
void TreeRenderer::SetLightProbeRange(int32_t base, int32_t count)
{
    if (base == m_LightProbeBase && count == m_LightProbeCount)
        return;
    m_LightProbeBase = base;
    m_LightProbeCount = count;
    for (LegacyTreeInstanceRenderer* renderer : m_LegacyRenderers)
        ApplyLightProbeRange(*renderer, base, count);
    for (TreeIntermediateRenderer* renderer : m_LODRenderers)
        ApplyLightProbeRange(*renderer, base, count);
}

void TreeRenderer::UpdateFrameSettings(int32_t layer, bool preservePrototypeLayers, uint64_t sceneCullingMask)
{
    if (m_LODGroups != nullptr)
    {
        // The quality level's LOD settings, the trees' bias scaled by the terrain's multiplier.
        const LODGroupManager* global = GetLODGroupManager();
        m_LODGroups->SetLODBias((global != nullptr ? global->GetLODBias() : 1.0f) * m_LODBiasMultiplier);
        m_LODGroups->SetMaximumLODLevel(global != nullptr ? global->GetMaximumLODLevel() : 0u);
        m_LODGroups->SetCrossFadeAnimationDuration(global != nullptr ? global->GetCrossFadeAnimationDuration() : LODGroupManager::kCrossFadeAnimationDuration);
    }
    if (layer != m_Layer || preservePrototypeLayers != m_PreservePrototypeLayers)
    {
        // The members are set before the loop because GetLayer on each renderer reads them back
        // from this object.
        m_Layer = layer;
        m_PreservePrototypeLayers = preservePrototypeLayers;
        for (dynamic_array<SceneNode>* entries : {&m_LegacyCullEntries, &m_LODCullEntries})
            for (SceneNode& entry : *entries)
                entry.layer = entry.renderer->GetLayer();
    }
    if (sceneCullingMask != m_SceneCullingMask)
    {
        m_SceneCullingMask = sceneCullingMask;
        for (dynamic_array<SceneNode>* entries : {&m_LegacyCullEntries, &m_LODCullEntries})
            for (SceneNode& entry : *entries)
                entry.sceneHandle = sceneCullingMask;
    }
}

// Appends to both arrays in step, so the node and the box added together belong together. Render
// has to run first, as it fills m_MeshList; the LOD entries are all added, whatever their
// distance.
void TreeRenderer::CollectRenderNodes(dynamic_array<AABB>& bounds, dynamic_array<SceneNode>& nodes)
{
    bounds.reserve(bounds.size() + m_MeshList.size() + m_LODBounds.size());
    nodes.reserve(nodes.size() + m_MeshList.size() + m_LODCullEntries.size());
    for (uint64_t instance : m_MeshList)
    {
        if (GetLegacyRenderer(instance) == nullptr)
            continue;
        const int32_t index = m_InstanceRenderIndex[instance];
        nodes.push_back(m_LegacyCullEntries[index]);
        bounds.push_back(m_LegacyBounds[index]);
    }
    nodes.insert(nodes.end(), m_LODCullEntries.begin(), m_LODCullEntries.end());
    bounds.insert(bounds.end(), m_LODBounds.begin(), m_LODBounds.end());
    // The cull starts a frame of the trees' wind: each entry is evaluated anew once.
    for (TreeWindEntry& entry : m_WindEntries)
    {
        entry.lastFrameFlags = entry.frameFlags;
        entry.frameFlags = 0;
    }
}

// Evaluates an instance's wind at most once between two calls of CollectRenderNodes, however many
// of its renderers ask. Both sheets are filled at that first request; reduced only selects which
// one is returned. An index of -1 or a missing wind asset gives a default result.
TreeInstanceWind TreeRenderer::GetInstanceWind(int32_t index, bool reduced)
{
    if (index < 0 || size_t(index) >= m_WindEntries.size() || m_WindEntries[index].windAsset == nullptr)
        return TreeInstanceWind();
    TreeWindEntry& entry = m_WindEntries[index];
    if ((entry.frameFlags & kTreeWindUpdated) == 0)
    {
        // An instance not evaluated last frame takes over the wind's phases anew.
        if ((entry.lastFrameFlags & kTreeWindUpdated) == 0)
            entry.phases.m_bResync = true;
        SpeedTreeLocalWindManager* manager = GetSpeedTreeLocalWindManager();
        const SpeedTreeWind* wind = manager != nullptr ? manager->GetLocalWind(entry.phases, entry.localWind, entry.bounds, entry.windAsset->m_Wind) : nullptr;
        if (wind != nullptr)
            entry.frameFlags |= kTreeWindFound;
        // Set even when no wind was found, so a failed lookup is not repeated in this frame.
        entry.frameFlags |= kTreeWindUpdated;
        if (manager != nullptr)
        {
            if (entry.meshSheet != nullptr)
                manager->SetWindProperties(*entry.meshSheet, false, wind, entry.phases);
            if (entry.billboardSheet != nullptr)
                manager->SetWindProperties(*entry.billboardSheet, true, wind, entry.phases);
        }
    }
    TreeInstanceWind result;
    result.sheet = reduced ? entry.billboardSheet : entry.meshSheet;
    result.active = (entry.frameFlags & kTreeWindFound) != 0;
    result.phase = entry.phases.m_afPhase[0];
    return result;
}

// Prepares each visible tree renderer once. The prepared array belongs to the caller, so passing
// the same one for several views handles a renderer only in the first. Every visible index below
// its size must name a tree entry, because the renderer is cast without a type check.
void TreeRenderer::PrepareVisibleRenderers(const int32_t* visible, size_t visibleCount, const SceneNode* nodes, size_t nodeCount,
                                           dynamic_array<uint8_t>& prepared)
{
    for (size_t v = 0; v < visibleCount; ++v)
    {
        const int32_t index = visible[v];
        if (index < 0 || size_t(index) >= nodeCount || size_t(index) >= prepared.size() || prepared[index] != 0)
            continue;
        prepared[index] = 1;
        auto* renderer = static_cast<TreeIntermediateRenderer*>(static_cast<BaseRenderer*>(nodes[index].renderer));
        if (renderer == nullptr)
            continue;
        // Legacy renderers need nothing here, as UpdateMeshTrees fills their sheets.
        const uint32_t kind = renderer->GetRendererKind() & kTreeInstanceClassMask;
        if (kind == kTreeInstanceLODMesh)
            static_cast<LODTreeInstanceRenderer*>(renderer)->PrepareForView();
        else if (kind == kTreeInstanceBillboard)
            static_cast<BillboardTreeInstanceRenderer*>(renderer)->PrepareForView();
    }
}

// Builds the rotation that bends a tree in the wind: a steady lean around a horizontal axis,
// combined with a small noise rotation scaled by wind.w. The wind itself is returned through the
// reference. Without a wind manager it is zero and the result is no rotation.
Matrix4x4f ComputeTreeBend(const Vector3f& center, const Vector3f& extent, float bendAmount, float time, Vector4f& wind)
{
    constexpr float kDegrees = 3.14159265358979323846f / 180.0f;
    IWind* manager = GetWindManager();
    wind = manager != nullptr ? manager->ComputeWindForce(AABB(center, extent)) : Vector4f(0, 0, 0, 0);
    float strength = std::sqrt(wind.z * wind.z + wind.x * wind.x);
    Vector3f axis(0, 0, 0);
    // The axis is the wind direction turned by a right angle in the horizontal plane: wind (3, 0,
    // 4) has strength 5 and axis (0.8, 0, -0.6). The threshold avoids dividing by almost zero.
    if (strength > 1e-5f)
        axis = Vector3f(wind.z / strength, 0.0f, -wind.x / strength);
    else
        strength = 0.0f;
    const float n1 = PerlinNoise(center.x * 0.22f - 4.7f * time, center.x * 9.005f);
    const float n2 = PerlinNoise(center.z * 0.22f - 4.3f * time, center.z * 9.005f);
    const float turbulence = bendAmount * kDegrees * wind.w;
    const Quaternionf noise = EulerToQuaternion(Vector3f(n1 * 0.7f * turbulence, 0.0f, turbulence * n2 * 0.5f), kOrderZXY);
    // A quaternion takes half the angle. The full one is 7 degrees per unit of bend and strength,
    // so bend 1 and strength 1 give a half angle of 3.5 degrees.
    const float half = bendAmount * 7.0f * kDegrees * strength * 0.5f;
    const float s = std::sin(half);
    const Quaternionf bend(axis.x * s, axis.y * s, axis.z * s, std::cos(half));
    Matrix4x4f matrix{Matrix4x4f::IdentityTag()};
    QuaternionToMatrix(bend * noise, matrix);
    return matrix;
}

// Fills the property sheets of the trees drawn as meshes and sets their shadows for the fade. It
// first shortens m_MeshList in place to the instances with a legacy renderer inside the fade
// range, and CollectRenderNodes later adds exactly these.
void TreeRenderer::UpdateMeshTrees(const Vector3f& squashDirection, float fadeLength, float meshDistance, float sqrFadeEnd)
{
    const dynamic_array<TreeInstance>& instances = m_Database.GetTreeInstances();
    const dynamic_array<TreePrototypeRecord>& records = m_Database.GetPrototypeRecords();
    size_t kept = 0;
    for (uint64_t instance : m_MeshList)
        if (GetLegacyRenderer(instance) != nullptr && instances[instance].sqrCameraDistance < sqrFadeEnd)
            m_MeshList[kept++] = instance;
    m_MeshList.resize_uninitialized(kept);
    if (m_MeshList.empty())
        return;

    const TimeManager* timeManager = GetTimeManagerPtr();
    const float time = timeManager != nullptr ? float(timeManager->GetTimeSinceLevelLoad()) : 0.0f;
    float oneMinusCos = 0.0f, squash = 0.0f;
    if (m_Imposter != nullptr)
        m_Imposter->GetBillboardParameters(oneMinusCos, squash);
    const bool linear = GetActiveColorSpace() == 1;
    const int32_t bendName = BillboardPropertyID("_TerrainEngineBendTree");
    const int32_t colorName = BillboardPropertyID("_TreeInstanceColor");
    const int32_t scaleName = BillboardPropertyID("_TreeInstanceScale");
    const int32_t planeName = BillboardPropertyID("_SquashPlaneNormal");
    const int32_t amountName = BillboardPropertyID("_SquashAmount");
    const int32_t windName = BillboardPropertyID("_Wind");
    for (uint64_t instance : m_MeshList)
    {
        const TreeInstance& tree = instances[instance];
        const TreePrototypeRecord& record = records[tree.index];
        LegacyTreeInstanceRenderer& renderer = *GetLegacyRenderer(instance);
        float fade = 1.0f;
        if (std::fabs(fadeLength) > 1e-6f)
        {
            // v falls from 1 at the mesh distance to 0 at the end of the fade and is then
            // smoothed. With mesh distance 50 and fade 5, a tree at 53.75 has v = 0.25 and fade =
            // 0.1875 - 0.03125 = 0.15625.
            const float v = std::clamp((fadeLength + meshDistance - std::sqrt(tree.sqrCameraDistance)) / fadeLength, 0.0f, 1.0f);
            fade = 3.0f * v * v - 2.0f * v * v * v;
        }
        const Vector3f scale(tree.widthScale, tree.heightScale, tree.widthScale);
        Vector4f wind;
        const Matrix4x4f bend = ComputeTreeBend(WorldPosition(instance), Scale(record.boundsExtents, scale), fade * record.bendFactor, time, wind);
        float color[3];
        const uint8_t channels[3][2] = {{tree.color.r, tree.lightmapColor.r}, {tree.color.g, tree.lightmapColor.g}, {tree.color.b, tree.lightmapColor.b}};
        for (int k = 0; k < 3; ++k)
        {
            // In this integer product the added 1 makes 255 neutral: 200 with 255 stays 200, and
            // with 127 becomes 100.
            color[k] = float((uint32_t(channels[k][0]) * (uint32_t(channels[k][1]) + 1)) >> 8) / 255.0f;
            if (linear)
                color[k] = GammaToLinearSpace(color[k]);
        }
        ShaderPropertySheet& sheet = renderer.GetProperties();
        sheet.Reserve(6);
        sheet.SetMatrix(bendName, bend.GetPtr());
        sheet.SetVector(colorName, Vector4f(color[0], color[1], color[2], 1.0f));
        sheet.SetVector(scaleName, Vector4f(tree.widthScale * record.scale.x, tree.heightScale * record.scale.y, tree.widthScale * record.scale.z, 1.0f));
        sheet.SetVector(planeName, Vector4f(squashDirection.x, squashDirection.y, squashDirection.z, record.treeWidth * tree.widthScale * 0.5f * squash));
        // Runs from 0.04 at fade 0 to 1 at fade 1, so the amount never reaches zero; fade 0.5
        // gives 0.52.
        sheet.SetFloat(amountName, fade + (1.0f - fade) * 0.04f);
        sheet.SetVector(windName, wind);
        sheet.ComputeHash();
        // Trees fading in cast and receive no shadows until they stand in full.
        if (fade >= 1.0f)
            renderer.ReapplyShadows();
        else
            renderer.DisableShadows();
        SceneNode& entry = m_LegacyCullEntries[m_InstanceRenderIndex[instance]];
        // Only bits 30 and 31 are replaced, and the zero-scale mark in bit 29 stays.
        // CollectRenderNodes copies this entry, so it has to be up to date before that call.
        entry.flags = (entry.flags & ~(3u << 30)) | (renderer.GetShadowCastingMode() << 30);
    }
}
