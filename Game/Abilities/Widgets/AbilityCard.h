#pragma once
// The small card that shows an ability's icon in a frame of the ability's style: timed,
// limited-use, staged or plain, tested in that order. The style sprites follow every
// call; the icon only a new ability.

#include "Game/Abilities/AbilityDefinition.h"
#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Abilities
{
class AbilityCard : public NuvroEngine::NovaBehaviour
{
public:
    // The frame and accent sprite names of each style.
    struct Style
    {
        const char* frame;
        const char* accent;
    };
    static constexpr Style kTimedStyle = {"card_frame_timed", "card_accent_timed"};
    static constexpr Style kLimitedStyle = {"card_frame_limited", "card_accent_limited"};
    static constexpr Style kStagedStyle = {"card_frame_staged", "card_accent_staged"};
    static constexpr Style kPlainStyle = {"card_frame_plain", "card_accent_plain"};

    static Style StyleOf(const AbilityDefinition& ability);

    // The style of a present ability; then, for a new ability, shows it. None forgets the
    // shown ability and leaves every sprite as it is.
    void SetAbility(ScriptRuntime::Ref<AbilityDefinition> ability);
    const ScriptRuntime::Ref<AbilityDefinition>& Ability() const { return m_Ability; }
    // Shows the icon of the ability set in the scene.
    void Start() { Refresh(); }

    ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> FrameSprite;
    ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> AccentSprite;
    ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> SecondAccentSprite;
    ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> IconSprite;
    ScriptRuntime::Ref<AbilityDefinition> m_Ability;

private:
    void Refresh();
};
} // namespace Game::Abilities
