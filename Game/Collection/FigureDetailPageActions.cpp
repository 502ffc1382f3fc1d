// The detail page's actions on its figure: team membership and release run as coroutines
// that may show a pop-up and wait for it to close; the skin choice answers the skin panel.

#include "Game/Collection/FigureCollectionPanel.h"
#include "Game/Collection/FigureDetailPage.h"

#include "Game/Core/Helpers/GameUtils.h"
#include "Game/Core/Helpers/WaitInstructions.h"
#include "Game/Core/Localization/LocalizationService.h"
#include "Game/Core/Services/ObjectPool.h"
#include "Game/Core/Services/SoundPlayerInterface.h"
#include "Game/Core/Ui/GameCamera.h"
#include "Game/Figures/Hub/LoadoutHubScreen.h"
#include "Game/FrontEnd/Popups/PopupWidget.h"
#include "Game/Missions/MissionServices.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"

namespace Game::Collection
{
using Game::FrontEnd::PopupWidget;
using ScriptRuntime::Ref;

namespace
{
// Without a sound player the call does nothing, so the action that asked for the sound still
// completes.
void PlayActionSound(const char* name)
{
    if (Game::Core::ISoundPlayer* sounds = Game::Core::ISoundPlayer::Instance(); sounds != nullptr)
    {
        Game::Core::SoundPlayRequest request;
        request.name = name;
        sounds->Play(request);
    }
}

// The hub's collection panel, when the hub has one.
Ref<FigureCollectionPanel> HubPanel()
{
    const Ref<LoadoutHubScreen> hub = LoadoutHubScreen::get_Instance();
    // The true argument includes inactive children, so the panel is found even while it is hidden.
    // Callers must expect null.
    return hub != nullptr ? hub->GetComponentInChildren<FigureCollectionPanel>(true) : nullptr;
}
} // namespace

// The pop-up comes back without texts and is not activated here: the caller fills it, activates
// it, waits for it to close and then gives it back with ObjectPool::Release. Null means that the
// pool had none to give, and then there is nothing to release.
Ref<PopupWidget> FigureDetailPage::SpawnPopup(const char* path)
{
    Ref<PopupWidget> popup = Game::Core::ObjectPool::Spawn<PopupWidget>(System::String::New(path), NuvroEngine::Vector3{}, false);
    if (popup == nullptr)
        return nullptr;
    Ref<NuvroEngine::Transform> place = popup->transform();
    // Without a UI camera the pop-up keeps the parent it already has, and the position below is
    // measured from that one.
    if (Ref<Game::Core::GameCamera> camera = Game::Core::GameCamera::Instance(); camera != nullptr && camera->Camera() != nullptr)
        place->set_parent(camera->Camera()->transform());
    // Must follow set_parent: a local position is relative to the parent, and changing the parent
    // afterwards would alter it.
    place->set_localPosition(kPopupPosition);
    const int32_t layer = NuvroEngine::LayerMask::NameToLayer(System::String::New(kPopupLayer));
    // NameToLayer gives -1 for a name that is no layer. The pop-up then keeps its own layer, as -1
    // cannot be assigned.
    if (layer >= 0)
        Game::Core::GameUtils::SetLayerRecursively(popup->gameObject(), layer);
    return popup;
}

ScriptRuntime::IEnumerator FigureDetailPage::TeamMembershipRoutine()
{
    // The checks and the change below use the same two copies, even if a call in between makes the
    // page show something else.
    const FigureRef figure = m_Figure;
    const Ref<Game::Figures::PlayerData> data = m_PlayerData;
    if (figure == nullptr || figure->Definition == nullptr)
        co_return;
    // Eligibility comes from the definition alone, so a figure that cannot join gets its refusal
    // even without player data. Just an eligible one needs the data.
    const bool eligible = figure->Definition->get_TeamEligible();
    if (eligible && data == nullptr)
        co_return;
    Ref<PopupWidget> popup;
    // True for a member, however full the team is, and for a newcomer while there is room. With a
    // full team of six, one of the six gets in here and can leave, while a seventh goes to the
    // refusal. Testing eligible first also keeps a null data from being used.
    if (eligible && !(!data->IsInTeam(figure) && data->IsTeamFull()))
    {
        if (!data->IsInTeam(figure))
        {
            data->AddToTeam(figure);
            PlayActionSound(kAddedSound);
            co_return;
        }
        // The team may not become empty. Of two members one can leave, which ends the routine
        // without a pop-up; a single member stays, and the pop-up says why.
        if (data->get_CollectionA()->Count() != 1)
        {
            data->RemoveFromTeam(figure);
            PlayActionSound(kRemovedSound);
            co_return;
        }
        popup = SpawnPopup(kTeamPopupPath);
        if (popup == nullptr)
            co_return;
        popup->SetTitle(Game::Core::LocalizationService::GetText(kLastMemberTitleKey));
        popup->SetMessage(Game::Core::LocalizationService::GetText(kLastMemberKey));
    }
    else
    {
        popup = SpawnPopup(kTeamPopupPath);
        if (popup == nullptr)
            co_return;
        popup->SetMessage(eligible ? Game::Core::LocalizationService::GetText(kTeamFullKey) : std::string(kNotEligibleText));
    }
    const Ref<NuvroEngine::GameObject> window = popup->gameObject();
    // Has to come before the wait, which lasts while the window is active: waiting on a window
    // still hidden would end at once and send it straight back to the pool.
    window->SetActive(true);
    co_yield ScriptRuntime::New<Game::Core::WaitWhileActive>(window);
    Game::Core::ObjectPool::Release(window);
}

void FigureDetailPage::ReleaseFigure()
{
    // One release at a time: a second press while the pop-up is up adds nothing.
    if (m_Releasing || m_Figure == nullptr || m_PlayerData == nullptr)
        return;
    // Set before the coroutine starts, because its first step can run inside StartCoroutine and
    // clear the flag again when there is no pop-up. Set afterwards, the flag would stay on and
    // block later releases.
    m_Releasing = true;
    StartCoroutine(ReleaseRoutine());
}

// The ways out of this routine all clear m_Releasing. A new early exit must do the same, or the
// release button stays without effect.
ScriptRuntime::IEnumerator FigureDetailPage::ReleaseRoutine()
{
    const FigureRef figure = m_Figure;
    const Ref<Game::Figures::PlayerData> data = m_PlayerData;
    Ref<PopupWidget> popup = SpawnPopup(kReleasePopupPath);
    if (popup == nullptr)
    {
        m_Releasing = false;
        co_return;
    }
    const Ref<NuvroEngine::GameObject> window = popup->gameObject();
    popup->SetMessage(Game::Core::LocalizationService::GetText(kReleaseQuestionKey));
    popup->SetupRelease(figure->ReleaseValue());
    window->SetActive(true);
    // Looks once a frame whether the window is still active; closing the pop-up is what ends the
    // wait.
    while (window->activeSelf())
        co_yield nullptr;
    // The player agreed to release the figure shown when the pop-up opened. If the page has moved
    // to another figure since, the answer no longer applies and is treated like a refusal.
    if (!popup->Result() || figure.Get() != m_Figure.Get())
    {
        Game::Core::ObjectPool::Release(window);
        m_Releasing = false;
        co_return;
    }
    const Ref<FigureCollectionPanel> panel = HubPanel();
    // With no list, or a list of one, there is no neighbour to go on to, so browsing widens to all
    // owned figures. Browsing just b while owning a, b and c gives the list a, b, c, and c follows
    // b.
    if (m_BrowsingList == nullptr || m_BrowsingList->Count() == 1)
    {
        // A list of its own: the release below takes the figure out of it.
        Ref<FigureList> owned = ScriptRuntime::New<FigureList>();
        for (int32_t i = 0; data->CollectionB() != nullptr && i < data->CollectionB()->Count(); ++i)
            owned->Add((*data->CollectionB())[i]);
        m_BrowsingList = owned;
        // Moves the collection panel to the matching tab, so that it agrees with the widened list.
        if (panel != nullptr && panel->m_Tabs != nullptr)
            panel->m_Tabs->Select(FigureCollectionPanel::kAllTab);
    }
    // The next figure is read from a copy taken before anything is removed, so the list the
    // page browses may be the owned list itself.
    Ref<FigureList> browsed = ScriptRuntime::New<FigureList>();
    for (int32_t i = 0; i < m_BrowsingList->Count(); ++i)
        browsed->Add((*m_BrowsingList)[i]);
    // A figure missing from the list gives -1, so the line for the next one reads index 0 and the
    // first figure follows.
    const int32_t at = browsed->IndexOf(figure);
    Game::Missions::MissionServices::Current().ReportProgress(kReleaseMissionKey, 1);
    // In a list a, b, c, releasing b (index 1) gives c, and releasing c (index 2) fails 3 < 3 and
    // wraps to a. A list of one gives the released figure itself, which the Show call below turns
    // into null.
    const FigureRef next = at + 1 < browsed->Count() ? (*browsed)[at + 1] : browsed->Count() > 0 ? (*browsed)[0] : nullptr;
    m_BrowsingList->Remove(figure);
    // The amount is read back from the pop-up, so the player gets what was on display. This must
    // happen before the window returns to the pool.
    data->AddCurrency(popup->get_Amount());
    data->ReleaseFigure(figure);
    // Payment and removal both come before the save, so the saved state holds the two together.
    data->Save();
    Show(next.Get() != figure.Get() ? next : nullptr, m_BrowsingList, data);
    if (panel != nullptr)
    {
        // The refresh has to follow the removal, or the panel would list the released figure
        // again.
        panel->FilterId = FigureCollectionPanel::kNoFilter;
        panel->Refresh(panel->m_Tabs, false);
    }
    PlayActionSound(kReleasedSound);
    Game::Core::ObjectPool::Release(window);
    m_Releasing = false;
}

void FigureDetailPage::ApplySkinOption(Ref<SkinOptionItem> option)
{
    if (option == nullptr || m_Figure == nullptr || m_PlayerData == nullptr)
        return;
    const int32_t id = option->SkinId();
    const Ref<System::Collections::Generic::List<int32_t>> unlocked = m_Figure->get_UnlockedSkins();
    // The default look and skins already unlocked skip this block and cost nothing. A missing list
    // of unlocked skins counts as none unlocked.
    if (id != SkinOptionItem::kDefaultSkinId && (unlocked == nullptr || !unlocked->Contains(id)))
    {
        // Without the item the choice ends here, before anything is unlocked, used up or selected.
        if (!m_PlayerData->HasSkinItem(id))
            return;
        m_PlayerData->UnlockSkin(m_Figure, id);
        m_PlayerData->ConsumeSkinItem(id);
    }
    // The selection is stored before the texture and the panel are brought up to date, since both
    // are meant to show the new choice.
    m_PlayerData->SelectSkin(m_Figure, id);
    ApplySkinTexture(m_Model);
    if (m_SkinPanel != nullptr)
        m_SkinPanel->Refresh();
}
} // namespace Game::Collection
