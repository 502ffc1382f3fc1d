#pragma once
// One use of an ability in a battle, played out by a plain object of a subclass (one per
// way of playing an ability: a plain hit, a staged hit, a drain, ...). The side's action
// manager makes it, sets it up with the ability, the user, the target and the two teams,
// runs its Run coroutine and finishes it. In between it plays the ability's sounds and
// follows the user's animation events, the user's side view's camera moves and the aimed
// side's figure changes; at the hit moment a subclass calls Resolve, which turns the
// ability into damage, heals, meter changes, pickups and status effects. Every random
// draw of a use comes from the engine's one generator, in a fixed order, so that the two
// devices of an online battle, seeded alike by the action manager, draw alike.

#include <cstdint>
#include <string>

#include "Game/Abilities/AbilityDefinition.h"
#include "Game/Abilities/AbilityExtra.h"
#include "Game/Abilities/StatusTimer.h"
#include "Game/Abilities/Status/StatusEffect.h"
#include "Game/AbilityEffects/HealInfo.h"
#include "Game/Battle/ActionBehaviour.h"
#include "Game/Battle/ActionManager.h"
#include "Game/Battle/BattleCamera.h"
#include "Game/Battle/BattleFigure.h"
#include "Game/Battle/HitResult.h"
#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptCoroutine.h"
#include "ScriptApi/AnimationModule/Animator.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"

namespace Game::AbilityEffects
{
class AbilityBehaviour : public Game::Battle::ActionBehaviour
{
public:
    using Stats = Game::Figures::FigureStats;
    using StatsRef = ScriptRuntime::Ref<Stats>;
    using TeamList = System::Collections::Generic::List<StatsRef>;
    using FigureRef = ScriptRuntime::Ref<Game::Battle::BattleFigure>;
    using FigureList = System::Collections::Generic::List<FigureRef>;
    using ActionsRef = ScriptRuntime::Ref<Game::Battle::ActionManager>;
    using DefinitionRef = ScriptRuntime::Ref<Game::Abilities::AbilityDefinition>;
    using DamageRef = ScriptRuntime::Ref<Game::Battle::DamageInfo>;
    using EventRef = ScriptRuntime::Ref<NuvroEngine::AnimationEvent>;

    // The item whose wearer's stuns last half as long again.
    static constexpr int32_t BoostItemId = 31;
    // Element 6 is none; an element beats the next one round the circle of six.
    static constexpr int32_t kNoElement = 6;
    // The animation events' words: the hit moment (also the hit-reaction state's name),
    // the camera shake (alone or after ':' of another event) and a partial hit.
    static constexpr const char* HitEvent = "Hit";
    static constexpr const char* ShakeWord = "Shake";
    static constexpr const char* MinorHitEvent = "MinorHit";
    // The state a summoned team-mate plays as it appears and as it leaves.
    static constexpr const char* kCompanionEntryState = "CompanionEnter";
    static constexpr const char* kCompanionLeaveState = "CompanionLeave";
    // Entries of the teams that only hold a place carry this marker text.
    static constexpr const char* kPlaceholderMarker = "Placeholder";
    static constexpr const char* kEffectAmountA = "_EffectAmountA";
    static constexpr const char* kEffectAmountB = "_EffectAmountB";
    static constexpr float kGlowSeconds = 0.25f;

    // The element an element has the advantage over, and the one that has it over it;
    // false for an element without an entry (6, none, or anything outside 0-5).
    static bool NextElement(int32_t element, int32_t& beaten);
    static bool PreviousElement(int32_t element, int32_t& beater);

    void ctor();
    virtual ~AbilityBehaviour() = default;

    // The action manager's set-up: the ability, user and target, both teams and the
    // slot's position; the short form makes one-figure teams and leaves the power at 0.
    // Both derive the sides and end in Begin.
    void Setup(DefinitionRef definition, FigureRef user, FigureRef target, ScriptRuntime::Ref<TeamList> userTeam, ScriptRuntime::Ref<TeamList> targetTeam,
               float power);
    void Setup(DefinitionRef definition, FigureRef user, FigureRef target);
    // The action manager's set-up: the long form.
    void Initialise(DefinitionRef ability, FigureRef user, FigureRef target, ScriptRuntime::Ref<TeamList> ownTeam, ScriptRuntime::Ref<TeamList> targetTeam,
                    float position) override
    {
        Setup(std::move(ability), std::move(user), std::move(target), std::move(ownTeam), std::move(targetTeam), position);
    }

