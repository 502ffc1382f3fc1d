/*
 * Start runs as a coroutine that yields one wait of kDelay and, once resumed, sets Ready; nothing
 * in the class lowers the flag again.
 */
#include "Game/Core/Helpers/DelayedReadyFlag.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Coroutines.h"

namespace Game::Core
{
ScriptRuntime::IEnumerator DelayedReadyFlag::Start()
{
    co_yield ScriptRuntime::New<NuvroEngine::WaitForSeconds>(kDelay);
    Ready = true;
}
} // namespace Game::Core

NUVRO_SCRIPT_CLASS(Game::Core::DelayedReadyFlag, NuvroEngine::NovaBehaviour, "Game.Core.dll", "Game.Core", "DelayedReadyFlag")
{
    c.Field("Ready", &Game::Core::DelayedReadyFlag::Ready);
    c.Method("Start", &Game::Core::DelayedReadyFlag::Start);
}
