// The editable mesh on a game object: its factories, the rebuild into the engine mesh and
// the refresh works, the state check, the wake check and the mesh role.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/ScriptRuntime/ScriptExceptionTestSupport.h"
#include "Platform/ScriptRuntime/ScriptInterlockedEvent.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Renderer.h"
#include "ScriptApi/MeshBuilding/Core/EditableMeshEngineTestSupport.h"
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

using MeshBuildingRebuildTest = MeshBuildingEngineTest;

// Makes one face per inner list, which holds that face's triangle indexes. Everything else about
// the face is left to EditableFace::New.
EditableMesh::FaceArray Faces(const std::vector<std::vector<int32_t>>& lists)
{
    EditableMesh::FaceArray faces = ScriptRuntime::NewArray<Ref<EditableFace>>(static_cast<int32_t>(lists.size()));
    for (size_t i = 0; i < lists.size(); ++i)
        (*faces.Get())[static_cast<int32_t>(i)] = EditableFace::New(Ints(lists[i]));
    return faces;
}

// A unit square at depth z, numbered so that triangles (0, 1, 2) and (1, 3, 2) cover it with
// normals along +z. The tests tell an old model from a new one by z.
ArrayRef<Vector3> Square(float z)
{
    return Positions({{0, 0, z}, {1, 0, z}, {0, 1, z}, {1, 1, z}});
}

// Turns a colour into a vector of floats, which the test library can compare element by element
// and print when a check fails.
std::vector<float> ChannelsOf(Color color)
{
    return {color.r, color.g, color.b, color.a};
}

// Each run of four positions becomes one quad, so the second face repeats the first one's pattern
// with 4 added to each index.
TEST_F(MeshBuildingRebuildTest, QuadFactoryMakesTwoFacesOfEightPositions)
{
    ArrayRef<Vector3> positions = Positions({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {1, 1, 1}});
    Ref<EditableMesh> made = Keep(EditableMesh::CreateWithQuads(positions));
    ASSERT_NE(nullptr, made.Get());
    ASSERT_EQ(2, made->faceCount());
    EXPECT_EQ((std::vector<int32_t>{0, 1, 2, 1, 3, 2}), Values((*made->faces().Get())[0]->indexes()));
    EXPECT_EQ((std::vector<int32_t>{4, 5, 6, 5, 7, 6}), Values((*made->faces().Get())[1]->indexes()));
    EXPECT_EQ(m_DefaultMaterial.Get(), (*made->faces().Get())[0]->material.Get());
    ASSERT_EQ(8, made->colors()->Length());
    for (const Color& color : *made->colors().Get())
        EXPECT_EQ(ChannelsOf(Color{1, 1, 1, 1}), ChannelsOf(color));
    ASSERT_EQ(8, made->uvs()->Length());
    // The factory also adds the role component, and leaves it at role 0.
    EXPECT_EQ(0, made->GetComponent<MeshRole>()->role());
    // The required components came with the editable mesh, and the engine mesh is written.
    Ref<Script::Mesh> mesh = made->mesh();
    ASSERT_NE(nullptr, mesh.Get());
    EXPECT_EQ(8, mesh->vertexCount());
    EXPECT_EQ(std::string(EditableMesh::kMeshNamePrefix) + std::to_string(made->ownerInstanceID()), mesh->name()->ToUtf8());
    // Both faces have the default material, so they share one submesh and the renderer gets one
    // material.
    EXPECT_EQ(1, MaterialsOf(*made.Get())->Length());
    // 3 is the state of a mesh whose name carries its own object's ID; the state test further down
    // goes through the other values.
    EXPECT_EQ(3, made->MeshState());

    m_Log.clear();
    // Six positions do not divide into groups of four. The factory returns null and logs once
    // instead of making one quad and dropping the rest.
    EXPECT_EQ(nullptr, EditableMesh::CreateWithQuads(Positions({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {0, 0, 1}, {1, 0, 1}})).Get());
    EXPECT_EQ(1u, m_Log.size());
}

