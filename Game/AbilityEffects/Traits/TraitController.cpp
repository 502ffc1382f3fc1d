/*
 * Binds one figure's item traits to the battle. SetSource and RegisterBattle may come in either
 * order: whichever comes second finds both Applied and Registered set and subscribes the handlers.
 * An event handler filters its event and calls Fire, which draws against the chances and hands the
 * winners to ApplyEffect. Trigger 15 runs on a coroutine instead, which online waits for an agreed
 * seed. When things are taken down, the flags, Source and Battle must still be set while
 * UnsubscribeTriggers runs. Controllers in a battle also stand in a static list, where
 * HandlePeerRequest finds them by the figure's Uid.
 */
#include "Game/AbilityEffects/Traits/TraitController.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "Game/AbilityEffects/DamageStatuses/SpeedStatuses.h"
#include "Game/Online/OnlineSession.h"
#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/Random.h"
#include "ScriptApi/CoreModule/TimeAndSystemInfo.h"

namespace Game::AbilityEffects
{
using ScriptRuntime::Ref;
using Game::Battle::DamageInfo;
using RecordHandler = Game::Battle::BattleManager::RecordEvent::Handler;
using BattleHandler = Game::Battle::BattleEvent<>::Handler;
using HitHandler = Game::Figures::FigureInstance::DamageHandler;

namespace
{
// Raw pointers that own nothing: RegisterBattle adds a controller and UnregisterBattle takes it
// out. Go through CurrentRegistered instead of touching the vector, or pointers from an earlier
// runtime may be read.
std::vector<TraitController*> s_RegisteredTraitControllers;
uint64_t s_RegisteredTraitGeneration = 0;

// The list of this run of the script runtime: a restart freed every controller it held.
std::vector<TraitController*>& CurrentRegistered()
{
    if (s_RegisteredTraitGeneration != ScriptRuntime::RuntimeGeneration())
    {
        s_RegisteredTraitControllers.clear();
        s_RegisteredTraitGeneration = ScriptRuntime::RuntimeGeneration();
    }
    return s_RegisteredTraitControllers;
}

// The device's millisecond tick counter, wrapping as a 32-bit count does.
int32_t TraitTicks()
{
    const double milliseconds = std::floor(static_cast<double>(NuvroEngine::Time::realtimeSinceStartup()) * 1000.0);
    if (!std::isfinite(milliseconds) || milliseconds < 0.0)
        return 0;
    // fmod brings the count under 2^32 first, since casting a larger double to uint32_t is
    // undefined. 3,000,000,000 ms fits uint32_t and comes out as -1,294,967,296 after the signed
    // cast.
    return static_cast<int32_t>(static_cast<uint32_t>(std::fmod(milliseconds, 4294967296.0)));
}

// A reference can be non-null while the engine object behind it is destroyed; the engine's own
// conversion to bool tells the two apart.
bool IsLiveObject(NuvroEngine::Object* object)
{
    return NuvroEngine::Object::op_Implicit(object);
}

// Every figure record made while this library is loaded owns a controller.
const bool s_TraitMakerInstalled = (Game::Figures::FigureTraits::InstallMaker(&TraitController::MakeFor), true);
} // namespace

Ref<Game::Figures::FigureTraits> TraitController::MakeFor(Game::Figures::FigureInstance& owner)
{
    return ScriptRuntime::New<TraitController>(Ref<Stats>(&owner));
}

void TraitController::ctor(Ref<Stats> owner)
{
    Owner = std::move(owner);
}

const std::vector<TraitController*>& TraitController::RegisteredControllers()
{
    return CurrentRegistered();
}

bool TraitController::IsSubscribed(int32_t trigger) const
{
    return std::find(Subscribed.begin(), Subscribed.end(), trigger) != Subscribed.end();
}

void TraitController::SetSource(Ref<Game::Items::TraitItem> item)
{
    // Items are compared by identity, so another copy with the same traits is still swapped in. A
    // null item clears the current one and leaves ApplyPermanent nothing to do.
    if (item.Get() == Source.Get())
        return;
    if (Source != nullptr)
        ClearSource();
    Source = std::move(item);
    ApplyPermanent();
}

void TraitController::ClearSource()
{
    if (Source == nullptr)
        return;
    // Has to come before Source is dropped, because the removal walks this item's trait list.
    RemovePermanent();
    Source = nullptr;
}

void TraitController::ApplyPermanent()
{
    if (Source == nullptr || Applied)
        return;
    Subscribed.clear();
    // Permanent traits go straight to ApplyEffect: no draw is made and Chance is not looked at
    // here.
    if (Source->Traits != nullptr)
        for (const Ref<Entry>& entry : *Source->Traits.Get())
            if (entry != nullptr && entry->Trigger == kPermanent)
                ApplyEffect(entry, false, nullptr);
    // Set before subscribing, since SubscribeTriggers returns at once while it is false. An item
    // without a trait list sets it too, so the removal still runs its course.
    Applied = true;
    if (Registered)
        SubscribeTriggers();
}

void TraitController::RemovePermanent()
{
    if (Source == nullptr || !Applied)
        return;
    if (Source->Traits != nullptr)
        for (const Ref<Entry>& entry : *Source->Traits.Get())
            if (entry != nullptr && entry->Trigger == kPermanent)
                ApplyEffect(entry, true, nullptr);
    // Applied is still true here because UnsubscribeTriggers tests it; clearing it earlier would
    // leave the handlers attached.
    if (Registered)
        UnsubscribeTriggers();
    Applied = false;
}

void TraitController::RegisterBattle(Ref<Game::Battle::BattleManager> battle, Ref<Game::Battle::ActionManager> battler)
{
    if (Registered)
        return;
    Battle = std::move(battle);
    Battler = std::move(battler);
    Registered = true;
    CurrentRegistered().push_back(this);
    // Does nothing yet if no item is set; ApplyPermanent then subscribes when one arrives.
    SubscribeTriggers();
}

void TraitController::UnregisterBattle()
{
    if (!Registered)
        return;
    // Needs Battle and Registered as they are, so both are reset only afterwards.
    UnsubscribeTriggers();
    Registered = false;
    std::erase(CurrentRegistered(), this);
    Battle = nullptr;
    Battler = nullptr;
}

// The add and remove calls of a case must name the same method, or the handler stays attached.
// Triggers 3 and 10 share DamageDealt, and 6 and 7 share FigureEntered, but with separate
// handlers, so one can go without the other.
bool TraitController::Listen(int32_t trigger, bool add)
{
    Stats& owner = *Owner.Get();
    Game::Battle::BattleManager& battle = *Battle.Get();
    switch (trigger)
    {
    case 3:
        add ? owner.add_DamageDealt(HitHandler(this, &TraitController::OnDefeatingHit)) : owner.remove_DamageDealt(HitHandler(this, &TraitController::OnDefeatingHit));
        return true;
    case 4:
        add ? owner.add_Defeated(Stats::ChangedHandler(this, &TraitController::OnDefeated))
            : owner.remove_Defeated(Stats::ChangedHandler(this, &TraitController::OnDefeated));
        return true;
    case 6:
        if (add)
        {
            battle.add_FigureEntered(RecordHandler(this, &TraitController::OnFigureEntered));
            battle.add_FigureLeft(RecordHandler(this, &TraitController::OnFigureLeft));
        }
        else
        {
            battle.remove_FigureEntered(RecordHandler(this, &TraitController::OnFigureEntered));
            battle.remove_FigureLeft(RecordHandler(this, &TraitController::OnFigureLeft));
        }
        return true;
    case 7:
        add ? battle.add_FigureEntered(RecordHandler(this, &TraitController::OnFirstEntry))
            : battle.remove_FigureEntered(RecordHandler(this, &TraitController::OnFirstEntry));
        return true;
    case 8:
        add ? owner.add_Hit(Stats::HitHandler(this, &TraitController::OnDamageReaction))
            : owner.remove_Hit(Stats::HitHandler(this, &TraitController::OnDamageReaction));
        return true;
    case 9:
        add ? owner.add_DamageTaken(HitHandler(this, &TraitController::OnHitTaken)) : owner.remove_DamageTaken(HitHandler(this, &TraitController::OnHitTaken));
        return true;
    case 10:
        add ? owner.add_DamageDealt(HitHandler(this, &TraitController::OnCriticalHit)) : owner.remove_DamageDealt(HitHandler(this, &TraitController::OnCriticalHit));
        return true;
    case 11:
        add ? owner.add_DamageDodged(HitHandler(this, &TraitController::OnHitEvaded)) : owner.remove_DamageDodged(HitHandler(this, &TraitController::OnHitEvaded));
        return true;
    case 12:
        add ? owner.add_HealGiving(Stats::HealHandler(this, &TraitController::OnHealGiving))
            : owner.remove_HealGiving(Stats::HealHandler(this, &TraitController::OnHealGiving));
        return true;
    case 13:
        add ? battle.add_BattleStarted(BattleHandler(this, &TraitController::OnFightStarted))
            : battle.remove_BattleStarted(BattleHandler(this, &TraitController::OnFightStarted));
        return true;
    case 14:
        add ? owner.add_SwappingOut(Stats::ChangedHandler(this, &TraitController::OnSwappingOut))
            : owner.remove_SwappingOut(Stats::ChangedHandler(this, &TraitController::OnSwappingOut));
        return true;
    case kPeriodicTrigger:
        if (add)
        {
            // A fresh subscription waits a whole period, whatever was left of an earlier
            // countdown.
            PeriodicCountdown = kPeriodSeconds;
            PeriodicRun = battle.StartCoroutine(PeriodicLoop());
        }
        else
        {
            if (PeriodicRun != nullptr)
                battle.StopCoroutine(PeriodicRun);
            PeriodicRun = nullptr;
        }
        return true;
    // False keeps the trigger out of Subscribed, so no handler removal is tried for it later.
    default:
        return false;
    }
}

void TraitController::SubscribeTriggers()
{
    if (Source == nullptr || !Applied || !Registered || Battle == nullptr || Owner == nullptr)
        return;
    // Not tied to a trigger: an item with no trait list listens for Resumed as well, and
    // UnsubscribeTriggers drops it before its own list check to match.
    Battle->add_Resumed(BattleHandler(this, &TraitController::DealPendingDamage));
    if (Source->Traits == nullptr)
        return;
    for (const Ref<Entry>& entry : *Source->Traits.Get())
    {
        // One handler serves all entries of a trigger, since Fire walks the whole list. Triggers
        // 6, 6, 9 end as Subscribed 6, 9; a second handler would fire both entries of 6 twice.
        if (entry == nullptr || IsSubscribed(entry->Trigger) || entry->Trigger == kPermanent)
            continue;
        if (Listen(entry->Trigger, true))
            Subscribed.push_back(entry->Trigger);
    }
}

void TraitController::UnsubscribeTriggers()
{
    if (Source == nullptr || !Applied || !Registered || Battle == nullptr || Owner == nullptr)
        return;
    Battle->remove_Resumed(BattleHandler(this, &TraitController::DealPendingDamage));
    if (Source->Traits == nullptr)
        return;
    for (const Ref<Entry>& entry : *Source->Traits.Get())
    {
        if (entry == nullptr || entry->Trigger == kPermanent)
            continue;
        // Comes before the subscription test so that no entry is passed over. With two entries of
        // trigger 9, the first drops the handler and the number, and the second still has its
        // effect removed.
        ApplyEffect(entry, true, nullptr);
        if (!IsSubscribed(entry->Trigger))
            continue;
        Listen(entry->Trigger, false);
        std::erase(Subscribed, entry->Trigger);
    }
}

void TraitController::Fire(int32_t trigger, bool remove, int32_t seed, Ref<ScriptRuntime::Object> argument)
{
    if (Source == nullptr || Source->Traits == nullptr)
        return;
    // Offline with no seed the generator simply runs on; otherwise its state is put back at the
    // end, so the seeded draws don't disturb its other users.
    const bool seeded = seed != kNoSeed || Game::Abilities::StatusEffect::IsOnlineBattle();
    NuvroEngine::Random::State saved{};
    if (seeded)
    {
        saved = NuvroEngine::Random::state();
        Game::Online::OnlineConnectionManager* connection = Game::Online::OnlineConnectionManager::Instance();
        // A seed passed in wins over the room's shared one; with no connection the shared seed
        // counts as 0.
        NuvroEngine::Random::InitState(seed != kNoSeed ? seed : (connection != nullptr ? connection->SharedSeed() : 0));
    }
    // By index with the count read each step: an effect may change the item's list.
    Game::Items::TraitItem::TraitList& traits = *Source->Traits.Get();
    for (int32_t i = 0; i < traits.Count(); ++i)
    {
        Entry* entry = traits[i].Get();
        // These tests stand before the draw, so a skipped entry uses up no random value; two
        // devices on one seed depend on that to stay in step. The negated comparison also rejects
        // a NaN chance.
        if (entry == nullptr || entry->Trigger != trigger || !(entry->Chance > 0.0f))
            continue;
        // A chance of 0.25 passes on a draw of 0.2 and fails on 0.3.
        if (entry->Chance >= NuvroEngine::Random::value())
            ApplyEffect(Ref<Entry>(entry), remove, argument);
    }
    if (seeded)
        NuvroEngine::Random::set_state(saved);
}

void TraitController::OnDefeatingHit(Ref<DamageInfo> hit)
{
    if (hit == nullptr || !hit->sourceFlag || hit->target == nullptr || hit->target->Health() > 0 || Battle == nullptr || Battle->IsSecondTeamDefeated())
        return;
    const auto nameOf = [](const Ref<Stats>& stats) {
        return stats != nullptr && stats->Definition != nullptr ? System::String::Utf8Of(stats->Definition->Name) : std::string();
    };
    NuvroEngine::Debug::Log(System::String::New(std::string(kDefeatingHitLogText) + nameOf(hit->attacker) + " on " + nameOf(hit->target)));
    Fire(3, false, kNoSeed, hit->target);
}

void TraitController::OnDefeated()
{
    Fire(4, false, kNoSeed, nullptr);
}

void TraitController::OnFigureEntered(Ref<Stats> figure)
{
    // The battle raises this for other figures too, hence the comparison with the owner.
    if (figure.Get() == Owner.Get())
        Fire(6, false, kNoSeed, nullptr);
}

void TraitController::OnFigureLeft(Ref<Stats> figure)
{
    if (figure.Get() == Owner.Get())
        Fire(6, true, kNoSeed, nullptr);
}

void TraitController::OnFirstEntry(Ref<Stats> figure)
{
    // A figure coming back has a count of 2 or more and is left out; trigger 6 fires for it all
    // the same.
    if (figure.Get() == Owner.Get() && Battle != nullptr && Battle->GetAppearanceCount(figure) == 1)
        Fire(7, false, kNoSeed, nullptr);
}

void TraitController::OnHitTaken(Ref<DamageInfo> hit)
{
    // A trait's own hit is marked as a reaction, so it never gathers more.
    if (hit == nullptr || hit->dodged || hit->isReaction || !hit->sourceFlag)
        return;
    Fire(9, false, kNoSeed, nullptr);
}

void TraitController::OnCriticalHit(Ref<DamageInfo> hit)
{
    // An evaded hit is dropped, and a bonus of 0 marks a hit as not critical.
    if (hit == nullptr || hit->dodged || hit->criticalBonus <= 0)
        return;
    Fire(10, false, kNoSeed, nullptr);
}

void TraitController::OnHitEvaded(Ref<DamageInfo>)
{
    Fire(11, false, kNoSeed, nullptr);
}

void TraitController::OnHealGiving(Ref<Game::AbilityEffects::HealInfo> heal)
{
    Fire(12, false, kNoSeed, heal);
}

void TraitController::OnDamageReaction(Ref<Game::Figures::HitArgs> reaction)
{
    Fire(8, false, kNoSeed, reaction);
}

void TraitController::OnFightStarted()
{
    Fire(13, false, kNoSeed, nullptr);
}

void TraitController::OnSwappingOut()
{
    Fire(14, false, kNoSeed, nullptr);
}

ScriptRuntime::IEnumerator TraitController::PeriodicLoop()
{
    // Held in the coroutine's frame so the controller outlives each suspension.
    Ref<TraitController> self(this);
    for (;;)
    {
        // Yielding at the top means each continue below still gives up control; otherwise a paused
        // battle would spin here forever.
        co_yield nullptr;
        // While one of these holds, the countdown stands still rather than restarting. The order
        // matters: Battler before its Figure, and the live test before Stats is read.
        if (Battler == nullptr || Battle == nullptr || !IsLiveObject(Battler->Figure().Get()) || Battler->Figure()->Stats().Get() != Owner.Get() ||
            Battle->IsPaused())
            continue;
        const float before = PeriodicCountdown;
        PeriodicCountdown -= DeltaTime();
        if (PeriodicCountdown > 0.0f)
            continue;
        // Adding the period keeps the overshoot: 0.01 s left and a 0.03 s step give -0.02, and the
        // next check is due in 2.98 s rather than 3.
        PeriodicCountdown += kPeriodSeconds;
        // Offline the check runs at once. Online, only a device with the figure on its first team
        // asks for a seed, one request at a time; a peer's check comes in through
        // HandlePeerRequest.
        if (!Game::Abilities::StatusEffect::IsOnlineBattle())
            PeriodicCheck(kPeriodicTrigger, kNoSeed);
        else if (OwnerOnFirstSide() && SeedRun == nullptr)
            SeedRun = Battle->StartCoroutine(SyncedPeriodicRequest(before));
    }
}

bool TraitController::OwnerOnFirstSide() const
{
    if (Battle == nullptr || Battle->FirstTeam() == nullptr)
        return false;
    for (const Ref<Stats>& member : *Battle->FirstTeam().Get())
        if (member.Get() == Owner.Get())
            return true;
    return false;
}

ScriptRuntime::IEnumerator TraitController::SyncedPeriodicRequest(float countdownBefore)
{
    Ref<TraitController> self(this);
    Game::Online::OnlineConnectionManager* connection = Game::Online::OnlineConnectionManager::Instance();
    const int32_t proposed = TraitTicks();
    // -1 is a possible tick value but means no seed, so it is sent as 0.
    Ref<Game::Online::EffectSyncRequest> request = connection != nullptr ? connection->RequestSyncedTrait(Owner->Uid, proposed == kNoSeed ? 0 : proposed) : nullptr;
    if (request == nullptr)
    {
        SeedRun = nullptr;
        PeriodicCountdown = countdownBefore;
        co_return;
    }
    while (request->Pending)
        co_yield nullptr;
    // PeriodicLoop asks again only while this is null.
    SeedRun = nullptr;
    if (!request->Confirmed)
    {
        // Back to the value before the step that ran out, say 0.01 s, so the check falls due again
        // almost at once instead of after another 3 s.
        PeriodicCountdown = countdownBefore;
        co_return;
    }
    // Saved after the wait: a state taken before it would wind back the draws others made in the
    // meantime.
    const NuvroEngine::Random::State saved = NuvroEngine::Random::state();
    NuvroEngine::Random::InitState(request->Seed);
    PeriodicCheck(kPeriodicTrigger, request->Seed);
    NuvroEngine::Random::set_state(saved);
}

void TraitController::PeriodicCheck(int32_t trigger, int32_t seed)
{
    // Battler is null once UnregisterBattle has run, which can happen while a seed request is
    // still waiting.
    if (trigger != kPeriodicTrigger || Battler == nullptr)
        return;
    Ref<MeterSpeedStatus> speed = Battler->GetStatus<MeterSpeedStatus>();
    // Without the hasting status no trait draws; the countdown has started over all the same.
    if (speed != nullptr && speed->Polarity() == 1)
        Fire(kPeriodicTrigger, false, seed, nullptr);
}

bool TraitController::HandlePeerRequest(int32_t figureSerial, int32_t trigger, int32_t seed, bool fromMasterClient)
{
    const std::string what = "trait request of trigger " + std::to_string(trigger) + " for figure " + std::to_string(figureSerial);
    if (!fromMasterClient)
    {
        NuvroEngine::Debug::Log(System::String::New("Dropped a " + what + ": not from the master client"));
        return false;
    }
    if (trigger != kPeriodicTrigger)
    {
        NuvroEngine::Debug::Log(System::String::New("Dropped a " + what + ": no such trigger"));
        return false;
    }
    for (TraitController* controller : CurrentRegistered())
    {
        if (controller->Owner == nullptr || controller->Owner->Uid != figureSerial)
            continue;
        // Keeps the controller alive while its effects run, since the list holds a bare pointer.
        Ref<TraitController> keep(controller);
        const NuvroEngine::Random::State saved = NuvroEngine::Random::state();
        NuvroEngine::Random::InitState(seed);
        controller->PeriodicCheck(trigger, seed);
        NuvroEngine::Random::set_state(saved);
        // True means the check was run, not that a trait took effect. Returning at once also
        // matters because an effect that changes the list would upset this loop.
        return true;
    }
    NuvroEngine::Debug::Log(System::String::New("Dropped a " + what + ": no such figure in the battle"));
    return false;
}
} // namespace Game::AbilityEffects

