#pragma once
// One card of the ability arrangement screen: an ability of a figure with its icon, a
// frame of the ability's family and an effect preview at the position the card stands
// for. A copy placed in a slot colours its preview by whether the new position is above
// or below the one the ability had before. Greyed and untouchable while not interactable.

#include <cstdint>

#include "Game/Abilities/AbilityDefinition.h"
#include "Game/Abilities/AbilityEffectPreview.h"
#include "Game/Figures/FigureInstance.h"
#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Abilities
{
class ArrangementAbilityCard : public NuvroEngine::NovaBehaviour
{
public:
    // A frame family's base sprite name and the suffix of its unlocked look.
    struct FrameFamily
    {
        const char* frame;
        const char* unlockedSuffix;
    };
    static constexpr FrameFamily kTimedFrame{"CardFrameTimed", "_Lit"};
    static constexpr FrameFamily kChargedFrame{"CardFrameCharged", "_Gold"};
    static constexpr FrameFamily kStagedFrame{"CardFrameStaged", "_Lit"};
    static constexpr FrameFamily kPlainFrame{"CardFramePlain", "_Gold"};
    static const NuvroEngine::Color kGreyedColour;

    static FrameFamily FamilyOf(const AbilityDefinition& ability);

    void ctor();
    void OnDestroy();

    // Nothing when both are the ones shown; shows the ability with its owner, or the
    // empty card without either, and follows the owner's changes.
    void SetAbility(ScriptRuntime::Ref<Game::Figures::FigureStats> owner, ScriptRuntime::Ref<AbilityDefinition> definition);
    void SetDefinition(ScriptRuntime::Ref<AbilityDefinition> definition) { SetAbility(m_Owner, std::move(definition)); }
    void RefreshLook();
    // Also the handler of the owner's change event.
    void RefreshPreview();
    void SetInteractable(bool value);
    // Whether the owner has unlocked the ability; false without either.
    bool IsUnlocked();

    const ScriptRuntime::Ref<Game::Figures::FigureStats>& Owner() const { return m_Owner; }
    const ScriptRuntime::Ref<AbilityDefinition>& Definition() const { return m_Definition; }
    bool Interactable() const { return m_Interactable; }
    int32_t PreviousPosition() const { return m_PreviousPosition; }
    void set_PreviousPosition(int32_t value) { m_PreviousPosition = value; }
    int32_t Position() const { return m_Position; }
    void set_Position(int32_t value) { m_Position = value; }

    ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> FrameSprite;
    ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> IconSprite;
    ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> EmptyMarker;
    ScriptRuntime::Ref<Sprite2DToolkit::UIItemComponent> TouchItem;
    ScriptRuntime::Ref<AbilityEffectPreview> Preview;
    ScriptRuntime::Ref<NuvroEngine::Behaviour> HitArea;
    NuvroEngine::Color EqualColour;
    NuvroEngine::Color RaisedPositionColour;
    NuvroEngine::Color LoweredPositionColour;
    ScriptRuntime::Ref<Game::Figures::FigureStats> m_Owner;
    ScriptRuntime::Ref<AbilityDefinition> m_Definition;
    bool m_Interactable;
    bool IsSlotCard;
    int32_t m_PreviousPosition;
    int32_t m_Position;

private:
    void Watch(bool watch);
    void ColourPreview(NuvroEngine::Color colour);
};
} // namespace Game::Abilities
