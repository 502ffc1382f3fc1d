/*
 * Feeds the engine's touches to one gesture manager shared by the whole game. EnsureDriver makes
 * the object whose behaviour calls Step each frame; Step reads the touches, turns them into
 * pointer inputs and updates the manager. The manager and the driver object are state of this file
 * and last until Reset.
 */
#include "Game/Toolkits/Gestures/GestureHost.h"

#include <memory>

#include "Game/Toolkits/Gestures/GestureDriver.h"
#include "Platform/ScriptRuntime/RunObject.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Input.h"
#include "ScriptApi/CoreModule/TimeAndSystemInfo.h"

namespace TouchGestures
{
namespace
{
std::unique_ptr<Gestures::GestureManager> s_GestureHostManager;
ScriptRuntime::RunObject<NuvroEngine::GameObject> s_GestureDriverObject;

Gestures::PointerPhase GesturePhase(NuvroEngine::TouchPhase phase)
{
    switch (phase)
    {
    case NuvroEngine::TouchPhase::Began:
        return Gestures::PointerPhase::kBegan;
    case NuvroEngine::TouchPhase::Moved:
        return Gestures::PointerPhase::kMoved;
    case NuvroEngine::TouchPhase::Stationary:
        return Gestures::PointerPhase::kStationary;
    case NuvroEngine::TouchPhase::Ended:
        return Gestures::PointerPhase::kEnded;
    case NuvroEngine::TouchPhase::Canceled:
        break;
    }
    // Any other value from the engine's record is taken as a lost touch.
    return Gestures::PointerPhase::kCancelled;
}
}

// Made on first use. The reference is good only until Reset, which destroys the manager.
Gestures::GestureManager& GestureHost::Manager()
{
    if (!s_GestureHostManager)
        s_GestureHostManager = std::make_unique<Gestures::GestureManager>();
    return *s_GestureHostManager;
}

// Unlike Manager, this never makes one: it is null before the first use and after Reset.
Gestures::GestureManager* GestureHost::ExistingManager()
{
    return s_GestureHostManager.get();
}

std::vector<Gestures::PointerInput> GestureHost::ReadTouches()
{
    ScriptRuntime::Ref<ScriptRuntime::Array<NuvroEngine::Touch>> touches = NuvroEngine::Input::touches();
    std::vector<Gestures::PointerInput> inputs;
    inputs.reserve(static_cast<size_t>(touches->Length()));
    for (int32_t i = 0; i < touches->Length(); ++i)
    {
        const NuvroEngine::Touch& touch = (*touches)[i];
        // The finger id, not the index in the array, is what follows a touch from frame to frame.
        inputs.push_back({touch.fingerId(), {touch.position().x, touch.position().y}, GesturePhase(touch.phase())});
    }
    return inputs;
}

void GestureHost::Step()
{
    // Unscaled time keeps gestures running while the game's time is stopped: a press of 0.3 s
    // takes 0.3 real seconds at any time scale.
    Manager().Update(NuvroEngine::Time::unscaledDeltaTime(), ReadTouches());
}

// Repeated calls leave one driver. Two would call Step twice a frame and feed each touch's
// beginning twice.
void GestureHost::EnsureDriver()
{
    // A driver whose game object the engine destroyed is made anew.
    if (!ScriptRuntime::IsNullOrDestroyed(s_GestureDriverObject.Get()))
        return;
    ScriptRuntime::Ref<NuvroEngine::GameObject> holder =
        ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("Gestures"));
    holder->AddComponent(NuvroEngine::TypeObjectOf<GestureDriver>());
    // Otherwise the next scene load would destroy the holder and no more touches would be fed.
    NuvroEngine::Object::DontDestroyOnLoad(holder.Get());
    s_GestureDriverObject.Set(holder);
}

void GestureHost::Reset()
{
    s_GestureHostManager.reset();
    s_GestureDriverObject.Clear();
}
}

NUVRO_SCRIPT_CLASS(TouchGestures::GestureHost, ScriptRuntime::Object, "Game.Toolkits.dll", "TouchGestures", "GestureHost")
{
    c.Method("Step", &TouchGestures::GestureHost::Step);
    c.Method("Reset", &TouchGestures::GestureHost::Reset);
    c.Method("EnsureDriver", &TouchGestures::GestureHost::EnsureDriver);
}
