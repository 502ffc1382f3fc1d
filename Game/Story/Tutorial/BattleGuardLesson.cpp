/*
 * Ties a running battle's events to one guard per figure and unties them when the result is
 * published. RunPart waits for the battle, subscribes the lesson to figures entering and leaving,
 * and passes the figure already on the field through the same entry handler. A guard sends its
 * record's incoming damage to BattleLessonPoints::ShieldHit and its changes back to
 * CheckLastFigure, which switches the opponent's decisions. The Guarded list keeps a record from
 * being guarded twice and holds the guards whose handlers must later be removed.
 */
#include "Game/Story/Tutorial/BattleGuardLesson.h"

#include "Game/Battle/DropSpawner.h"
#include "Game/Battle/Players/BattlePlayer.h"
#include "Game/Story/Tutorial/BattleLessonChanges.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::Story
{
using Game::Battle::BattleManager;
using Game::Battle::DamageInfo;
using Game::Figures::FigureStats;
using ScriptRuntime::Ref;

void GuardedFigure::ctor(Ref<BattleGuardLesson> lesson, Ref<FigureStats> record)
{
    Lesson = std::move(lesson);
    Record = std::move(record);
}

void GuardedFigure::OnDamageIncoming(Ref<DamageInfo> info)
{
    if (info != nullptr && Record != nullptr)
        BattleLessonPoints::ShieldHit(*info, *Record);
}

void GuardedFigure::OnChanged()
{
    // Unguard clears Lesson, so a change that still reaches a removed guard does nothing.
    if (Lesson != nullptr)
        Lesson->CheckLastFigure(Record);
}

void BattleGuardLesson::ctor()
{
    TutorialStep::ctor();
    // There is a single part, which is why RunPart ignores its index.
    Parts = ScriptRuntime::NewArray<Ref<TutorialStepPart>>(1);
    (*Parts)[0] = ScriptRuntime::New<TutorialStepPart>(System::String::New(kPartKey));
    Guarded = ScriptRuntime::New<GuardList>();
}

int32_t BattleGuardLesson::IndexOf(const RecordRef& record)
{
    for (int32_t i = 0; i < Guarded->Count(); ++i)
        if ((*Guarded)[i]->Record == record)
            return i;
    return -1;
}

bool BattleGuardLesson::CanStart()
{
    return BattleManager::Instance() != nullptr;
}

ScriptRuntime::IEnumerator BattleGuardLesson::RunPart(int32_t)
{
    Battle = BattleManager::Instance();
    if (Battle == nullptr)
        co_return;
    if (NuvroEngine::Object::op_Implicit(Battle->m_ButtonRow.Get()))
        Battle->m_ButtonRow->SetFirstShown(false);
    // Both conditions are read again each frame, so a battle that has started but is paused keeps
    // the part waiting.
    while (!(Battle->IsInProgress() && !Battle->IsPaused()))
        co_yield nullptr;
    // Subscribed only after the wait, so the first side's active figure, already on the field, is
    // handed in below. The second side's is not, and gets a guard only when it enters again.
    Battle->add_FigureLeft(BattleManager::RecordEvent::Handler(this, &BattleGuardLesson::OnFigureRemoved));
    Battle->add_FigureEntered(BattleManager::RecordEvent::Handler(this, &BattleGuardLesson::OnFigurePlaced));
    if (Battle->FirstFigure() != nullptr)
        OnFigurePlaced(Battle->FirstFigure()->Stats());
    Game::Battle::DropSpawner::Instance()->set_CoinChance(1.0f);
    // The coroutine ends here while the handlers stay on; this one is what takes them off.
    Battle->add_ResultPublished(Game::Battle::BattleEvent<>::Handler(this, &BattleGuardLesson::OnBattleEnded));
}

void BattleGuardLesson::OnFigurePlaced(RecordRef record)
{
    if (record == nullptr)
        return;
    if (IndexOf(record) >= 0)
        return;
    Ref<GuardedFigure> guard = ScriptRuntime::New<GuardedFigure>(Ref<BattleGuardLesson>(this), record);
    // The handlers are bound to the guard, so removing them later takes this same object; the list
    // keeps it for that.
    record->add_DamageIncoming(FigureStats::DamageHandler(guard, &GuardedFigure::OnDamageIncoming));
    record->add_Changed(FigureStats::ChangedHandler(guard, &GuardedFigure::OnChanged));
    Guarded->Add(guard);
}

void BattleGuardLesson::OnFigureRemoved(RecordRef record)
{
    const int32_t index = IndexOf(record);
    // A figure that was never guarded can leave too, such as the second side's first one.
    if (index < 0)
        return;
    Ref<GuardedFigure> guard = (*Guarded)[index];
    Guarded->RemoveAt(index);
    Unguard(guard);
}

void BattleGuardLesson::Unguard(const Ref<GuardedFigure>& guard)
{
    guard->Record->remove_DamageIncoming(FigureStats::DamageHandler(guard, &GuardedFigure::OnDamageIncoming));
    guard->Record->remove_Changed(FigureStats::ChangedHandler(guard, &GuardedFigure::OnChanged));
    // The lesson's list and the guard refer to each other; this drops the guard's side.
    guard->Lesson = nullptr;
}

void BattleGuardLesson::CheckLastFigure(RecordRef record)
{
    if (Battle == nullptr || Battle->SecondSideActions() == nullptr || record == nullptr)
        return;
    Ref<Game::Battle::BattlePlayer> opponent = Battle->SecondSideActions()->GetComponent<Game::Battle::BattlePlayer>();
    if (opponent == nullptr)
        return;
    // With one figure standing at 20 of 100 health the opponent is held, as exactly a fifth counts
    // as danger; at 15 with two standing it goes on deciding.
    const bool lastInDanger = Battle->CountFirstTeamAlive() == 1 && record->HealthRatio() <= BattleLessonPoints::kDangerFraction;
    opponent->set_DecisionsEnabled(!lastInDanger);
}

void BattleGuardLesson::OnBattleEnded()
{
    // Battle is still null if the part never ran. A repeated call finds the list empty and has no
    // guard left to undo.
    if (Battle != nullptr)
    {
        Battle->remove_ResultPublished(Game::Battle::BattleEvent<>::Handler(this, &BattleGuardLesson::OnBattleEnded));
        Battle->remove_FigureLeft(BattleManager::RecordEvent::Handler(this, &BattleGuardLesson::OnFigureRemoved));
        Battle->remove_FigureEntered(BattleManager::RecordEvent::Handler(this, &BattleGuardLesson::OnFigurePlaced));
    }
    while (Guarded->Count() > 0)
    {
        Ref<GuardedFigure> guard = (*Guarded)[Guarded->Count() - 1];
        Guarded->RemoveAt(Guarded->Count() - 1);
        Unguard(guard);
    }
}
} // namespace Game::Story