NUVRO_SCRIPT_CLASS(Game::AbilityEffects::TraitController, Game::Figures::FigureTraits, "Game.AbilityEffects.dll", "Game.AbilityEffects", "TraitController")
{
    using Game::AbilityEffects::TraitController;
    c.Field("PeriodicRun", &TraitController::PeriodicRun);
    c.Field("PendingDamage", &TraitController::PendingDamage);
    c.Field("PendingTarget", &TraitController::PendingTarget);
    c.Field("PeriodicCountdown", &TraitController::PeriodicCountdown);
    c.Field("SeedRun", &TraitController::SeedRun);
    c.Field("CoinShare", &TraitController::CoinShare);
    c.Field("CoinRemainder", &TraitController::CoinRemainder);
    c.Field("Applied", &TraitController::Applied);
    c.Field("Registered", &TraitController::Registered);
    c.Field("Battle", &TraitController::Battle);
    c.Field("Battler", &TraitController::Battler);
    c.Field("Owner", &TraitController::Owner);
    c.Field("Source", &TraitController::Source);
    c.Method("get_Applied", &TraitController::get_Applied);
    c.Method("set_Applied", &TraitController::set_Applied);
    c.Method("get_Registered", &TraitController::get_Registered);
    c.Method("set_Registered", &TraitController::set_Registered);
    c.Method("DealPendingDamage", &TraitController::DealPendingDamage);
    c.Method("OnDefeatingHit", &TraitController::OnDefeatingHit);
    c.Method("OnDefeated", &TraitController::OnDefeated);
    c.Method("OnFigureEntered", &TraitController::OnFigureEntered);
    c.Method("OnFigureLeft", &TraitController::OnFigureLeft);
    c.Method("OnFirstEntry", &TraitController::OnFirstEntry);
    c.Method("OnHitTaken", &TraitController::OnHitTaken);
    c.Method("OnCriticalHit", &TraitController::OnCriticalHit);
    c.Method("OnHitEvaded", &TraitController::OnHitEvaded);
    c.Method("OnHealGiving", &TraitController::OnHealGiving);
    c.Method("OnDamageReaction", &TraitController::OnDamageReaction);
    c.Method("OnFightStarted", &TraitController::OnFightStarted);
    c.Method("OnSwappingOut", &TraitController::OnSwappingOut);
}
