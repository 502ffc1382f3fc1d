#pragma once
// A behaviour placed in content that raises its Ready flag two seconds of scaled game
// time after it starts, for other scene objects to poll.

#include "Platform/ScriptRuntime/ScriptCoroutine.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Core
{
class DelayedReadyFlag : public NuvroEngine::NovaBehaviour
{
public:
    static constexpr float kDelay = 2.0f;

    ScriptRuntime::IEnumerator Start();

    bool Ready;
};
} // namespace Game::Core
