/*
 * Hinders one side of the battle through three statuses: a freeze that a damaging hit breaks, a
 * stun that returns after each period, and a jam that makes the damage multiplier waver and locks
 * abilities at intervals. Each holds the side as Battler, takes hold in OnApply and gives back in
 * OnDeactivate what it changed. Freeze and stun share the side's one Disable and Enable switch, so
 * both listen for Enabled and disable the side again while they last, and the end of a stun first
 * asks whether another status still holds the side. Handlers therefore have to go before the side
 * is enabled.
 */
#include "Game/AbilityEffects/ControlStatuses.h"

#include <algorithm>

#include "Game/Abilities/AmountRounding.h"
#include "Game/Abilities/Status/StatusEffectManager.h"
#include "Game/AbilityEffects/AbilityBehaviour.h"
#include "Game/Battle/ActionSustain.h"
#include "Game/Battle/BattleHitPresenter.h"
#include "Game/Core/Localization/LocalizationService.h"
#include "Game/Core/Services/ObjectPool.h"
#include "Game/Core/Services/SoundPlayerInterface.h"
#include "Game/Toolkits/Tween/TweenHost.h"
#include "Game/AbilityEffects/MeterStatuses.h"
#include "Game/AbilityEffects/PooledAura.h"
#include "Game/Battle/BattleManager.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Debug.h"

