// The editable mesh's first UV set from its geometry: faces that share a positive UV group
// are projected together as one patch with the settings of the patch's first face, every
// other face on its own; faces with hand-set UVs keep them.

#include <utility>
#include <vector>

#include "ScriptApi/CoreModule/Plane.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/MeshBuilding/Core/EditableMesh.h"
#include "ScriptApi/MeshBuilding/Geometry/MeshMath.h"
#include "ScriptApi/MeshBuilding/Geometry/UVLayout.h"
#include "ScriptApi/MeshBuilding/Geometry/UVProjection.h"

namespace Nuvro::MeshBuilding
{
namespace
{
using FaceRef = ScriptRuntime::Ref<EditableFace>;

// The patch table of one refresh, kept between refreshes so that a warm refresh takes no
// memory: patch keys in insertion order, each member face with its patch in the order it
// joined, and the members regrouped patch by patch. The faces stay held by the mesh's and
// the caller's arrays while the refresh runs; nothing here outlives the call's use.
struct PatchTable
{
    std::vector<int32_t> keys;
    std::vector<std::pair<int32_t, EditableFace*>> joined;
    std::vector<int32_t> starts;
    std::vector<EditableFace*> members;

    void Clear()
    {
        keys.clear();
        joined.clear();
        starts.clear();
        members.clear();
    }
    // The patch under the key, or -1.
    int32_t Find(int32_t key) const
    {
        for (size_t p = 0; p < keys.size(); ++p)
            if (keys[p] == key)
                return static_cast<int32_t>(p);
        return -1;
    }
    int32_t Add(int32_t key)
    {
        keys.push_back(key);
        return static_cast<int32_t>(keys.size() - 1);
    }
    void Join(int32_t patch, EditableFace& face) { joined.emplace_back(patch, &face); }
    bool Holds(int32_t patch, const EditableFace& face) const
    {
        for (const auto& [held, member] : joined)
            if (held == patch && member == &face)
                return true;
        return false;
    }
    // Members grouped by patch, each patch's faces in the order they joined.
    void Group()
    {
        starts.assign(keys.size() + 1, 0);
        for (const auto& entry : joined)
            ++starts[static_cast<size_t>(entry.first) + 1];
        for (size_t p = 1; p < starts.size(); ++p)
            starts[p] += starts[p - 1];
        members.resize(joined.size());
        for (const auto& [patch, face] : joined)
            members[static_cast<size_t>(starts[static_cast<size_t>(patch)]++)] = face;
        for (size_t p = starts.size() - 1; p > 0; --p)
            starts[p] = starts[p - 1];
        starts[0] = 0;
    }
};

PatchTable& Patches()
{
    static PatchTable table;
    return table;
}

EditableFace& Live(const FaceRef& face)
{
    if (face.Get() == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    return *face.Get();
}

UVSettings& SettingsOf(EditableFace& face)
{
    if (face.uv.Get() == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    return *face.uv.Get();
}
} // namespace

void EditableMesh::RefreshUV()
{
    RefreshUV(m_Faces);
}

void EditableMesh::RefreshUV(const FaceArray& facesToRefresh)
{
    ScriptRuntime::Ref<NuvroEngine::Mesh> engineMesh = mesh();
    if (NuvroEngine::Object::op_Equality(engineMesh.Get(), nullptr))
        ScriptRuntime::ThrowNullReferenceException();
    const int32_t count = vertexCount();
    FaceArray refreshed = facesToRefresh;
    ArrayRef<Vector2> target;
    // The mesh's own UVs are read (a new array each time) only when the stored ones do not fit.
    if (m_Uvs.Get() != nullptr && m_Uvs->Length() == count)
        target = m_Uvs;
    else if (ArrayRef<Vector2> meshUvs = engineMesh->uv(); meshUvs->Length() == count)
        target = std::move(meshUvs);
    else
    {
        for (const FaceRef& face : CoreUtilityDetail::Deref(m_Faces))
            Live(face).customUV = false;
        refreshed = m_Faces;
        target = ScriptRuntime::NewArray<Vector2>(count);
    }

    // Patches in the order their first face is met; faces without a group get keys of
    // their own from -2 down, so none meets the default group -1.
    PatchTable& patches = Patches();
    patches.Clear();
    int32_t freshKey = -2;
    bool anyWorld = false;
    for (const FaceRef& given : CoreUtilityDetail::Deref(refreshed))
    {
        EditableFace& face = Live(given);
        anyWorld = anyWorld || SettingsOf(face).worldSpace;
        if (face.customUV)
            continue;
        int32_t patch = face.uvGroup < 1 ? -1 : patches.Find(face.uvGroup);
        if (patch < 0)
            patch = patches.Add(face.uvGroup < 1 ? freshKey-- : face.uvGroup);
        patches.Join(patch, face);
    }
    // Refreshing part of a group re-projects the whole group.
    if (CoreUtilityDetail::Deref(refreshed).Length() != CoreUtilityDetail::Deref(m_Faces).Length())
        for (const FaceRef& other : *m_Faces.Get())
        {
            EditableFace& face = Live(other);
            const int32_t patch = face.customUV ? -1 : patches.Find(face.uvGroup);
            if (patch >= 0 && !patches.Holds(patch, face))
                patches.Join(patch, face);
        }
    patches.Group();

    ArrayRef<Vector3> worldPositions;
    ScriptRuntime::Ref<NuvroEngine::Transform> owner;
    if (anyWorld)
    {
        owner = transform();
        worldPositions = CoreUtility::ToWorldSpace(*owner.Get(), m_Positions);
    }
    for (size_t p = 0; p < patches.keys.size(); ++p)
    {
        EditableFace* const* first = patches.members.data() + patches.starts[p];
        const int32_t size = patches.starts[p + 1] - patches.starts[p];
        ArrayRef<int32_t> indexes;
        Vector3 normal;
        if (size == 1)
        {
            // A face of its own: its cached distinct indexes, no new array.
            indexes = first[0]->distinctIndexes();
            normal = MeshMath::FaceNormal(*this, *first[0]);
        }
        else
        {
            FaceArray faces = ScriptRuntime::NewArray<FaceRef>(size);
            for (int32_t i = 0; i < size; ++i)
                (*faces.Get())[i] = FaceRef(first[i]);
            indexes = EditableFace::AllDistinctIndexes(faces);
            normal = UVProjection::FitPlane(m_Positions, indexes).normal();
        }
        UVSettings& settings = SettingsOf(*first[0]);
        if (settings.worldSpace)
            UVLayout::ProjectFace(worldPositions, target, indexes, settings, owner->TransformDirection(normal));
        else
            UVLayout::ProjectFace(m_Positions, target, indexes, settings, normal);
        for (int32_t i = 0; i < size; ++i)
            SettingsOf(*first[i]).localPivot = settings.localPivot;
    }
    patches.Clear();
    m_Uvs = target;
    engineMesh->set_uv(std::move(target));
}
} // namespace Nuvro::MeshBuilding