// Takes ToMesh through its cases in turn: an equal count, another count, and a mesh that was
// destroyed along with the old geometry.
TEST_F(MeshBuildingRebuildTest, ToMeshKeepsTheEngineMeshWhileTheVertexCountHolds)
{
    Ref<EditableMesh> made = Keep(EditableMesh::CreateWithPositionsFaces(Square(0), Faces({{0, 1, 2, 1, 3, 2}})));
    Ref<Script::Mesh> mesh = made->mesh();
    // Puts something in the second UV channel, so that the rebuild below has something to drop.
    made->SetLightmapUVs(ScriptRuntime::NewArray<Vector2>(4));
    ASSERT_EQ(4, mesh->uv2()->Length());

    made->set_positions(Square(2));
    made->ToMesh();
    EXPECT_EQ(mesh.Get(), made->mesh().Get()) << "same count, same mesh";
    // The last corner has moved from z = 0 to z = 2, so the new positions were written into the
    // old mesh object.
    EXPECT_EQ((Vector3{1, 1, 2}), (*mesh->vertices().Get())[3]);
    EXPECT_EQ(0, mesh->uv2()->Length()) << "every rebuild drops the lightmap UVs";
    EXPECT_EQ(4, mesh->normals()->Length()) << "channels stay until refreshed";

    // Another count clears and refills the same mesh.
    made->set_positions(Positions({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 0, 0}, {2, 1, 0}}));
    // Two quads side by side that share the edge between vertexes 1 and 3, which uses the six new
    // positions.
    made->SetFaces(Faces({{0, 1, 2, 1, 3, 2}, {1, 4, 3, 4, 5, 3}}));
    made->ToMesh();
    EXPECT_EQ(mesh.Get(), made->mesh().Get());
    EXPECT_EQ(6, mesh->vertexCount());
    // The first build had left a normal along +z here, so a zero shows that the mesh was cleared
    // and not just given more vertexes.
    EXPECT_EQ((Vector3{0, 0, 0}), (*mesh->normals().Get())[0]) << "cleared, the layout kept";
    // Both faces use the same material, so submesh 0 holds the lists of both in face order.
    EXPECT_EQ((std::vector<int32_t>{0, 1, 2, 1, 3, 2, 1, 4, 3, 4, 5, 3}), Values(mesh->GetTriangles(0)));

    // Replacing the geometry destroys the mesh, and the rebuild makes a new one.
    GroupArray groups = SharedVertexGroup::FromPositions(Square(7));
    made->ReplaceGeometry(Square(1), Faces({{0, 1, 2, 1, 3, 2}}), groups);
    // The reference is still set, so this needs the engine's null test; a pointer check would not
    // notice that the mesh was destroyed.
    EXPECT_TRUE(Script::Object::op_Equality(mesh.Get(), nullptr));
    ASSERT_FALSE(Script::Object::op_Equality(made->mesh().Get(), nullptr));
    m_Meshes.push_back(made->mesh());
    EXPECT_EQ(groups.Get(), made->sharedVertexGroups().Get()) << "the groups are stored as given";
}

