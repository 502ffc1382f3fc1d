#pragma once
// Test support: side components of a battle that record the calls the battle manager
// makes on them, in one log shared by all of them, as "<object name>.<call>(<args>)".
// Their events and flags are the real classes' own.

#include <string>
#include <vector>

#include "Game/Battle/AccessoryGauge.h"
#include "Game/Battle/ActionManager.h"
#include "Game/Battle/BattleViews.h"
#include "Game/Battle/HealItemButton.h"
#include "Game/Battle/TeamRoster.h"
#include "Game/Missions/TestVictoryScreen.h"

namespace Game::Battle
{
// The calls of every recording component, in the order they were made.
std::vector<std::string>& RecordedBattleCalls();

class RecordingActionManager : public ActionManager
{
public:
    void Disable(bool greyOut) override;
    void Enable() override;
    void RefreshMarkerStates() override;
};

class RecordingTeamRoster : public TeamRoster
{
public:
    void SetGreyWhenLocked(bool grey) override;
    void SetAcceptsInput(bool accepts) override;
};

class RecordingHealItemButton : public HealItemButton
{
public:
    void Disarm() override;
};

// A panel of the battle interface that records when it goes out of sight.
class RecordingPanel : public NuvroEngine::NovaBehaviour
{
public:
    void OnDisable();
};

// The victory screen of the battle scene, recording when it goes out of sight.
class RecordingVictoryScreen : public Game::Missions::TestVictoryScreen
{
public:
    void OnDisable();
};

class RecordingAccessoryGauge : public AccessoryGauge
{
};

class RecordingBattleCamera : public BattleCamera
{
};

class RecordingSplitScreenView : public SplitScreenView
{
};

class RecordingScreenFader : public ScreenFader
{
};
} // namespace Game::Battle
