/*
 * Stores an editable mesh's faces, colours and UV channels through setters that filter, check or
 * convert them, and reads the UVs back. Faces, colours and the other UV channels stay in fields of
 * the component, but channel 1 lives in the engine mesh, reached through the MeshFilter on the
 * same object, so writing it needs a mesh to be assigned first. Subscribers to mesh destruction
 * are shared by all editable meshes and start empty after each runtime restart. The blocks at the
 * end register both classes with the script runtime.
 */
#include "ScriptApi/MeshBuilding/Core/EditableMesh.h"

#include <cstdint>
#include <string>

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptInterlockedEvent.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/ComponentAttributes.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/Renderer.h"

namespace Nuvro::MeshBuilding
{
namespace
{
// One record per start of the script runtime. Records of earlier starts stay chained and
// untouched: their handlers' targets went with that start.
struct DestroyMeshSubscribers
{
    uint64_t generation = 0;
    ScriptRuntime::InterlockedEvent<ScriptRuntime::Ref<EditableMesh>> handlers;
    DestroyMeshSubscribers* retired = nullptr;
};
DestroyMeshSubscribers* s_DestroyMeshSubscribers = nullptr;
} // namespace

// Checks the generation on each call. If the newest record is of generation 1 and the runtime now
// reports 2, a new record with an empty event is linked in front, and later calls in generation 2
// return that one. A reference kept across a restart would still lead to the old handlers.
ScriptRuntime::InterlockedEvent<ScriptRuntime::Ref<EditableMesh>>& EditableMesh::destroyMeshHandler()
{
    const uint64_t generation = ScriptRuntime::RuntimeGeneration();
    if (s_DestroyMeshSubscribers == nullptr || s_DestroyMeshSubscribers->generation != generation)
    {
        auto* fresh = new DestroyMeshSubscribers();
        fresh->generation = generation;
        // The old head is linked before the pointer moves on; otherwise the earlier records would
        // be lost.
        fresh->retired = s_DestroyMeshSubscribers;
        s_DestroyMeshSubscribers = fresh;
    }
    return s_DestroyMeshSubscribers->handlers;
}

void EditableMesh::add_destroyMeshHandler(const DestroyMeshHandler& handler)
{
    destroyMeshHandler().Add(handler);
}

void EditableMesh::remove_destroyMeshHandler(const DestroyMeshHandler& handler)
{
    // After a restart this looks in the new record, so handlers added in an earlier start are
    // neither found nor touched.
    destroyMeshHandler().Remove(handler);
}

ArrayRef<NuvroEngine::Color> EditableMesh::WhiteColors(int32_t count)
{
    ArrayRef<NuvroEngine::Color> colors = ScriptRuntime::NewArray<NuvroEngine::Color>(count);
    for (NuvroEngine::Color& color : *colors.Get())
        color = NuvroEngine::Color{1.0f, 1.0f, 1.0f, 1.0f};
    return colors;
}

void UnwrapSettings::Reset()
{
    seamAngle = 88.0f;
    margin = 4.0f;
    angleErrorPercent = 8.0f;
    areaErrorPercent = 15.0f;
}

// The selection starts as empty arrays, so it can be read before anything is selected. The face
// array is not set here, which is why indexCount allows for a missing one.
void EditableMesh::ctor()
{
    m_SharedUVGroups = ScriptRuntime::NewArray<ScriptRuntime::Ref<SharedVertexGroup>>(0);
    userFlag = true;
    unwrapSettings = UnwrapSettings::New();
    m_SelectedFaceIndexes = ScriptRuntime::NewArray<int32_t>(0);
    m_SelectedEdges = ScriptRuntime::NewArray<ScriptRuntime::Ref<Edge>>(0);
    m_SelectedTriangles = ScriptRuntime::NewArray<int32_t>(0);
}

// Filters in two passes, since an array's length is fixed when it is made: the first counts the
// faces to keep, the second fills them in order. {A, null, B} is stored as {A, B} and logs one
// removed face. The stored array is new, but the face objects are still the caller's.
void EditableMesh::SetFaces(const FaceArray& faces)
{
    ScriptRuntime::Array<ScriptRuntime::Ref<EditableFace>>& given = CoreUtilityDetail::Deref(faces);
    int32_t kept = 0;
    for (const ScriptRuntime::Ref<EditableFace>& face : given)
        kept += face.Get() != nullptr ? 1 : 0;
    FaceArray stored = ScriptRuntime::NewArray<ScriptRuntime::Ref<EditableFace>>(kept);
    int32_t at = 0;
    for (const ScriptRuntime::Ref<EditableFace>& face : given)
        if (face.Get() != nullptr)
            (*stored.Get())[at++] = face;
    m_Faces = std::move(stored);
    if (kept < given.Length())
        NuvroEngine::Debug::LogWarning(System::String::New("Removed " + std::to_string(given.Length() - kept) + " null faces from the editable mesh."));
}

// A wrong length drops the colours whole, with no padding or cutting: with 24 vertexes, 20 given
// colours become 24 white ones. The count is read at the time of the call, so the vertexes have to
// be in place first. A matching array is stored itself, not copied.
void EditableMesh::SetColors(const ArrayRef<Color>& colors)
{
    ScriptRuntime::Array<Color>& given = CoreUtilityDetail::Deref(colors);
    m_Colors = given.Length() == vertexCount() ? colors : WhiteColors(vertexCount());
}

// Counts triangle corners, not vertexes: a two-triangle quad adds 6 although it has 4 distinct
// ones. The loop does not test for null faces and relies on SetFaces having left them out.
int32_t EditableMesh::indexCount() const
{
    if (m_Faces.Get() == nullptr)
        return 0;
    int32_t count = 0;
    for (const ScriptRuntime::Ref<EditableFace>& face : *m_Faces.Get())
        count += CoreUtilityDetail::Deref(face->m_Indexes).Length();
    return count;
}

// A missing filter is an error, but a filter without a mesh gives null, and the callers differ on
// that: GetUVs treats it as no data, MeshForWrite raises.
ScriptRuntime::Ref<NuvroEngine::Mesh> EditableMesh::mesh()
{
    ScriptRuntime::Ref<NuvroEngine::MeshFilter> filter = GetComponent<NuvroEngine::MeshFilter>();
    if (filter.Get() == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    return filter->sharedMesh();
}

void EditableMesh::SetMesh(NuvroEngine::Mesh* mesh)
{
    ScriptRuntime::Ref<NuvroEngine::MeshFilter> filter = GetComponent<NuvroEngine::MeshFilter>();
    if (filter.Get() == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    filter->set_sharedMesh(mesh);
}

ScriptRuntime::Ref<NuvroEngine::Mesh> EditableMesh::MeshForWrite()
{
    ScriptRuntime::Ref<NuvroEngine::Mesh> engineMesh = mesh();
    if (engineMesh.Get() == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    return engineMesh;
}

void EditableMesh::GetUVs(int32_t channel, const ListRef<Vector4>& output)
{
    System::Collections::Generic::List<Vector4>& target = CoreUtilityDetail::Deref(output);
    // Clearing comes first, so a missing mesh or an unset channel leaves the output empty instead
    // of holding old values.
    target.Clear();
    // Widens pairs with zeros: {0.25, 0.5} becomes {0.25, 0.5, 0, 0}. The count is a parameter
    // because channel 1 takes its whole array while the default case stops at the vertex count.
    auto appendPairs = [&target](ScriptRuntime::Array<Vector2>& pairs, int32_t count) {
        for (int32_t i = 0; i < count; ++i)
            target.Add(Vector4{pairs[i].x, pairs[i].y, 0.0f, 0.0f});
    };
    switch (channel)
    {
    case 1:
    {
        ScriptRuntime::Ref<NuvroEngine::Mesh> engineMesh = mesh();
        if (engineMesh.Get() == nullptr)
            return;
        ArrayRef<Vector2> second = engineMesh->uv2();
        appendPairs(*second.Get(), second->Length());
        return;
    }
    case 2:
    case 3:
    {
        const ListRef<Vector4>& source = channel == 2 ? m_UvChannel2 : m_UvChannel3;
        if (source.Get() != nullptr)
            for (const Vector4& value : *source.Get())
                target.Add(value);
        return;
    }
    // Takes channel 0 and also any number outside 1 to 3, matching SetUVs. m_Uvs has to hold at
    // least vertexCount entries; further ones are ignored.
    default:
        appendPairs(CoreUtilityDetail::Deref(m_Uvs), vertexCount());
        return;
    }
}

void EditableMesh::SetUVs(int32_t channel, const ListRef<Vector4>& uvs)
{
    // Channels 2 and 3 keep the caller's list itself with all four components, so later edits to
    // it show here. Null is accepted and reads back as empty.
    if (channel == 2 || channel == 3)
    {
        (channel == 2 ? m_UvChannel2 : m_UvChannel3) = uvs;
        return;
    }
    System::Collections::Generic::List<Vector4>& source = CoreUtilityDetail::Deref(uvs);
    ArrayRef<Vector2> pairs = ScriptRuntime::NewArray<Vector2>(source.Count());
    // z and w are dropped here: {0.25, 0.5, 9, 9} comes back from GetUVs as {0.25, 0.5, 0, 0}.
    for (int32_t i = 0; i < source.Count(); ++i)
        (*pairs.Get())[i] = Vector2{source[i].x, source[i].y};
    // Channel 1 goes straight to the engine mesh. The others only replace the field, without
    // comparing its length with the vertex count.
    if (channel == 1)
        MeshForWrite()->set_uv2(std::move(pairs));
    else
        m_Uvs = std::move(pairs);
}

// Writes to the same place as SetUVs with channel 1, so the later call wins.
void EditableMesh::SetLightmapUVs(const ArrayRef<Vector2>& uv2)
{
    MeshForWrite()->set_uv2(uv2);
}
} // namespace Nuvro::MeshBuilding

// The quoted names are given separately from the C++ members, so renaming a member leaves its
// registered name as it was.
NUVRO_SCRIPT_CLASS(Nuvro::MeshBuilding::UnwrapSettings, ScriptRuntime::Object, "Nuvro.MeshBuilding.dll", "Nuvro.MeshBuilding", "UnwrapSettings")
{
    using Nuvro::MeshBuilding::UnwrapSettings;
    c.Field("seamAngle", &UnwrapSettings::seamAngle);
    c.Field("margin", &UnwrapSettings::margin);
    c.Field("angleErrorPercent", &UnwrapSettings::angleErrorPercent);
    c.Field("areaErrorPercent", &UnwrapSettings::areaErrorPercent);
    c.Method("Reset", &UnwrapSettings::Reset);
}

NUVRO_SCRIPT_CLASS(Nuvro::MeshBuilding::EditableMesh, NuvroEngine::NovaBehaviour, "Nuvro.MeshBuilding.dll", "Nuvro.MeshBuilding", "EditableMesh")
{
    using Nuvro::MeshBuilding::EditableMesh;
    // mesh() and SetMesh raise without a MeshFilter, so the component depends on this requirement.
    c.CustomAttribute<NuvroEngine::RequiredComponentsAttribute>(ScriptRuntime::ClassOf<NuvroEngine::MeshFilter>(), ScriptRuntime::ClassOf<NuvroEngine::MeshRenderer>());
    c.CustomAttribute<NuvroEngine::RequiredComponentsAttribute>(ScriptRuntime::ClassOf<Nuvro::MeshBuilding::MeshRole>());
    c.Field("m_Faces", &EditableMesh::m_Faces, ScriptRuntime::kFieldPrivate);
    c.Field("m_SharedVertexGroups", &EditableMesh::m_SharedVertexGroups, ScriptRuntime::kFieldPrivate);
    c.Field("m_Positions", &EditableMesh::m_Positions, ScriptRuntime::kFieldPrivate);
    c.Field("m_Uvs", &EditableMesh::m_Uvs, ScriptRuntime::kFieldPrivate);
    c.Field("m_UvChannel2", &EditableMesh::m_UvChannel2, ScriptRuntime::kFieldPrivate);
    c.Field("m_UvChannel3", &EditableMesh::m_UvChannel3, ScriptRuntime::kFieldPrivate);
    c.Field("m_Tangents", &EditableMesh::m_Tangents, ScriptRuntime::kFieldPrivate);
    c.Field("m_SharedUVGroups", &EditableMesh::m_SharedUVGroups, ScriptRuntime::kFieldPrivate);
    c.Field("m_Colors", &EditableMesh::m_Colors, ScriptRuntime::kFieldPrivate);
    c.Field("keepColliders", &EditableMesh::keepColliders);
    c.Field("userFlag", &EditableMesh::userFlag);
    c.Field("unwrapSettings", &EditableMesh::unwrapSettings);
    c.Field("keepMeshOnDestroy", &EditableMesh::keepMeshOnDestroy);
    c.Field("m_SelectedFaceIndexes", &EditableMesh::m_SelectedFaceIndexes, ScriptRuntime::kFieldPrivate);
    c.Field("m_SelectedEdges", &EditableMesh::m_SelectedEdges, ScriptRuntime::kFieldPrivate);
    c.Field("m_SelectedTriangles", &EditableMesh::m_SelectedTriangles, ScriptRuntime::kFieldPrivate);
    c.Method("add_destroyMeshHandler", &EditableMesh::add_destroyMeshHandler);
    c.Method("remove_destroyMeshHandler", &EditableMesh::remove_destroyMeshHandler);
    c.Method("SetFaces", &EditableMesh::SetFaces);
    c.Method("SetColors", &EditableMesh::SetColors);
    c.Method("SetTangents", &EditableMesh::SetTangents);
    c.Method("get_vertexCount", &EditableMesh::vertexCount);
    c.Method("get_faceCount", &EditableMesh::faceCount);
    c.Method("get_indexCount", &EditableMesh::indexCount);
    c.Method("get_mesh", &EditableMesh::mesh);
    c.Method("GetUVs", &EditableMesh::GetUVs);
    c.Method("SetUVs", &EditableMesh::SetUVs);
    c.Method("SetLightmapUVs", &EditableMesh::SetLightmapUVs);
    c.Method("SetFaceMaterial", &EditableMesh::SetFaceMaterial);
    c.Method("SetFaceColor", &EditableMesh::SetFaceColor);
    c.Method("get_legacyFaces", &EditableMesh::legacyFaces);
    c.Method("UnusedUVGroup", &EditableMesh::UnusedUVGroup);
    c.Method("UnusedFaceGroup", &EditableMesh::UnusedFaceGroup);
    c.Method("get_ownerInstanceID", &EditableMesh::ownerInstanceID);
    c.Method("get_selectedFaces", &EditableMesh::selectedFaces);
    c.Method("get_selectedFaceCount", &EditableMesh::selectedFaceCount);
    c.Method("get_selectedEdgeCount", &EditableMesh::selectedEdgeCount);
    c.Method("get_selectedTriangleCount", &EditableMesh::selectedTriangleCount);
    c.Method("AddToFaceSelection", &EditableMesh::AddToFaceSelection);
    c.Method("RemoveFromFaceSelectionAt", &EditableMesh::RemoveFromFaceSelectionAt);
    c.Method("RemoveFromFaceSelection", &EditableMesh::RemoveFromFaceSelection);
    c.Method("SetSelectedEdges", &EditableMesh::SetSelectedEdges);
    c.Method("SetSelectedTriangles", &EditableMesh::SetSelectedTriangles);
    c.Method("ClearSelection", &EditableMesh::ClearSelection);
    c.Method("CreateWithPositionsFaces", &EditableMesh::CreateWithPositionsFaces);
    c.Method("CreateWithQuads", &EditableMesh::CreateWithQuads);
    c.Method("CreateWithArrays", &EditableMesh::CreateWithArrays);
    c.Method("InitializeGeometry", &EditableMesh::InitializeGeometry);
    c.Method("ReplaceGeometry", &EditableMesh::ReplaceGeometry);
    c.Method("InitializeFromQuads", &EditableMesh::InitializeFromQuads);
    c.Method("MeshState", &EditableMesh::MeshState);
    c.Method("MakeIndependent", &EditableMesh::MakeIndependent);
    c.Method("CreateCopy", &EditableMesh::CreateCopy);
    c.Method("Awake", &EditableMesh::Awake);
    c.Method("ToMesh", &EditableMesh::ToMesh);
    c.Method("Refresh", &EditableMesh::Refresh);
    // RefreshUV is overloaded, so its bare address would be ambiguous; the cast picks the version
    // without parameters.
    c.Method("RefreshUV", static_cast<void (EditableMesh::*)()>(&EditableMesh::RefreshUV));
    c.Method("RefreshColors", &EditableMesh::RefreshColors);
    c.Method("RefreshNormals", &EditableMesh::RefreshNormals);
    c.Method("RefreshTangents", &EditableMesh::RefreshTangents);
    c.Method("RefreshCollisions", &EditableMesh::RefreshCollisions);
}
