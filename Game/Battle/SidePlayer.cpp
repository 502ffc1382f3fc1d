/*
 * Keeps one maker function for the whole process and sends each request for a side player through
 * it, so callers need not know the concrete player kinds.
 */
#include "Game/Battle/SidePlayer.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::Battle
{
namespace
{
SidePlayer::Maker s_SidePlayerMaker = nullptr;
}

void SidePlayer::InstallMaker(Maker maker)
{
    s_SidePlayerMaker = maker;
}

ScriptRuntime::Ref<SidePlayer> SidePlayer::AddTo(NuvroEngine::GameObject& side, int32_t setupMode)
{
    if (s_SidePlayerMaker == nullptr)
        return nullptr;
    return s_SidePlayerMaker(side, setupMode);
}
} // namespace Game::Battle

NUVRO_SCRIPT_CLASS(Game::Battle::SidePlayer, NuvroEngine::NovaBehaviour, "Game.Battle.dll", "Game.Battle", "SidePlayer")
{
    using Game::Battle::SidePlayer;
    // Virtual, so a derived player can supply its own seed.
    c.Method("get_SharedSeed", &SidePlayer::SharedSeed).Virtual();
}
