/*
 * Keeps a quadtree of terrain patches in one flat array and picks which of them to draw at what
 * detail. SelectLOD walks down from the root and marks patches drawn, split or untouched;
 * EnforceNeighbourLevels then splits patches too coarse for a finer neighbour, also across linked
 * terrains. Render queues the drawn patches by stitch mask and remembers their states for the next
 * frame, and CollectInstances turns the queues into instance vectors and bounds. The steps must
 * run in that order, with linked renderers all finishing one before any starts the next, because
 * they read and change each other's patch states.
 */
#include "Modules/Terrain/Public/TerrainRenderer.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Runtime/Geometry/Intersection.h"

namespace
{
struct EdgeStep
{
    int dx, dz;
    uint32_t bit;
};
// Left, right, top, bottom, with their stitch-mask bits.
constexpr EdgeStep kPatchEdges[4] = {{-1, 0, 1}, {1, 0, 2}, {0, 1, 4}, {0, -1, 8}};
} // namespace

// Render appends without emptying the lists, so batches that are reused have to be cleared first
// or the previous frame's patches stay queued.
void TerrainPatchBatches::Clear()
{
    for (auto& half : patches)
        for (auto& list : half)
            list.clear();
}

uint32_t TerrainPatchBatches::Count() const
{
    return CountHalf(0) + CountHalf(1);
}

// For half 0 or 1, this is also the number of flags CollectInstances reads from its visible array.
uint32_t TerrainPatchBatches::CountHalf(int half) const
{
    uint32_t count = 0;
    for (const auto& list : patches[half])
        count += uint32_t(list.size());
    return count;
}

TerrainRenderer::TerrainRenderer(const Heightmap& heightmap, const Vector3f& terrainPosition)
    : m_Heightmap(heightmap), m_Patches(kMemTerrain), m_Levels(heightmap.GetLevels()), m_TerrainPosition(terrainPosition),
      m_FreeVertexBuffers(kMemTerrain)
{
    // The address is kept, so the heightmap has to outlive the renderer.
    m_Record.heightmap = &heightmap;
    m_Record.baseHeight = terrainPosition.y;
    BuildPatchTree();
}

TerrainRenderer::~TerrainRenderer()
{
    UnloadGpuResources();
}

// Levels follow one another from the finest, row by row, which puts the root last; the walks that
// start at the last element rely on this. With m_Levels 3 the sides are 8, 4, 2 and 1, so patch
// (1, 2) of level 1 is at 64 + 1 + 2 · 4 = 73 and the root at 84.
int TerrainRenderer::PatchIndex(int x, int z, int level) const
{
    int offset = 0;
    for (int l = 0; l < level; ++l)
    {
        const int side = 1 << (m_Levels - l);
        offset += side * side;
    }
    return offset + x + z * (1 << (m_Levels - level));
}

void TerrainRenderer::RebuildPatchTree()
{
    // Patches are released before BuildPatchTree clears the array that holds them.
    for (TerrainPatch& patch : m_Patches)
        ReleasePatch(patch);
    m_Levels = m_Heightmap.GetLevels();
    BuildPatchTree();
}

void TerrainRenderer::SetLightmap(uint32_t packedIndices, const Vector4f& staticScaleOffset, const Vector4f& dynamicScaleOffset)
{
    m_LightmapIndices = packedIndices;
    m_LightmapScaleOffset = staticScaleOffset;
    m_LightmapScaleOffsetDynamic = dynamicScaleOffset;
}

