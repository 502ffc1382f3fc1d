/*
 * Counts each call of Show before passing it on to VictoryScreen, so a test can tell a repeated
 * showing from a single one; the arguments are moved along unchanged.
 */
#include "Game/Missions/TestVictoryScreen.h"

#include <utility>

#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::Missions
{
void TestVictoryScreen::Show(ScriptRuntime::Ref<ScriptRuntime::Object> playerData, ScriptRuntime::Ref<ScriptRuntime::Object> setup, int32_t mode)
{
    ++m_ShowCount;
    VictoryScreen::Show(std::move(playerData), std::move(setup), mode);
}
} // namespace Game::Missions

NUVRO_SCRIPT_CLASS(Game::Missions::TestVictoryScreen, Game::Missions::VictoryScreen, "Game.Missions.dll", "Game.Missions", "TestVictoryScreen") {}
