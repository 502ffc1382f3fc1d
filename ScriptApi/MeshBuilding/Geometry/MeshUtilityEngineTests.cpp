// Engine mesh utilities on the engine's own meshes: copies, splits, welds, the text dump
// and the channel lookup.

#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

#include "ScriptApi/MeshBuilding/Core/EditableMeshEngineTestSupport.h"
#include "ScriptApi/MeshBuilding/Geometry/MeshUtility.h"
#include "ScriptApi/MeshBuilding/Geometry/VertexRecord.h"

namespace
{
namespace Script = NuvroEngine;
using namespace Nuvro::MeshBuilding;
using namespace Nuvro::MeshBuilding::TestSupport;
using Script::Vector3;
using ScriptRuntime::Ref;

using MeshBuildingMeshUtilityTest = MeshBuildingEngineTest;

// A cube of 24 vertexes (four per side, flat normals) and 36 indexes in one submesh.
Script::Mesh& Cube(Script::Mesh& mesh)
{
    // Four vertexes per side, so corners that meet at one position are still separate vertexes.
    ArrayRef<Vector3> positions = ScriptRuntime::NewArray<Vector3>(24);
    std::vector<int32_t> triangles;
    for (int32_t i = 0; i < 24; ++i)
        (*positions.Get())[i] = EditableMeshMaterials::cubeCorners[EditableMeshMaterials::cubeSideIndexes[i]];
    // Two triangles per side that share the edge from o + 1 to o + 2; the second side, with o = 4,
    // gives 4, 5, 6, 5, 7, 6.
    for (int32_t o = 0; o < 24; o += 4)
        triangles.insert(triangles.end(), {o, o + 1, o + 2, o + 1, o + 3, o + 2});
    mesh.set_vertices(positions);
    mesh.set_triangles(Ints(triangles));
    // No triangle of one side uses a vertex of another, which is what makes the normals flat.
    mesh.RecalculateNormals();
    return mesh;
}

TEST_F(MeshBuildingMeshUtilityTest, SplitGivesEveryCornerItsVertexAndWeldTakesThemBack)
{
    Script::Mesh& cube = Cube(*NewMesh());
    ArrayRef<Ref<VertexRecord>> records = MeshUtility::SplitSharedVertices(&cube);
    EXPECT_EQ(36, records->Length());
    EXPECT_EQ(36, cube.vertexCount());
    // After the split the indexes must simply count 0 to 35, one per corner.
    std::vector<int32_t> sequence(36);
    std::iota(sequence.begin(), sequence.end(), 0);
    EXPECT_EQ(sequence, Values(cube.triangles()));
    // With null the weld reads the records back from the split mesh. The two doubled corners of
    // each side merge, taking six vertexes to four, while corners of different sides stay apart by
    // their normals: 24 and not 8.
    MeshUtility::WeldVertices(&cube, nullptr);
    EXPECT_EQ(24, cube.vertexCount());
    EXPECT_EQ(36, cube.triangles()->Length());

    // A vertex used by two submeshes stays two vertexes.
    Script::Mesh& two = *NewMesh();
    two.set_subMeshCount(2);
    two.SetTriangles(Ints({0, 1, 2}), 0);
    // The same three vertexes in reverse order. The first submesh takes the numbers 0 to 2, so
    // this one starts at 3 and reads 3, 4, 5 in its own order.
    two.SetTriangles(Ints({2, 1, 0}), 1);
    MeshUtility::WeldVertices(&two, nullptr);
    EXPECT_EQ(6, two.vertexCount());
    EXPECT_EQ((std::vector<int32_t>{3, 4, 5}), Values(two.GetTriangles(1)));
}

// Each submesh lists its corners in a different order, so a list that landed in the wrong submesh
// would show.
TEST_F(MeshBuildingMeshUtilityTest, DeepCopyKeepsSubmeshesAndName)
{
    Script::Mesh& source = *NewMesh();
    source.set_name(System::String::New("Source"));
    source.set_subMeshCount(3);
    source.SetTriangles(Ints({0, 1, 2}), 0);
    source.SetTriangles(Ints({2, 1, 0}), 1);
    source.SetTriangles(Ints({1, 2, 0}), 2);
    Ref<Script::Mesh> copy = MeshUtility::DeepCopy(&source);
    // DeepCopy made this mesh and not the fixture, so it is added to the fixture's list by hand.
    m_Meshes.push_back(copy);
    EXPECT_NE(&source, copy.Get());
    EXPECT_EQ("Source", copy->name()->ToUtf8());
    ASSERT_EQ(3, copy->subMeshCount());
    EXPECT_EQ((std::vector<int32_t>{1, 2, 0}), Values(copy->GetTriangles(2)));
    EXPECT_EQ((Vector3{0, 1, 0}), (*copy->vertices().Get())[2]);
}

TEST_F(MeshBuildingMeshUtilityTest, DumpMarksMissingChannelsInEveryRow)
{
    Script::Mesh& mesh = *NewMesh();
    mesh.set_triangles(Ints({0, 1, 2}));
    const std::string text = MeshUtility::MeshToString(&mesh)->ToUtf8();
    std::vector<std::string> lines;
    // Each line ends at its newline, so the final newline adds no empty line to the count.
    for (size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    // Two heading lines, three vertex rows and one triangle.
    ASSERT_EQ(2u + 3u + 1u, lines.size());
    for (size_t i = 2; i < 5; ++i)
        EXPECT_NE(std::string::npos, lines[i].find("| - |")) << lines[i];
    EXPECT_EQ("0, 1, 2", lines[5]);
}

// The steps build on one another: no mesh, a shared mesh alone, fitting streams, then streams of
// the wrong length.
TEST_F(MeshBuildingMeshUtilityTest, ChannelLookupFallsBackToTheSharedMesh)
{
    EditableMesh& editable = MakeEditable();
    auto normals = [](Script::Mesh& mesh) { return mesh.normals(); };
    auto vertices = [](Script::Mesh& mesh) { return mesh.vertices(); };
    Script::GameObject& holder = *editable.gameObject().Get();
    EXPECT_EQ(nullptr, (MeshUtility::GetMeshChannel<ArrayRef<Vector3>>(holder, vertices).Get())) << "no mesh";
    Script::Mesh* mesh = NewMesh();
    editable.SetMesh(mesh);
    EXPECT_EQ(3, (MeshUtility::GetMeshChannel<ArrayRef<Vector3>>(holder, vertices)->Length()));
    // The shared mesh has three vertexes but no normals, and a channel of another length counts as
    // absent.
    EXPECT_EQ(nullptr, (MeshUtility::GetMeshChannel<ArrayRef<Vector3>>(holder, normals).Get())) << "no channel of the vertex count";

    // The renderer's additional streams come first while they have one entry per vertex.
    ::MeshRenderer* renderer = Add<::MeshRenderer>(static_cast<GameObject*>(holder.GetCachedPointer()));
    // Three normals match the shared mesh's three vertexes, so the lookup takes them although that
    // mesh has none itself.
    Script::Mesh* streams = NewMesh();
    streams->set_normals(Positions({{0, 1, 0}, {0, 1, 0}, {0, 1, 0}}));
    renderer->SetAdditionalVertexStreams(static_cast<::Mesh*>(streams->GetCachedPointer()));
    ArrayRef<Vector3> fromStreams = MeshUtility::GetMeshChannel<ArrayRef<Vector3>>(holder, normals);
    ASSERT_NE(nullptr, fromStreams.Get());
    EXPECT_EQ((Vector3{0, 1, 0}), (*fromStreams.Get())[2]);
    // Four entries against three vertexes, so the lookup must pass over these streams for both
    // channels read below.
    Script::Mesh* longer = NewMesh();
    longer->set_vertices(Positions({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}));
    longer->set_normals(Positions({{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}}));
    renderer->SetAdditionalVertexStreams(static_cast<::Mesh*>(longer->GetCachedPointer()));
    EXPECT_EQ(nullptr, (MeshUtility::GetMeshChannel<ArrayRef<Vector3>>(holder, normals).Get())) << "streams of another count: the shared mesh, which has none";
    ArrayRef<Vector3> fromMesh = MeshUtility::GetMeshChannel<ArrayRef<Vector3>>(holder, vertices);
    ASSERT_NE(nullptr, fromMesh.Get());
    EXPECT_EQ((Vector3{0, 1, 0}), (*fromMesh.Get())[2]) << "the shared mesh's own vertices";
}
} // namespace
