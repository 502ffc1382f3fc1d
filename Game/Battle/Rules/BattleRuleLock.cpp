// The advantage lock: whenever the two active figures are an element pair where one beats
// the other, the advantaged one gets a status and both players' input is held off for a
// counted-down moment. A figure change on either side starts over; the status's end looks
// again after the reload delay.

#include <cmath>
#include <string>

#include "Game/Abilities/Status/StatusEffectManager.h"
#include "Game/Battle/Rules/BattleRuleDriver.h"
#include "Game/Battle/Rules/RuleEffects.h"
#include "Game/Core/Localization/LocalizationService.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/TimeAndSystemInfo.h"

namespace Game::Battle
{
using ScriptRuntime::Ref;

namespace
{
// The lock's length in the culture's general form: 1 for 1.0, 2.5 or 2,5 for 2.5.
Ref<System::String> LengthText(float seconds)
{
    return System::String::New(Game::Core::LocalizationService::FormatGeneral(static_cast<double>(seconds)));
}

// The seconds left, rounded up to a whole number.
Ref<System::String> SecondsLeftText(float seconds)
{
    // Rounding up keeps a running countdown from showing 0: 1.02 gives 2, 0.98 gives 1 and 0.01
    // still gives 1.
    return System::String::New(std::to_string(static_cast<int32_t>(std::ceil(seconds))));
}

// Null when the side or its figure is missing. RestartLock passes the result straight to
// AdvantagedFigure.
BattleRuleDriver::StatsRef StatsOf(const Ref<ActionManager>& side)
{
    if (side == nullptr || side->Figure() == nullptr)
        return nullptr;
    return side->Figure()->Stats();
}
} // namespace

void BattleRuleDriver::OnFightStarted()
{
    // The handler takes itself off first, so a second start event would not subscribe the figure
    // handlers twice or run a second countdown.
    if (Battle != nullptr)
        Battle->remove_BattleStarted(BattleEvent<>::Handler(this, &BattleRuleDriver::OnFightStarted));
    for (const Ref<ActionManager>& side : {FirstActions, SecondActions})
        if (side != nullptr)
            side->add_FigureChanged(BattleEvent<>::Handler(this, &BattleRuleDriver::RestartLock));
    // Run before the countdown routine starts, so a pair that already has an advantage is locked
    // from the start of the fight.
    RestartLock();
    if (Battle != nullptr)
        Battle->add_ResultPublished(BattleEvent<>::Handler(this, &BattleRuleDriver::OnBattleFinished));
    // The handle is kept because the routine loops without end and is stopped through it in
    // ReleaseLockHandlers.
    CountdownRun = StartCoroutine(LockCountdownRoutine());
}

// Undoes the lock in force, then judges the current pair afresh. It is called at the fight's
// start, on a figure change of either side and when the reload timer runs out, so it must work
// from any state, with or without a status or a running countdown.
void BattleRuleDriver::RestartLock()
{
    if (LockStatus != nullptr)
    {
        // The handler goes before End is called. Otherwise this deliberate end would start the
        // reload timer and cause another restart after the delay.
        LockStatus->remove_Ended(Game::Abilities::StatusEffect::EndedHandler(this, &BattleRuleDriver::OnLockStatusEnded));
        // The local reference keeps the status alive while the field is emptied, and the field is
        // emptied first so that a call back into this class during End finds no lock status.
        EffectRef ended = LockStatus;
        LockStatus = nullptr;
        ended->End();
    }
    // A countdown still running means the blockers are on the rosters. They have to come off here,
    // or a restart without an advantage would leave the input held, and one with an advantage
    // would add them a second time.
    if (LockCountdown > 0.0f)
    {
        LockCountdown = 0.0f;
        ShowCountdown(nullptr, false);
        ReleaseInput();
    }
    const StatsRef first = StatsOf(FirstActions);
    const StatsRef advantaged = AdvantagedFigure(first, StatsOf(SecondActions));
    if (advantaged == nullptr)
        return;
    // The advantaged figure is one of the two passed in, so if it is not the first it is the
    // second. With elements 0 and 1 the first side holds the status, with 1 and 0 the second.
    const Ref<ActionManager>& holder = advantaged == first ? FirstActions : SecondActions;
    const Ref<BattleRuleSettings> settings = BattleRuleState::Settings;
    if (settings == nullptr)
        return;
    // ValueA is the status's seconds and ValueB the lock's. They run independently: with 10 and 2
    // the input comes back after 2 s while the status goes on.
    LockStatus = RuleEffects::Current().CreateLockStatus(advantaged, holder, settings->ValueA);
    if (LockStatus != nullptr)
    {
        // Subscribed before the status is applied, so an end that comes during the applying is
        // heard too.
        LockStatus->add_Ended(Game::Abilities::StatusEffect::EndedHandler(this, &BattleRuleDriver::OnLockStatusEnded));
        Game::Abilities::StatusEffectManager::Instance()->ApplyToStats(advantaged, LockStatus);
    }
    // A lock of no length would never count down: the texts would stay and the input off.
    if (!(settings->ValueB > 0.0f))
    {
        // The status has been given by now; just the hold on the input is left out. As the test is
        // a negated comparison, a NaN length lands here as well.
        NuvroEngine::Debug::LogError(System::String::New(kNoLockLengthError));
        return;
    }
    LockCountdown = settings->ValueB;
    ShowCountdown(LengthText(LockCountdown), true);
    if (Battle != nullptr)
    {
        // A resume turns the input on again in mid-lock. These handlers answer that by turning it
        // off at once.
        if (Battle->m_FirstRoster != nullptr)
            Battle->m_FirstRoster->add_InputEnabled(BattleEvent<>::Handler(this, &BattleRuleDriver::BlockFirstInput));
        if (Battle->m_SecondRoster != nullptr)
            Battle->m_SecondRoster->add_InputEnabled(BattleEvent<>::Handler(this, &BattleRuleDriver::BlockSecondInput));
    }
    // The handlers react to a later enabling, so input that is already on has to be turned off
    // directly.
    BlockFirstInput();
    BlockSecondInput();
}

void BattleRuleDriver::ShowCountdown(const Ref<System::String>& text, bool shown)
{
    if (Battle == nullptr)
        return;
    for (const Ref<RichText::RichTextBase>& label : {Battle->m_FirstCountdownText, Battle->m_SecondCountdownText})
    {
        if (label == nullptr)
            continue;
        // A null text leaves the label's text as it is, which is what the callers that hide the
        // labels pass.
        if (text != nullptr)
            label->set_text(text);
        label->gameObject()->SetActive(shown);
    }
}

// Takes the blockers off both rosters and, unless the battle is paused, lets them take
// input again.
void BattleRuleDriver::ReleaseInput()
{
    if (Battle == nullptr)
        return;
    // The blockers come off before the input is turned on below; the other way round they would
    // turn it straight off again.
    if (Battle->m_FirstRoster != nullptr)
        Battle->m_FirstRoster->remove_InputEnabled(BattleEvent<>::Handler(this, &BattleRuleDriver::BlockFirstInput));
    if (Battle->m_SecondRoster != nullptr)
        Battle->m_SecondRoster->remove_InputEnabled(BattleEvent<>::Handler(this, &BattleRuleDriver::BlockSecondInput));
    // A figure change can bring this about during a pause. The input then stays off, but with the
    // blockers gone nothing here undoes the enabling when the battle resumes.
    if (Battle->IsPaused())
        return;
    for (const Ref<TeamRoster>& roster : {Battle->m_FirstRoster, Battle->m_SecondRoster})
        if (roster != nullptr)
            roster->SetAcceptsInput(true);
}

void BattleRuleDriver::BlockFirstInput()
{
    if (Battle != nullptr && Battle->m_FirstRoster != nullptr)
        Battle->m_FirstRoster->SetAcceptsInput(false);
}

void BattleRuleDriver::BlockSecondInput()
{
    if (Battle != nullptr && Battle->m_SecondRoster != nullptr)
        Battle->m_SecondRoster->SetAcceptsInput(false);
}

void BattleRuleDriver::OnLockStatusEnded(EffectRef effect)
{
    if (effect != nullptr)
        effect->remove_Ended(Game::Abilities::StatusEffect::EndedHandler(this, &BattleRuleDriver::OnLockStatusEnded));
    // Starts the wait and nothing more. LockCountdownRoutine counts it down and calls RestartLock,
    // so a new status is not made inside the old one's ended event.
    LockReloadTimer = LockReloadDelay;
}

ScriptRuntime::IEnumerator BattleRuleDriver::LockCountdownRoutine()
{
    for (;;)
    {
        const bool paused = Battle != nullptr && Battle->IsPaused();
        const float step = NuvroEngine::Time::deltaTime();
        // The reload wait stands still in every pause, whereas the lock's countdown can go on if
        // CountWhilePaused is set.
        if (!paused && LockReloadTimer > 0.0f)
        {
            LockReloadTimer -= step;
            if (LockReloadTimer <= 0.0f)
                RestartLock();
        }
        if (LockCountdown > 0.0f && (!paused || CountWhilePaused))
        {
            LockCountdown -= step;
            // The last step usually goes a little below zero and the value is not reset. Other
            // code asks whether it is above 0, so a negative rest counts as no lock.
            if (LockCountdown <= 0.0f)
            {
                ShowCountdown(nullptr, false);
                ReleaseInput();
            }
            else
            {
                ShowCountdown(SecondsLeftText(LockCountdown), true);
            }
        }
        co_yield nullptr;
    }
}

void BattleRuleDriver::OnBattleFinished()
{
    if (Battle != nullptr)
        Battle->remove_ResultPublished(BattleEvent<>::Handler(this, &BattleRuleDriver::OnBattleFinished));
    // ReleaseInput is not called here: the blockers go, but a roster held off by the lock stays
    // off after the result.
    ReleaseLockHandlers();
    ShowCountdown(nullptr, false);
}

// The countdown stops and the handlers on the sides, the rosters and the battle go.
void BattleRuleDriver::ReleaseLockHandlers()
{
    if (CountdownRun != nullptr)
    {
        StopCoroutine(CountdownRun);
        CountdownRun = nullptr;
    }
    for (const Ref<ActionManager>& side : {FirstActions, SecondActions})
        if (side != nullptr)
            side->remove_FigureChanged(BattleEvent<>::Handler(this, &BattleRuleDriver::RestartLock));
    if (Battle != nullptr)
    {
        // Removed here too, for a release that comes before the fight has started.
        Battle->remove_BattleStarted(BattleEvent<>::Handler(this, &BattleRuleDriver::OnFightStarted));
        Battle->remove_ResultPublished(BattleEvent<>::Handler(this, &BattleRuleDriver::OnBattleFinished));
        if (Battle->m_FirstRoster != nullptr)
            Battle->m_FirstRoster->remove_InputEnabled(BattleEvent<>::Handler(this, &BattleRuleDriver::BlockFirstInput));
        if (Battle->m_SecondRoster != nullptr)
            Battle->m_SecondRoster->remove_InputEnabled(BattleEvent<>::Handler(this, &BattleRuleDriver::BlockSecondInput));
    }
}
} // namespace Game::Battle