TEST_F(MeshBuildingRebuildTest, SubmeshesFollowTheFacesMaterialsInOrderOfFirstUse)
{
    // Faces 2 and 3 are faces 0 and 1 with their indexes reversed, so each face can be recognised
    // in the joined lists below.
    Ref<EditableMesh> made = Keep(EditableMesh::CreateWithPositionsFaces(Square(0), Faces({{0, 1, 2}, {1, 3, 2}, {2, 1, 0}, {2, 3, 1}})));
    Ref<Script::Material> a = Script::NewFakeEngineObject<Script::Material>();
    Ref<Script::Material> b = Script::NewFakeEngineObject<Script::Material>();
    // Alternating materials make the grouping visible: submesh 0 takes faces 0 and 2, submesh 1
    // takes faces 1 and 3.
    const Ref<Script::Material> order[] = {a, b, a, b};
    for (int32_t i = 0; i < 4; ++i)
        (*made->faces().Get())[i]->material = order[i];
    made->ToMesh();
    Ref<Script::Mesh> mesh = made->mesh();
    ASSERT_EQ(2, mesh->subMeshCount());
    EXPECT_EQ((std::vector<int32_t>{0, 1, 2, 2, 1, 0}), Values(mesh->GetTriangles(0)));
    EXPECT_EQ((std::vector<int32_t>{1, 3, 2, 2, 3, 1}), Values(mesh->GetTriangles(1)));
    MaterialArray materials = MaterialsOf(*made.Get());
    ASSERT_EQ(2, materials->Length());
    // The renderer's materials are in the same order as the submeshes, or faces would be drawn
    // with each other's material.
    EXPECT_EQ(a.Get(), (*materials.Get())[0].Get());
    EXPECT_EQ(b.Get(), (*materials.Get())[1].Get());

    // One material: one submesh of all indexes in face order.
    EditableMesh::SetFaceMaterial(made->faces(), a);
    made->ToMesh();
    // The mesh had two submeshes before, so this also shows that the count goes down on a rebuild.
    ASSERT_EQ(1, mesh->subMeshCount());
    EXPECT_EQ((std::vector<int32_t>{0, 1, 2, 1, 3, 2, 2, 1, 0, 2, 3, 1}), Values(mesh->GetTriangles(0)));
}

// Each step selects some works and checks both that their channels were written and that the
// others were left alone.
TEST_F(MeshBuildingRebuildTest, RefreshMaskSelectsTheWorks)
{
    Ref<EditableMesh> made = Keep(EditableMesh::CreateWithPositionsFaces(Square(0), Faces({{0, 1, 2, 1, 3, 2}})));
    Ref<Script::Mesh> mesh = made->mesh();
    // A fresh mesh of another count has no derived channels until refreshed.
    made->set_positions(Positions({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {5, 5, 5}}));
    made->ToMesh();
    // The cleared mesh keeps its layout with zero values until a work writes a channel.
    made->Refresh(0);
    EXPECT_EQ(ChannelsOf(Color{0, 0, 0, 0}), ChannelsOf((*mesh->colors().Get())[0]));
    EXPECT_EQ((Vector3{0, 0, 0}), (*mesh->normals().Get())[0]);
    // Tangents are left out of the mask on purpose and are checked below to be still zero.
    made->Refresh(EditableMesh::kRefreshColors | EditableMesh::kRefreshNormals);
    EXPECT_EQ(5, made->colors()->Length()) << "colours of the wrong length become white";
    EXPECT_EQ(ChannelsOf(Color{1, 1, 1, 1}), ChannelsOf((*mesh->colors().Get())[4]));
    // The quad lies in the plane z = 0 and is wound to face +z, so that is the normal its vertexes
    // get.
    EXPECT_EQ((Vector3{0, 0, 1}), (*mesh->normals().Get())[0]);
    EXPECT_EQ((Vector4{0, 0, 0, 0}), (*mesh->tangents().Get())[0]) << "tangents not selected";

    // Stored tangents of the vertex count are written as they are; without them they are computed.
    ArrayRef<Vector4> tangents = ScriptRuntime::NewArray<Vector4>(5);
    // This value points along the surface normal, where a computed tangent would not, so the
    // checks below can tell stored tangents from generated ones.
    for (Vector4& tangent : *tangents.Get())
        tangent = Vector4{0, 0, 1, -1};
    made->SetTangents(tangents);
    made->RefreshTangents();
    EXPECT_EQ((Vector4{0, 0, 1, -1}), (*mesh->tangents().Get())[2]);
    made->SetTangents(nullptr);
    // With no stored tangents the refresh generates them. UVs are refreshed in the same call and
    // come first.
    made->Refresh(EditableMesh::kRefreshUV | EditableMesh::kRefreshTangents);
    EXPECT_EQ(5, mesh->tangents()->Length());
    EXPECT_NE((Vector4{0, 0, 1, -1}), (*mesh->tangents().Get())[2]);
    // Generated tangents were written to the engine mesh only; the model still has none.
    EXPECT_EQ(nullptr, made->tangents().Get());
}

