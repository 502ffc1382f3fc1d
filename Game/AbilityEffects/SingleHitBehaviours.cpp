/*
 * Implements three abilities on top of AbilityBehaviour: one shifts a meter at a cost to its user,
 * one strikes with a randomly chosen prop, and one heals its user from the damage dealt. Each Run
 * starts the user's animation and prepares state; the effects themselves happen later in
 * OnAnimationEvent, picked by the event's word. State set in Run or at the hit, such as the chosen
 * prop or the drained amounts, is therefore what later events rely on.
 */
#include "Game/AbilityEffects/SingleHitBehaviours.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Game/AbilityEffects/FigureBattleTerms.h"
#include "Game/Battle/Formulas/BattleFormulas.h"
#include "Game/Core/Services/ObjectPool.h"
#include "Game/Toolkits/Tween/TweenHost.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Random.h"

namespace Game::AbilityEffects
{
using ScriptRuntime::Ref;
using ChoiceRef = ScriptRuntime::Ref<Game::Abilities::PropChoice>;
using NuvroEngine::Vector3;

ScriptRuntime::IEnumerator MeterShiftBehaviour::Run()
{
    PlayOnUser(AbilityState(kDefaultState), true);
    co_yield nullptr;
}

void MeterShiftBehaviour::OnAnimationEvent(EventRef animationEvent)
{
    if (WholeEvent(animationEvent) != HitEvent)
        return;
    // Power counts in percent: 50 reads the range at 0.5.
    const float shift = Definition->StatusRange1().Lerp(Power / 100.0f);
    if (AimedActions != nullptr)
    {
        // The tween calls its lambdas after this method has returned, so they capture their own
        // reference to the meter and not the behaviour or its field.
        ActionsRef meter = AimedActions;
        // Limits the end value, not the shift: a meter at 0.8 shifted by 0.5 runs to 1, and a
        // negative shift stops at 0.
        const float end = std::clamp(meter->MeterFraction() + shift, 0.0f, 1.0f);
        // The event gives the duration in sixtieths of a second, so 30 means half a second.
        const float seconds = static_cast<float>(animationEvent->intParameter()) / 60.0f;
        Tweening::TweenHost::Manager()
            .To<float>([meter] { return meter->MeterFraction(); }, [meter](float value) { meter->SetMeterFraction(value); }, end, seconds)
            ->SetEase(Tween::Ease::kLinear);
    }
    const StatsRef& user = User->Stats();
    // The user is both source and target of this damage: it pays a share of its own stats, even
    // when there was no meter to shift.
    DamageRef cost = CreateDamage(user, user, Definition->ComputeShareAmount(*user.Get()), 0, false);
    FigureBattleTerms::ApplyDamage(*user.Get(), cost);
    if (ExtrasAtHit())
        ApplyExtras();
}

// Weighted draw by running total. With weights 1 and 3 the sum is 4: a roll of 0 picks the first
// entry, rolls 1 to 3 the second. An empty or null list gives null, which callers must handle.
ChoiceRef RandomPropBehaviour::Choose(const Game::Abilities::AbilityDefinition& definition)
{
    const auto& list = definition.EffectList();
    if (list == nullptr || list->Count() == 0)
        return nullptr;
    // A single entry is taken without a draw, whatever its weight.
    if (list->Count() == 1)
        return (*list.Get())[0];
    int32_t sum = 0;
    for (const auto& entry : *list.Get())
        sum += entry->Weight;
    const int32_t roll = NuvroEngine::Random::Range(0, sum);
    int32_t running = 0;
    for (const auto& entry : *list.Get())
    {
        running += entry->Weight;
        if (running > roll)
            return entry;
    }
    // Reached when no running total exceeds the roll, for example when all weights are 0 and the
    // roll is 0.
    return (*list.Get())[list->Count() - 1];
}

// Can end early with PropHolder, PropChoice or Prop still null, so the event handler and Finish
// check each one before using it. A choice whose prop could not be spawned still deals its damage.
ScriptRuntime::IEnumerator RandomPropBehaviour::Run()
{
    PlayOnUser(AbilityState(kDefaultState), true);
    PropHolder = Game::Core::ObjectPool::Spawn<AbilityPropHolder>(System::String::New(kHolderPath), Vector3{0, 0, 0}, true);
    if (PropHolder != nullptr)
        PropHolder->transform()->set_localScale(User->transform()->localScale());
    PropChoice = Choose(*Definition.Get());
    if (PropChoice == nullptr)
        co_return;
    Ref<NuvroEngine::GameObject> spawned = Game::Core::ObjectPool::Spawn(PropChoice->Path, Vector3{0, 0, 0}, true);
    if (spawned == nullptr)
        co_return;
    Prop = spawned->GetComponent<AbilityProp>();
    if (Prop == nullptr)
    {
        // Something that is no prop goes straight back.
        Game::Core::ObjectPool::Release(spawned);
        co_return;
    }
    if (PropHolder != nullptr && PropHolder->AttachPoint != nullptr)
    {
        // The pose is written in full because a pooled prop may still carry the one from its last
        // use. The scale of 0.1 is relative to the attach point, and so to the holder, which took
        // the user's scale above.
        Ref<NuvroEngine::Transform> prop = Prop->transform();
        prop->SetParent(PropHolder->AttachPoint, false);
        prop->set_localPosition(Vector3{0, 0, 0});
        prop->set_localRotation(NuvroEngine::Quaternion::identity());
        prop->set_localScale(Vector3{0.1f, 0.1f, 0.1f});
    }
}

void RandomPropBehaviour::OnAnimationEvent(EventRef animationEvent)
{
    const std::string word = WholeEvent(animationEvent);
    if (word == kExtraEvent)
    {
        if (AbilityUnlocked && Definition->Extra() != nullptr && Definition->Extra()->ApplyAtStart == 2)
            ApplyExtras();
        return;
    }
    if (word != HitEvent || PropChoice == nullptr)
        return;
    const int32_t amount = Game::Abilities::BattleFormulas::DamageFromRange(PropChoice->AmountRange, User->Stats(), static_cast<int32_t>(Power), true, true, true);
    DamageRef record = CreateDamage(User->Stats(), Target->Stats(), amount, 2, true);
    FigureBattleTerms::ApplyDamage(*Target->Stats().Get(), record);
    // Read only after the damage was applied; a dodged hit gives neither shake nor drops.
    if (record->dodged)
        return;
    // Without a prop there is no strength to shake by.
    if (Prop != nullptr)
        ShakeView(UserSideView, Prop->ShakeStrength);
    SpawnHitDrops(true);
}

void RandomPropBehaviour::Finish()
{
    AbilityBehaviour::Finish();
    // The prop may hang under the holder, so it is given back first. Clearing both references
    // afterwards keeps a second Finish from releasing the same objects again.
    if (Prop != nullptr)
        Game::Core::ObjectPool::Release(Prop->gameObject());
    if (PropHolder != nullptr)
        Game::Core::ObjectPool::Release(PropHolder->gameObject());
    Prop = nullptr;
    PropHolder = nullptr;
}

// Settles the minimum and the fraction that GivenBack needs, so it has to run before the hit
// event. An unlocked extra of the replacing kind supplies both values; otherwise both come from
// the definition.
ScriptRuntime::IEnumerator DrainBehaviour::Run()
{
    PlayOnUser(AbilityState(kDefaultState), true);
    const Ref<Game::Abilities::AbilityExtra>& extra = Definition->Extra();
    if (AbilityUnlocked && extra != nullptr && extra->Kind == Game::Abilities::AbilityExtra::kReplacesRangesKind)
    {
        DrainMinimum = extra->SecondMinimum;
        DrainFraction = extra->StatusValueA;
    }
    else
    {
        DrainMinimum = Definition->SecondMinimum();
        DrainFraction = Definition->StatusValueA();
    }
    co_return;
}

// Takes the fraction of the health lost, rounded down, but at least DrainMinimum. From 100 to 55
// with fraction 0.5 gives 22.5, so 22; a minimum of 30 would raise that to 30. A hit that takes no
// health still gives the minimum when that is positive.
int32_t DrainBehaviour::GivenBack(int32_t before, int32_t after) const
{
    return std::max(DrainMinimum, static_cast<int32_t>(std::floor(DrainFraction * static_cast<float>(before - after))));
}

void DrainBehaviour::HealUser(int32_t amount)
{
    FigureBattleTerms::ApplyHeal(*User->Stats().Get(), CreateHeal(nullptr, User->Stats(), std::max(0, amount)));
}

void DrainBehaviour::OnAnimationEvent(EventRef animationEvent)
{
    const EventWords words = SplitEvent(animationEvent);
    if (words.name == HitEvent)
    {
        if (Definition->TargetScope() == 2)
        {
            // The main target always has place 0, followed by the rest of the team without empty
            // or placeholder entries. The same list serves before and after the hit, so each
            // amount matches its member.
            std::vector<StatsRef> members{Target->Stats()};
            for (const StatsRef& entry : *TargetTeam.Get())
                if (entry != nullptr && entry.Get() != Target->Stats().Get() && !IsPlaceholder(entry))
                    members.push_back(entry);
            // Health has to be noted before Resolve, since the drain is measured as the difference
            // across it.
            std::vector<int32_t> before;
            for (const StatsRef& member : members)
                before.push_back(member->Health());
            Resolve();
            DrainAmounts = ScriptRuntime::NewArray<int32_t>(static_cast<int32_t>(members.size()));
            for (size_t i = 0; i < members.size(); ++i)
                (*DrainAmounts.Get())[static_cast<int32_t>(i)] = GivenBack(before[i], members[i]->Health());
        }
        else
        {
            const int32_t before = Target->Stats()->Health();
            Resolve();
            DrainTotal = GivenBack(before, Target->Stats()->Health());
        }
        if (words.argument == ShakeWord)
            ShakeView(UserSideView, animationEvent->floatParameter());
        return;
    }
    if (words.name == kDrainEvent)
    {
        if (DrainTotal > 0)
            HealUser(DrainTotal);
        return;
    }
    for (int32_t place = 0; place < 3; ++place)
        if (words.name == kDrainEvents[place])
        {
            // Events may name more places than there were members: with two amounts, the event for
            // the third place heals nothing.
            if (DrainAmounts != nullptr && DrainAmounts->Length() > place && (*DrainAmounts.Get())[place] > 0)
                HealUser((*DrainAmounts.Get())[place]);
            return;
        }
}
} // namespace Game::AbilityEffects

