/*
 * Runs the child object that draws one further material of a world-space text. A new child is
 * wired to its owner first, because the padding is worked out from the owner's settings together
 * with the shared material. Material changes then follow one path: the shared material is stored,
 * the padding recomputed and the material handed to the renderer, and set_material and GetMaterial
 * also mark the owner for a rebuild. The mesh lasts through disabling and goes with the component.
 * A counted fallback is given back when it is replaced, on disable or on destroy, whichever comes
 * first.
 */
#include "ScriptApi/RichText/RichSubMesh.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/RichText/Materials/RichMaterialManager.h"
#include "ScriptApi/RichText/Materials/RichShaderUtilities.h"
#include "ScriptApi/RichText/RichTextBase.h"

namespace RichText
{
namespace
{
using NuvroEngine::Material;

constexpr const char* kWorldSubMeshPrefix = "Rich Sub-mesh of ";
// The clip rectangle of a material that clips nothing.
constexpr NuvroEngine::Vector4 kUnboundedClipRect{-32767.0f, -32767.0f, 32767.0f, 32767.0f};
} // namespace

ScriptRuntime::Ref<RichSubMesh> RichSubMesh::CreateSubMeshObject(RichTextBase* owner, const MaterialReference& reference)
{
    // OnEnable uses the mesh filter without a null check, so the filter has to be on the object by
    // the time this component is enabled.
    ScriptRuntime::Ref<ScriptRuntime::Array<Ref<System::Type>>> types = ScriptRuntime::NewArray<Ref<System::Type>>(3);
    (*types)[0] = NuvroEngine::TypeObjectOf<NuvroEngine::MeshRenderer>();
    (*types)[1] = NuvroEngine::TypeObjectOf<NuvroEngine::MeshFilter>();
    (*types)[2] = NuvroEngine::TypeObjectOf<RichSubMesh>();
    Ref<NuvroEngine::GameObject> child =
        ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New(kWorldSubMeshPrefix + owner->gameObject()->name()->ToUtf8()), types);
    Ref<NuvroEngine::Transform> transform = child->transform();
    transform->SetParent(owner->transform(), false);
    // With an identity local transform the child's space is the owner's space, so vertices laid
    // out for the owner need no conversion.
    transform->set_localPosition(NuvroEngine::Vector3{0, 0, 0});
    transform->set_localRotation(NuvroEngine::Quaternion{0, 0, 0, 1});
    transform->set_localScale(NuvroEngine::Vector3{1, 1, 1});
    child->set_layer(owner->gameObject()->layer());

    Ref<RichSubMesh> subMesh = child->GetComponent<RichSubMesh>();
    // Called for its effect only: it looks the filter up and keeps it in m_meshFilter.
    subMesh->meshFilter();
    subMesh->m_TextComponent = Ref<RichTextBase>(owner);
    subMesh->m_fontAsset = reference.fontAsset;
    subMesh->m_spriteAsset = reference.spriteAsset;
    subMesh->m_isDefaultMaterial = reference.isFontMaterial;
    subMesh->m_sharedMaterial = reference.material;
    // Has to follow the owner and the shared material above; with either still null the padding
    // would come out as 0.
    subMesh->m_padding = subMesh->ComputeMaterialPadding();
    subMesh->PushMaterialToRenderer();
    // An owner without a renderer is allowed; the child then keeps its own sorting values.
    if (Ref<NuvroEngine::Renderer> ownerRenderer = owner->renderer(); ownerRenderer.Get() != nullptr)
    {
        subMesh->renderer()->set_sortingLayerID(ownerRenderer->sortingLayerID());
        subMesh->renderer()->set_sortingOrder(ownerRenderer->sortingOrder());
    }
    return subMesh;
}

// The source must not be null, since its keywords and name are read. A source named "Main" gives
// "Main (Sub-mesh Instance)".
ScriptRuntime::Ref<Material> RichSubMesh::InstantiateMaterial(Ref<Material> source)
{
    Ref<Material> copy = ScriptRuntime::New<Material>(source.Get());
    copy->set_shaderKeywords(source->shaderKeywords());
    copy->set_name(System::String::New(source->name()->ToUtf8() + " (Sub-mesh Instance)"));
    return copy;
}

// Setting the material already shared, told by instance ID, changes nothing, not even the padding.
// Any other value also becomes the held instance, so a later material() returns it without
// copying.
void RichSubMesh::set_material(Ref<Material> value)
{
    if (m_sharedMaterial.Get() != nullptr && value.Get() != nullptr && m_sharedMaterial->GetInstanceID() == value->GetInstanceID())
        return;
    m_material = value;
    m_sharedMaterial = std::move(value);
    m_padding = ComputeMaterialPadding();
    MarkOwnerDirty();
    PushMaterialToRenderer();
}

// With no instance held, a source M gives a copy A. Passing A back returns A, while passing M
// again makes a copy B, because the held A is not M. The padding, the owner's mark and the push
// happen in each case.
ScriptRuntime::Ref<Material> RichSubMesh::GetMaterial(Ref<Material> source)
{
    renderer();
    if (m_material.Get() == nullptr || source.Get() == nullptr || m_material->GetInstanceID() != source->GetInstanceID())
        m_material = InstantiateMaterial(source);
    m_sharedMaterial = m_material;
    m_padding = ComputeMaterialPadding();
    MarkOwnerDirty();
    PushMaterialToRenderer();
    return m_sharedMaterial;
}

// Leaves the held instance alone and does not mark the owner, so a caller that needs new vertices
// has to ask the owner itself.
void RichSubMesh::ApplySharedMaterial(Ref<Material> value)
{
    m_sharedMaterial = std::move(value);
    m_padding = ComputeMaterialPadding();
    PushMaterialToRenderer();
}

