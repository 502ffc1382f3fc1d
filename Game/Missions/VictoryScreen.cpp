/*
 * Keeps what a won battle hands the screen and registers the class with the script runtime, so
 * that scripts can call Show by name and reach the three kept values as fields.
 */
#include "Game/Missions/VictoryScreen.h"

#include <utility>

#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::Missions
{
void VictoryScreen::Show(ScriptRuntime::Ref<ScriptRuntime::Object> playerData, ScriptRuntime::Ref<ScriptRuntime::Object> setup, int32_t mode)
{
    m_PlayerData = std::move(playerData);
    m_Setup = std::move(setup);
    m_Mode = mode;
}
} // namespace Game::Missions

NUVRO_SCRIPT_CLASS(Game::Missions::VictoryScreen, NuvroEngine::NovaBehaviour, "Game.Missions.dll", "Game.Missions", "VictoryScreen")
{
    c.Method("Show", &Game::Missions::VictoryScreen::Show);
    c.Field("mode", &Game::Missions::VictoryScreen::m_Mode);
    // Both object references are registered as private and not serialized; mode is registered
    // without these flags.
    constexpr uint32_t kShown = ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized;
    c.Field("playerData", &Game::Missions::VictoryScreen::m_PlayerData, kShown);
    c.Field("setup", &Game::Missions::VictoryScreen::m_Setup, kShown);
}
