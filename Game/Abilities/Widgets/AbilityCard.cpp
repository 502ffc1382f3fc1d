/*
 * Dresses a card for an ability: SetAbility picks the style, writes the frame and both accents,
 * and goes on to Refresh for the icon only when the ability differs from the one held. Start runs
 * the same Refresh, so an ability already assigned to the registered field gets its icon without a
 * SetAbility call.
 */
#include "Game/Abilities/Widgets/AbilityCard.h"

#include <utility>

#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::Abilities
{
namespace
{
void ShowSprite(const ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent>& sprite, const char* name)
{
    if (sprite != nullptr)
        sprite->Sprite().SetSprite(name);
}
} // namespace

AbilityCard::Style AbilityCard::StyleOf(const AbilityDefinition& ability)
{
    // The first match wins: a cast time of 1 with a use limit of 2 is timed. Zero and negative
    // values count as unset.
    if (ability.m_CastTime > 0.0f)
        return kTimedStyle;
    if (ability.m_UseLimit > 0)
        return kLimitedStyle;
    if (ability.IsStaged())
        return kStagedStyle;
    return kPlainStyle;
}

void AbilityCard::SetAbility(ScriptRuntime::Ref<AbilityDefinition> ability)
{
    if (ability != nullptr)
    {
        const Style style = StyleOf(*ability.Get());
        ShowSprite(FrameSprite, style.frame);
        ShowSprite(AccentSprite, style.accent);
        ShowSprite(SecondAccentSprite, style.accent);
    }
    if (NuvroEngine::Object::op_Equality(ability.Get(), m_Ability.Get()))
        return;
    // Stored before Refresh, which reads m_Ability. None is stored too, so the ability shown
    // before counts as new afterwards.
    m_Ability = std::move(ability);
    Refresh();
}

void AbilityCard::Refresh()
{
    if (m_Ability != nullptr && IconSprite != nullptr)
        IconSprite->Sprite().SetSprite(System::String::Utf8Of(m_Ability->m_IconName));
}
} // namespace Game::Abilities

NUVRO_SCRIPT_CLASS(Game::Abilities::AbilityCard, NuvroEngine::NovaBehaviour, "Game.Abilities.dll", "Game.Abilities", "AbilityCard")
{
    using Game::Abilities::AbilityCard;
    c.Field("FrameSprite", &AbilityCard::FrameSprite);
    c.Field("AccentSprite", &AbilityCard::AccentSprite);
    c.Field("SecondAccentSprite", &AbilityCard::SecondAccentSprite);
    c.Field("IconSprite", &AbilityCard::IconSprite);
    c.Field("ability", &AbilityCard::m_Ability);
    c.Method("SetAbility", &AbilityCard::SetAbility);
    c.Method("get_Ability", &AbilityCard::Ability);
    c.Method("Start", &AbilityCard::Start);
}
