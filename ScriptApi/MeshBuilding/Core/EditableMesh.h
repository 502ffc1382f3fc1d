#pragma once
// The editable mesh: a behaviour that holds a polygon model (positions, faces, UV sets,
// colours, tangents, the groups of vertexes that share a position or a UV, and a
// selection) for the engine mesh of its object's mesh filter. Arrays and lists are held
// by reference: the accessors hand out the stored object and the raw setters store the
// caller's object, so a caller that changes a returned array changes the model.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Platform/ScriptRuntime/ScriptDelegate.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"
#include "ScriptApi/CoreModule/Mesh.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"
#include "ScriptApi/MeshBuilding/Core/EditableFace.h"
#include "ScriptApi/MeshBuilding/Core/SharedVertexGroup.h"

namespace ScriptRuntime
{
template<typename... A>
class InterlockedEvent;
}

namespace Nuvro::MeshBuilding
{
class VertexRecord;

// Lightmap unwrap parameters, stored for an unwrapper; the package reads none of them.
class UnwrapSettings final : public ScriptRuntime::Object
{
public:
    void ctor() { Reset(); }
    static ScriptRuntime::Ref<UnwrapSettings> New() { return ScriptRuntime::New<UnwrapSettings>(); }
    void Reset();

    float seamAngle;         // degrees between neighbour triangles that make a seam
    float margin;            // packing margin in pixels of a 1024 x 1024 lightmap
    float angleErrorPercent; // allowed deviation of UV angles from geometry angles
    float areaErrorPercent;  // allowed deviation of UV areas from scaled geometry areas
};

class EditableMesh final : public NuvroEngine::NovaBehaviour
{
public:
    using Vector2 = NuvroEngine::Vector2;
    using Vector3 = NuvroEngine::Vector3;
    using Vector4 = NuvroEngine::Vector4;
    using Color = NuvroEngine::Color;
    using FaceArray = ArrayRef<ScriptRuntime::Ref<EditableFace>>;
    using EdgeArray = ArrayRef<ScriptRuntime::Ref<Edge>>;

    using VertexList = ListRef<ScriptRuntime::Ref<VertexRecord>>;

    void ctor();

    // The engine mesh is named with this prefix and the owner's instance id.
    static constexpr const char* kMeshNamePrefix = "EditableMesh_";
    // Refresh mask bits, run in this order; 255 selects all.
    static constexpr int32_t kRefreshUV = 1;
    static constexpr int32_t kRefreshColors = 2;
    static constexpr int32_t kRefreshNormals = 4;
    static constexpr int32_t kRefreshTangents = 8;
    static constexpr int32_t kRefreshCollisions = 16;
    static constexpr int32_t kRefreshAll = 255;

    // Subscribers kept for whoever owns the meshes: the package itself never raises it
    // (destroying the component leaves its engine mesh and calls nobody).
    using DestroyMeshHandler = ScriptRuntime::Delegate<void(ScriptRuntime::Ref<EditableMesh>)>;
    static void add_destroyMeshHandler(const DestroyMeshHandler& handler);
    static void remove_destroyMeshHandler(const DestroyMeshHandler& handler);
    static ScriptRuntime::InterlockedEvent<ScriptRuntime::Ref<EditableMesh>>& destroyMeshHandler();

    // ---- factories: a new object at the origin with an editable mesh, rebuilt ----
    static ScriptRuntime::Ref<EditableMesh> CreateWithPositionsFaces(const ArrayRef<Vector3>& positions, const FaceArray& faces);
    // Every four positions make one quad; a count that is no multiple of 4 warns and makes nothing.
    static ScriptRuntime::Ref<EditableMesh> CreateWithQuads(const ArrayRef<Vector3>& positions);
    // Missing vertex groups come from equal positions, missing UV groups are none.
    static ScriptRuntime::Ref<EditableMesh> CreateWithArrays(const ArrayRef<Vector3>& positions, const ArrayRef<Vector2>& uvs, const ArrayRef<Color>& colors,
                                                             const FaceArray& faces, const GroupArray& sharedVertexGroups, const GroupArray& sharedUVGroups);
    static ScriptRuntime::Ref<EditableMesh> CreateWithVertices(const VertexList& vertices, const FaceArray& faces, const GroupArray& sharedVertexGroups,
                                                               const GroupArray& sharedUVGroups);

