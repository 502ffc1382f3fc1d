#pragma once
// Test support: reward pop-ups that install themselves for their lifetime, record each
// show as "notice <count>" or "mission <count>" with the rewards' kinds, and stay open
// until the test closes them.

#include <string>
#include <vector>

#include "Game/Figures/RewardPresenter.h"

namespace Game::Figures
{
class TestRewardPopups final : public RewardPopupsForQueue
{
public:
    TestRewardPopups() { Install(this); }
    ~TestRewardPopups() override
    {
        if (Current() == this)
            Install(nullptr);
    }
    TestRewardPopups(const TestRewardPopups&) = delete;
    TestRewardPopups& operator=(const TestRewardPopups&) = delete;

    void ShowNotice(const ScriptRuntime::Ref<RewardList>& rewards) override
    {
        shows.push_back("notice" + Describe(rewards));
        noticeOpen = true;
    }
    bool IsNoticeOpen() const override { return noticeOpen; }
    void ShowMissionRewards(const ScriptRuntime::Ref<RewardList>& rewards) override
    {
        shows.push_back("mission" + Describe(rewards));
        missionOpen = true;
    }
    bool IsMissionRewardOpen() const override { return missionOpen; }

    std::vector<std::string> shows;
    bool noticeOpen = false;
    bool missionOpen = false;

private:
    static std::string Describe(const ScriptRuntime::Ref<RewardList>& rewards)
    {
        std::string text;
        for (const ScriptRuntime::Ref<PendingReward>& reward : *rewards.Get())
            text += " " + std::to_string(reward->Kind) + "/" + std::to_string(reward->SubKind);
        return text;
    }
};
} // namespace Game::Figures
