#pragma once
// A child behaviour that draws the part of a world-space text that uses one further
// material, through a mesh renderer and mesh filter of its own object. Its owner fills its
// mesh and sets its materials; it owns the mesh and the material instance it makes, takes
// part in the material manager's counting of fallback materials, and marks its owner for
// a rebuild when its material changes.

#include <cstdint>

#include "ScriptApi/CoreModule/Material.h"
#include "ScriptApi/CoreModule/Mesh.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"
#include "ScriptApi/CoreModule/Renderer.h"
#include "ScriptApi/RichText/Fonts/RichFontAsset.h"
#include "ScriptApi/RichText/Materials/MaterialReference.h"
#include "ScriptApi/RichText/Sprites/RichSpriteAsset.h"

namespace RichText
{
class RichTextBase;

class RichSubMesh : public NuvroEngine::NovaBehaviour
{
public:
    template<typename T>
    using Ref = ScriptRuntime::Ref<T>;

    // A child object of the owner's at its origin, on its layer, with a mesh renderer, a
    // mesh filter and this component, drawing the reference's material in the owner's
    // sorting layer and order.
    static Ref<RichSubMesh> CreateSubMeshObject(RichTextBase* owner, const MaterialReference& reference);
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

    // The held instance when it is the source itself, else a new instance of the source
    // (on every call), which becomes the shared material.
    Ref<NuvroEngine::Material> material() { return GetMaterial(m_sharedMaterial); }
    void set_material(Ref<NuvroEngine::Material> value);
    Ref<NuvroEngine::Material> GetMaterial(Ref<NuvroEngine::Material> source);
    Ref<NuvroEngine::Material> sharedMaterial() const { return m_sharedMaterial; }
    void set_sharedMaterial(Ref<NuvroEngine::Material> value) { ApplySharedMaterial(std::move(value)); }
    void ApplySharedMaterial(Ref<NuvroEngine::Material> value);
    // Counted with the material manager; the one held before is released.
    Ref<NuvroEngine::Material> fallbackMaterial() const { return m_fallbackMaterial; }
    void set_fallbackMaterial(Ref<NuvroEngine::Material> value);

    float ComputeMaterialPadding();
    void RefreshMeshPadding(bool extraPadding, bool bold);
    Ref<NuvroEngine::Material> GetSharedMaterial() { return renderer()->sharedMaterial(); }
    // Made on first use, hidden and kept out of saves and unloading, and given to the filter.
    Ref<NuvroEngine::Mesh> mesh();
    void set_mesh(Ref<NuvroEngine::Mesh> value) { m_mesh = std::move(value); }
    NuvroEngine::Renderer* renderer();
    NuvroEngine::MeshFilter* meshFilter();
    void PushMaterialToRenderer() { renderer()->set_sharedMaterial(m_sharedMaterial.Get()); }
    // While enabled: the owner's properties changed and its vertices are dirty.
    void MarkOwnerDirty();
    // The child object goes a second later.
    void DestroySelf();

    void OnEnable();
    void OnDisable();
    void OnDestroy();

    Ref<RichFontAsset> m_fontAsset;
    Ref<RichSpriteAsset> m_spriteAsset;
    Ref<NuvroEngine::Material> m_material;
    Ref<NuvroEngine::Material> m_sharedMaterial;
    Ref<NuvroEngine::Material> m_fallbackMaterial;
    Ref<NuvroEngine::Material> m_fallbackSourceMaterial;
    bool m_isDefaultMaterial;
    float m_padding;
    Ref<NuvroEngine::Renderer> m_renderer;
    Ref<NuvroEngine::MeshFilter> m_meshFilter;
    Ref<NuvroEngine::Mesh> m_mesh;
    Ref<RichTextBase> m_TextComponent;
};
} // namespace RichText
