/*
 * Keeps a square grid of 16-bit terrain heights in step with what is derived from it: patch
 * tables, a physics height field and a texture. Lookups turn samples into world heights and
 * normals, clamping at the border or crossing into neighbouring terrains. A resize rebuilds the
 * derived data and then tells users and owner. After loading, FinishRead validates or converts the
 * stored arrays, and CheckConsistency then rebuilds whatever was left empty or does not fit the
 * level count.
 */
#include "Modules/Terrain/Public/Heightmap.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Modules/Terrain/Public/StoredCountProduct.h"
#include "Runtime/Math/FourLanes.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// A side is 2^levels patches of 16 cells, plus the one sample that closes the last cell: 5 levels
// give 16 · 32 + 1 = 513.
int HeightmapSideForLevels(int levels) { return 16 * (1 << levels) + 1; }

// The count must be at least 1, since std::clamp is undefined when its upper bound lies below its
// lower one.
int ClampIndex(int value, int count) { return std::clamp(value, 0, count - 1); }
} // namespace

// The owner is held as a plain pointer and may be null; it is tested before each use.
Heightmap::Heightmap(HeightmapOwner* owner)
    : m_Owner(owner), m_Heights(kMemTerrain), m_PrecomputedError(kMemTerrain), m_MinMaxPatchHeights(kMemTerrain), m_Users(kMemTerrain)
{
}

Heightmap::~Heightmap()
{
    // Users are held by plain pointer, so clearing the list neither deletes nor notifies them.
    m_Users.clear();
    if (m_PhysicsData != nullptr)
        m_PhysicsData->Release();
    m_PhysicsData = nullptr;
    ReleaseHeightmapTexture();
}

Vector3f Heightmap::GetSize() const
{
    // N samples span N − 1 cells: 33 samples spaced 2 apart cover 64 units. The vertical scale is
    // already the height of a sample of kHeightmapSampleMax.
    return Vector3f(m_Scale.x * float(m_Width - 1), m_Scale.y, m_Scale.z * float(m_Height - 1));
}

void Heightmap::AddUser(HeightmapUser* user)
{
    // A user is listed once however often it is added, so a single RemoveUser undoes any number of
    // adds.
    if (user != nullptr && std::find(m_Users.begin(), m_Users.end(), user) == m_Users.end())
        m_Users.push_back(user);
}

void Heightmap::RemoveUser(HeightmapUser* user)
{
    auto it = std::find(m_Users.begin(), m_Users.end(), user);
    if (it != m_Users.end())
        m_Users.erase(it);
}

void Heightmap::NotifyUsers()
{
    // Walked by index with the size read anew each round, so a callback may add a user without
    // invalidating the loop; the new one is then called too.
    for (size_t i = 0; i < m_Users.size(); ++i)
        m_Users[i]->HeightmapChanged(0);
}

// Leaves one error and one minimum/maximum pair per patch, all zero. That is already right for a
// grid of zero heights; for other heights UpdatePatchData must follow.
void Heightmap::ResizePatchTables()
{
    const size_t patches = size_t(GetPatchCount(m_Levels));
    m_PrecomputedError.clear();
    m_PrecomputedError.resize_initialized(patches, 0.0f);
    m_MinMaxPatchHeights.clear();
    // Patch i keeps its minimum at 2i and its maximum at 2i + 1.
    m_MinMaxPatchHeights.resize_initialized(2 * patches, 0.0f);
}

void Heightmap::SetResolution(int requested)
{
    // The smallest power of two at least requested ÷ 17, as a level count of at least 1.
    const int quotient = std::max(requested, 0) / 17;
    int levels = 0;
    // A request of 513 gives 513 / 17 = 30, so the loop stops at 2^5 = 32 and the side is 513
    // again; 600 gives 35, hence 6 levels and a side of 1025. Requests beyond the largest grid
    // stop at kMaxHeightmapLevels.
    while (levels < kMaxHeightmapLevels && (1 << levels) < quotient)
        ++levels;
    m_Levels = std::max(levels, 1);
    m_Width = m_Height = HeightmapSideForLevels(m_Levels);

    // Existing heights are discarded, not resampled.
    m_Heights.clear();
    m_Heights.resize_initialized(size_t(m_Width) * size_t(m_Height), 0);
    ResizePatchTables();
    // The new grid and tables must be in place first, as the physics samples are built from them
    // and users may read the heightmap when called.
    RecreatePhysicsDataIfPresent();
    NotifyUsers();
    ReleaseHeightmapTexture();
    if (m_Owner != nullptr)
        m_Owner->NotifyTerrains(kTerrainChangedHeightmapResolution);
}

