#pragma once
// A child graphic that draws the part of a canvas text that uses one further material (a
// fallback font's atlas, a sprite sheet). Its owner fills its mesh and sets its materials;
// it owns the mesh and the material instance it makes, takes part in the material
// manager's counting of fallback and stencil materials, and hands every geometry change
// to its owner, since it never builds geometry itself.

#include <cstdint>

#include "ScriptApi/CoreModule/Material.h"
#include "ScriptApi/CoreModule/Mesh.h"
#include "ScriptApi/RichText/Fonts/RichFontAsset.h"
#include "ScriptApi/RichText/Materials/MaterialReference.h"
#include "ScriptApi/RichText/Sprites/RichSpriteAsset.h"
#include "ScriptApi/UI/MaskableGraphic.h"

namespace RichText
{
class RichTextBase;

class RichSubMeshUI : public NuvroEngine::UI::MaskableGraphic
{
public:
    template<typename T>
    using Ref = ScriptRuntime::Ref<T>;

    // A child object of the owner's with a rect transform filling the owner's and this
    // component, drawing the reference's material.
    static Ref<RichSubMeshUI> CreateSubMeshObject(RichTextBase* owner, const MaterialReference& reference);
    // A copy of the source with its keywords, named after it with " (Sub-mesh Instance)".
    static Ref<NuvroEngine::Material> InstantiateMaterial(Ref<NuvroEngine::Material> source);

    Ref<RichFontAsset> fontAsset() const { return m_fontAsset; }
    void set_fontAsset(Ref<RichFontAsset> value) { m_fontAsset = std::move(value); }
    Ref<RichSpriteAsset> spriteAsset() const { return m_spriteAsset; }
    void set_spriteAsset(Ref<RichSpriteAsset> value) { m_spriteAsset = std::move(value); }
    Ref<NuvroEngine::Material> fallbackSourceMaterial() const { return m_fallbackSourceMaterial; }
    void set_fallbackSourceMaterial(Ref<NuvroEngine::Material> value) { m_fallbackSourceMaterial = std::move(value); }
    bool isDefaultMaterial() const { return m_isDefaultMaterial; }
    void set_isDefaultMaterial(bool value) { m_isDefaultMaterial = value; }
    float padding() const { return m_padding; }
    void set_padding(float value) { m_padding = value; }
    RichTextBase* textComponent() const { return m_TextComponent.Get(); }
    bool isMaterialDirty() const { return m_materialDirty; }

    // The held instance when it is the source itself, else a new instance of the source
    // (on every call), which becomes the shared material.
    Ref<NuvroEngine::Material> material() override { return GetMaterial(m_sharedMaterial); }
    void set_material(Ref<NuvroEngine::Material> value) override;
    Ref<NuvroEngine::Material> GetMaterial(Ref<NuvroEngine::Material> source);
    Ref<NuvroEngine::Material> sharedMaterial() const { return m_sharedMaterial; }
    void set_sharedMaterial(Ref<NuvroEngine::Material> value) { ApplySharedMaterial(std::move(value)); }
    void ApplySharedMaterial(Ref<NuvroEngine::Material> value);
    // Counted with the material manager; the one held before is released.
    Ref<NuvroEngine::Material> fallbackMaterial() const { return m_fallbackMaterial; }
    void set_fallbackMaterial(Ref<NuvroEngine::Material> value);

    float ComputeMaterialPadding();
    float ComputeMaterialPadding(Ref<NuvroEngine::Material> material);
    void RefreshMeshPadding(bool extraPadding, bool bold);
    Ref<NuvroEngine::Material> GetSharedMaterial();
    // Made on first use, hidden and kept out of saves and unloading.
    Ref<NuvroEngine::Mesh> mesh();
    void set_mesh(Ref<NuvroEngine::Mesh> value) { m_mesh = std::move(value); }
    // One material slot with the material the masks make of the shared one, and its texture.
    void PushMaterialToRenderer();
    void SetPivotDirty();

    Ref<NuvroEngine::Texture> mainTexture() override;
    Ref<NuvroEngine::Material> materialForRendering() override;
    // The owner rebuilds the geometry: it is told, this graphic never is.
    void FlagVerticesDirty() override;
    // Pushes the material at once and again at the next pre-render rebuild.
    void FlagMaterialDirty() override;
    void Rebuild(NuvroEngine::UI::CanvasUpdate update) override;
    void Cull(NuvroEngine::Rect clipRect, bool validRect) override;
    // The stencil variant for the masks above (counted again when asked); stencil 0 keeps
    // the base material and whatever variant is held.
    Ref<NuvroEngine::Material> ModifyMaterial(NuvroEngine::Material* baseMaterial) override;
    void RefreshStencilState() override;
    void UpdateGeometry() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnTransformParentChanged() override;
    void OnDestroy() override;


    Ref<RichFontAsset> m_fontAsset;
    Ref<RichSpriteAsset> m_spriteAsset;
    Ref<NuvroEngine::Material> m_material;
    Ref<NuvroEngine::Material> m_sharedMaterial;
    Ref<NuvroEngine::Material> m_fallbackMaterial;
    Ref<NuvroEngine::Material> m_fallbackSourceMaterial;
    bool m_isDefaultMaterial;
    float m_padding;
    Ref<NuvroEngine::Mesh> m_mesh;
    Ref<RichTextBase> m_TextComponent;
    bool m_materialDirty;
    int32_t m_materialReferenceIndex;
};
} // namespace RichText
