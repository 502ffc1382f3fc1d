/*
 * Puts a log line in front of calls on battle components, so that a test can check which calls
 * came and in what order. Each override writes its line through RecordBattleCall into the one
 * shared list, and those for locking, input and disarming then pass the call on to the real class.
 * The registrations at the end make the recording classes known to the script runtime under their
 * own names.
 */
#include "Game/Battle/RecordingBattleComponents.h"

#include "Game/Battle/BattleManager.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace Game::Battle
{
namespace
{
// The component must sit on a named game object, as neither is checked for null. On an object
// named "Left", Disable(true) gives "Left.Disable(true)".
void RecordBattleCall(NuvroEngine::Component& component, const std::string& call)
{
    RecordedBattleCalls().push_back(component.gameObject()->name()->ToUtf8() + "." + call);
}
const char* BattleCallFlag(bool value)
{
    return value ? "true" : "false";
}
} // namespace

std::vector<std::string>& RecordedBattleCalls()
{
    // Built on the first call and kept until the program ends. Nothing here empties it, so lines
    // of one test stay for the next unless the caller clears the list through the reference.
    static std::vector<std::string> calls;
    return calls;
}

void RecordingActionManager::Disable(bool greyOut)
{
    // Logged before the base class runs, so calls that it sets off in turn come later in the log.
    // The std::string is needed because two character pointers can't be added.
    RecordBattleCall(*this, std::string("Disable(") + BattleCallFlag(greyOut) + ")");
    ActionManager::Disable(greyOut);
}

void RecordingActionManager::Enable()
{
    RecordBattleCall(*this, "Enable()");
    ActionManager::Enable();
}

// Unlike the other two overrides of this class, this one stops at the log: the real refresh
// doesn't run.
void RecordingActionManager::RefreshMarkerStates()
{
    RecordBattleCall(*this, "RefreshMarkerStates()");
}

void RecordingTeamRoster::SetGreyWhenLocked(bool grey)
{
    RecordBattleCall(*this, std::string("SetGreyWhenLocked(") + BattleCallFlag(grey) + ")");
    TeamRoster::SetGreyWhenLocked(grey);
}

void RecordingTeamRoster::SetAcceptsInput(bool accepts)
{
    RecordBattleCall(*this, std::string("SetAcceptsInput(") + BattleCallFlag(accepts) + ")");
    TeamRoster::SetAcceptsInput(accepts);
}

// Not a virtual override in C++; it is bound by name in the class's registration below.
void RecordingPanel::OnDisable()
{
    RecordBattleCall(*this, "OnDisable()");
}

void RecordingVictoryScreen::OnDisable()
{
    RecordBattleCall(*this, "OnDisable()");
}

void RecordingHealItemButton::Disarm()
{
    RecordBattleCall(*this, "Disarm()");
    HealItemButton::Disarm();
}
} // namespace Game::Battle

// An empty body is enough here: the overrides are C++ virtuals and are reached without being
// listed.
NUVRO_SCRIPT_CLASS(Game::Battle::RecordingActionManager, Game::Battle::ActionManager, "Game.Battle.dll", "Game.Battle", "RecordingActionManager") {}
NUVRO_SCRIPT_CLASS(Game::Battle::RecordingTeamRoster, Game::Battle::TeamRoster, "Game.Battle.dll", "Game.Battle", "RecordingTeamRoster") {}
NUVRO_SCRIPT_CLASS(Game::Battle::RecordingHealItemButton, Game::Battle::HealItemButton, "Game.Battle.dll", "Game.Battle", "RecordingHealItemButton") {}
NUVRO_SCRIPT_CLASS(Game::Battle::RecordingPanel, NuvroEngine::NovaBehaviour, "Game.Battle.dll", "Game.Battle", "RecordingPanel")
{
    c.Method("OnDisable", &Game::Battle::RecordingPanel::OnDisable);
}
NUVRO_SCRIPT_CLASS(Game::Battle::RecordingVictoryScreen, Game::Missions::TestVictoryScreen, "Game.Battle.dll", "Game.Battle", "RecordingVictoryScreen")
{
    c.Method("OnDisable", &Game::Battle::RecordingVictoryScreen::OnDisable);
}
// This class and the three after it add no recording of their own; they are the real components
// under another type name.
NUVRO_SCRIPT_CLASS(Game::Battle::RecordingAccessoryGauge, Game::Battle::AccessoryGauge, "Game.Battle.dll", "Game.Battle", "RecordingAccessoryGauge") {}
NUVRO_SCRIPT_CLASS(Game::Battle::RecordingBattleCamera, Game::Battle::BattleCamera, "Game.Battle.dll", "Game.Battle", "RecordingBattleCamera") {}
NUVRO_SCRIPT_CLASS(Game::Battle::RecordingSplitScreenView, Game::Battle::SplitScreenView, "Game.Battle.dll", "Game.Battle", "RecordingSplitScreenView") {}
NUVRO_SCRIPT_CLASS(Game::Battle::RecordingScreenFader, Game::Battle::ScreenFader, "Game.Battle.dll", "Game.Battle", "RecordingScreenFader") {}
