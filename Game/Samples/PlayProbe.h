#pragma once
// A behaviour that shows the script host at work in the player: it logs its Awake, its
// Start and each Update with the update's number, moves its transform a fixed step along
// x in each Update, and its Start, a coroutine, logs once more after waiting half a second.
// In the first Update at or after kBendTime seconds it sets the float parameter "Bend" of
// the animator of the game object named "Figure" (when there is one) to 1, which bends
// the figure, and logs that it did.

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
    void BendTheFigure();

    // How far each Update moves the transform along its own x axis.
    static constexpr float kStep = 0.01f;
    // When the figure is bent, in seconds of the engine's time.
    static constexpr float kBendTime = 1.0f;

    int32_t m_Updates;
    bool m_BendSet;
};
} // namespace Game::Samples
