// The taps on a side's ability markers: which taps the side ignores, which it refuses
// (quietly, or with a shake of the roster's text when the figure cannot pay the cost),
// and the markers the battle players and ability effects look up.

#include "Game/Battle/ActionManager.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "Game/Battle/AccessoryGauge.h"
#include "Game/Battle/ActionBehaviour.h"
#include "Game/Battle/BattleCamera.h"
#include "Game/Battle/BattleManager.h"
#include "Game/Battle/BattleSetup.h"
#include "Game/Battle/HealItemButton.h"
#include "Game/Battle/SidePlayer.h"
#include "Game/Battle/TeamRoster.h"
#include "Game/Battle/Tuning/BattleTuning.h"
#include "Game/Core/Helpers/AnimatorHelper.h"
#include "Game/Core/Services/SoundPlayerInterface.h"
#include "Game/Figures/PlayerData.h"
#include "Game/Toolkits/Tween/TweenHost.h"
#include "Game/Toolkits/Tween/TweenShortcuts.h"
#include "ScriptApi/CoreModule/Coroutines.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Random.h"
#include "ScriptApi/CoreModule/TimeAndSystemInfo.h"

namespace Game::Battle
{
namespace
{
// Takes a tap on an ability marker from the checks in OnMarkerTapped to the end of the use in Act.
// A tap that passes goes to UseAbility, which starts Act as a coroutine: it charges if the ability
// has a charge time, consumes the marker's share of the meter, and runs the behaviour. Meanwhile
// m_IsActing, m_IsConsuming and m_IsSustaining keep further local taps out. Online, the first side
// asks the peer before it acts and the other side replays the peer's decisions, while both draw a
// behaviour's random values from a shared seed.
ActionManager::StatusTest s_TapRefusingTest = nullptr;
ActionManager::CostFactorTest s_HealthCostFactorTest = nullptr;

constexpr float kShakeScale = 1.7f;
constexpr float kShakeSeconds = 0.15f;
// With yoyo loops an even count ends at the scale it began with: up, down, up, down, in 4 * 0.15 =
// 0.6 s.
constexpr int kShakeLoops = 4;

bool TapsInOnlineBattle()
{
    ScriptRuntime::Ref<BattleSetup> setup = BattleManager::CurrentSetup();
    return setup != nullptr && setup->m_Mode == 2;
}

void PlayTapSound(const char* name)
{
    if (Core::ISoundPlayer* player = Core::ISoundPlayer::Instance(); player != nullptr)
    {
        Core::SoundPlayRequest request;
        request.name = name;
        player->Play(request);
    }
}
} // namespace

// A single static hook for both sides. It only decides whether a tap on a disabled side gets the
// refusal or no reaction; without a test there is no reaction.
void ActionManager::SetTapRefusingTest(StatusTest test)
{
    s_TapRefusingTest = test;
}

void ActionManager::SetHealthCostFactorTest(CostFactorTest test)
{
    s_HealthCostFactorTest = test;
}

// Subscribes the markers that are in the list at this moment; one added later is not reached from
// here.
void ActionManager::OnEnable()
{
    for (const Marker& marker : *m_Markers.Get())
        if (marker != nullptr)
            marker->add_Tapped(Game::Abilities::AbilityBar::TappedHandler(this, &ActionManager::OnMarkerTapped));
}

// Mirrors OnEnable with the same object and method, which is how the handler to remove is found.
void ActionManager::OnDisable()
{
    for (const Marker& marker : *m_Markers.Get())
        if (marker != nullptr)
            marker->remove_Tapped(Game::Abilities::AbilityBar::TappedHandler(this, &ActionManager::OnMarkerTapped));
    StopWatchingInterrupts();
    // StopWatchingInterrupts keeps the source, so it is dropped here.
    m_InterruptSource = nullptr;
}

// Scales the marker's cost by the factor from the side's statuses. The search stops at the first
// status that answers true, so later ones are not asked; without a test the factor stays 1.
int32_t ActionManager::HealthCostOf(const Marker& marker) const
{
    float factor = 1.0f;
    if (s_HealthCostFactorTest != nullptr)
        for (const ScriptRuntime::Ref<Game::Abilities::StatusEffect>& status : *m_ActiveStatuses.Get())
            if (status != nullptr && s_HealthCostFactorTest(*status.Get(), factor))
                break;
    // Rounds to the nearest whole number, with halves going to the even one by default: 2.5
    // becomes 2 and 3.5 becomes 4.
    const float cost = std::nearbyint(factor * static_cast<float>(marker->HealthCost()));
    // Written as a negated comparison so that a cost that is not a number also ends up as 0, along
    // with zero and negative costs.
    if (!(cost > 0.0f))
        return 0;
    // The limit is the largest float below 2^31. A greater value does not fit an int32_t and
    // converting it would be undefined, so it is capped.
    return cost >= 2147483520.0f ? INT32_MAX : static_cast<int32_t>(cost);
}

// The order of the checks decides what the player notices: a tap during another action is dropped
// silently, an armed heal item takes the tap for itself, and only then can a refusal be heard. The
// cost and use limit come last, as they matter only for a marker that is ready.
void ActionManager::OnMarkerTapped(Marker marker)
{
    if (marker == nullptr)
        return;
    auto refuse = [&](bool shake) {
        PlayTapSound(kRefusalSound);
        marker->PlayRefusal();
        if (!shake)
            return;
        ScriptRuntime::Ref<TeamRoster> roster = SideRoster();
        if (roster == nullptr || roster->m_CostText == nullptr)
            return;
        ScriptRuntime::Ref<NuvroEngine::Transform> text = roster->m_CostText->transform();
        // Ends a shake still running on the text, so that two quick refusals do not scale it
        // against each other.
        Tweening::TweenHost::Manager().Kill(text.Get(), true);
        Tweening::Scale(text, NuvroEngine::Vector3{kShakeScale, kShakeScale, 1.0f}, kShakeSeconds)
            ->SetEase(Tween::Ease::kOutSine)
            .SetLoops(kShakeLoops, Tween::LoopType::kYoyo);
    };

    ScriptRuntime::Ref<Game::Figures::FigureStats> record = m_Figure != nullptr ? m_Figure->Stats() : nullptr;
    // A replayed use skips the readiness, cost and limit checks below, since those belong to the
    // device that decided it.
    if (TapsInOnlineBattle() && !m_IsFirstSide)
    {
        // The peer decided the use; it still has to be one of this side's markers with an
        // ability the side's figure has.
        bool held = m_Markers->Contains(marker);
        bool known = held && record != nullptr && marker->Definition() != nullptr && record->Abilities() != nullptr &&
                     record->Abilities()->Contains(marker->Definition());
        if (!known)
        {
            NuvroEngine::Debug::LogWarning(System::String::New(kRemoteTapRefusedText));
            return;
        }
        UseAbility(marker);
        return;
    }
    if (!m_InputEnabled || m_IsActing || m_IsSustaining || m_IsConsuming)
        return;
    ScriptRuntime::Ref<BattleManager> battle = BattleManager::Instance();
    const bool isFirstFigure = battle != nullptr && m_Figure != nullptr && battle->FirstFigure().Get() == m_Figure.Get();
    // The tap is spent on disarming the item; the ability needs a second tap.
    if (battle != nullptr && battle->m_HealItemButton != nullptr && battle->m_HealItemButton->IsArmed() && isFirstFigure)
    {
        PlayTapSound(kTapSound);
        battle->m_HealItemButton->Disarm();
        return;
    }
    if (m_IsDisabled)
    {
        bool refusing = false;
        // A disabled side ignores the tap unless one of its statuses asks for the refusal to be
        // shown.
        if (s_TapRefusingTest != nullptr)
            for (const ScriptRuntime::Ref<Game::Abilities::StatusEffect>& status : *m_ActiveStatuses.Get())
                refusing = refusing || (status != nullptr && s_TapRefusingTest(*status.Get()));
        if (refusing)
            refuse(false);
        return;
    }
    if (!marker->IsReady())
    {
        refuse(false);
        return;
    }
    const int32_t cost = HealthCostOf(marker);
    // A cost equal to the health is refused too: with 10 health a cost of 9 passes and 10 does
    // not, so paying cannot knock the figure out.
    if (cost > 0 && record != nullptr && cost >= record->Health())
    {
        refuse(true);
        return;
    }
    const ScriptRuntime::Ref<Game::Abilities::AbilityDefinition>& ability = marker->Definition();
    // A negative limit means no limit. With a limit of 2 the tap is refused once the count stands
    // at 2.
    if (ability != nullptr && ability->BattleUseLimit() >= 0 && battle != nullptr && record != nullptr &&
        battle->GetUseCount(record, ability) >= ability->BattleUseLimit())
    {
        refuse(false);
        return;
    }
    if (isFirstFigure)
        PlayTapSound(kTapSound);
    UseAbility(marker);
}

// The check here is what lets Act read the marker's definition without testing it.
void ActionManager::UseAbility(Marker marker)
{
    if (marker == nullptr || marker->Definition() == nullptr)
        return;
    StartCoroutine(Act(marker));
}

// An ability without an Extra has kind 0.
int32_t ActionManager::BonusKindOf(const Game::Abilities::AbilityDefinition& ability)
{
    return ability.Extra() != nullptr ? ability.Extra()->Kind : 0;
}

// Works out the seconds a use has to charge, with 0 for an instant one. A cast time of 2 s with a
// factor of 0.5 gives 1 s.
float ActionManager::ChargeTimeOf(const Game::Abilities::AbilityDefinition& ability, Game::Figures::FigureStats* record) const
{
    const float factor = record != nullptr ? record->ChargeTimeFactor : 1.0f;
    // The remote side replays the peer's decision: it charges exactly when told so.
    if (TapsInOnlineBattle() && !m_IsFirstSide)
        return m_RemoteCharging ? ability.CastTime() * factor : 0.0f;
    // The test for a chance above 0 is needed because of the <=: a draw of exactly 0 would
    // otherwise make the use instant at chance 0. It also saves a draw for figures without the
    // chance.
    if (record != nullptr && record->InstantChance > 0.0f && NuvroEngine::Random::value() <= record->InstantChance)
        return 0.0f;
    return ability.CastTime() * factor;
}

// Adds charge to the side's accessory gauge for a use; a gauge that is active takes none.
void ActionManager::ChargeBattery(float position, const Game::Figures::FigureStats* record)
{
    ScriptRuntime::Ref<BattleManager> battle = BattleManager::Instance();
    if (battle == nullptr)
        return;
    const ScriptRuntime::Ref<AccessoryGauge>& gauge = battle->FirstSideActions().Get() == this ? battle->m_FirstGauge : battle->m_SecondGauge;
    if (gauge == nullptr || gauge->IsActive())
        return;
    const float factor = record != nullptr ? std::max(0.0f, record->GaugeFactor) : 1.0f;
    // The floor of 1 is applied before the factor, so a marker at 0 still charges a little, while
    // a factor of 0 or less adds nothing.
    gauge->AddChargePercent(true, true, std::max(BattleTuning::Current().BatteryPerPosition() * position, 1.0f) * factor);
}

// Plays the ability's fixed sound and, by chance, one of its voice lines. Both a charge in Act and
// the start of a sustain call it.
void ActionManager::PlayChargeSounds(const Game::Abilities::AbilityDefinition& ability)
{
    Core::ISoundPlayer* player = Core::ISoundPlayer::Instance();
    if (player == nullptr)
        return;
    const ScriptRuntime::Ref<System::String>& sound = ability.SoundA();
    if (sound != nullptr && sound->Length() > 0)
    {
        Core::SoundPlayRequest request;
        request.name = sound->ToUtf8();
        request.group = Core::SoundGroup::EffectsGroup;
        request.delay = ability.SoundADelay();
        player->Play(request);
    }
    const auto& voices = ability.RandomSoundsA();
    // The draw is made only when there are lines to choose from, and the strict comparison keeps a
    // chance of 0 silent.
    if (voices == nullptr || voices->Count() == 0 || !(NuvroEngine::Random::value() < ability.RandomSoundsAChance()))
        return;
    // The upper bound of the whole-number Range is exclusive, so the index stays inside the list.
    const int32_t line = NuvroEngine::Random::Range(0, voices->Count());
    if ((*voices.Get())[line] == nullptr)
        return;
    Core::SoundPlayRequest request;
    request.name = (*voices.Get())[line]->ToUtf8();
    request.group = Core::SoundGroup::VoiceGroup;
    const auto& delays = ability.RandomSoundsADelays();
    // The list of delays may be shorter than the list of lines; a line without an entry plays at
    // once.
    request.delay = delays != nullptr && line < delays->Count() ? (*delays.Get())[line] : 0.0f;
    player->Play(request);
}

void ActionManager::WatchInterrupts(const ScriptRuntime::Ref<Game::Figures::FigureStats>& record, bool uninterruptible)
{
    // The record is kept even when interruptions are not listened to, because the sustain's events
    // pass it to their listeners.
    m_InterruptSource = record;
    if (record != nullptr && !uninterruptible)
        record->add_Interrupted(Game::Figures::FigureStats::InterruptHandler(this, &ActionManager::OnInterrupted));
}

// Leaves m_InterruptSource set, since FinishSustain still hands it to the ended event after this
// call.
void ActionManager::StopWatchingInterrupts()
{
    if (m_InterruptSource != nullptr)
        m_InterruptSource->remove_Interrupted(Game::Figures::FigureStats::InterruptHandler(this, &ActionManager::OnInterrupted));
}

// Asks the peer to confirm a step of the use: charging true for the start of a charge, false for
// its completion or for an instant use. Returns null when there is no connection, so callers test
// for null before they read the answer.
ScriptRuntime::Ref<Game::Online::PendingNetAction> ActionManager::SendUse(const Game::Abilities::AbilityDefinition& ability, const Game::Figures::FigureStats* record,
                                                                           bool charging) const
{
    Game::Online::OnlineConnectionManager* connection = Game::Online::OnlineConnectionManager::Instance();
    ScriptRuntime::Ref<Game::Online::PendingNetAction> request;
    if (connection != nullptr)
    {
        const int32_t figureId = record != nullptr && record->Definition != nullptr ? record->Definition->Id : -1;
        request = connection->SendAbilityUse(ability.Id(), figureId, charging ? 1 : 0, ProcessTickCount(), MeterFraction(), record != nullptr ? record->SyncValue : 0.0f);
    }
    // Nothing answers a request that was never sent: the use counts as refused.
    if (request == nullptr)
        NuvroEngine::Debug::LogWarning(System::String::New(kMissingRequestText));
    return request;
}

// Gives the milliseconds since start-up as a 32-bit count that wraps: after about 24.8 days it
// turns negative, so 3000000000 ms reads as -1294967296. Going through the unsigned types makes
// the wrap defined, where a direct conversion of so large a double would not be.
int32_t ActionManager::ProcessTickCount()
{
    const double ticks = static_cast<double>(NuvroEngine::Time::realtimeSinceStartup()) * 1000.0;
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(ticks > 0.0 ? ticks : 0.0)));
}

