#pragma once
// One vertex with every attribute the package moves between meshes, each with a flag that
// says whether it is present. Flags only state presence: the arithmetic works on every
// attribute whatever its flag, equality ignores them, and Average and Mix clear them all.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"
#include "ScriptApi/MeshBuilding/Helpers/CoreUtility.h"

namespace NuvroEngine
{
class Mesh;
}

namespace Nuvro::MeshBuilding
{
class EditableMesh;

class VertexRecord final : public ScriptRuntime::Object
{
public:
    using Vector2 = NuvroEngine::Vector2;
    using Vector3 = NuvroEngine::Vector3;
    using Vector4 = NuvroEngine::Vector4;
    using Color = NuvroEngine::Color;

    // Every attribute zero, every flag set to hasAll.
    void ctor(bool hasAll);
    static ScriptRuntime::Ref<VertexRecord> New(bool hasAll = false) { return ScriptRuntime::New<VertexRecord>(hasAll); }
    static ScriptRuntime::Ref<VertexRecord> Copy(const ScriptRuntime::Ref<VertexRecord>& other);

    // Attributes approximately equal (within 0.0001 per component); flags are not compared.
    bool Equals(const ScriptRuntime::Ref<VertexRecord>& other) const;
    bool Equals(ScriptRuntime::Object* other) const;
    // Position, uv and normal on the thousandth grid; raises an overflow error for NaN.
    int32_t GetHashCode() const;
    ScriptRuntime::Ref<System::String> ToString() const;

    void Add(const ScriptRuntime::Ref<VertexRecord>& other);
    void Subtract(const ScriptRuntime::Ref<VertexRecord>& other);
    void Multiply(float scale);
    void Divide(float scale);
    void Normalize();

    // The mean of the records (of those named by indexes when given).
    static ScriptRuntime::Ref<VertexRecord> Average(const ListRef<ScriptRuntime::Ref<VertexRecord>>& records, const ListRef<int32_t>& indexes = nullptr);
    // Blends a towards b; an optional attribute only one side has is that side's.
    static ScriptRuntime::Ref<VertexRecord> Mix(const ScriptRuntime::Ref<VertexRecord>& a, const ScriptRuntime::Ref<VertexRecord>& b, float weight);

    // ---- records and meshes (VertexRecordMeshes.cpp) ----
    // An attribute is present when its source holds exactly one entry per vertex.
    // One record per index (per vertex when indexes is null); the normals, tangents and
    // second UV set come from the object's engine mesh.
    static ArrayRef<ScriptRuntime::Ref<VertexRecord>> GetVertices(EditableMesh& mesh, const ListRef<int32_t>& indexes = nullptr);
    // One record per vertex; null for a missing or destroyed mesh.
    static ArrayRef<ScriptRuntime::Ref<VertexRecord>> GetVertices(NuvroEngine::Mesh* mesh);
    // Every attribute of every record, whatever its flags, into new arrays and lists.
    static void GetArrays(const ListRef<ScriptRuntime::Ref<VertexRecord>>& records, ArrayRef<Vector3>* positions, ArrayRef<Color>* colors, ArrayRef<Vector2>* uv,
                          ArrayRef<Vector3>* normals, ArrayRef<Vector4>* tangents, ArrayRef<Vector2>* uv2, ListRef<Vector4>* uvChannel2, ListRef<Vector4>* uvChannel3);
    // Clears the mesh and writes the channels the first record has; no indexes are
    // written. A missing, faulty or empty list raises before the mesh is touched.
    static void SetMesh(NuvroEngine::Mesh* mesh, const ListRef<ScriptRuntime::Ref<VertexRecord>>& records);

    Vector3 position;
    Color color;
    Vector3 normal;
    Vector4 tangent;
    Vector2 uv;
    Vector2 uv2;
    Vector4 uvChannel2;
    Vector4 uvChannel3;
    bool hasPosition;
    bool hasColor;
    bool hasNormal;
    bool hasTangent;
    bool hasUV;
    bool hasUV2;
    bool hasUVChannel2;
    bool hasUVChannel3;
};

// Each makes a new record with the left operand's flags.
ScriptRuntime::Ref<VertexRecord> operator+(const ScriptRuntime::Ref<VertexRecord>& a, const ScriptRuntime::Ref<VertexRecord>& b);
ScriptRuntime::Ref<VertexRecord> operator-(const ScriptRuntime::Ref<VertexRecord>& a, const ScriptRuntime::Ref<VertexRecord>& b);
ScriptRuntime::Ref<VertexRecord> operator*(const ScriptRuntime::Ref<VertexRecord>& a, float scale);
ScriptRuntime::Ref<VertexRecord> operator/(const ScriptRuntime::Ref<VertexRecord>& a, float scale);
} // namespace Nuvro::MeshBuilding