namespace Game::AbilityEffects
{
using ScriptRuntime::Ref;

void FreezeStatus::ctor(Ref<Game::Battle::ActionManager> battler, Ref<Game::Battle::TeamRoster> inputController, Ref<ScriptRuntime::Object> owner,
                        float duration)
{
    StatusEffect::ctor(std::move(owner));
    Battler = std::move(battler);
    InputController = std::move(inputController);
    Remaining = duration;
    // The first side's gauge when the side's figure is the battle's first figure.
    if (Ref<Game::Battle::BattleManager> battle = Game::Battle::BattleManager::Instance())
    {
        // The null test keeps a side without a figure from matching a battle without a first
        // figure, as two nulls would compare equal; such a side gets the second gauge.
        const bool first = Battler != nullptr && Battler->Figure().Get() != nullptr && Battler->Figure().Get() == battle->FirstFigure().Get();
        SideGauge = first ? battle->m_FirstGauge : battle->m_SecondGauge;
    }
    NuvroEngine::Debug::Log(System::String::New("Freeze for " + std::to_string(duration) + " s"));
}

void FreezeStatus::TweenIntensity(float to)
{
    // The two functions below keep their own reference to the figure, so the fade-out goes on
    // after OnDeactivate has cleared Figure.
    Ref<Game::Battle::BattleFigure> figure = Figure;
    if (figure == nullptr)
        return;
    Tweening::TweenHost::Manager().To<float>([figure] { return AbilityBehaviour::EffectAmount(figure, kIntensityProperty); },
                                             [figure](float value) { AbilityBehaviour::SetEffectAmount(figure, kIntensityProperty, value); }, to,
                                             kIntensitySeconds);
}

void FreezeStatus::OnApply()
{
    Battler->Disable(true);
    if (InputController != nullptr)
    {
        InputController->SetAcceptsInput(false);
        // Something else may give the input back during the freeze; the handler takes it away
        // again at once.
        InputController->add_InputEnabled(Game::Battle::BattleEvent<>::Handler(this, &FreezeStatus::OnInputEnabled));
    }
    if (SideGauge != nullptr)
        SideGauge->SetAvailable(false);
    Battler->add_Enabled(Game::Battle::BattleEvent<>::Handler(this, &FreezeStatus::OnBattlerResumed));
    // Kept for the whole freeze, so the tween, the visual and the handlers stay with the figure
    // that was frozen even if the side changes its figure.
    Figure = Battler->Figure();
    TweenIntensity(1.0f);
    if (Figure != nullptr)
    {
        Visual = Game::Core::ObjectPool::Spawn(System::String::New(kVisualPath), Figure->transform()->position(), false);
        if (Visual != nullptr)
        {
            // Put under the figure before it is switched on, so it moves with the figure from the
            // start.
            Visual->transform()->SetParent(Figure->transform());
            Visual->SetActive(true);
        }
        Stats = Figure->Stats();
    }
    if (Stats != nullptr)
    {
        Stats->add_Defeated(Game::Figures::FigureInstance::ChangedHandler(this, &FreezeStatus::OnFigureDefeated));
        // This handler acts on a hit before it lands and the next on the damage after it: the
        // first makes the hit count, the second lets it break the freeze.
        Stats->add_DamageIncoming(Game::Figures::FigureInstance::DamageHandler(this, &FreezeStatus::OnIncomingHit));
        Stats->add_DamageTaken(Game::Figures::FigureInstance::DamageHandler(this, &StatusEffect::OnDamaged));
        // The side's action under way is cut off, the figure going back to its idle pose.
        Ref<Game::Battle::InterruptInfo> notice = ScriptRuntime::New<Game::Battle::InterruptInfo>();
        notice->interrupted = true;
        notice->keepPose = false;
        Battler->OnInterrupted(notice);
    }
    // Tested last, when everything is hooked and spawned, so that ending the freeze of a figure
    // with no health finds all there is to undo.
    if (Stats != nullptr && Stats->Health() <= 0)
        End();
}

void FreezeStatus::OnIncomingHit(Ref<Game::Battle::HitResult> hit)
{
    // A frozen figure cannot dodge. OnDamaged ignores dodged hits, so without this a dodge would
    // also leave the freeze unbroken.
    if (hit != nullptr)
        hit->dodged = false;
}

void FreezeStatus::OnDamaged(InfoRecord info)
{
    // Damage that is not a hit gives null here and does not break the freeze; neither does a hit
    // with a total of 0.
    const auto* hit = dynamic_cast<const Game::Battle::HitResult*>(info.Get());
    if (hit != nullptr && !hit->dodged && hit->Total() > 0)
        End();
}

void FreezeStatus::OnBattlerResumed()
{
    // Runs when something else enables the side during the freeze, for instance the end of a
    // pause.
    Battler->Disable(true);
}

void FreezeStatus::OnInputEnabled()
{
    // No null test is needed: the handler is hooked only when there is an input controller.
    InputController->SetAcceptsInput(false);
}

void FreezeStatus::OnDeactivate()
{
    StopRoutine(ExpiryRoutine);
    // Has to go before Enable is called further down; left in place, it would answer by disabling
    // the side again.
    Battler->remove_Enabled(Game::Battle::BattleEvent<>::Handler(this, &FreezeStatus::OnBattlerResumed));
    if (InputController != nullptr)
        InputController->remove_InputEnabled(Game::Battle::BattleEvent<>::Handler(this, &FreezeStatus::OnInputEnabled));
    if (Stats != nullptr)
    {
        Stats->remove_Defeated(Game::Figures::FigureInstance::ChangedHandler(this, &FreezeStatus::OnFigureDefeated));
        Stats->remove_DamageIncoming(Game::Figures::FigureInstance::DamageHandler(this, &FreezeStatus::OnIncomingHit));
        Stats->remove_DamageTaken(Game::Figures::FigureInstance::DamageHandler(this, &StatusEffect::OnDamaged));
    }
    Stats = nullptr;
    // Comes before Figure is cleared, since the tween takes its figure from there and does nothing
    // without one.
    TweenIntensity(0.0f);
    Figure = nullptr;
    if (Visual != nullptr)
        Game::Core::ObjectPool::Release(Visual);
    Visual = nullptr;
    // In a paused battle neither the side nor its input is switched on here, so the end of a
    // freeze does not set the side going during the pause. The gauge below is given back in either
    // case.
    if (!IsBattlePaused())
    {
        // A stun still under way on this side disables it again through its own Enabled handler.
        Battler->Enable();
        if (InputController != nullptr)
            InputController->SetAcceptsInput(true);
    }
    if (SideGauge != nullptr)
        SideGauge->SetAvailable(true);
}

void PeriodicStunStatus::ctor(Ref<Game::Battle::ActionManager> battler, Ref<Game::Figures::FigureInstance>, Ref<ScriptRuntime::Object> owner,
                              float duration, float period, float stunLength)
{
    StatusEffect::ctor(std::move(owner));
    Battler = std::move(battler);
    Duration = duration;
    Period = period;
    StunLength = stunLength;
}

// The number of half cycles in one stun, made even so that the flash ends in the colour it began
// with: a nearest count of 5 becomes 6, while 4 stays 4 and 0 stays 0, which means no flash.
int32_t PeriodicStunStatus::FlashHalfCycles(float stunLength)
{
    const int32_t count = Game::Abilities::NearestAmount(stunLength / kFlashHalfCycle);
    return count % 2 != 0 ? count + 1 : count;
}

void PeriodicStunStatus::OnApply()
{
    Remaining = Duration;
    // At 0 the first tick that counts it down starts a stun at once; the full period is waited for
    // only between stuns.
    PeriodTimer = 0.0f;
    Stunned = false;
    const Ref<Sprite2DToolkit::ProgressBarComponent>& meter = Battler->m_MeterBar;
    if (NuvroEngine::Object::op_Implicit(meter.Get()))
    {
        Ref<NuvroEngine::GameObject> original = meter->gameObject();
        // The flash is drawn on a copy laid over the meter, so the meter's own colours are left
        // alone.
        MeterCopy = NuvroEngine::Object::Instantiate(original);
        if (MeterCopy != nullptr)
        {
            Ref<NuvroEngine::Transform> from = original->transform();
            Ref<NuvroEngine::Transform> to = MeterCopy->transform();
            // The parent comes first: the local values copied below mean the same place only under
            // the same parent.
            to->SetParent(from->parent());
            const NuvroEngine::Vector3 at = from->localPosition();
            to->set_localPosition(NuvroEngine::Vector3{at.x, at.y, at.z + kCopyDepth});
            to->set_localRotation(from->localRotation());
            to->set_localScale(from->localScale());
            CopySprite = MeterCopy->GetComponent<Sprite2DToolkit::SpriteComponent>();
            // Hidden until StartStun shows it.
            MeterCopy->SetActive(false);
        }
    }
    Visual = Game::Core::ObjectPool::Spawn(System::String::New(kVisualPath), NuvroEngine::Vector3{}, true);
    if (NuvroEngine::Object::op_Implicit(Visual.Get()))
    {
        Ref<Game::Battle::BattleManager> battle = Game::Battle::BattleManager::Instance();
        const bool secondSide = battle != nullptr && battle->SecondSideActions().Get() == Battler.Get();
        Ref<NuvroEngine::Transform> transform = Visual->transform();
        transform->SetParent(Battler->transform());
        transform->set_localPosition(NuvroEngine::Vector3{secondSide ? kSecondSideVisualX : 0.0f, 0.0f, 0.0f});
        transform->set_localScale(NuvroEngine::Vector3{1.0f, 1.0f, 1.0f});
        VisualAnimator = Visual->GetComponentInChildren<Sprite2DToolkit::SpriteAnimatorComponent>();
        PlayStartClip();
    }
    else
        Visual = nullptr;
    if (Battler->Figure() != nullptr)
        if (Ref<Game::Battle::BattleHitPresenter> presenter = Game::Battle::BattleHitPresenter::Instance())
            presenter->ShowText(System::String::New(Game::Core::LocalizationService::GetText(kStunnedKey)), Battler->Figure(), false);
    Battler->add_Enabled(Game::Battle::BattleEvent<>::Handler(this, &PeriodicStunStatus::OnBattlerResumed));
}

void PeriodicStunStatus::OnTick()
{
    // Once the remaining time is used up, nothing is counted any more, so no new stun can start
    // after the expiry.
    if (IsBattlePaused() || !(Remaining > 0.0f))
        return;
    const float step = DeltaTime();
    if (Stunned)
    {
        StunTimer -= step;
        if (StunTimer <= 0.0f)
            EndStun();
    }
    else
    {
        // The period stands still during a stun, so with a period of 3 s and a stun of 1 s the
        // stuns start about 4 s apart.
        PeriodTimer -= step;
        if (PeriodTimer <= 0.0f)
        {
            PeriodTimer = Period;
            StartStun();
        }
    }
    // The whole duration runs on in both states, so a stun may be cut short by the end of the
    // status.
    CountDown(Remaining, ExpiryRoutine);
}

void PeriodicStunStatus::PlayStartClip()
{
    if (!NuvroEngine::Object::op_Implicit(VisualAnimator.Get()))
        return;
    // One handler however often the clip starts again before it ends.
    if (m_StartClipHandler == 0)
    {
        Ref<PeriodicStunStatus> self(this);
        // Serves the end of one start clip: it takes itself off before the loop clip plays, so
        // that the loop does not come back here, and the next start clip adds it anew.
        m_StartClipHandler = VisualAnimator->Player().OnFinish.Add([self](Sprite2D::ClipPlayer&, const Sprite2D::AnimationClip&) {
            self->StopWaitingForStartClip();
            if (NuvroEngine::Object::op_Implicit(self->VisualAnimator.Get()))
                self->VisualAnimator->Play(kLoopClip);
        });
    }
    VisualAnimator->Play(kStartClip);
}

void PeriodicStunStatus::StopWaitingForStartClip()
{
    if (m_StartClipHandler != 0 && NuvroEngine::Object::op_Implicit(VisualAnimator.Get()))
        VisualAnimator->Player().OnFinish.Remove(m_StartClipHandler);
    // Cleared even when the animator is gone, as there is nothing left to remove it from; 0 means
    // that no handler waits.
    m_StartClipHandler = 0;
}

void PeriodicStunStatus::StartStun()
{
    Battler->Disable(true);
    PlayStartClip();
    FlashCount = FlashHalfCycles(StunLength);
    if (MeterCopy != nullptr && NuvroEngine::Object::op_Implicit(MeterCopy.Get()))
    {
        MeterCopy->SetActive(true);
        Ref<Sprite2DToolkit::ProgressBarComponent> copyBar = MeterCopy->GetComponent<Sprite2DToolkit::ProgressBarComponent>();
        Ref<Sprite2DToolkit::ProgressBarComponent> meter = Battler->ShownMeter();
        // Brings the copy to the meter's present fill, which may have changed since the copy was
        // last shown.
        if (copyBar != nullptr && meter != nullptr)
            copyBar->SetValue(meter->Value());
        Ref<Sprite2DToolkit::SpriteComponent> sprite = CopySprite;
        if (sprite != nullptr && FlashCount > 0)
        {
            sprite->Sprite().SetColor(Sprite2D::Color{});
            // The flash goes from white to the flash colour and back, half a cycle at a
            // time; the copy's fill follows the meter's while it runs.
            auto progress = std::make_shared<float>(0.0f);
            // The progress lives in shared storage because both functions use it after this method
            // has returned.
            FlashTween = Tweening::TweenHost::Manager().To<float>(
                [progress] { return *progress; },
                [sprite, progress](float t) {
                    *progress = t;
                    // Red, green and blue fall together from 1 to 0 while alpha goes from 1 to
                    // that of kFlashColour: at t = 0.5 the copy is mid grey with its alpha half
                    // way.
                    sprite->Sprite().SetColor(Sprite2D::Color{1.0f - t, 1.0f - t, 1.0f - t, 1.0f + (kFlashColour.a - 1.0f) * t});
                },
                1.0f, kFlashHalfCycle);
            // An even count of back-and-forth loops ends at white, after which OnComplete makes
            // the copy fully transparent. The tween is tied to the sprite, and both bars are
            // tested on each update because they can be gone before it ends.
            FlashTween->SetLoops(FlashCount, Tween::LoopType::kYoyo)
                .SetTargetAlive([sprite] { return NuvroEngine::Object::op_Implicit(sprite.Get()); })
                .OnUpdate([copyBar, meter] {
                    if (NuvroEngine::Object::op_Implicit(copyBar.Get()) && NuvroEngine::Object::op_Implicit(meter.Get()))
                        copyBar->SetValue(meter->Value());
                })
                .OnComplete([sprite] { sprite->Sprite().SetColor(Sprite2D::Color{1.0f, 1.0f, 1.0f, 0.0f}); });
        }
    }
    if (Game::Core::ISoundPlayer* sounds = Game::Core::ISoundPlayer::Instance())
    {
        Game::Core::SoundPlayRequest request;
        request.name = kStunSound;
        request.volume = 1.0f;
        sounds->Play(request);
    }
    Stunned = true;
    // Counted down by OnTick, so a length of 0 or less ends the stun on the next tick that counts
    // it.
    StunTimer = StunLength;
}

void PeriodicStunStatus::EndStun()
{
    // Cleared before Enable is called: OnBattlerResumed disables the side again as long as this is
    // true.
    Stunned = false;
    // A freeze or a shatter on the side keeps it stopped.
    if (!Battler->HasStatus<FreezeStatus>() && !Battler->HasStatus<MeterShatterStatus>())
        Battler->Enable();
    // The flash may still be running, since its count can be rounded up beyond the stun's length,
    // or the status may end in mid-stun.
    if (FlashTween != nullptr)
        FlashTween->Kill();
    FlashTween = nullptr;
    if (MeterCopy != nullptr && NuvroEngine::Object::op_Implicit(MeterCopy.Get()))
        MeterCopy->SetActive(false);
}

void PeriodicStunStatus::OnBattlerResumed()
{
    // The handler stays hooked between stuns too, when the side is free to act and nothing must be
    // stopped.
    if (!Stunned)
        return;
    Battler->Disable(true);
    // Sets the flash going again together with the renewed stop.
    if (FlashTween != nullptr)
        FlashTween->Play();
}

void PeriodicStunStatus::OnDeactivate()
{
    StopRoutine(ExpiryRoutine);
    Battler->remove_Enabled(Game::Battle::BattleEvent<>::Handler(this, &PeriodicStunStatus::OnBattlerResumed));
    // Ending in mid-stun has to give the side back and stop the flash before the copy it colours
    // is destroyed.
    if (Stunned)
        EndStun();
    if (MeterCopy != nullptr && NuvroEngine::Object::op_Implicit(MeterCopy.Get()))
        NuvroEngine::Object::Destroy(MeterCopy.Get());
    MeterCopy = nullptr;
    CopySprite = nullptr;
    // Needs VisualAnimator to remove the handler, so it comes before that is cleared.
    StopWaitingForStartClip();
    // The visual goes back to the pool for others to use, so its sprite is put back to opaque
    // white.
    if (NuvroEngine::Object::op_Implicit(VisualAnimator.Get()))
        VisualAnimator->Sprite().SetColor(Sprite2D::Color{1.0f, 1.0f, 1.0f, 1.0f});
    VisualAnimator = nullptr;
    if (NuvroEngine::Object::op_Implicit(Visual.Get()))
        Game::Core::ObjectPool::Release(Visual);
    Visual = nullptr;
}

void AbilityJamStatus::ctor(Ref<Game::Battle::ActionManager> battler, Ref<ScriptRuntime::Object> owner, float duration, float waverMin, float waverMax,
                            float, float interval, float lockDuration)
{
    StatusEffect::ctor(std::move(owner));
    Battler = std::move(battler);
    Duration = duration;
    WaverMin = waverMin;
    WaverMax = waverMax;
    Interval = interval;
    LockDuration = lockDuration;
}

void AbilityJamStatus::OnApply()
{
    Remaining = Duration;
    PulseTimer = 0.0f;
    // The multiplier falls first, from whatever value the figure has.
    Rising = false;
    Ref<Game::Battle::BattleManager> battle = Game::Battle::BattleManager::Instance();
    // Kept for the whole jam: it sizes the slot visuals here and decides at the end which slots
    // stay marked.
    IsFirstSide = battle != nullptr && battle->FirstSideActions().Get() == Battler.Get();
    SlotVisuals = ScriptRuntime::New<System::Collections::Generic::List<Ref<NuvroEngine::GameObject>>>();
    if (Battler->m_Markers != nullptr)
        for (const Game::Battle::ActionManager::Marker& marker : *Battler->m_Markers.Get())
        {
            if (!NuvroEngine::Object::op_Implicit(marker.Get()))
                continue;
            marker->RefreshState();
            marker->SetMarked(true);
            Ref<NuvroEngine::GameObject> visual = Game::Core::ObjectPool::Spawn(System::String::New(kSlotVisualPath), NuvroEngine::Vector3{}, true);
            // The slot stays marked even if it gets no visual; OnDeactivate goes through the
            // markers again and not through this list.
            if (visual == nullptr)
                continue;
            Ref<NuvroEngine::Transform> transform = visual->transform();
            transform->SetParent(marker->transform());
            transform->set_localPosition(NuvroEngine::Vector3{0.0f, 0.0f, kSlotVisualDepth});
            const float scale = IsFirstSide ? 1.0f : kSecondSideVisualScale;
            transform->set_localScale(NuvroEngine::Vector3{scale, scale, scale});
            SlotVisuals->Add(visual);
        }
    Battler->add_FigureChanged(Game::Battle::BattleEvent<>::Handler(this, &AbilityJamStatus::BindToStats));
    // The event tells only of later changes, so the figure already on the side is taken up here.
    BindToStats();
}

void AbilityJamStatus::BindToStats()
{
    const Ref<Game::Battle::BattleFigure>& figure = Battler->Figure();
    // Without a figure the stats are null; OnTick then leaves the multiplier out and still runs
    // its timers.
    Stats = figure != nullptr ? figure->Stats() : nullptr;
}

void AbilityJamStatus::OnTick()
{
    if (IsBattlePaused())
        return;
    const float step = DeltaTime();
    if (Stats != nullptr)
    {
        // Read back from the stats each tick, so a newly arrived figure wavers on from its own
        // value.
        float multiplier = Stats->DamageMultiplier();
        if (Rising)
        {
            // The cap lands exactly on the bound, so the test below is met and the direction turns
            // without overshooting; the falling branch does the same at WaverMin.
            multiplier = std::min(multiplier + step * kWaverRate, WaverMax);
            if (multiplier >= WaverMax)
                Rising = false;
        }
        else
        {
            multiplier = std::max(multiplier - step * kWaverRate, WaverMin);
            if (multiplier <= WaverMin)
                Rising = true;
        }
        Stats->set_DamageMultiplier(multiplier);
    }
    // Only the timers depend on the remaining time; the wavering above goes on until the status is
    // deactivated.
    if (!(Remaining > 0.0f))
        return;
    CountInterval(PulseTimer, Interval, PulseRoutine, TimerScope::Shared, &Remaining, Remaining);
    // The interval just counted may have ended the status, and an ended one must not count down
    // any further.
    if (!IsEnded)
        CountDown(Remaining, ExpiryRoutine);
}

void AbilityJamStatus::OnInterval()
{
    // Remembered so that OnDeactivate can end a lock that would outlast the jam.
    CurrentLock = ScriptRuntime::New<AbilityLockStatus>(Battler, 1, nullptr, LockDuration);
    Game::Abilities::StatusEffectManager::Instance()->ApplyToBattler(Battler, CurrentLock);
}

void AbilityJamStatus::OnDeactivate()
{
    // Both routines stop first, so no pulse adds a lock while the rest is being undone.
    StopRoutine(PulseRoutine);
    StopRoutine(ExpiryRoutine);
    // Set to 1 outright; the value found at the start of the jam is not kept.
    if (Stats != nullptr)
        Stats->set_DamageMultiplier(1.0f);
    // A lock may have run out by itself, so End is called only on one still running.
    if (CurrentLock != nullptr && !CurrentLock->IsEnded)
        CurrentLock->End();
    CurrentLock = nullptr;
    // The slots' particles die out before the visuals go back to the pool.
    PooledAura::StopAndReleaseOnBattle(SlotVisuals);
    SlotVisuals = nullptr;
    // The mark is not simply cleared: the first side's slots stay marked and the second side's
    // lose it.
    if (Battler->m_Markers != nullptr)
        for (const Game::Battle::ActionManager::Marker& marker : *Battler->m_Markers.Get())
            if (NuvroEngine::Object::op_Implicit(marker.Get()))
                marker->SetMarked(IsFirstSide);
    Battler->remove_FigureChanged(Game::Battle::BattleEvent<>::Handler(this, &AbilityJamStatus::BindToStats));
}
} // namespace Game::AbilityEffects