// Runs each refresh work on an editable mesh that has faces but was never built, and expects the
// script null reference error from all of them.
TEST_F(MeshBuildingRebuildTest, RefreshWorksNeedAnEngineMesh)
{
    EditableMesh& editable = MakeEditable();
    editable.SetFaces(Faces({{0, 1, 2}}));
    editable.m_Colors = ScriptRuntime::NewArray<Color>(1);
    // The four works have the same signature, so one loop over member pointers can call them and
    // check the same error.
    for (void (EditableMesh::*work)() : {&EditableMesh::RefreshNormals, &EditableMesh::RefreshTangents, &EditableMesh::RefreshCollisions, &EditableMesh::RefreshColors})
        EXPECT_EQ("System.NullReferenceException", ScriptRuntime::ScriptExceptionRaisedBy([&] { (editable.*work)(); }));
    EXPECT_EQ("System.NullReferenceException", ScriptRuntime::ScriptExceptionRaisedBy([&] { editable.RefreshUV(); }));
    // None of the failed works made a mesh on the way. Making one is left to ToMesh.
    EXPECT_EQ(nullptr, editable.mesh().Get());
}

// State 3 means the name carries this object's ID, 1 that it does not, and 0 that there was no
// mesh to read.
TEST_F(MeshBuildingRebuildTest, MeshStateReadsTheOwnerFromTheMeshName)
{
    Ref<EditableMesh> made = Keep(EditableMesh::CreateWithPositionsFaces(Square(0), Faces({{0, 1, 2, 1, 3, 2}})));
    Ref<Script::Mesh> mesh = made->mesh();
    const int32_t id = made->ownerInstanceID();
    struct Case
    {
        std::string name;
        int32_t expected;
    };
    const std::string prefix = EditableMesh::kMeshNamePrefix;
    // The sign counts, so -id is another owner. A name without the prefix gives 1 unless the ID is
    // 0, so it is treated like ID 0. A doubled prefix still reads as the ID that follows it.
    for (const Case& c : {Case{prefix + std::to_string(id), 3}, Case{prefix + std::to_string(id + 1), 1}, Case{prefix + std::to_string(-id), 1},
                          Case{"Other", id == 0 ? 3 : 1}, Case{prefix + prefix + std::to_string(id), 3}})
    {
        mesh->set_name(System::String::New(c.name));
        EXPECT_EQ(c.expected, made->MeshState()) << c.name;
    }

    // A destroyed mesh is rebuilt, and the state is 0.
    Script::Object::DestroyImmediate(mesh.Get());
    // The call does two things: it reports the state it found, 0, and rebuilds the mesh. That is
    // why the same call gives 3 a few lines later.
    EXPECT_EQ(0, made->MeshState());
    ASSERT_FALSE(Script::Object::op_Equality(made->mesh().Get(), nullptr));
    m_Meshes.push_back(made->mesh());
    EXPECT_EQ(3, made->MeshState());

    // A rebuild that fails is logged as an error with its own text, and the state is 0.
    Script::Object::DestroyImmediate(made->mesh().Get());
    // Null positions make the rebuild fail. The error does not leave MeshState; it ends up in the
    // log.
    made->set_positions(nullptr);
    m_Log.clear();
    EXPECT_EQ(0, made->MeshState());
    ASSERT_EQ(1u, m_Log.size());
    // A position of 0 means that the log entry starts with this text, not merely that it contains
    // it.
    EXPECT_EQ(0u, m_Log[0].find("0: Rebuilding the editable mesh failed: ")) << m_Log[0];
    // Being longer than the fixed text means that something follows it, without tying the test to
    // the wording of the error.
    EXPECT_LT(std::string("0: Rebuilding the editable mesh failed: ").size(), m_Log[0].size()) << "the error's own text follows";
}