void TerrainRenderer::BuildPatchTree()
{
    m_Patches.clear();
    m_Patches.resize_initialized(size_t(Heightmap::GetPatchCount(m_Levels)));
    for (int level = 0; level <= m_Levels; ++level)
    {
        const int side = 1 << (m_Levels - level);
        for (int z = 0; z < side; ++z)
            for (int x = 0; x < side; ++x)
            {
                TerrainPatch& patch = m_Patches[size_t(PatchIndex(x, z, level))];
                patch.x = x;
                patch.z = z;
                patch.level = level;
                patch.maxError = m_Heightmap.GetPatchError(x, z, level);
                AABB bounds = m_Heightmap.GetPatchBounds(x, z, level);
                // Moves the box into the space of the camera position, which SqrDistanceToCamera
                // compares it with.
                bounds.m_Center += m_TerrainPosition;
                patch.bounds = bounds;
            }
    }
}

// Suits changed heights under an unchanged level count; a new level count needs RebuildPatchTree.
void TerrainRenderer::RefreshPatchErrors()
{
    for (TerrainPatch& patch : m_Patches)
    {
        patch.maxError = m_Heightmap.GetPatchError(patch.x, patch.z, patch.level);
        patch.flags |= kPatchRebuildVertices;
    }
}

// Links one direction only: the neighbour needs its own call naming this renderer.
void TerrainRenderer::SetNeighborRenderers(TerrainRenderer* left, TerrainRenderer* top, TerrainRenderer* right, TerrainRenderer* bottom)
{
    m_Left = left;
    m_Top = top;
    m_Right = right;
    m_Bottom = bottom;
    m_Record.left = left != nullptr ? &left->m_Record : nullptr;
    m_Record.top = top != nullptr ? &top->m_Record : nullptr;
    m_Record.right = right != nullptr ? &right->m_Record : nullptr;
    m_Record.bottom = bottom != nullptr ? &bottom->m_Record : nullptr;
}

// Squared distance to the nearest point of the box, 0 inside it. On an axis with center 64 and
// extent 64, a camera at 140 adds (140 − 64 − 64)² = 144.
float TerrainRenderer::SqrDistanceToCamera(const AABB& bounds) const
{
    float sum = 0.0f;
    for (int axis = 0; axis < 3; ++axis)
    {
        const float excess = std::fabs(m_CameraPosition[axis] - bounds.m_Center[axis]) - bounds.m_Extent[axis];
        if (excess > 0.0f)
            sum += excess * excess;
    }
    return sum;
}

void TerrainRenderer::SelectLOD(const TerrainLODCamera& camera, int lodClamp, float pixelError, float splatDistance)
{
    m_CameraPosition = camera.position;
    // A negative clamp becomes 0, the finest level, so SelectPatch stops at level 0 at the latest.
    m_LODClamp = lodClamp >= 0 ? std::min(m_Levels, lodClamp) : 0;
    // The screen height in pixels of one world unit at distance one, per allowed pixel of
    // error: H ÷ (2·pixelError·tan(fov/2)). Written without the near plane, which cancels,
    // so a camera with a zero near plane still gets a finite factor.
    const float halfAngle = camera.fieldOfView * 0.5f / 360.0f * 2.0f * 3.14159265f;
    // With 600 pixels, 60 degrees and a pixel error of 5 this is about 104: a patch with maxError
    // 1 is accepted beyond about 104 units.
    m_LODFactor = camera.pixelHeight / (2.0f * pixelError * std::fabs(std::tan(halfAngle)));
    m_SqrSplatDistance = splatDistance * splatDistance;
    if (!m_Patches.empty())
        SelectPatch(int(m_Patches.size()) - 1);
}

// Uses the camera and splat distance stored by this renderer's own SelectLOD, which therefore has
// to run before a linked terrain forces splits here.
void TerrainRenderer::MarkDrawn(TerrainPatch& patch)
{
    patch.state = kPatchDrawn;
    if (SqrDistanceToCamera(patch.bounds) < m_SqrSplatDistance)
        patch.flags |= kPatchNear;
    else
        patch.flags &= ~kPatchNear;
}

