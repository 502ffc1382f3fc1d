#include "Game/AbilityEffects/BattlePreviewSource.h"

#include "Game/Abilities/AbilityBar.h"
#include "Game/Abilities/AbilityCatalog.h"
#include "Game/Abilities/AbilityExtra.h"
#include "Game/Abilities/AmountRounding.h"
#include "Game/AbilityEffects/ChargeUpEffect.h"
#include "Game/AbilityEffects/FigureBattleTerms.h"
#include "Game/Battle/BattleManager.h"
#include "Game/Battle/Formulas/BattleFormulas.h"
#include "Game/Battle/Penalty/RepeatUseTracker.h"
#include "Game/Battle/Tuning/BattleTuning.h"
#include "Game/Core/Services/ObjectPool.h"
#include "Game/Core/Services/SoundPlayerInterface.h"
#include "Platform/ScriptRuntime/ScriptMetadata.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/CoreModule/Mathf.h"

namespace Game::AbilityEffects
{
using ScriptRuntime::Ref;
using Game::Abilities::AbilityDefinition;
using Game::Abilities::PreviewTarget;
using Game::Battle::BattleManager;

namespace
{
// Install is given this object's address, so it has static storage. It stands above the flag
// because initialisers within one file run in the order they are written.
BattlePreviewSource s_BattlePreviewSource;
const bool s_PreviewSourceInstalled = (Game::Abilities::AbilityPreviewSource::Install(&s_BattlePreviewSource), true);

Ref<NuvroEngine::GameObject> SpawnSlotPip()
{
    return Game::Core::ObjectPool::Spawn(System::String::New(Game::Abilities::AbilityBar::kPipPath), NuvroEngine::Vector3{0, 0, 0}, true);
}

void ReleaseSlotPip(Ref<NuvroEngine::GameObject> pip)
{
    Game::Core::ObjectPool::Release(std::move(pip));
}

// Without a sound player the slot stays silent; that is not an error.
void PlaySlotSound(const char* name)
{
    if (Game::Core::ISoundPlayer* player = Game::Core::ISoundPlayer::Instance())
    {
        Game::Core::SoundPlayRequest request;
        request.name = name;
        player->Play(request);
    }
}

// The slots take their pips and ready sound from the game's services.
const bool s_SlotServicesInstalled = (Game::Abilities::AbilityBar::InstallServices({&SpawnSlotPip, &ReleaseSlotPip, &PlaySlotSound}), true);

using StatsRef = BattlePreviewSource::StatsRef;
// Only a size to reserve. A larger team still fits, because the vector grows.
constexpr size_t kTeamRoom = 4;
using Team = System::Collections::Generic::List<StatsRef>;

// The battle object as the battle manager, or null; the caller's reference keeps it.
BattleManager* AsBattle(const BattlePreviewSource::ObjectRef& battle)
{
    // The static_cast below checks nothing, so the object's script class must first prove to be
    // BattleManager or derived from it.
    const ScriptRuntime::Class* wanted = ScriptRuntime::ClassOf<BattleManager>();
    const ScriptRuntime::Class* klass = battle != nullptr ? ScriptRuntime::GetObjectClass(battle.Get()) : nullptr;
    if (klass == nullptr || (klass != wanted && !ScriptRuntime::ClassHasParent(klass, wanted)))
        return nullptr;
    return static_cast<BattleManager*>(battle.Get());
}

// A reference to a figure's record that the caller's own reference keeps alive for as long
// as this lasts, made without counting it: the preview's calls read the user's record
// several times a refresh, each time through the object the preview holds.
class BorrowedStats
{
public:
    // Adopt takes the pointer without adding a count, so the destructor must detach it. Releasing
    // it there would give up a count that belongs to the caller.
    explicit BorrowedStats(Game::Figures::FigureStats* stats) : m_Stats(StatsRef::Adopt(stats)) {}
    ~BorrowedStats() { (void)m_Stats.Detach(); }
    // Copying is barred because a copied reference would add a count that Detach never gives back.
    BorrowedStats(const BorrowedStats&) = delete;
    BorrowedStats& operator=(const BorrowedStats&) = delete;

