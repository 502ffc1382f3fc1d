/*
 * Owns the one tween manager of the game and feeds it the engine's frame times. Manager() makes it
 * on first use and the other calls go through it, so script code can act on tweens by id or target
 * without holding them. EnsureDriver puts a TweenDriver on a game object of its own, and Reset
 * lets go of both manager and driver, after which the next use starts afresh.
 * WaitForTweenCompletion shares a tween and looks at its state whenever it is polled. The class
 * blocks at the end publish the methods to the script runtime by name.
 */
#include "Game/Toolkits/Tween/TweenHost.h"

#include "Game/Toolkits/Tween/TweenDriver.h"
#include "Platform/ScriptRuntime/RunObject.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/TimeAndSystemInfo.h"

namespace Tweening
{
namespace
{
// Empty until the first Manager() call and again after Reset, so a reference taken from Manager()
// must not be kept across a Reset.
std::unique_ptr<Tween::Manager> s_TweenHostManager;
ScriptRuntime::RunObject<NuvroEngine::GameObject> s_TweenDriverObject;

// A script exception out of a tween's setter or callback is logged as any script
// exception the frame raises; the manager has dropped that tween and steps the others.
void LogTweenFailure(std::exception_ptr failure)
{
    try
    {
        // Rethrowing is how the type behind an exception_ptr is found again; only script
        // exceptions are caught here, others pass on to the caller.
        std::rethrow_exception(failure);
    }
    catch (const ScriptRuntime::ScriptException& exception)
    {
        NuvroEngine::Debug::LogException(Ref<System::Exception>(static_cast<System::Exception*>(exception.GetException())));
    }
}
}

Tween::Manager& TweenHost::Manager()
{
    if (!s_TweenHostManager)
    {
        s_TweenHostManager = std::make_unique<Tween::Manager>();
        // Set before the manager is handed out, so no tween can run ahead of the handler.
        s_TweenHostManager->SetFailureHandler(&LogTweenFailure);
    }
    return *s_TweenHostManager;
}

void TweenHost::Step()
{
    Manager().Update(NuvroEngine::Time::deltaTime(), NuvroEngine::Time::unscaledDeltaTime());
}

void TweenHost::LateStep()
{
    Manager().LateUpdate(NuvroEngine::Time::deltaTime(), NuvroEngine::Time::unscaledDeltaTime());
}

void TweenHost::EnsureDriver()
{
    // A driver whose game object the engine destroyed is made anew.
    if (!ScriptRuntime::IsNullOrDestroyed(s_TweenDriverObject.Get()))
        return;
    Ref<NuvroEngine::GameObject> holder = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("Tweening"));
    holder->AddComponent(NuvroEngine::TypeObjectOf<TweenDriver>());
    NuvroEngine::Object::DontDestroyOnLoad(holder.Get());
    // Remembered so that later calls return early while this object lives.
    s_TweenDriverObject.Set(holder);
}

void TweenHost::Reset()
{
    // Handles and waits share ownership of their tween, so a tween object they hold outlives the
    // manager.
    s_TweenHostManager.reset();
    s_TweenDriverObject.Clear();
}

int32_t TweenHost::KillById(int32_t id, bool complete)
{
    return Manager().KillById(id, complete);
}

int32_t TweenHost::KillTarget(Ref<ScriptRuntime::Object> target, bool complete)
{
    // The object's address is the key the tweens were tagged with; a null target reaches none and
    // answers 0.
    return target.Get() == nullptr ? 0 : Manager().Kill(target.Get(), complete);
}

int32_t TweenHost::CompleteById(int32_t id)
{
    return Manager().CompleteById(id);
}

int32_t TweenHost::PauseById(int32_t id)
{
    return Manager().PauseById(id);
}

int32_t TweenHost::PlayById(int32_t id)
{
    return Manager().PlayById(id);
}

bool TweenHost::IsTweeningById(int32_t id, bool playingOnly)
{
    return Manager().IsTweeningById(id, playingOnly) > 0;
}

Ref<WaitForTweenCompletion> WaitForTweenCompletion::For(std::shared_ptr<Tween::Tween> tween)
{
    Ref<WaitForTweenCompletion> wait = ScriptRuntime::New<WaitForTweenCompletion>();
    // Sharing the tween keeps its state readable after the manager has dropped it. With a null
    // tween the wait is over at the first poll.
    wait->m_Tween = std::move(tween);
    return wait;
}

bool WaitForTweenCompletion::keepWaiting()
{
    // A killed tween never completes: the wait ends with it rather than forever.
    return m_Tween && m_Tween->IsActive() && !m_Tween->IsComplete();
}
}

NUVRO_SCRIPT_CLASS(Tweening::TweenHost, ScriptRuntime::Object, "Game.Toolkits.dll", "Tweening", "TweenHost")
{
    c.Method("Step", &Tweening::TweenHost::Step);
    c.Method("LateStep", &Tweening::TweenHost::LateStep);
    c.Method("Reset", &Tweening::TweenHost::Reset);
    c.Method("EnsureDriver", &Tweening::TweenHost::EnsureDriver);
    c.Method("KillById", &Tweening::TweenHost::KillById);
    c.Method("KillTarget", &Tweening::TweenHost::KillTarget);
    c.Method("CompleteById", &Tweening::TweenHost::CompleteById);
    c.Method("PauseById", &Tweening::TweenHost::PauseById);
    c.Method("PlayById", &Tweening::TweenHost::PlayById);
    c.Method("IsTweeningById", &Tweening::TweenHost::IsTweeningById);
}

NUVRO_SCRIPT_CLASS(Tweening::WaitForTweenCompletion, NuvroEngine::CustomYieldInstruction, "Game.Toolkits.dll",
                   "Tweening", "WaitForTweenCompletion")
{
    // Registered under the property getter's name and as virtual, so that a call through the base
    // class lands in this override.
    c.Method("get_keepWaiting", &Tweening::WaitForTweenCompletion::keepWaiting).Virtual();
}