// Leaves the whole subtree untouched, so that untouched means "covered by a coarser drawn patch".
// EnforceDrawnPatch and ComputeStitchMask depend on that meaning; a state left from the previous
// frame would pass for a drawn neighbour.
void TerrainRenderer::ResetDescendants(const TerrainPatch& patch)
{
    if (patch.level == 0)
        return;
    for (int child = 0; child < 4; ++child)
    {
        TerrainPatch& c = GetPatch(2 * patch.x + (child & 1), 2 * patch.z + (child >> 1), patch.level - 1);
        c.state = kPatchUntouched;
        ResetDescendants(c);
    }
}

void TerrainRenderer::SelectPatch(int index)
{
    TerrainPatch& patch = m_Patches[size_t(index)];
    const float sqrDistance = SqrDistanceToCamera(patch.bounds);
    const float error = m_LODFactor * patch.maxError;
    // A camera inside the bounds (distance 0) never accepts the patch above the clamp.
    if (sqrDistance > error * error || patch.level <= m_LODClamp)
    {
        MarkDrawn(patch);
        ResetDescendants(patch);
        return;
    }
    patch.state = kPatchSplit;
    for (int child = 0; child < 4; ++child)
        SelectPatch(PatchIndex(2 * patch.x + (child & 1), 2 * patch.z + (child >> 1), patch.level - 1));
}

// Accepts positions past this terrain's edges, stepping over in x first and then, from the
// renderer reached, in z. m_LastFindRenderer ends up as the owner of the returned patch, or null
// when the result is null.
TerrainPatch* TerrainRenderer::FindPatch(int x, int z, int level)
{
    TerrainRenderer* renderer = this;
    m_LastFindRenderer = nullptr;
    if (level > renderer->m_Levels)
        return nullptr;
    int side = 1 << (renderer->m_Levels - level);
    if (x < 0 || x >= side)
    {
        renderer = x < 0 ? renderer->m_Left : renderer->m_Right;
        if (renderer == nullptr || level > renderer->m_Levels)
            return nullptr;
        const int neighbourSide = 1 << (renderer->m_Levels - level);
        // With 8 patches per side on both terrains, x −1 becomes 7 and x 8 becomes 0.
        x = x < 0 ? x + neighbourSide : x - side;
        side = neighbourSide;
    }
    if (z < 0 || z >= side)
    {
        renderer = z < 0 ? renderer->m_Bottom : renderer->m_Top;
        if (renderer == nullptr || level > renderer->m_Levels)
            return nullptr;
        const int neighbourSide = 1 << (renderer->m_Levels - level);
        z = z < 0 ? z + neighbourSide : z - side;
        side = neighbourSide;
    }
    // A position more than one terrain away is still out of range after the shift: with 4 patches
    // per side, x 8 becomes 4.
    if (x < 0 || x >= side || z < 0 || z >= side)
        return nullptr;
    m_LastFindRenderer = renderer;
    return &renderer->GetPatch(x, z, level);
}

TerrainPatch* TerrainRenderer::Parent(const TerrainPatch& patch)
{
    if (patch.level >= m_Levels)
        return nullptr;
    return &GetPatch(patch.x / 2, patch.z / 2, patch.level + 1);
}

void TerrainRenderer::EnforceNeighbourLevels()
{
    if (!m_Patches.empty())
        EnforcePatch(m_Patches[m_Patches.size() - 1]);
}

// One walk is enough, since ForceSplit checks the patches it creates even where this walk has
// already passed.
void TerrainRenderer::EnforcePatch(TerrainPatch& patch)
{
    if (patch.state == kPatchDrawn)
        EnforceDrawnPatch(patch);
    else if (patch.state == kPatchSplit && patch.level > 0)
        for (int child = 0; child < 4; ++child)
            EnforcePatch(GetPatch(2 * patch.x + (child & 1), 2 * patch.z + (child >> 1), patch.level - 1));
}

