// The UV refresh of an editable mesh on a game object: patches of grouped faces, partial
// refreshes, hand-set UVs, world-space faces, and the fall-back to a new array.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/MeshBuilding/Core/EditableMeshEngineTestSupport.h"

namespace
{
namespace Script = NuvroEngine;
using namespace Nuvro::MeshBuilding;
using namespace Nuvro::MeshBuilding::TestSupport;
using Script::Vector2;
using Script::Vector3;
using ScriptRuntime::Ref;

using MeshBuildingUVRefreshTest = MeshBuildingEngineTest;

// Three unit quads in the plane z = 0: two side by side (x 0..2) and one apart (x 5..6).
Ref<EditableMesh> ThreeQuads()
{
    // Each quad lists its corners as lower left, lower right, upper left, upper right. The quads
    // share no vertices: 1 and 4 lie at the same point, as do 3 and 6, so each face has UVs of its
    // own along the common edge.
    ArrayRef<Vector3> positions = Positions({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}, {2, 0, 0}, {1, 1, 0}, {2, 1, 0},
                                             {5, 0, 0}, {6, 0, 0}, {5, 1, 0}, {6, 1, 0}});
    EditableMesh::FaceArray faces = ScriptRuntime::NewArray<Ref<EditableFace>>(3);
    for (int32_t q = 0; q < 3; ++q)
    {
        // Index of the quad's first vertex. For q = 2 it is 8, which gives the triangles 8, 9, 10
        // and 9, 11, 10.
        const int32_t o = 4 * q;
        (*faces.Get())[q] = EditableFace::New(Ints({o, o + 1, o + 2, o + 1, o + 3, o + 2}));
    }
    return EditableMesh::CreateWithPositionsFaces(positions, faces);
}

EditableFace& FaceAt(EditableMesh& mesh, int32_t k)
{
    return *(*mesh.faces().Get())[k].Get();
}

// Reads through the mesh's current array at each call, so it also sees an array that a refresh has
// put in place of the old one.
Vector2 UvAt(EditableMesh& mesh, int32_t vertex)
{
    return (*mesh.uvs().Get())[vertex];
}

TEST_F(MeshBuildingUVRefreshTest, FacesOfOneGroupAreProjectedAsOnePatch)
{
    Ref<EditableMesh> mesh = Keep(ThreeQuads());
    for (int32_t k = 0; k < 3; ++k)
        FaceAt(*mesh.Get(), k).uv->fill = UVSettings::Fill::Fit;
    // Faces 0 and 1 join through the equal id 3, while -1 stands for no group, so face 2 has to be
    // laid out by itself.
    FaceAt(*mesh.Get(), 0).uvGroup = 3;
    FaceAt(*mesh.Get(), 1).uvGroup = 3;
    FaceAt(*mesh.Get(), 2).uvGroup = -1;
    // The handle keeps the old array alive, so equal pointers below really mean that the same
    // array was filled again.
    ArrayRef<Vector2> stored = mesh->uvs();
    mesh->RefreshUV();
    EXPECT_EQ(stored.Get(), mesh->uvs().Get()) << "a fitting array is reused";
    // The pair spans the unit square together, the shared edge half-way; the lone face
    // spans it alone.
    EXPECT_NEAR(1.0f, std::fabs(UvAt(*mesh.Get(), 7).x - UvAt(*mesh.Get(), 0).x), 1e-5f);
    // Vertex 1 sits at x = 1 on a patch that runs from 0 to 2, hence 0.5. Projected alone, the
    // first quad would have it at an end of the range.
    EXPECT_NEAR(0.5f, UvAt(*mesh.Get(), 1).x, 1e-5f);
    EXPECT_NEAR(1.0f, std::fabs(UvAt(*mesh.Get(), 9).x - UvAt(*mesh.Get(), 8).x), 1e-5f);
    EXPECT_EQ(FaceAt(*mesh.Get(), 0).uv->localPivot, FaceAt(*mesh.Get(), 1).uv->localPivot);
    EXPECT_EQ(UvAt(*mesh.Get(), 7), (*mesh->mesh()->uv().Get())[7]) << "written to the engine mesh";

    // Refreshing the second face alone takes the first along, with the second's settings.
    FaceAt(*mesh.Get(), 1).uv->flipU = true;
    // A copy of the value, needed because the refresh may write into the same array.
    const Vector2 before = UvAt(*mesh.Get(), 0);
    EditableMesh::FaceArray second = ScriptRuntime::NewArray<Ref<EditableFace>>(1);
    (*second.Get())[0] = (*mesh->faces().Get())[1];
    // Only face 1 is passed in, yet vertex 0 belongs to face 0. A change there shows that the
    // refresh widened the request to the whole group.
    mesh->RefreshUV(second);
    EXPECT_NE(before.x, UvAt(*mesh.Get(), 0).x) << "the first face was flipped with the second's settings";
    EXPECT_EQ(FaceAt(*mesh.Get(), 0).uv->localPivot, FaceAt(*mesh.Get(), 1).uv->localPivot);
}