NUVRO_SCRIPT_CLASS(Game::Story::GuardedFigure, ScriptRuntime::Object, "Game.Story.dll", "Game.Story", "GuardedFigure")
{
    using Game::Story::GuardedFigure;
    c.Field("Lesson", &GuardedFigure::Lesson);
    c.Field("Record", &GuardedFigure::Record);
    c.Method("OnDamageIncoming", &GuardedFigure::OnDamageIncoming);
    c.Method("OnChanged", &GuardedFigure::OnChanged);
}

NUVRO_SCRIPT_CLASS(Game::Story::BattleGuardLesson, Game::Story::TutorialStep, "Game.Story.dll", "Game.Story", "BattleGuardLesson")
{
    using Game::Story::BattleGuardLesson;
    c.Field("Battle", &BattleGuardLesson::Battle);
    c.Field("Guarded", &BattleGuardLesson::Guarded);
    // The overrides of TutorialStep are registered as virtual, the lesson's own methods are not.
    c.Method("CanStart", &BattleGuardLesson::CanStart).Virtual();
    c.Method("RunPart", &BattleGuardLesson::RunPart).Virtual();
    c.Method("OnFinished", &BattleGuardLesson::OnFinished).Virtual();
    c.Method("OnFigurePlaced", &BattleGuardLesson::OnFigurePlaced);
    c.Method("OnFigureRemoved", &BattleGuardLesson::OnFigureRemoved);
    c.Method("CheckLastFigure", &BattleGuardLesson::CheckLastFigure);
    c.Method("OnBattleEnded", &BattleGuardLesson::OnBattleEnded);
}
