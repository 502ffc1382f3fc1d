/*
 * Turns a computed damage total into separate blows, each released by an animation event. Run must
 * execute before the events arrive, because it fills the amounts they read: a list walked by
 * HitIndex in the multi-hit, two fixed numbers in the bury. An event is matched by its word,
 * turned into a damage record and applied. Camera shake and extras then follow only if the aimed
 * target did not dodge, and drops only after a full hit that landed.
 */
#include "Game/AbilityEffects/MultiHitBehaviours.h"

#include <algorithm>
#include <string>

#include "Game/AbilityEffects/FigureBattleTerms.h"
#include "Game/Battle/Formulas/BattleFormulas.h"
#include "Game/Battle/Penalty/RepeatUseTracker.h"
#include "Game/Toolkits/Tween/TweenHost.h"
#include "Game/Toolkits/Tween/TweenShortcuts.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Coroutines.h"
#include "ScriptApi/CoreModule/Random.h"

namespace Game::AbilityEffects
{
using ScriptRuntime::Ref;
using NuvroEngine::Vector3;

namespace
{
// Power is cast to a whole number before it enters the formula, and the result is the undivided
// damage of the use, before any reduction for repeats.
int32_t TotalDamage(const AbilityBehaviour& behaviour)
{
    return Game::Abilities::BattleFormulas::Damage(behaviour.Definition, behaviour.User->Stats(), static_cast<int32_t>(behaviour.Power), true, true, true,
                                                   behaviour.AbilityUnlocked, false, 1);
}

// Without a tracker instance the amount passes through unchanged.
int32_t ReducedForRepeats(const AbilityBehaviour& behaviour, int32_t amount)
{
    Ref<Game::Abilities::RepeatUseTracker> tracker = Game::Abilities::RepeatUseTracker::Instance();
    return tracker != nullptr ? tracker->ReduceInt(amount, behaviour.User->Stats(), behaviour.Definition, 1, 1) : amount;
}

std::string AbilityName(const Game::Abilities::AbilityDefinition& definition)
{
    return std::to_string(definition.Id());
}
} // namespace

// Callers divide by this result and index with it minus one, so it must never be below 1. A second
// minimum of 0 or -3 logs the error and gives 1.
int32_t HitCountOf(const Game::Abilities::AbilityDefinition& definition, const char* error)
{
    if (definition.SecondMinimum() >= 1)
        return definition.SecondMinimum();
    NuvroEngine::Debug::LogError(System::String::New(error + AbilityName(definition)));
    return 1;
}

// Needs n of at least 1, which HitCountOf guarantees. The entries add up to a total of zero or
// more.
Ref<ScriptRuntime::Array<int32_t>> MultiHitBehaviour::SplitHits(int32_t total, int32_t n)
{
    Ref<ScriptRuntime::Array<int32_t>> hits = ScriptRuntime::NewArray<int32_t>(n);
    ScriptRuntime::Array<int32_t>& each = *hits.Get();
    if (total >= n)
    {
        const int32_t share = std::max(1, total / n);
        for (int32_t i = 0; i < n; ++i)
            each[i] = share;
        // Adding the remainder here loses nothing to integer division: 10 in 4 gives a share of 2,
        // and the last hit becomes 2 + 2 = 4.
        each[n - 1] = total % n + share;
        return hits;
    }
    // With fewer points than hits, the first n - total entries stay at 0: 3 in 4 gives 0, 1, 1, 1.
    for (int32_t i = 0; i < n; ++i)
        each[i] = i >= n - total ? 1 : 0;
    return hits;
}

// Prepares the state that NextHit reads. The repeat reduction is taken from the whole total before
// the split, so the single hits need no reduction of their own.
ScriptRuntime::IEnumerator MultiHitBehaviour::Run()
{
    const Ref<System::String>& state = Definition->AnimationState();
    // Without an animation state nothing is played on the user, so Resolve is called here between
    // two short waits.
    if (state == nullptr || state->Length() == 0)
    {
        co_yield ScriptRuntime::New<NuvroEngine::WaitForSeconds>(0.25f);
        Resolve();
        co_yield ScriptRuntime::New<NuvroEngine::WaitForSeconds>(0.25f);
    }
    else
        PlayOnUser(state, true);
    const int32_t n = HitCountOf(*Definition.Get(), kNoHitsError);
    Hits = SplitHits(ReducedForRepeats(*this, TotalDamage(*this)), n);
    // Cleared first so that a use without user actions, a matching slot or a preview does not keep
    // the answer of an earlier one.
    LoweredPreview = false;
    if (UserActions != nullptr)
        if (Ref<Game::Abilities::AbilityBar> slot = UserActions->FindMarker(Definition))
            LoweredPreview = slot->Preview() != nullptr && slot->Preview()->ShowsLowered();
    HitIndex = 0;
}

// Leaves HitIndex alone; the caller advances it once the hit has been dealt. Hits is still null if
// an event comes before Run has made the split, and that too ends in the warning.
bool MultiHitBehaviour::NextHit(int32_t& amount)
{
    if (Hits == nullptr || HitIndex < 0 || HitIndex >= Hits->Length())
    {
        NuvroEngine::Debug::LogWarning(System::String::New(kExtraHitError + AbilityName(*Definition.Get())));
        return false;
    }
    amount = (*Hits.Get())[HitIndex];
    return true;
}

// Tests the amount in the finished record, not the one passed in, and must change the flag before
// ApplyDamage receives the record.
AbilityBehaviour::DamageRef MultiHitBehaviour::Deal(const StatsRef& receiver, int32_t amount, int32_t kind, bool allowAdvantage)
{
    DamageRef record = CreateDamage(User->Stats(), receiver, amount, kind, allowAdvantage);
    // A share that deals nothing shows no number, unless the preview already warned of it.
    if (record->amount < 1 && !LoweredPreview)
        record->flagB = false;
    FigureBattleTerms::ApplyDamage(*receiver.Get(), record);
    return record;
}

// Called after the damage is applied, so a target killed by the hit gets no status. A dodged hit
// qualifies only if the status allows it, and even then its total must be at least 1. The random
// roll comes last and is drawn only when all other conditions hold; a chance of 0 is ruled out
// beforehand because a roll of exactly 0 would pass the comparison.
void MultiHitBehaviour::SecondStatusAfter(const DamageRef& record)
{
    const Ref<Game::Abilities::StatusTimer>& second = Definition->SecondaryObject();
    if (Definition->SecondaryStatusKind() != 0 && FigureBattleTerms::IsAlive(*Target->Stats().Get()) && second != nullptr &&
        (!record->dodged || second->ApplyOnEvade) && record->Total() >= 1 && second->Chance > 0.0f && NuvroEngine::Random::value() <= second->Chance)
        ApplySecondStatus();
}

void MultiHitBehaviour::MinorHit(const EventWords& words, const EventRef& animationEvent)
{
    int32_t amount = 0;
    if (!NextHit(amount))
        return;
    const StatsRef aimed = Target->Stats();
    bool aimedLanded = false;
    // Scope 2 spreads the hit over the target's team; any other scope gives the aimed target the
    // whole amount.
    if (Definition->TargetScope() == 2)
    {
        int32_t aimedShare = 0;
        int32_t otherShare = 0;
        SplitAmongTargets(amount, aimedShare, otherShare);
        for (const StatsRef& member : *TargetTeam.Get())
        {
            if (member == nullptr)
                continue;
            // The aimed member is recognised by identity and takes its share without the defeat
            // and placeholder checks made for the others. Only its dodge decides whether the
            // effects below happen.
            if (member.Get() == aimed.Get())
                aimedLanded = !Deal(member, aimedShare, 1, false)->dodged;
            else if (!FigureBattleTerms::IsDefeated(*member.Get()) && !IsPlaceholder(member))
                Deal(member, otherShare, 1, false);
        }
    }
    else
        aimedLanded = !Deal(aimed, amount, 1, false)->dodged;
    if (aimedLanded)
    {
        if (words.argument == ShakeWord)
            ShakeView(UserSideView, animationEvent->floatParameter());
        const Ref<Game::Abilities::AbilityExtra>& extra = Definition->Extra();
        // An extra of kind 1 with status code 8 is held back here; FullHit has no such exception.
        // The extra is read only once ExtrasAtHit has returned true.
        if (ExtrasAtHit() && !(extra->Kind == 1 && extra->StatusCode == 8))
            ApplyExtras();
    }
    // Reached on a dodge as well, so a miss uses up its share instead of passing it to the next
    // event.
    ++HitIndex;
}

// Differs from a minor hit in using damage kind 2 with advantage allowed, rolling the second
// status and spawning drops.
void MultiHitBehaviour::FullHit(const EventWords& words, const EventRef& animationEvent)
{
    int32_t amount = 0;
    if (!NextHit(amount))
        return;
    const StatsRef aimed = Target->Stats();
    bool aimedLanded = false;
    if (Definition->TargetScope() == 2)
    {
        int32_t aimedShare = 0;
        int32_t otherShare = 0;
        SplitAmongTargets(amount, aimedShare, otherShare);
        // The aimed target is dealt with before the loop, so its second status is settled before
        // the other members are hit; the loop then skips it to avoid hitting it twice.
        DamageRef record = Deal(aimed, aimedShare, 2, true);
        aimedLanded = !record->dodged;
        SecondStatusAfter(record);
        for (const StatsRef& member : *TargetTeam.Get())
            if (member != nullptr && member.Get() != aimed.Get() && FigureBattleTerms::IsAlive(*member.Get()) && !IsPlaceholder(member))
                Deal(member, otherShare, 2, true);
    }
    else
    {
        DamageRef record = Deal(aimed, amount, 2, true);
        aimedLanded = !record->dodged;
        SecondStatusAfter(record);
    }
    if (aimedLanded)
    {
        if (words.argument == ShakeWord)
            ShakeView(UserSideView, animationEvent->floatParameter());
        if (ExtrasAtHit())
            ApplyExtras();
        SpawnHitDrops(true);
    }
    ++HitIndex;
}

// Events with other words are ignored.
void MultiHitBehaviour::OnAnimationEvent(EventRef animationEvent)
{
    const EventWords words = SplitEvent(animationEvent);
    if (words.name == MinorHitEvent)
        MinorHit(words, animationEvent);
    else if (words.name == HitEvent)
        FullHit(words, animationEvent);
}

// Has no waits, so both amounts are ready after the first step of the coroutine.
ScriptRuntime::IEnumerator BuryBehaviour::Run()
{
    PlayOnUser(AbilityState(kDefaultState), true);
    const int32_t total = TotalDamage(*this);
    const int32_t n = HitCountOf(*Definition.Get(), MultiHitBehaviour::kNoHitsError);
    MinorHit = total / n;
    // n - 1 minor hits and the final one add up to the total: 10 in 3 gives 3, 3 and 1 + 3 = 4.
    FinalHit = total % n + MinorHit;
    co_return;
}

void BuryBehaviour::ShakeCamera(float seconds, float amplitude)
{
    if (UserSideView == nullptr || UserSideView->m_ViewCamera == nullptr)
        return;
    Ref<NuvroEngine::Transform> camera = UserSideView->m_ViewCamera->transform();
    // Tweens already running on the camera are ended first, so that two shakes do not move the
    // same transform together.
    Tweening::TweenHost::Manager().Kill(camera.Get(), true);
    Tweening::ShakePosition(camera, seconds, Vector3{amplitude, amplitude, amplitude}, 35, 70.0f);
}

void BuryBehaviour::OnAnimationEvent(EventRef animationEvent)
{
    const std::string word = WholeEvent(animationEvent);
    if (word == kSinkWord)
    {
        // The event's integer counts frames at 60 per second, so 30 means 0.5 seconds. The cast
        // comes before the division to keep the fraction.
        const float seconds = static_cast<float>(animationEvent->intParameter()) / 60.0f;
        Tweening::MoveAxis(Target->transform(), Tweening::Axis::kY, kSunkenHeight, seconds, true)->SetEase(Tween::Ease::kInCubic);
    }
    else if (word == kRiseWord)
    {
        Ref<NuvroEngine::Transform> figure = Target->transform();
        // Only the height is reset; x and z keep their current values.
        Vector3 at = figure->localPosition();
        at.y = 0.0f;
        figure->set_localPosition(at);
    }
    else if (word == MinorHitEvent)
    {
        DamageRef record = CreateDamage(User->Stats(), Target->Stats(), MinorHit, 1, false);
        FigureBattleTerms::ApplyDamage(*Target->Stats().Get(), record);
        if (record->dodged)
            return;
        ShakeCamera(0.25f, 0.2f);
        if (ExtrasAtHit())
            ApplyExtras();
    }
    else if (word == HitEvent)
    {
        DamageRef record = CreateDamage(User->Stats(), Target->Stats(), FinalHit, 2, true);
        // The bury reduces for repeats here, on the finished record of the final hit, and this has
        // to happen before ApplyDamage reads the amount.
        record->amount = ReducedForRepeats(*this, record->amount);
        FigureBattleTerms::ApplyDamage(*Target->Stats().Get(), record);
        if (record->dodged)
            return;
        ShakeCamera(0.5f, 0.4f);
        if (ExtrasAtHit())
            ApplyExtras();
        SpawnHitDrops(true);
    }
}
} // namespace Game::AbilityEffects