void Heightmap::CheckConsistency()
{
    // Levels are clamped before the side is computed from them by a shift, and width and height
    // always follow from the levels, not the reverse.
    m_Levels = std::clamp(m_Levels, 0, kMaxHeightmapLevels);
    m_Width = m_Height = HeightmapSideForLevels(m_Levels);
    const size_t samples = size_t(m_Width) * size_t(m_Height);
    if (m_Heights.size() != samples)
    {
        m_Heights.clear();
        m_Heights.resize_initialized(samples, 0);
    }
    const size_t patches = size_t(GetPatchCount(m_Levels));
    // Tables of the right size are taken as current, so a call on an intact heightmap costs next
    // to nothing.
    if (m_PrecomputedError.size() == patches && m_MinMaxPatchHeights.size() == 2 * patches)
        return;
    ResizePatchTables();
    UpdatePatchData(0, 0, m_Width, m_Height);
}

float Heightmap::SampleHeight(int x, int z) const
{
    // Indices outside the grid read the nearest border sample, so callers may ask for one sample
    // past an edge.
    return float(GetSample(ClampIndex(x, m_Width), ClampIndex(z, m_Height))) * m_Scale.y / kHeightmapSampleMax;
}

float Heightmap::GetInterpolatedHeight(float u, float v) const
{
    if (m_Width <= 0 || m_Height <= 0)
        return 0.0f;
    const float x = float(m_Width - 1) * u;
    const float z = float(m_Height - 1) * v;
    const float xTrunc = std::trunc(x);
    const float zTrunc = std::trunc(z);
    const float fx = std::isfinite(x) ? x - xTrunc : 0.0f;
    const float fz = std::isfinite(z) ? z - zTrunc : 0.0f;
    // Out-of-range and non-finite positions read the border.
    const float limit = float(std::max(m_Width, m_Height));
    // Clamped while still a float, because converting a float beyond the range of int is
    // undefined. The bounds −1 and limit also leave room for the + 1 below.
    const int x0 = int(std::isfinite(xTrunc) ? std::clamp(xTrunc, -1.0f, limit) : 0.0f);
    const int z0 = int(std::isfinite(zTrunc) ? std::clamp(zTrunc, -1.0f, limit) : 0.0f);
    const float h00 = SampleHeight(x0, z0);
    const float h10 = SampleHeight(x0 + 1, z0);
    const float h01 = SampleHeight(x0, z0 + 1);
    const float h11 = SampleHeight(x0 + 1, z0 + 1);
    // The cell splits along its diagonal from (x0, z0) to (x0 + 1, z0 + 1), as the patch
    // triangles do.
    if (fx > fz)
        return h00 + fx * (h10 - h00) + fz * (h11 - h10);
    // Both branches weight the three corners of one triangle. With fx = 0.25 and fz = 0.75, h00
    // counts 0.25, h01 0.5 and h11 0.25; on the diagonal the branches agree, so the surface has no
    // step there.
    return h00 + fx * (h11 - h01) + fz * (h01 - h00);
}

namespace
{
// The unnormalised Sobel normal from the heights h(i, j) around a sample, i and j in −1..1.
template<typename Heights>
Vector3f SobelNormal(const Heights& h, const Vector3f& scale)
{
    // The kernel weights add up to 4 on each side and the sides lie two samples apart, so dx is 8
    // times the slope, which is why the normal's y is 8. Heights rising 2 per unit give dx = 16
    // and the direction (−2, 1, 0).
    const float dx = (h(1, -1) + 2.0f * h(1, 0) + h(1, 1) - h(-1, -1) - 2.0f * h(-1, 0) - h(-1, 1)) / scale.x;
    const float dz = (h(-1, 1) + 2.0f * h(0, 1) + h(1, 1) - h(-1, -1) - 2.0f * h(0, -1) - h(1, -1)) / scale.z;
    return Vector3f(-dx, 8.0f, -dz);
}

using HeightLanes = FourLanes::Lanes4;

// The heights h(i, j) around each corner of a cell, corners (0, 0), (1, 0), (0, 1) and (1, 1)
// in lanes 0 to 3, from the cell's 4 × 4 heights by rows.
template<int i, int j>
HeightLanes CornerHeights(const HeightLanes* rows)
{
    // Row 0 lies one sample before the cell, so corner (0, 0) is lane 1 of row 1. For i = 1, j =
    // −1 this picks lanes 2 and 3 of rows 0 and 1, the neighbour at (1, −1) of each corner.
    return __builtin_shufflevector(rows[1 + j], rows[2 + j], 1 + i, 2 + i, 5 + i, 6 + i);
}
} // namespace

