#pragma once
// The lesson that keeps an early battle gentle: its only part installs handlers that last
// the battle and ends at once. The player's active figure, and every figure that enters
// the field afterwards (either side), cannot be knocked out: a hit that would reach its
// health, or any hit while it is at a fifth of its health or less, does no damage. While
// the player's last standing figure is in that danger the opponent stops deciding. Coin
// drops always fall. The battle's result removes every handler from every figure that got
// one, since the records outlive the battle.

#include <cstdint>

#include "Game/Battle/BattleManager.h"
#include "Game/Figures/DamageInfo.h"
#include "Game/Figures/FigureInstance.h"
#include "Game/Story/Tutorial/TutorialStep.h"

namespace Game::Story
{
class BattleGuardLesson;

// The handlers one guarded figure carries, bound to the figure so that its change event,
// which names no figure, still tells the lesson whose health changed.
class GuardedFigure : public ScriptRuntime::Object
{
public:
    void ctor(ScriptRuntime::Ref<BattleGuardLesson> lesson, ScriptRuntime::Ref<Game::Figures::FigureStats> record);
    void OnDamageIncoming(ScriptRuntime::Ref<Game::Battle::DamageInfo> info);
    void OnChanged();

    ScriptRuntime::Ref<BattleGuardLesson> Lesson;
    ScriptRuntime::Ref<Game::Figures::FigureStats> Record;
};

class BattleGuardLesson : public TutorialStep
{
public:
    using RecordRef = ScriptRuntime::Ref<Game::Figures::FigureStats>;

    static constexpr const char* kPartKey = "BattleGuard";

    void ctor();

    bool CanStart() override;
    ScriptRuntime::IEnumerator RunPart(int32_t index) override;
    void OnFinished() override {}

    // Guards the figure: its incoming hits are filtered and its changes checked; a figure
    // already guarded is not guarded twice.
    void OnFigurePlaced(RecordRef record);
    void OnFigureRemoved(RecordRef record);
    // The opponent stops deciding while exactly one figure of the first team stands and
    // the changed figure is in danger; any other change lets it decide again.
    void CheckLastFigure(RecordRef record);
    // Every handler goes: the battle's and those of every figure guarded.
    void OnBattleEnded();
    int32_t GuardedCount() const { return Guarded != nullptr ? Guarded->Count() : 0; }

    using GuardList = System::Collections::Generic::List<ScriptRuntime::Ref<GuardedFigure>>;
    ScriptRuntime::Ref<Game::Battle::BattleManager> Battle;
    ScriptRuntime::Ref<GuardList> Guarded;

private:
    static void Unguard(const ScriptRuntime::Ref<GuardedFigure>& guard);
    int32_t IndexOf(const RecordRef& record);
};
} // namespace Game::Story
