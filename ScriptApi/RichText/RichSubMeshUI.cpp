/*
 * Runs the child graphic that draws one further material of a text on a canvas. The shared
 * material passes through the material manager's modifiers on its way to the canvas renderer, and
 * ModifyMaterial is where a stencil variant can take its place. Flagging the material pushes it at
 * once and leaves it dirty for one more push at pre-render. Vertex changes go to the owner, which
 * fills the mesh, so no geometry is built here. Stencil variants and fallbacks are counted by the
 * manager, and each one taken has to be released.
 */
#include "ScriptApi/RichText/RichSubMeshUI.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/RichText/Materials/RichMaterialManager.h"
#include "ScriptApi/RichText/Materials/RichShaderUtilities.h"
#include "ScriptApi/RichText/RichCanvasRefreshQueue.h"
#include "ScriptApi/RichText/RichTextBase.h"
#include "ScriptApi/UIModule/Canvas.h"

namespace RichText
{
namespace
{
using NuvroEngine::Material;

constexpr const char* kCanvasSubMeshPrefix = "Rich Sub-mesh UI of ";
constexpr const char* kCanvasGeometryNote = "A rich text's canvas sub-mesh builds no geometry; its owner fills its mesh.";
} // namespace

ScriptRuntime::Ref<RichSubMeshUI> RichSubMeshUI::CreateSubMeshObject(RichTextBase* owner, const MaterialReference& reference)
{
    // The canvas renderer the graphic draws through comes with the object, so it is there
    // before the sub-mesh first pushes its material.
    ScriptRuntime::Ref<ScriptRuntime::Array<Ref<System::Type>>> types = ScriptRuntime::NewArray<Ref<System::Type>>(2);
    (*types)[0] = NuvroEngine::TypeObjectOf<NuvroEngine::RectTransform>();
    (*types)[1] = NuvroEngine::TypeObjectOf<NuvroEngine::CanvasRenderer>();
    Ref<NuvroEngine::GameObject> child =
        ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New(kCanvasSubMeshPrefix + owner->gameObject()->name()->ToUtf8()), types);
    child->transform()->SetParent(owner->transform(), false);
    child->set_layer(owner->gameObject()->layer());
    ScriptRuntime::Ref<NuvroEngine::RectTransform> rect = child->GetComponent<NuvroEngine::RectTransform>();
    // Anchors from 0 to 1 with no size delta make the child cover its owner: for an owner 100 by
    // 50 the child is 100 by 50 too, and it follows later size changes.
    rect->set_anchorMin(NuvroEngine::Vector2{0, 0});
    rect->set_anchorMax(NuvroEngine::Vector2{1, 1});
    rect->set_sizeDelta(NuvroEngine::Vector2{0, 0});
    // The same rectangle with the same pivot puts both local origins at one point, so the owner's
    // vertex positions fit unchanged.
    rect->set_pivot(owner->rectTransform()->pivot());

    Ref<RichSubMeshUI> subMesh = child->AddComponent<RichSubMeshUI>();
    subMesh->canvasRenderer();
    subMesh->m_TextComponent = Ref<RichTextBase>(owner);
    subMesh->m_materialReferenceIndex = reference.slotIndex;
    subMesh->m_fontAsset = reference.fontAsset;
    subMesh->m_spriteAsset = reference.spriteAsset;
    subMesh->m_isDefaultMaterial = reference.isFontMaterial;
    subMesh->m_sharedMaterial = reference.material;
    // A separate field from m_material, which holds the sub-mesh's own instance. This one is set
    // along with the shared material here and in ApplySharedMaterial; set_material and GetMaterial
    // leave it alone.
    subMesh->m_Material = reference.material;
    // Needs the owner and the shared material set above, or it gives 0.
    subMesh->m_padding = subMesh->ComputeMaterialPadding();
    subMesh->FlagMaterialDirty();
    return subMesh;
}

// The source must not be null, as its keywords and name are read.
ScriptRuntime::Ref<Material> RichSubMeshUI::InstantiateMaterial(Ref<Material> source)
{
    Ref<Material> copy = ScriptRuntime::New<Material>(source.Get());
    copy->set_shaderKeywords(source->shaderKeywords());
    copy->set_name(System::String::New(source->name()->ToUtf8() + " (Sub-mesh Instance)"));
    return copy;
}

void RichSubMeshUI::set_material(Ref<Material> value)
{
    // The material already shared, told by instance ID, is ignored. A null on either side counts
    // as a change.
    if (m_sharedMaterial.Get() != nullptr && value.Get() != nullptr && m_sharedMaterial->GetInstanceID() == value->GetInstanceID())
        return;
    m_material = value;
    m_sharedMaterial = std::move(value);
    m_padding = ComputeMaterialPadding();
    // Does nothing while the sub-mesh is inactive, whereas the material call below pushes in
    // either state.
    FlagVerticesDirty();
    FlagMaterialDirty();
}