bool ActionManager::SharedStateWaiting()
{
    Game::Online::OnlineConnectionManager* connection = Game::Online::OnlineConnectionManager::Instance();
    return connection != nullptr && connection->SharedStateWaiting();
}

// Takes back the pause that Act set before asking. The battle stays paused while a shared state is
// waiting, and after a knock-out CheckDefeat takes over instead.
void ActionManager::EndRefusedUse(const ScriptRuntime::Ref<Game::Figures::FigureStats>& record)
{
    ScriptRuntime::Ref<BattleManager> battle = BattleManager::Instance();
    if (battle == nullptr || SharedStateWaiting())
        return;
    // A knocked-out figure is the battle's to handle (the next figure, or the team's
    // defeat); the battle stays paused for that.
    const ScriptRuntime::Ref<ActionManager>& second = battle->SecondSideActions();
    const bool secondDefeated = second != nullptr && second->Figure() != nullptr && second->Figure()->Stats() != nullptr && second->Figure()->Stats()->IsDefeated();
    if ((record != nullptr && record->IsDefeated()) || secondDefeated)
    {
        battle->CheckDefeat();
        return;
    }
    battle->Resume();
}

// Runs one use from start to end as a coroutine, since it waits for the peer, the charge, the
// behaviour and the cameras. Its stages are the charge, the confirmation, the consumption, the
// behaviour and the closing steps. Each co_return before the consumption leaves the use
// unperformed.
ScriptRuntime::IEnumerator ActionManager::Act(Marker marker)
{
    const ScriptRuntime::Ref<Game::Abilities::AbilityDefinition> ability = marker->Definition();
    // The record is held from the start because m_Figure can change while the coroutine waits; the
    // comparison after the charge relies on it.
    const ScriptRuntime::Ref<Game::Figures::FigureStats> record = m_Figure != nullptr ? m_Figure->Stats() : nullptr;
    const bool isUnlocked = record != nullptr && record->IsAbilityUnlocked(ability);
    const bool online = TapsInOnlineBattle();
    // Online, this device decides only for its own player, the first side; the other side
    // replays the peer's decisions.
    const bool deciding = online && m_IsFirstSide;
    ScriptRuntime::Ref<BattleManager> battle = BattleManager::Instance();
    // Done before the charge and the confirmation, so a use that is later refused or interrupted
    // has charged the gauge too.
    ChargeBattery(marker->Position(), record.Get());
    ScriptRuntime::Ref<Game::Online::PendingNetAction> request;
    float chargeTime = ChargeTimeOf(*ability.Get(), record.Get());
    // The bonus drops the charge when the draw is at or below its chance. The conditions before it
    // keep the draw from being made for an ability without this bonus.
    if (chargeTime > 0.0f && isUnlocked && BonusKindOf(*ability.Get()) == kChanceChargeBonus && !(NuvroEngine::Random::value() > ability->Extra()->Chance))
        chargeTime = 0.0f;
    if (chargeTime > 0.0f && m_Figure != nullptr)
    {
        if (deciding)
        {
            // The peer confirms the charge before it starts; the battle holds meanwhile.
            if (battle != nullptr)
                battle->Pause(false);
            request = SendUse(*ability.Get(), record.Get(), true);
            while (request != nullptr && request->pending)
                co_yield nullptr;
            // While a shared state is waiting the battle stays paused.
            if (battle != nullptr && !SharedStateWaiting())
                battle->Resume();
            if (request == nullptr || !request->accepted)
                co_return;
        }

        m_IsActing = true;
        m_ActingAbility = ability;
        // A report left from an earlier action would interrupt this charge at its first check.
        m_Interrupt = nullptr;
        const bool firstSideManager = battle != nullptr && battle->FirstSideActions().Get() == this;
        ScriptRuntime::Ref<Game::Figures::PlayerData> player = Game::Figures::PlayerData::Instance();
        if (firstSideManager && player != nullptr)
            player->AddUnlock(kChargingKey);
        m_ActionStarted.Invoke(this);
        PlayChargeSounds(*ability.Get());
        // With a meter of 204 and a marker at 50 the charge has to reach 102; over 2 s that is a
        // rate of 51 a second.
        const float target = m_MaxMeter * marker->Position() * 0.01f;
        const float rate = target / chargeTime;
        m_ChargeWidth = 0.0f;
        WatchInterrupts(record, isUnlocked && BonusKindOf(*ability.Get()) == kUninterruptibleBonus);
        PlayChargeState(ability);
        bool refused = false;
        // A charge with nothing to fill (a marker at 0) is complete at once.
        if (target <= 0.0f)
            m_IsActing = false;
        const ScriptRuntime::Ref<System::String> idle = System::String::New(kIdleStateName);
        while (m_IsActing)
        {
            // Looked at before the disabled check, so an interruption ends the charge of a
            // disabled side as well.
            if (m_Interrupt != nullptr && m_Interrupt->interrupted)
            {
                m_IsActing = false;
                m_RemoteCharging = false;
                m_RemoteChargeDone = false;
                break;
            }
            // A disabled side keeps its charge where it is and goes on from there later.
            if (m_IsDisabled)
            {
                co_yield nullptr;
                continue;
            }
            // A reaction that put the figure back to idle does not end the charge's pose.
            if (m_Figure != nullptr && m_Figure->m_Animator != nullptr && Core::AnimatorHelper::IsInState(m_Figure->m_Animator, idle))
                PlayChargeState(ability);
            bool complete = false;
            if (m_ChargeWidth < target)
            {
                // Kept so that a refused completion can step back below the target; at the target
                // itself the request would not be sent again.
                const float startWidth = m_ChargeWidth;
                m_ChargeWidth += rate * DeltaTime();
                if (m_ChargeWidth >= target)
                {
                    m_ChargeWidth = target;
                    if (!online)
                    {
                        complete = true;
                    }
                    else if (deciding)
                    {
                        request = SendUse(*ability.Get(), record.Get(), false);
                        // The coroutine stands here while the peer answers, so the charge does not
                        // grow and no second request goes out.
                        while (request != nullptr && request->pending)
                            co_yield nullptr;
                        if (request == nullptr)
                        {
                            refused = true;
                            m_IsActing = false;
                            break;
                        }
                        // A refused completion goes back a step and is tried again.
                        if (request->accepted)
                            complete = true;
                        else
                            m_ChargeWidth = startWidth;
                    }
                }
            }
            else if (online && !deciding && !m_RemoteCharging && m_RemoteChargeDone)
            {
                complete = true;
            }
            if (complete)
            {
                // Clearing the flag before the wait below lets the side count as no longer
                // charging while the battle is still paused.
                m_IsActing = false;
                m_RemoteChargeDone = false;
                // Online, the completion may have paused the battle: the use waits for it.
                while (online && battle != nullptr && battle->IsPaused())
                    co_yield nullptr;
                break;
            }
            co_yield nullptr;
        }
        // Runs for a completed, a refused and an interrupted charge alike, because the ways out of
        // the loop all lead here.
        if (firstSideManager && player != nullptr)
            player->RemoveUnlock(kChargingKey);
        StopWatchingInterrupts();
        if (refused)
            co_return;
        // A figure swapped out during the charge ends the action without a word.
        if (m_Figure == nullptr || m_Figure->Stats().Get() != record.Get())
            co_return;
        if (m_Interrupt != nullptr && m_Interrupt->interrupted)
        {
            // An interrupted charge loses the marker's share of the meter and plays nothing.
            if (!m_Interrupt->keepPose && m_Figure->m_Animator != nullptr)
                m_Figure->PlayState(idle, false, 0.0f);
            // Passes false, so the share is lost without the flash and without blocking the side's
            // taps.
            if (m_MeterBar != nullptr)
                PlayMeterLoss(target, false);
            m_Interrupt = nullptr;
            co_return;
        }
    }

    // The execution: an instant use of the deciding side is confirmed by the peer first.
    if (deciding && request == nullptr)
    {
        if (battle != nullptr)
            battle->Pause(true);
        // After a charge the request is already set by its own confirmation, so this one is sent
        // only for a use that did not charge.
        request = SendUse(*ability.Get(), record.Get(), false);
        while (request != nullptr && request->pending)
            co_yield nullptr;
        if (request == nullptr || !request->accepted)
        {
            // The pause set above has to be taken back on this way out, which EndRefusedUse does
            // when nothing else needs the battle held.
            EndRefusedUse(record);
            co_return;
        }
    }
    // Stays null offline, which skips the notices and the waits for other players further down.
    Game::Online::OnlineConnectionManager* connection = online ? Game::Online::OnlineConnectionManager::Instance() : nullptr;
    if (connection != nullptr)
        connection->NotifyState(1, 0);
    m_AbilityExecuting.Invoke(this, record, ability);
    // The marker's share of the meter is consumed, unless the ability's bonus makes the
    // use free or the ability is sustained (its sustain takes what is left instead).
    const bool sustained = ability->IsSustained();
    // A free use needs both the bonus and the unlocked ability. A sustained one consumes nothing
    // here, so BeginSustain finds the meter's whole width.
    const bool consumes = !(isUnlocked && BonusKindOf(*ability.Get()) == kFreeUseBonus) && !sustained;
    if (consumes && m_MeterBar != nullptr)
        PlayMeterLoss(m_MaxMeter * marker->Position() * 0.01f, true);
    if (ability->UseLimit() > 0)
        CountUse(record, ability);
    // Stays -1 offline and on the path without a behaviour; TrySpawnDrop gets it either way.
    int32_t seed = -1;
    if (ActionBehaviour::InstalledFactory() != nullptr && m_Figure != nullptr)
    {
        // A behaviour waited for starts once the consumption's flashes are under way.
        if (consumes && ability->WaitForBehaviour())
            co_yield ScriptRuntime::New<NuvroEngine::WaitForSeconds>(kBehaviourDelaySeconds);
        // The target and the teams: the other side's for an ability aimed at it, else this
        // side's own figure and team.
        const bool firstSide = battle != nullptr && battle->FirstFigure().Get() == m_Figure.Get();
        ScriptRuntime::Ref<ActionBehaviour::TeamList> ownTeam = battle != nullptr ? (firstSide ? battle->FirstTeam() : battle->SecondTeam()) : nullptr;
        ScriptRuntime::Ref<ActionBehaviour::TeamList> targetTeam = ownTeam;
        ScriptRuntime::Ref<BattleFigure> target = m_Figure;
        // Without a battle, or for an ability not aimed at the other side, the user and its own
        // team stay the target.
        if (battle != nullptr && ability->TargetScope() != 0 && ability->TargetSide() == 1)
        {
            target = firstSide ? battle->SecondFigure() : battle->FirstFigure();
            targetTeam = firstSide ? battle->SecondTeam() : battle->FirstTeam();
        }
        // Read after CountUse has run for this use.
        const int32_t useCount = ability->UseLimit() > 0 ? GetUseCount(record, ability) : 0;
        ScriptRuntime::Ref<ActionBehaviour> behaviour = ActionBehaviour::InstalledFactory()(*ability.Get(), useCount);
        if (behaviour != nullptr)
        {
            // The use's value is the marker's position scaled by the user's power factor.
            const float power = record != nullptr ? std::max(0.0f, marker->Position() * record->PowerFactor) : marker->Position();
            behaviour->Initialise(ability, m_Figure, target, ownTeam, targetTeam, power);
            // The behaviour's set-up draws from the running generator; what it draws while
            // it plays comes, online, from the seed both sides share, and is put back
            // afterwards.
            const NuvroEngine::Random::State saved = NuvroEngine::Random::state();
            if (online)
            {
                // The deciding side takes the seed from the peer's answer; the replaying side has
                // no request and reads it from its SidePlayer.
                if (request != nullptr)
                    seed = request->seed;
                else if (ScriptRuntime::Ref<SidePlayer> player = GetComponent<SidePlayer>(); player != nullptr)
                    seed = player->SharedSeed();
                // With no seed the generator runs on from its present state.
                if (seed != -1)
                    NuvroEngine::Random::InitState(seed);
            }
            // The fizzle is drawn under the shared seed, so both devices agree on it.
            if (record != nullptr && record->FizzleChance > 0.0f && NuvroEngine::Random::value() <= record->FizzleChance)
                behaviour->Fizzle();
            // Comes after the seeding and the fizzle draw, so what the behaviour draws here
            // follows the same sequence on both devices.
            behaviour->OnSeeded();
            ScriptRuntime::Ref<NuvroEngine::Coroutine> run = StartCoroutine(behaviour->Run());
            // Only a waited-for ability holds this coroutine until its run is over; for the others
            // Run may still be going when Finish is called.
            if (ability->WaitForBehaviour() && run != nullptr)
                co_yield run;
            while (battle != nullptr && ((battle->m_FirstCamera != nullptr && battle->m_FirstCamera->IsBusy()) ||
                                         (battle->m_SecondCamera != nullptr && battle->m_SecondCamera->IsBusy())))
                co_yield nullptr;
            behaviour->Finish();
            // Reaching the limit starts the count again. This comes after the behaviour has run.
            if (ability->UseLimit() > 0 && GetUseCount(record, ability) == ability->UseLimit())
                ResetUseCount(record, ability);
            // A staged ability keeps its behaviour for its stages; any other use ends them.
            if (ability->IsStaged())
            {
                m_StagedBehaviour = behaviour;
                m_StagedAbility = ability;
                m_StagedUser = record;
            }
            else
                EndStages();
            if (sustained)
            {
                // Set ahead of the wait for the other player so that local taps stay ignored
                // during it. SustainFrame does nothing until BeginSustain sets m_SustainRunning.
                m_IsSustaining = true;
                m_SustainedAbility = ability;
            }
            if (connection != nullptr)
            {
                connection->NotifyState(0, 5);
                while (connection->AnyPlayerWaiting())
                    co_yield nullptr;
            }
            // Put back before the closing calls, so they no longer run on the shared seed; the
            // drop gets the seed handed to it instead.
            NuvroEngine::Random::set_state(saved);
            OnAbilityExecuted(ability);
            TrySpawnDrop(seed);
            // A sustained ability keeps acting on its behaviour's steps; one whose behaviour
            // takes no steps ends its sustain at once.
            if (sustained)
                BeginSustain(ability, ability->Sustain()->drainRate, ability->Sustain()->phases,
                             ScriptRuntime::Ref<SustainedBehaviour>(dynamic_cast<SustainedBehaviour*>(behaviour.Get())));
            co_return;
        }
    }
    // Reached without a factory, a figure or a behaviour: the use is still counted, announced and
    // closed.
    if (ability->UseLimit() > 0 && GetUseCount(record, ability) == ability->UseLimit())
        ResetUseCount(record, ability);
    if (connection != nullptr)
    {
        connection->NotifyState(0, 5);
        while (connection->AnyPlayerWaiting())
            co_yield nullptr;
    }
    OnAbilityExecuted(ability);
    TrySpawnDrop(seed);
}

