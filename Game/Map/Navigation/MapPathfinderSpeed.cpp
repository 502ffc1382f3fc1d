// The avatar's walking speed, changed at once also in the middle of a step, and the timed
// speed effects of the ticket hunt's pickups: a boost with its effect object on the avatar
// and a slow-down, each ended by one timer that returns the hunt's normal speed.

#include "Game/Map/Navigation/MapPathfinder.h"

#include "Game/Core/Services/ObjectPool.h"
#include "Game/Map/GameContext.h"
#include "Game/Map/MapTuning.h"
#include "Game/Map/TicketHuntController.h"
#include "Game/Map/TicketHuntSettings.h"
#include "ScriptApi/CoreModule/TimeAndSystemInfo.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Game::Map
{
using ScriptRuntime::Ref;

namespace
{
Ref<TicketHuntSettings> HuntSettings()
{
    MapTuning* tuning = MapTuning::Installed();
    return tuning != nullptr ? tuning->HuntSettings() : nullptr;
}
} // namespace

void MapPathfinder::SetMoveSpeed(float speed)
{
    MoveSpeed = speed;
    if (MoveTween != nullptr && MoveTween->IsPlaying() && CurrentNode != nullptr)
    {
        MoveTween->Kill();
        MoveTween = Tweening::Move(transform(), CurrentNode->Position(), MoveSpeed);
        MoveTween->SetSpeedBased(true);
        MoveTween->SetEase(Tween::Ease::kLinear);
        MoveTween->OnUpdate([this] { OnStepUpdate(); });
        if (SettleTween != nullptr)
            SettleTween->Kill();
        SettleTween = nullptr;
    }
    if (AvatarVisual != nullptr)
    {
        AvatarVisual->set_Speed(AnimationSpeedFactor * MoveSpeed);
        // The animation starts again at the new speed.
        Ref<Game::Core::SpriteAnimationEntry> playing = AvatarVisual->CurrentEntry();
        const std::string name = playing.Get() != nullptr ? playing->Name : std::string();
        AvatarVisual->Play(kIdleAnimation);
        if (!name.empty())
            AvatarVisual->Play(name);
    }
}

void MapPathfinder::ApplySpeedEffect(int32_t kind)
{
    Ref<TicketHuntSettings> settings = HuntSettings();
    float duration = 0.0f;
    if (kind == kBoostEffect && settings != nullptr)
    {
        if (SpeedEffectObject == nullptr || !SpeedEffectObject->activeInHierarchy())
        {
            SpeedEffectObject = Game::Core::ObjectPool::Spawn(System::String::New(kBoostEffectPath), transform()->position());
            if (SpeedEffectObject != nullptr)
            {
                SpeedEffectObject->transform()->SetParent(transform(), false);
                if (AvatarVisual != nullptr)
                    SpeedEffectObject->transform()->set_localPosition(AvatarVisual->transform()->localPosition());
            }
        }
        if (Ref<GameContext> context = GameContext::Instance(); context != nullptr && !context->IsVoicePlaying())
            context->TrackVoice(PlayVoiceSound(kBoostSound));
        duration = settings->get_BoostDuration();
        SetMoveSpeed(settings->get_BoostSpeed());
    }
    else if (kind == kSlowEffect && settings != nullptr)
    {
        if (SpeedEffectObject != nullptr && SpeedEffectObject->activeInHierarchy())
            ReleaseSpeedEffectObject();
        duration = settings->get_SlowDuration();
        SetMoveSpeed(settings->get_SlowSpeed());
    }
    if (SpeedEffectRoutine != nullptr)
        StopCoroutine(SpeedEffectRoutine);
    SpeedEffectRoutine = StartCoroutine(SpeedEffectTimer(settings != nullptr ? settings->get_NormalSpeed() : MoveSpeed, duration));
}

ScriptRuntime::IEnumerator MapPathfinder::SpeedEffectTimer(float normalSpeed, float duration)
{
    // Even an effect of no time ends in the next frame, never in the call that started it.
    float remaining = duration;
    do
    {
        co_yield nullptr;
        remaining -= NuvroEngine::Time::deltaTime();
    } while (remaining > 0.0f);
    ReleaseSpeedEffectObject();
    SpeedEffectRoutine = nullptr;
    // Outside a hunt the speed stays: the hunt's end sets it.
    if (TicketHuntController::IsHuntRunning())
        SetMoveSpeed(normalSpeed);
}

void MapPathfinder::ReleaseSpeedEffectObject()
{
    // Forgotten once released, so that no later end releases it a second time.
    if (SpeedEffectObject != nullptr)
        Game::Core::ObjectPool::Release(SpeedEffectObject);
    SpeedEffectObject = nullptr;
}

void MapPathfinder::EndSpeedEffect(float speed)
{
    if (SpeedEffectRoutine != nullptr)
        StopCoroutine(SpeedEffectRoutine);
    SpeedEffectRoutine = nullptr;
    ReleaseSpeedEffectObject();
    SetMoveSpeed(speed);
    StopWalk(true, true);
}
} // namespace Game::Map
