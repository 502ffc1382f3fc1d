// The plane generator and its pivot centring.

#include <utility>

#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/MeshBuilding/Geometry/VertexPositionEditing.h"
#include "ScriptApi/MeshBuilding/Shapes/MeshShapeGenerator.h"

namespace Nuvro::MeshBuilding
{
using NuvroEngine::Vector2;
using NuvroEngine::Vector3;

namespace
{
// Each pair of opposite axes swaps p.x and p.y. The swap mirrors the plane and so reverses its
// winding, which lets one corner order in CreatePlane serve all six facings: Forward maps u to x
// and v to y, and x cross y is +z, while Backward maps them to y and x and gives -z.
Vector3 PlanePosition(Vector2 p, Axis axis)
{
    switch (axis)
    {
    case Axis::Right:
        return Vector3{0.0f, p.x, p.y};
    case Axis::Left:
        return Vector3{0.0f, p.y, p.x};
    case Axis::Up:
        return Vector3{p.y, 0.0f, p.x};
    case Axis::Down:
        return Vector3{p.x, 0.0f, p.y};
    case Axis::Forward:
        return Vector3{p.x, p.y, 0.0f};
    case Axis::Backward:
        return Vector3{p.y, p.x, 0.0f};
    }
    return Vector3{0.0f, 0.0f, 0.0f};
}

// Puts the object at the centre of its vertexes and moves them the other way, so that
// they keep their place in the world.
void CentrePivot(EditableMesh& mesh)
{
    ArrayRef<Vector3> world = VertexPositionEditing::VerticesInWorldSpace(mesh);
    Vector3 centre{0.0f, 0.0f, 0.0f};
    for (const Vector3& point : *world.Get())
        centre = centre + point;
    centre = centre / static_cast<float>(world->Length());
    ScriptRuntime::Ref<NuvroEngine::Transform> transform = mesh.transform();
    // Must be taken before the transform moves, because afterwards position() is the centre itself
    // and the offset would be zero.
    const Vector3 offset = transform->position() - centre;
    transform->set_position(centre);
    // Moving the transform carried the vertexes along, and this brings them back. With the object
    // at the origin and the centre at (-2, -4, 0), the offset is (2, 4, 0), and a corner at (-3,
    // -6, 0) becomes (-1, -2, 0) in local space. Every corner belongs to a face, so the triangle
    // list reaches them all.
    VertexPositionEditing::TranslateVerticesInWorldSpace(mesh, mesh.mesh()->triangles(), false, nullptr, offset, 0.0f);
}
} // namespace

MeshShapeGenerator::MeshRef MeshShapeGenerator::CreatePlane(float width, float height, int32_t widthCuts, int32_t heightCuts, Axis axis, bool compactBuffers)
{
    // One entry per cell cannot hold the four corners each cell writes.
    if (compactBuffers)
        ScriptRuntime::RaiseCorlibException("System", "ArgumentException", "Compact buffers are not supported by the plane generator.");
    const int32_t a = widthCuts + 1;
    const int32_t b = heightCuts + 1;
    const int32_t cells = a * b;
    ArrayRef<Vector2> plane = ScriptRuntime::NewArray<Vector2>(4 * cells);
    ArrayRef<Vector3> positions = ScriptRuntime::NewArray<Vector3>(4 * cells);
    EditableMesh::FaceArray faces = ScriptRuntime::NewArray<ScriptRuntime::Ref<EditableFace>>(cells);
    const float su = width / static_cast<float>(a);
    const float sv = height / static_cast<float>(b);
    // The last term shifts every corner by the same amount, so the cell size is unaffected.
    // CentrePivot takes it out of the local positions, and it remains only in the object's
    // position: for width 2 and one cell, u runs from -3 to -1 and the pivot lands at -2.
    auto u = [&](int32_t k) { return su * static_cast<float>(k) - width * 0.5f - su / static_cast<float>(a); };
    auto v = [&](int32_t j) { return sv * static_cast<float>(j) - height * 0.5f - sv / static_cast<float>(b); };
    int32_t n = 0;
    for (int32_t j = 0; j < b; ++j)
        for (int32_t k = 0; k < a; ++k, n += 4)
        {
            (*plane.Get())[n] = Vector2{u(k), v(j)};
            (*plane.Get())[n + 1] = Vector2{u(k + 1), v(j)};
            (*plane.Get())[n + 2] = Vector2{u(k), v(j + 1)};
            (*plane.Get())[n + 3] = Vector2{u(k + 1), v(j + 1)};
            ArrayRef<int32_t> indexes = ScriptRuntime::NewArray<int32_t>(6);
            // Both triangles run the same way round and share the diagonal from n + 1 to n + 2.
            // The tests rely on this order for the normals.
            const int32_t corners[] = {n, n + 1, n + 2, n + 1, n + 3, n + 2};
            for (int32_t i = 0; i < 6; ++i)
                (*indexes.Get())[i] = corners[i];
            (*faces.Get())[j * a + k] = EditableFace::New(std::move(indexes));
        }
    for (int32_t i = 0; i < 4 * cells; ++i)
        (*positions.Get())[i] = PlanePosition((*plane.Get())[i], axis);
    MeshRef made = EditableMesh::CreateWithPositionsFaces(positions, faces);
    made->gameObject()->set_name(System::String::New(kPlaneName));
    CentrePivot(*made.Get());
    return made;
}
} // namespace Nuvro::MeshBuilding