// Requires a figure, which both calls in Act make sure of. The state's name is the ability's own
// followed by kChargeStateSuffix.
void ActionManager::PlayChargeState(const ScriptRuntime::Ref<Game::Abilities::AbilityDefinition>& ability)
{
    if (m_Figure->m_Animator == nullptr)
        return;
    const ScriptRuntime::Ref<System::String>& state = ability->AnimationState();
    m_Figure->PlayState(System::String::New((System::String::Utf8Of(state)) + kChargeStateSuffix), true, 0.0f);
}

// Requires m_MeterBar, which both callers test. The meter's value changes at once; the sequence
// built below only animates it.
void ActionManager::PlayMeterLoss(float share, bool consumed)
{
    // The share leaves as a copy of the bar that fades where the share was (a consumed
    // share flashes white first), while the bar, moved right by the share, bounces back
    // into place. Until a consumption has played the side takes no taps and its meter
    // does not fill; a share lost to an interruption blocks nothing.
    ScriptRuntime::Ref<NuvroEngine::Transform> bar = m_MeterBar->transform();
    // Read before the bar is moved, because the copy is placed here and the later positions take
    // their y and z from it.
    const NuvroEngine::Vector3 rest = bar->localPosition();
    ScriptRuntime::Ref<NuvroEngine::GameObject> copy = NuvroEngine::CastTo<NuvroEngine::GameObject>(
        NuvroEngine::Object::Instantiate(m_MeterBar->gameObject().Get(), bar->parent().Get(), false).Get());
    if (copy != nullptr)
    {
        copy->transform()->set_localPosition(rest);
        copy->transform()->set_localRotation(bar->localRotation());
        copy->transform()->set_localScale(bar->localScale());
        if (ScriptRuntime::Ref<Sprite2DToolkit::ProgressBarComponent> copyBar = copy->GetComponent<Sprite2DToolkit::ProgressBarComponent>())
            copyBar->SetValue(share);
    }
    // A consumed share may take the bar below 0 (its listeners see that); a lost one
    // leaves it at 0 at least.
    const float left = m_MeterBar->Value() - share;
    // With 50 on the bar and a share of 102 a consumed share leaves -52, and a lost one leaves 0.
    m_MeterBar->SetValue(consumed ? left : std::max(0.0f, left));
    RaiseMeterChanged();
    bar->set_localPosition(NuvroEngine::Vector3{share, rest.y, rest.z});
    // Cleared again only by the sequence's completion, so OnMarkerTapped ignores taps until the
    // animation has played out.
    if (consumed)
        m_IsConsuming = true;
    Tween::Manager& tweens = Tweening::TweenHost::Manager();
    std::shared_ptr<Tween::Sequence> sequence = tweens.NewSequence();
    ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> sprite = copy != nullptr ? copy->GetComponent<Sprite2DToolkit::SpriteComponent>() : nullptr;
    // Without a sprite an interval as long as the flash takes its place, so the side is blocked
    // for the same time either way.
    if (consumed)
    {
        if (sprite != nullptr)
            sequence->Append(FlashWhite(sprite));
        else
            sequence->AppendInterval(kConsumeFlashSeconds * kConsumeFlashLoops);
    }
    if (sprite != nullptr)
        sequence->Append(Tweening::Fade(sprite->Sprite(), 0.0f, kConsumeFadeSeconds));
    else
        sequence->AppendInterval(kConsumeFadeSeconds);
    // The copy may already have been destroyed, so it is tested before it is destroyed here.
    sequence->AppendCallback([copy] {
        if (NuvroEngine::Object::op_Implicit(copy.Get()))
            NuvroEngine::Object::Destroy(copy.Get());
    });
    // Leaves a gap between the end of the fade and the bar's return.
    sequence->AppendInterval(kConsumeFadeSeconds);
    std::shared_ptr<Tween::Tweener<float>> back = Tweening::MoveAxis(bar, Tweening::Axis::kX, 0.0f, kConsumeReturnSeconds, true);
    back->SetEase(Tween::Ease::kOutBounce);
    sequence->Append(back);
    ScriptRuntime::Ref<ActionManager> self(this);
    // The animation outlives this call, so the bar and the manager are tested before use. The x
    // position is set to exactly 0, whatever the last step of the tween left.
    sequence->OnComplete([self, bar, rest, consumed] {
        if (NuvroEngine::Object::op_Implicit(bar.Get()))
            bar->set_localPosition(NuvroEngine::Vector3{0.0f, rest.y, rest.z});
        if (consumed && NuvroEngine::Object::op_Implicit(self.Get()))
            self->m_IsConsuming = false;
    });
}

