// Vertex records to and from engine meshes, and per-vertex tangents of an engine mesh,
// over the engine's own mesh calls.

#include <gtest/gtest.h>

#include <vector>

#include "Platform/ScriptRuntime/ScriptExceptionTestSupport.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Graphics/Mesh/Bindings/MeshBindings.h"
#include "Runtime/Graphics/Mesh/MeshTestFixture.h"
#include "Runtime/Nova/NovaBindings.h"
#include "PlatformBindings/Core/CoreBindings.h"
#include "PlatformBindings/Core/MathfBindings.h"
#include "Runtime/Scripting/ScriptingLogBindings.h"
#include "Runtime/Scripting/ScriptingRuntimeHooks.h"
#include "ScriptApi/CoreModule/Mesh.h"
#include "ScriptApi/MeshBuilding/Core/EditableMeshTestSupport.h"
#include "ScriptApi/MeshBuilding/Geometry/MeshUtility.h"
#include "ScriptApi/MeshBuilding/Geometry/VertexRecord.h"

namespace
{
namespace Script = NuvroEngine;
using namespace Nuvro::MeshBuilding;
using namespace Nuvro::MeshBuilding::TestSupport;
using Script::Color;
using Script::Vector2;
using Script::Vector3;
using Script::Vector4;
using ScriptRuntime::Ref;
using RecordList = System::Collections::Generic::List<Ref<VertexRecord>>;

// Runs the record and tangent code against real engine meshes, so each test needs a script domain
// and the engine's internal calls registered before it makes a mesh. Tests get meshes from
// NewMesh, fill them through the script-side setters and read the results back the same way. The
// fixture holds a reference to each mesh until TearDown, which destroys the native objects while
// the script runtime is still up.
class MeshBuildingVertexRecordMeshesTest : public MeshTest
{
protected:
    void SetUp() override
    {
        MeshTest::SetUp();
        Scripting::InstallRuntimeHooks();
        ScriptRuntime::InitializeDomain("Vertex record mesh tests");
        RegisterMeshInternalCalls();
        RegisterScriptLogInternalCalls();
        RegisterNovaInternalCalls();
        RegisterCoreBindingsInternalCalls();
        RegisterMathfInternalCalls();
    }
    void TearDown() override
    {
        // A test may already have destroyed its mesh, which leaves a null cached pointer; the
        // check keeps it from being destroyed twice. This loop reads script objects, so it has to
        // run before Shutdown.
        for (const Ref<Script::Mesh>& mesh : m_Meshes)
            if (mesh->GetCachedPointer() != nullptr)
                Object::DestroyPersistentAware(static_cast<Object*>(mesh->GetCachedPointer()));
        // The references are released while the runtime that made them still exists.
        m_Meshes.clear();
        ScriptRuntime::Shutdown();
        Scripting::RemoveRuntimeHooks();
        MeshTest::TearDown();
    }
    // The raw pointer is borrowed: m_Meshes holds the reference that keeps the script object alive
    // until TearDown.
    Script::Mesh* NewMesh()
    {
        m_Meshes.push_back(ScriptRuntime::New<Script::Mesh>());
        return m_Meshes.back().Get();
    }
    template<typename T>
    static ArrayRef<T> Array(const std::vector<T>& values)
    {
        ArrayRef<T> array = ScriptRuntime::NewArray<T>(static_cast<int32_t>(values.size()));
        for (size_t i = 0; i < values.size(); ++i)
            (*array.Get())[static_cast<int32_t>(i)] = values[i];
        return array;
    }
    // Copies references, not records: the list shares its records with the array, but adding to
    // the list leaves the array alone.
    static ListRef<Ref<VertexRecord>> ListOf(const ArrayRef<Ref<VertexRecord>>& records)
    {
        ListRef<Ref<VertexRecord>> list = ScriptRuntime::New<RecordList>();
        for (const Ref<VertexRecord>& record : *records.Get())
            list->Add(record);
        return list;
    }

