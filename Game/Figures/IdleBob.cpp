/*
 * Start builds one endless height tween and keeps it in bobTween; OnDisable and OnEnable pause and
 * resume that same tween. It is null until Start has run, which both handlers check for.
 */
#include "Game/Figures/IdleBob.h"

#include "Game/Toolkits/Tween/TweenHost.h"
#include "Game/Toolkits/Tween/TweenShortcuts.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/Tween/Tween.h"
#include "ScriptApi/CoreModule/Random.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Game::Figures
{
void IdleBob::ctor()
{
    bobDuration = 1.0f;
    bobDistance = 10.0f;
}

void IdleBob::Start()
{
    ScriptRuntime::Ref<NuvroEngine::Transform> bobbing = transform();
    const float top = bobbing->localPosition().y + bobDistance;
    Tweening::FloatTween bob = Tweening::MoveAxis(bobbing, Tweening::Axis::kY, top, bobDuration, true);
    // With yoyo loops every second leg runs back down, so the object returns to its start height
    // instead of jumping there.
    bob->SetEase(Tween::Ease::kInOutSine).SetLoops(-1, Tween::LoopType::kYoyo);
    // The random time falls within the first upward leg: with the defaults, a bob standing at 5
    // begins between 5 and 15.
    bob->Goto(NuvroEngine::Random::Range(0.0f, bobDuration), true);
    bobTween = std::move(bob);
}

void IdleBob::OnDisable()
{
    if (bobTween != nullptr)
        bobTween->Pause();
}

void IdleBob::OnEnable()
{
    if (bobTween != nullptr)
        bobTween->Play();
}
} // namespace Game::Figures

NUVRO_SCRIPT_CLASS(Game::Figures::IdleBob, NuvroEngine::NovaBehaviour, "Game.Figures.dll", "Game.Figures", "IdleBob")
{
    using Game::Figures::IdleBob;
    c.Field("bobDuration", &IdleBob::bobDuration);
    c.Field("bobDistance", &IdleBob::bobDistance);
    c.Method("ctor", &IdleBob::ctor);
    c.Method("Start", &IdleBob::Start);
    c.Method("OnDisable", &IdleBob::OnDisable);
    c.Method("OnEnable", &IdleBob::OnEnable);
}
