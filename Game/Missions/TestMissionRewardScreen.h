#pragma once
// Test support: an open mission reward screen that reports the busy flag a test sets,
// installed for its lifetime.

#include "Game/Missions/MissionRewardScreen.h"

namespace Game::Missions
{
class TestMissionRewardScreen final : public MissionRewardScreen
{
public:
    TestMissionRewardScreen() { SetCurrent(this); }
    ~TestMissionRewardScreen() override
    {
        if (Current() == this)
            SetCurrent(nullptr);
    }
    TestMissionRewardScreen(const TestMissionRewardScreen&) = delete;
    TestMissionRewardScreen& operator=(const TestMissionRewardScreen&) = delete;

    bool IsBusy() const override { return busy; }

    bool busy = true;
};
} // namespace Game::Missions