// The registered names are plain strings, so renaming a C++ member does not change the name it is
// registered under.
NUVRO_SCRIPT_CLASS(Game::AbilityEffects::MultiHitBehaviour, Game::AbilityEffects::AbilityBehaviour, "Game.AbilityEffects.dll", "Game.AbilityEffects",
                   "MultiHitBehaviour")
{
    using Game::AbilityEffects::MultiHitBehaviour;
    c.Field("Hits", &MultiHitBehaviour::Hits);
    c.Field("HitIndex", &MultiHitBehaviour::HitIndex);
    c.Field("LoweredPreview", &MultiHitBehaviour::LoweredPreview);
    c.Method("OnAnimationEvent", &MultiHitBehaviour::OnAnimationEvent).Virtual();
}

NUVRO_SCRIPT_CLASS(Game::AbilityEffects::BuryBehaviour, Game::AbilityEffects::AbilityBehaviour, "Game.AbilityEffects.dll", "Game.AbilityEffects", "BuryBehaviour")
{
    using Game::AbilityEffects::BuryBehaviour;
    c.Field("MinorHit", &BuryBehaviour::MinorHit);
    c.Field("FinalHit", &BuryBehaviour::FinalHit);
    c.Method("OnAnimationEvent", &BuryBehaviour::OnAnimationEvent).Virtual();
}
