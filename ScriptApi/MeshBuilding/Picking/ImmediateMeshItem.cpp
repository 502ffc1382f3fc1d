/*
 * Makes draw items that tie a mesh, its materials and a placing transform together, and ends them.
 * The single-material form and the temporary form both go through the material-array form, which
 * fills the three references. When an item is destroyed, its OnDestroy runs DestroyMesh, so the
 * mesh does not outlive the item.
 */
#include "ScriptApi/MeshBuilding/Picking/ImmediateMeshItem.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Nuvro::MeshBuilding
{
ImmediateMeshItem::ItemRef ImmediateMeshItem::Create(const ScriptRuntime::Ref<NuvroEngine::Mesh>& mesh, const MaterialArray& materials,
                                                     const ScriptRuntime::Ref<NuvroEngine::Transform>& transform)
{
    ItemRef item = NuvroEngine::ScriptableObject::CreateInstance<ImmediateMeshItem>();
    item->mesh = mesh;
    item->materials = materials;
    item->transform = transform;
    return item;
}

ImmediateMeshItem::ItemRef ImmediateMeshItem::Create(const ScriptRuntime::Ref<NuvroEngine::Mesh>& mesh, const ScriptRuntime::Ref<NuvroEngine::Material>& material,
                                                     const ScriptRuntime::Ref<NuvroEngine::Transform>& transform)
{
    // The array has its one slot even for a null material, so such an item has a materials array
    // of length 1 holding null, not a missing array. The renderer treats the two differently.
    MaterialArray one = ScriptRuntime::NewArray<ScriptRuntime::Ref<NuvroEngine::Material>>(1);
    (*one.Get())[0] = material;
    return Create(mesh, one, transform);
}

ImmediateMeshItem::ItemRef ImmediateMeshItem::CreateTemporary()
{
    ScriptRuntime::Ref<NuvroEngine::Mesh> fresh = ScriptRuntime::New<NuvroEngine::Mesh>();
    // The typed empty Ref selects the single-material overload; a bare nullptr would fit the array
    // overload as well.
    ItemRef item = Create(fresh, ScriptRuntime::Ref<NuvroEngine::Material>(), nullptr);
    fresh->set_name(System::String::New(kTemporaryMeshName));
    fresh->set_hideFlags(kTemporaryHideFlags);
    if (fresh->GetCachedPointer() != nullptr)
        fresh->MarkDynamic();
    item->set_hideFlags(kTemporaryHideFlags);
    return item;
}

void ImmediateMeshItem::Destroy(const ScriptRuntime::Ref<NuvroEngine::Object>& object)
{
    NuvroEngine::Object::DestroyImmediate(object.Get());
}

void ImmediateMeshItem::DestroyMesh()
{
    // The mesh field is not reset here. Engine equality also reports a destroyed mesh as null,
    // which is what stops a repeated destroy.
    if (!NuvroEngine::Object::op_Equality(mesh.Get(), nullptr))
        NuvroEngine::Object::DestroyImmediate(mesh.Get());
}
} // namespace Nuvro::MeshBuilding

NUVRO_SCRIPT_CLASS(Nuvro::MeshBuilding::ImmediateMeshItem, NuvroEngine::ScriptableObject, "Nuvro.MeshBuilding.dll", "Nuvro.MeshBuilding", "ImmediateMeshItem")
{
    using Nuvro::MeshBuilding::ImmediateMeshItem;
    c.Method(".ctor", &ImmediateMeshItem::ctor);
    c.Field("mesh", &ImmediateMeshItem::mesh);
    c.Field("materials", &ImmediateMeshItem::materials);
    c.Field("transform", &ImmediateMeshItem::transform);
    c.Method("DestroyMesh", &ImmediateMeshItem::DestroyMesh);
    c.Method("OnDestroy", &ImmediateMeshItem::OnDestroy);
}
