// The package's shared materials and cube tables over fake engine calls, and the face
// operations that use them: submeshes by material, the debug text, the list forms, and
// finding the face that holds an edge.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Platform/ScriptRuntime/ScriptExceptionTestSupport.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/CoreModule/FakeCoreCalls.h"
#include "ScriptApi/MeshBuilding/Core/EditableMeshTestSupport.h"
#include "ScriptApi/MeshBuilding/Core/FakeMaterialWorld.h"
#include "ScriptApi/MeshBuilding/Helpers/SimpleTuple.h"

namespace
{
using namespace Nuvro::MeshBuilding;
using namespace Nuvro::MeshBuilding::TestSupport;
using NuvroEngine::Material;
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;
using FaceAndEdge = SimpleTuple<Ref<EditableFace>, Ref<Edge>>;

using MeshBuildingMaterialsTest = MeshBuildingModelTest;

// Walks the default material through its three states: loaded, served from the cache, and replaced
// by the primitive material once the loaded one is destroyed.
TEST_F(MeshBuildingMaterialsTest, TheDefaultMaterialIsLoadedOnceAndFallsBackToThePrimitiveMaterial)
{
    EXPECT_EQ(m_World->defaultMaterial.Get(), EditableMeshMaterials::defaultMaterial().Get());
    // With the resources gone a fresh load would find nothing, so getting the same material again
    // shows that it came from the cache.
    m_World->resources.clear();
    EXPECT_EQ(m_World->defaultMaterial.Get(), EditableMeshMaterials::defaultMaterial().Get()) << "cached";
    EXPECT_EQ(0, m_World->primitivesMade);

    // Destroyed since: looked up again, and now missing, so the primitive material stands in.
    NuvroEngine::DestroyFakeEngineObject(m_World->defaultMaterial.Get());
    // The destroyed material makes the cache count as empty, the load gives null, and
    // primitiveMaterial makes the one cube counted below.
    EXPECT_EQ(m_World->cubeMaterial.Get(), EditableMeshMaterials::defaultMaterial().Get());
    // Reads the primitive cache that the fallback has just filled, so the count of cubes made
    // stays at 1.
    EXPECT_EQ(m_World->cubeMaterial.Get(), EditableMeshMaterials::primitiveMaterial().Get());
    EXPECT_EQ(1, m_World->primitivesMade) << "both stay cached";
    EXPECT_EQ(1, m_World->primitivesDestroyed) << "no cube is left behind";
    // PrimitiveType::Cube reaches the fake engine call as 3.
    EXPECT_EQ(3, m_World->primitiveType);
}

// Covers both branches of the shared picking lookup: the face material has a resource to load, the
// vertex material has none.
TEST_F(MeshBuildingMaterialsTest, PickingMaterialsEndOnTheirNamedShaders)
{
    // A loaded material is returned itself, moved onto the named shader.
    Ref<Material> loaded = NuvroEngine::NewFakeEngineObject<Material>();
    m_World->resources[EditableMeshMaterials::kFaceIdMaterialPath] = Ref<ScriptRuntime::Object>(loaded.Get());
    Ref<NuvroEngine::Shader> faceShader = m_World->AddShader(EditableMeshMaterials::kFaceIdShaderName);
    EXPECT_EQ(loaded.Get(), EditableMeshMaterials::faceIdMaterial().Get());
    // The loaded material had not been given this shader by the test, so finding it here shows
    // that the getter assigned it.
    EXPECT_EQ(faceShader.Get(), m_World->shaderOf[loaded.Get()]);

    // A missing one is a new material on the shader.
    Ref<NuvroEngine::Shader> vertexShader = m_World->AddShader(EditableMeshMaterials::kVertexIdShaderName);
    Ref<Material> made = EditableMeshMaterials::vertexIdMaterial();
    ASSERT_NE(nullptr, made.Get());
    EXPECT_EQ(vertexShader.Get(), m_World->shaderOf[made.Get()]);
    // A second read gives the same object, so the new material was cached and not made again.
    EXPECT_EQ(made.Get(), EditableMeshMaterials::vertexIdMaterial().Get());

    // An unknown shader is null and looked up again next time.
    EXPECT_EQ(nullptr, EditableMeshMaterials::colorIdShader().Get());
    Ref<NuvroEngine::Shader> colorShader = m_World->AddShader(EditableMeshMaterials::kColorIdShaderName);
    EXPECT_EQ(colorShader.Get(), EditableMeshMaterials::colorIdShader().Get());
}

TEST_F(MeshBuildingMaterialsTest, ResourceMaterialsAndTheirFailures)
{
    // Neither path has a resource yet. The null read from D leaves its cache empty, and the cast
    // check at the end of this test depends on that.
    EXPECT_EQ(nullptr, EditableMeshMaterials::resourceMaterialA().Get());
    EXPECT_EQ(nullptr, EditableMeshMaterials::resourceMaterialD().Get());
    Ref<Material> lines = NuvroEngine::NewFakeEngineObject<Material>();
    m_World->resources[EditableMeshMaterials::kMaterialAPath] = Ref<ScriptRuntime::Object>(lines.Get());
    // A is found as soon as its resource exists, because its getter loads on each read.
    EXPECT_EQ(lines.Get(), EditableMeshMaterials::resourceMaterialA().Get());
    // A resource of another type is a cast error, with no fallback.
    m_World->resources[EditableMeshMaterials::kMaterialDPath] = Ref<ScriptRuntime::Object>(NuvroEngine::NewFakeEngineObject<NuvroEngine::Shader>().Get());
    // D is looked up again here and meets a Shader. Had a material been cached by the earlier
    // read, the load would be skipped and no error raised.
    EXPECT_EQ("System.InvalidCastException", ScriptRuntime::ScriptExceptionRaisedBy([] { EditableMeshMaterials::resourceMaterialD(); }));
}

// Checks the winding of the two tables by geometry instead of comparing each index, so a
// reordering that still faces outward would pass.
TEST_F(MeshBuildingMaterialsTest, TheCubeTablesMakeOutwardQuads)
{
    EXPECT_EQ((Vector3{0.5f, -0.5f, -0.5f}), EditableMeshMaterials::cubeCorners[2]);
    EXPECT_EQ((Vector3{-0.5f, 0.5f, -0.5f}), EditableMeshMaterials::cubeCorners[7]);
    EXPECT_EQ(24, EditableMeshMaterials::cubeSideIndexArray()->Length());
    // Each side's quad (triangles 0, 1, 2 and 1, 3, 2) faces away from the centre.
    for (int32_t side = 0; side < 6; ++side)
    {
        // Each side takes four entries, so side 1 starts at entry 4 and holds corners 1, 2, 5 and
        // 6.
        const int32_t* corners = &EditableMeshMaterials::cubeSideIndexes[4 * side];
        const Vector3 a = EditableMeshMaterials::cubeCorners[corners[0]];
        const Vector3 b = EditableMeshMaterials::cubeCorners[corners[1]];
        const Vector3 c = EditableMeshMaterials::cubeCorners[corners[2]];
        const Vector3 d = EditableMeshMaterials::cubeCorners[corners[3]];
        // The cube is centred on the origin, so the middle of a side also gives its outward
        // direction. For side 0 it is (0, 0, 0.5).
        const Vector3 centre = (a + b + c + d) / 4.0f;
        // For side 0 the cross product is (0, 0, 1) and the dot product 0.5. A triangle wound the
        // other way would give -0.5.
        EXPECT_GT(Vector3::Dot(Vector3::Cross(b - a, c - a), centre), 0.0f) << side;
        // The second triangle runs 1, 3, 2, so its edges are taken from b to d and from b to c.
        EXPECT_GT(Vector3::Dot(Vector3::Cross(d - b, c - b), centre), 0.0f) << side;
    }
}

TEST_F(MeshBuildingMaterialsTest, FacesGroupIntoSubmeshesByMaterialInTheOrderFirstMet)
{
    Ref<Material> red = NuvroEngine::NewFakeEngineObject<Material>();
    // Four slots but three faces: slot 2 stays null to show that a null face is skipped with a
    // warning.
    ArrayRef<Ref<EditableFace>> faces = ScriptRuntime::NewArray<Ref<EditableFace>>(4);
    (*faces.Get())[0] = EditableFace::New(Ints({0, 1, 2}), red, UVSettings::New(), 0, -1, 0, false);
    (*faces.Get())[1] = EditableFace::New(Ints({3, 4, 5}), nullptr, UVSettings::New(), 0, -1, 0, false);
    (*faces.Get())[3] = EditableFace::New(Ints({6, 7, 8}), red, UVSettings::New(), 0, -1, 0, false);
    ArrayRef<ArrayRef<int32_t>> submeshes;
    ArrayRef<Ref<Material>> materials;
    // Red is met first, in face 0, and the face without a material second, so red is submesh 0
    // although face 3 uses it again later.
    EXPECT_EQ(2, EditableFace::SubmeshesByMaterial(faces, &submeshes, &materials));
    EXPECT_EQ(red.Get(), (*materials.Get())[0].Get());
    EXPECT_EQ(m_World->cubeMaterial.Get(), (*materials.Get())[1].Get()) << "a face without a material takes the primitive material";
    // Faces 0 and 3 are joined in face order, although the face between them belongs to the other
    // submesh.
    EXPECT_EQ((std::vector<int32_t>{0, 1, 2, 6, 7, 8}), Values((*submeshes.Get())[0]));
    EXPECT_EQ((std::vector<int32_t>{3, 4, 5}), Values((*submeshes.Get())[1]));
    EXPECT_EQ(1u, m_Log.size()) << "the null face warns once";

    // The list forms equal the array forms.
    ListRef<Ref<EditableFace>> list = ScriptRuntime::New<System::Collections::Generic::List<Ref<EditableFace>>>();
    list->Add((*faces.Get())[0]);
    // A quad of six indexes with four distinct ones, so the two list forms below give results of
    // different lengths.
    list->Add(EditableFace::New(Ints({0, 1, 2, 1, 3, 2})));
    EXPECT_EQ((std::vector<int32_t>{0, 1, 2, 0, 1, 2, 1, 3, 2}), Values(EditableFace::AllTriangles(list)));
    // Duplicates are dropped within a face but not between faces: 0, 1, 2 from the triangle is
    // followed by 0, 1, 2, 3 from the quad.
    EXPECT_EQ((std::vector<int32_t>{0, 1, 2, 0, 1, 2, 3}), Values(EditableFace::AllDistinctIndexes(list)));

    m_World->names[red.Get()] = "Red";
    // The text ends in a comma and a space after the last distinct index, and the comparison
    // includes them.
    EXPECT_EQ("index count: 3\nmaterial: Red\ncustom UV: False\nsmoothing group: 0\n0: 0, 1, 2\ndistinct: 0, 1, 2, ", (*faces.Get())[0]->DebugText()->ToUtf8());
    // Face 1 has a null material. Grouping replaces that with the primitive material, but the
    // debug text raises instead.
    EXPECT_EQ("System.NullReferenceException", ScriptRuntime::ScriptExceptionRaisedBy([&] { (*faces.Get())[1]->DebugText(); }));
}

TEST_F(MeshBuildingMaterialsTest, TheFaceHoldingAnEdgeComesWithTheEdgeBetweenItsFirstVertexesOfBothGroups)
{
    // One quad, each vertex in a group of its own: even the diagonal 0-2 is found.
    Ref<EditableMesh> quad = ModelMesh({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2, 0, 2, 3}});
    Ref<FaceAndEdge> found;
    // Vertexes 0 and 2 are joined only by the line between the quad's two triangles, so the search
    // does not require an outer edge.
    ASSERT_TRUE(Edge::FindFaceWithEdge(*quad.Get(), Edge::New(0, 2), &found));
    EXPECT_EQ((*quad->faces().Get())[0].Get(), found->item1.Get());
    EXPECT_EQ(0, found->item2->x);
    EXPECT_EQ(2, found->item2->y);
    EXPECT_EQ("(" + found->item1->ToString()->ToUtf8() + ", [0, 2])", found->ToString()->ToUtf8());

