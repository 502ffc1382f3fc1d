/*
 * Shows the reward queue as a small state machine whose state is m_Stage. The event handler sorts
 * the queue into lists and calls BeginStage, which opens the pop-up of the next group that has
 * rewards and returns. Update polls that pop-up each frame and calls BeginStage again once it has
 * closed; when no group is left, Finish clears the state and saves. The pop-ups come through a
 * pointer installed from outside, while the one registered presenter is held in a static that
 * Awake sets and OnDestroy clears.
 */
#include "Game/Figures/RewardPresenter.h"

#include "Game/Core/Services/NamedEvents.h"
#include "Game/Figures/PlayerData.h"
#include "Platform/ScriptRuntime/RunObject.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace Game::Figures
{
using ScriptRuntime::Ref;

namespace
{
// Kept as given and not deleted here, so the installer must keep the object alive until it
// installs another one or null.
RewardPopupsForQueue* s_InstalledRewardPopups = nullptr;
ScriptRuntime::RunObject<RewardPresenter> s_RewardPresenter;

Ref<RewardPresenter::RewardList> NewRewardList()
{
    return ScriptRuntime::New<RewardPresenter::RewardList>();
}
} // namespace

RewardPopupsForQueue* RewardPopupsForQueue::Current()
{
    return s_InstalledRewardPopups;
}

void RewardPopupsForQueue::Install(RewardPopupsForQueue* popups)
{
    s_InstalledRewardPopups = popups;
}

Ref<RewardPresenter> RewardPresenter::Instance()
{
    return Ref<RewardPresenter>(s_RewardPresenter.Get());
}

void RewardPresenter::ResetStatics()
{
    s_RewardPresenter.Clear();
}

void RewardPresenter::Awake()
{
    Ref<RewardPresenter> existing = Instance();
    // The comparison with this lets the presenter already registered pass; another copy leaves
    // before it can replace the first.
    if (existing != nullptr && existing.Get() != this)
    {
        NuvroEngine::Object::Destroy(this);
        return;
    }
    s_RewardPresenter.Set(Ref<RewardPresenter>(this));
    NuvroEngine::Object::DontDestroyOnLoad(gameObject().Get());
}

void RewardPresenter::OnEnable()
{
    Game::Core::NamedEvents::Subscribe(kRewardsCanShowEvent, Game::Core::NamedEvents::Listener(this, &RewardPresenter::OnRewardsCanShow));
}

void RewardPresenter::OnDisable()
{
    // The listener is built anew from the same object and method as in OnEnable, so both calls
    // must go on naming the same pair.
    Game::Core::NamedEvents::Unsubscribe(kRewardsCanShowEvent, Game::Core::NamedEvents::Listener(this, &RewardPresenter::OnRewardsCanShow));
}

void RewardPresenter::OnDestroy()
{
    // A second copy that Awake turned away is destroyed too; without this test it would clear the
    // registration of the first.
    if (s_RewardPresenter.Get() == this)
        s_RewardPresenter.Clear();
}

void RewardPresenter::OnRewardsCanShow()
{
    Ref<PlayerData> data = PlayerData::Instance();
    // An event raised while pop-ups are open is ignored, as it would otherwise refill the lists
    // and start again at stage 1.
    if (IsPresenting || data->get_RewardQueue()->Count() == 0)
        return;
    NuvroEngine::Debug::Log(System::String::New("RewardPresenter: showing the queued rewards"));
    IsPresenting = true;
    data->set_SaveEnabled(false);
    m_Shown = NewRewardList();
    m_NoticeFirst = NewRewardList();
    m_NoticeOther = NewRewardList();
    m_Others = NewRewardList();
    // A queue of notice/0, kind 2, notice/1 puts one reward in each group and all three in
    // m_Shown. A null entry counts among the others.
    for (const Ref<PendingReward>& reward : *data->get_RewardQueue().Get())
    {
        m_Shown->Add(reward);
        if (reward.Get() != nullptr && reward->Kind == PendingReward::kNoticeKind)
            (reward->SubKind == 0 ? m_NoticeFirst : m_NoticeOther)->Add(reward);
        else
            m_Others->Add(reward);
    }
    BeginStage(1);
}

void RewardPresenter::BeginStage(int32_t stage)
{
    RewardPopupsForQueue* popups = RewardPopupsForQueue::Current();
    // The member itself is the loop counter, so on return it names the group being waited for.
    // With the first group empty and the second filled, the loop leaves m_Stage at 2. Update
    // passes 4 after the last group, which skips the loop and goes straight to Finish.
    for (m_Stage = stage; m_Stage <= 3; ++m_Stage)
    {
        const Ref<RewardList>& group = m_Stage == 1 ? m_NoticeFirst : (m_Stage == 2 ? m_NoticeOther : m_Others);
        if (group->Count() == 0 || popups == nullptr)
            continue;
        if (m_Stage == 3)
            popups->ShowMissionRewards(group);
        else
            popups->ShowNotice(group);
        return;  // waited for in Update
    }
    Finish();
}

void RewardPresenter::Update()
{
    if (m_Stage < 1 || m_Stage > 3)
        return;
    // Read afresh each frame: if the pop-ups are uninstalled during a wait, that counts as closed
    // and the stages go on.
    RewardPopupsForQueue* popups = RewardPopupsForQueue::Current();
    const bool open = popups != nullptr && (m_Stage == 3 ? popups->IsMissionRewardOpen() : popups->IsNoticeOpen());
    if (!open)
        BeginStage(m_Stage + 1);
}

void RewardPresenter::Finish()
{
    m_Stage = 0;
    Ref<PlayerData> data = PlayerData::Instance();
    // Only what was shown leaves the queue.
    for (const Ref<PendingReward>& reward : *m_Shown.Get())
        data->get_RewardQueue()->Remove(reward);
    m_Shown = nullptr;
    m_NoticeFirst = nullptr;
    m_NoticeOther = nullptr;
    m_Others = nullptr;
    // Saving comes after the removal loop, so the record is made from the shortened queue.
    data->set_SaveEnabled(true);
    data->Save();
    // Cleared last, so an event raised during the save still finds the presenter busy.
    IsPresenting = false;
}
} // namespace Game::Figures

// The strings are the names registered with the script runtime, and some differ from the C++ ones
// (m_Stage is "stage"), so renaming a C++ member does not rename it there.
NUVRO_SCRIPT_CLASS(Game::Figures::RewardPresenter, NuvroEngine::NovaBehaviour, "Game.Figures.dll", "Game.Figures", "RewardPresenter")
{
    using Game::Figures::RewardPresenter;
    c.Field("IsPresenting", &RewardPresenter::IsPresenting);
    c.Field("stage", &RewardPresenter::m_Stage);
    c.Field("shown", &RewardPresenter::m_Shown);
    c.Field("noticeFirst", &RewardPresenter::m_NoticeFirst);
    c.Field("noticeOther", &RewardPresenter::m_NoticeOther);
    c.Field("others", &RewardPresenter::m_Others);
    c.Method("Awake", &RewardPresenter::Awake);
    c.Method("OnEnable", &RewardPresenter::OnEnable);
    c.Method("OnDisable", &RewardPresenter::OnDisable);
    c.Method("OnDestroy", &RewardPresenter::OnDestroy);
    c.Method("Update", &RewardPresenter::Update);
    c.Method("OnRewardsCanShow", &RewardPresenter::OnRewardsCanShow);
    c.Method("get_IsPresenting", &RewardPresenter::get_IsPresenting);
    c.Method("set_IsPresenting", &RewardPresenter::set_IsPresenting);
}