Vector3f Heightmap::SobelNormalClamped(int x, int z) const
{
    return SobelNormal([&](int i, int j) { return SampleHeight(x + i, z + j); }, m_Scale);
}

Vector3f Heightmap::GetInterpolatedNormal(float u, float v) const
{
    if (m_Width <= 0 || m_Height <= 0)
        return Vector3f(0, 1, 0);
    const float x = float(m_Width - 1) * u;
    const float z = float(m_Height - 1) * v;
    // Bounded before the conversion to int; the column and row indices are clamped again below, so
    // at x0 = 0 the columns are 0, 0, 1, 2.
    const float xFloor = std::isfinite(x) ? std::clamp(std::floor(x), -1.0f, float(m_Width)) : 0.0f;
    const float zFloor = std::isfinite(z) ? std::clamp(std::floor(z), -1.0f, float(m_Height)) : 0.0f;
    const float fx = std::clamp(x - xFloor, 0.0f, 1.0f);
    const float fz = std::clamp(z - zFloor, 0.0f, 1.0f);
    const int x0 = int(xFloor);
    const int z0 = int(zFloor);
    // The four corners' Sobel normals read the 4 × 4 samples around the cell, each once.
    // A row's four heights are taken in lanes, each as SampleHeight takes it.
    size_t columns[4];
    for (int i = 0; i < 4; ++i)
        columns[i] = size_t(ClampIndex(x0 - 1 + i, m_Width));
    HeightLanes rows[4];
    for (int j = 0; j < 4; ++j)
    {
        const int16_t* row = m_Heights.data() + size_t(ClampIndex(z0 - 1 + j, m_Height)) * size_t(m_Width);
        const HeightLanes samples = {float(row[columns[0]]), float(row[columns[1]]), float(row[columns[2]]), float(row[columns[3]])};
        rows[j] = samples * m_Scale.y / kHeightmapSampleMax;
    }
    // The corners' normals side by side, each lane taking the steps SobelNormal and
    // Normalize take for its corner.
    const HeightLanes dx = (CornerHeights<1, -1>(rows) + 2.0f * CornerHeights<1, 0>(rows) + CornerHeights<1, 1>(rows) - CornerHeights<-1, -1>(rows) -
                            2.0f * CornerHeights<-1, 0>(rows) - CornerHeights<-1, 1>(rows)) /
                           m_Scale.x;
    const HeightLanes dz = (CornerHeights<-1, 1>(rows) + 2.0f * CornerHeights<0, 1>(rows) + CornerHeights<1, 1>(rows) - CornerHeights<-1, -1>(rows) -
                            2.0f * CornerHeights<0, -1>(rows) - CornerHeights<1, -1>(rows)) /
                           m_Scale.z;
    const HeightLanes normalX = -dx, normalZ = -dz;
    const HeightLanes normalY = {8.0f, 8.0f, 8.0f, 8.0f};
    // With y fixed at 8 the length is at least 8, so the divisions below cannot meet zero.
    const HeightLanes length = FourLanes::SquareRoot((normalX * normalX + normalY * normalY) + normalZ * normalZ);
    // Each corner weighted by its side of the cell along x.
    const HeightLanes weights = {1.0f - fx, fx, 1.0f - fx, fx};
    const HeightLanes weightedX = normalX / length * weights, weightedY = normalY / length * weights, weightedZ = normalZ / length * weights;
    // Lanes 0 and 1 are the corners on row z0, lanes 2 and 3 those on row z0 + 1.
    const Vector3f bottom(weightedX[0] + weightedX[1], weightedY[0] + weightedY[1], weightedZ[0] + weightedZ[1]);
    const Vector3f top(weightedX[2] + weightedX[3], weightedY[2] + weightedY[3], weightedZ[2] + weightedZ[3]);
    // A blend of unit vectors is shorter than 1 unless they agree, hence the second normalisation.
    return Normalize(bottom * (1.0f - fz) + top * fz);
}

