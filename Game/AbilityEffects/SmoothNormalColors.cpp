#include "Game/AbilityEffects/SmoothNormalColors.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Renderer.h"

namespace Game::AbilityEffects
{
namespace
{
// Positions are looked up in a grid of cells far larger than the distance the vectors'
// equality accepts, so a position's candidates lie in its own cell, or in a neighbour when
// it sits within reach of a cell's side.
constexpr double kCellSize = 1.0 / 1024.0;
// Twice the distance whose square is the equality's threshold, a margin for the rounding of
// the float comparison.
const double kReach = 2.0 * std::sqrt(static_cast<double>(NuvroEngine::VectorLimits::kEqualityThreshold));
// Cells of coordinates beyond this share one cell per side: floats that far out are either
// equal or much farther apart than the tolerance.
constexpr double kCellLimit = 4.0e18;
// The cells' sides are moved off the binary fractions (a fraction of a cell that no such
// fraction is near), where meshes put their vertices, so that a vertex seldom needs a
// neighbouring cell.
constexpr double kCellShift = 0.31830988618;

int64_t CellOf(double coordinate)
{
    return static_cast<int64_t>(std::clamp(std::floor(coordinate / kCellSize + kCellShift), -kCellLimit, kCellLimit));
}

struct CellKey
{
    int64_t x, y, z;
    bool operator==(const CellKey&) const = default;
};

uint64_t HashOf(const CellKey& key)
{
    uint64_t hash = static_cast<uint64_t>(key.x) * 0x9E3779B97F4A7C15ull;
    hash = (hash ^ (hash >> 29)) + static_cast<uint64_t>(key.y) * 0xC2B2AE3D27D4EB4Full;
    hash = (hash ^ (hash >> 31)) + static_cast<uint64_t>(key.z) * 0x165667B19E3779F9ull;
    return hash ^ (hash >> 32);
}

// The newest group of every cell that has one, in an open-addressed table of twice the
// largest number of cells, probed linearly.
class CellTable
{
public:
    explicit CellTable(size_t most)
    {
        size_t capacity = 16;
        while (capacity < 2 * most)
            capacity *= 2;
        m_Keys.resize(capacity);
        m_Groups.assign(capacity, -1);
        m_Mask = capacity - 1;
    }
    // The newest group of the cell, or -1.
    int32_t Find(const CellKey& key) const
    {
        for (size_t at = HashOf(key) & m_Mask;; at = (at + 1) & m_Mask)
        {
            if (m_Groups[at] < 0)
                return -1;
            if (m_Keys[at] == key)
                return m_Groups[at];
        }
    }
    // Makes group the cell's newest; the one it replaces, or -1.
    int32_t Replace(const CellKey& key, int32_t group)
    {
        for (size_t at = HashOf(key) & m_Mask;; at = (at + 1) & m_Mask)
        {
            if (m_Groups[at] < 0)
            {
                m_Keys[at] = key;
                m_Groups[at] = group;
                return -1;
            }
            if (m_Keys[at] == key)
                return std::exchange(m_Groups[at], group);
        }
    }

private:
    std::vector<CellKey> m_Keys;
    std::vector<int32_t> m_Groups;
    size_t m_Mask = 0;
};

void LogWithObject(void (*log)(ScriptRuntime::Ref<ScriptRuntime::Object>, ScriptRuntime::Ref<NuvroEngine::Object>), const char* text,
                   NuvroEngine::GameObject& object)
{
    const ScriptRuntime::Ref<System::String> name = object.name();
    log(System::String::New(std::string(text) + (System::String::Utf8Of(name))), ScriptRuntime::Ref<NuvroEngine::Object>(&object));
}
} // namespace

void SmoothNormalColors::Start()
{
    if (BakeOnStart)
        Bake();
}

void SmoothNormalColors::Update()
{
    if (!BakeRequested)
        return;
    BakeRequested = false;
    Bake();
}

void SmoothNormalColors::Bake()
{
    NuvroEngine::GameObject& object = *gameObject().Get();
    const ScriptRuntime::Ref<NuvroEngine::MeshFilter> filter = object.GetComponent<NuvroEngine::MeshFilter>();
    if (!NuvroEngine::Object::op_Implicit(filter.Get()))
    {
        LogWithObject(&NuvroEngine::Debug::LogError, kNoMeshFilterError, object);
        return;
    }
    const ScriptRuntime::Ref<NuvroEngine::Mesh> mesh = filter->sharedMesh();
    if (!NuvroEngine::Object::op_Implicit(mesh.Get()))
    {
        LogWithObject(&NuvroEngine::Debug::LogError, kNoMeshError, object);
        return;
    }
    if (!ComputeColors(*mesh.Get()))
    {
        LogWithObject(&NuvroEngine::Debug::LogError, kNormalCountError, object);
        return;
    }
    LogWithObject(&NuvroEngine::Debug::Log, kDoneText, object);
}

bool SmoothNormalColors::ComputeColors(NuvroEngine::Mesh& mesh)
{
    const NuvroEngine::Mesh::ArrayRef<NuvroEngine::Vector3> normalArray = mesh.normals();
    const NuvroEngine::Mesh::ArrayRef<NuvroEngine::Vector3> positionArray = mesh.vertices();
    const int32_t normalCount = normalArray != nullptr ? normalArray->Length() : 0;
    const int32_t positionCount = positionArray != nullptr ? positionArray->Length() : 0;
    // Every vertex reads the normal at its own index: a shorter normal channel would be read
    // past its end, a longer one would leave colours without a vertex.
    if (normalCount != positionCount)
        return false;
    std::vector<NuvroEngine::Vector3> normals(static_cast<size_t>(normalCount));
    std::vector<NuvroEngine::Vector3> positions(static_cast<size_t>(positionCount));
    for (int32_t i = 0; i < normalCount; ++i)
    {
        normals[static_cast<size_t>(i)] = (*normalArray.Get())[i];
        positions[static_cast<size_t>(i)] = (*positionArray.Get())[i];
    }

    int32_t groupCount = 0;
    const std::vector<int32_t> groupOf = GroupPositionsByFirstVertex(positions, groupCount);
    // Sums in the order of each group's members, as the vertices come.
    std::vector<NuvroEngine::Vector3> average(static_cast<size_t>(groupCount), NuvroEngine::Vector3{0.0f, 0.0f, 0.0f});
    std::vector<int32_t> members(static_cast<size_t>(groupCount), 0);
    for (int32_t i = 0; i < positionCount; ++i)
    {
        const size_t group = static_cast<size_t>(groupOf[static_cast<size_t>(i)]);
        average[group] = average[group] + normals[static_cast<size_t>(i)];
        ++members[group];
    }
    for (NuvroEngine::Vector3& n : average)
        n.Normalize();
    if (Mode == kStretchedMode)
    {
        std::vector<float> spread(static_cast<size_t>(groupCount), 0.0f);
        for (int32_t i = 0; i < positionCount; ++i)
        {
            const size_t group = static_cast<size_t>(groupOf[static_cast<size_t>(i)]);
            spread[group] += NuvroEngine::Vector3::Dot(normals[static_cast<size_t>(i)], average[group]);
        }
        for (size_t group = 0; group < average.size(); ++group)
        {
            const float mean = spread[group] / static_cast<float>(members[group]);
            const float angle = std::acos(mean);
            // The cosine of the angle, written as the sine of its complement in degrees.
            const float lengthening = std::sin((angle * -57.29578f + 180.0f + (-90.0f)) * 0.017453292f);
            average[group] = average[group] * (0.5f / lengthening);
        }
    }

    ScriptRuntime::Ref<ScriptRuntime::Array<NuvroEngine::Color>> colors = ScriptRuntime::NewArray<NuvroEngine::Color>(normalCount);
    for (int32_t i = 0; i < positionCount; ++i)
    {
        const NuvroEngine::Vector3 n = average[static_cast<size_t>(groupOf[static_cast<size_t>(i)])];
        (*colors.Get())[i] = NuvroEngine::Color{n.x, n.y, n.z, 1.0f};
    }
    mesh.set_colors(colors);
    return true;
}

std::vector<int32_t> GroupPositionsByFirstVertex(const std::vector<NuvroEngine::Vector3>& positions, int32_t& groupCount)
{
    std::vector<int32_t> groupOf(positions.size());
    std::vector<int32_t> firsts;        // the first position of every group
    std::vector<int32_t> earlierInCell;  // every group's predecessor in its cell, or -1
    // A cell's groups are linked from the newest back.
    CellTable newestInCell(positions.size());
    for (size_t i = 0; i < positions.size(); ++i)
    {
        const NuvroEngine::Vector3 p = positions[i];
        int32_t found = -1;
        // A coordinate that is not finite makes the position equal to none, itself included:
        // it stays in a group of its own, out of the grid.
        const bool finite = std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
        if (finite)
        {
            const double x = p.x, y = p.y, z = p.z;
            for (int64_t cx = CellOf(x - kReach); cx <= CellOf(x + kReach); ++cx)
                for (int64_t cy = CellOf(y - kReach); cy <= CellOf(y + kReach); ++cy)
                    for (int64_t cz = CellOf(z - kReach); cz <= CellOf(z + kReach); ++cz)
                    {
                        // The earliest equal group counts, so the whole chain is read.
                        for (int32_t group = newestInCell.Find(CellKey{cx, cy, cz}); group >= 0; group = earlierInCell[static_cast<size_t>(group)])
                            if ((found < 0 || group < found) && positions[static_cast<size_t>(firsts[static_cast<size_t>(group)])] == p)
                                found = group;
                    }
        }
        if (found < 0)
        {
            found = static_cast<int32_t>(firsts.size());
            firsts.push_back(static_cast<int32_t>(i));
            earlierInCell.push_back(-1);
            if (finite)
                earlierInCell.back() = newestInCell.Replace(CellKey{CellOf(p.x), CellOf(p.y), CellOf(p.z)}, found);
        }
        groupOf[i] = found;
    }
    groupCount = static_cast<int32_t>(firsts.size());
    return groupOf;
}
} // namespace Game::AbilityEffects

NUVRO_SCRIPT_CLASS(Game::AbilityEffects::SmoothNormalColors, NuvroEngine::NovaBehaviour, "Game.AbilityEffects.dll", "Game.AbilityEffects", "SmoothNormalColors")
{
    c.Field("Mode", &Game::AbilityEffects::SmoothNormalColors::Mode);
    c.Field("BakeOnStart", &Game::AbilityEffects::SmoothNormalColors::BakeOnStart);
    c.Field("BakeRequested", &Game::AbilityEffects::SmoothNormalColors::BakeRequested);
    c.Method("Start", &Game::AbilityEffects::SmoothNormalColors::Start);
    c.Method("Update", &Game::AbilityEffects::SmoothNormalColors::Update);
}

NUVRO_SCRIPT_CLASS(Game::AbilityEffects::SmoothNormalMarker, NuvroEngine::NovaBehaviour, "Game.AbilityEffects.dll", "Game.AbilityEffects", "SmoothNormalMarker") {}
