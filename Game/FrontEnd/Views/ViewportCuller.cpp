/*
 * Update polls the owner's position in the map camera's viewport and sets target active or
 * inactive only when the owner crosses the visible band. Awake must run first, since it takes the
 * slot that sets how often this culler checks, from a counter that all cullers share. Each
 * finished check also stores the interval factor that decides when the next one is due.
 */
#include "Game/FrontEnd/Views/ViewportCuller.h"

#include "Game/FrontEnd/FrontEndContext.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/TimeAndSystemInfo.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Game::FrontEnd
{
using ScriptRuntime::Ref;

namespace
{
// Destroying a culler does not give its slot back; the counter only moves on in Awake or returns
// to 0 in ResetStatics.
int32_t s_NextCullerSlot = 0;
}

int32_t ViewportCuller::NextSlot()
{
    return s_NextCullerSlot;
}

// Taking 18 raises the counter to 19, which is past kLastSlot, so it becomes 2. Slots 0 and 1,
// with the shortest intervals, therefore come up once per reset.
int32_t ViewportCuller::TakeSlot(int32_t& nextSlot)
{
    const int32_t taken = nextSlot;
    ++nextSlot;
    if (nextSlot > kLastSlot)
        nextSlot = kWrapSlot;
    return taken;
}

bool ViewportCuller::CheckDue(float now, float lastCheckTime, float intervalFactor, int32_t slot)
{
    // Slot 10 waits 0.16 s near the view and 0.64 s far from it. Slot 0 waits for nothing but a
    // later time, as the comparison is strict.
    return now - lastCheckTime > intervalFactor * (static_cast<float>(slot) * kSlotSeconds);
}

void ViewportCuller::ResetStatics()
{
    s_NextCullerSlot = 0;
}

float ViewportCuller::IntervalFactorFor(NuvroEngine::Vector3 point, NuvroEngine::Vector2 range)
{
    // The default band of -0.2 to 1.2 gives far limits of -1.2 and 7.2. Scaling widens the band
    // only while its lower end is negative and its upper end positive.
    const float low = kFarBand * range.x;
    const float high = kFarBand * range.y;
    const bool far = point.x < low || point.x > high || point.y < low || point.y > high;
    return far ? kFarFactor : 1.0f;
}

bool ViewportCuller::IsInside(NuvroEngine::Vector3 point, NuvroEngine::Vector2 range)
{
    return point.x >= range.x && point.x <= range.y && point.y >= range.x && point.y <= range.y;
}

void ViewportCuller::ctor()
{
    // The viewport itself runs from 0 to 1, so the extra 0.2 on each side lets the target come on
    // before its owner reaches the screen edge.
    viewportRange = NuvroEngine::Vector2{-0.2f, 1.2f};
    intervalFactor = 1.0f;
}

void ViewportCuller::Awake()
{
    slot = TakeSlot(s_NextCullerSlot);
}

// A null answer is not kept, so the lookup is repeated on the next call until a map camera exists.
Ref<NuvroEngine::Camera> ViewportCuller::ViewCamera()
{
    if (viewCamera == nullptr)
        viewCamera = IFrontEndContext::Current().MapCamera();
    return viewCamera;
}

void ViewportCuller::Update()
{
    const float now = NuvroEngine::Time::time();
    if (!CheckDue(now, lastCheckTime, intervalFactor, slot))
        return;
    Ref<NuvroEngine::Camera> camera = ViewCamera();
    // Outside the district map there is no map camera to measure against.
    if (camera == nullptr)
        return;
    // Stamped only once a camera is found; without one the check stays due and is tried again on
    // the next frame.
    lastCheckTime = now;
    const NuvroEngine::Vector3 point = camera->WorldToViewportPoint(transform()->position());
    intervalFactor = IntervalFactorFor(point, viewportRange);
    const bool inside = IsInside(point, viewportRange);
    if (inside && hidden)
    {
        hidden = false;
        if (target != nullptr)
            target->SetActive(true);
    }
    else if (!inside && !hidden)
    {
        hidden = true;
        if (target != nullptr)
            target->SetActive(false);
    }
    if (target == nullptr)
        return;
    // Takes over the target's real state, which other code may have changed. If it was switched on
    // while outside, this check only clears hidden, and the next check outside switches it off
    // again.
    if (target->activeSelf())
        hidden = false;
    else
        hidden = true;
}
} // namespace Game::FrontEnd

NUVRO_SCRIPT_CLASS(Game::FrontEnd::ViewportCuller, NuvroEngine::NovaBehaviour, "Game.FrontEnd.dll", "Game.FrontEnd", "ViewportCuller")
{
    using Game::FrontEnd::ViewportCuller;
    c.Field("viewportRange", &ViewportCuller::viewportRange);
    c.Field("slot", &ViewportCuller::slot);
    c.Field("hidden", &ViewportCuller::hidden);
    c.Field("lastCheckTime", &ViewportCuller::lastCheckTime);
    c.Field("intervalFactor", &ViewportCuller::intervalFactor);
    c.Field("target", &ViewportCuller::target);
    c.Field("viewCamera", &ViewportCuller::viewCamera);
    c.Method("ctor", &ViewportCuller::ctor);
    c.Method("Awake", &ViewportCuller::Awake);
    c.Method("Update", &ViewportCuller::Update);
    c.Method("get_ViewCamera", &ViewportCuller::ViewCamera);
}
