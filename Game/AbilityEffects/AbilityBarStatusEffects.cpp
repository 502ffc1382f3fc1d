/*
 * Runs the battle statuses that act on ability bars: a seal that keeps one bar unusable for a
 * time, and a mark that stays on an ability until that ability is started. Seals share one static
 * list of bar and seal pairs, which ChooseBar reads to find a free bar, OnApply extends and
 * OnDeactivate shortens. Marks are counted in a registry that belongs to the current battle, while
 * an AbilityMarkEffect on the side shows each one and listens for its use. Statics initialised at
 * load time install the look-ups through which the ability resolution and the status effect
 * manager reach these classes.
 */
#include "Game/AbilityEffects/AbilityBarStatusEffects.h"

#include <algorithm>

#include "Game/Abilities/Status/StatusEffectManager.h"
#include "Game/AbilityEffects/AbilityBehaviour.h"
#include "Game/AbilityEffects/FigureBattleTerms.h"
#include "Game/Battle/ActionSustain.h"
#include "Game/Core/Services/SoundPlayerInterface.h"
#include "Game/Core/SpriteAnimation/SpriteAnimationPlayer.h"
#include "Game/Figures/PlayerData.h"
#include "Game/Core/Services/ObjectPool.h"
#include "Game/Toolkits/Tween/TweenHost.h"
#include "Game/Toolkits/Tween/TweenShortcuts.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/AnimationModule/Animator.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Random.h"

