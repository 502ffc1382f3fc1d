#pragma once
// The swap lesson of a battle: the first side's roster takes no touches until the battle
// runs, the app's state and the opponent are held until the side's meter reaches a share,
// then time stops, the side's markers ignore taps and an arrow and a text prompt the
// player to open the roster. Once it is open the active figure's cards are shut, a tap hint
// shows on the first fully shown card of another figure, and the player's pick (or any
// swap of the active figure) leads on. After the swap's pause a text at the meter's end
// waits for a tap; then time runs, the app's state comes back and the drop chances are read
// again. A stopped lesson puts back what it changed.

#include <cstdint>

#include "Game/Battle/BattleManager.h"
#include "Game/Battle/RosterCard.h"
#include "Game/Battle/TeamRoster.h"
#include "Game/Figures/FigureInstance.h"
#include "Game/Story/Tutorial/BattleLessonChanges.h"
#include "Game/Story/Tutorial/TutorialCallout.h"
#include "Game/Story/Tutorial/TutorialGestureHint.h"
#include "Game/Story/Tutorial/TutorialStep.h"

namespace Game::Story
{
class SwapLesson : public TutorialStep
{
public:
    static constexpr const char* kPartKey = "SwapLesson";
    static constexpr const char* kSwapTextKey = "SwapPrompt";
    static constexpr const char* kMeterTextKey = "SwapMeterPrompt";
    // The lesson waits for this share of the first side's meter.
    static constexpr float kMeterShare = 0.15f;
    static constexpr NuvroEngine::Vector3 kArrowOffset{0, 20, 0};
    static constexpr NuvroEngine::Vector3 kSwapLabelOffset{20, 20, 0};
    static constexpr NuvroEngine::Vector3 kMeterLabelOffset{0, 10, 0};
    // Unscaled seconds between shutting the active figure's cards and the tap hint.
    static constexpr float kCardsShutSeconds = 0.25f;

    void ctor();
    // A battle manager exists.
    bool CanStart() override;
    ScriptRuntime::IEnumerator RunPart(int32_t index) override;
    void OnFinished() override {}
    void OnCancelled() override;

    // The first card of a figure other than the one shown whose opacity rounds, halves to
    // even, to full; none when every other card is faded.
    static ScriptRuntime::Ref<Game::Battle::RosterCard> TapTarget(const ScriptRuntime::Ref<Game::Battle::TeamRoster>& roster,
                                                                   const ScriptRuntime::Ref<Game::Figures::FigureStats>& shown);

    void OnRosterOpened();
    void OnSwapPicked(ScriptRuntime::Ref<Game::Figures::FigureStats> record);

    ScriptRuntime::Ref<Game::Battle::BattleManager> Battle;
    ScriptRuntime::Ref<Game::Battle::TeamRoster> Roster;
    ScriptRuntime::Ref<Game::Figures::FigureStats> StartStats;
    // The active figure's record when time stopped, against which a swap is told.
    ScriptRuntime::Ref<Game::Figures::FigureStats> Compared;
    ScriptRuntime::Ref<TutorialGestureHint> Hint;
    ScriptRuntime::Ref<TutorialLabel> Label;
    bool Tapped;
    BattleLessonChanges Changes;
    // What else the run has changed and not yet put back.
    bool m_RosterInputOff;
    bool m_MarkerTapsIgnored;
    bool m_ListeningOpen;
    bool m_ListeningPick;

private:
    void SetRosterInput(bool on);
    void IgnoreMarkerTaps(bool ignore);
    void ListenOpen(bool listen);
    void ListenPick(bool listen);
    void SetCardButtons(bool enabled, const ScriptRuntime::Ref<Game::Figures::FigureStats>& only);
    void ReleaseWidgets();
    ScriptRuntime::Ref<Game::Figures::FigureStats> ActiveRecord() const;
};
} // namespace Game::Story
