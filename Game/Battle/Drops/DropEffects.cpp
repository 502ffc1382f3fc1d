/*
 * Provides the one shared source of drop statuses, falling back to a built-in default so callers
 * of Current need no null check.
 */
#include "Game/Battle/Drops/DropEffects.h"

#include <string>

#include "ScriptApi/CoreModule/Debug.h"

namespace Game::Battle
{
namespace
{
DropEffects s_NoDropEffects;
// Not owned: the source must stay alive until Install replaces it or clears it with null, since
// Current dereferences it.
DropEffects* s_InstalledDropEffects = nullptr;
} // namespace

ScriptRuntime::Ref<Game::Abilities::StatusEffect> DropEffects::CreateStatus(const DropStatusRequest& request)
{
    NuvroEngine::Debug::LogError(System::String::New(std::string(kNoStatusText) + std::to_string(request.dropType)));
    return nullptr;
}

float DropEffects::StatusResistance(const Game::Figures::FigureStats&)
{
    return 0.0f;
}

DropEffects& DropEffects::Current()
{
    return s_InstalledDropEffects != nullptr ? *s_InstalledDropEffects : s_NoDropEffects;
}

void DropEffects::Install(DropEffects* source)
{
    s_InstalledDropEffects = source;
}

DropEffects* DropEffects::Installed()
{
    return s_InstalledDropEffects;
}
} // namespace Game::Battle
