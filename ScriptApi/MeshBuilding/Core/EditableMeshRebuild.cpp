// Writing the editable mesh's model into its object's engine mesh: positions, submesh
// triangle lists grouped by material, the mesh name, the filter's mesh and the renderer's
// materials; then the derived channels a refresh mask selects and the fitted colliders.

#include <string>
#include <typeinfo>
#include <utility>

#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Renderer.h"
#include "ScriptApi/MeshBuilding/Core/EditableMesh.h"
#include "ScriptApi/MeshBuilding/Geometry/MeshMath.h"
#include "ScriptApi/MeshBuilding/Geometry/MeshUtility.h"
#include "ScriptApi/PhysicsModule/Rigidbody.h"
#include "ScriptApi/PhysicsModule/WheelCollider.h"

namespace Nuvro::MeshBuilding
{
namespace
{
// Passes a live mesh through and raises the script null reference error for one that is missing or
// destroyed, so the refresh methods can use the result directly.
ScriptRuntime::Ref<NuvroEngine::Mesh> Required(ScriptRuntime::Ref<NuvroEngine::Mesh> mesh)
{
    if (NuvroEngine::Object::op_Equality(mesh.Get(), nullptr))
        ScriptRuntime::ThrowNullReferenceException();
    return mesh;
}
} // namespace

// Reuses the current engine mesh where there is one and makes a new one otherwise. Colours,
// normals, tangents and colliders are not written here; they are the work of Refresh, which
// callers run afterwards.
void EditableMesh::ToMesh()
{
    ScriptRuntime::Ref<NuvroEngine::Mesh> engineMesh = mesh();
    ScriptRuntime::Array<Vector3>& positions = CoreUtilityDetail::Deref(m_Positions);
    // With an equal vertex count the data is overwritten in place and channels not written here
    // keep their values. With another count the mesh is cleared first, because old triangles may
    // point at vertexes the new model no longer has.
    if (!NuvroEngine::Object::op_Equality(engineMesh.Get(), nullptr) && engineMesh->vertexCount() == positions.Length())
    {
        engineMesh->set_vertices(m_Positions);
        if (m_Uvs.Get() != nullptr)
            engineMesh->set_uv(m_Uvs);
    }
    else
    {
        if (NuvroEngine::Object::op_Equality(engineMesh.Get(), nullptr))
            engineMesh = ScriptRuntime::New<NuvroEngine::Mesh>();
        else
            engineMesh->Clear();
        engineMesh->set_vertices(m_Positions);
    }
    // Applies to both branches, so lightmap UVs have to be set again after each rebuild.
    engineMesh->set_uv2(nullptr);
    ArrayRef<ArrayRef<int32_t>> submeshIndexes;
    ArrayRef<ScriptRuntime::Ref<NuvroEngine::Material>> materials;
    // The two arrays run in parallel: submesh i is drawn with material i. The renderer must
    // therefore get this same material array at the end.
    const int32_t count = EditableFace::SubmeshesByMaterial(m_Faces, &submeshIndexes, &materials);
    // Set before the triangles are written, so that each index i in the loop names an existing
    // submesh and surplus submeshes of an earlier build are gone.
    engineMesh->set_subMeshCount(count);
    for (int32_t i = 0; i < count; ++i)
        engineMesh->SetTriangles((*submeshIndexes.Get())[i], i);
    // The name carries the owner's instance ID. MeshState reads it back to tell whether the mesh
    // belongs to this object or to another one.
    engineMesh->set_name(System::String::New(std::string(kMeshNamePrefix) + std::to_string(ownerInstanceID())));
    SetMesh(engineMesh.Get());
    ScriptRuntime::Ref<NuvroEngine::MeshRenderer> renderer = GetComponent<NuvroEngine::MeshRenderer>();
    // A missing renderer raises only here, when the mesh has already been filled and set.
    if (NuvroEngine::Object::op_Equality(renderer.Get(), nullptr))
        ScriptRuntime::ThrowNullReferenceException();
    renderer->set_materials(materials);
}

// Each bit is tested by itself, so UV | Tangents runs those two works and 0 runs none. Tangents
// come after UVs and normals, so that generated ones are made from a mesh whose other channels are
// already up to date.
void EditableMesh::Refresh(int32_t mask)
{
    if ((mask & kRefreshUV) != 0)
        RefreshUV();
    if ((mask & kRefreshColors) != 0)
        RefreshColors();
    if ((mask & kRefreshNormals) != 0)
        RefreshNormals();
    if ((mask & kRefreshTangents) != 0)
        RefreshTangents();
    if ((mask & kRefreshCollisions) != 0)
        RefreshCollisions();
}

void EditableMesh::RefreshColors()
{
    ScriptRuntime::Ref<NuvroEngine::Mesh> engineMesh = mesh();
    // Colours that are missing or of another length are replaced in the model itself, not just in
    // the engine mesh, so custom colours are lost when the vertex count changes without new
    // colours being set.
    if (m_Colors.Get() == nullptr || m_Colors->Length() != vertexCount())
        m_Colors = WhiteColors(vertexCount());
    Required(std::move(engineMesh))->set_colors(m_Colors);
}

void EditableMesh::RefreshNormals()
{
    ScriptRuntime::Ref<NuvroEngine::Mesh> engineMesh = Required(mesh());
    engineMesh->RecalculateNormals();
    ArrayRef<Vector3> normals = engineMesh->normals();
    // The engine's computed normals are fetched, adjusted in that array by the smoothing step and
    // then written back; without the last call the mesh would keep the unsmoothed ones.
    MeshUtility::SmoothNormals(*this, normals);
    engineMesh->set_normals(normals);
}

void EditableMesh::RefreshTangents()
{
    ScriptRuntime::Ref<NuvroEngine::Mesh> engineMesh = Required(mesh());
    // Stored tangents are used only when there is one for each vertex. Generated ones go straight
    // into the engine mesh and m_Tangents is left as it was, so they are generated again on the
    // next refresh.
    if (m_Tangents.Get() != nullptr && m_Tangents->Length() == vertexCount())
        engineMesh->set_tangents(m_Tangents);
    else
        MeshUtility::GenerateTangents(*engineMesh.Get());
}

void EditableMesh::RefreshCollisions()
{
    ScriptRuntime::Ref<NuvroEngine::Mesh> engineMesh = Required(mesh());
    // Comes before the early returns, so the bounds are brought up to date even if colliders are
    // kept or there are none. The fits below read these bounds.
    engineMesh->RecalculateBounds();
    if (keepColliders)
        return;
    if (NuvroEngine::Object::op_Equality(GetComponent<NuvroEngine::Collider>().Get(), nullptr))
        return;
    ScriptRuntime::Ref<NuvroEngine::GameObject> owner = gameObject();
    auto colliders = owner->GetComponents<NuvroEngine::Collider>();
    for (const ScriptRuntime::Ref<NuvroEngine::Collider>& collider : *colliders.Get())
    {
        const NuvroEngine::Collider& shape = *collider.Get();
        // Compares the exact runtime class, so a collider of a class derived from one of these is
        // left unchanged.
        const std::type_info& type = typeid(shape);
        if (type == typeid(NuvroEngine::BoxCollider))
        {
            auto& box = static_cast<NuvroEngine::BoxCollider&>(*collider.Get());
            box.set_center(engineMesh->bounds().center);
            box.set_size(engineMesh->bounds().size());
        }
        else if (type == typeid(NuvroEngine::SphereCollider))
        {
            auto& sphere = static_cast<NuvroEngine::SphereCollider&>(*collider.Get());
            sphere.set_center(engineMesh->bounds().center);
            // Extents are half sizes, so the largest one serves as a radius: extents (1, 2, 3)
            // give a sphere of radius 3.
            sphere.set_radius(MeshMath::LargestValue(engineMesh->bounds().extents));
        }
        else if (type == typeid(NuvroEngine::CapsuleCollider))
        {
            auto& capsule = static_cast<NuvroEngine::CapsuleCollider&>(*collider.Get());
            capsule.set_center(engineMesh->bounds().center);
            const Vector3 extents = engineMesh->bounds().extents;
            // Treats the capsule as standing along y: the radius comes from x and z, the height
            // from the full y size. Extents (1, 2, 3) give radius 3 and height 4.
            capsule.set_radius(MeshMath::LargestValue(Vector2{extents.x, extents.z}));
            capsule.set_height(engineMesh->bounds().size().y);
        }
        else if (type == typeid(NuvroEngine::WheelCollider))
        {
            auto& wheel = static_cast<NuvroEngine::WheelCollider&>(*collider.Get());
            wheel.set_center(engineMesh->bounds().center);
            wheel.set_radius(MeshMath::LargestValue(engineMesh->bounds().extents));
        }
        else if (type == typeid(NuvroEngine::MeshCollider))
        {
            // Always the first mesh collider: clearing and setting its mesh makes it rebuild.
            ScriptRuntime::Ref<NuvroEngine::MeshCollider> first = owner->GetComponent<NuvroEngine::MeshCollider>();
            first->set_sharedMesh(nullptr);
            first->set_sharedMesh(engineMesh.Get());
        }
    }
}
} // namespace Nuvro::MeshBuilding
