#pragma once
// An interface bar that slides between its resting place (where the scene puts it) and a
// shown place 80 units above or below, with a smooth start and stop (x * x * (3 - 2x)) in
// unscaled time, so a paused game still slides; a slide-out's delay waits in scaled time.
// The renderer is on while the bar is out and off once it is back. One slide runs at a
// time: a new one stops the old.

#include "Platform/ScriptRuntime/ScriptCoroutine.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::LocalMultiplayer
{
class SlidingPanel : public NuvroEngine::NovaBehaviour
{
public:
    static constexpr float kShownHeight = 80.0f;

    void Awake();
    void SlideIn(float slideDuration);
    void SlideOut(float slideDuration, float delay);

    ScriptRuntime::IEnumerator SlideInRoutine(float slideDuration);
    ScriptRuntime::IEnumerator SlideOutRoutine(float slideDuration, float delay);

    bool showBelow;
    NuvroEngine::Vector3 restPosition;
    NuvroEngine::Vector3 shownPosition;
    float elapsed;
    float duration;
    ScriptRuntime::Ref<NuvroEngine::Coroutine> slideRoutine;

private:
    void SetRendererEnabled(bool value);
    bool IsRendererEnabled();
    // One frame's step of the running slide from one place to the other; the blend factor.
    float Step(const NuvroEngine::Vector3& from, const NuvroEngine::Vector3& to);
};
} // namespace Game::LocalMultiplayer
