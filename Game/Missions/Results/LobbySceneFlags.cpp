/*
 * Holds a single set of lobby flags that starts over from its defaults whenever the script
 * runtime's generation differs from the last access.
 */
#include "Game/Missions/Results/LobbySceneFlags.h"

#include <cstdint>

#include "Platform/ScriptRuntime/InternalCalls.h"

namespace Game::Missions
{
namespace
{
LobbySceneFlags s_Flags;
uint64_t s_Generation = 0;
} // namespace

LobbySceneFlags& LobbySceneFlags::Current()
{
    if (s_Generation != ScriptRuntime::RuntimeGeneration())
    {
        s_Flags = LobbySceneFlags{};
        s_Generation = ScriptRuntime::RuntimeGeneration();
    }
    return s_Flags;
}
} // namespace Game::Missions