// Builds a tween from the sprite's colour to opaque white and back, repeated kConsumeFlashLoops
// times. PlayMeterLoss puts it at the head of its sequence.
std::shared_ptr<Tween::Tween> ActionManager::FlashWhite(const ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent>& sprite)
{
    Sprite2D::Sprite* raw = &sprite->Sprite();
    ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> owner = sprite;
    std::shared_ptr<Tween::Tweener<Tween::Color>> flash = Tweening::TweenHost::Manager().To<Tween::Color>(
        [raw] {
            const Sprite2D::Color c = raw->GetColor();
            return Tween::Color{c.r, c.g, c.b, c.a};
        },
        [raw](Tween::Color c) { raw->SetColor(Sprite2D::Color{c.r, c.g, c.b, c.a}); }, Tween::Color{1.0f, 1.0f, 1.0f, 1.0f}, kConsumeFlashSeconds);
    // The lambdas work on a bare pointer into the component, so the tween has to stop once the
    // component is destroyed; the alive test reports that.
    flash->SetTarget(raw).SetTargetAlive([owner] { return NuvroEngine::Object::op_Implicit(owner.Get()); });
    flash->SetLoops(kConsumeFlashLoops, Tween::LoopType::kYoyo);
    return flash;
}

// Matches the very same definition object, not an equal id, and returns the first hit or null.
ActionManager::Marker ActionManager::FindMarker(const ScriptRuntime::Ref<Game::Abilities::AbilityDefinition>& ability) const
{
    for (const Marker& marker : *m_Markers.Get())
        if (marker != nullptr && marker->Definition() != nullptr && marker->Definition().Get() == ability.Get())
            return marker;
    return nullptr;
}

// Matches by id, so a different definition object with the same id is found as well; the first hit
// in list order wins.
ActionManager::Marker ActionManager::FindMarkerById(int32_t id) const
{
    for (const Marker& marker : *m_Markers.Get())
        if (marker != nullptr && marker->Definition() != nullptr && marker->Definition()->Id() == id)
            return marker;
    return nullptr;
}

// Fills a new list on each call, so a caller can change the result without touching m_Markers. It
// is empty, never null, when no marker is ready.
ScriptRuntime::Ref<ActionManager::MarkerList> ActionManager::ReadyMarkers() const
{
    ScriptRuntime::Ref<MarkerList> ready = ScriptRuntime::New<MarkerList>();
    for (const Marker& marker : *m_Markers.Get())
        if (marker != nullptr && marker->Definition() != nullptr && marker->IsReady())
            ready->Add(marker);
    return ready;
}
} // namespace Game::Battle
