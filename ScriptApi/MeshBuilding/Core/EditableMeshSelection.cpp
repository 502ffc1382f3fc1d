// The editable mesh's face edits, group queries and selection, and the mesh role.

#include <utility>
#include <vector>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Renderer.h"
#include "ScriptApi/MeshBuilding/Core/EdgeUtility.h"
#include "ScriptApi/MeshBuilding/Core/EditableMesh.h"

namespace Nuvro::MeshBuilding
{
namespace
{
using FaceRef = ScriptRuntime::Ref<EditableFace>;
using EdgeRef = ScriptRuntime::Ref<Edge>;

// Turns a null handle into the script's null reference exception before anything is read through
// it.
template<typename T>
T& Live(const ScriptRuntime::Ref<T>& object)
{
    if (object.Get() == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    return *object.Get();
}

// Builds a new array one longer and leaves the given one untouched. Repeats are not filtered: {1}
// with 1 appended becomes {1, 1}.
ArrayRef<int32_t> WithAppended(const ArrayRef<int32_t>& values, int32_t value)
{
    ArrayRef<int32_t> result = ScriptRuntime::NewArray<int32_t>(values->Length() + 1);
    for (int32_t i = 0; i < values->Length(); ++i)
        (*result.Get())[i] = (*values.Get())[i];
    (*result.Get())[values->Length()] = value;
    return result;
}

// Removes by position, not by value: {1, 0, 1} without position 0 becomes {0, 1}.
ArrayRef<int32_t> WithoutPosition(const ArrayRef<int32_t>& values, int32_t position)
{
    // Checked before the allocation: an empty array has no valid position, so a length of -1 is
    // never asked for.
    if (position < 0 || position >= values->Length())
        ScriptRuntime::RaiseCorlibException("System", "IndexOutOfRangeException", "Index was outside the bounds of the array.");
    ArrayRef<int32_t> result = ScriptRuntime::NewArray<int32_t>(values->Length() - 1);
    int32_t at = 0;
    for (int32_t i = 0; i < values->Length(); ++i)
        if (i != position)
            (*result.Get())[at++] = (*values.Get())[i];
    return result;
}

// Counts up from start until no face holds the candidate in the given field, rescanning the faces
// for each candidate. With groups -1, 0 and 1, a start of 0 gives 2, while a start of 3 is free
// and returned at once. A null array or null entries use no group.
template<typename Field>
int32_t UnusedGroup(const EditableMesh::FaceArray& faces, int32_t start, Field field)
{
    int32_t value = start;
    auto used = [&](int32_t candidate) {
        if (faces.Get() != nullptr)
            for (const FaceRef& face : *faces.Get())
                if (face.Get() != nullptr && (*face.Get()).*field == candidate)
                    return true;
        return false;
    };
    while (used(value))
        ++value;
    return value;
}
} // namespace

// Writes to the face objects alone, so they need not belong to one mesh. A null entry throws, and
// the faces before it keep the new material.
void EditableMesh::SetFaceMaterial(const FaceArray& faces, const ScriptRuntime::Ref<NuvroEngine::Material>& material)
{
    for (const FaceRef& face : CoreUtilityDetail::Deref(faces))
        Live(face).material = material;
}

// Colours are stored per vertex index, so another face that uses the same index changes too, while
// a vertex that merely sits at the same position does not.
void EditableMesh::SetFaceColor(const FaceRef& face, Color color)
{
    // Only a missing array is created here; an existing one keeps its length, which is why each
    // index is checked below.
    if (m_Colors.Get() == nullptr)
        m_Colors = WhiteColors(vertexCount());
    ScriptRuntime::Array<Color>& colors = *m_Colors.Get();
    for (int32_t index : CoreUtilityDetail::Deref(Live(face).distinctIndexes()))
    {
        if (index < 0 || index >= colors.Length())
            ScriptRuntime::RaiseCorlibException("System", "IndexOutOfRangeException", "Index was outside the bounds of the array.");
        colors[index] = color;
    }
}

const EditableMesh::FaceArray& EditableMesh::legacyFaces() const
{
    NuvroEngine::Debug::LogWarning(System::String::New("EditableMesh.legacyFaces is deprecated; read faces instead."));
    return m_Faces;
}

// RefreshUV treats groups below 1 as no group, so a start of 1 or more is needed to get a number
// that can join faces into one patch.
int32_t EditableMesh::UnusedUVGroup(int32_t start) const
{
    return UnusedGroup(m_Faces, start, &EditableFace::uvGroup);
}

int32_t EditableMesh::UnusedFaceGroup(int32_t start) const
{
    return UnusedGroup(m_Faces, start, &EditableFace::faceGroup);
}

int32_t EditableMesh::ownerInstanceID()
{
    return gameObject()->GetInstanceID();
}

// Compares object identity, not content: a separate face with equal indexes gives -1, as does a
// mesh without faces.
int32_t EditableMesh::PositionOf(const FaceRef& face) const
{
    if (m_Faces.Get() == nullptr)
        return -1;
    for (int32_t k = 0; k < m_Faces->Length(); ++k)
        if ((*m_Faces.Get())[k].Get() == face.Get())
            return k;
    return -1;
}

// The selection stores positions in the face array, so the faces are looked up again on each call.
EditableMesh::FaceArray EditableMesh::selectedFaces() const
{
    return CoreUtility::ValuesWithIndexes(m_Faces, m_SelectedFaceIndexes);
}

// The other face selection edits end here. Triangles and outline edges are derived afresh from the
// chosen faces, which keeps the three stored selections in step.
void EditableMesh::SetSelectedFaces(const ArrayRef<int32_t>& faceIndexes)
{
    ScriptRuntime::Array<int32_t>& given = CoreUtilityDetail::Deref(faceIndexes);
    // The positions are copied, so later writes to the caller's array do not reach the selection.
    ArrayRef<int32_t> stored = ScriptRuntime::NewArray<int32_t>(given.Length());
    for (int32_t i = 0; i < given.Length(); ++i)
        (*stored.Get())[i] = given[i];
    // Must be stored before selectedFaces() runs, because that reads this member.
    m_SelectedFaceIndexes = std::move(stored);
    FaceArray selected = selectedFaces();
    m_SelectedTriangles = EditableFace::AllTriangles(selected);
    // Edges are copied one by one so that the selection does not share Edge objects with the
    // faces.
    ArrayRef<EdgeRef> outline = Edge::AllPerimeterEdges(selected);
    EdgeArray copies = ScriptRuntime::NewArray<EdgeRef>(outline->Length());
    for (int32_t i = 0; i < outline->Length(); ++i)
        (*copies.Get())[i] = Edge::Copy((*outline.Get())[i]);
    m_SelectedEdges = std::move(copies);
}

// Translates faces to positions, keeping order and repeats and skipping faces the mesh does not
// hold. If none are left, the empty list still goes through and clears the selection.
void EditableMesh::SetSelectedFaces(const FaceArray& faces)
{
    std::vector<int32_t> positions;
    for (const FaceRef& face : CoreUtilityDetail::Deref(faces))
    {
        int32_t position = PositionOf(face);
        if (position >= 0)
            positions.push_back(position);
    }
    ArrayRef<int32_t> indexes = ScriptRuntime::NewArray<int32_t>(static_cast<int32_t>(positions.size()));
    for (size_t i = 0; i < positions.size(); ++i)
        (*indexes.Get())[static_cast<int32_t>(i)] = positions[i];
    SetSelectedFaces(indexes);
}

// A face outside the mesh leaves the selection as it was; one already selected is added again.
void EditableMesh::AddToFaceSelection(const FaceRef& face)
{
    int32_t position = PositionOf(face);
    if (position >= 0)
        SetSelectedFaces(WithAppended(m_SelectedFaceIndexes, position));
}

// The position counts within the selection list, not within the mesh's faces.
void EditableMesh::RemoveFromFaceSelectionAt(int32_t position)
{
    SetSelectedFaces(WithoutPosition(m_SelectedFaceIndexes, position));
}

// Finds the face's position in the mesh, then drops the first selection entry with that value;
// further repeats stay selected.
void EditableMesh::RemoveFromFaceSelection(const FaceRef& face)
{
    int32_t position = PositionOf(face);
    if (position < 0)
        return;
    for (int32_t i = 0; i < m_SelectedFaceIndexes->Length(); ++i)
        if ((*m_SelectedFaceIndexes.Get())[i] == position)
        {
            SetSelectedFaces(WithoutPosition(m_SelectedFaceIndexes, i));
            return;
        }
    // The face belongs to the mesh but is not selected: the same positions are set again, which
    // rebuilds triangles and edges. The temporary handle keeps the old array held while the member
    // is replaced.
    SetSelectedFaces(ArrayRef<int32_t>(m_SelectedFaceIndexes));
}

// Edges need not outline whole faces, so the face selection is emptied. The selected triangles
// then hold edge end points rather than triples: edges (3, 1) and (6, 7) give {3, 1, 6, 7}.
void EditableMesh::SetSelectedEdges(const EdgeArray& edges)
{
    ScriptRuntime::Array<EdgeRef>& given = CoreUtilityDetail::Deref(edges);
    m_SelectedFaceIndexes = ScriptRuntime::NewArray<int32_t>(0);
    EdgeArray copies = ScriptRuntime::NewArray<EdgeRef>(given.Length());
    for (int32_t i = 0; i < given.Length(); ++i)
        (*copies.Get())[i] = Edge::Copy(given[i]);
    m_SelectedEdges = std::move(copies);
    // Reads the copies just stored, so it has to follow the assignment.
    m_SelectedTriangles = EdgeUtility::AllIndexes(m_SelectedEdges);
}

// Unlike the face and edge setters, this keeps the caller's own array, so later writes to it show
// in the selection. Null is stored as an empty array.
void EditableMesh::SetSelectedTriangles(const ArrayRef<int32_t>& indexes)
{
    m_SelectedFaceIndexes = ScriptRuntime::NewArray<int32_t>(0);
    m_SelectedEdges = ScriptRuntime::NewArray<EdgeRef>(0);
    m_SelectedTriangles = indexes.Get() != nullptr ? indexes : ScriptRuntime::NewArray<int32_t>(0);
}

void EditableMesh::ClearSelection()
{
    m_SelectedFaceIndexes = ScriptRuntime::NewArray<int32_t>(0);
    m_SelectedEdges = ScriptRuntime::NewArray<EdgeRef>(0);
    m_SelectedTriangles = ScriptRuntime::NewArray<int32_t>(0);
}

// Roles 2 and 3 switch the renderer off; for other roles, or without a renderer, nothing changes.
void MeshRole::Awake()
{
    ScriptRuntime::Ref<NuvroEngine::MeshRenderer> renderer = GetComponent<NuvroEngine::MeshRenderer>();
    if (!NuvroEngine::Object::op_Equality(renderer.Get(), nullptr) && (m_Role == 2 || m_Role == 3))
        renderer->set_enabled(false);
}
} // namespace Nuvro::MeshBuilding

// The strings are the names the runtime sees, separate from the C++ ones: role is registered as
// get_role.
NUVRO_SCRIPT_CLASS(Nuvro::MeshBuilding::MeshRole, NuvroEngine::NovaBehaviour, "Nuvro.MeshBuilding.dll", "Nuvro.MeshBuilding", "MeshRole")
{
    using Nuvro::MeshBuilding::MeshRole;
    c.Field("m_Role", &MeshRole::m_Role, ScriptRuntime::kFieldPrivate);
    c.Method("get_role", &MeshRole::role);
    c.Method("set_role", &MeshRole::set_role);
    c.Method("Awake", &MeshRole::Awake);
}