    const StatsRef& Get() const { return m_Stats; }

private:
    StatsRef m_Stats;
};

// Entries are matched by identity, so two records with equal contents are still told apart.
int32_t IndexIn(Team& team, const Game::Figures::FigureStats* entry)
{
    for (int32_t i = 0; i < team.Count(); ++i)
        if (team[i].Get() == entry)
            return i;
    return -1;
}

// Every figure of the team that is not defeated, once round from the starting figure,
// handed to the visit. Entries of the marker stand in for an absent figure and count only
// as the start.
template<typename Visit>
void WalkFrom(Team& team, const Game::Figures::FigureStats* start, bool skipMarked, Visit&& visit)
{
    // A start that is not in the team means that nobody is visited; the walk does not fall back to
    // the first entry.
    const int32_t from = IndexIn(team, start);
    if (from < 0)
        return;
    for (int32_t step = 0; step < team.Count(); ++step)
    {
        // In a team of four with the start at index 2, the order is 2, 3, 0, 1.
        const StatsRef& entry = team[(from + step) % team.Count()];
        if (entry == nullptr || FigureBattleTerms::IsDefeated(*entry.Get()))
            continue;
        // The start is excused from the marker test but not from the defeat test above, so a
        // defeated start is passed over like the others.
        if (skipMarked && entry.Get() != start && FigureBattleTerms::HasMarker(*entry.Get(), AbilityBehaviour::kPlaceholderMarker))
            continue;
        visit(entry);
    }
}

// Makes a fresh record on the user's definition, for previews without a battle to supply real
// figures. The user and its definition must not be null.
StatsRef StandIn(const StatsRef& user, bool oneHealth)
{
    StatsRef made = ScriptRuntime::New<Game::Figures::FigureStats>(0, user->Definition);
    made->Level = -1;
    if (oneHealth)
        made->SetHealth(1);
    return made;
}

int32_t PositionOf(float position)
{
    return Game::Abilities::FloorAmount(position);
}
} // namespace

namespace
{
// The user object as a figure's record, or null; the caller's reference keeps it.
Game::Figures::FigureStats* StatsOf(const BattlePreviewSource::ObjectRef& user)
{
    const ScriptRuntime::Class* wanted = ScriptRuntime::ClassOf<Game::Figures::FigureStats>();
    const ScriptRuntime::Class* klass = user != nullptr ? ScriptRuntime::GetObjectClass(user.Get()) : nullptr;
    if (klass == nullptr || (klass != wanted && !ScriptRuntime::ClassHasParent(klass, wanted)))
        return nullptr;
    return static_cast<Game::Figures::FigureStats*>(user.Get());
}
} // namespace

// The result holds a count of its own and may outlive the caller's reference, unlike a
// BorrowedStats.
StatsRef BattlePreviewSource::AsStats(const ObjectRef& user)
{
    return StatsRef(StatsOf(user));
}

namespace
{
// The figures an ability reaches from its user, in order, each handed to the visit without
// a list of them being made.
template<typename Visit>
void VisitTargets(const BattlePreviewSource::DefinitionRef& ability, const StatsRef& user, const BattlePreviewSource::ObjectRef& battleObject, Visit&& visit)
{
    // As used below, scope 0 is the user alone, 2 a whole team, and other values a single figure.
    // Side 0 is the user's own and 1 the opposing one.
    const int32_t scope = ability->TargetScope();
    const int32_t side = ability->TargetSide();
    if (scope == 0)
    {
        visit(user);
        return;
    }
    BattleManager* battle = AsBattle(battleObject);
    if (battle == nullptr)
    {
        if (user == nullptr || user->Definition == nullptr)
            return;
        if (scope == 2 && (side == 0 || side == 1))
        {
            // Made first, then visited, as a list of the three would be.
            const StatsRef standIns[] = {StandIn(user, side == 0), StandIn(user, side == 0), StandIn(user, side == 0)};
            for (const StatsRef& standIn : standIns)
                visit(standIn);
        }
        else if (scope != 2 && side == 1)
            visit(StandIn(user, false));
        return;
    }
    // The side is found by membership of the team, so it also holds for a user who is not on the
    // field. A user missing from the first team is taken to be on the second side.
    const bool userFirst = battle->FirstTeam() != nullptr && IndexIn(*battle->FirstTeam().Get(), user.Get()) >= 0;
    const Ref<Game::Battle::BattleFigure>& opposingFigure = userFirst ? battle->SecondFigure() : battle->FirstFigure();
    const Game::Figures::FigureStats* opposing = opposingFigure != nullptr ? opposingFigure->Stats().Get() : nullptr;
    if (scope == 2)
    {
        if (side == 1)
        {
            // The opposing team is walked from its figure on the field, which therefore comes
            // first. Marked entries are skipped only when the team walked is the second one.
            const auto& team = userFirst ? battle->SecondTeam() : battle->FirstTeam();
            if (team != nullptr)
                WalkFrom(*team.Get(), opposing, userFirst, visit);
        }
        else if (side == 0)
        {
            // The user's own team is walked from the user, and marked entries are kept.
            const auto& team = userFirst ? battle->FirstTeam() : battle->SecondTeam();
            if (team != nullptr)
                WalkFrom(*team.Get(), user.Get(), false, visit);
        }
        return;
    }
    if (side == 1)
    {
        const bool userIsFirstFigure = battle->FirstFigure() != nullptr && battle->FirstFigure()->Stats().Get() == user.Get();
        const Ref<Game::Battle::BattleFigure>& other = userIsFirstFigure ? battle->SecondFigure() : battle->FirstFigure();
        if (other != nullptr && other->Stats() != nullptr)
            visit(other->Stats());
    }
}
} // namespace

std::vector<StatsRef> BattlePreviewSource::CollectTargets(const DefinitionRef& ability, const StatsRef& user, const ObjectRef& battleObject)
{
    std::vector<StatsRef> reached;
    VisitTargets(ability, user, battleObject, [&reached](const StatsRef& entry) { reached.push_back(entry); });
    return reached;
}

bool BattlePreviewSource::IsUnlocked(const DefinitionRef& ability, const ObjectRef& user)
{
    const BorrowedStats stats(StatsOf(user));
    // An object that is not a figure's record counts as locked.
    return stats.Get() != nullptr && Game::Figures::FigureInstance::AddAbilityCheck(stats.Get(), ability, Game::Battle::BattleTuning::Current().AbilityCatalog());
}

void BattlePreviewSource::CollectTargets(const DefinitionRef& ability, const ObjectRef& user, const ObjectRef& battle, std::vector<PreviewTarget>& targets)
{
    // Cleared before the user is checked, so a user without a record leaves an empty list and not
    // the targets of an earlier call.
    targets.clear();
    const BorrowedStats borrowed(StatsOf(user));
    const StatsRef& stats = borrowed.Get();
    if (stats == nullptr)
        return;
    const bool inBattle = AsBattle(battle) != nullptr;
    // Room for a whole team at once, instead of the list growing three times for three.
    targets.reserve(kTeamRoom);
    VisitTargets(ability, stats, battle, [&](const StatsRef& reached) {
        PreviewTarget target;
        target.health = reached->Health();
        target.maximum = reached->ComputeTotal();
        target.takesRemainder = reached.Get() == stats.Get() || (!inBattle && targets.empty());
        targets.push_back(target);
    });
}

namespace
{
// How long the user's charge-up has charged, on the side of the ability's first target; 0
// without one.
float ChargedSeconds(const BattlePreviewSource::DefinitionRef& ability, const StatsRef& user)
{
    Ref<Game::Battle::BattleManager> battle = Game::Battle::BattleManager::Instance();
    if (battle == nullptr)
        return 0.0f;
    // The charge is looked for among the effects on the target's side, so the first target decides
    // which side's actions are searched.
    const std::vector<StatsRef> targets = BattlePreviewSource::CollectTargets(ability, user, battle);
    if (targets.empty())
        return 0.0f;
    const Ref<Game::Battle::BattleFigure>& firstFigure = battle->FirstFigure();
    const bool firstSide = firstFigure != nullptr && firstFigure->Stats().Get() == targets[0].Get();
    const Ref<Game::Battle::ActionManager>& side = firstSide ? battle->FirstSideActions() : battle->SecondSideActions();
    if (side == nullptr || side->StatusEffects() == nullptr)
        return 0.0f;
    // The effect must also belong to this user, so another figure's charge on the same side is
    // passed over. The first match ends the search.
    for (const Ref<Game::Abilities::StatusEffect>& effect : *side->StatusEffects().Get())
        if (const auto* charge = dynamic_cast<const ChargeUpEffect*>(effect.Get()); charge != nullptr && charge->UserStats().Get() == user.Get())
            return charge->Elapsed();
    return 0.0f;
}

// An amount between the charged ability's normal and alternative amounts, as far as the
// charge has come.
int32_t ChargedAmount(const BattlePreviewSource::DefinitionRef& charged, const StatsRef& stats, int32_t at, bool unlocked, float fraction, bool withModifiers)
{
    using Game::Abilities::BattleFormulas;
    // The two calls differ only in the next-to-last argument, which selects the normal or the
    // alternative amount.
    const int32_t low = BattleFormulas::Damage(charged, stats, at, true, withModifiers, withModifiers, unlocked, false, 1);
    const int32_t high = BattleFormulas::Damage(charged, stats, at, true, withModifiers, withModifiers, unlocked, true, 1);
    // The result is rounded down only after blending: 10 and 15 at a fraction of 0.5 give 12.5 and
    // so 12.
    return NuvroEngine::Mathf::FloorToInt(NuvroEngine::Mathf::Lerp(static_cast<float>(low), static_cast<float>(high), fraction));
}
} // namespace

// Gives the amount with modifiers in current and without them in plain. False means that there is
// no amount to show, and both outputs are then left as they were.
bool BattlePreviewSource::Amounts(const DefinitionRef& ability, const ObjectRef& user, float position, bool unlocked, int32_t& current, int32_t& plain)
{
    const BorrowedStats borrowed(StatsOf(user));
    const StatsRef& stats = borrowed.Get();
    if (stats == nullptr)
        return false;
    const int32_t at = PositionOf(position);
    const int32_t kind = ability->Kind();
    using Game::Abilities::BattleFormulas;
    if (kind == AbilityDefinition::kHealKind)
    {
        // The two heals differ only in the next-to-last argument, which is cleared for the plain
        // amount.
        current = BattleFormulas::Heal(ability, stats, at, true, false, true, unlocked);
        plain = BattleFormulas::Heal(ability, stats, at, true, false, false, unlocked);
        return true;
    }
    // A stand-in for a charged ability shows that ability's amount as far as the user's
    // charge-up has come.
    if (kind == AbilityDefinition::kDamageKind && ability->SecondNumberKind() == 5)
    {
        const Ref<Game::Abilities::AbilityCatalog> catalog = Game::Battle::BattleTuning::Current().AbilityCatalog();
        // For this kind of ability the status id names the charged ability in the catalog. Without
        // a catalog or a match no amount is shown.
        const DefinitionRef charged = catalog != nullptr ? catalog->GetAbility(ability->StatusId()) : nullptr;
        if (charged == nullptr)
            return false;
        const bool chargedUnlocked = Game::Figures::FigureInstance::AddAbilityCheck(stats, charged, catalog);
        // An unlocked charged ability takes its charge time from its extra data when it has some,
        // and otherwise from its own value. The fraction must use the same time as the ability it
        // stands for.
        const float chargeTime = chargedUnlocked && charged->Extra() != nullptr ? charged->Extra()->StatusValueA : charged->StatusValueA();
        const float fraction = ChargeUpEffect::ChargeFraction(ChargedSeconds(ability, stats), chargeTime);
        current = ChargedAmount(charged, stats, at, chargedUnlocked, fraction, true);
        plain = ChargedAmount(charged, stats, at, chargedUnlocked, fraction, false);
        return true;
    }
    // A stand-in for another ability shows its own plain numbers here.
    if (kind == AbilityDefinition::kDamageKind || (kind == AbilityDefinition::kStatusKind && (ability->StatusKind() == 3 || ability->StatusKind() == 5)))
    {
        // Status abilities get here only with status kind 3 or 5. Current and plain differ in the
        // two modifier arguments, which are switched together.
        current = BattleFormulas::Damage(ability, stats, at, true, true, true, unlocked, false, 1);
        plain = BattleFormulas::Damage(ability, stats, at, true, false, false, unlocked, false, 1);
        return true;
    }
    // The remaining kinds have no number to preview.
    return false;
}

bool BattlePreviewSource::HasPenaltyTracker()
{
    return Game::Abilities::RepeatUseTracker::Instance() != nullptr;
}

float BattlePreviewSource::PenaltyReduction(const ObjectRef& user, const DefinitionRef& ability)
{
    Ref<Game::Abilities::RepeatUseTracker> tracker = Game::Abilities::RepeatUseTracker::Instance();
    const StatsRef stats = AsStats(user);
    // A missing tracker or record reads as a reduction of 0, which matches Reduce leaving the
    // amount as it is.
    return tracker != nullptr && stats != nullptr ? tracker->GetReduction(stats, ability) : 0.0f;
}

int32_t BattlePreviewSource::Reduce(int32_t amount, const ObjectRef& user, const DefinitionRef& ability)
{
    Ref<Game::Abilities::RepeatUseTracker> tracker = Game::Abilities::RepeatUseTracker::Instance();
    const BorrowedStats stats(StatsOf(user));
    // Without a tracker or a record the amount comes back unchanged, so a caller need not ask
    // HasPenaltyTracker first.
    return tracker != nullptr && stats.Get() != nullptr ? tracker->ReduceInt(amount, stats.Get(), ability, 1, 1) : amount;
}

BattlePreviewSource::ObjectRef BattlePreviewSource::RunningBattle()
{
    // Returned as a general object, which AsBattle turns back into a battle when it is passed in
    // again.
    return BattleManager::Instance();
}

PreviewTarget BattlePreviewSource::UserHealth(const ObjectRef& user)
{
    Game::Figures::FigureStats* stats = StatsOf(user);
    // For an object that is not a record the target goes back as it was constructed. A real user
    // is the only target here and so takes the remainder.
    PreviewTarget target;
    if (stats != nullptr)
    {
        target.health = stats->Health();
        target.maximum = stats->ComputeTotal();
        target.takesRemainder = true;
    }
    return target;
}
} // namespace Game::AbilityEffects
