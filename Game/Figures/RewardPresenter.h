#pragma once
// The persistent component that shows the queued rewards once the game announces that
// rewards can be shown: the notice rewards of sub-kind 0, then those of other sub-kinds,
// each group on the notice pop-up, then every other reward on the mission reward pop-up,
// each pop-up waited for frame by frame; saving is off meanwhile. Then it takes the
// rewards it showed out of the queue (rewards queued while the pop-ups were open stay
// for the next time), switches saving back on and saves. A second copy removes itself.

#include <cstdint>
#include <vector>

#include "Game/Figures/PendingReward.h"
#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Figures
{
// The pop-ups the presenter shows rewards on, as the missions subsystem installs them.
class RewardPopupsForQueue
{
public:
    using RewardList = System::Collections::Generic::List<ScriptRuntime::Ref<PendingReward>>;

    virtual ~RewardPopupsForQueue() = default;
    virtual void ShowNotice(const ScriptRuntime::Ref<RewardList>& rewards) = 0;
    virtual bool IsNoticeOpen() const = 0;
    virtual void ShowMissionRewards(const ScriptRuntime::Ref<RewardList>& rewards) = 0;
    virtual bool IsMissionRewardOpen() const = 0;

    // The installed pop-ups, or null (the presenter then shows nothing and waits for none).
    static RewardPopupsForQueue* Current();
    static void Install(RewardPopupsForQueue* popups);
};

class RewardPresenter : public NuvroEngine::NovaBehaviour
{
public:
    using RewardList = RewardPopupsForQueue::RewardList;

    // The event of the named-event bus that says rewards can be shown.
    static constexpr const char* kRewardsCanShowEvent = "RewardsCanShow";

    static ScriptRuntime::Ref<RewardPresenter> Instance();
    static void ResetStatics();

    bool get_IsPresenting() const { return IsPresenting; }
    void set_IsPresenting(bool value) { IsPresenting = value; }

    void Awake();
    void OnEnable();
    void OnDisable();
    void OnDestroy();
    void Update();
    // The bus's event: starts presenting when the queue holds rewards.
    void OnRewardsCanShow();

    bool IsPresenting;
    // 0 idle; 1, 2, 3 the groups shown in turn.
    int32_t m_Stage;
    ScriptRuntime::Ref<RewardList> m_Shown;
    ScriptRuntime::Ref<RewardList> m_NoticeFirst;
    ScriptRuntime::Ref<RewardList> m_NoticeOther;
    ScriptRuntime::Ref<RewardList> m_Others;

private:
    void BeginStage(int32_t stage);
    void Finish();
};
} // namespace Game::Figures
