/*
 * Makes the event hub on the first Current call and shares it with later callers until
 * ResetStatics clears the holder.
 */
#include "Game/Core/Services/GameEvents.h"

#include "Platform/ScriptRuntime/RunObject.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::Core
{
namespace
{
ScriptRuntime::RunObject<GameEvents> s_CurrentGameEvents;
}

ScriptRuntime::Ref<GameEvents> GameEvents::Current()
{
    return s_CurrentGameEvents.GetOrMake([] { return ScriptRuntime::New<GameEvents>(); });
}

void GameEvents::ResetStatics()
{
    // The next Current call makes a new hub, so the old bonus count is not carried over.
    s_CurrentGameEvents.Clear();
}
} // namespace Game::Core

NUVRO_SCRIPT_CLASS(Game::Core::GameEvents, ScriptRuntime::Object, "Game.Core.dll", "Game.Core", "GameEvents")
{
    c.Method("get_Current", &Game::Core::GameEvents::Current);
}
