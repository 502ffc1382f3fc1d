#pragma once
// Test support: a listener for a team roster's events that writes one line per event to
// its log ("swap <uid>", "expanded", "collapsing", "collapsed", "collapse finished",
// "input on", "input off"), attached to every event of the roster given.

#include <string>
#include <vector>

#include "Game/Battle/TeamRoster.h"

namespace Game::Battle
{
class RecordingRosterEvents : public ScriptRuntime::Object
{
public:
    void OnSwapRequested(ScriptRuntime::Ref<Figures::FigureStats> record)
    {
        m_Log.push_back("swap " + (record == nullptr ? std::string("none") : std::to_string(record->Uid)));
    }
    // The battle's figures leaving and entering, for swaps: "left <uid>", "entered <uid>".
    void OnFigureLeft(ScriptRuntime::Ref<Figures::FigureStats> record) { m_Log.push_back("left " + std::to_string(record->Uid)); }
    void OnFigureEntered(ScriptRuntime::Ref<Figures::FigureStats> record) { m_Log.push_back("entered " + std::to_string(record->Uid)); }
    // A figure's own notice that a swap takes it off.
    void OnSwappingOut() { m_Log.push_back("swapping out"); }
    void OnExpanded() { m_Log.push_back("expanded"); }
    void OnCollapsing() { m_Log.push_back("collapsing"); }
    void OnCollapsed() { m_Log.push_back("collapsed"); }
    void OnCollapseFinished() { m_Log.push_back("collapse finished"); }
    void OnInputEnabled() { m_Log.push_back("input on"); }
    void OnInputDisabled() { m_Log.push_back("input off"); }

    void Attach(TeamRoster& roster)
    {
        ScriptRuntime::Ref<RecordingRosterEvents> self(this);
        using Plain = BattleEvent<>::Handler;
        roster.add_SwapRequested(TeamRoster::RecordEvent::Handler(self, &RecordingRosterEvents::OnSwapRequested));
        roster.add_Expanded(Plain(self, &RecordingRosterEvents::OnExpanded));
        roster.add_Collapsing(Plain(self, &RecordingRosterEvents::OnCollapsing));
        roster.add_Collapsed(Plain(self, &RecordingRosterEvents::OnCollapsed));
        roster.add_CollapseFinished(Plain(self, &RecordingRosterEvents::OnCollapseFinished));
        roster.add_InputEnabled(Plain(self, &RecordingRosterEvents::OnInputEnabled));
        roster.add_InputDisabled(Plain(self, &RecordingRosterEvents::OnInputDisabled));
    }
    std::vector<std::string> Take()
    {
        std::vector<std::string> log = std::move(m_Log);
        m_Log.clear();
        return log;
    }

    std::vector<std::string> m_Log;
};
} // namespace Game::Battle