ScriptRuntime::Ref<Material> RichSubMeshUI::GetMaterial(Ref<Material> source)
{
    // Only the held instance itself is reused; any other source is copied on each call and the
    // copy becomes the held one.
    if (m_material.Get() == nullptr || source.Get() == nullptr || m_material->GetInstanceID() != source->GetInstanceID())
        m_material = InstantiateMaterial(source);
    m_sharedMaterial = m_material;
    m_padding = ComputeMaterialPadding();
    FlagVerticesDirty();
    FlagMaterialDirty();
    return m_sharedMaterial;
}

// Does not tell the owner, so new padding reaches the vertices only once the owner rebuilds for
// another reason.
void RichSubMeshUI::ApplySharedMaterial(Ref<Material> value)
{
    m_sharedMaterial = value;
    m_Material = std::move(value);
    m_padding = ComputeMaterialPadding();
    FlagMaterialDirty();
}

void RichSubMeshUI::set_fallbackMaterial(Ref<Material> value)
{
    // Returning early keeps one counted use per fallback held; the use of the one before is given
    // back before the new one is counted.
    if (m_fallbackMaterial.Get() == value.Get())
        return;
    if (m_fallbackMaterial.Get() != nullptr)
        RichMaterialManager::ReleaseFallbackReference(m_fallbackMaterial);
    m_fallbackMaterial = value;
    RichMaterialManager::AddFallbackReference(value);
    ApplySharedMaterial(std::move(value));
}

float RichSubMeshUI::ComputeMaterialPadding() { return ComputeMaterialPadding(m_sharedMaterial); }

// Works for a material that is not the shared one, and returns the padding without storing it.
float RichSubMeshUI::ComputeMaterialPadding(Ref<Material> material)
{
    if (material.Get() == nullptr || m_TextComponent.Get() == nullptr)
        return 0.0f;
    return RichShaderUtilities::GetPadding(material.Get(), m_TextComponent->extraPadding(), m_TextComponent->isUsingBold());
}

void RichSubMeshUI::RefreshMeshPadding(bool extraPadding, bool bold)
{
    m_padding = m_sharedMaterial.Get() != nullptr ? RichShaderUtilities::GetPadding(m_sharedMaterial.Get(), extraPadding, bold) : 0.0f;
}

// Reads back what the renderer was last given. That is the material after its modifiers, so under
// a mask it can be a stencil variant and not m_sharedMaterial.
ScriptRuntime::Ref<Material> RichSubMeshUI::GetSharedMaterial() { return canvasRenderer()->GetMaterial(0); }

// Made on first use. Unlike the world sub-mesh's, it is not handed to any component here.
ScriptRuntime::Ref<NuvroEngine::Mesh> RichSubMeshUI::mesh()
{
    if (m_mesh.Get() == nullptr)
    {
        m_mesh = ScriptRuntime::New<NuvroEngine::Mesh>();
        m_mesh->set_hideFlags(61);
    }
    return m_mesh;
}

void RichSubMeshUI::PushMaterialToRenderer()
{
    NuvroEngine::CanvasRenderer* renderer = canvasRenderer();
    // The slot count is set first because the next line fills slot 0.
    renderer->set_materialCount(1);
    renderer->SetMaterial(materialForRendering().Get(), 0);
    // The texture is read from the shared material itself, not from the modified one.
    renderer->SetTexture(mainTexture().Get());
}

// Copies the owner's pivot at once in spite of the name, which keeps the two local origins
// together after the owner's pivot changes.
void RichSubMeshUI::SetPivotDirty()
{
    if (!IsActive() || m_TextComponent.Get() == nullptr)
        return;
    rectTransform()->set_pivot(m_TextComponent->rectTransform()->pivot());
}

ScriptRuntime::Ref<NuvroEngine::Texture> RichSubMeshUI::mainTexture()
{
    if (m_sharedMaterial.Get() == nullptr)
        return nullptr;
    return m_sharedMaterial->GetTexture(RichShaderUtilities::mainTextureId);
}

ScriptRuntime::Ref<Material> RichSubMeshUI::materialForRendering() { return RichMaterialManager::ApplyMaterialModifiers(this, m_sharedMaterial); }

// Does not call the base, so the graphic's own vertex flag stays as it was and only the owner is
// asked to rebuild.
void RichSubMeshUI::FlagVerticesDirty()
{
    if (!IsActive() || m_TextComponent.Get() == nullptr)
        return;
    m_TextComponent->set_havePropertiesChanged(true);
    m_TextComponent->FlagVerticesDirty();
}

void RichSubMeshUI::FlagMaterialDirty()
{
    // Set before the push and left set by it; only Rebuild clears it, after pushing again.
    m_materialDirty = true;
    PushMaterialToRenderer();
    m_OnDirtyMaterialCallback.Invoke();
}

void RichSubMeshUI::Rebuild(NuvroEngine::UI::CanvasUpdate update)
{
    if (update != NuvroEngine::UI::CanvasUpdate::PreRender || !m_materialDirty)
        return;
    PushMaterialToRenderer();
    m_materialDirty = false;
}

