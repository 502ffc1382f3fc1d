#pragma once
// One tower's view in the tower carousel: its list icon and badge and its title, and the
// record with which the carousel keeps a tower, the sprite its view follows and the view
// together.

#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "Game/Tower/TowerDefinition.h"
#include "Platform/Sprite2D/Sprite.h"
#include "ScriptApi/CoreModule/Material.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"
#include "ScriptApi/RichText/RichTextBase.h"

namespace Game::Tower
{
class TowerListItem : public NuvroEngine::NovaBehaviour
{
public:
    static constexpr Sprite2D::Color kUnlockedColor{1.0f, 1.0f, 1.0f, 1.0f};
    static constexpr Sprite2D::Color kLockedColor{0.0f, 0.0f, 0.0f, 1.0f};

    // Shows the tower's icon, title and badge. The title's font material is loaded from
    // the first tower whose material path finds one and kept for every later tower.
    void SetTower(const ScriptRuntime::Ref<TowerDefinition>& tower);
    // White icons and a shown title when on, black icons and a hidden title when off.
    void SetUnlocked(bool on);

    ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> ListIconSprite;
    ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> ListBadgeSprite;
    ScriptRuntime::Ref<RichText::RichTextBase> TitleText;
    ScriptRuntime::Ref<NuvroEngine::Material> m_TitleFontMaterial;
};

class TowerListEntry : public ScriptRuntime::Object
{
public:
    void ctor(ScriptRuntime::Ref<TowerDefinition> tower, ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> anchor,
              ScriptRuntime::Ref<TowerListItem> view)
    {
        Tower = std::move(tower);
        Anchor = std::move(anchor);
        View = std::move(view);
    }

    ScriptRuntime::Ref<TowerDefinition> Tower;
    ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> Anchor;
    ScriptRuntime::Ref<TowerListItem> View;
};
} // namespace Game::Tower