void TerrainRenderer::EnforceDrawnPatch(TerrainPatch& patch)
{
    for (const EdgeStep& edge : kPatchEdges)
    {
        TerrainPatch* neighbour = FindPatch(patch.x + edge.dx, patch.z + edge.dz, patch.level);
        // Taken right after the lookup because the next FindPatch overwrites it. It is null when
        // neighbour is, which the test below checks first.
        TerrainRenderer* owner = m_LastFindRenderer;
        if (neighbour == nullptr || neighbour->state != kPatchUntouched || neighbour->level == owner->m_Levels)
            continue;
        // The area across the edge is drawn at least two levels coarser when even the
        // neighbour's parent is untouched: split down to one level of difference.
        TerrainPatch* parent = owner->Parent(*neighbour);
        if (parent != nullptr && parent->state == kPatchUntouched)
            owner->ForceSplit(*parent);
    }
}

// Splits from the nearest drawn ancestor down to and including this patch. For an untouched level
// 1 patch under a drawn level 3 root, the recursion splits level 3, then level 2, then level 1.
void TerrainRenderer::ForceSplit(TerrainPatch& patch)
{
    if (patch.state == kPatchSplit || patch.level == 0)
        return;
    if (patch.state == kPatchUntouched)
    {
        // Some ancestor is drawn: split downwards from it.
        if (TerrainPatch* parent = Parent(patch))
            ForceSplit(*parent);
        // Splitting the parent marks this patch drawn; if no ancestor was drawn, the state has not
        // changed and nothing is split.
        if (patch.state != kPatchDrawn)
            return;
    }
    patch.state = kPatchSplit;
    TerrainPatch* children[4];
    for (int child = 0; child < 4; ++child)
    {
        children[child] = &GetPatch(2 * patch.x + (child & 1), 2 * patch.z + (child >> 1), patch.level - 1);
        MarkDrawn(*children[child]);
        ResetDescendants(*children[child]);
    }
    // The new patches are finer than the one they replace, so areas beside them may now be too
    // coarse, and the splits spread outwards. All four are marked first so that siblings find each
    // other drawn.
    for (TerrainPatch* child : children)
        if (child->state == kPatchDrawn)
            EnforceDrawnPatch(*child);
}

// A set bit means that the area across the edge is drawn at the same or a finer level, or that no
// patch was found there. A patch with a coarser neighbour on the left alone gets 2 + 4 + 8 = 14.
uint32_t TerrainRenderer::ComputeStitchMask(const TerrainPatch& patch)
{
    uint32_t mask = 0;
    for (const EdgeStep& edge : kPatchEdges)
    {
        const TerrainPatch* neighbour = FindPatch(patch.x + edge.dx, patch.z + edge.dz, patch.level);
        if (neighbour == nullptr || neighbour->state != kPatchUntouched)
            mask |= edge.bit;
    }
    return mask;
}

void TerrainRenderer::Render(TerrainPatchBatches& batches, bool hasBaseMapMaterial, int32_t frame)
{
    m_CurrentFrame = frame;
    if (!m_Patches.empty())
        RenderPatch(m_Patches[m_Patches.size() - 1], batches, hasBaseMapMaterial);
}

void TerrainRenderer::FinishPatchState(TerrainPatch& patch)
{
    // A patch that stops being drawn gives up its buffers and stitch choice.
    if (patch.lastState == kPatchDrawn && patch.state != kPatchDrawn)
        ReleasePatch(patch);
    // Below a patch that was split last frame and is not split now, last frame's states
    // are settled here, since no walk reaches them.
    if (patch.lastState == kPatchSplit && patch.state != kPatchSplit && patch.level > 0)
        for (int child = 0; child < 4; ++child)
        {
            TerrainPatch& c = GetPatch(2 * patch.x + (child & 1), 2 * patch.z + (child >> 1), patch.level - 1);
            FinishPatchState(c);
        }
    // Written last, because the tests above compare the previous state with the new one.
    patch.lastState = patch.state;
}