// Reads a height that may lie beyond this terrain's edge, base height included so that terrains at
// different levels compare. Without a live neighbour on that side, SampleHeight clamps to the
// border of the map reached so far.
float Heightmap::GetHeightWithNeighbours(int x, int z, const TerrainRendererRecord* terrain) const
{
    const Heightmap* map = this;
    const TerrainRendererRecord* record = terrain;
    auto live = [](const TerrainRendererRecord* neighbour) { return neighbour != nullptr && neighbour->heightmap != nullptr; };
    if (record != nullptr)
    {
        // A neighbour's first or last column is shared with this terrain's edge.
        if (x < 0 && live(record->left))
        {
            record = record->left;
            map = record->heightmap;
            // With a side of 33, x = −1 becomes 31, the column next to the shared one; on the
            // right, x = 33 becomes 1.
            x += map->m_Width - 1;
        }
        else if (x >= map->m_Width && live(record->right))
        {
            record = record->right;
            map = record->heightmap;
            x += 1 - map->m_Width;
        }
        // Continues from the record chosen for x, so a diagonal position is reached through the
        // left or right neighbour's own bottom or top link.
        if (z < 0 && live(record->bottom))
        {
            record = record->bottom;
            map = record->heightmap;
            z += map->m_Height - 1;
        }
        else if (z >= map->m_Height && live(record->top))
        {
            record = record->top;
            map = record->heightmap;
            z += 1 - map->m_Height;
        }
    }
    if (map->m_Width <= 0 || map->m_Height <= 0)
        return record != nullptr ? record->baseHeight : 0.0f;
    const float base = record != nullptr ? record->baseHeight : 0.0f;
    return base + map->SampleHeight(x, z);
}

// Same kernel as SobelNormal, but reading across edges, so that adjoining terrains of equal scale
// and size arrive at matching normals along their shared edge.
Vector3f Heightmap::ComputeNormalWithNeighbours(int x, int z, const TerrainRendererRecord* terrain) const
{
    auto h = [&](int i, int j) { return GetHeightWithNeighbours(x + i, z + j, terrain); };
    const float dx = (h(1, -1) + 2.0f * h(1, 0) + h(1, 1) - h(-1, -1) - 2.0f * h(-1, 0) - h(-1, 1)) / m_Scale.x;
    const float dz = (h(-1, 1) + 2.0f * h(0, 1) + h(1, 1) - h(-1, -1) - 2.0f * h(0, -1) - h(1, -1)) / m_Scale.z;
    return Normalize(Vector3f(-dx, 8.0f, -dz));
}

// Writes 17 × 17 vertices, x running fastest. Each stream is optional: a null pointer skips it.
// Strides are in bytes, and positions are relative to the terrain, without its base height.
void Heightmap::FillPatchVertices(Vector3f* positions, size_t positionStride, Vector3f* normals, size_t normalStride, float* uvs, size_t uvStride, int x, int y,
                                  int level, const TerrainRendererRecord* terrain) const
{
    const int step = 1 << level;
    const float heightScale = m_Scale.y / kHeightmapSampleMax;
    uint8_t* position = reinterpret_cast<uint8_t*>(positions);
    uint8_t* normal = reinterpret_cast<uint8_t*>(normals);
    uint8_t* uv = reinterpret_cast<uint8_t*>(uvs);
    for (int i = 0; i <= 16; ++i)
    {
        const int sampleZ = step * (16 * y + i);
        for (int j = 0; j <= 16; ++j)
        {
            // Patch 1 at level 2 has step 4 and covers samples 64 to 128; its last column is the
            // first of patch 2.
            const int sampleX = step * (16 * x + j);
            if (position != nullptr)
            {
                *reinterpret_cast<Vector3f*>(position) = Vector3f(float(step) * m_Scale.x * float(16 * x + j),
                                                                  heightScale * float(GetSample(ClampIndex(sampleX, m_Width), ClampIndex(sampleZ, m_Height))),
                                                                  float(step) * m_Scale.z * float(16 * y + i));
                position += positionStride;
            }
            if (uv != nullptr)
            {
                float* out = reinterpret_cast<float*>(uv);
                // Texture coordinates run from 0 to 1 over the whole terrain, not over the patch.
                out[0] = float(sampleX) / float(m_Width - 1);
                out[1] = float(sampleZ) / float(m_Height - 1);
                uv += uvStride;
            }
            // Normals use neighbours one sample away at every level, so a vertex keeps its normal
            // when the level changes.
            if (normal != nullptr)
            {
                *reinterpret_cast<Vector3f*>(normal) = ComputeNormalWithNeighbours(sampleX, sampleZ, terrain);
                normal += normalStride;
            }
        }
    }
}