NUVRO_SCRIPT_CLASS(Game::AbilityEffects::FreezeStatus, Game::Abilities::StatusEffect, "Game.AbilityEffects.dll", "Game.AbilityEffects", "FreezeStatus")
{
    using Game::AbilityEffects::FreezeStatus;
    c.Field("Battler", &FreezeStatus::Battler);
    c.Field("InputController", &FreezeStatus::InputController);
    c.Field("SideGauge", &FreezeStatus::SideGauge);
    c.Field("Remaining", &FreezeStatus::Remaining);
    c.Field("Stats", &FreezeStatus::Stats);
    c.Field("Figure", &FreezeStatus::Figure);
    c.Field("Visual", &FreezeStatus::Visual);
    c.Field("ExpiryRoutine", &FreezeStatus::ExpiryRoutine);
    // The methods registered here are the ones OnApply hooks to events; OnDamaged is hooked too,
    // but through the base class.
    c.Method("OnBattlerResumed", &FreezeStatus::OnBattlerResumed);
    c.Method("OnInputEnabled", &FreezeStatus::OnInputEnabled);
    c.Method("OnIncomingHit", &FreezeStatus::OnIncomingHit);
    c.Method("OnFigureDefeated", &FreezeStatus::OnFigureDefeated);
}

// FlashTween and m_StartClipHandler are not registered as script fields; the C++ methods alone
// manage them.
NUVRO_SCRIPT_CLASS(Game::AbilityEffects::PeriodicStunStatus, Game::Abilities::StatusEffect, "Game.AbilityEffects.dll", "Game.AbilityEffects", "PeriodicStunStatus")
{
    using Game::AbilityEffects::PeriodicStunStatus;
    c.Field("Battler", &PeriodicStunStatus::Battler);
    c.Field("MeterCopy", &PeriodicStunStatus::MeterCopy);
    c.Field("CopySprite", &PeriodicStunStatus::CopySprite);
    c.Field("StunLength", &PeriodicStunStatus::StunLength);
    c.Field("Period", &PeriodicStunStatus::Period);
    c.Field("Duration", &PeriodicStunStatus::Duration);
    c.Field("StunTimer", &PeriodicStunStatus::StunTimer);
    c.Field("PeriodTimer", &PeriodicStunStatus::PeriodTimer);
    c.Field("Remaining", &PeriodicStunStatus::Remaining);
    c.Field("Stunned", &PeriodicStunStatus::Stunned);
    c.Field("FlashCount", &PeriodicStunStatus::FlashCount);
    c.Field("ExpiryRoutine", &PeriodicStunStatus::ExpiryRoutine);
    c.Field("Visual", &PeriodicStunStatus::Visual);
    c.Field("VisualAnimator", &PeriodicStunStatus::VisualAnimator);
    c.Method("OnBattlerResumed", &PeriodicStunStatus::OnBattlerResumed);
}

