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

struct Patch
{
    int32_t key;
    ListRef<FaceRef> faces;
};

Patch* FindPatch(std::vector<Patch>& patches, int32_t key)
{
    for (Patch& patch : patches)
        if (patch.key == key)
            return &patch;
    return nullptr;
}

bool Holds(const ListRef<FaceRef>& faces, const FaceRef& face)
{
    for (const FaceRef& held : *faces.Get())
        if (held.Get() == face.Get())
            return true;
    return false;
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
    ArrayRef<Vector2> meshUvs = engineMesh->uv();
    const int32_t count = vertexCount();
    FaceArray refreshed = facesToRefresh;
    ArrayRef<Vector2> target;
    if (m_Uvs.Get() != nullptr && m_Uvs->Length() == count)
        target = m_Uvs;
    else if (meshUvs->Length() == count)
        target = meshUvs;
    else
    {
        for (const FaceRef& face : CoreUtilityDetail::Deref(m_Faces))
            Live(face).customUV = false;
        refreshed = m_Faces;
        target = ScriptRuntime::NewArray<Vector2>(count);
    }

    // Patches in the order their first face is met; faces without a group get keys of
    // their own from -2 down, so none meets the default group -1.
    std::vector<Patch> patches;
    int32_t freshKey = -2;
    bool anyWorld = false;
    for (const FaceRef& given : CoreUtilityDetail::Deref(refreshed))
    {
        EditableFace& face = Live(given);
        anyWorld = anyWorld || SettingsOf(face).worldSpace;
        if (face.customUV)
            continue;
        Patch* patch = face.uvGroup < 1 ? nullptr : FindPatch(patches, face.uvGroup);
        if (patch != nullptr)
        {
            patch->faces->Add(given);
            continue;
        }
        patches.push_back(Patch{face.uvGroup < 1 ? freshKey-- : face.uvGroup, ScriptRuntime::New<System::Collections::Generic::List<FaceRef>>()});
        patches.back().faces->Add(given);
    }
    // Refreshing part of a group re-projects the whole group.
    if (CoreUtilityDetail::Deref(refreshed).Length() != CoreUtilityDetail::Deref(m_Faces).Length())
        for (const FaceRef& other : *m_Faces.Get())
        {
            EditableFace& face = Live(other);
            Patch* patch = face.customUV ? nullptr : FindPatch(patches, face.uvGroup);
            if (patch != nullptr && !Holds(patch->faces, other))
                patch->faces->Add(other);
        }

    ArrayRef<Vector3> worldPositions;
    ScriptRuntime::Ref<NuvroEngine::Transform> owner;
    if (anyWorld)
    {
        owner = transform();
        worldPositions = CoreUtility::ToWorldSpace(*owner.Get(), m_Positions);
    }
    for (const Patch& patch : patches)
    {
        ArrayRef<int32_t> indexes = EditableFace::AllDistinctIndexes(patch.faces);
        EditableFace& first = *(*patch.faces.Get())[0].Get();
        Vector3 normal = patch.faces->Count() > 1 ? UVProjection::FitPlane(m_Positions, indexes).normal() : MeshMath::FaceNormal(*this, first);
        UVSettings& settings = SettingsOf(first);
        if (settings.worldSpace)
            UVLayout::ProjectFace(worldPositions, target, indexes, settings, owner->TransformDirection(normal));
        else
            UVLayout::ProjectFace(m_Positions, target, indexes, settings, normal);
        for (const FaceRef& face : *patch.faces.Get())
            SettingsOf(*face.Get()).localPivot = settings.localPivot;
    }
    m_Uvs = target;
    engineMesh->set_uv(std::move(target));
}
} // namespace Nuvro::MeshBuilding