    // ---- geometry setters: each ends with ToMesh and a full refresh ----
    void InitializeGeometry(const ArrayRef<Vector3>& positions, const FaceArray& faces);
    // Destroys the engine mesh first, so that the rebuild makes a new one.
    void ReplaceGeometry(const ArrayRef<Vector3>& positions, const FaceArray& faces, const GroupArray& sharedVertexGroups);
    void InitializeFromQuads(const ArrayRef<Vector3>& positions);
    // Splits the records into the model; applyToMesh also writes the channels the first
    // record has to the engine mesh, leaving its triangles alone.
    void SetVertices(const VertexList& vertices, bool applyToMesh);

    // ---- state and copies ----
    // 0 when the engine mesh was missing (and has been rebuilt), 1 when it is named for
    // another object, 3 when it is this object's own.
    int32_t MeshState();
    // Copies of the faces, groups array, positions and UVs, and an engine mesh of its own.
    void MakeIndependent();
    // A new object from deep copies of the model, at the origin.
    ScriptRuntime::Ref<EditableMesh> CreateCopy();
    // Rebuilds an engine mesh that is missing or whose normals are missing or zero.
    void Awake();

    // ---- the rebuild ----
    // Positions, submeshes by material, name, the filter's mesh and the renderer's materials.
    // The engine mesh is kept and only rewritten while the vertex count is unchanged.
    void ToMesh();
    void Refresh(int32_t mask);
    void RefreshUV();
    void RefreshUV(const FaceArray& faces);
    void RefreshColors();
    void RefreshNormals();
    void RefreshTangents();
    void RefreshCollisions();

    // ---- the model as stored ----
    const FaceArray& faces() const { return m_Faces; }
    const FaceArray& faceArray() const { return m_Faces; }
    const ArrayRef<Vector3>& positions() const { return m_Positions; }
    void set_positions(ArrayRef<Vector3> value) { m_Positions = std::move(value); }
    const ArrayRef<Vector2>& uvs() const { return m_Uvs; }
    void set_uvs(ArrayRef<Vector2> value) { m_Uvs = std::move(value); }
    const ArrayRef<Color>& colors() const { return m_Colors; }
    const ArrayRef<Vector4>& tangents() const { return m_Tangents; }
    void SetTangents(ArrayRef<Vector4> value) { m_Tangents = std::move(value); }
    const GroupArray& sharedVertexGroups() const { return m_SharedVertexGroups; }
    void set_sharedVertexGroups(GroupArray value) { m_SharedVertexGroups = std::move(value); }
    const GroupArray& sharedUVGroups() const { return m_SharedUVGroups; }
    void set_sharedUVGroups(GroupArray value) { m_SharedUVGroups = std::move(value); }
    const ListRef<Vector4>& uvChannel2() const { return m_UvChannel2; }
    const ListRef<Vector4>& uvChannel3() const { return m_UvChannel3; }
    const ArrayRef<int32_t>& selectedTriangles() const { return m_SelectedTriangles; }
    const EdgeArray& selectedEdges() const { return m_SelectedEdges; }
    const ArrayRef<int32_t>& selectedFaceIndexes() const { return m_SelectedFaceIndexes; }

    // Stores the non-null faces in their order; warns with the number dropped. A missing
    // array raises a null-reference error.
    void SetFaces(const FaceArray& faces);
    // Stores colors when it has one entry per vertex, else vertex-count white colours.
    void SetColors(const ArrayRef<Color>& colors);

    // Sets the material of every given face; the submeshes follow at the next rebuild.
    static void SetFaceMaterial(const FaceArray& faces, const ScriptRuntime::Ref<NuvroEngine::Material>& material);
    // Colours the face's distinct vertexes, first making vertex-count white colours when
    // there are none; the engine mesh changes at the next colour refresh.
    void SetFaceColor(const ScriptRuntime::Ref<EditableFace>& face, Color color);
    // Deprecated: warns on every call, then returns the faces.
    const FaceArray& legacyFaces() const;
    void SetSharedVertexGroups(const Lookup& lookup) { m_SharedVertexGroups = SharedVertexGroup::FromLookup(lookup); }
    void SetSharedUVGroups(const Lookup& lookup) { m_SharedUVGroups = SharedVertexGroup::FromLookup(lookup); }
    // The smallest value from start on that no face uses as its UV group (face group).
    int32_t UnusedUVGroup(int32_t start) const;
    int32_t UnusedFaceGroup(int32_t start) const;