TEST_F(MeshBuildingRebuildTest, ArrayAndRecordFactoriesStoreTheirInputsAndRebuild)
{
    // Arrays: positions and UVs kept as given, colours of another length white, groups from
    // the positions when none are given, no UV groups.
    ArrayRef<Vector3> positions = Square(0);
    ArrayRef<Vector2> uvs = ScriptRuntime::NewArray<Vector2>(4);
    // Two colours for four positions is a deliberate mismatch, and the two nulls ask for the
    // default vertex groups and UV groups.
    Ref<EditableMesh> fromArrays = Keep(EditableMesh::CreateWithArrays(positions, uvs, ScriptRuntime::NewArray<Color>(2), Faces({{0, 1, 2, 1, 3, 2}}), nullptr, nullptr));
    // A pointer check: the model holds the caller's own array, so writing to that array later
    // changes the model too.
    EXPECT_EQ(positions.Get(), fromArrays->positions().Get());
    EXPECT_EQ(4, fromArrays->colors()->Length());
    EXPECT_EQ((std::vector<float>{1, 1, 1, 1}), ChannelsOf((*fromArrays->colors().Get())[3]));
    // The four corners are all at different positions, so each one gets a group of its own.
    EXPECT_EQ(4, fromArrays->sharedVertexGroups()->Length());
    // Null UV groups are stored as an empty array, so readers can take the length without a null
    // check.
    EXPECT_EQ(0, fromArrays->sharedUVGroups()->Length());
    EXPECT_EQ(4, fromArrays->mesh()->normals()->Length()) << "rebuilt and refreshed";
    EXPECT_EQ(0, fromArrays->GetComponent<MeshRole>()->role());
    // Given groups are stored as they are.
    GroupArray groups = SharedVertexGroup::FromPositions(Square(0));
    GroupArray uvGroups = ScriptRuntime::NewArray<Ref<SharedVertexGroup>>(1);
    (*uvGroups.Get())[0] = SharedVertexGroup::New(Ints({0, 1}));
    Ref<EditableMesh> grouped = Keep(EditableMesh::CreateWithArrays(Square(0), ScriptRuntime::NewArray<Vector2>(4), ScriptRuntime::NewArray<Color>(4),
                                                                    Faces({{0, 1, 2, 1, 3, 2}}), groups, uvGroups));
    // The default groups would also number four, so the length proves nothing here and the
    // pointers are compared.
    EXPECT_EQ(groups.Get(), grouped->sharedVertexGroups().Get());
    EXPECT_EQ(uvGroups.Get(), grouped->sharedUVGroups().Get());

    // Records: their colours and UV channel 2 are kept, their normals and tangents are not.
    EditableMesh::VertexList records = ScriptRuntime::New<System::Collections::Generic::List<Ref<VertexRecord>>>();
    const ArrayRef<Vector3> corners = Square(1);  // kept alive through the loop
    // Looping directly over the array behind a temporary Square(1) could release it before the
    // first pass, so the named reference above has to stay.
    for (const Vector3& position : *corners.Get())
    {
        Ref<VertexRecord> record = VertexRecord::New(true);
        record->position = position;
        record->color = Color{0, 0, 1, 1};
        // Points along +x, while the faces give +z, so the normal read back shows which of the two
        // was used.
        record->normal = Vector3{1, 0, 0};
        record->tangent = Vector4{0, 1, 0, 1};
        // The first two values differ from vertex to vertex and the last two are fixed, so a value
        // read back can be recognised as coming from this channel.
        record->uvChannel2 = Vector4{position.x, position.y, 7, 8};
        records->Add(record);
    }
    Ref<EditableMesh> fromRecords = Keep(EditableMesh::CreateWithVertices(records, Faces({{0, 1, 2, 1, 3, 2}}), nullptr, nullptr));
    EXPECT_EQ((Vector3{1, 1, 1}), (*fromRecords->positions().Get())[3]);
    EXPECT_EQ((std::vector<float>{0, 0, 1, 1}), ChannelsOf((*fromRecords->colors().Get())[0]));
    ASSERT_TRUE(fromRecords->hasUVChannel2());
    // The third record's fourth component, so the channel is stored with all four components and
    // not cut down to a UV pair.
    EXPECT_EQ(8.0f, (*fromRecords->uvChannel2().Get())[2].w);
    // The records had tangents, but the model stores none, so the refresh generates them for the
    // engine mesh.
    EXPECT_EQ(nullptr, fromRecords->tangents().Get());
    EXPECT_EQ((Vector3{0, 0, 1}), (*fromRecords->mesh()->normals().Get())[0]) << "normals come from the faces, not the records";
    EXPECT_EQ(4, fromRecords->sharedVertexGroups()->Length());
    EXPECT_EQ(0, fromRecords->GetComponent<MeshRole>()->role());
}

