#pragma once
// A behaviour that shows the script host at work in the player: it logs its Awake, its
// Start and each Update with the update's number, moves its transform a fixed step along
// x in each Update, and its Start, a coroutine, logs once more after waiting half a second.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCoroutine.h"
#include "ScriptApi/CoreModule/EngineObjects.h"

namespace Game::Samples
{
class PlayProbe : public NuvroEngine::NovaBehaviour
{
public:
    void Awake();
    ScriptRuntime::IEnumerator Start();
    void Update();

    // How far each Update moves the transform along its own x axis.
    static constexpr float kStep = 0.01f;

    int32_t m_Updates;
};
} // namespace Game::Samples
