/*
 * Both doubles register themselves on construction and step down on destruction, so code under
 * test reaches them through the static Instance. The pop-ups display nothing and append each call
 * to one of two lists, in call order.
 */
#pragma once
// Test support: a daily-mission manager whose completion event the test raises, and
// reward pop-ups that record what they were asked to show; each installed for its
// lifetime.

#include <string>
#include <vector>

#include "Game/Missions/DailyMissionEvents.h"

namespace Game::Missions
{
class TestDailyMissionManager final : public DailyMissionManager
{
public:
    TestDailyMissionManager() { Install(this); }
    ~TestDailyMissionManager() override
    {
        // Guards a newer instance: if A is created and then B, destroying A leaves B installed.
        if (Instance() == this)
            Install(nullptr);
    }
    TestDailyMissionManager(const TestDailyMissionManager&) = delete;
    TestDailyMissionManager& operator=(const TestDailyMissionManager&) = delete;
};

class TestRewardPopups final : public RewardPopups
{
public:
    struct Shown
    {
        bool pack;
        // The variant when pack is true, otherwise the reward kind.
        int32_t kindOrVariant;
        int32_t count;
        int32_t amount;
    };
    struct Progress
    {
        std::string id;
        int32_t step;
        float amount;
    };

    TestRewardPopups() { Install(this); }
    ~TestRewardPopups() override
    {
        if (Instance() == this)
            Install(nullptr);
    }
    TestRewardPopups(const TestRewardPopups&) = delete;
    TestRewardPopups& operator=(const TestRewardPopups&) = delete;

    // A pack carries no count or amount, so variant 3 is recorded as {true, 3, 0, 0}.
    void ShowPackReward(int32_t variant) override { shown.push_back({true, variant, 0, 0}); }
    void ShowReward(int32_t kind, int32_t count, int32_t amount) override { shown.push_back({false, kind, count, amount}); }
    void AddAchievementProgress(const std::string& id, int32_t step, float amount) override { progress.push_back({id, step, amount}); }

    std::vector<Shown> shown;
    std::vector<Progress> progress;
};
} // namespace Game::Missions