// Kept outside the test because the handler is a plain function and cannot capture a local
// counter. The test sets it back to 0 before use.
int s_DestroyMeshCalls = 0;
void CountDestroyMesh(Ref<EditableMesh>)
{
    ++s_DestroyMeshCalls;
}

TEST_F(MeshBuildingRebuildTest, DestroyingTheComponentKeepsItsMeshAndRaisesNothing)
{
    s_DestroyMeshCalls = 0;
    // Held in a variable so that the same handler can be passed to the removal at the end.
    const EditableMesh::DestroyMeshHandler handler(&CountDestroyMesh);
    EditableMesh::add_destroyMeshHandler(handler);
    EXPECT_EQ(1u, EditableMesh::destroyMeshHandler().Count());
    Ref<EditableMesh> made = Keep(EditableMesh::CreateWithPositionsFaces(Square(0), Faces({{0, 1, 2, 1, 3, 2}})));
    Ref<Script::Mesh> mesh = made->mesh();
    // Destroying the component does not destroy this mesh, so the test hands it to the fixture's
    // list.
    m_Meshes.push_back(mesh);
    Script::Object::DestroyImmediate(made.Get());
    // The component is gone by the engine's null test while the mesh passes the same test, so the
    // two have separate lifetimes.
    EXPECT_TRUE(Script::Object::op_Equality(made.Get(), nullptr));
    EXPECT_FALSE(Script::Object::op_Equality(mesh.Get(), nullptr)) << "the engine mesh stays";
    EXPECT_EQ(0, s_DestroyMeshCalls);
    // The event belongs to the class and not to one object, so a handler left here would still be
    // called in later tests.
    EditableMesh::remove_destroyMeshHandler(handler);
    EXPECT_EQ(0u, EditableMesh::destroyMeshHandler().Count());
}

TEST_F(MeshBuildingRebuildTest, WakeRebuildsOnlyAMeshWithoutUsableNormals)
{
    Ref<EditableMesh> made = Keep(EditableMesh::CreateWithPositionsFaces(Square(0), Faces({{0, 1, 2, 1, 3, 2}})));
    Ref<Script::Mesh> mesh = made->mesh();
    // Changes the model without a rebuild. From here on z = 0 in the engine mesh means that it was
    // left alone, and z = 3 that it was rebuilt.
    made->set_positions(Square(3));
    // These normals are wrong for the square but not zero. Awake accepts them, so it does not
    // compare them with the geometry.
    mesh->set_normals(Positions({{0, 1, 0}, {0, 1, 0}, {0, 1, 0}, {0, 1, 0}}));
    made->Awake();
    EXPECT_EQ((Vector3{0, 0, 0}), (*mesh->vertices().Get())[0]) << "usable normals: left alone";
    // Only the first normal is zero and the others are usable, which is already enough to cause a
    // rebuild.
    mesh->set_normals(Positions({{0, 0, 0}, {0, 1, 0}, {0, 1, 0}, {0, 1, 0}}));
    made->Awake();
    EXPECT_EQ((Vector3{0, 0, 3}), (*mesh->vertices().Get())[0]) << "a zero first normal: rebuilt";
    // The normal now follows the faces again, so Awake refreshed the normals as well as rebuilding
    // the mesh.
    EXPECT_EQ((Vector3{0, 0, 1}), (*mesh->normals().Get())[0]);
}

