/*
 * Places a trail under one finger, or sweeps it along a finished swipe, using the game camera to
 * turn screen points into world points on the plane z = 0. Update looks the finger up by its id
 * among the current touches and moves the object there; when that touch ends, a coroutine waits
 * out the trail's time and releases the object to the pool. ShowSwipe tweens the object instead
 * and does not release it. Both do nothing while touch trails are switched off.
 */
#include "Game/FrontEnd/Input/SwipeTrail.h"

#include "Game/Core/Services/ObjectPool.h"
#include "Game/Core/Ui/GameCamera.h"
#include "Game/FrontEnd/Input/GroundPlaneInput.h"
#include "Game/FrontEnd/Input/TouchTrailSetting.h"
#include "Game/Toolkits/Tween/TweenHost.h"
#include "Game/Toolkits/Tween/TweenShortcuts.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Coroutines.h"
#include "ScriptApi/CoreModule/YieldInstructions.h"

namespace Game::FrontEnd
{
using NuvroEngine::Vector3;

namespace
{
// The world point under a screen point, on the plane z = 0; false without a game camera.
bool TrailPointAt(float x, float y, Vector3& point)
{
    ScriptRuntime::Ref<Game::Core::GameCamera> camera = Game::Core::GameCamera::Instance();
    if (camera == nullptr)
        return false;
    point = camera->ScreenToWorld(x, y, 0.0f);
    point.z = 0.0f;
    return true;
}
} // namespace

void SwipeTrail::ctor()
{
    m_Following = true;
    m_FingerId = -1;
}

float SwipeTrail::TrailTime() const
{
    // Without a renderer the time is 0, so the return to the pool waits for no trail.
    return m_Trail != nullptr ? m_Trail->time() : 0.0f;
}

void SwipeTrail::Update()
{
    if (!TouchTrailSetting::TrailsShown() || m_FingerId == -1)
        return;
    GroundPlaneInput& input = GroundPlaneInput::Installed();
    NuvroEngine::Touch touch{};
    bool found = false;
    for (int32_t i = 0, count = input.TouchCount(); i < count && !found; ++i)
    {
        const NuvroEngine::Touch candidate = input.GetTouch(i);
        if (candidate.m_FingerId == m_FingerId)
        {
            touch = candidate;
            found = true;
        }
    }
    // A finger missing from this frame's touches leaves the trail where it is, still assigned to
    // that finger.
    if (!found)
        return;
    const NuvroEngine::TouchPhase phase = touch.m_Phase;
    if ((phase == NuvroEngine::TouchPhase::Moved || phase == NuvroEngine::TouchPhase::Stationary) && m_Following)
    {
        Vector3 point;
        if (TrailPointAt(touch.m_Position.x, touch.m_Position.y, point))
            transform()->set_position(point);
    }
    else if (phase == NuvroEngine::TouchPhase::Ended || phase == NuvroEngine::TouchPhase::Canceled)
    {
        m_Following = false;
        // Dropping the finger makes the next Update return early, so the coroutine starts once per
        // lift.
        m_FingerId = -1;
        StartCoroutine(ReturnAfterTrail());
    }
}

ScriptRuntime::IEnumerator SwipeTrail::ReturnAfterTrail()
{
    co_yield ScriptRuntime::New<NuvroEngine::WaitForSeconds>(TrailTime());
    // Set before the release, so the object is ready to follow when the pool hands it out again.
    m_Following = true;
    Game::Core::ObjectPool::Release(gameObject());
}

void SwipeTrail::ShowSwipe(SwipeData swipe)
{
    if (!TouchTrailSetting::TrailsShown())
        return;
    Vector3 start;
    Vector3 end;
    // Both ends are worked out before anything moves; without a camera the trail stays put.
    if (!TrailPointAt(swipe.startScreen.x, swipe.startScreen.y, start) || !TrailPointAt(swipe.endScreen.x, swipe.endScreen.y, end))
        return;
    transform()->set_position(start);
    Tweening::Move(transform(), end, TrailTime())->SetEase(Tween::Ease::kOutQuad);
}
} // namespace Game::FrontEnd

NUVRO_SCRIPT_CLASS(Game::FrontEnd::SwipeTrail, NuvroEngine::NovaBehaviour, "Game.FrontEnd.dll", "Game.FrontEnd", "SwipeTrail")
{
    using Game::FrontEnd::SwipeTrail;
    c.Field("trail", &SwipeTrail::m_Trail);
    c.Field("following", &SwipeTrail::m_Following);
    c.Field("fingerId", &SwipeTrail::m_FingerId);
    c.Method("ctor", &SwipeTrail::ctor);
    c.Method("Update", &SwipeTrail::Update);
    c.Method("SetFinger", &SwipeTrail::SetFinger);
    c.Method("ShowSwipe", &SwipeTrail::ShowSwipe);
}