namespace Game::AbilityEffects
{
namespace
{
ScriptRuntime::Ref<AbilitySwapConditions> s_SwapConditions;
}

// Made on first use and then shared; after ResetStatics the next call makes a new one.
ScriptRuntime::Ref<AbilitySwapConditions> AbilitySwapConditions::Instance()
{
    if (s_SwapConditions == nullptr)
        s_SwapConditions = ScriptRuntime::New<AbilitySwapConditions>();
    return s_SwapConditions;
}

namespace
{
// Asks the engine whether the bar still exists. A reference to a destroyed bar is not null, so a
// plain null test would let it through.
bool IsLiveBar(const AbilitySealEffect::BarRef& bar)
{
    return NuvroEngine::Object::op_Implicit(bar.Get());
}
} // namespace

// Built on the first call. New pairs are added at the end, so the list runs from the oldest seal
// to the newest, which ChooseBar relies on to settle ties.
AbilitySealEffect::SealedList& AbilitySealEffect::Sealed()
{
    static SealedList sealed;
    return sealed;
}

bool AbilitySealEffect::HoldsBar(const BarRef& bar)
{
    for (const auto& entry : Sealed())
        if (entry.first.Get() == bar.Get())
            return true;
    return false;
}

// Tells whether the figure itself carries a running status on this bar. OnDeactivate asks this so
// that the end of a seal does not open a bar the figure's own status still holds shut. Ended
// statuses may still be in the list and are passed over.
bool AbilitySealEffect::IsBarLockedOnFigure(const ScriptRuntime::Ref<Game::Figures::FigureStats>& stats, const BarRef& bar)
{
    if (stats == nullptr)
        return false;
    for (const ScriptRuntime::Ref<Game::Abilities::StatusEffect>& effect : *stats->StatusEffects().Get())
        if (const auto* status = dynamic_cast<const AbilityBarStatusEffect*>(effect.Get()); status != nullptr && !status->IsEnded &&
                                                                                            status->m_AbilityBar.Get() == bar.Get())
            return true;
    return false;
}

// Only forgets the pairs: the seals are not ended and their bars keep their state.
void AbilitySealEffect::ResetStatics()
{
    Sealed().clear();
}

// Only stores the settings; the bar and the remaining time are set in OnApply. The base part is
// set up first and takes the owner.
void AbilitySealEffect::ctor(ScriptRuntime::Ref<Game::Battle::ActionManager> side, int32_t style, ScriptRuntime::Ref<ScriptRuntime::Object> owner, float duration)
{
    StatusEffect::ctor(std::move(owner));
    Side = std::move(side);
    Style = style;
    Duration = duration;
}

// Picks at random among the side's live, active bars that no seal holds, and otherwise takes over
// the bar of an existing seal. Returns null if there is neither, which OnApply treats as having no
// bar.
AbilitySealEffect::BarRef AbilitySealEffect::ChooseBar()
{
    std::vector<BarRef> candidates;
    if (Side != nullptr && Side->m_Markers != nullptr)
        for (const BarRef& bar : *Side->m_Markers.Get())
            if (IsLiveBar(bar) && bar->gameObject()->activeSelf() && !HoldsBar(bar))
                candidates.push_back(bar);
    // Range leaves out its upper bound here, so three candidates give an index from 0 to 2.
    if (!candidates.empty())
        return candidates[static_cast<size_t>(NuvroEngine::Random::Range(0, static_cast<int32_t>(candidates.size())))];
    // Every bar held: the seal with the least time left gives its bar up, the first of equals
    // in the order of sealing.
    ScriptRuntime::Ref<AbilitySealEffect> shortest;
    // The strict comparison keeps the earlier of two equals: with 4, 2 and 2 seconds left, the
    // second seal gives up its bar.
    for (const auto& entry : Sealed())
        if (entry.second != nullptr && IsLiveBar(entry.first) && (shortest == nullptr || entry.second->TimeLeft < shortest->TimeLeft))
            shortest = entry.second;
    if (shortest == nullptr)
        return nullptr;
    // The seal is ended after the loop and not inside it, because OnDeactivate erases its pair
    // from the very list the loop walks.
    BarRef bar = shortest->Bar;
    shortest->End();
    return bar;
}

// Breaks off the figure's action if it is the sealed ability, whether that is being performed or
// sustained. Needs a live Bar, so OnApply calls it only after its check. An empty bar never counts
// as playing, since both tests require a current ability that is not null.
void AbilitySealEffect::InterruptIfPlaying()
{
    if (!NuvroEngine::Object::op_Implicit(Side.Get()))
        return;
    const ScriptRuntime::Ref<Game::Abilities::AbilityDefinition>& definition = Bar->Definition();
    const bool playing = (Side->IsActing() && Side->CurrentAbility() != nullptr && Side->CurrentAbility().Get() == definition.Get()) ||
                         (Side->IsSustaining() && Side->m_SustainedAbility != nullptr && Side->m_SustainedAbility.Get() == definition.Get());
    const ScriptRuntime::Ref<Game::Battle::BattleFigure>& figure = Side->Figure();
    if (!playing || definition == nullptr || !NuvroEngine::Object::op_Implicit(figure.Get()) || figure->Stats() == nullptr)
        return;
    ScriptRuntime::Ref<Game::Battle::InterruptInfo> info = ScriptRuntime::New<Game::Battle::InterruptInfo>();
    info->interrupted = true;
    info->keepPose = false;
    // Raised on the figure's stats, so whoever listens there carries out the interruption; the
    // seal does not stop the action itself.
    figure->Stats()->m_Interrupted.Invoke(info);
}

void AbilitySealEffect::ShowSealIcon()
{
    if (Game::Abilities::AbilityBar::SpriteAlive(Bar->m_Icon))
        Bar->m_Icon->Sprite().SetSprite(kSealSprite);
}

// Takes the icon name from the bar's present definition instead of one remembered when the seal
// began, so an ability changed in the meantime gets its own icon. Without a name the sprite stays
// as it is.
void AbilitySealEffect::RestoreIcon()
{
    if (!IsLiveBar(Bar) || !Game::Abilities::AbilityBar::SpriteAlive(Bar->m_Icon))
        return;
    const ScriptRuntime::Ref<Game::Abilities::AbilityDefinition>& definition = Bar->Definition();
    if (definition != nullptr && definition->IconName() != nullptr && definition->IconName()->Length() > 0)
        Bar->m_Icon->Sprite().SetSprite(definition->IconName()->ToUtf8());
}

// The bar must be chosen before it is registered and shut. ChooseBar would otherwise see it as
// held, and a seal that gives its bar up makes it usable again as it ends, which would undo an
// earlier SetUsable(false).
void AbilitySealEffect::OnApply()
{
    TimeLeft = Duration;
    Bar = ChooseBar();
    if (!IsLiveBar(Bar))
    {
        // Cleared so that OnDeactivate and the look-ups do not work on a dead bar; no pair was
        // added to the list either.
        Bar = nullptr;
        OnNoBar();
        return;
    }
    // The list keeps a reference to the seal until OnDeactivate erases the pair.
    Sealed().emplace_back(Bar, ScriptRuntime::Ref<AbilitySealEffect>(this));
    Bar->SetUsable(false);
    InterruptIfPlaying();
    // Style 1 swaps the bar's icon and style 0 hangs an overlay on it; with another value the bar
    // is just shut.
    if (Style == 1)
        ShowSealIcon();
    if (Style != 0)
        return;
    ScriptRuntime::Ref<NuvroEngine::GameObject> seal = Game::Core::ObjectPool::Spawn(System::String::New(kSealPath), NuvroEngine::Vector3{}, false);
    // Without the overlay object the seal still holds; the later steps test Overlay before they
    // use it.
    if (!NuvroEngine::Object::op_Implicit(seal.Get()))
        return;
    Overlay = seal->transform();
    // The seal sits on the slot's touch item, which the slot's layout moves with its side;
    // a slot without one carries it itself.
    const ScriptRuntime::Ref<Sprite2DToolkit::UIItemComponent>& touchItem = Bar->m_TouchItem;
    Overlay->SetParent(NuvroEngine::Object::op_Implicit(touchItem.Get()) ? touchItem->transform() : Bar->transform());
    // Scale and position are relative to the parent, so they are written after SetParent.
    Overlay->set_localScale(NuvroEngine::Vector3{1.0f, 1.0f, 1.0f});
    Overlay->set_localPosition(NuvroEngine::Vector3{0.0f, 0.0f, kSealDepth});
    // Switched on last, once it has its place on the bar.
    seal->SetActive(true);
}

// Counts the time down, lets the overlay slide with it and expires the seal on the tick that
// reaches zero. Time does not run while the battle is paused, and a seal whose time is already
// used up is not ticked again.
void AbilitySealEffect::OnTick()
{
    if (IsBattlePaused() || !(TimeLeft > 0.0f))
        return;
    const float before = TimeLeft;
    TimeLeft -= DeltaTime();
    if (Style == 0 && NuvroEngine::Object::op_Implicit(Overlay.Get()) && Duration > 0.0f)
    {
        // A new vector rather than one with its y overwritten: the compiler passes the
        // patched one through memory and its load then waits on the two stores.
        const NuvroEngine::Vector3 position = Overlay->localPosition();
        // Slides from 0 at full time down to -kSlideDistance at zero. With a Duration of 4 and 3
        // left, y is 0.75 - 1 = -0.25 of the distance. Only y is replaced, so x and depth keep
        // their values.
        const float y = kSlideDistance * (TimeLeft / Duration) - kSlideDistance;
        Overlay->set_localPosition(NuvroEngine::Vector3{position.x, y, position.z});
    }
    if (TimeLeft > 0.0f)
        return;
    // Passes the time on both sides of zero, such as 0.01 before and -0.02 after a step of 0.03.
    // OnDeactivate stops the routine kept in SeedRoutine.
    ExpireFrom(TimeLeft, before, SeedRoutine);
}

// Undoes OnApply: stops the routine, opens the bar, removes the pair from the list, then puts the
// icon back or lets the overlay fall. It also copes with a seal that never got a bar and with a
// bar or side destroyed in the meantime.
void AbilitySealEffect::OnDeactivate()
{
    StopRoutine(SeedRoutine);
    if (IsLiveBar(Bar))
    {
        const ScriptRuntime::Ref<Game::Battle::BattleFigure> figure = NuvroEngine::Object::op_Implicit(Side.Get()) ? Side->Figure() : nullptr;
        // The bar is opened only if the figure now on the side has no running status of its own on
        // it.
        const bool lockedByFigure = NuvroEngine::Object::op_Implicit(figure.Get()) && IsBarLockedOnFigure(figure->Stats(), Bar);
        if (!lockedByFigure)
            Bar->SetUsable(true);
    }
    SealedList& sealed = Sealed();
    for (auto entry = sealed.begin(); entry != sealed.end(); ++entry)
        if (entry->second.Get() == this)
        {
            // Erasing invalidates the iterator, so the loop must stop here; a seal adds only one
            // pair per application.
            sealed.erase(entry);
            break;
        }
    if (Style == 1)
        RestoreIcon();
    if (Style != 0 || !NuvroEngine::Object::op_Implicit(Overlay.Get()))
        return;
    // The animation runs on after this method, so its callback holds its own copy of the
    // reference. The member is cleared, which keeps this seal from moving the overlay again.
    const ScriptRuntime::Ref<NuvroEngine::Transform> overlay = Overlay;
    Overlay = nullptr;
    // Detached first, so the falling piece no longer moves with the bar or its touch item.
    overlay->SetParent(nullptr);
    // Relative and speed-based: the overlay drops kFallDistance from where it is, and kFallSpeed
    // is a speed, not a duration.
    Tweening::Move(overlay, NuvroEngine::Vector3{0.0f, -kFallDistance, 0.0f}, kFallSpeed)
        ->SetRelative(true)
        .SetSpeedBased(true)
        .SetEase(Tween::Ease::kInSine)
        .OnComplete([overlay] {
            // The overlay may have been destroyed while it fell.
            if (!NuvroEngine::Object::op_Implicit(overlay.Get()))
                return;
            if (ScriptRuntime::Ref<NuvroEngine::Animator> animator = overlay->gameObject()->GetComponentInChildren<NuvroEngine::Animator>();
                NuvroEngine::Object::op_Implicit(animator.Get()))
                animator->Play(System::String::New(kBreakState), 0, 0.0f);
            // Goes back to the pool it was spawned from, with or without an animator; the delay
            // leaves the break animation time to be seen.
            Game::Core::ObjectPool::ReleaseAfter(overlay->gameObject(), kReleaseDelay);
        });
}

namespace
{
// The resolution reads a side's mark extras through the marks.
const bool s_MarkExtraSourceInstalled =
    (AbilityBehaviour::SetMarkExtraSource([](const AbilityBehaviour::ActionsRef& side, const AbilityBehaviour::DefinitionRef& ability) {
         return AbilityMarkEffect::FindMarkExtra(side, ability);
     }),
     true);

// The status effect manager's look-ups by class: a figure's bar status on a slot, a seal
// (or lock) of a side's slot, and a side's mark of a definition with the extra it adds.
const bool s_ManagerLookupsInstalled = (Game::Abilities::StatusEffectManager::InstallClassLookups({
                                            [](const Game::Abilities::StatusEffect& effect, const ScriptRuntime::Object* slot) {
                                                // The cast gives null for a status of another class,
                                                // so the manager can run this test over a mixed
                                                // list.
                                                const auto* status = dynamic_cast<const AbilityBarStatusEffect*>(&effect);
                                                return status != nullptr && status->m_AbilityBar.Get() == slot;
                                            },
                                            [](const Game::Abilities::StatusEffect& effect, const ScriptRuntime::Object* slot) {
                                                const auto* seal = dynamic_cast<const AbilitySealEffect*>(&effect);
                                                return seal != nullptr && seal->Bar.Get() == slot;
                                            },
                                            [](const Game::Abilities::StatusEffect& effect, const ScriptRuntime::Object* definition) {
                                                // Matches the same definition object, not an equal
                                                // id. A mark that has ended has no definition left
                                                // and so matches none.
                                                const auto* mark = dynamic_cast<const AbilityMarkEffect*>(&effect);
                                                return mark != nullptr && mark->MarkedAbility.Get() == definition;
                                            },
                                            [](const Game::Abilities::StatusEffect& effect) -> ScriptRuntime::Ref<ScriptRuntime::Object> {
                                                const auto* mark = dynamic_cast<const AbilityMarkEffect*>(&effect);
                                                return mark != nullptr ? ScriptRuntime::Ref<ScriptRuntime::Object>(mark->GetMarkExtra()) : nullptr;
                                            },
                                        }),
                                        true);

AbilityMarkRegistry s_MarkRegistry;
} // namespace

// Returns the registry of the running battle. When the battle manager is a different one than last
// time, or none, counts and kind extras start empty again, so no mark carries over from one battle
// to the next.
AbilityMarkRegistry& AbilityMarkRegistry::Current()
{
    const Game::Battle::BattleManager* battle = Game::Battle::BattleManager::Instance().Get();
    if (battle != s_MarkRegistry.m_Battle)
    {
        s_MarkRegistry = AbilityMarkRegistry();
        // Set after the reset, which overwrote it; without this line each further call would empty
        // the registry again.
        s_MarkRegistry.m_Battle = battle;
    }
    return s_MarkRegistry;
}

void AbilityMarkRegistry::ResetStatics()
{
    s_MarkRegistry = AbilityMarkRegistry();
}

// Joins figure and ability, so the same ability is counted separately for each figure: a marker
// "A" and id 12 give "A:12". The colon keeps "1" with 12 apart from "11" with 2.
std::string AbilityMarkRegistry::KeyOf(const Stats& stats, const Game::Abilities::AbilityDefinition& ability)
{
    return FigureBattleTerms::Marker(stats) + ":" + std::to_string(ability.Id());
}

// The first mark of an ability creates its status effect; later ones raise the count and refresh
// the effect that exists. Nothing happens, not even the sound, when the side has no live figure
// with stats or the bar no ability.
void AbilityMarkRegistry::Mark(const ScriptRuntime::Ref<Game::Battle::ActionManager>& side, const BarRef& bar)
{
    if (side == nullptr || bar == nullptr || bar->Definition() == nullptr)
        return;
    const ScriptRuntime::Ref<Game::Battle::BattleFigure>& figure = side->Figure();
    if (!NuvroEngine::Object::op_Implicit(figure.Get()) || figure->Stats() == nullptr)
        return;
    const std::string key = KeyOf(*figure->Stats().Get(), *bar->Definition().Get());
    if (Knows(key))
    {
        ++m_Counts[key];
        // The count can be known while the side carries no running mark for it, so the search may
        // come back empty.
        if (ScriptRuntime::Ref<AbilityMarkEffect> mark = AbilityMarkEffect::FindMark(side, bar->Definition()))
            mark->Refresh();
    }
    else
    {
        // Counted before the effect is applied, because OnApply can call Refresh, which asks the
        // registry.
        m_Counts[key] = 1;
        ScriptRuntime::Ref<AbilityMarkEffect> mark = ScriptRuntime::New<AbilityMarkEffect>();
        mark->ctor(figure->Stats(), side, bar, nullptr);
        Game::Abilities::StatusEffectManager::Instance()->ApplyToBattler(side, ScriptRuntime::Ref<Game::Abilities::StatusEffect>(mark));
    }
    if (Game::Core::ISoundPlayer* sounds = Game::Core::ISoundPlayer::Instance())
    {
        Game::Core::SoundPlayRequest request;
        request.name = kMarkSound;
        sounds->Play(request);
    }
}

// Answers 0 or 1 and not the count itself: an ability marked three times gives 1, an unknown one
// 0.
int32_t AbilityMarkRegistry::IsMarked(const ScriptRuntime::Ref<Stats>& stats, const ScriptRuntime::Ref<Game::Abilities::AbilityDefinition>& ability) const
{
    if (stats == nullptr || ability == nullptr)
        return 0;
    const auto found = m_Counts.find(KeyOf(*stats.Get(), *ability.Get()));
    return found == m_Counts.end() ? 0 : std::clamp(found->second, 0, 1);
}

// Removes the whole entry, however high the count, so one use clears repeated marks and the next
// Mark starts again with a new effect.
void AbilityMarkRegistry::Unmark(const ScriptRuntime::Ref<Stats>& user, const BarRef& bar)
{
    if (user == nullptr || bar == nullptr || bar->Definition() == nullptr)
        return;
    m_Counts.erase(KeyOf(*user.Get(), *bar->Definition().Get()));
}

// Subscribes to the side and to the player data already here, while the figure change is added in
// OnApply; OnEnded has to remove all of them. Side and player data may both be absent.
void AbilityMarkEffect::ctor(ScriptRuntime::Ref<Stats> targetStats, ScriptRuntime::Ref<Game::Battle::ActionManager> side,
                             ScriptRuntime::Ref<Game::Abilities::AbilityBar> bar, ScriptRuntime::Ref<ScriptRuntime::Object> owner)
{
    StatusEffect::ctor(std::move(owner));
    TargetStats = std::move(targetStats);
    Side = std::move(side);
    Bar = std::move(bar);
    // Taken from the bar once, so the mark stays with this ability even if the bar later gets
    // another.
    MarkedAbility = Bar != nullptr ? Bar->Definition() : nullptr;
    Active = true;
    IsCurrent = false;
    if (Side != nullptr)
    {
        Side->add_AbilityExecuting(Game::Battle::ActionManager::AbilityEvent::Handler(this, &AbilityMarkEffect::OnAbilityStarted));
        Side->add_AbilityExecuted(Game::Battle::ActionManager::AbilityEvent::Handler(this, &AbilityMarkEffect::OnAbilityFinished));
    }
    if (ScriptRuntime::Ref<Game::Figures::PlayerData> player = Game::Figures::PlayerData::Instance())
    {
        player->add_Changed(Game::Figures::PlayerData::ChangeHandler(this, &AbilityMarkEffect::Refresh));
        player->add_EquippedItemsChanged(Game::Figures::PlayerData::EquippedItemsChangedHandler(this, &AbilityMarkEffect::Refresh));
    }
}

void AbilityMarkEffect::OnApply()
{
    Battle = Game::Battle::BattleManager::Instance();
    if (Side == nullptr)
        return;
    Side->add_FigureChanged(Game::Battle::BattleEvent<>::Handler(this, &AbilityMarkEffect::OnFigureChanged));
    // Whether the figure is the current one is known from the start.
    const ScriptRuntime::Ref<Game::Battle::BattleFigure>& figure = Side->Figure();
    // The mark belongs to one figure's stats, not to the side, so the marker appears at once only
    // if that figure is the one in play.
    IsCurrent = NuvroEngine::Object::op_Implicit(figure.Get()) && figure->Stats().Get() == TargetStats.Get();
    if (IsCurrent)
        ShowMarker(true);
    // Refreshes only if the side has a marker for the ability.
    if (MarkedAbility != nullptr && Side->FindMarker(MarkedAbility) != nullptr)
        Refresh();
}

void AbilityMarkEffect::ShowMarker(bool shown)
{
    if (NuvroEngine::Object::op_Implicit(Bar.Get()) && NuvroEngine::Object::op_Implicit(Bar->m_EqualMarker.Get()))
        Bar->m_EqualMarker->SetActive(shown);
}

// Hides the marker when another figure steps in and shows it again when the marked one returns;
// the mark itself stays in force throughout. While the side has no usable figure, the last state
// is kept.
void AbilityMarkEffect::OnFigureChanged()
{
    if (!NuvroEngine::Object::op_Implicit(Side.Get()))
        return;
    const ScriptRuntime::Ref<Game::Battle::BattleFigure>& figure = Side->Figure();
    if (!NuvroEngine::Object::op_Implicit(figure.Get()) || figure->Stats() == nullptr)
        return;
    if (figure->Stats().Get() == TargetStats.Get())
    {
        IsCurrent = true;
        ShowMarker(true);
        Refresh();
    }
    else
    {
        IsCurrent = false;
        ShowMarker(false);
    }
}

// Also the handler for changes to the player data and equipped items. For the current figure it
// replays the mark clip on the bar's lowered arrow, for another it hides the marker; in both cases
// the side then updates its marker states.
void AbilityMarkEffect::Refresh()
{
    if (IsCurrent)
    {
        AbilityMarkRegistry::Current().IsMarked(TargetStats, MarkedAbility);
        if (NuvroEngine::Object::op_Implicit(Bar.Get()) && NuvroEngine::Object::op_Implicit(Bar->m_LoweredArrow.Get()))
            if (ScriptRuntime::Ref<Game::Core::SpriteAnimationPlayer> player = Bar->m_LoweredArrow->GetComponent<Game::Core::SpriteAnimationPlayer>();
                NuvroEngine::Object::op_Implicit(player.Get()))
                player->Play(kMarkClip);
    }
    else
        ShowMarker(false);
    if (NuvroEngine::Object::op_Implicit(Side.Get()))
        Side->RefreshMarkerStates();
}

// Looks up the extra by the kind of the marked ability, so abilities of one kind share it. The
// first matching entry counts, and a kind without one gives null.
ScriptRuntime::Ref<Game::Abilities::AbilityExtra> AbilityMarkEffect::GetMarkExtra() const
{
    if (MarkedAbility == nullptr)
        return nullptr;
    for (const auto& [kind, extra] : AbilityMarkRegistry::Current().KindExtras)
        if (kind == MarkedAbility->Kind())
            return extra;
    return nullptr;
}

ScriptRuntime::Ref<AbilityMarkEffect> AbilityMarkEffect::FindMark(const ScriptRuntime::Ref<Game::Battle::ActionManager>& side,
                                                                  const ScriptRuntime::Ref<Game::Abilities::AbilityDefinition>& definition)
{
    if (side == nullptr || definition == nullptr)
        return nullptr;
    // Ended marks can still be in the side's list; skipping them lets a newly applied mark be
    // found.
    for (const ScriptRuntime::Ref<Game::Abilities::StatusEffect>& effect : *side->StatusEffects().Get())
        if (auto* mark = dynamic_cast<AbilityMarkEffect*>(effect.Get()); mark != nullptr && !mark->IsEnded && mark->MarkedAbility.Get() == definition.Get())
            return ScriptRuntime::Ref<AbilityMarkEffect>(mark);
    return nullptr;
}

ScriptRuntime::Ref<Game::Abilities::AbilityExtra> AbilityMarkEffect::FindMarkExtra(const ScriptRuntime::Ref<Game::Battle::ActionManager>& side,
                                                                                  const ScriptRuntime::Ref<Game::Abilities::AbilityDefinition>& definition)
{
    const ScriptRuntime::Ref<AbilityMarkEffect> mark = FindMark(side, definition);
    return mark != nullptr ? mark->GetMarkExtra() : nullptr;
}

// The mark is used up when its side starts the ability, not when the ability finishes. Compared by
// id, so another definition object with the same id counts as well, and events of the other side
// are ignored.
void AbilityMarkEffect::OnAbilityStarted(ScriptRuntime::Ref<Game::Battle::ActionManager> side, ScriptRuntime::Ref<Stats> user,
                                         ScriptRuntime::Ref<Game::Abilities::AbilityDefinition> ability)
{
    if (!Active || !NuvroEngine::Object::op_Implicit(Side.Get()) || side.Get() != Side.Get() || ability == nullptr || MarkedAbility == nullptr ||
        ability->Id() != MarkedAbility->Id())
        return;
    // Has to come before End: Unmark builds its key from the bar's ability, and OnEnded clears
    // Bar.
    AbilityMarkRegistry::Current().Unmark(user, Bar);
    End();
}

// Takes back each subscription from ctor and OnApply, so that no event reaches an ended mark, and
// then lets go of everything it refers to.
void AbilityMarkEffect::OnEnded()
{
    if (NuvroEngine::Object::op_Implicit(Side.Get()))
    {
        // Handlers are removed by building them again from the same object and method, so these
        // pairs must match the ones that were added.
        Side->remove_AbilityExecuting(Game::Battle::ActionManager::AbilityEvent::Handler(this, &AbilityMarkEffect::OnAbilityStarted));
        Side->remove_AbilityExecuted(Game::Battle::ActionManager::AbilityEvent::Handler(this, &AbilityMarkEffect::OnAbilityFinished));
        Side->remove_FigureChanged(Game::Battle::BattleEvent<>::Handler(this, &AbilityMarkEffect::OnFigureChanged));
        Side->RefreshMarkerStates();
    }
    if (ScriptRuntime::Ref<Game::Figures::PlayerData> player = Game::Figures::PlayerData::Instance())
    {
        player->remove_Changed(Game::Figures::PlayerData::ChangeHandler(this, &AbilityMarkEffect::Refresh));
        player->remove_EquippedItemsChanged(Game::Figures::PlayerData::EquippedItemsChangedHandler(this, &AbilityMarkEffect::Refresh));
    }
    // Must run before Bar is cleared, or the marker would stay visible on the bar.
    ShowMarker(false);
    TargetStats = nullptr;
    Side = nullptr;
    Battle = nullptr;
    MarkedAbility = nullptr;
    Bar = nullptr;
    // Makes OnAbilityStarted return at once, should a call still arrive.
    Active = false;
}

void AbilitySwapConditions::ResetStatics()
{
    s_SwapConditions = nullptr;
}
} // namespace Game::AbilityEffects