TEST_F(MeshBuildingRebuildTest, MakeIndependentLeavesTheSharedMeshToItsOtherUser)
{
    Ref<EditableMesh> first = Keep(EditableMesh::CreateWithPositionsFaces(Square(0), Faces({{0, 1, 2, 1, 3, 2}})));
    Ref<EditableMesh> second = Keep(EditableMesh::CreateWithPositionsFaces(Square(0), Faces({{0, 1, 2, 1, 3, 2}})));
    Ref<Script::Mesh> shared = first->mesh();
    m_Meshes.push_back(second->mesh());
    // Puts both objects on one engine mesh, the situation MakeIndependent has to undo.
    second->SetMesh(shared.Get());
    // Keeps the old array, so that the check below can see that the positions were copied too and
    // not just the mesh.
    ArrayRef<Vector3> before = second->positions();
    second->MakeIndependent();
    Ref<Script::Mesh> own = second->mesh();
    m_Meshes.push_back(own);
    EXPECT_NE(shared.Get(), own.Get());
    EXPECT_FALSE(Script::Object::op_Equality(shared.Get(), nullptr));
    EXPECT_NE(before.Get(), second->positions().Get());
    (*second->positions().Get())[0] = Vector3{9, 9, 9};
    // Rebuilds after one corner has been moved. If the mesh were still shared, the move would show
    // up in the first object's vertexes as well.
    second->ToMesh();
    EXPECT_EQ((Vector3{0, 0, 0}), (*shared->vertices().Get())[0]);
    EXPECT_EQ((Vector3{9, 9, 9}), (*own->vertices().Get())[0]);
}

// Roles 0, 1 and 4 are there to show that the others leave the renderer enabled.
TEST_F(MeshBuildingRebuildTest, RolesTwoAndThreeHideTheRenderer)
{
    for (int32_t role : {0, 1, 2, 3, 4})
    {
        GameObject* holder = MakeGameObject("Role");
        ::MeshRenderer* renderer = Add<::MeshRenderer>(holder);
        Ref<MeshRole> script = AddScriptOn<MeshRole>(holder);
        // The role is set before the object is activated, so the renderer's state is the result of
        // activation with that role.
        script->set_role(role);
        holder->Activate();
        EXPECT_EQ(role != 2 && role != 3, renderer->GetEnabled()) << role;
    }
}
// Compares pointers to show that nothing is shared, and values to show that the content is the
// same.
TEST_F(MeshBuildingRebuildTest, CreateCopyMakesADeepCopyOnANewObject)
{
    Ref<EditableMesh> source = Keep(EditableMesh::CreateWithPositionsFaces(Square(0), Faces({{0, 1, 2, 1, 3, 2}})));
    source->gameObject()->set_name(System::String::New("Source"));
    source->SetColors(ScriptRuntime::NewArray<Color>(4));
    Ref<EditableMesh> copy = Keep(source->CreateCopy());
    EXPECT_NE(source->gameObject().Get(), copy->gameObject().Get());
    // The copy's name contains the source's name without being equal to it. The exact form is left
    // open.
    EXPECT_NE(std::string::npos, copy->gameObject()->name()->ToUtf8().find("Source")) << copy->gameObject()->name()->ToUtf8();
    EXPECT_NE("Source", copy->gameObject()->name()->ToUtf8());
    EXPECT_NE(source->positions().Get(), copy->positions().Get());
    EXPECT_EQ((*source->positions().Get())[3], (*copy->positions().Get())[3]);
    // The face objects differ too, not just the array that holds them, so editing a face of the
    // copy leaves the source unchanged. The same is checked for the vertex groups.
    EXPECT_NE((*source->faces().Get())[0].Get(), (*copy->faces().Get())[0].Get());
    EXPECT_EQ(Values((*source->faces().Get())[0]->indexes()), Values((*copy->faces().Get())[0]->indexes()));
    EXPECT_NE((*source->sharedVertexGroups().Get())[0].Get(), (*copy->sharedVertexGroups().Get())[0].Get());
    // Each object has its own engine mesh, so a rebuild of the copy does not write into the
    // source's mesh.
    EXPECT_NE(source->mesh().Get(), copy->mesh().Get());
    EXPECT_EQ(0, copy->GetComponent<MeshRole>()->role());
}
} // namespace
