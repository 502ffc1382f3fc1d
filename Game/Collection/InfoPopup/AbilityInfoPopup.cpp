/*
 * Keeps the pop-up's ability and figure and redraws when either one changes. Set compares object
 * identity, so changes inside the same ability or figure cause no redraw.
 */
#include "Game/Collection/InfoPopup/AbilityInfoPopup.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::Abilities
{
void AbilityInfoPopup::Set(ScriptRuntime::Ref<AbilityDefinition> ability, ScriptRuntime::Ref<Game::Figures::FigureInstance> figure)
{
    if (ability.Get() == m_Ability.Get() && figure.Get() == m_Figure.Get())
        return;
    // Both are stored before Redraw, so an override already reads the new pair.
    m_Ability = std::move(ability);
    m_Figure = std::move(figure);
    Redraw();
}
} // namespace Game::Abilities

NUVRO_SCRIPT_CLASS(Game::Abilities::AbilityInfoPopup, NuvroEngine::NovaBehaviour, "Game.Abilities.dll", "Game.Abilities", "AbilityInfoPopup")
{
    using Game::Abilities::AbilityInfoPopup;
    c.Field("ability", &AbilityInfoPopup::m_Ability);
    c.Field("figure", &AbilityInfoPopup::m_Figure);
    c.Method("Set", &AbilityInfoPopup::Set);
    c.Method("get_Ability", &AbilityInfoPopup::Ability);
    c.Method("Redraw", &AbilityInfoPopup::Redraw).Virtual();
}