void RichSubMesh::set_fallbackMaterial(Ref<Material> value)
{
    // Without this return, setting the same fallback twice would count two uses, and the single
    // release made later would leave one over.
    if (m_fallbackMaterial.Get() == value.Get())
        return;
    if (m_fallbackMaterial.Get() != nullptr)
        RichMaterialManager::ReleaseFallbackReference(m_fallbackMaterial);
    m_fallbackMaterial = value;
    // The value was copied into the field, not moved, because it is still needed here and in the
    // next call.
    RichMaterialManager::AddFallbackReference(value);
    ApplySharedMaterial(std::move(value));
}

float RichSubMesh::ComputeMaterialPadding()
{
    if (m_sharedMaterial.Get() == nullptr || m_TextComponent.Get() == nullptr)
        return 0.0f;
    return RichShaderUtilities::GetPadding(m_sharedMaterial.Get(), m_TextComponent->extraPadding(), m_TextComponent->isUsingBold());
}

// Takes both flags from the caller instead of the owner, so it works without an owner.
void RichSubMesh::RefreshMeshPadding(bool extraPadding, bool bold)
{
    m_padding = m_sharedMaterial.Get() != nullptr ? RichShaderUtilities::GetPadding(m_sharedMaterial.Get(), extraPadding, bold) : 0.0f;
}

ScriptRuntime::Ref<NuvroEngine::Mesh> RichSubMesh::mesh()
{
    // A mesh put in through set_mesh is returned as it is and the filter is not touched; OnEnable
    // hands it over.
    if (m_mesh.Get() == nullptr)
    {
        m_mesh = ScriptRuntime::New<NuvroEngine::Mesh>();
        m_mesh->set_hideFlags(61);
        meshFilter()->set_mesh(m_mesh.Get());
    }
    return m_mesh;
}

NuvroEngine::Renderer* RichSubMesh::renderer()
{
    if (m_renderer == nullptr)
        m_renderer = GetComponent<NuvroEngine::Renderer>();
    return m_renderer.Get();
}

NuvroEngine::MeshFilter* RichSubMesh::meshFilter()
{
    if (m_meshFilter == nullptr)
        m_meshFilter = GetComponent<NuvroEngine::MeshFilter>();
    return m_meshFilter.Get();
}

void RichSubMesh::MarkOwnerDirty()
{
    if (!enabled() || m_TextComponent.Get() == nullptr)
        return;
    m_TextComponent->set_havePropertiesChanged(true);
    m_TextComponent->FlagVerticesDirty();
}

void RichSubMesh::DestroySelf() { NuvroEngine::Object::Destroy(gameObject().Get(), 1.0f); }

void RichSubMesh::OnEnable()
{
    meshFilter()->set_sharedMesh(mesh().Get());
    // This writes to the shared material itself, not to a copy, so whatever else draws with that
    // material sees the unbounded rectangle too.
    if (m_sharedMaterial.Get() != nullptr)
        m_sharedMaterial->SetVector(RichShaderUtilities::clipRectId, kUnboundedClipRect);
}

void RichSubMesh::OnDisable()
{
    // Only the filter lets go of the mesh; m_mesh keeps it for the next OnEnable.
    meshFilter()->set_sharedMesh(nullptr);
    if (m_fallbackMaterial.Get() != nullptr)
    {
        RichMaterialManager::ReleaseFallbackReference(m_fallbackMaterial);
        // Cleared so that OnDestroy does not release the same use again, and so that setting this
        // fallback later counts it afresh.
        m_fallbackMaterial = nullptr;
    }
}

void RichSubMesh::OnDestroy()
{
    if (m_mesh.Get() != nullptr)
        NuvroEngine::Object::DestroyImmediate(m_mesh.Get());
    if (m_fallbackMaterial.Get() != nullptr)
    {
        RichMaterialManager::ReleaseFallbackReference(m_fallbackMaterial);
        m_fallbackMaterial = nullptr;
    }
}
} // namespace RichText

// The registered names are plain strings, so renaming a member in C++ does not change the name it
// is registered under.
NUVRO_SCRIPT_CLASS(RichText::RichSubMesh, NuvroEngine::NovaBehaviour, "Nuvro.RichText.dll", "RichText", "RichSubMesh")
{
    using RichText::RichSubMesh;
    c.Field("m_fontAsset", &RichSubMesh::m_fontAsset);
    c.Field("m_spriteAsset", &RichSubMesh::m_spriteAsset);
    c.Field("m_material", &RichSubMesh::m_material);
    c.Field("m_sharedMaterial", &RichSubMesh::m_sharedMaterial);
    c.Field("m_fallbackMaterial", &RichSubMesh::m_fallbackMaterial);
    c.Field("m_fallbackSourceMaterial", &RichSubMesh::m_fallbackSourceMaterial);
    c.Field("m_isDefaultMaterial", &RichSubMesh::m_isDefaultMaterial);
    c.Field("m_padding", &RichSubMesh::m_padding);
    c.Field("m_renderer", &RichSubMesh::m_renderer);
    c.Field("m_meshFilter", &RichSubMesh::m_meshFilter);
    c.Field("m_mesh", &RichSubMesh::m_mesh);
    c.Field("m_TextComponent", &RichSubMesh::m_TextComponent);
    c.Method("OnEnable", &RichSubMesh::OnEnable);
    c.Method("OnDisable", &RichSubMesh::OnDisable);
    c.Method("OnDestroy", &RichSubMesh::OnDestroy);
}
