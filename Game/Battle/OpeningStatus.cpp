/*
 * Keeps one maker function for the whole process: a later Install replaces the earlier, and Make
 * calls whichever is current.
 */
#include "Game/Battle/OpeningStatus.h"

namespace Game::Battle
{
namespace
{
OpeningStatus::Maker s_Maker = nullptr;
} // namespace

void OpeningStatus::Install(Maker maker)
{
    s_Maker = maker;
}

ScriptRuntime::Ref<Game::Abilities::StatusEffect> OpeningStatus::Make(const ScriptRuntime::Ref<ActionManager>& side, int32_t amount)
{
    return s_Maker != nullptr ? s_Maker(side, amount) : nullptr;
}
} // namespace Game::Battle