    // Across copies: the second quad holds vertexes of both groups of the edge (5, 4).
    Ref<EditableMesh> quads = TwoQuadsSharingAnEdge();
    ASSERT_TRUE(Edge::FindFaceWithEdge(*quads.Get(), Edge::New(6, 7), &found));
    EXPECT_EQ((*quads->faces().Get())[1].Get(), found->item1.Get());
    // The edge is asked for by the second quad's vertexes 5 and 4, but it is answered in the first
    // quad's own vertexes, 0 and 1.
    ASSERT_TRUE(Edge::FindFaceWithEdge(*quads.Get(), Edge::New(5, 4), &found));
    EXPECT_EQ((*quads->faces().Get())[0].Get(), found->item1.Get()) << "the first face in order";
    EXPECT_EQ(0, found->item2->x);
    EXPECT_EQ(1, found->item2->y);

    // No face holds both ends here. The result is set to null, so the face found by the previous
    // search is not left in it.
    EXPECT_FALSE(Edge::FindFaceWithEdge(*quads.Get(), Edge::New(2, 6), &found));
    EXPECT_EQ(nullptr, found.Get());
    // An index outside the mesh raises an error; it is not reported as an edge that was not found.
    EXPECT_EQ("System.IndexOutOfRangeException", ScriptRuntime::ScriptExceptionRaisedBy([&] { Edge::FindFaceWithEdge(*quads.Get(), Edge::New(0, 99), &found); }));
}
} // namespace