void TerrainRenderer::RenderPatch(TerrainPatch& patch, TerrainPatchBatches& batches, bool hasBaseMapMaterial)
{
    if (patch.state == kPatchDrawn)
    {
        // A patch gives up its buffers when it leaves the draw, so one that returns needs new
        // vertices. Without a finite error it is rebuilt on each Render that draws it.
        if (patch.lastState != kPatchDrawn || !std::isfinite(patch.maxError))
            patch.flags |= kPatchRebuildVertices;
        const int32_t mask = int32_t(ComputeStitchMask(patch));
        if (mask != patch.stitchMask)
        {
            patch.stitchMask = mask;
            patch.flags |= kPatchChooseIndices;
        }
        // Half 1 takes patches beyond the splat distance if there is a base map material;
        // otherwise they join the near ones in half 0.
        const int half = (patch.flags & kPatchNear) != 0 || !hasBaseMapMaterial ? 0 : 1;
        batches.patches[half][mask].push_back(PatchIndex(patch.x, patch.z, patch.level));
    }
    else if (patch.state == kPatchSplit)
    {
        for (int child = 0; child < 4; ++child)
            RenderPatch(GetPatch(2 * patch.x + (child & 1), 2 * patch.z + (child >> 1), patch.level - 1), batches, hasBaseMapMaterial);
    }
    FinishPatchState(patch);
}

namespace
{
// Minimum and maximum corners grown box by box; empty until the first.
struct BoundsAccumulator
{
    // Inverted infinities let the first box replace both corners. maximum is computed from
    // minimum, so it has to stay declared after it.
    Vector3f minimum = Vector3f(std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity());
    Vector3f maximum = -minimum;
    bool empty = true;

    void Add(const Vector3f& low, const Vector3f& high)
    {
        for (int axis = 0; axis < 3; ++axis)
        {
            minimum[axis] = std::min(minimum[axis], low[axis]);
            maximum[axis] = std::max(maximum[axis], high[axis]);
        }
        empty = false;
    }
    // Without the empty test, adding the opposite infinities would give a NaN center.
    AABB Get() const { return empty ? AABB() : AABB((minimum + maximum) * 0.5f, (maximum - minimum) * 0.5f); }
};
} // namespace

// Walks the masks in order, so the instances of one mask lie together and instanceCounts gives the
// length of each run.
void TerrainRenderer::CollectInstances(const TerrainPatchBatches& batches, int half, QuadTreeInstanceBatch& out, const uint8_t* visible,
                                       const Plane* shadowPlanes, int shadowPlaneCount) const
{
    out.instances.clear();
    BoundsAccumulator relative, shadows;
    size_t queued = 0;
    for (int mask = 0; mask < 16; ++mask)
    {
        const dynamic_array<int32_t>& list = batches.patches[half][mask];
        int32_t count = 0;
        for (int32_t index : list)
        {
            // One flag per queued patch of this half, in the order of this walk; the counter moves
            // on for hidden patches too.
            if (visible != nullptr && visible[queued++] == 0)
                continue;
            const TerrainPatch& patch = m_Patches[size_t(index)];
            // The first two values count steps of the patch's own level, the third is that step in
            // samples: patch (1, 2) of level 1 gives (16, 32, 2, 1) and starts at sample (32, 64).
            out.instances.push_back(Vector4f(float(16 * patch.x), float(16 * patch.z), float(1 << patch.level), float(patch.level)));
            ++count;
            // These bounds are measured from the terrain position, while the shadow bounds below
            // stay in world space.
            relative.Add(patch.bounds.GetMin() - m_TerrainPosition, patch.bounds.GetMax() - m_TerrainPosition);
            if (shadowPlaneCount > 0 && TestPlanesAABBCount(patch.bounds, shadowPlanes, shadowPlaneCount))
                shadows.Add(patch.bounds.GetMin(), patch.bounds.GetMax());
        }
        out.instanceCounts[mask] = count;
    }
    out.relativeBounds = relative.Get();
    out.shadowBounds = shadows.Get();
}
