#pragma once
// A card of a side's figure roster: the figure record it shows, with its portrait, its
// health as a number coloured from red through yellow to green, the type badge against an
// opposing type, the lock shown while the figure cannot come in, the badge of the skin it
// wears, and the opacity, position and tint the roster's layout gives it. The
// card follows the record's changes. The heal item is dropped onto the card of the first
// side's active figure.

#include <cstdint>

#include "Game/Figures/FigureInstance.h"
#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/RichText/RichTextBase.h"

namespace Game::Battle
{
class ActionManager;

class RosterCard : public NuvroEngine::NovaBehaviour
{
public:
    // The card's lower-left and upper-right corners in its own space.
    static constexpr NuvroEngine::Vector3 kCornerMin{-28.0f, -31.0f, 0.0f};
    static constexpr NuvroEngine::Vector3 kCornerMax{31.0f, 29.0f, 0.0f};
    static constexpr NuvroEngine::Color kFullHealthColour{0.0f, 1.0f, 0.0f, 1.0f};
    static constexpr NuvroEngine::Color kNoHealthColour{1.0f, 0.0f, 0.0f, 1.0f};
    static constexpr NuvroEngine::Color kLowHealthColour{1.0f, 0.92156863f, 0.015686275f, 1.0f};
    // A defeated figure's portrait is this much darker than the tint.
    static constexpr float kDefeatedShade = 0.65f;
    static constexpr int32_t kTypeCount = 6;
    static constexpr const char* kNextTypeBadgeSprite = "TypeBadgeStrong";
    static constexpr const char* kPreviousTypeBadgeSprite = "TypeBadgeWeak";
    // In tower battles of this entry kind every figure off the field shows the lock.
    static constexpr int32_t kBenchLockedTowerKind = 6;

    void ctor();
    void OnDestroy();

    const ScriptRuntime::Ref<Game::Figures::FigureStats>& Stats() const { return m_Stats; }
    void set_Stats(ScriptRuntime::Ref<Game::Figures::FigureStats> stats) { m_Stats = std::move(stats); }
    const ScriptRuntime::Ref<Game::Figures::FigureStats>& Figure() const { return m_Stats; }

    // Shows the record and follows its changes; nothing when it is the one shown.
    void SetFigure(ScriptRuntime::Ref<Game::Figures::FigureStats> record);
    // Redraws the health number, the portrait's grey, the lock indicator and the skin
    // badge from the record.
    void Refresh();
    // A status came or went on the side's action manager.
    void OnStatusChanged(ScriptRuntime::Ref<Game::Abilities::StatusEffect> status);
    NuvroEngine::Color Tint() const { return m_Tint; }
    void SetTint(NuvroEngine::Color tint);
    float Alpha() const { return m_Alpha; }
    // The card's opacity, within [0, 1]: at 0 the card goes inactive with its scale root
    // back at full size, above 0 it is active again.
    void SetAlpha(float value);
    // The card's own transform, found once (a component keeps its transform while it
    // lives) and again should it be gone; the roster places the card through it every frame.
    NuvroEngine::Transform& OwnTransform();
    // The card's game object, found once in the same way; its opacity switches it on and off.
    NuvroEngine::GameObject& OwnObject();
    // Gives the card's own transform the scale s in x and y, its depth kept; nothing when
    // it has that scale. Only the roster's layout scales a card's own transform, so the
    // card keeps the scale it last gave (read once from the transform) instead of asking
    // the engine for it in every layout.
    void ScaleTo(float s);
    NuvroEngine::Vector3 LayoutPosition() const { return m_LayoutPosition; }
    void set_LayoutPosition(NuvroEngine::Vector3 value) { m_LayoutPosition = value; }
    // The corners in the roster's space (the card's parent).
    NuvroEngine::Vector3 CornerMin();
    NuvroEngine::Vector3 CornerMax();
    // The badge against the opposing type: the strong one when the figure's type comes just
    // before it in the cycle of six, the weak one when just after, none otherwise.
    void ShowTypeBadge(int32_t opposingType);

    // The health label's colour at a share of full health.
    static NuvroEngine::Color HealthColour(float fraction);

    ScriptRuntime::Ref<NuvroEngine::Transform> m_ScaleRoot;
    ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> m_Portrait;
    ScriptRuntime::Ref<RichText::RichTextBase> m_HealthLabel;
    ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> m_TypeBadge;
    ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> m_LockIndicator;
    // The touch area and its behaviour, switched on by the roster while it is expanded.
    ScriptRuntime::Ref<Sprite2DToolkit::UIItemComponent> m_TouchItem;
    ScriptRuntime::Ref<NuvroEngine::Behaviour> m_TouchBehaviour;
    ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> m_SkinBadge;
    ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> m_SkinBadgeFrame;
    // The action manager of the shown figure's side, whose statuses the lock follows.
    ScriptRuntime::Ref<ActionManager> m_SideActions;
    float m_Alpha;
    NuvroEngine::Vector3 m_LayoutPosition;
    ScriptRuntime::Ref<Game::Figures::FigureStats> m_Stats;
    NuvroEngine::Color m_Tint;
    ScriptRuntime::Ref<NuvroEngine::Transform> m_OwnTransform;
    ScriptRuntime::Ref<NuvroEngine::GameObject> m_OwnObject;
    NuvroEngine::Vector3 m_OwnScale;
    bool m_OwnScaleKnown;

private:
    NuvroEngine::Vector3 CornerInRoster(NuvroEngine::Vector3 corner);
    bool ShowsLock() const;
    void RefreshSkinBadge(float grey);
    void FollowSide(bool follow);
};

// The heal item's second drop target: a drop there uses up an item without a heal.
class HealItemDropTarget : public NuvroEngine::NovaBehaviour
{
};
} // namespace Game::Battle
