#pragma once
// Test support: a reward screen host that installs itself for its lifetime and records
// each call by name ("hide", "restore", "return point", "loadout flag", "load").

#include <string>
#include <vector>

#include "Game/Missions/Rewards/RewardScreenHost.h"

namespace Game::Missions
{
class TestRewardScreenHost final : public RewardScreenHost
{
public:
    TestRewardScreenHost() { Install(this); }
    ~TestRewardScreenHost() override
    {
        if (Current() == this)
            Install(nullptr);
    }
    TestRewardScreenHost(const TestRewardScreenHost&) = delete;
    TestRewardScreenHost& operator=(const TestRewardScreenHost&) = delete;

    void HideMap() override { calls.push_back("hide"); }
    void RestoreMap() override { calls.push_back("restore"); }
    void StoreReturnPoint() override { calls.push_back("return point"); }
    void SetLoadoutReturnFlag() override { calls.push_back("loadout flag"); }
    void LoadReturnScene() override { calls.push_back("load"); }

    std::vector<std::string> calls;
};
} // namespace Game::Missions