    std::vector<Ref<Script::Mesh>> m_Meshes;
};

// Only positions and the first UV set are assigned, so every other source has a length other than
// 3 and its flag must come back false.
TEST_F(MeshBuildingVertexRecordMeshesTest, RecordsOfAnEngineMeshCarryThePresentChannels)
{
    Script::Mesh* mesh = NewMesh();
    mesh->set_vertices(Array<Vector3>({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}));
    mesh->set_uv(Array<Vector2>({{0, 0}, {1, 0}, {0, 1}}));
    mesh->set_triangles(Ints({0, 1, 2}));
    ArrayRef<Ref<VertexRecord>> records = VertexRecord::GetVertices(mesh);
    ASSERT_EQ(3, records->Length());
    // The second record is the useful one to check: its position and uv are not zero, so they
    // cannot be mistaken for the defaults of a record that was never filled.
    const VertexRecord& second = *(*records.Get())[1].Get();
    EXPECT_TRUE(second.hasPosition);
    EXPECT_TRUE(second.hasUV);
    EXPECT_FALSE(second.hasNormal);
    EXPECT_FALSE(second.hasColor);
    EXPECT_FALSE(second.hasUVChannel2);
    EXPECT_EQ((Vector3{1, 0, 0}), second.position);
    EXPECT_EQ((Vector2{1, 0}), second.uv);

    // A destroyed mesh gives null, not an error.
    Object::DestroyPersistentAware(static_cast<Object*>(mesh->GetCachedPointer()));
    // Only the native object is gone; the script object still exists, so this pointer is not null,
    // unlike the one in the next check.
    EXPECT_EQ(nullptr, VertexRecord::GetVertices(mesh).Get());
    EXPECT_EQ(nullptr, VertexRecord::GetVertices(static_cast<Script::Mesh*>(nullptr)).Get());
}

TEST_F(MeshBuildingVertexRecordMeshesTest, SplittingAndWritingRecords)
{
    ListRef<Ref<VertexRecord>> none = ScriptRuntime::New<RecordList>();
    ArrayRef<Vector3> positions;
    ArrayRef<Color> colors;
    ArrayRef<Vector2> uv;
    ArrayRef<Vector3> normals;
    ArrayRef<Vector4> tangents;
    ArrayRef<Vector2> uv2;
    ListRef<Vector4> uvChannel2;
    ListRef<Vector4> uvChannel3;
    // An empty list is valid input for GetArrays, though SetMesh rejects the same list further
    // down.
    VertexRecord::GetArrays(none, &positions, &colors, &uv, &normals, &tangents, &uv2, &uvChannel2, &uvChannel3);
    EXPECT_EQ(0, positions->Length() + colors->Length() + uv->Length() + normals->Length() + tangents->Length() + uv2->Length());
    EXPECT_EQ(0, uvChannel2->Count() + uvChannel3->Count());

    // The first record alone chooses the channels: it has no normals, so none are written.
    ArrayRef<Ref<VertexRecord>> records = ScriptRuntime::NewArray<Ref<VertexRecord>>(3);
    for (int32_t i = 0; i < 3; ++i)
    {
        Ref<VertexRecord> record = VertexRecord::New(false);
        record->hasPosition = true;
        // The flags run false, true, true while all three records store a normal. The empty
        // normals found later can therefore come only from the first record's flag.
        record->hasNormal = i > 0;
        record->position = Vector3{float(i), 0, 0};
        record->normal = Vector3{0, 0, 1};
        (*records.Get())[i] = record;
    }
    Script::Mesh* mesh = NewMesh();
    // The old positions differ from the records' and the mesh has a triangle, so the checks show
    // both that the vertices were replaced and that Clear removed the indexes.
    mesh->set_vertices(Array<Vector3>({{5, 5, 5}, {6, 6, 6}, {7, 7, 7}}));
    mesh->set_triangles(Ints({0, 1, 2}));
    VertexRecord::SetMesh(mesh, ListOf(records));
    EXPECT_EQ(3, mesh->vertexCount());
    EXPECT_EQ((Vector3{2, 0, 0}), (*mesh->vertices().Get())[2]);
    EXPECT_EQ(0, mesh->normals()->Length());
    EXPECT_EQ(0, mesh->triangles()->Length()) << "no indexes are written";

    // A faulty or empty list leaves the mesh as it was.
    ListRef<Ref<VertexRecord>> faulty = ListOf(records);
    // The null comes last, after three good records, so the split has copied real data before it
    // raises.
    faulty->Add(nullptr);
    EXPECT_EQ("System.NullReferenceException", ScriptRuntime::ScriptExceptionRaisedBy([&] { VertexRecord::SetMesh(mesh, faulty); }));
    // GetArrays accepts the empty list; the error comes from reading record 0 to choose the
    // channels.
    EXPECT_EQ("System.ArgumentOutOfRangeException", ScriptRuntime::ScriptExceptionRaisedBy([&] { VertexRecord::SetMesh(mesh, none); }));
    // Had Clear run in either failed call, this count would be 0.
    EXPECT_EQ(3, mesh->vertexCount());
}

TEST_F(MeshBuildingVertexRecordMeshesTest, TangentsFollowTheUVDirectionWithTheirHandedness)
{
    Script::Mesh* mesh = NewMesh();
    mesh->set_vertices(Array<Vector3>({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 0}, {-1, 0, 0}, {0, 1, 0}}));
    // The normals flip together with U, so the handedness stays 1 in both triangles. In the first,
    // normal +z cross tangent +x gives +y, the direction of V. In the second, -z cross -x gives +y
    // as well.
    mesh->set_normals(Array<Vector3>({{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, -1}, {0, 0, -1}, {0, 0, -1}}));
    // The second triangle is mirrored: U runs against x.
    mesh->set_uv(Array<Vector2>({{0, 0}, {1, 0}, {0, 1}, {0, 0}, {1, 0}, {0, 1}}));
    mesh->set_triangles(Ints({0, 1, 2, 3, 4, 5}));
    MeshUtility::GenerateTangents(*mesh);
    ArrayRef<Vector4> tangents = mesh->tangents();
    ASSERT_EQ(6, tangents->Length());
    for (int32_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ((Vector4{1, 0, 0, 1}), (*tangents.Get())[i]) << i;
        EXPECT_EQ((Vector4{-1, 0, 0, 1}), (*tangents.Get())[i + 3]) << i + 3;
    }

    // Short normals raise before anything is assigned.
    Script::Mesh* shortNormals = NewMesh();
    shortNormals->set_vertices(Array<Vector3>({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}));
    shortNormals->set_uv(Array<Vector2>({{0, 0}, {1, 0}, {0, 1}}));
    shortNormals->set_triangles(Ints({0, 1, 2}));
    // No normals were set at all, so the first one looked up is already out of range.
    EXPECT_EQ("System.IndexOutOfRangeException", ScriptRuntime::ScriptExceptionRaisedBy([&] { MeshUtility::GenerateTangents(*shortNormals); }));
    EXPECT_EQ(0, shortNormals->tangents()->Length());
}
} // namespace