    // Online, the start extras held back by Begin are applied here, under the shared seed,
    // so that both devices draw them alike.
    void OnSeeded() override;
    void Fizzle() override { Power = 0.0f; }

    // The overridable steps, in slot order.
    void Finish() override;
    virtual void OnAnimationEvent(EventRef animationEvent) { (void)animationEvent; }
    virtual void OnSecondAnimationEvent(EventRef animationEvent) { (void)animationEvent; }
    virtual void OnThirdAnimationEvent(EventRef animationEvent) { (void)animationEvent; }
    ScriptRuntime::IEnumerator Run() override = 0;

    // Handlers that Begin subscribes.
    void RefreshTarget();
    void RaiseTargetGlow();
    void LowerTargetGlow();
    void ShowTeamMates();
    void ReleaseTeamMates();
    // Shakes the side view's camera for strength + 0.1 s with the strength on each axis.
    static void ShakeView(ScriptRuntime::Ref<Game::Battle::BattleCamera> view, float strength);

    // The resolution at the hit moment and its parts.
    void Resolve();
    static bool IsBlockable(const DefinitionRef& definition);
    void ApplyExtras();
    void ApplyExtra(const ScriptRuntime::Ref<Game::Abilities::AbilityExtra>& extra);
    void SpawnHitDrops(bool allowBonus);
    // Creates the status effect of the kind (1 to 29) from the record (none: built from the
    // definition) and attaches it to the figure or the side; none given means the target,
    // the aimed side and the aimed side's host.
    void ApplyStatus(int32_t statusKind, ScriptRuntime::Ref<Game::Abilities::StatusTimer> data = nullptr, StatsRef target = nullptr,
                     ActionsRef targetActions = nullptr, ScriptRuntime::Ref<ScriptRuntime::Object> targetHost = nullptr);

    // The damage and heal records.
    int32_t ComputeDamageAmount();
    DamageRef CreateDamage(const StatsRef& source, const StatsRef& receiver, int32_t amount, int32_t kind, bool allowAdvantage);
    DamageRef CreateAbilityDamage(const StatsRef& source, const StatsRef& receiver, const DefinitionRef& definition, int32_t kind, bool allowAdvantage);
    DamageRef CreateSimpleDamage(FigureRef user, FigureRef target, DefinitionRef definition);
    bool CanBeEvaded();
    void SplitAmongTargets(int32_t total, int32_t& aimedShare, int32_t& otherShare);
    static ScriptRuntime::Ref<HealInfo> CreateHeal(StatsRef healer, StatsRef healed, int32_t amount);
    void ShareOutHeal(int32_t amount, const ScriptRuntime::Ref<TeamList>& healed);

    // Overlay positions of a figure's anchor (or hit point) plus an offset, as the player
    // sees them through the user's side view.
    NuvroEngine::Vector3 AnchorToOverlay(FigureRef figure, float x, float y, float z);
    NuvroEngine::Vector3 HitPointToOverlay(FigureRef figure, float x, float y, float z);
    NuvroEngine::Vector3 TargetAnchorToOverlay();

    // What the resolution reads of the status families: whether an effect refuses the
    // side's positive abilities, and the extra an ability mark on a side holds for an
    // ability. The families install them; none installed, no effect does and no mark has.
    using EffectTest = bool (*)(const Game::Abilities::StatusEffect& effect);
    using MarkExtraSource = ScriptRuntime::Ref<Game::Abilities::AbilityExtra> (*)(const ActionsRef& side, const DefinitionRef& ability);
    static void SetBuffBlockTest(EffectTest test) { s_BuffBlockTest = test; }
    static void SetMarkExtraSource(MarkExtraSource source) { s_MarkExtraSource = source; }

    // Whether a team entry only holds a place.
    static bool IsPlaceholder(const StatsRef& entry);
    // A figure's shader value of the name, 0 without a material.
    static float EffectAmount(const FigureRef& figure, const char* property);
    static void SetEffectAmount(const FigureRef& figure, const char* property, float value);

