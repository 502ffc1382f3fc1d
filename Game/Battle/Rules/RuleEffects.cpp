/*
 * Supplies do-nothing defaults for the rule effects and the switch between them and an installed
 * source. Current returns the installed object if there is one and the default object otherwise,
 * so callers need no null check on the source itself, but must expect null effects from the
 * defaults.
 */
#include "Game/Battle/Rules/RuleEffects.h"

namespace Game::Battle
{
namespace
{
RuleEffects s_NoRuleEffects;
// Not owned here: the installed object has to stay alive until another source or null is installed
// in its place.
RuleEffects* s_InstalledRuleEffects = nullptr;
} // namespace

RuleEffects::EffectRef RuleEffects::CreateHazard(ScriptRuntime::Ref<NuvroEngine::GameObject>, ScriptRuntime::Ref<ActionManager>, int32_t, float, float)
{
    return nullptr;
}

RuleEffects::EffectRef RuleEffects::CreateCurse(ScriptRuntime::Ref<ActionManager>)
{
    return nullptr;
}

RuleEffects::EffectRef RuleEffects::CreateGuard(ScriptRuntime::Ref<ActionManager>, int32_t)
{
    return nullptr;
}

RuleEffects::EffectRef RuleEffects::CreateMark(ScriptRuntime::Ref<Game::Figures::FigureStats>, ScriptRuntime::Ref<ActionManager>,
                                               ScriptRuntime::Ref<Game::Abilities::AbilityDefinition>, float)
{
    return nullptr;
}

RuleEffects::EffectRef RuleEffects::CreateLockStatus(ScriptRuntime::Ref<Game::Figures::FigureStats>, ScriptRuntime::Ref<ActionManager>, float)
{
    return nullptr;
}

bool RuleEffects::IsGuard(const Game::Abilities::StatusEffect&)
{
    return false;
}

bool RuleEffects::IsDebuffWard(const Game::Abilities::StatusEffect&)
{
    return false;
}

bool RuleEffects::IsBuffBlock(const Game::Abilities::StatusEffect&)
{
    return false;
}

RuleEffects& RuleEffects::Current()
{
    return s_InstalledRuleEffects != nullptr ? *s_InstalledRuleEffects : s_NoRuleEffects;
}

void RuleEffects::Install(RuleEffects* source)
{
    s_InstalledRuleEffects = source;
}

// Null means that the defaults are in use, which the reference from Current does not reveal.
RuleEffects* RuleEffects::Installed()
{
    return s_InstalledRuleEffects;
}
} // namespace Game::Battle
