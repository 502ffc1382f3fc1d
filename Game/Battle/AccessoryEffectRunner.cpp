// The accessory effect runner's triggers, timers, bindings and end (the class is declared
// with the gauge that owns it).

#include <algorithm>
#include <string>

#include "Game/Battle/AccessoryGauge.h"
#include "Game/Battle/BattleHitPresenter.h"
#include "Game/Battle/BattleManager.h"
#include "Game/Battle/BattleSetup.h"
#include "Game/Core/Services/SoundPlayer.h"
#include "Game/Core/Services/SoundPlayerInterface.h"
#include "Game/Core/Services/TypeKeyedRegistry.h"
#include "Game/Missions/MissionServices.h"
#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Random.h"

namespace Game::Battle
{
using ScriptRuntime::Ref;
using StatsRef = ScriptRuntime::Ref<Game::Figures::FigureStats>;
namespace
{
using StatsHandler = Game::Figures::FigureInstance::ChangedHandler;
using DamageHandler = Game::Figures::FigureInstance::DamageHandler;
using SoundEventHandler = Game::Core::AnimatorHelper::SoundEventHandler;

// The installed logic that carries out effects and shows cues. While it is null, running an effect
// still sets its flags and plays its sound, but nothing acts and no cue is shown.
AccessoryEffectLogic* s_AccessoryLogic = nullptr;
AccessoryEffectRunner::LiveCount s_SpeedStatusCount = nullptr;

bool RunnerInOnlineBattle()
{
    return BattleManager::CurrentSetupIsOnline();
}

bool RunnerBattlePaused()
{
    return BattleManager::InstanceIsPaused();
}

bool IsEmptyText(const Ref<System::String>& text)
{
    return text == nullptr || text->ToUtf8().empty();
}

// Does nothing without a sound player or with a null or empty name, so callers pass a definition's
// optional sounds without testing them.
void PlayRunnerSound(const Ref<System::String>& name, Game::Core::SoundGroup group, float delay)
{
    Game::Core::ISoundPlayer* player = Game::Core::ISoundPlayer::Instance();
    if (player == nullptr || IsEmptyText(name))
        return;
    Game::Core::SoundPlayRequest request;
    request.name = name->ToUtf8();
    request.group = group;
    request.delay = delay;
    player->Play(request);
}

// The draws of a block of effects: online the generator is seeded with the battle's last
// shared seed and put back afterwards, so that both devices draw the same and the draws
// elsewhere are not disturbed; offline it is left running.
class SeededBlock
{
public:
    // The online state is read once and kept in m_Online. The destructor goes by that value, so a
    // battle that ends inside the block still gets its generator state put back.
    SeededBlock() : m_Online(RunnerInOnlineBattle())
    {
        if (!m_Online)
            return;
        m_State = NuvroEngine::Random::state();
        const Game::Online::OnlineConnectionManager* connection = Game::Online::OnlineConnectionManager::Instance();
        // Without a connection object the seed is 0. Each block begins again from the same shared
        // seed, so the draws depend on the order of effects within the block, and that order must
        // agree on both devices.
        NuvroEngine::Random::InitState(connection != nullptr ? connection->LastSharedSeed : 0);
    }
    ~SeededBlock()
    {
        if (m_Online)
            NuvroEngine::Random::set_state(m_State);
    }
    SeededBlock(const SeededBlock&) = delete;
    SeededBlock& operator=(const SeededBlock&) = delete;

private:
    bool m_Online;
    NuvroEngine::Random::State m_State{};
};

// A timer's own seed: drawn from and the state put back; -1 leaves the generator running.
class TimerSeed
{
public:
    // The seed -1 is the offline call's mark for no seeding; neither constructor nor destructor
    // then touches the generator.
    explicit TimerSeed(int32_t seed) : m_Seeded(seed != -1)
    {
        if (!m_Seeded)
            return;
        m_State = NuvroEngine::Random::state();
        NuvroEngine::Random::InitState(seed);
    }
    ~TimerSeed()
    {
        if (m_Seeded)
            NuvroEngine::Random::set_state(m_State);
    }
    TimerSeed(const TimerSeed&) = delete;
    TimerSeed& operator=(const TimerSeed&) = delete;

private:
    bool m_Seeded;
    NuvroEngine::Random::State m_State{};
};

// Tells whether the definition has an effect of the trigger and, unless type is negative, of that
// type. HasEffect(d, 3) accepts any incoming-damage effect, HasEffect(d, 3, 14) only one that
// shares damage.
bool HasEffect(const AccessoryDefinition* definition, int32_t trigger, int32_t type = -1)
{
    if (definition == nullptr || definition->Effects == nullptr)
        return false;
    for (const Ref<AccessoryEffect>& effect : *definition->Effects.Get())
        if (effect != nullptr && effect->Trigger == trigger && (type < 0 || effect->Type == type))
            return true;
    return false;
}

// A lapsed effect that re-runs: its own flags are read before the null test of its
// object, whose header lies on another line, since the flags rule most effects out.
bool RerunsEffect(const Ref<AccessoryEffect>& effect)
{
    // Reapply first: it is the flag that most effects have not.
    const AccessoryEffect* own = effect.Get();
    // Example: after a first run both flags are true and this is false. When its status effect
    // ends, Applied is cleared and this turns true; the re-run sets Applied again and it is false
    // once more. An effect that has not yet run since the start is left to its own trigger,
    // because AppliedOnce is false.
    return own != nullptr && own->Reapply && !own->Applied && own->AppliedOnce && effect != nullptr;
}

void PlayVisualState(const Ref<AccessoryVisual>& visual, const Ref<System::String>& state, bool restartRoutine)
{
    if (NuvroEngine::Object::op_Implicit(visual.Get()))
        visual->PlayState(state, restartRoutine, false);
}

// The second side uses its own state if it has one and otherwise the first side's, so a definition
// with one animation for both sides can leave the second name empty.
Ref<System::String> SideState(bool firstSide, const Ref<System::String>& first, const Ref<System::String>& second)
{
    return !firstSide && !IsEmptyText(second) ? second : first;
}
} // namespace

// Picks the group a cue's warning pauses: the effects group while at least one speed status is
// alive, else the music group. With no count installed the answer is the music group.
const char* AccessoryEffectRunner::WarningSoundGroup()
{
    const bool speedStatusAlive = s_SpeedStatusCount != nullptr && s_SpeedStatusCount() > 0;
    return speedStatusAlive ? Game::Core::SoundPlayer::kEffectsGroup : Game::Core::SoundPlayer::kMusicGroup;
}

void AccessoryEffectRunner::InstallSpeedStatusCount(LiveCount count)
{
    s_SpeedStatusCount = count;
}

AccessoryEffectLogic* AccessoryEffectLogic::Installed()
{
    return s_AccessoryLogic;
}

void AccessoryEffectLogic::Install(AccessoryEffectLogic* logic)
{
    s_AccessoryLogic = logic;
}

// Gives the item as a definition, or null for no item or one of another class. Because
// m_ItemIsDefinition was worked out for the item's exact class, the static cast below is valid.
// The cached pair must change together; two addresses for the same type would merely cost another
// dynamic cast.
inline AccessoryDefinition* AccessoryEffectRunner::ItemDefinition() const
{
    Game::Core::AccessoryItem* item = m_Item.Get();
    if (item == nullptr)
        return nullptr;
    // The cast's answer depends only on the item's class: it is asked again only for an item
    // of another class than the last one asked about.
    const std::type_info* type = &typeid(*item);
    if (type != m_DefinitionCheckedType)
    {
        m_ItemIsDefinition = dynamic_cast<AccessoryDefinition*>(item) != nullptr;
        m_DefinitionCheckedType = type;
    }
    return m_ItemIsDefinition ? static_cast<AccessoryDefinition*>(item) : nullptr;
}

AccessoryDefinition* AccessoryEffectRunner::Definition() const
{
    return ItemDefinition();
}

// Compares with the battle's current first figure, so the answer is false while the runner has no
// figure and can change when figures are swapped.
bool AccessoryEffectRunner::IsFirstSide() const
{
    return m_Figure != nullptr && m_Figure.Get() == BattleManager::InstanceFirstFigure();
}

float AccessoryEffectRunner::DeltaTime()
{
    return ActionManager::DeltaTime();
}

void AccessoryEffectRunner::RaiseStarted()
{
    m_Started.Invoke(m_Gauge != nullptr && m_Gauge->IsFirstSide());
}

void AccessoryEffectRunner::RaiseCue()
{
    m_Cue.Invoke(m_Gauge != nullptr && m_Gauge->IsFirstSide());
}

// The listeners are told before the owned status effects are ended.
void AccessoryEffectRunner::RaiseEnded()
{
    m_Ended.Invoke();
    EndOwned();
}

// Records a status effect that is to end with the accessory. Null is ignored, and the list is made
// at the first one, so accessories without status effects carry none.
void AccessoryEffectRunner::Own(Ref<Game::Abilities::StatusEffect> effect)
{
    if (effect == nullptr)
        return;
    if (m_Owned == nullptr)
        m_Owned = ScriptRuntime::New<System::Collections::Generic::List<Ref<Game::Abilities::StatusEffect>>>();
    m_Owned->Add(std::move(effect));
}

void AccessoryEffectRunner::EndOwned()
{
    if (m_Owned == nullptr)
        return;
    // Ending one may make another: the list is taken first.
    Ref<System::Collections::Generic::List<Ref<Game::Abilities::StatusEffect>>> owned = m_Owned;
    m_Owned = nullptr;
    // Those that have already run out are skipped, so End is not called on them a second time.
    for (const Ref<Game::Abilities::StatusEffect>& effect : *owned.Get())
        if (effect != nullptr && !effect->IsEnded)
            effect->End();
}

// Activates the accessory: clears the effects' flags, finds the figure, binds the handlers, runs
// the activation effects, then starts visuals, sounds and timers. Deactivate takes back the
// bindings made here, so a handler added in this method needs its removal there.
void AccessoryEffectRunner::Start()
{
    m_IsRunning = true;
    m_ReapplyCheckedList = nullptr;
    AccessoryDefinition* definition = Definition();
    if (definition != nullptr && definition->Effects != nullptr)
        for (const Ref<AccessoryEffect>& effect : *definition->Effects.Get())
            if (effect != nullptr)
                effect->Applied = effect->AppliedOnce = false;
    m_Figure = m_ActionManager != nullptr ? m_ActionManager->Figure() : nullptr;
    m_FigureStats = m_Figure != nullptr ? m_Figure->Stats() : nullptr;
    Ref<BattleManager> battle = BattleManager::Instance();
    if (battle != nullptr)
        battle->add_FigureLeaving(BattleManager::RecordEvent::Handler(this, &AccessoryEffectRunner::OnFigureLeft));
    if (m_ActionManager != nullptr)
        m_ActionManager->add_FigureChanged(BattleEvent<>::Handler(this, &AccessoryEffectRunner::RefreshFigure));
    // Bound before the activation effects run, so that what those effects do to the figure's stats
    // already reaches the handlers.
    BindStats();
    RunEffects(1);
    if (definition != nullptr)
    {
        PlayRunnerSound(definition->ActivationSound, Game::Core::SoundGroup::EffectsGroup, 0.0f);
        if (NuvroEngine::Object::op_Implicit(m_Visual.Get()) && m_Visual->m_AnimationEvents != nullptr)
            m_Visual->m_AnimationEvents->add_SoundEvent(SoundEventHandler(this, &AccessoryEffectRunner::OnAnimationEvent));
        PlayVisualState(m_Visual, SideState(IsFirstSide(), definition->ActivationState, definition->ActivationStateSecondSide), false);
        // Activations on the second side do not count towards the achievement.
        if (IsFirstSide())
            Game::Missions::MissionServices::Current().AddAchievementProgress(kAccessoryUseAchievement, 1);
        // Not seeded: the variant is the device's own.
        if (definition->ActivationSoundVariants != nullptr && definition->ActivationSoundVariants->Count() > 0)
        {
            const int32_t pick = NuvroEngine::Random::Range(0, definition->ActivationSoundVariants->Count());
            PlayRunnerSound((*definition->ActivationSoundVariants.Get())[pick], Game::Core::SoundGroup::VoiceGroup, 0.0f);
        }
    }
    RaiseStarted();
    Game::Core::TypeKeyedRegistry::Instance()->TryInvoke(ScriptRuntime::New<AccessoryActivatedEvent>(Ref<AccessoryEffectRunner>(this)));
    // The action manager hosts the loop, so without an active one the accessory runs with no
    // timers and no re-runs; its other triggers still work.
    if (m_ActionManager != nullptr && m_ActionManager->isActiveAndEnabled())
        m_TimerLoop = m_ActionManager->StartCoroutine(TimerLoop());
    if (battle != nullptr)
    {
        battle->add_ResultPublished(BattleEvent<>::Handler(this, &AccessoryEffectRunner::OnBattleOver));
        // Remembers that the result handler was added, which Deactivate asks before removing it.
        m_BattleBound = true;
    }
}

// Subscribes to the current figure's stats. The two handlers that depend on data are added only
// when the definition has an effect with trigger 3 or 6, which spares other accessories that work
// on each hit. It is called again for a swapped-in figure, after UnbindStats has removed the old
// handlers.
void AccessoryEffectRunner::BindStats()
{
    if (m_FigureStats == nullptr)
        return;
    const AccessoryDefinition* definition = Definition();
    m_FigureStats->add_Defeated(StatsHandler(this, &AccessoryEffectRunner::OnFigureDefeated));
    m_FigureStats->add_DamageTaken(DamageHandler(this, &AccessoryEffectRunner::OnDamaged));
    m_DamageListened = HasEffect(definition, 3);
    if (m_DamageListened)
        m_FigureStats->add_DamageIncoming(DamageHandler(this, &AccessoryEffectRunner::OnDamageIncoming));
    m_AfterDamageListened = HasEffect(definition, 6);
    if (m_AfterDamageListened)
        m_FigureStats->add_DamageTaken(DamageHandler(this, &AccessoryEffectRunner::RunAfterDamageEffects));
}

// Asks for the removal of all four handlers, whether or not BindStats added the optional two.
// m_FigureStats is kept: OnFigureLeft and RefreshFigure still compare against it after a defeat.
void AccessoryEffectRunner::UnbindStats()
{
    if (m_FigureStats == nullptr)
        return;
    m_FigureStats->remove_Defeated(StatsHandler(this, &AccessoryEffectRunner::OnFigureDefeated));
    m_FigureStats->remove_DamageTaken(DamageHandler(this, &AccessoryEffectRunner::OnDamaged));
    m_FigureStats->remove_DamageIncoming(DamageHandler(this, &AccessoryEffectRunner::OnDamageIncoming));
    m_FigureStats->remove_DamageTaken(DamageHandler(this, &AccessoryEffectRunner::RunAfterDamageEffects));
    m_DamageListened = m_AfterDamageListened = false;
}

// Runs the effects of one trigger in list order under one seeding, so online the second effect's
// draws follow on from the first's.
void AccessoryEffectRunner::RunEffects(int32_t trigger)
{
    AccessoryDefinition* definition = Definition();
    if (definition == nullptr || definition->Effects == nullptr)
        return;
    SeededBlock seeded;
    // Holds the list for the whole walk, since an effect may run code that replaces the
    // definition's list. The count is read again at each step for the same reason.
    const Ref<EffectList> effects = definition->Effects;
    for (int32_t i = 0; i < effects->Count(); ++i)
        if (const Ref<AccessoryEffect>& effect = (*effects.Get())[i]; effect != nullptr && effect->Trigger == trigger)
            ExecuteEffect(effect, false);
}

// The counterpart of RunEffects, with undo set. It does not seed the generator.
void AccessoryEffectRunner::UndoEffects(int32_t trigger)
{
    AccessoryDefinition* definition = Definition();
    if (definition == nullptr || definition->Effects == nullptr)
        return;
    const Ref<EffectList> effects = definition->Effects;
    for (int32_t i = 0; i < effects->Count(); ++i)
        if (const Ref<AccessoryEffect>& effect = (*effects.Get())[i]; effect != nullptr && effect->Trigger == trigger)
            ExecuteEffect(effect, true);
}

// Does nothing without an installed logic. Cues are display alone, so the walk is not seeded.
void AccessoryEffectRunner::RunCues(int32_t trigger)
{
    AccessoryDefinition* definition = Definition();
    AccessoryEffectLogic* logic = AccessoryEffectLogic::Installed();
    if (definition == nullptr || definition->Cues == nullptr || logic == nullptr)
        return;
    const Ref<AccessoryDefinition::CueList> cues = definition->Cues;
    for (int32_t i = 0; i < cues->Count(); ++i)
        if (const Ref<AccessoryVisualCue>& cue = (*cues.Get())[i]; cue != nullptr && cue->Trigger == trigger)
            logic->ShowCue(*this, *cue);
}

namespace
{
// The side an effect aims at as the running battle holds it, read without counting its
// objects: good only until other code runs, which may change what the battle holds.
struct SideObjects
{
    BattleFigure* figure;
    ActionManager* actions;
    TeamRoster* roster;
    FigureStats* stats;
    bool firstSide;
};

// The runner's own figure decides which side is its own, as IsFirstSide does.
bool FindSideObjects(const Ref<BattleFigure>& ownFigure, int32_t targetSide, SideObjects& side)
{
    const BattleManager* battle = BattleManager::RunningInstance();
    if (battle == nullptr || (targetSide != 0 && targetSide != 1))
        return false;
    const bool ownFirst = ownFigure != nullptr && ownFigure.Get() == battle->FirstFigure().Get();
    side.firstSide = targetSide == 0 ? ownFirst : !ownFirst;
    side.figure = (side.firstSide ? battle->FirstFigure() : battle->SecondFigure()).Get();
    side.actions = (side.firstSide ? battle->FirstSideActions() : battle->SecondSideActions()).Get();
    side.roster = (side.firstSide ? battle->m_FirstRoster : battle->m_SecondRoster).Get();
    if (!NuvroEngine::Object::op_Implicit(side.figure) || !NuvroEngine::Object::op_Implicit(side.actions) || !NuvroEngine::Object::op_Implicit(side.roster))
        return false;
    side.stats = side.figure->Stats().Get();
    return true;
}

// Holds the side's objects that use names (AccessoryEffectLogic::TargetUse); the others stay
// null.
void HoldSide(const SideObjects& side, uint32_t use, AccessoryTarget& target)
{
    if ((use & AccessoryEffectLogic::kUsesFigure) != 0)
        target.figure = Ref<BattleFigure>(side.figure);
    if ((use & AccessoryEffectLogic::kUsesActions) != 0)
        target.actions = Ref<ActionManager>(side.actions);
    if ((use & AccessoryEffectLogic::kUsesRoster) != 0)
        target.roster = Ref<TeamRoster>(side.roster);
    if ((use & AccessoryEffectLogic::kUsesStats) != 0)
        target.stats = StatsRef(side.stats);
    target.firstSide = side.firstSide;
}
} // namespace

// The full lookup for callers outside ExecuteEffect: holds the whole side. On false, target is
// left as it was passed.
bool AccessoryEffectRunner::ResolveTarget(int32_t targetSide, AccessoryTarget& target) const
{
    SideObjects side;
    if (!FindSideObjects(m_Figure, targetSide, side))
        return false;
    HoldSide(side, AccessoryEffectLogic::kUsesAll, target);
    return true;
}

// Runs or undoes one effect on the side it aims at. It finds the side, picks an override for the
// target figure, asks the logic what the effect needs, then sets the flags and applies it. If the
// side cannot be found it returns before touching the flags, so the effect does not count as
// applied.
void AccessoryEffectRunner::ExecuteEffect(const Ref<AccessoryEffect>& effect, bool undo)
{
    if (effect == nullptr)
        return;
    SideObjects side;
    if (!FindSideObjects(m_Figure, effect->TargetSide, side))
        return;
    // The override is looked up before anything else runs, while the side read above holds.
    AccessoryEffect* record = effect.Get();
    Ref<AccessoryEffect> overridden;
    // The key is that of the target figure, not of the accessory's wearer. With entries for keys
    // 3, 7 and 7 and a target id of 7, the second entry is used and the third is not reached.
    if (effect->Overrides != nullptr && effect->Overrides->Count() > 0 && side.stats != nullptr && side.stats->Definition != nullptr)
    {
        const int32_t key = side.stats->Definition->Id;
        for (const Ref<AccessoryEffectOverride>& entry : *effect->Overrides.Get())
            if (entry != nullptr && entry->FigureKey == key)
            {
                overridden = AccessoryEffect::WithOverride(*effect, *entry);
                record = overridden.Get();
                break;
            }
    }
    AccessoryEffectLogic* logic = AccessoryEffectLogic::Installed();
    // Types 0 to 16 are accepted. Another number is not passed to the logic and raises an
    // out-of-range error, but after the flags have been set.
    const bool knownType = record->Type >= 0 && record->Type <= AccessoryEffect::kLastType;
    const uint32_t use = logic != nullptr && knownType ? logic->UseOf(*record, undo) : AccessoryEffectLogic::kNoUse;
    const bool acts = (use & AccessoryEffectLogic::kActs) != 0;
    // The text is made only for a logger that keeps it: timers run effects often.
    const bool logs = NuvroEngine::Debug::IsLogTypeAllowed(NuvroEngine::LogType::Log);
    // The common short way: nothing to apply, no sound and no log, so the counted references below
    // are not taken.
    if (!acts && !effect->PlaySound && !logs)
    {
        // Only the flags change: no other code runs, so nothing needs holding.
        effect->Applied = !undo;
        if (!undo && !effect->AppliedOnce)
            effect->AppliedOnce = true;
        if (!knownType)
            ScriptRuntime::RaiseArgumentOutOfRange(kBadTypeText);
        return;
    }
    // The sound, the log and the logic may change what the battle holds and let go of the list
    // the effect is in: the effect and what the logic reads of the side are held from here.
    const Ref<AccessoryEffect> held = effect;
    AccessoryTarget target;
    HoldSide(side, use, target);
    if (effect->PlaySound)
        PlayRunnerSound(effect->Sound, Game::Core::SoundGroup::EffectsGroup, effect->SoundDelay);
    // Set on the definition's effect, not on the override copy, because RerunsEffect and the end
    // of the accessory look there. It is done before Apply, so a change that Apply makes to the
    // flag is not overwritten.
    effect->Applied = !undo;
    if (!undo && !effect->AppliedOnce)
        effect->AppliedOnce = true;
    if (logs)
        NuvroEngine::Debug::Log(System::String::New("Accessory effect of status kind " + std::to_string(effect->StatusKind) + kAppliedText +
                                                    (effect->Applied ? "true" : "false") + kAppliedOnceText + (effect->AppliedOnce ? "true" : "false")));
    if (!knownType)
        ScriptRuntime::RaiseArgumentOutOfRange(kBadTypeText);
    if (acts)
        logic->Apply(*this, target, *record, undo);
}

// A defeated figure needs no more damage handling. The activation effects stay until the figure
// leaves or the accessory ends.
void AccessoryEffectRunner::OnFigureDefeated()
{
    UnbindStats();
}

// Takes the accessory's effects off a figure that leaves the battle. Other figures' records are
// ignored by comparing with the bound stats.
void AccessoryEffectRunner::OnFigureLeft(StatsRef stats)
{
    if (stats == nullptr || stats.Get() != m_FigureStats.Get())
        return;
    UnbindStats();
    UndoEffects(1);
    AccessoryDefinition* definition = Definition();
    if (definition == nullptr || definition->Effects == nullptr)
        return;
    const Ref<EffectList> effects = definition->Effects;
    // Activation effects were undone just above, so this pass skips trigger 1 and undoes types 0
    // and 1 of the other triggers. Without that test an activation effect of these types would be
    // undone twice.
    for (int32_t i = 0; i < effects->Count(); ++i)
        if (const Ref<AccessoryEffect>& effect = (*effects.Get())[i];
            effect != nullptr && effect->Trigger != 1 && (effect->Type == 0 || effect->Type == 1))
            ExecuteEffect(effect, true);
}

// Moves the accessory to the side's new figure: rebinds the handlers and runs the activation
// effects on it. If the stats are the same as before it stops early, so a change notice for the
// same figure does not apply those effects again.
void AccessoryEffectRunner::RefreshFigure()
{
    if (m_ActionManager == nullptr)
        return;
    m_Figure = m_ActionManager->Figure();
    StatsRef stats = m_Figure != nullptr ? m_Figure->Stats() : nullptr;
    if (stats.Get() == m_FigureStats.Get())
        return;
    // The leaving figure's handlers went with it; a figure replaced without leaving loses
    // them here.
    UnbindStats();
    m_FigureStats = stats;
    BindStats();
    RunEffects(1);
}

// Runs before a hit lands and is bound only if the definition has a trigger 3 effect. The per-hit
// cues come first. A damage-sharing effect ends the handling here, since OnDamaged deals with it;
// otherwise a team-wide hit drains the charge.
void AccessoryEffectRunner::OnDamageIncoming(Ref<DamageInfo> info)
{
    if (info == nullptr)
        return;
    // Read before the cues run, as showing a cue runs other code.
    const bool sharesDamage = HasEffect(Definition(), 3, 14);
    RunCues(3);
    if (sharesDamage)
        return;
    // A hit on the whole team drains the charge by its amount.
    const auto* ability = dynamic_cast<const Game::Abilities::AbilityDefinition*>(info->source.Get());
    // Hits whose source is not an ability, or whose ability has another target scope, leave the
    // charge alone.
    if (ability == nullptr || ability->TargetScope() != 2)
        return;
    if (m_Gauge != nullptr && m_Gauge->IsSetUp())
        m_Gauge->SetCharge(m_Gauge->Charge() - static_cast<float>(info->amount));
    RunCues(5);
    // The drained amount rises from the accessory's visual, in the accessory's own style.
    if (NuvroEngine::Object::op_Implicit(m_Visual.Get()) && NuvroEngine::Object::op_Implicit(m_Figure.Get()))
    {
        NuvroEngine::Vector3 point = m_Visual->transform()->position();
        point.y += kChargeDrainPopupRise;
        BattleHitPresenter::Instance()->ShowHitAt(info, m_Figure, System::String::New(kChargeDrainPopupState), point);
    }
}

// Hands each hit taken to the damage-sharing effects, which are chosen by type 14 whatever their
// trigger. They go straight to the logic, so ExecuteEffect's flags, sound and overrides play no
// part.
void AccessoryEffectRunner::OnDamaged(Ref<DamageInfo> info)
{
    AccessoryDefinition* definition = Definition();
    AccessoryEffectLogic* logic = AccessoryEffectLogic::Installed();
    if (info == nullptr || definition == nullptr || definition->Effects == nullptr || logic == nullptr)
        return;
    const Ref<EffectList> effects = definition->Effects;
    for (int32_t i = 0; i < effects->Count(); ++i)
        if (const Ref<AccessoryEffect>& effect = (*effects.Get())[i]; effect != nullptr && effect->Type == 14)
            logic->ShareDamage(*this, *effect, *info);
}

// A handler of its own, separate from OnDamaged, so that BindStats can leave it out when the
// definition has no trigger 6 effect.
void AccessoryEffectRunner::RunAfterDamageEffects(Ref<DamageInfo> info)
{
    (void)info;
    RunEffects(6);
}

// Passes a named event of the visual's animation to the logic, then to the matching effects and
// last to the matching cues. Names must be equal to the letter, including case. The text is copied
// out first, so it stays valid whatever the handlers do.
void AccessoryEffectRunner::OnAnimationEvent(Ref<NuvroEngine::AnimationEvent> animationEvent)
{
    if (animationEvent == nullptr)
        return;
    const Ref<System::String> name = animationEvent->stringParameter();
    const std::string text = System::String::Utf8Of(name);
    if (AccessoryEffectLogic* logic = AccessoryEffectLogic::Installed())
        logic->OnVisualEvent(*this, text);
    AccessoryDefinition* definition = Definition();
    if (definition == nullptr)
        return;
    if (definition->Effects != nullptr)
    {
        // The braces end the seeded block before the cues are shown, so that their draws do not
        // come from the shared seed.
        SeededBlock seeded;
        const Ref<EffectList> effects = definition->Effects;
        for (int32_t i = 0; i < effects->Count(); ++i)
            if (const Ref<AccessoryEffect>& effect = (*effects.Get())[i];
                effect != nullptr && effect->Trigger == 2 && effect->EventName != nullptr && effect->EventName->ToUtf8() == text)
                ExecuteEffect(effect, false);
    }
    // Asked for again, since the effects that just ran may have changed the installed logic.
    AccessoryEffectLogic* logic = AccessoryEffectLogic::Installed();
    if (definition->Cues == nullptr || logic == nullptr)
        return;
    const Ref<AccessoryDefinition::CueList> cues = definition->Cues;
    for (int32_t i = 0; i < cues->Count(); ++i)
        if (const Ref<AccessoryVisualCue>& cue = (*cues.Get())[i];
            cue != nullptr && cue->Trigger == 2 && cue->EventName != nullptr && cue->EventName->ToUtf8() == text)
            logic->ShowCue(*this, *cue);
}

// Makes the timers anew from the definition's effects and cues with trigger 4 or 7. A timer's
// position is sent to the other device, so both must filter the list alike: effects with triggers
// 1, 4, 2, 7 give timer 0 for the second and timer 1 for the fourth.
void AccessoryEffectRunner::BuildTimers()
{
    m_EffectTimers.clear();
    m_CueTimers.clear();
    m_PendingRequests.clear();
    m_TimedEffects = ScriptRuntime::New<EffectList>();
    AccessoryDefinition* definition = Definition();
    if (definition == nullptr)
        return;
    if (definition->Effects != nullptr)
        for (const Ref<AccessoryEffect>& effect : *definition->Effects.Get())
        {
            if (effect == nullptr || (effect->Trigger != 4 && effect->Trigger != 7))
                continue;
            // Drawn once per activation, from the running generator.
            const float interval = effect->IntervalRange.Random();
            m_TimedEffects->Add(effect);
            // A lead that is not a number is never reached; the timer is then quiet above 0.
            const float lead = effect->WindUpLead;
            // StartImmediately sets the time left to 0, so the timer is due at its first tick;
            // later rounds use the drawn interval. Type 2 timers wait while the figure acts. The
            // last flag marks timers that may be held, which lets TickTimers skip both hold tests
            // for the rest.
            m_EffectTimers.push_back({effect, interval, effect->StartImmediately ? 0.0f : interval, lead, lead > 0.0f ? lead : 0.0f, false, effect->Trigger == 7, effect->Type == 2, effect->Type == 2});
        }
    if (definition->Cues != nullptr)
        for (const Ref<AccessoryVisualCue>& cue : *definition->Cues.Get())
            if (cue != nullptr && (cue->Trigger == 4 || cue->Trigger == 7))
                m_CueTimers.push_back({cue, cue->Interval, cue->Interval, false, false, cue->Trigger == 7});
}

ScriptRuntime::IEnumerator AccessoryEffectRunner::TimerLoop()
{
    // Built as the loop first runs and not in Start itself; the first tick follows without a yield
    // in between.
    BuildTimers();
    for (;;)
    {
        TickTimers();
        co_yield nullptr;
    }
}

// A timer within its wind-up lead or run out, in this frame; before is its time left as the
// frame began.
void AccessoryEffectRunner::RunDueTimer(size_t index, float before, bool online, int8_t& frameSide)
{
    // Looks up the side at most once per frame and shares it through frameSide: -1 is not yet
    // read, 1 first side, 0 second side.
    const auto firstSide = [this, &frameSide] {
        if (frameSide < 0)
            frameSide = IsFirstSide() ? 1 : 0;
        return frameSide == 1;
    };
    // With a lead of 0.5 the wind-up state is asked for once 0.5 seconds or less are left, and
    // again on later frames until the timer runs out.
    if (m_EffectTimers[index].remaining <= m_EffectTimers[index].windUpLead)
    {
        const AccessoryEffect& effect = *m_EffectTimers[index].effect.Get();
        PlayVisualState(m_Visual, SideState(firstSide(), effect.WindUpState, effect.WindUpStateSecondSide), true);
        // The visual's state may have ended the accessory.
        if (index >= m_EffectTimers.size())
            return;
    }
    // Taken only after the check above, because the visual's state may have rebuilt the list and
    // left an earlier reference dangling.
    EffectTimer& timer = m_EffectTimers[index];
    if (timer.remaining > 0.0f)
        return;
    // A request for this timer is still under way, so a second one is not sent. The time left is
    // not reset here, so the timer stays due and is looked at again next frame.
    for (const auto& request : m_PendingRequests)
        if (request.first == static_cast<int32_t>(index) && request.second->Pending)
            return;
    timer.remaining = timer.interval;
    // Read before the effect runs, which may change the figures.
    const bool ownSide = firstSide();
    // Offline the effect runs at once. Online the device on whose first side the accessory lies
    // asks for a seed; for a second-side accessory nothing more happens here, and its effect comes
    // through HandlePeerRequest.
    if (!online)
        RunSharedTimedEffect(static_cast<int32_t>(index), -1);
    else if (ownSide)
        if (Ref<BattleManager> battle = BattleManager::Instance(); battle != nullptr && battle->isActiveAndEnabled())
            battle->StartCoroutine(SharedTimerRequest(static_cast<int32_t>(index), before));
}

// Moves the timers on by one frame in three passes: effect timers, cue timers, then lapsed effects
// that reapply. While the battle is paused nothing moves, so a timer with 0.4 seconds left still
// has 0.4 afterwards.
void AccessoryEffectRunner::TickTimers()
{
    const BattleManager::FrameFlags battle = BattleManager::InstanceFrameFlags();
    if (battle.paused)
        return;
    const bool online = battle.online;
    const float delta = ActionManager::DeltaTime(online);
    // The side is read once, at the first timer that needs it or runs its effect (on most
    // frames none does); until then only the timers' own numbers have moved, so it is the
    // side as the frame began.
    int8_t frameSide = -1;
    // An effect may end the accessory, which clears the timers (and a new activation builds
    // others): after a due timer the walk takes the list and its count anew.
    EffectTimer* timers = m_EffectTimers.data();
    size_t timerCount = m_EffectTimers.size();
    for (size_t i = 0; i < timerCount; ++i)
    {
        EffectTimer& timer = timers[i];
        // A spent one-shot, or a type 2 timer while the figure acts or sustains, keeps its time
        // left as it is and resumes from there.
        if (timer.mayHold)
        {
            if (timer.oneShot && timer.fired)
                continue;
            if (timer.waitsForActions && m_ActionManager != nullptr && (m_ActionManager->IsActing() || m_ActionManager->IsSustaining()))
                continue;
        }
        // Kept for an online request that is refused: the timer is then set back to this value, as
        // if the frame had not passed for it.
        const float before = timer.remaining;
        const float remaining = before - delta;
        timer.remaining = remaining;
        // On most frames a timer is neither within its wind-up lead nor run out.
        if (remaining > timer.quietAbove)
            continue;
        RunDueTimer(i, before, online, frameSide);
        timers = m_EffectTimers.data();
        timerCount = m_EffectTimers.size();
    }
    for (size_t i = 0; i < m_CueTimers.size(); ++i)
    {
        CueTimer& timer = m_CueTimers[i];
        if (timer.oneShot && timer.fired)
            continue;
        timer.remaining -= delta;
        // Warns once per round. With an interval of 5 and a lead of 1 the sound plays when 1
        // second or less is left, and warned blocks it until the cue has been shown. A long frame
        // can warn and show the cue together.
        if (timer.cue->HasWarning && !timer.warned && timer.cue->WarningLead >= timer.remaining)
        {
            timer.warned = true;
            PlayRunnerSound(timer.cue->WarningSound, Game::Core::SoundGroup::EffectsGroup, 0.0f);
            if (timer.cue->WarningPausesSoundGroup)
                if (Ref<Game::Core::SoundPlayer> sounds = Game::Core::SoundPlayer::Instance(); sounds != nullptr)
                    sounds->PauseGroup(WarningSoundGroup());
        }
        if (timer.remaining > 0.0f)
            continue;
        // The timer is fully updated before the cue is shown, because ShowCue may end the
        // accessory and clear this list; the reference is not used after it.
        timer.remaining = timer.interval;
        timer.fired = true;
        timer.warned = false;
        if (AccessoryEffectLogic* logic = AccessoryEffectLogic::Installed())
            logic->ShowCue(*this, *timer.cue);
    }
    AccessoryDefinition* definition = ItemDefinition();
    // An effect or cue above may have ended the accessory, which sets m_TimerLoop to null. The
    // re-run pass must then not apply anything to an accessory that is over.
    if (definition == nullptr || definition->Effects == nullptr || m_TimerLoop == nullptr)
        return;
    // Most frames re-run nothing: the walk looks for the first effect to re-run before it
    // seeds the generator (which it puts back after) or holds the list.
    EffectList& list = *definition->Effects.Get();
    const Ref<AccessoryEffect>* const items = list.begin();
    const int32_t count = list.Count();
    // Which effects reapply is the definition's data: the list is asked again only after a
    // start or for another list or count, and a list without one is not walked.
    if (&list != m_ReapplyCheckedList || count != m_ReapplyCheckedCount)
    {
        m_ReapplyCheckedList = &list;
        m_ReapplyCheckedCount = count;
        m_ListReapplies = std::any_of(items, items + count, [](const Ref<AccessoryEffect>& effect) { return effect.Get() != nullptr && effect.Get()->Reapply; });
    }
    if (!m_ListReapplies)
        return;
    int32_t first = 0;
    // Starts the seeded walk at the first effect found. Effects before it had nothing to re-run,
    // so skipping them changes no draw.
    while (first < count && !RerunsEffect(items[first]))
        ++first;
    if (first == count)
        return;
    SeededBlock seeded;
    const Ref<EffectList> effects = definition->Effects;
    // Each re-run may end the accessory or change the list, so the loop handle and the count are
    // tested at each step.
    for (int32_t i = first; i < effects->Count() && m_TimerLoop != nullptr; ++i)
        if (const Ref<AccessoryEffect>& effect = (*effects.Get())[i]; RerunsEffect(effect))
            ExecuteEffect(effect, false);
}

// Runs a timer's effect under the given seed, both for this device's own timers and for those the
// peer asks for. An index outside the list is ignored, which covers an accessory that ended while
// its request was under way.
void AccessoryEffectRunner::RunSharedTimedEffect(int32_t timerIndex, int32_t seed)
{
    if (timerIndex < 0 || static_cast<size_t>(timerIndex) >= m_EffectTimers.size())
        return;
    TimerSeed seeded(seed);
    EffectTimer& timer = m_EffectTimers[static_cast<size_t>(timerIndex)];
    // Marked as fired here and not when the time runs out, so a refused request leaves a one-shot
    // able to run again. mayHold must be set with it, or TickTimers would not ask whether the
    // one-shot is spent.
    timer.fired = true;
    timer.mayHold = timer.mayHold || timer.oneShot;
    // The timer is not touched after this call, since the effect may clear the list it lies in.
    ExecuteEffect(m_EffectTimers[static_cast<size_t>(timerIndex)].effect, false);
}

// Asks the other device to agree on a seed, waits for the answer, then runs the effect with that
// seed or sets the timer back. The battle hosts this coroutine and not the action manager, so
// stopping the timer loop does not stop it.
ScriptRuntime::IEnumerator AccessoryEffectRunner::SharedTimerRequest(int32_t timerIndex, float before)
{
    Game::Online::OnlineConnectionManager* connection = Game::Online::OnlineConnectionManager::Instance();
    Ref<Game::Online::EffectSyncRequest> request =
        connection != nullptr ? connection->RequestAccessorySeed(timerIndex, ActionManager::ProcessTickCount()) : nullptr;
    if (request != nullptr)
    {
        m_PendingRequests.emplace_back(timerIndex, request);
        while (request->Pending)
            co_yield nullptr;
    }
    // Found by identity, because other requests may have come and gone during the wait. After
    // Deactivate the list is empty and nothing is removed.
    for (auto it = m_PendingRequests.begin(); it != m_PendingRequests.end(); ++it)
        if (it->second.Get() == request.Get())
        {
            m_PendingRequests.erase(it);
            break;
        }
    // A refused (or unsent) request loses nothing: the timer runs out again next frame.
    const bool accepted = request != nullptr && request->Confirmed;
    if (!accepted)
    {
        // The timers may have been cleared or rebuilt during the wait, so the index is tested
        // again. With 0.01 seconds left before the frame, the timer gets 0.01 back and is soon due
        // again.
        if (static_cast<size_t>(timerIndex) < m_EffectTimers.size() && m_EffectTimers[static_cast<size_t>(timerIndex)].effect.Get() != nullptr)
            m_EffectTimers[static_cast<size_t>(timerIndex)].remaining = before;
        co_return;
    }
    if (Game::Online::OnlineConnectionManager* now = Game::Online::OnlineConnectionManager::Instance())
        now->LastSharedSeed = request->Seed;
    RunSharedTimedEffect(timerIndex, request->Seed);
}

// Runs on this device the timer effect that the other player's device asked for. It gives false,
// with the reason logged, for a request from elsewhere, no running accessory on the second side or
// an unknown timer. With two timers, indexes 0 and 1 are taken and 2 is refused.
bool AccessoryEffectRunner::HandlePeerRequest(int32_t timerIndex, int32_t seed, bool fromOtherPlayer)
{
    const std::string what = "timer " + std::to_string(timerIndex) + ", ";
    if (!fromOtherPlayer)
    {
        NuvroEngine::Debug::Log(System::String::New(kPeerRequestDroppedText + what + "not from the other player"));
        return false;
    }
    // The peer's own side is this device's second side.
    Ref<BattleManager> battle = BattleManager::Instance();
    Ref<AccessoryGauge> gauge = battle != nullptr ? battle->m_SecondGauge : nullptr;
    Ref<AccessoryEffectRunner> runner = NuvroEngine::Object::op_Implicit(gauge.Get()) ? gauge->Effect() : nullptr;
    if (runner == nullptr || !runner->IsRunning())
    {
        NuvroEngine::Debug::Log(System::String::New(kPeerRequestDroppedText + what + "no running accessory"));
        return false;
    }
    if (timerIndex < 0 || static_cast<size_t>(timerIndex) >= runner->m_EffectTimers.size())
    {
        NuvroEngine::Debug::Log(System::String::New(kPeerRequestDroppedText + what + "no such timer"));
        return false;
    }
    // Stored before the effect runs, so that a seeded block started by that effect already uses
    // the new seed.
    if (Game::Online::OnlineConnectionManager* connection = Game::Online::OnlineConnectionManager::Instance())
        connection->LastSharedSeed = seed;
    runner->RunSharedTimedEffect(timerIndex, seed);
    return true;
}

// The timers and requests lie in plain C++ vectors, so their references are shown to the visitor
// by hand. A new reference kept in one of these records must be added here. The cast relies on a
// Ref holding a single object pointer.
void AccessoryEffectRunner::VisitTimers(ScriptRuntime::ReferenceVisitor& visitor)
{
    for (EffectTimer& timer : m_EffectTimers)
        visitor.Visit(reinterpret_cast<ScriptRuntime::Object**>(&timer.effect));
    for (CueTimer& timer : m_CueTimers)
        visitor.Visit(reinterpret_cast<ScriptRuntime::Object**>(&timer.cue));
    for (auto& request : m_PendingRequests)
        visitor.Visit(reinterpret_cast<ScriptRuntime::Object**>(&request.second));
}

// Ends the accessory. With an active gauge the end is put into a coroutine that waits for a pause
// to be over; without one it happens at once and the visual is not hidden here.
void AccessoryEffectRunner::Finish()
{
    if (m_Gauge != nullptr && m_Gauge->isActiveAndEnabled())
    {
        m_Gauge->StartCoroutine(EndWhenUnpaused());
        return;
    }
    Deactivate();
    RaiseEnded();
}

ScriptRuntime::IEnumerator AccessoryEffectRunner::EndWhenUnpaused()
{
    while (RunnerBattlePaused())
        co_yield nullptr;
    // Effects are undone while the visual still exists, then it is hidden, and the listeners hear
    // of the end last.
    Deactivate();
    if (NuvroEngine::Object::op_Implicit(m_Visual.Get()))
        m_Visual->Hide();
    RaiseEnded();
}

// Stops the accessory when the result is out. It does not raise the ended event, so the owned
// status effects are not ended from here.
void AccessoryEffectRunner::OnBattleOver()
{
    if (m_IsRunning)
        Deactivate();
}

// Undoes the effects, lets the logic release what it holds, removes the handlers bound by Start
// and stops the timers. It may be called twice, as when the battle is over and Finish follows:
// wasRunning is then false, and the effects are not undone again.
void AccessoryEffectRunner::Deactivate()
{
    const bool wasRunning = m_IsRunning;
    // Cleared before the effects are undone, so code they run already sees the accessory as
    // stopped.
    m_IsRunning = false;
    AccessoryDefinition* definition = Definition();
    if (wasRunning && definition != nullptr && definition->Effects != nullptr)
    {
        const Ref<EffectList> effects = definition->Effects;
        for (int32_t i = 0; i < effects->Count(); ++i)
            if (const Ref<AccessoryEffect>& effect = (*effects.Get())[i]; effect != nullptr)
            {
                ExecuteEffect(effect, true);
                // Together with the undo, which clears Applied, this leaves the effect as if it
                // had not run, and RerunsEffect no longer accepts it.
                effect->AppliedOnce = false;
            }
    }
    if (wasRunning)
        if (AccessoryEffectLogic* logic = AccessoryEffectLogic::Installed())
            logic->Release(*this);
    UnbindStats();
    if (Ref<BattleManager> battle = BattleManager::Instance(); battle != nullptr)
    {
        battle->remove_FigureLeaving(BattleManager::RecordEvent::Handler(this, &AccessoryEffectRunner::OnFigureLeft));
        if (m_BattleBound)
            battle->remove_ResultPublished(BattleEvent<>::Handler(this, &AccessoryEffectRunner::OnBattleOver));
    }
    m_BattleBound = false;
    if (m_ActionManager != nullptr)
        m_ActionManager->remove_FigureChanged(BattleEvent<>::Handler(this, &AccessoryEffectRunner::RefreshFigure));
    if (NuvroEngine::Object::op_Implicit(m_Visual.Get()) && m_Visual->m_AnimationEvents != nullptr)
        m_Visual->m_AnimationEvents->remove_SoundEvent(SoundEventHandler(this, &AccessoryEffectRunner::OnAnimationEvent));
    if (m_TimerLoop != nullptr && NuvroEngine::Object::op_Implicit(m_ActionManager.Get()))
        m_ActionManager->StopCoroutine(m_TimerLoop);
    // Null also tells a TickTimers call still in progress to stop re-running effects.
    m_TimerLoop = nullptr;
    // Cleared lists make late calls harmless: RunSharedTimedEffect finds no such index, and a
    // waiting request has no timer to set back.
    m_EffectTimers.clear();
    m_CueTimers.clear();
    m_PendingRequests.clear();
}
} // namespace Game::Battle

// Start sends this event through the type-keyed registry after the started listeners have been
// told and before the timer loop begins. It carries the runner itself.
NUVRO_SCRIPT_CLASS(Game::Battle::AccessoryActivatedEvent, ScriptRuntime::Object, "Game.Battle.dll", "Game.Battle", "AccessoryActivatedEvent")
{
    using Game::Battle::AccessoryActivatedEvent;
    c.Field("Runner", &AccessoryActivatedEvent::Runner);
    c.Method("ctor", &AccessoryActivatedEvent::ctor);
}
