// The generators of solids placed from fixed corner templates: cube, prism and door; and
// the icosphere, which subdivides an icosahedron and keeps every vertex unshared.

#include <utility>

#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/MeshBuilding/Core/EditableMeshMaterials.h"
#include "ScriptApi/MeshBuilding/Shapes/MeshShapeGenerator.h"
#include "ScriptApi/MeshBuilding/Shapes/ShapeBuilding.h"

namespace Nuvro::MeshBuilding
{
using NuvroEngine::Vector3;

using namespace ShapeBuilding;

namespace
{
using FaceRef = ScriptRuntime::Ref<EditableFace>;
constexpr float kGolden = 1.618034f;
} // namespace

// The three golden rectangles' corners, and the twenty triangles between them, each wound
// counter-clockwise seen from outside.
const Vector3 MeshShapeGenerator::icosahedronVertices[12] = {
    {-1, kGolden, 0}, {1, kGolden, 0}, {-1, -kGolden, 0}, {1, -kGolden, 0}, {0, -1, kGolden}, {0, 1, kGolden},
    {0, -1, -kGolden}, {0, 1, -kGolden}, {kGolden, 0, -1}, {kGolden, 0, 1}, {-kGolden, 0, -1}, {-kGolden, 0, 1},
};
const int32_t MeshShapeGenerator::icosahedronTriangles[60] = {
    0, 11, 5, 0, 5, 1, 0, 1, 7, 0, 7, 10, 0, 10, 11, 1, 5, 9, 5, 11, 4, 11, 10, 2, 10, 7, 6, 7, 1, 8,
    3, 9, 4, 3, 4, 2, 3, 2, 6, 3, 6, 8, 3, 8, 9, 4, 9, 5, 2, 4, 11, 6, 2, 10, 8, 6, 7, 9, 8, 1,
};

MeshShapeGenerator::MeshRef MeshShapeGenerator::CreateCube(Vector3 size)
{
    ArrayRef<Vector3> positions = ScriptRuntime::NewArray<Vector3>(24);
    for (int32_t i = 0; i < 24; ++i)
        (*positions.Get())[i] = Vector3::Scale(EditableMeshMaterials::cubeCorners[EditableMeshMaterials::cubeSideIndexes[i]], size);
    return Named(EditableMesh::CreateWithQuads(positions), kCubeName);
}

MeshShapeGenerator::MeshRef MeshShapeGenerator::CreatePrism(float x, float y, float z)
{
    const Vector3 scale{x, 2.0f * y, z};
    const Vector3 template_[6] = {{-0.5f, 0, -0.5f}, {0.5f, 0, -0.5f}, {0, 0.5f, -0.5f}, {-0.5f, 0, 0.5f}, {0.5f, 0, 0.5f}, {0, 0.5f, 0.5f}};
    const int32_t order[18] = {0, 1, 2, 1, 4, 2, 5, 4, 3, 5, 3, 0, 5, 2, 0, 1, 3, 4};
    ArrayRef<Vector3> positions = ScriptRuntime::NewArray<Vector3>(18);
    for (int32_t i = 0; i < 18; ++i)
        (*positions.Get())[i] = Vector3::Scale(template_[order[i]], scale);
    EditableMesh::FaceArray faces = ScriptRuntime::NewArray<FaceRef>(5);
    (*faces.Get())[0] = FaceOf({2, 1, 0});
    (*faces.Get())[1] = FaceOf({3, 5, 4, 4, 5, 6});
    (*faces.Get())[2] = FaceOf({7, 9, 8});
    (*faces.Get())[3] = FaceOf({10, 12, 11, 11, 12, 13});
    (*faces.Get())[4] = FaceOf({14, 15, 16, 15, 17, 16});
    return Named(EditableMesh::CreateWithPositionsFaces(positions, faces), kPrismName);
}

MeshShapeGenerator::MeshRef MeshShapeGenerator::CreateDoor(float totalWidth, float totalHeight, float ledgeHeight, float legWidth, float depth)
{
    const float hw = totalWidth * 0.5f;
    const float iw = hw - legWidth;
    const float hl = totalHeight - ledgeHeight;
    const Vector3 p[12] = {{-hw, 0, depth}, {-iw, 0, depth}, {iw, 0, depth}, {hw, 0, depth}, {-hw, hl, depth}, {-iw, hl, depth},
                           {iw, hl, depth}, {hw, hl, depth}, {-hw, totalHeight, depth}, {-iw, totalHeight, depth}, {iw, totalHeight, depth}, {hw, totalHeight, depth}};
    auto back = [&](int32_t i) { return p[i] - Vector3::forward() * depth; };
    const int32_t front[5][4] = {{0, 1, 4, 5}, {2, 3, 6, 7}, {4, 5, 8, 9}, {6, 7, 10, 11}, {5, 6, 9, 10}};
    ArrayRef<Vector3> positions = ScriptRuntime::NewArray<Vector3>(52);
    ScriptRuntime::Array<Vector3>& out = *positions.Get();
    int32_t n = 0;
    for (const auto& quad : front)
        for (int32_t corner : quad)
            out[n++] = p[corner];
    for (const auto& quad : front)
    {
        out[n++] = back(quad[1]);
        out[n++] = back(quad[0]);
        out[n++] = back(quad[3]);
        out[n++] = back(quad[2]);
    }
    const Vector3 sides[12] = {p[6], p[5], back(6), back(5), back(2), p[2], back(6), p[6], p[1], back(1), p[5], back(5)};
    for (const Vector3& corner : sides)
        out[n++] = corner;
    return Named(EditableMesh::CreateWithQuads(positions), kDoorName);
}

MeshShapeGenerator::MeshRef MeshShapeGenerator::CreateIcosphere(int32_t subdivisions, float radius)
{
    ArrayRef<Vector3> positions = ScriptRuntime::NewArray<Vector3>(60);
    for (int32_t i = 0; i < 60; ++i)
        (*positions.Get())[i] = icosahedronVertices[icosahedronTriangles[i]].normalized() * radius;
    for (int32_t s = 0; s < subdivisions; ++s)
        positions = SubdivideIcosphere(positions, radius);
    const int32_t count = positions->Length();
    EditableMesh::FaceArray faces = ScriptRuntime::NewArray<FaceRef>(count / 3);
    GroupArray groups = ScriptRuntime::NewArray<ScriptRuntime::Ref<SharedVertexGroup>>(count);
    for (int32_t k = 0; k < count / 3; ++k)
    {
        FaceRef face = FaceOf({3 * k, 3 * k + 1, 3 * k + 2});
        face->customUV = true;
        (*faces.Get())[k] = std::move(face);
    }
    for (int32_t j = 0; j < count; ++j)
    {
        ArrayRef<int32_t> alone = ScriptRuntime::NewArray<int32_t>(1);
        (*alone.Get())[0] = j;
        (*groups.Get())[j] = SharedVertexGroup::New(std::move(alone));
    }
    ScriptRuntime::Ref<NuvroEngine::GameObject> holder = ScriptRuntime::New<NuvroEngine::GameObject>();
    MeshRef made = holder->AddComponent<EditableMesh>();
    made->set_positions(positions);
    made->set_uvs(ScriptRuntime::NewArray<NuvroEngine::Vector2>(count));
    made->SetFaces(faces);
    made->set_sharedVertexGroups(groups);
    made->ToMesh();
    made->Refresh(EditableMesh::kRefreshAll);
    return Named(made, kIcosphereName);
}

ArrayRef<Vector3> MeshShapeGenerator::SubdivideIcosphere(const ArrayRef<Vector3>& positions, float radius)
{
    ScriptRuntime::Array<Vector3>& in = CoreUtilityDetail::Deref(positions);
    ArrayRef<Vector3> result = ScriptRuntime::NewArray<Vector3>(in.Length() * 4);
    ScriptRuntime::Array<Vector3>& out = *result.Get();
    auto middle = [radius](Vector3 u, Vector3 v) { return ((u + v) * 0.5f).normalized() * radius; };
    for (int32_t k = 0; k + 2 < in.Length(); k += 3)
    {
        const Vector3 a = in[k], b = in[k + 1], c = in[k + 2];
        const Vector3 ab = middle(a, b), ac = middle(a, c), bc = middle(b, c);
        const Vector3 written[12] = {a, ab, ac, ab, b, bc, ab, bc, ac, ac, bc, c};
        for (int32_t i = 0; i < 12; ++i)
            out[4 * k + i] = written[i];
    }
    return result;
}
} // namespace Nuvro::MeshBuilding
