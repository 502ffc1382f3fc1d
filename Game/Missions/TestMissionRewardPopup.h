#pragma once
// Test support: a reward pop-up that installs itself for its lifetime, records what it is
// asked to show ("mission <id>", "reward <kind> <id> <count> <amount>") and shows each
// until the test dismisses it.

#include <string>
#include <vector>

#include "Game/Missions/MissionRewardPopup.h"

namespace Game::Missions
{
class TestMissionRewardPopup final : public MissionRewardPopup
{
public:
    TestMissionRewardPopup() { Install(this); }
    ~TestMissionRewardPopup() override
    {
        if (Instance() == this)
            Install(nullptr);
    }
    TestMissionRewardPopup(const TestMissionRewardPopup&) = delete;
    TestMissionRewardPopup& operator=(const TestMissionRewardPopup&) = delete;

    bool IsShowing() const override { return showing; }
    void ShowMission(int32_t missionId) override
    {
        shown.push_back("mission " + std::to_string(missionId));
        showing = true;
    }
    void ShowReward(int32_t kind, int32_t id, int32_t count, int32_t amount) override
    {
        shown.push_back("reward " + std::to_string(kind) + " " + std::to_string(id) + " " + std::to_string(count) + " " + std::to_string(amount));
        showing = true;
    }
    void Dismiss() { showing = false; }

    bool showing = false;
    std::vector<std::string> shown;
};
} // namespace Game::Missions
