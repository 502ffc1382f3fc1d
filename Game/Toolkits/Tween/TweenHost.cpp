#include "Game/Toolkits/Tween/TweenHost.h"

#include "ScriptApi/CoreModule/TimeAndSystemInfo.h"

namespace Tweening
{
namespace
{
std::unique_ptr<Tween::Manager> s_TweenHostManager;
}

Tween::Manager& TweenHost::Manager()
{
    if (!s_TweenHostManager)
        s_TweenHostManager = std::make_unique<Tween::Manager>();
    return *s_TweenHostManager;
}

void TweenHost::Step()
{
    Manager().Update(NuvroEngine::Time::deltaTime(), NuvroEngine::Time::unscaledDeltaTime());
}

void TweenHost::Reset()
{
    s_TweenHostManager.reset();
}

Ref<WaitForTweenCompletion> WaitForTweenCompletion::For(std::shared_ptr<Tween::Tween> tween)
{
    Ref<WaitForTweenCompletion> wait = ScriptRuntime::New<WaitForTweenCompletion>();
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
    c.Method("Reset", &Tweening::TweenHost::Reset);
}

NUVRO_SCRIPT_CLASS(Tweening::WaitForTweenCompletion, NuvroEngine::CustomYieldInstruction, "Game.Toolkits.dll",
                   "Tweening", "WaitForTweenCompletion")
{
    c.Method("get_keepWaiting", &Tweening::WaitForTweenCompletion::keepWaiting).Virtual();
}