void RichSubMeshUI::Cull(NuvroEngine::Rect clipRect, bool validRect)
{
    // An owner that ignores rect mask culling leaves the sub-mesh's cull state untouched, so parts
    // of one text are not culled apart from it.
    if (m_TextComponent.Get() != nullptr && m_TextComponent->ignoreRectMaskCulling())
        return;
    MaskableGraphic::Cull(clipRect, validRect);
}

ScriptRuntime::Ref<Material> RichSubMeshUI::ModifyMaterial(Material* baseMaterial)
{
    // The masks above the object are counted only when flagged; otherwise the last depth is used
    // again.
    if (m_StencilDirty)
    {
        m_StencilDepth = RichMaterialManager::ComputeStencilId(gameObject().Get());
        m_StencilDirty = false;
    }
    // Without a mask the base is used as it is. A variant held from before stays held until a new
    // one replaces it or the sub-mesh is disabled or destroyed.
    if (m_StencilDepth <= 0)
        return Ref<Material>(baseMaterial);
    // The new variant is taken before the old one is released. When both are the same material,
    // its count then never drops to zero in between.
    Ref<Material> variant = RichMaterialManager::AcquireStencilVariant(Ref<Material>(baseMaterial), m_StencilDepth);
    if (m_StencilMaterial.Get() != nullptr)
        RichMaterialManager::ReleaseStencilVariant(m_StencilMaterial);
    m_StencilMaterial = variant;
    return variant;
}

void RichSubMeshUI::RefreshStencilState()
{
    // Set before the push below, so that a stencil depth asked for during the push is counted
    // afresh.
    m_StencilDirty = true;
    FlagMaterialDirty();
}

void RichSubMeshUI::UpdateGeometry() { NuvroEngine::Debug::Log(System::String::New(kCanvasGeometryNote)); }

void RichSubMeshUI::OnEnable()
{
    m_StencilDirty = true;
    RefreshParentRectMask();
    RefreshStencilState();
}

void RichSubMeshUI::OnDisable()
{
    if (m_StencilMaterial.Get() != nullptr)
    {
        RichMaterialManager::ReleaseStencilVariant(m_StencilMaterial);
        // Cleared after the release so that OnDestroy does not give the same use back twice; the
        // fallback below is treated alike.
        m_StencilMaterial = nullptr;
    }
    if (m_fallbackMaterial.Get() != nullptr)
    {
        RichMaterialManager::ReleaseFallbackReference(m_fallbackMaterial);
        m_fallbackMaterial = nullptr;
    }
    RichCanvasRefreshQueue::RemoveFromAll(this);
    MaskableGraphic::OnDisable();
}

void RichSubMeshUI::OnTransformParentChanged()
{
    // An inactive sub-mesh can skip this, because OnEnable marks the stencil and looks for the
    // parent mask again.
    if (!IsActive())
        return;
    m_StencilDirty = true;
    RefreshParentRectMask();
    RefreshStencilState();
}

void RichSubMeshUI::OnDestroy()
{
    if (m_mesh.Get() != nullptr)
        NuvroEngine::Object::DestroyImmediate(m_mesh.Get());
    // Still held only if OnDisable has not already released it.
    if (m_StencilMaterial.Get() != nullptr)
        RichMaterialManager::ReleaseStencilVariant(m_StencilMaterial);
    if (m_fallbackMaterial.Get() != nullptr)
    {
        RichMaterialManager::ReleaseFallbackReference(m_fallbackMaterial);
        m_fallbackMaterial = nullptr;
    }
    RefreshParentRectMask();
}

} // namespace RichText

// The three lifecycle methods are registered as virtual, unlike those of the world sub-mesh.
NUVRO_SCRIPT_CLASS(RichText::RichSubMeshUI, NuvroEngine::UI::MaskableGraphic, "Nuvro.RichText.dll", "RichText", "RichSubMeshUI")
{
    using RichText::RichSubMeshUI;
    c.Field("m_fontAsset", &RichSubMeshUI::m_fontAsset);
    c.Field("m_spriteAsset", &RichSubMeshUI::m_spriteAsset);
    c.Field("m_material", &RichSubMeshUI::m_material);
    c.Field("m_sharedMaterial", &RichSubMeshUI::m_sharedMaterial);
    c.Field("m_fallbackMaterial", &RichSubMeshUI::m_fallbackMaterial);
    c.Field("m_fallbackSourceMaterial", &RichSubMeshUI::m_fallbackSourceMaterial);
    c.Field("m_isDefaultMaterial", &RichSubMeshUI::m_isDefaultMaterial);
    c.Field("m_padding", &RichSubMeshUI::m_padding);
    c.Field("m_mesh", &RichSubMeshUI::m_mesh);
    c.Field("m_TextComponent", &RichSubMeshUI::m_TextComponent);
    c.Field("m_materialDirty", &RichSubMeshUI::m_materialDirty);
    c.Field("m_materialReferenceIndex", &RichSubMeshUI::m_materialReferenceIndex);
    c.Method("OnEnable", &RichSubMeshUI::OnEnable).Virtual();
    c.Method("OnDisable", &RichSubMeshUI::OnDisable).Virtual();
    c.Method("OnDestroy", &RichSubMeshUI::OnDestroy).Virtual();
}