void Heightmap::FillPatchPositions(Vector3f* positions, size_t positionStride, int x, int y, int level) const
{
    FillPatchVertices(positions, positionStride, nullptr, 0, nullptr, 0, x, y, level, nullptr);
}

// Creates physics data even if there was none, unlike RecreatePhysicsDataIfPresent. The patch
// tables are not touched here; UpdatePatchData refreshes those.
void Heightmap::HeightsChanged()
{
    CreatePhysicsData();
    NotifyUsers();
    ReleaseHeightmapTexture();
}

// On success the caller owns description.samples and must hand it to FreePhysicsSamples; on
// failure the description is left unchanged.
bool Heightmap::BuildPhysicsDescription(HeightFieldDescription& description) const
{
    const size_t count = size_t(m_Width) * size_t(m_Height);
    // One 32-bit word per sample, matching sampleStride. The height goes through uint16_t so that
    // its sign does not spill into the upper half: −1 is stored as 0x0080FFFF.
    const size_t bytes = count * 4;
    uint32_t* samples = static_cast<uint32_t*>(AllocateLabeledWithOptions(bytes, 16, kMemTempAlloc, 1, __FILE__, __LINE__));
    if (samples == nullptr)
    {
        ErrorStringObject(FormatString("Insufficient memory for allocating terrain physics data of %lld bytes", static_cast<long long>(bytes)).c_str(),
                          m_Owner != nullptr ? m_Owner->GetOwnerInstanceID() : 0);
        return false;
    }
    // Rows run along x, columns along z.
    for (int r = 0; r < m_Width; ++r)
        for (int c = 0; c < m_Height; ++c)
            samples[size_t(r) * size_t(m_Height) + size_t(c)] = uint32_t(uint16_t(GetSample(r, c))) | (0x80u << 16);
    description.rows = m_Width;
    description.columns = m_Height;
    description.sampleFormat = 1;
    description.sampleStride = 4;
    description.samples = samples;
    description.thickness = -m_Thickness;
    description.convexEdgeThreshold = 4.0f;
    description.flags = 0;
    return true;
}

void Heightmap::FreePhysicsSamples(HeightFieldDescription& description)
{
    // The label must be the one the samples were allocated under.
    FreeLabeled(description.samples, kMemTempAlloc);
    description.samples = nullptr;
}

void Heightmap::CreatePhysicsData()
{
    IPhysics* physics = GetPhysicsModuleInterface();
    if (physics == nullptr)
        return;
    if (m_PhysicsData != nullptr)
        m_PhysicsData->Release();
    // Cleared before building, so a failed allocation leaves no physics data instead of a released
    // pointer.
    m_PhysicsData = nullptr;
    HeightFieldDescription description;
    if (!BuildPhysicsDescription(description))
        return;
    m_PhysicsData = physics->CreateHeightField(description);
    FreePhysicsSamples(description);
}

void Heightmap::RecreatePhysicsDataIfPresent()
{
    if (m_PhysicsData == nullptr)
        return;
    // Released here as well, so that data of the old grid goes even when CreatePhysicsData returns
    // early for want of a physics module.
    m_PhysicsData->Release();
    m_PhysicsData = nullptr;
    CreatePhysicsData();
}

