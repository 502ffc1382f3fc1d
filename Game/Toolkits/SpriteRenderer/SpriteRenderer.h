#pragma once
// The drawing side of a sprite object: the toolkit sprite it shows and the renderer state
// the engine draws it with (enabled, material, sorting layer). Scripts reach neither the
// engine's renderer nor a toolkit sprite component yet, so this keeps that state for the
// object's owner; the owner's game object carries it, nothing draws from it yet.
// MaterialColors reads and writes a material's main colour and clones materials, through
// the engine's material calls unless a test installs its own.

#include <string>

#include "Platform/Sprite2D/Sprite.h"
#include "ScriptApi/CoreModule/Material.h"

namespace Game::Toolkits
{
class SpriteRenderer
{
public:
    Sprite2D::Sprite& Sprite() { return m_Sprite; }
    const Sprite2D::Sprite& Sprite() const { return m_Sprite; }

    bool Enabled() const { return m_Enabled; }
    void SetEnabled(bool enabled) { m_Enabled = enabled; }
    // The material the renderer draws with (its shared material).
    NuvroEngine::Material* SharedMaterial() const { return m_Material.Get(); }
    void SetMaterial(ScriptRuntime::Ref<NuvroEngine::Material> material) { m_Material = std::move(material); }
    const std::string& SortingLayerName() const { return m_SortingLayerName; }
    void SetSortingLayerName(std::string name) { m_SortingLayerName = std::move(name); }

    // For the owner's reference traversal.
    ScriptRuntime::Ref<NuvroEngine::Material>& MaterialSlot() { return m_Material; }

private:
    Sprite2D::Sprite m_Sprite;
    bool m_Enabled = true;
    ScriptRuntime::Ref<NuvroEngine::Material> m_Material;
    std::string m_SortingLayerName = "Default";
};

class MaterialColors
{
public:
    virtual ~MaterialColors() = default;
    // Whether the material has the main colour property.
    virtual bool HasColor(NuvroEngine::Material* material) = 0;
    virtual NuvroEngine::Color GetColor(NuvroEngine::Material* material) = 0;
    virtual void SetColor(NuvroEngine::Material* material, NuvroEngine::Color color) = 0;
    // A new material with the source's shader and properties.
    virtual ScriptRuntime::Ref<NuvroEngine::Material> Clone(NuvroEngine::Material* source) = 0;

    // The installed instance, else the engine's material calls.
    static MaterialColors& Current();
    // Null puts the engine's calls back; the instance stays the caller's.
    static void Install(MaterialColors* colors);
};

// Over the script API's Material and Object.Instantiate.
class EngineMaterialColors : public MaterialColors
{
public:
    bool HasColor(NuvroEngine::Material* material) override;
    NuvroEngine::Color GetColor(NuvroEngine::Material* material) override;
    void SetColor(NuvroEngine::Material* material, NuvroEngine::Color color) override;
    ScriptRuntime::Ref<NuvroEngine::Material> Clone(NuvroEngine::Material* source) override;
};
} // namespace Game::Toolkits
