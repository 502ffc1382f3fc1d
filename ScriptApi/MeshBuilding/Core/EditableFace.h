#pragma once
// One polygon of an editable mesh: a triangle list over the mesh's vertex indexes with two
// caches derived from it (its distinct vertexes and its outline edges), its material,
// smoothing group, UV settings and grouping numbers. Faces know nothing of their mesh.

#include <cstdint>
#include <vector>

#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "ScriptApi/CoreModule/Material.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"
#include "ScriptApi/MeshBuilding/Core/Edge.h"
#include "ScriptApi/MeshBuilding/Helpers/CoreUtility.h"

namespace Nuvro::MeshBuilding
{
// Per-face UV projection settings.
class UVSettings final : public ScriptRuntime::Object
{
public:
    enum class Fill : int32_t
    {
        Fit = 0,
        Tile = 1,
        Stretch = 2,
    };
    enum class Anchor : int32_t
    {
        UpperLeft = 0,
        UpperCenter = 1,
        UpperRight = 2,
        MiddleLeft = 3,
        MiddleCenter = 4,
        MiddleRight = 5,
        LowerLeft = 6,
        LowerCenter = 7,
        LowerRight = 8,
        None = 9,
    };

    void ctor();
    static ScriptRuntime::Ref<UVSettings> New() { return ScriptRuntime::New<UVSettings>(); }
    // Copies the projection settings; legacyAlignment, localPivot and localSize stay zero.
    static ScriptRuntime::Ref<UVSettings> Copy(const ScriptRuntime::Ref<UVSettings>& other);
    // The defaults, except that the anchor becomes the lower left corner.
    void Reset();
    ScriptRuntime::Ref<System::String> ToString() const;

    bool worldSpace;
    bool flipU;
    bool flipV;
    bool swapUV;
    Fill fill;
    NuvroEngine::Vector2 scale;
    NuvroEngine::Vector2 offset;
    float rotation;
    int32_t legacyAlignment;
    NuvroEngine::Vector2 localPivot;
    NuvroEngine::Vector2 localSize;
    Anchor anchor;
};

class EditableFace final : public ScriptRuntime::Object
{
public:
    using EdgeRef = ScriptRuntime::Ref<Edge>;

    void ctor() { uvGroup = -1; }
    // Keeps the array itself and builds both caches; the material is the package's
    // default material.
    static ScriptRuntime::Ref<EditableFace> New(ArrayRef<int32_t> indexes);
    static ScriptRuntime::Ref<EditableFace> New(ArrayRef<int32_t> indexes, ScriptRuntime::Ref<NuvroEngine::Material> material, const ScriptRuntime::Ref<UVSettings>& uv,
                                                int32_t smoothingGroup, int32_t uvGroup, int32_t faceGroup, bool customUV);
    static ScriptRuntime::Ref<EditableFace> Copy(const ScriptRuntime::Ref<EditableFace>& other);

    const ArrayRef<int32_t>& indexes() const { return m_Indexes; }
    void SetIndexes(ArrayRef<int32_t> indexes);
    ArrayRef<int32_t> distinctIndexes();
    ArrayRef<EdgeRef> perimeterEdges();
    // Everything but uvGroup, with copies of the indexes and the UV settings.
    void CopyFrom(const ScriptRuntime::Ref<EditableFace>& other);
    void RebuildCaches();
    bool IsValid() const;
    ArrayRef<NuvroEngine::Vector3> DistinctPositions(const ArrayRef<NuvroEngine::Vector3>& positions);
    // Null when the face has no triangle t.
    ArrayRef<int32_t> GetTriangle(int32_t t) const;
    ArrayRef<EdgeRef> AllEdges() const;
    void ShiftIndexes(int32_t offset);
    int32_t SmallestIndex() const;
    // Moves the smallest index to 0 in the indexes and both caches; returns the shift.
    int32_t ShiftIndexesToZero();
    void ReverseIndexes();
    bool HasTriangleWithin(const std::vector<int32_t>& collection) const;
    // The four corners in outline order of a two-triangle face whose outline is four edges
    // chaining head to tail through four distinct corners; false otherwise.
    bool TryGetQuad(ArrayRef<int32_t>* quad);
    ArrayRef<int32_t> ToQuad();
    bool GetQuadOrTriangles(ArrayRef<int32_t>* result);
    ScriptRuntime::Ref<System::String> ToString() const;

    // A longer text: counts, material name, flags, one line per triangle, the distinct
    // indexes; a face without a material raises the null-reference error.
    ScriptRuntime::Ref<System::String> DebugText();

    static ArrayRef<int32_t> AllTriangles(const ArrayRef<ScriptRuntime::Ref<EditableFace>>& faces);
    static ArrayRef<int32_t> AllTriangles(const ListRef<ScriptRuntime::Ref<EditableFace>>& faces);
    static ArrayRef<int32_t> AllDistinctIndexes(const ArrayRef<ScriptRuntime::Ref<EditableFace>>& faces);
    static ArrayRef<int32_t> AllDistinctIndexes(const ListRef<ScriptRuntime::Ref<EditableFace>>& faces);
    // Groups the faces by material, in the order the materials are first met (a face
    // without one takes the primitive material; a null face warns and is left out):
    // one triangle list and material per submesh. Returns the submesh count.
    static int32_t SubmeshesByMaterial(const ArrayRef<ScriptRuntime::Ref<EditableFace>>& faces, ArrayRef<ArrayRef<int32_t>>* submeshIndexes,
                                       ArrayRef<ScriptRuntime::Ref<NuvroEngine::Material>>* materials);

    ArrayRef<int32_t> m_Indexes;
    ArrayRef<int32_t> m_DistinctIndexes;
    ArrayRef<EdgeRef> m_PerimeterEdges;
    int32_t smoothingGroup;
    ScriptRuntime::Ref<UVSettings> uv;
    ScriptRuntime::Ref<NuvroEngine::Material> material;
    bool customUV;
    int32_t faceGroup;
    int32_t uvGroup;
};
} // namespace Nuvro::MeshBuilding
