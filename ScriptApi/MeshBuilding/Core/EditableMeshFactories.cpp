// Making editable meshes: the factories that create an object with one, the geometry
// setters that refill a model and rebuild its engine mesh, the state check and copies, and
// the wake check that rebuilds an engine mesh that went missing or lost its normals.

#include <cstdint>
#include <string>
#include <utility>

#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Renderer.h"
#include "ScriptApi/MeshBuilding/Core/EditableMesh.h"
#include "ScriptApi/MeshBuilding/Core/EditableMeshMaterials.h"
#include "ScriptApi/MeshBuilding/Geometry/VertexRecord.h"

namespace Nuvro::MeshBuilding
{
namespace
{
using MeshRef = ScriptRuntime::Ref<EditableMesh>;
using FaceRef = ScriptRuntime::Ref<EditableFace>;

// Given by CreateWithPositionsFaces and CreateWithQuads; the other two factories leave the
// object's name alone.
constexpr const char* kShapeObjectName = "Shape";
constexpr const char* kCopySuffix = " (copy)";

MeshRef NewEditableObject()
{
    ScriptRuntime::Ref<NuvroEngine::GameObject> holder = ScriptRuntime::New<NuvroEngine::GameObject>();
    return holder->AddComponent<EditableMesh>();
}

// Expects the object to carry a MeshRole already; none is added here.
void SetRoleZero(EditableMesh& mesh)
{
    mesh.GetComponent<MeshRole>()->set_role(0);
}

// Copies the first length elements. Five entries with length 3 give the first three, while three
// entries with length 4 raise the index error at i = 3. Reference elements are copied as
// references, so both arrays then share the same objects.
template<typename T>
ArrayRef<T> CopyOf(const ArrayRef<T>& source, int32_t length)
{
    ScriptRuntime::Array<T>& from = CoreUtilityDetail::Deref(source);
    ArrayRef<T> copy = ScriptRuntime::NewArray<T>(length);
    for (int32_t i = 0; i < length; ++i)
    {
        if (i >= from.Length())
            ScriptRuntime::RaiseCorlibException("System", "IndexOutOfRangeException", "Index was outside the bounds of the array.");
        (*copy.Get())[i] = from[i];
    }
    return copy;
}

// Decimal text to a 32-bit int as the runtime parses it: blanks around, one sign; 0 when
// the text is no number or does not fit.
int32_t ParseInt32(const std::string& text)
{
    size_t begin = text.find_first_not_of(" \t\r\n");
    size_t end = text.find_last_not_of(" \t\r\n");
    if (begin == std::string::npos)
        return 0;
    bool negative = false;
    if (text[begin] == '+' || text[begin] == '-')
        negative = text[begin++] == '-';
    // A lone sign ends up here: for "-", begin has moved to 1 while end is still 0.
    if (begin > end)
        return 0;
    int64_t value = 0;
    for (size_t i = begin; i <= end; ++i)
    {
        if (text[i] < '0' || text[i] > '9')
            return 0;
        value = value * 10 + (text[i] - '0');
        // Checked after every digit, so the 64-bit value cannot overflow however long the text is.
        // The limit is 2147483648, one above the largest int, because "-2147483648" is valid;
        // without the minus sign the final range check turns that value into 0.
        if (value > int64_t(INT32_MAX) + 1)
            return 0;
    }
    value = negative ? -value : value;
    return value < INT32_MIN || value > INT32_MAX ? 0 : static_cast<int32_t>(value);
}

// Gives an empty string when there is no exception object or it has no message.
std::string ExceptionText(ScriptRuntime::Object* exception)
{
    auto* error = static_cast<System::Exception*>(exception);
    return error != nullptr && error->m_Message.Get() != nullptr ? error->m_Message->ToUtf8() : std::string();
}

// Makes a new group object with its own index array for every entry, so that editing a group in
// the copy cannot reach the source. Entries must not be null.
GroupArray DeepGroups(const GroupArray& groups)
{
    ScriptRuntime::Array<ScriptRuntime::Ref<SharedVertexGroup>>& from = CoreUtilityDetail::Deref(groups);
    GroupArray copy = ScriptRuntime::NewArray<ScriptRuntime::Ref<SharedVertexGroup>>(from.Length());
    for (int32_t i = 0; i < from.Length(); ++i)
    {
        ArrayRef<int32_t> indexes = from[i]->indexes();
        (*copy.Get())[i] = SharedVertexGroup::New(CopyOf(indexes, CoreUtilityDetail::Deref(indexes).Length()));
    }
    return copy;
}
} // namespace

// Leaves the object's role untouched, unlike the other three factories. The positions array is
// stored, not copied, so the caller shares it with the mesh.
MeshRef EditableMesh::CreateWithPositionsFaces(const ArrayRef<Vector3>& positions, const FaceArray& faces)
{
    MeshRef made = NewEditableObject();
    made->gameObject()->set_name(System::String::New(kShapeObjectName));
    made->InitializeGeometry(positions, faces);
    return made;
}

MeshRef EditableMesh::CreateWithQuads(const ArrayRef<Vector3>& positions)
{
    // Tested before the object is created, so a refused call leaves nothing in the scene: six
    // positions give 6 % 4 = 2, a warning and null. An empty array passes and makes a mesh without
    // faces.
    if (CoreUtilityDetail::Deref(positions).Length() % 4 != 0)
    {
        NuvroEngine::Debug::LogWarning(System::String::New("Editable mesh from quads: the position count must be a multiple of 4."));
        return nullptr;
    }
    MeshRef made = NewEditableObject();
    made->gameObject()->set_name(System::String::New(kShapeObjectName));
    made->InitializeFromQuads(positions);
    SetRoleZero(*made.Get());
    return made;
}

MeshRef EditableMesh::CreateWithArrays(const ArrayRef<Vector3>& positions, const ArrayRef<Vector2>& uvs, const ArrayRef<Color>& colors, const FaceArray& faces,
                                       const GroupArray& sharedVertexGroups, const GroupArray& sharedUVGroups)
{
    MeshRef made = NewEditableObject();
    made->m_Positions = positions;
    made->m_Uvs = uvs;
    // Must follow the positions, because SetColors compares the colour count with the vertex count
    // and falls back to white when they differ.
    made->SetColors(colors);
    made->m_SharedVertexGroups = sharedVertexGroups.Get() != nullptr ? sharedVertexGroups : SharedVertexGroup::FromPositions(positions);
    made->m_SharedUVGroups = sharedUVGroups.Get() != nullptr ? sharedUVGroups : ScriptRuntime::NewArray<ScriptRuntime::Ref<SharedVertexGroup>>(0);
    made->SetFaces(faces);
    // ToMesh comes first because it provides the engine mesh that the refresh steps then fill.
    made->ToMesh();
    made->Refresh(kRefreshAll);
    SetRoleZero(*made.Get());
    return made;
}

MeshRef EditableMesh::CreateWithVertices(const ListRef<ScriptRuntime::Ref<VertexRecord>>& vertices, const FaceArray& faces, const GroupArray& sharedVertexGroups,
                                         const GroupArray& sharedUVGroups)
{
    ArrayRef<Vector3> positions;
    ArrayRef<Color> colors;
    ArrayRef<Vector2> uvs;
    ArrayRef<Vector3> normals;
    ArrayRef<Vector4> tangents;
    ArrayRef<Vector2> uv2;
    ListRef<Vector4> uvChannel2;
    ListRef<Vector4> uvChannel3;
    // Splits the records into one array per channel. Positions, colours, UVs and the two extra UV
    // lists go into the new model, and the full refresh then works from that model.
    VertexRecord::GetArrays(vertices, &positions, &colors, &uvs, &normals, &tangents, &uv2, &uvChannel2, &uvChannel3);
    MeshRef made = NewEditableObject();
    made->m_Positions = positions;
    made->SetColors(colors);
    made->m_Uvs = uvs;
    if (uvChannel2.Get() != nullptr)
        made->m_UvChannel2 = uvChannel2;
    if (uvChannel3.Get() != nullptr)
        made->m_UvChannel3 = uvChannel3;
    made->m_SharedVertexGroups = sharedVertexGroups.Get() != nullptr ? sharedVertexGroups : SharedVertexGroup::FromPositions(positions);
    made->m_SharedUVGroups = sharedUVGroups.Get() != nullptr ? sharedUVGroups : ScriptRuntime::NewArray<ScriptRuntime::Ref<SharedVertexGroup>>(0);
    made->SetFaces(faces);
    made->ToMesh();
    made->Refresh(kRefreshAll);
    SetRoleZero(*made.Get());
    return made;
}

// Starts the UVs over with one zero entry per position and derives the vertex groups from equal
// positions. Colours and UV groups are left as they were.
void EditableMesh::InitializeGeometry(const ArrayRef<Vector3>& positions, const FaceArray& faces)
{
    m_Positions = positions;
    m_Uvs = ScriptRuntime::NewArray<Vector2>(CoreUtilityDetail::Deref(positions).Length());
    SetFaces(faces);
    m_SharedVertexGroups = SharedVertexGroup::FromPositions(positions);
    ToMesh();
    Refresh(kRefreshAll);
}

// Stores the vertex groups as given, with no fallback to equal positions.
void EditableMesh::ReplaceGeometry(const ArrayRef<Vector3>& positions, const FaceArray& faces, const GroupArray& sharedVertexGroups)
{
    SetFaces(faces);
    m_Positions = positions;
    m_Uvs = ScriptRuntime::NewArray<Vector2>(CoreUtilityDetail::Deref(positions).Length());
    m_SharedVertexGroups = sharedVertexGroups;
    // With an unchanged vertex count ToMesh would rewrite the old mesh in place. Immediate
    // destruction makes it count as missing by the time ToMesh looks. A missing filter raises
    // here, after the model fields have already been replaced.
    ScriptRuntime::Ref<NuvroEngine::Mesh> old = mesh();
    if (!NuvroEngine::Object::op_Equality(old.Get(), nullptr))
        NuvroEngine::Object::DestroyImmediate(old.Get());
    ToMesh();
    Refresh(kRefreshAll);
}

void EditableMesh::InitializeFromQuads(const ArrayRef<Vector3>& positions)
{
    const int32_t count = CoreUtilityDetail::Deref(positions).Length();
    FaceArray faces = ScriptRuntime::NewArray<FaceRef>(count / 4);
    for (int32_t q = 0; q < count / 4; ++q)
    {
        // Quad q owns positions 4q to 4q + 3, and its two triangles share the diagonal between the
        // second and third. For q = 1 the indexes are 4, 5, 6 and 5, 7, 6, so positions are
        // expected row by row (two, then the opposite two), not around the outline.
        const int32_t o = 4 * q;
        ArrayRef<int32_t> indexes = ScriptRuntime::NewArray<int32_t>(6);
        const int32_t corners[] = {o, o + 1, o + 2, o + 1, o + 3, o + 2};
        for (int32_t i = 0; i < 6; ++i)
            (*indexes.Get())[i] = corners[i];
        (*faces.Get())[q] = EditableFace::New(indexes, EditableMeshMaterials::defaultMaterial(), UVSettings::New(), 0, -1, -1, false);
    }
    // Reached by direct callers only, since CreateWithQuads filters such counts. It raises before
    // any field changes, so the old model survives.
    if (count % 4 != 0)
        ScriptRuntime::RaiseCorlibException("System", "IndexOutOfRangeException", "Index was outside the bounds of the array.");
    m_Positions = positions;
    m_Uvs = ScriptRuntime::NewArray<Vector2>(count);
    // Comes after the positions are stored, so that the count matches and SetColors keeps this
    // array.
    SetColors(WhiteColors(count));
    SetFaces(faces);
    m_SharedVertexGroups = SharedVertexGroup::FromPositions(positions);
    ToMesh();
    Refresh(kRefreshAll);
}

// Replaces per-vertex data only. Faces and shared groups stay, so their indexes must still fit the
// new records.
void EditableMesh::SetVertices(const ListRef<ScriptRuntime::Ref<VertexRecord>>& vertices, bool applyToMesh)
{
    ArrayRef<Vector3> positions;
    ArrayRef<Color> colors;
    ArrayRef<Vector2> uvs;
    ArrayRef<Vector3> normals;
    ArrayRef<Vector4> tangents;
    ArrayRef<Vector2> uv2;
    ListRef<Vector4> uvChannel2;
    ListRef<Vector4> uvChannel3;
    VertexRecord::GetArrays(vertices, &positions, &colors, &uvs, &normals, &tangents, &uv2, &uvChannel2, &uvChannel3);
    m_Positions = positions;
    SetColors(colors);
    m_Uvs = uvs;
    // Records without this channel leave the model's previous list in place.
    if (uvChannel2.Get() != nullptr)
        m_UvChannel2 = uvChannel2;
    if (uvChannel3.Get() != nullptr)
        m_UvChannel3 = uvChannel3;
    if (!applyToMesh)
        return;
    ScriptRuntime::Ref<NuvroEngine::Mesh> engineMesh = MeshForWrite();
    // The first record speaks for all: its flags decide which channels are written, so applyToMesh
    // needs at least one record. A channel that it lacks keeps its old data in the engine mesh.
    VertexRecord& first = *CoreUtilityDetail::Deref(vertices)[0].Get();
    if (first.hasPosition)
        engineMesh->set_vertices(positions);
    if (first.hasColor)
        engineMesh->set_colors(colors);
    if (first.hasUV)
        engineMesh->set_uv(uvs);
    if (first.hasNormal)
        engineMesh->set_normals(normals);
    if (first.hasTangent)
        engineMesh->set_tangents(tangents);
    if (first.hasUV2)
        engineMesh->set_uv2(uv2);
    // The flag alone is not enough here, because the split can still leave the list null.
    if (first.hasUVChannel2 && uvChannel2.Get() != nullptr)
        engineMesh->SetUVs(2, uvChannel2);
    if (first.hasUVChannel3 && uvChannel3.Get() != nullptr)
        engineMesh->SetUVs(3, uvChannel3);
}

int32_t EditableMesh::MeshState()
{
    ScriptRuntime::Ref<NuvroEngine::Mesh> engineMesh = mesh();
    if (NuvroEngine::Object::op_Equality(engineMesh.Get(), nullptr))
    {
        // A script exception during the rebuild is logged and goes no further, so 0 tells the
        // caller that the mesh was missing, not that the rebuild succeeded.
        try
        {
            ToMesh();
            Refresh(kRefreshAll);
        }
        catch (const ScriptRuntime::ScriptException& exception)
        {
            NuvroEngine::Debug::LogError(System::String::New("Rebuilding the editable mesh failed: " + ExceptionText(exception.GetException())));
        }
        return 0;
    }
    std::string name = engineMesh->name()->ToUtf8();
    const std::string prefix = kMeshNamePrefix;
    // Removes every occurrence of the prefix, not just a leading one, so that only the id remains:
    // "EditableMesh_-1234" becomes "-1234".
    for (size_t at = name.find(prefix); at != std::string::npos; at = name.find(prefix))
        name.erase(at, prefix.size());
    // With "EditableMesh_42", owner 42 gets 3 and owner 57 gets 1. A name that is no number parses
    // as 0 and so gives 1 for any owner whose id is not 0.
    return ParseInt32(name) != ownerInstanceID() ? 1 : 3;
}

void EditableMesh::MakeIndependent()
{
    ScriptRuntime::Array<FaceRef>& faces = CoreUtilityDetail::Deref(m_Faces);
    FaceArray copies = ScriptRuntime::NewArray<FaceRef>(faces.Length());
    for (int32_t i = 0; i < faces.Length(); ++i)
        (*copies.Get())[i] = EditableFace::Copy(faces[i]);
    m_Faces = copies;
    // Only the array is new; the group objects in it are still shared with the earlier holder.
    // CreateCopy goes further through DeepGroups.
    m_SharedVertexGroups = CopyOf(m_SharedVertexGroups, CoreUtilityDetail::Deref(m_SharedVertexGroups).Length());
    SetFaces(copies);
    m_Positions = CopyOf(m_Positions, CoreUtilityDetail::Deref(m_Positions).Length());
    // UVs are copied only when there is one per vertex; otherwise the stored reference stays as it
    // is.
    if (m_Uvs.Get() != nullptr && m_Uvs->Length() == vertexCount())
        m_Uvs = CopyOf(m_Uvs, vertexCount());
    // The filter gets an empty mesh before the rebuild, so that ToMesh writes into it and not into
    // a mesh another object may be using.
    SetMesh(ScriptRuntime::New<NuvroEngine::Mesh>().Get());
    ToMesh();
    Refresh(kRefreshAll);
}

// CreateWithArrays stores the arrays it receives, so everything passed to it is copied first. Only
// its parameters carry over: the extra UV lists, tangents and selection are not passed on.
MeshRef EditableMesh::CreateCopy()
{
    const int32_t count = vertexCount();
    ArrayRef<Vector3> positions = CopyOf(m_Positions, CoreUtilityDetail::Deref(m_Positions).Length());
    // UVs and colours must each have at least one entry per vertex, or CopyOf raises; surplus
    // entries are cut off.
    ArrayRef<Vector2> uvs = CopyOf(m_Uvs, count);
    ArrayRef<Color> colors = CopyOf(m_Colors, count);
    ScriptRuntime::Array<FaceRef>& faces = CoreUtilityDetail::Deref(m_Faces);
    FaceArray faceCopies = ScriptRuntime::NewArray<FaceRef>(faces.Length());
    for (int32_t i = 0; i < faces.Length(); ++i)
        (*faceCopies.Get())[i] = EditableFace::Copy(faces[i]);
    MeshRef made = CreateWithArrays(positions, uvs, colors, faceCopies, DeepGroups(m_SharedVertexGroups), DeepGroups(m_SharedUVGroups));
    // The suffix is added each time, so a copy of "Shape (copy)" is named "Shape (copy) (copy)".
    made->gameObject()->set_name(System::String::New(gameObject()->name()->ToUtf8() + kCopySuffix));
    return made;
}

void EditableMesh::Awake()
{
    ScriptRuntime::Ref<NuvroEngine::MeshRenderer> renderer = GetComponent<NuvroEngine::MeshRenderer>();
    if (NuvroEngine::Object::op_Equality(renderer.Get(), nullptr))
        ScriptRuntime::ThrowNullReferenceException();
    // A statically batched renderer draws from a combined mesh, which a rebuild from this model
    // would displace.
    if (renderer->isPartOfStaticBatch())
        return;
    ScriptRuntime::Ref<NuvroEngine::Mesh> engineMesh = mesh();
    if (!NuvroEngine::Object::op_Equality(engineMesh.Get(), nullptr))
    {
        ArrayRef<Vector3> normals = engineMesh->normals();
        const int32_t count = engineMesh->vertexCount();
        // Only the first normal is examined. With 24 vertexes, 24 normals and a first normal of
        // (0, 1, 0) the mesh is kept; no normals, or a zero first one, leads to the rebuild. A
        // mesh with no vertexes counts as intact.
        if (normals->Length() == count && (count == 0 || !((*normals.Get())[0] == Vector3::zero())))
            return;
    }
    // Without stored positions there is nothing to rebuild from, so the engine mesh is left as
    // found.
    if (m_Positions.Get() != nullptr)
    {
        ToMesh();
        Refresh(kRefreshAll);
    }
}
} // namespace Nuvro::MeshBuilding
