/*
 * Turns the cues and named animation events of a running accessory effect into changes on the
 * field: pause, cameras, summoned figures, meter flash and effect release. The functions are
 * static and keep their state on the runner, so calls pair up through its fields. ExecuteCue sets
 * m_ControllerSwapped and EndCue consumes it; SummonTeamFigures fills m_SummonedFigures and
 * DismissTeamFigures walks it. OnVisualEvent is the entry for events sent by name, and slower work
 * goes on after the call in tweens and coroutines.
 */
#include "Game/AbilityEffects/AccessoryPresentation.h"

#include <cmath>

#include "Game/AbilityEffects/AbilityBehaviour.h"
#include "Game/AbilityEffects/PooledAura.h"

#include "Game/Core/Helpers/AnimatorHelper.h"
#include "Game/Core/Services/ObjectPool.h"
#include "Game/Core/Services/SoundPlayer.h"
#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "Game/Toolkits/Tween/TweenHost.h"
#include "Game/Toolkits/Tween/TweenShortcuts.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/ParticleSystemModule/ParticleSystemScripts.h"

namespace Game::AbilityEffects
{
using ScriptRuntime::Ref;
using Game::Battle::BattleManager;

namespace
{
using TeamEntry = Ref<Game::Figures::FigureStats>;

// Brings the side camera back to the visual once its focus is reached.
class AccessoryCameraReturn : public ScriptRuntime::Object
{
public:
    // The handler takes itself off the event on its first call, so one cue gives one camera move
    // however often the focus is reached later.
    void OnFocusReached()
    {
        if (NuvroEngine::Object::op_Implicit(view.Get()))
            view->remove_FocusReached(Game::Battle::BattleEvent<>::Handler(this, &AccessoryCameraReturn::OnFocusReached));
        // The event may come long after the cue began, so the view, the runner and its visual are
        // all tested again; with one of them gone the camera stays where it is.
        if (!NuvroEngine::Object::op_Implicit(view.Get()) || runner == nullptr || !NuvroEngine::Object::op_Implicit(runner->Visual().Get()))
            return;
        // The target is read once, here: the camera heads for the visual's present local position
        // and does not follow it afterwards.
        Tweening::LocalMove(view->transform(), runner->Visual()->transform()->localPosition(), AccessoryPresentation::kCameraReturnSeconds)
            ->SetEase(Tween::Ease::kLinear);
    }