NUVRO_SCRIPT_CLASS(Game::AbilityEffects::MeterShiftBehaviour, Game::AbilityEffects::AbilityBehaviour, "Game.AbilityEffects.dll", "Game.AbilityEffects",
                   "MeterShiftBehaviour")
{
    c.Method("OnAnimationEvent", &Game::AbilityEffects::MeterShiftBehaviour::OnAnimationEvent).Virtual();
}

NUVRO_SCRIPT_CLASS(Game::AbilityEffects::AbilityPropHolder, NuvroEngine::NovaBehaviour, "Game.AbilityEffects.dll", "Game.AbilityEffects", "AbilityPropHolder")
{
    c.Field("AttachPoint", &Game::AbilityEffects::AbilityPropHolder::AttachPoint);
}

NUVRO_SCRIPT_CLASS(Game::AbilityEffects::AbilityProp, NuvroEngine::NovaBehaviour, "Game.AbilityEffects.dll", "Game.AbilityEffects", "AbilityProp")
{
    c.Field("ShakeStrength", &Game::AbilityEffects::AbilityProp::ShakeStrength);
}

NUVRO_SCRIPT_CLASS(Game::AbilityEffects::RandomPropBehaviour, Game::AbilityEffects::AbilityBehaviour, "Game.AbilityEffects.dll", "Game.AbilityEffects",
                   "RandomPropBehaviour")
{
    using Game::AbilityEffects::RandomPropBehaviour;
    c.Field("PropHolder", &RandomPropBehaviour::PropHolder);
    c.Field("PropChoice", &RandomPropBehaviour::PropChoice);
    c.Field("Prop", &RandomPropBehaviour::Prop);
    c.Method("OnAnimationEvent", &RandomPropBehaviour::OnAnimationEvent).Virtual();
    c.Method("Finish", &RandomPropBehaviour::Finish).Virtual();
}

NUVRO_SCRIPT_CLASS(Game::AbilityEffects::DrainBehaviour, Game::AbilityEffects::AbilityBehaviour, "Game.AbilityEffects.dll", "Game.AbilityEffects", "DrainBehaviour")
{
    using Game::AbilityEffects::DrainBehaviour;
    c.Field("DrainTotal", &DrainBehaviour::DrainTotal);
    c.Field("DrainAmounts", &DrainBehaviour::DrainAmounts);
    c.Field("DrainMinimum", &DrainBehaviour::DrainMinimum);
    c.Field("DrainFraction", &DrainBehaviour::DrainFraction);
    c.Method("OnAnimationEvent", &DrainBehaviour::OnAnimationEvent).Virtual();
}
