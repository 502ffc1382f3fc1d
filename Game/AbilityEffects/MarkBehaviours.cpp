/*
 * Puts a charge mark on the aimed side and later turns it into damage that depends on how long the
 * mark has charged. Both behaviours act on an animation's hit event, and what links them is the
 * charge-up effect itself, found again among the aimed side's effects by the user's stats. The two
 * ability definitions point at each other through StatusId: the placing one leads to the follow-up
 * its slot shows, the follow-up leads back to the placing one, whose unlock check affects the
 * amounts and the charge time.
 */
#include "Game/AbilityEffects/MarkBehaviours.h"

#include "Game/AbilityEffects/FigureBattleTerms.h"
#include "Game/Battle/Formulas/BattleFormulas.h"
#include "Game/Battle/Penalty/RepeatUseTracker.h"
#include "Game/Battle/Tuning/BattleTuning.h"
#include "Game/Core/Services/ObjectPool.h"
#include "Game/Core/Services/SoundPlayerInterface.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/AnimationModule/Animator.h"
#include "ScriptApi/CoreModule/Mathf.h"

namespace Game::AbilityEffects
{
using Game::Abilities::AbilityDefinition;
using ScriptRuntime::Ref;

// Compares the user by pointer, so the marks of two figures on one side stay apart. A null side or
// user gives null, the same answer as no mark.
Ref<ChargeUpEffect> FindMark(const Ref<Game::Battle::ActionManager>& side, const Game::Figures::FigureStats* user)
{
    if (side == nullptr || user == nullptr)
        return nullptr;
    for (const Ref<Game::Abilities::StatusEffect>& effect : *side->StatusEffects().Get())
        if (auto* mark = dynamic_cast<ChargeUpEffect*>(effect.Get()); mark != nullptr && mark->UserStats().Get() == user)
            return Ref<ChargeUpEffect>(mark);
    return nullptr;
}

ScriptRuntime::IEnumerator PlaceMarkBehaviour::Run()
{
    return PlayStateOrResolveLater();
}

void PlaceMarkBehaviour::OnAnimationEvent(EventRef animationEvent)
{
    // The event's one float goes to the shake in both cases: a shake event of its own, or a hit
    // event whose argument is the shake word. Each further hit event runs PlaceMark again.
    const EventWords words = SplitEvent(animationEvent);
    if (words.name == ShakeWord)
        ShakeView(UserSideView, animationEvent->floatParameter());
    else if (words.name == HitEvent)
    {
        PlaceMark();
        if (words.argument == ShakeWord)
            ShakeView(UserSideView, animationEvent->floatParameter());
    }
}

void PlaceMarkBehaviour::PlaceMark()
{
    // Has to come before FindMark below, which looks for the effect this call puts on the side.
    ApplyStatus(Definition->StatusKind());
    Ref<Game::Abilities::AbilityBar> slot;
    // The slot is recognised by behaviour type name, not by ability id: the first bar whose
    // ability names this object's own class is taken.
    const ScriptRuntime::Class* own = ScriptRuntime::GetObjectClass(this);
    if (UserActions != nullptr && UserActions->m_Markers != nullptr && own != nullptr)
        for (const Game::Battle::ActionManager::Marker& bar : *UserActions->m_Markers.Get())
            if (NuvroEngine::Object::op_Implicit(bar.Get()) && bar->Definition() != nullptr &&
                System::String::Utf8Of(bar->Definition()->BehaviourTypeName()) == own->name)
            {
                slot = bar;
                break;
            }
    const Ref<ChargeUpEffect> mark = FindMark(AimedActions, User->Stats().Get());
    if (mark == nullptr)
        return;
    // Also runs with a null slot when no bar matched; the swap below is then skipped, as it is
    // when the catalog has no follow-up.
    mark->set_Bar(slot);
    const Ref<Game::Abilities::AbilityCatalog> catalog = Game::Battle::BattleTuning::Current().AbilityCatalog();
    const Ref<AbilityDefinition> next = catalog != nullptr ? catalog->GetAbility(Definition->StatusId()) : nullptr;
    // The slot shows the follow-up while the mark lasts; the mark's end gives it back.
    if (slot != nullptr && next != nullptr)
        slot->SetDefinition(next);
}

ScriptRuntime::IEnumerator DetonateMarkBehaviour::Run()
{
    return PlayStateOrResolveLater();
}

void DetonateMarkBehaviour::OnAnimationEvent(EventRef animationEvent)
{
    const EventWords words = SplitEvent(animationEvent);
    if (words.name == ShakeWord)
        ShakeView(UserSideView, animationEvent->floatParameter());
    else if (words.name == HitEvent)
    {
        Detonate();
        if (words.argument == ShakeWord)
            ShakeView(UserSideView, animationEvent->floatParameter());
    }
}

int32_t DetonateMarkBehaviour::GrownAmount(int32_t low, int32_t high, float elapsed, float chargeTime)
{
    // Rounds down: from 10 to 15 at 2 s of 4 s the fraction is 0.5, Lerp gives 12.5 and the result
    // is 12.
    const float fraction = ChargeUpEffect::ChargeFraction(elapsed, chargeTime);
    return NuvroEngine::Mathf::FloorToInt(NuvroEngine::Mathf::Lerp(static_cast<float>(low), static_cast<float>(high), fraction));
}

void DetonateMarkBehaviour::Detonate()
{
    const StatsRef user = User->Stats();
    const Ref<Game::Abilities::AbilityCatalog> catalog = Game::Battle::BattleTuning::Current().AbilityCatalog();
    // StatusId leads back to the placing ability here. Without a catalog or an entry for it, the
    // ability counts as locked.
    const Ref<AbilityDefinition> placing = catalog != nullptr ? catalog->GetAbility(Definition->StatusId()) : nullptr;
    const bool unlocked = placing != nullptr && Game::Figures::FigureInstance::AddAbilityCheck(user, placing, catalog);
    const Ref<ChargeUpEffect> mark = FindMark(AimedActions, user.Get());
    const int32_t power = static_cast<int32_t>(Power);
    // Both ends of the growth come from the same inputs; the eighth argument alone differs, false
    // for the normal amount and true for the alternative.
    const int32_t low = Game::Abilities::BattleFormulas::Damage(Definition, user, power, true, true, true, unlocked, false, 1);
    const int32_t high = Game::Abilities::BattleFormulas::Damage(Definition, user, power, true, true, true, unlocked, true, 1);
    // With amounts of 10 and 30, a mark 2 s old gives 20 on the definition's own 4 s, but 15 when
    // the placing ability is unlocked and the extra holds 8 s.
    const float chargeTime = unlocked && Definition->Extra() != nullptr ? Definition->Extra()->StatusValueA : Definition->StatusValueA();
    const int32_t amount = GrownAmount(low, high, mark != nullptr ? mark->Elapsed() : 0.0f, chargeTime);

    if (mark != nullptr && NuvroEngine::Object::op_Implicit(mark->Visual().Get()))
    {
        Ref<NuvroEngine::Transform> point = mark->Visual()->transform();
        // The effect appears at the first child of the animator's transform if there is one,
        // otherwise at the visual's own position.
        if (Ref<NuvroEngine::Animator> animated = mark->Visual()->GetComponentInChildren<NuvroEngine::Animator>();
            animated != nullptr && animated->transform()->childCount() > 0)
            point = animated->transform()->GetChild(0);
        const Ref<System::String>& effect = Definition->StatusObjectA();
        if (effect != nullptr && effect->Length() > 0)
            Game::Core::ObjectPool::Spawn(effect, point->position(), true);
    }
    const Ref<System::String>& sound = Definition->StatusObjectB();
    if (sound != nullptr && sound->Length() > 0)
        if (Game::Core::ISoundPlayer* player = Game::Core::ISoundPlayer::Instance())
        {
            Game::Core::SoundPlayRequest request;
            request.name = sound->ToUtf8();
            request.group = Game::Core::SoundGroup::EffectsGroup;
            player->Play(request);
        }

    const StatsRef target = Target->Stats();
    DamageRef record = CreateDamage(user, target, amount, 2, true);
    // Reduces the record's amount, not the local one, and has to do so before ApplyDamage for the
    // target to feel it. Without a tracker the amount stays whole.
    if (Ref<Game::Abilities::RepeatUseTracker> tracker = Game::Abilities::RepeatUseTracker::Instance())
        record->amount = tracker->ReduceInt(record->amount, user, Definition, 1, 1);
    FigureBattleTerms::ApplyDamage(*target.Get(), record);
    // A dodged hit uses up the mark too. The end waits until the elapsed time and the visual have
    // been read.
    if (mark != nullptr)
        mark->End();
    // The dodge flag is read only now, so it is the one ApplyDamage left on the record.
    ApplySecondStatusFor(record, record->dodged);
}
} // namespace Game::AbilityEffects

// PlaceMark compares this class name with the bars' behaviour type names, so renaming it without
// the ability data leaves the slot unfound.
NUVRO_SCRIPT_CLASS(Game::AbilityEffects::PlaceMarkBehaviour, Game::AbilityEffects::AbilityBehaviour, "Game.AbilityEffects.dll", "Game.AbilityEffects", "PlaceMarkBehaviour")
{
    c.Method("OnAnimationEvent", &Game::AbilityEffects::PlaceMarkBehaviour::OnAnimationEvent).Virtual();
    c.Method("PlaceMark", &Game::AbilityEffects::PlaceMarkBehaviour::PlaceMark);
}

NUVRO_SCRIPT_CLASS(Game::AbilityEffects::DetonateMarkBehaviour, Game::AbilityEffects::AbilityBehaviour, "Game.AbilityEffects.dll", "Game.AbilityEffects",
                   "DetonateMarkBehaviour")
{
    c.Method("OnAnimationEvent", &Game::AbilityEffects::DetonateMarkBehaviour::OnAnimationEvent).Virtual();
    c.Method("Detonate", &Game::AbilityEffects::DetonateMarkBehaviour::Detonate);
}