    DefinitionRef Definition;
    FigureRef User;
    FigureRef Target;
    ScriptRuntime::Ref<Game::Battle::BattleCamera> UserSideView;
    ScriptRuntime::Ref<Game::Battle::BattleCamera> TargetSideView;
    ScriptRuntime::Ref<TeamList> UserTeam;
    ScriptRuntime::Ref<TeamList> TargetTeam;
    ActionsRef UserActions;
    ActionsRef AimedActions;
    ScriptRuntime::Ref<ScriptRuntime::Object> UserEffectHost;
    ScriptRuntime::Ref<ScriptRuntime::Object> TargetEffectHost;
    float Power;
    ScriptRuntime::Ref<FigureList> SummonedFigures;
    bool AbilityUnlocked;
    // Set by Begin in an online battle when the start extras wait for the shared seed.
    bool StartExtrasPending;
    // The last damage record made. Once nothing else holds it (the hit it stood for has
    // been dealt and no handler kept it), the next record is this one made afresh, so a
    // use's many hits do not each allocate one.
    DamageRef SpareDamage;
    // The engine's logger, found on the first record: one logger serves the script
    // runtime this behaviour lives in, and looking it up again on every roll costs more than
    // the roll.
    ScriptRuntime::Ref<NuvroEngine::Logger> RollLogger;

    // An animation event's string parameter split at every ':': the first part is the
    // event's name, the second (empty when there is none) its argument.
    struct EventWords
    {
        std::string name;
        std::string argument;
        bool hasArgument = false;
    };
    static EventWords SplitEvent(const EventRef& animationEvent);
    // The event's whole string parameter, empty without one.
    static std::string WholeEvent(const EventRef& animationEvent);

protected:
    // The definition's state, or the default one when the definition names none.
    ScriptRuntime::Ref<System::String> AbilityState(const char* defaultState) const;
    // Plays the state on the user (announced, from the start) and, when asked, on the
    // user's side view.
    void PlayOnUser(const ScriptRuntime::Ref<System::String>& state, bool onSideView);
    // The child of the figure's third animator's object at the path; none without one.
    static ScriptRuntime::Ref<NuvroEngine::Transform> ThirdAnimatorChild(const FigureRef& figure, const std::string& path);
    // With a state in the definition: plays it on the user and its side view and ends;
    // without one: resolves between two waits of a tenth of a second.
    ScriptRuntime::IEnumerator PlayStateOrResolveLater();
    // How the damage branch of the resolution makes its records: the kind of the hit's
    // records, whether a team hit's shares are logged and lose their scatter flag, and
    // whether a landed hit spawns its drops.
    struct DamageStyle
    {
        int32_t kind = 2;
        bool markTeamShares = true;
        bool spawnDrops = true;
    };
    // The damage branch of the resolution; true when the aimed figure was hit.
    bool ResolveDamage(const DamageStyle& style);
    void ResolveHeal();
    // A buff block on the user's side stops a blockable ability, with its text above the
    // side's figure.
    bool BlockedOnUserSide();
    // The extras that wait for the hit, when the ability is unlocked and its extra is one.
    bool ExtrasAtHit() const;

    // Plays the sounds, subscribes the handlers and reads whether the ability is unlocked.
    void Begin();
    // The team-mate's leave, run on the battle manager so that it outlives the use.
    ScriptRuntime::IEnumerator ReleaseTeamMate(FigureRef figure);
    // Applies a second status effect, or the extra's inline one when the extra replaces it.
    void ApplySecondStatus();
    // The second status effect after a hit on the aimed figure with the record: while the
    // figure lives, the hit dealt at least 1, it was not evaded (or the status applies on
    // an evasion too) and the status's chance is drawn.
    void ApplySecondStatusFor(const DamageRef& record, bool aimedEvaded);
    // The status record of an extra's inline values.
    static ScriptRuntime::Ref<Game::Abilities::StatusTimer> InlineStatus(const ScriptRuntime::Ref<Game::Abilities::AbilityExtra>& extra);
    NuvroEngine::Vector3 ToOverlay(NuvroEngine::Vector3 world);

private:
    inline static EffectTest s_BuffBlockTest = nullptr;
    inline static MarkExtraSource s_MarkExtraSource = nullptr;

    bool UserSideBlocksBuffs() const;
    // A meter status of status kind 2 (a share of the meter, or whole charges) or 1 (a stun).
    void ApplyMeterStatus(int32_t kind, float amount, float duration, bool wholeNumber);
    void ResolveMeter();
    void ResolvePickup();
    void Subscribe(bool add);
};
} // namespace Game::AbilityEffects
