#pragma once
// Test support: a reward screen that records every list presented to it and every mission whose rewards it is handed and reports the
// busy and camera flags a test sets, installed for its lifetime.

#include <string>
#include <vector>

#include "Game/Missions/RewardScreen.h"

namespace Game::Missions
{
class TestRewardScreen final : public RewardScreen
{
public:
    TestRewardScreen() { Install(this); }
    ~TestRewardScreen() override
    {
        if (Instance() == this)
            Install(nullptr);
    }
    TestRewardScreen(const TestRewardScreen&) = delete;
    TestRewardScreen& operator=(const TestRewardScreen&) = delete;

    bool IsBusy() const override { return busy; }
    bool KeepsCameraOff() const override { return keepsCameraOff; }
    void Present(ScriptRuntime::Ref<RewardList> rewards) override { presented.push_back(rewards); }
    void ShowMissionRewards(int32_t missionId) override { missionRewards.push_back(missionId); }
    void ShowRewardById(int32_t rewardId) override { calls.push_back("by id " + std::to_string(rewardId)); }
    void ShowRewardAmount(int32_t amount) override { calls.push_back("amount " + std::to_string(amount)); }
    void ShowRewardPair(int32_t figureId, int32_t value) override { calls.push_back("pair " + std::to_string(figureId) + " " + std::to_string(value)); }

    bool busy = false;
    bool keepsCameraOff = false;
    std::vector<ScriptRuntime::Ref<RewardList>> presented;
    std::vector<int32_t> missionRewards;
    // The single rewards shown: "by id 4", "amount 30", "pair 9 2".
    std::vector<std::string> calls;
};
} // namespace Game::Missions
