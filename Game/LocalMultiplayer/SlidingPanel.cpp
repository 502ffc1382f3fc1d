/*
 * Moves a bar between two local positions with a coroutine for each slide. Awake records both
 * positions and so has to run before the first slide. SlideIn and SlideOut stop the stored routine
 * and start another, which resets the shared elapsed and duration, calls Step once a frame until
 * the blend reaches 1, and then sets the exact end position.
 */
#include "Game/LocalMultiplayer/SlidingPanel.h"

#include <algorithm>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Coroutines.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Renderer.h"
#include "ScriptApi/CoreModule/TimeAndSystemInfo.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Game::LocalMultiplayer
{
using NuvroEngine::Vector3;

namespace
{
// Exact comparison is enough, because a finished slide assigns the stored position itself and not
// a blended value.
bool SamePlace(const Vector3& a, const Vector3& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

Vector3 Blend(const Vector3& from, const Vector3& to, float t)
{
    return Vector3{from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t, from.z + (to.z - from.z) * t};
}
} // namespace

void SlidingPanel::Awake()
{
    restPosition = transform()->localPosition();
    // The shown height is a local y of 80 or -80, not a distance from the resting place: a bar
    // resting at -200 travels 280 units to reach 80.
    shownPosition = Vector3{restPosition.x, showBelow ? -kShownHeight : kShownHeight, restPosition.z};
}

void SlidingPanel::SetRendererEnabled(bool value)
{
    ScriptRuntime::Ref<NuvroEngine::Renderer> renderer = GetComponent<NuvroEngine::Renderer>();
    if (renderer != nullptr)
        renderer->set_enabled(value);
}

// Without a renderer this is false, so a slide-in then never takes its early return, while a
// slide-out at the resting place does.
bool SlidingPanel::IsRendererEnabled()
{
    ScriptRuntime::Ref<NuvroEngine::Renderer> renderer = GetComponent<NuvroEngine::Renderer>();
    return renderer != nullptr && renderer->enabled();
}

void SlidingPanel::SlideIn(float slideDuration)
{
    // The old routine must stop first, since both routines write the same elapsed, duration and
    // position.
    if (slideRoutine.Get() != nullptr)
        StopCoroutine(slideRoutine);
    slideRoutine = StartCoroutine(SlideInRoutine(slideDuration));
}

void SlidingPanel::SlideOut(float slideDuration, float delay)
{
    if (slideRoutine.Get() != nullptr)
        StopCoroutine(slideRoutine);
    slideRoutine = StartCoroutine(SlideOutRoutine(slideDuration, delay));
}

float SlidingPanel::Step(const Vector3& from, const Vector3& to)
{
    // Capping at the duration makes x exactly 1 on the last step, so the blend is exactly 1 and
    // the caller's loop ends. The duration must be above zero for the division below.
    elapsed = std::min(elapsed + NuvroEngine::Time::unscaledDeltaTime(), duration);
    const float x = elapsed / duration;
    // A quarter of the way through, x = 0.25 gives 0.0625 * 2.5 = 0.15625.
    const float blend = x * x * (3.0f - 2.0f * x);
    transform()->set_localPosition(Blend(from, to, blend));
    return blend;
}

ScriptRuntime::IEnumerator SlidingPanel::SlideInRoutine(float slideDuration)
{
    // Both conditions matter: a bar at the shown place with its renderer off still runs the slide.
    if (SamePlace(transform()->localPosition(), shownPosition) && IsRendererEnabled())
        co_return;
    float blend = 0.0f;
    elapsed = 0.0f;
    duration = slideDuration;
    SetRendererEnabled(true);
    // A zero or negative duration skips the loop, which avoids the division in Step and leaves the
    // jump to the line after it.
    while (blend < 1.0f && duration > 0.0f)
    {
        // The slide starts from the resting place, not from where the bar is, so a bar stopped
        // midway jumps there first.
        blend = Step(restPosition, shownPosition);
        co_yield nullptr;
    }
    transform()->set_localPosition(shownPosition);
}

ScriptRuntime::IEnumerator SlidingPanel::SlideOutRoutine(float slideDuration, float delay)
{
    // The delay comes before the place check, so the bar is judged by its state once the wait is
    // over. Even a zero delay yields once.
    co_yield ScriptRuntime::New<NuvroEngine::WaitForSeconds>(delay);
    if (SamePlace(transform()->localPosition(), restPosition) && !IsRendererEnabled())
        co_return;
    float blend = 0.0f;
    elapsed = 0.0f;
    duration = slideDuration;
    while (blend < 1.0f && duration > 0.0f)
    {
        blend = Step(shownPosition, restPosition);
        co_yield nullptr;
    }
    transform()->set_localPosition(restPosition);
    // Switched off last, so the bar stays visible for the whole way back.
    SetRendererEnabled(false);
}
} // namespace Game::LocalMultiplayer

// Only showBelow is registered without the not-serialized flag; the other fields are state that
// Awake and the slides fill at run time.
NUVRO_SCRIPT_CLASS(Game::LocalMultiplayer::SlidingPanel, NuvroEngine::NovaBehaviour, "Game.LocalMultiplayer.dll", "Game.LocalMultiplayer", "SlidingPanel")
{
    using Game::LocalMultiplayer::SlidingPanel;
    c.Field("showBelow", &SlidingPanel::showBelow);
    c.Field("restPosition", &SlidingPanel::restPosition, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Field("shownPosition", &SlidingPanel::shownPosition, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Field("elapsed", &SlidingPanel::elapsed, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Field("duration", &SlidingPanel::duration, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Field("slideRoutine", &SlidingPanel::slideRoutine, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Method("Awake", &SlidingPanel::Awake);
    c.Method("SlideIn", &SlidingPanel::SlideIn);
    c.Method("SlideOut", &SlidingPanel::SlideOut);
    c.Method("SlideInRoutine", &SlidingPanel::SlideInRoutine);
    c.Method("SlideOutRoutine", &SlidingPanel::SlideOutRoutine);
}