NUVRO_SCRIPT_CLASS(Game::AbilityEffects::AbilityJamStatus, Game::Abilities::StatusEffect, "Game.AbilityEffects.dll", "Game.AbilityEffects", "AbilityJamStatus")
{
    using Game::AbilityEffects::AbilityJamStatus;
    c.Field("Battler", &AbilityJamStatus::Battler);
    c.Field("Duration", &AbilityJamStatus::Duration);
    c.Field("WaverMin", &AbilityJamStatus::WaverMin);
    c.Field("WaverMax", &AbilityJamStatus::WaverMax);
    c.Field("Interval", &AbilityJamStatus::Interval);
    c.Field("LockDuration", &AbilityJamStatus::LockDuration);
    c.Field("Stats", &AbilityJamStatus::Stats);
    c.Field("Remaining", &AbilityJamStatus::Remaining);
    c.Field("Rising", &AbilityJamStatus::Rising);
    c.Field("PulseTimer", &AbilityJamStatus::PulseTimer);
    c.Field("CurrentLock", &AbilityJamStatus::CurrentLock);
    c.Field("SlotVisuals", &AbilityJamStatus::SlotVisuals);
    c.Field("IsFirstSide", &AbilityJamStatus::IsFirstSide);
    c.Field("PulseRoutine", &AbilityJamStatus::PulseRoutine);
    c.Field("ExpiryRoutine", &AbilityJamStatus::ExpiryRoutine);
    c.Method("BindToStats", &AbilityJamStatus::BindToStats);
}