NUVRO_SCRIPT_CLASS(Game::AbilityEffects::AbilityBarStatusEffect, Game::Abilities::StatusEffect, "Game.AbilityEffects.dll", "Game.AbilityEffects", "AbilityBarStatusEffect")
{
    // Scripts see the quoted name, which differs from the member's: m_Definition is "definition"
    // to them.
    c.Field("definition", &Game::AbilityEffects::AbilityBarStatusEffect::m_Definition);
    c.Field("abilityBar", &Game::AbilityEffects::AbilityBarStatusEffect::m_AbilityBar);
}

NUVRO_SCRIPT_CLASS(Game::AbilityEffects::AbilitySwapConditions, ScriptRuntime::Object, "Game.AbilityEffects.dll", "Game.AbilityEffects", "AbilitySwapConditions")
{
    c.Method("AcceptAny", &Game::AbilityEffects::AbilitySwapConditions::AcceptAny);
}

NUVRO_SCRIPT_CLASS(Game::AbilityEffects::AbilitySealEffect, Game::Abilities::StatusEffect, "Game.AbilityEffects.dll", "Game.AbilityEffects", "AbilitySealEffect")
{
    using Game::AbilityEffects::AbilitySealEffect;
    // The seal's whole state is registered, including what OnApply fills in later, such as Bar and
    // Overlay.
    c.Field("Side", &AbilitySealEffect::Side);
    c.Field("Style", &AbilitySealEffect::Style);
    c.Field("Duration", &AbilitySealEffect::Duration);
    c.Field("TimeLeft", &AbilitySealEffect::TimeLeft);
    c.Field("Bar", &AbilitySealEffect::Bar);
    c.Field("Overlay", &AbilitySealEffect::Overlay);
    c.Field("SeedRoutine", &AbilitySealEffect::SeedRoutine);
    c.Method("get_Bar", &AbilitySealEffect::get_Bar);
}

NUVRO_SCRIPT_CLASS(Game::AbilityEffects::AbilityMarkEffect, Game::Abilities::StatusEffect, "Game.AbilityEffects.dll", "Game.AbilityEffects", "AbilityMarkEffect")
{
    using Game::AbilityEffects::AbilityMarkEffect;
    c.Field("TargetStats", &AbilityMarkEffect::TargetStats);
    c.Field("Side", &AbilityMarkEffect::Side);
    c.Field("Battle", &AbilityMarkEffect::Battle);
    c.Field("MarkedAbility", &AbilityMarkEffect::MarkedAbility);
    c.Field("Bar", &AbilityMarkEffect::Bar);
    c.Field("IsCurrent", &AbilityMarkEffect::IsCurrent);
    c.Field("Active", &AbilityMarkEffect::Active);
    // Refresh and the two handlers below are callable by name from scripts as well as through the
    // events.
    c.Method("Refresh", &AbilityMarkEffect::Refresh);
    c.Method("GetMarkExtra", &AbilityMarkEffect::GetMarkExtra);
    c.Method("OnAbilityStarted", &AbilityMarkEffect::OnAbilityStarted);
    c.Method("OnFigureChanged", &AbilityMarkEffect::OnFigureChanged);
}