TEST_F(MeshBuildingUVRefreshTest, HandSetUVsStayAndWorldSpaceFacesFollowTheObject)
{
    Ref<EditableMesh> mesh = Keep(ThreeQuads());
    FaceAt(*mesh.Get(), 2).customUV = true;
    // Vertices 8 to 11 are the corners of face 2. The value 7, 7 is easy to tell from a projected
    // one, so an overwrite would show.
    for (int32_t i = 8; i < 12; ++i)
        (*mesh->uvs().Get())[i] = Vector2{7, 7};
    FaceAt(*mesh.Get(), 1).uv->worldSpace = true;
    mesh->RefreshUV();
    // Vertex 0 belongs to face 0, which stays in local space, and vertex 5 to face 1, which is in
    // world space.
    const Vector2 local = UvAt(*mesh.Get(), 0);
    const Vector2 world = UvAt(*mesh.Get(), 5);
    EXPECT_EQ((Vector2{7, 7}), UvAt(*mesh.Get(), 10));

    mesh->transform()->set_position(Vector3{0.25f, 0, 0});
    mesh->RefreshUV();
    EXPECT_EQ(local, UvAt(*mesh.Get(), 0)) << "local space ignores the move";
    EXPECT_NE(world, UvAt(*mesh.Get(), 5)) << "world space follows it";
    EXPECT_EQ((Vector2{7, 7}), UvAt(*mesh.Get(), 10));
}

TEST_F(MeshBuildingUVRefreshTest, WithoutFittingUVsEveryFaceIsProjectedIntoANewArray)
{
    EditableMesh& editable = MakeEditable();
    editable.SetMesh(NewMesh());
    EditableMesh::FaceArray faces = ScriptRuntime::NewArray<Ref<EditableFace>>(1);
    (*faces.Get())[0] = EditableFace::New(Ints({0, 1, 2}));
    (*faces.Get())[0]->customUV = true;
    editable.SetFaces(faces);
    // One UV cannot cover three vertices, so this array does not count as usable.
    ArrayRef<Vector2> wrong = ScriptRuntime::NewArray<Vector2>(1);
    editable.set_uvs(wrong);
    // The engine mesh starts without UVs, so the three found at the end must come from the
    // refresh.
    ASSERT_EQ(0, editable.mesh()->uv()->Length());
    editable.RefreshUV();
    // With no fitting array there are no hand-set values to keep, so the flag is cleared and the
    // face is projected like the others.
    EXPECT_FALSE((*faces.Get())[0]->customUV);
    ASSERT_EQ(3, editable.uvs()->Length());
    EXPECT_NE(wrong.Get(), editable.uvs().Get());
    EXPECT_EQ(3, editable.mesh()->uv()->Length());
}
} // namespace