    // ---- the selection: each setter replaces faces, edges and triangles together ----
    FaceArray selectedFaces() const;
    int32_t selectedFaceCount() const { return m_SelectedFaceIndexes->Length(); }
    int32_t selectedEdgeCount() const { return m_SelectedEdges->Length(); }
    int32_t selectedTriangleCount() const { return m_SelectedTriangles->Length(); }
    // The faces at those positions, their indexes (repeats kept) and their outline edges.
    void SetSelectedFaces(const ArrayRef<int32_t>& faceIndexes);
    // The positions of those faces in the mesh (by identity; foreign faces are skipped).
    void SetSelectedFaces(const FaceArray& faces);
    void AddToFaceSelection(const ScriptRuntime::Ref<EditableFace>& face);
    void RemoveFromFaceSelectionAt(int32_t position);
    void RemoveFromFaceSelection(const ScriptRuntime::Ref<EditableFace>& face);
    void SetSelectedEdges(const EdgeArray& edges);
    void SetSelectedTriangles(const ArrayRef<int32_t>& indexes);
    void ClearSelection();

    int32_t vertexCount() const { return m_Positions.Get() == nullptr ? 0 : m_Positions->Length(); }
    int32_t faceCount() const { return m_Faces.Get() == nullptr ? 0 : m_Faces->Length(); }
    int32_t indexCount() const;
    bool hasUVChannel2() const { return m_UvChannel2.Get() != nullptr && m_UvChannel2->Count() == vertexCount(); }
    bool hasUVChannel3() const { return m_UvChannel3.Get() != nullptr && m_UvChannel3->Count() == vertexCount(); }

    // ---- the engine side ----
    // The shared mesh of the object's mesh filter; a missing filter raises a
    // null-reference error.
    ScriptRuntime::Ref<NuvroEngine::Mesh> mesh();
    void SetMesh(NuvroEngine::Mesh* mesh);
    // Clears output, then fills it from UV channel 0 (the model's uvs), 1 (the engine
    // mesh's second set, nothing without a mesh), 2 or 3 (the model's lists).
    void GetUVs(int32_t channel, const ListRef<Vector4>& output);
    // Channels 2 and 3 keep the list itself; 1 writes the engine mesh's second set; any
    // other channel replaces uvs with the entries' (x, y).
    void SetUVs(int32_t channel, const ListRef<Vector4>& uvs);
    void SetLightmapUVs(const ArrayRef<Vector2>& uv2);
    int32_t ownerInstanceID();

    FaceArray m_Faces;
    GroupArray m_SharedVertexGroups;
    ArrayRef<Vector3> m_Positions;
    ArrayRef<Vector2> m_Uvs;
    ListRef<Vector4> m_UvChannel2;
    ListRef<Vector4> m_UvChannel3;
    ArrayRef<Vector4> m_Tangents;
    GroupArray m_SharedUVGroups;
    ArrayRef<Color> m_Colors;
    bool keepColliders;
    bool userFlag;
    ScriptRuntime::Ref<UnwrapSettings> unwrapSettings;
    bool keepMeshOnDestroy;
    ArrayRef<int32_t> m_SelectedFaceIndexes;
    EdgeArray m_SelectedEdges;
    ArrayRef<int32_t> m_SelectedTriangles;

private:
    static ArrayRef<Color> WhiteColors(int32_t count);
    ScriptRuntime::Ref<NuvroEngine::Mesh> MeshForWrite();
    int32_t PositionOf(const ScriptRuntime::Ref<EditableFace>& face) const;
};

// Marks what an editable mesh's object is for; roles 2 and 3 are invisible helpers whose
// renderer is switched off when the role wakes.
class MeshRole final : public NuvroEngine::NovaBehaviour
{
public:
    int32_t role() const { return m_Role; }
    void set_role(int32_t value) { m_Role = value; }
    void Awake();

    int32_t m_Role;
};
} // namespace Nuvro::MeshBuilding