    Ref<Game::Battle::AccessoryEffectRunner> runner;
    Ref<Game::Battle::BattleCamera> view;
};

// Cuts the folders first and the extension second, so a dot in a folder name does no harm:
// "a.b/Knight.prefab" gives "Knight". Only the last dot counts, so "Knight.v2.prefab" gives
// "Knight.v2".
std::string FileStem(const std::string& path)
{
    const size_t slash = path.find_last_of("/\\");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.find_last_of('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

// The entry itself must not be null. One without a definition or a name counts as a real
// team-mate.
bool IsPlaceholder(const TeamEntry& entry)
{
    return entry->Definition != nullptr && entry->Definition->Name != nullptr && entry->Definition->Name->ToUtf8() == AccessoryPresentation::kPlaceholderName;
}

NuvroEngine::Vector3 Sum(NuvroEngine::Vector3 a, NuvroEngine::Vector3 b)
{
    return NuvroEngine::Vector3{a.x + b.x, a.y + b.y, a.z + b.z};
}

NuvroEngine::Vector3 Negated(NuvroEngine::Vector3 v)
{
    return NuvroEngine::Vector3{-v.x, -v.y, -v.z};
}
} // namespace

// Null without a battle. The camera can also be missing or destroyed, so callers test the result
// before they use it.
Ref<Game::Battle::BattleCamera> AccessoryPresentation::OwnSideView(const Runner& runner)
{
    Ref<BattleManager> battle = BattleManager::Instance();
    if (battle == nullptr)
        return nullptr;
    return runner.IsFirstSide() ? battle->m_FirstCamera : battle->m_SecondCamera;
}

void AccessoryPresentation::ExecuteCue(Runner& runner, Game::Battle::AccessoryVisualCue& cue)
{
    Ref<BattleManager> battle = BattleManager::Instance();
    if (cue.PauseBattle && battle != nullptr && !battle->IsPaused())
        battle->Pause(true);
    if (cue.SwapController)
    {
        Ref<Game::Battle::BattleCamera> view = OwnSideView(runner);
        if (NuvroEngine::Object::op_Implicit(view.Get()) && view->m_Animator != nullptr)
        {
            // The controller goes in before the state is played, because an animator finds its
            // states in the controller it holds at that moment.
            view->m_Animator->set_runtimeAnimatorController(cue.Controller);
            if (cue.SideViewState != nullptr && !cue.SideViewState->ToUtf8().empty())
                view->PlayState(cue.SideViewState, false, 0.0f);
            Ref<AccessoryCameraReturn> back = ScriptRuntime::New<AccessoryCameraReturn>();
            back->runner = Ref<Runner>(&runner);
            back->view = view;
            view->add_FocusReached(Game::Battle::BattleEvent<>::Handler(back, &AccessoryCameraReturn::OnFocusReached));
            // Set only when a camera really was swapped, so EndCue does not touch the controller
            // after a cue that found no camera or animator.
            runner.m_ControllerSwapped = true;
        }
    }
    if (NuvroEngine::Object::op_Implicit(runner.Visual().Get()))
        runner.Visual()->ShowCue(Ref<Game::Battle::AccessoryVisualCue>(&cue), 0);
}

void AccessoryPresentation::EndCue(Runner& runner)
{
    Ref<BattleManager> battle = BattleManager::Instance();
    // A knock-out's sequence takes the paused battle over.
    if (battle != nullptr && battle->IsPaused() && !runner.m_KnockoutPending)
        battle->Resume();
    // Cleared at every cue end, so a pending knock-out holds back one resume only.
    runner.m_KnockoutPending = false;
    if (!runner.m_ControllerSwapped)
        return;
    // Cleared ahead of the battle checks, so the swap counts as settled even when the battle is
    // gone or over and nothing is put back.
    runner.m_ControllerSwapped = false;
    if (battle == nullptr || battle->IsOver())
        return;
    Ref<Game::Battle::BattleCamera> view = OwnSideView(runner);
    // No controller was saved at the swap; it is taken from the figure that is active now, which
    // also fits when the figure changed during the cue.
    const FigureRef& own = runner.IsFirstSide() ? battle->FirstFigure() : battle->SecondFigure();
    if (NuvroEngine::Object::op_Implicit(view.Get()) && view->m_Animator != nullptr && NuvroEngine::Object::op_Implicit(own.Get()) &&
        own->m_Animator != nullptr)
        view->m_Animator->set_runtimeAnimatorController(own->m_Animator->runtimeAnimatorController());
}

void AccessoryPresentation::OnVisualEvent(Runner& runner, const std::string& name)
{
    Ref<BattleManager> battle = BattleManager::Instance();
    const Ref<Game::Battle::AccessoryVisual>& visual = runner.Visual();
    const bool hasVisual = NuvroEngine::Object::op_Implicit(visual.Get());
    if (name == kPlaceEvent)
    {
        if (!hasVisual || runner.Manager() == nullptr || !NuvroEngine::Object::op_Implicit(runner.Manager()->Figure().Get()))
            return;
        // A tween still running on the visual would overwrite the position set below at its next
        // step. The camera's tweens, such as the return move from OnFocusReached, are stopped
        // along with it.
        Tweening::TweenHost::Manager().Kill(visual->transform().Get());
        if (Ref<Game::Battle::BattleCamera> view = OwnSideView(runner); NuvroEngine::Object::op_Implicit(view.Get()))
            Tweening::TweenHost::Manager().Kill(view->transform().Get());
        const FigureRef& figure = runner.Manager()->Figure();
        // Both the anchor and the fallback are world positions, matching set_position below. An
        // anchor at (2, 1, 0) with an offset of (0.5, 0, 0) puts the visual at (2.5, 1, 0).
        const NuvroEngine::Vector3 anchor = figure->m_EffectAnchor != nullptr ? figure->m_EffectAnchor->position() : figure->transform()->position();
        Game::Battle::AccessoryDefinition* definition = runner.Definition();
        const NuvroEngine::Vector3 offset = definition == nullptr    ? NuvroEngine::Vector3{0, 0, 0}
                                            : runner.IsFirstSide() ? definition->VisualOffsetFirstSide
                                                                   : definition->VisualOffsetSecondSide;
        visual->transform()->set_position(Sum(anchor, offset));
    }
    else if (name == kDismissEvent)
    {
        DismissTeamFigures(runner);
    }
    else if (name == kResumeSoundEvent)
    {
        if (Ref<Game::Core::SoundPlayer> sounds = Game::Core::SoundPlayer::Instance(); sounds != nullptr)
            sounds->ResumeGroup(Runner::WarningSoundGroup());
    }
    else if (name == kSummonEvent)
    {
        // The summoned mates are those of the opposing side: a runner on the first side lines up
        // the second team beside the second figure.
        if (battle != nullptr)
            SummonTeamFigures(runner, runner.IsFirstSide() ? battle->SecondTeam() : battle->FirstTeam(),
                              runner.IsFirstSide() ? battle->SecondFigure() : battle->FirstFigure(), true);
    }
    else if (name == kSignalEvent)
    {
        runner.RaiseCue();
    }
    else if (name == kCueEndEvent)
    {
        EndCue(runner);
    }
    else if (name == kResetEvent)
    {
        // The visual returns to the world origin, the camera to the origin of its parent.
        if (hasVisual)
            visual->transform()->set_position(NuvroEngine::Vector3{0, 0, 0});
        if (Ref<Game::Battle::BattleCamera> view = OwnSideView(runner); NuvroEngine::Object::op_Implicit(view.Get()))
            view->transform()->set_localPosition(NuvroEngine::Vector3{0, 0, 0});
    }
}

void AccessoryPresentation::SummonTeamFigures(Runner& runner, const Game::Battle::BattleManager::TeamList& team, const FigureRef& figure, bool markSecond)
{
    if (runner.m_SummonedFigures == nullptr)
        runner.m_SummonedFigures = ScriptRuntime::New<Runner::FigureList>();
    // Emptied before the checks, so a call that returns early leaves DismissTeamFigures nothing to
    // work on.
    runner.m_SummonedFigures->Clear();
    Ref<BattleManager> battle = BattleManager::Instance();
    if (team == nullptr || battle == nullptr || !NuvroEngine::Object::op_Implicit(figure.Get()))
        return;
    const int32_t count = team->Count();
    int32_t start = -1;
    // The figure is found by the identity of its stats object, not by name, so two mates of the
    // same kind are not confused. If it is not in the team, nobody is summoned.
    for (int32_t i = 0; i < count; ++i)
        if ((*team.Get())[i].Get() == figure->Stats().Get())
            start = i;
    if (start < 0)
        return;
    const bool firstSide = runner.IsFirstSide();
    int32_t placed = 0;
    // Starting at step 1 leaves out the figure itself, and the modulo wraps round the end: with 3
    // entries and start 1 the order is 2, then 0.
    for (int32_t step = 1; step < count; ++step)
    {
        const TeamEntry& entry = (*team.Get())[(start + step) % count];
        if (entry == nullptr || entry->IsDefeated() || IsPlaceholder(entry))
            continue;
        // The model the battle gives the mate on its team's side: its costume's, and on the
        // second side the definition's own second-side model when it has one.
        const Ref<System::String> path = BattleManager::FigurePrefabPath(entry, team.Get() == battle->FirstTeam().Get());
        Ref<Game::Battle::BattleFigure> summoned =
            Game::Core::ObjectPool::SpawnByName<Game::Battle::BattleFigure>(System::String::New(FileStem(System::String::Utf8Of(path))), NuvroEngine::Vector3{0, 0, 0});
        if (summoned == nullptr)
            continue;
        summoned->transform()->set_localScale(figure->transform()->localScale());
        // The slot depends on the mates placed so far, so skipped entries leave no gap. The first
        // side takes near, then far, both negated; the second takes far, then near, as they are.
        // With a near offset of (1, 0, 0), the first mate on the first side stands 1 to the left
        // of the figure in local x.
        const NuvroEngine::Vector3 offset = firstSide ? Negated(placed == 0 ? battle->m_BenchOffsetNear : battle->m_BenchOffsetFar)
                                                      : (placed == 0 ? battle->m_BenchOffsetFar : battle->m_BenchOffsetNear);
        summoned->transform()->set_localPosition(Sum(figure->transform()->localPosition(), offset));
        // DismissTeamFigure reads these stats later to decide whether the leave state is played.
        summoned->SetStats(entry);
        if (summoned->m_Animator != nullptr)
            summoned->PlayState(System::String::New(kSummonedEntryState), false, 0.0f);
        // A summoned mate shares the figure's first material mark, or else wears the second.
        if (std::abs(AbilityBehaviour::EffectAmount(figure, AbilityBehaviour::kEffectAmountA) - 1.0f) < 1e-6f)
            AbilityBehaviour::SetEffectAmount(summoned, AbilityBehaviour::kEffectAmountA, 1.0f);
        else if (markSecond)
            AbilityBehaviour::SetEffectAmount(summoned, AbilityBehaviour::kEffectAmountB, 1.0f);
        runner.m_SummonedFigures->Add(summoned);
        ++placed;
    }
}

void AccessoryPresentation::DismissTeamFigures(Runner& runner)
{
    Ref<BattleManager> battle = BattleManager::Instance();
    // The battle hosts the coroutines, so it has to be active and enabled. Each figure gets its
    // own, and they leave side by side.
    if (runner.m_SummonedFigures == nullptr || battle == nullptr || !battle->isActiveAndEnabled())
        return;
    for (const FigureRef& figure : *runner.m_SummonedFigures.Get())
        if (NuvroEngine::Object::op_Implicit(figure.Get()))
            battle->StartCoroutine(DismissTeamFigure(figure));
}

// The figure is taken by value so that the coroutine keeps its own reference across the yields;
// one into the list could dangle once the list is cleared.
ScriptRuntime::IEnumerator AccessoryPresentation::DismissTeamFigure(FigureRef figure)
{
    // A defeated figure, or one without stats or animator, skips the leave state and is released
    // at once.
    if (figure->Stats() != nullptr && !figure->Stats()->IsDefeated() && figure->m_Animator != nullptr)
    {
        figure->PlayState(System::String::New(kSummonedLeaveState), false, 0.0f);
        // The animator changes state in its own update, so a reading taken right away could still
        // describe the old state, perhaps already finished.
        co_yield nullptr;
        co_yield nullptr;
        // A normalized time of 1 is one full pass of the state. The frame budget ends the wait if
        // that is never reached: 600 frames are 10 seconds at 60 frames a second.
        for (int32_t frame = 0; frame < kLeaveFrameBudget && NuvroEngine::Object::op_Implicit(figure.Get()) && figure->m_Animator != nullptr &&
                                figure->m_Animator->GetCurrentAnimatorStateInfo(0).normalizedTime() < 1.0f;
             ++frame)
            co_yield nullptr;
    }
    // The figure may have been destroyed during the wait, and then there is nothing to give back.
    if (!NuvroEngine::Object::op_Implicit(figure.Get()))
        co_return;
    // The stats are detached first, so the pooled figure does not hold on to this mate.
    figure->SetStats(nullptr);
    Game::Core::ObjectPool::Release(figure->gameObject());
}

Ref<NuvroEngine::GameObject> AccessoryPresentation::StartMeterFlash(Runner& runner, const Ref<Game::Battle::ActionManager>& meterSide, float gain,
                                                                    NuvroEngine::Color colour)
{
    (void)runner;
    // Written as a negated comparison so that a NaN gain is turned away as well.
    if (!(gain > 0.0f) || meterSide == nullptr || !NuvroEngine::Object::op_Implicit(meterSide->m_MeterBar.Get()))
        return nullptr;
    const Ref<Sprite2DToolkit::ProgressBarComponent>& meter = meterSide->m_MeterBar;
    Ref<NuvroEngine::GameObject> copy = NuvroEngine::Object::Instantiate(meter->gameObject());
    if (copy == nullptr)
        return nullptr;
    Ref<NuvroEngine::Transform> from = meter->transform();
    Ref<NuvroEngine::Transform> to = copy->transform();
    // With false the copy keeps its local values instead of its world placement; rotation and
    // scale are then matched to the meter under the same parent.
    to->SetParent(from->parent(), false);
    to->set_localRotation(from->localRotation());
    to->set_localScale(from->localScale());
    Ref<Sprite2DToolkit::ProgressBarComponent> bar = copy->GetComponent<Sprite2DToolkit::ProgressBarComponent>();
    if (bar == nullptr)
    {
        // Without a bar nothing would ever shrink or remove the copy, so it is destroyed here.
        NuvroEngine::Object::Destroy(copy.Get());
        return nullptr;
    }
    // The copy covers the gained share at the fill's end, just in front of it, and shrinks to
    // nothing; each step puts it back at the end of the fill, which may have moved.
    const auto place = [meter, bar, to] {
        // The tween calls this after the function has returned, when the meter or the copy may
        // already be gone. The references are captured by value for the same reason.
        if (!NuvroEngine::Object::op_Implicit(meter.Get()) || !NuvroEngine::Object::op_Implicit(to.Get()))
            return;
        const NuvroEngine::Vector3 at = meter->transform()->localPosition();
        // One unit of bar value counts as one unit of local x. With the meter at 60 and the copy
        // at 25 the copy starts at 35 and ends at 60; shrunk to 10 it starts at 50 and still ends
        // at 60.
        to->set_localPosition(NuvroEngine::Vector3{at.x + meter->Value() - bar->Value(), at.y, at.z - 0.1f});
    };
    // The gain is a share of the capacity: 0.25 of 100 gives a copy 25 long. The value has to be
    // set before place, which reads it back.
    bar->SetValue(meterSide->MeterCapacity() * gain);
    place();
    if (Ref<Sprite2DToolkit::SpriteComponent> sprite = copy->GetComponent<Sprite2DToolkit::SpriteComponent>(); sprite != nullptr)
        sprite->Sprite().SetColor(Sprite2D::Color{colour.r, colour.g, colour.b, colour.a});
    // Runs the copy's value from its present length down to 0, then destroys the object unless
    // something else has already done so.
    Tweening::TweenHost::Manager()
        .To<float>([bar] { return bar->Value(); },
                   [bar, place](float value) {
                       bar->SetValue(value);
                       place();
                   },
                   0.0f, kMeterFlashSeconds)
        ->OnComplete([copy] {
            if (NuvroEngine::Object::op_Implicit(copy.Get()))
                NuvroEngine::Object::Destroy(copy.Get());
        });
    // The object lives only as long as the flash, so a caller that keeps it has to test it before
    // later use.
    return copy;
}

void AccessoryPresentation::ReleaseEffectPrefab(Runner& runner)
{
    // The particles already out die out fast, and the emitter goes back to the pool as it
    // came, ready for its next use.
    Ref<NuvroEngine::GameObject> instance = runner.m_EffectInstance;
    // Emptied before the hand-over, so the runner no longer points at an instance that the pool
    // may give to another effect.
    runner.m_EffectInstance = nullptr;
    PooledAura::FadeAndReleaseOnBattle(std::move(instance));
}
} // namespace Game::AbilityEffects

NUVRO_SCRIPT_CLASS(Game::AbilityEffects::AccessoryCameraReturn, ScriptRuntime::Object, "Game.AbilityEffects.dll", "Game.AbilityEffects", "AccessoryCameraReturn")
{
    using Game::AbilityEffects::AccessoryCameraReturn;
    // The runtime knows the members by these strings, so a member renamed in the class keeps its
    // old name here until this is changed too.
    c.Field("runner", &AccessoryCameraReturn::runner);
    c.Field("view", &AccessoryCameraReturn::view);
    c.Method("OnFocusReached", &AccessoryCameraReturn::OnFocusReached);
}