// Turns samples stored column by column, at x · height + z, into the row order z · width + x that
// the rest of the code reads. In a 3 × 2 grid, sample (1, 0) moves from index 2 to index 1.
void Heightmap::TransposeStoredHeights()
{
    if (m_Width <= 0 || m_Height <= 0 || StoredCountProduct({m_Width, m_Height}) != m_Heights.size())
        return;
    const size_t samples = m_Heights.size();
    if (m_Width == m_Height)
    {
        // Swapping in place needs no second buffer; j starts past the diagonal because visiting a
        // pair twice would undo its swap.
        const size_t side = size_t(m_Width);
        for (size_t i = 0; i < side; ++i)
            for (size_t j = i + 1; j < side; ++j)
                std::swap(m_Heights[i * side + j], m_Heights[j * side + i]);
        return;
    }
    dynamic_array<int16_t> rows(kMemTerrain);
    // May stay uninitialised, as the size check above ensures that the loops write every element.
    rows.resize_uninitialized(samples);
    for (int z = 0; z < m_Height; ++z)
        for (int x = 0; x < m_Width; ++x)
            rows[size_t(z) * size_t(m_Width) + size_t(x)] = m_Heights[size_t(x) * size_t(m_Height) + size_t(z)];
    m_Heights.swap(rows);
}

void Heightmap::FinishRead(int storedVersionAtMost2, int storedVersionAtMost1)
{
    // Stored sizes are checked before anything indexes the arrays: levels out of range
    // or a side that disagrees with them, or a sample count that is not width × height,
    // leave an empty heightmap that the consistency check rebuilds.
    const bool levelsValid = m_Levels >= 0 && m_Levels <= kMaxHeightmapLevels;
    const bool sizesValid = m_Width > 0 && m_Height > 0 && m_Width <= HeightmapSideForLevels(kMaxHeightmapLevels) &&
                            m_Height <= HeightmapSideForLevels(kMaxHeightmapLevels) && StoredCountProduct({m_Width, m_Height}) == m_Heights.size();
    if (!levelsValid || !sizesValid)
    {
        // A heightmap stored with no samples and zero sides is merely empty and is reset without
        // an error.
        if (!m_Heights.empty() || m_Width != 0 || m_Height != 0)
            ErrorStringObject(FormatString("Terrain heightmap data is damaged (%d x %d samples, %d levels, %zu stored); its heights are reset", m_Width,
                                           m_Height, m_Levels, m_Heights.size())
                                  .c_str(),
                              m_Owner != nullptr ? m_Owner->GetOwnerInstanceID() : 0);
        // A valid level count is kept, so the rebuilt flat grid has the stored resolution.
        if (!levelsValid)
            m_Levels = 0;
        m_Heights.clear();
        m_PrecomputedError.clear();
        m_MinMaxPatchHeights.clear();
        return;
    }
    // Must come before the tables are rebuilt, since UpdatePatchData reads the samples in row
    // order.
    if (storedVersionAtMost2)
        TransposeStoredHeights();
    // Levels count down from the finest grid to a single patch: 2 levels make 16 + 4 + 1 = 21
    // patches.
    const size_t patches = size_t(GetPatchCount(m_Levels));
    const bool square = m_Width == HeightmapSideForLevels(m_Levels) && m_Height == m_Width;
    const bool tablesMatch = m_PrecomputedError.size() == patches && m_MinMaxPatchHeights.size() == 2 * patches;
    if (!square)
    {
        // Heights that do not form the grid of their levels have no usable tables; the
        // consistency check rebuilds both.
        m_PrecomputedError.clear();
        m_MinMaxPatchHeights.clear();
    }
    else if (storedVersionAtMost1 || !tablesMatch)
    {
        // Sized first, because UpdatePatchData returns without doing anything when the tables do
        // not fit.
        ResizePatchTables();
        UpdatePatchData(0, 0, m_Width, m_Height);
    }
}

// Tests the same device types as GetHeightmapUploadTextureFormat, so the results pair up, 25 with
// 62 and 28 with 9; a device type added to one belongs in the other.
int GetHeightmapRenderTextureFormat(int deviceType)
{
    return deviceType == 8 || deviceType == 11 || deviceType == 21 ? 25 : 28;
}

int GetHeightmapUploadTextureFormat(int deviceType)
{
    return deviceType == 8 || deviceType == 11 || deviceType == 21 ? 62 : 9;
}
