/*
 * Runs a map panel from opening through page turns to its delayed deactivation. Open enters the
 * panel in a list shared by all panels and stores the caller's callbacks; button clicks then
 * arrive at NextPage or Dismiss, and both end in Close. Close takes the panel off the list at
 * once, while a coroutine keeps the object active until the closing state has played. Whenever the
 * list changes, the popup gate is told whether it still holds a panel. Awake has to run before
 * presses count, since it hooks up the next and close buttons, and OnDestroy undoes that.
 */
#include "Game/Map/Hud/PagedPanel.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "Game/Core/Helpers/AnimatorHelper.h"
#include "Game/Core/Services/SoundPlayer.h"
#include "Game/FrontEnd/Input/SwipeDetector.h"
#include "Game/Map/GameContext.h"
#include "Game/Map/GameEvents.h"
#include "Game/Map/GameHud.h"
#include "Game/Map/MapPopupGate.h"
#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Coroutines.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace Game::Map
{
using ScriptRuntime::Ref;

namespace
{
// The open panels, per run of the script runtime. The list holds the panels by a plain
// pointer: a panel leaves it when it closes or goes.
struct OpenPanels
{
    std::vector<PagedPanel*> panels;
    // The runtime generation the pointers belong to; OpenList compares it with the current one.
    uint64_t generation = 0;
};
OpenPanels s_OpenPanels;

// Every access to the list goes through here except the reset. When the runtime has restarted
// since the last call, the pointers belong to objects of the earlier run, so the list is emptied
// before anyone sees it.
std::vector<PagedPanel*>& OpenList()
{
    if (s_OpenPanels.generation != ScriptRuntime::RuntimeGeneration())
    {
        s_OpenPanels = OpenPanels();
        s_OpenPanels.generation = ScriptRuntime::RuntimeGeneration();
    }
    return s_OpenPanels.panels;
}

// Both Close and OnDestroy call this, so a panel that is no longer listed is fine: nothing is
// erased. The gate follows what remains: with two panels open, the first to leave keeps it set and
// the second clears it.
void Leave(PagedPanel* panel)
{
    std::vector<PagedPanel*>& open = OpenList();
    open.erase(std::remove(open.begin(), open.end(), panel), open.end());
    MapPopupGate::SetPagedPanelOpen(!open.empty());
}

void SetSwipeEnabled(bool enabled)
{
    if (Ref<Game::FrontEnd::SwipeDetector> swipe = Game::FrontEnd::SwipeDetector::Instance(); swipe != nullptr)
        swipe->set_enabled(enabled);
}

// The HUD's two map buttons, the district HUD (at once) and the HUD's bar, each when the
// scene has it.
void SetMapHudShown(bool shown)
{
    if (Ref<GameContext> context = GameContext::Instance(); context != nullptr)
    {
        context->SetMenuButtonVisible(shown);
        context->SetMapButtonVisible(shown);
    }
    if (Ref<GameEvents> hub = GameEvents::Current(); hub != nullptr)
        hub->SetHudShown(shown, true);
    if (Ref<GameHud> hud = GameHud::Instance(); hud != nullptr)
    {
        if (shown)
            hud->MoveBarIn();
        else
            hud->MoveBarOut();
    }
}

// Returns the subscription's id, or -1 when there is no button. The click handler holds the panel
// by a plain pointer, so it must be removed before the panel goes.
int Subscribe(const Ref<Sprite2DToolkit::UIItemComponent>& button, PagedPanel* panel, void (PagedPanel::*press)())
{
    if (button == nullptr)
        return -1;
    return button->Item().OnClick.Add([panel, press] { (panel->*press)(); });
}

// Resets the caller's id as well, so a second call with the same id removes nothing.
void Unsubscribe(const Ref<Sprite2DToolkit::UIItemComponent>& button, int& id)
{
    if (button != nullptr && id >= 0)
        button->Item().OnClick.Remove(id);
    id = -1;
}
} // namespace

bool PagedPanel::get_AnyOpen()
{
    return !OpenList().empty();
}

void PagedPanel::ResetStatics()
{
    s_OpenPanels = OpenPanels();
    // Stamped with the current generation, so the next OpenList call finds a match and does not
    // reset again.
    s_OpenPanels.generation = ScriptRuntime::RuntimeGeneration();
    MapPopupGate::SetPagedPanelOpen(false);
}

void PagedPanel::Awake()
{
    m_NextSubscription = Subscribe(nextButton, this, &PagedPanel::NextPage);
    m_CloseSubscription = Subscribe(closeButton, this, &PagedPanel::Dismiss);
    // The panel stays hidden until Open; the two subscriptions above outlast this and serve each
    // later opening.
    gameObject()->SetActive(false);
}

void PagedPanel::OnDestroy()
{
    Unsubscribe(nextButton, m_NextSubscription);
    Unsubscribe(closeButton, m_CloseSubscription);
    UnsubscribePageButton();
    Leave(this);
}

// A missing array counts as zero pages, so the loops over pages do nothing and a paged panel
// finishes on its first press.
int32_t PagedPanel::PageCount() const
{
    return pages != nullptr ? pages->Length() : 0;
}

void PagedPanel::Open(const Handler& onFinished, const Handler& onStarted, bool pagedPanel, const Handler& onConfirmed)
{
    std::vector<PagedPanel*>& open = OpenList();
    // A panel opened twice without a close in between is listed once.
    if (std::find(open.begin(), open.end(), this) == open.end())
        open.push_back(this);
    MapPopupGate::SetPagedPanelOpen(true);
    pageIndex = -1;
    // Activating an inactive panel runs OnEnable, which clears closing. If the closing sequence
    // still runs, the object is already active, so closing stays set and presses stay ignored.
    gameObject()->SetActive(true);
    if (pageHost != nullptr)
        pageHost->SetActive(true);
    SetSwipeEnabled(false);
    SetMapHudShown(false);
    paged = pagedPanel;
    for (int32_t i = 0; i < PageCount(); ++i)
        if (const Ref<PagedPanelPage>& page = (*pages)[i]; page != nullptr && page->pageObject != nullptr)
            page->pageObject->SetActive(false);
    // Callbacks from an earlier opening are dropped, so only the latest caller's run. Dismissed is
    // left alone: a handler added before Open still counts.
    m_OnFinished.Clear();
    m_OnStarted.Clear();
    m_OnConfirmed.Clear();
    if (onFinished)
        m_OnFinished.Add(onFinished);
    if (onStarted)
        m_OnStarted.Add(onStarted);
    if (onConfirmed)
        m_OnConfirmed.Add(onConfirmed);
}

void PagedPanel::OpenWithText(Ref<System::String> body, const Handler& onFinished, const Handler& onStarted, bool pagedPanel, const Handler& onConfirmed)
{
    if (text != nullptr)
        text->set_text(body);
    // Open is virtual, so a derived panel's version runs here too, with the text already set.
    Open(onFinished, onStarted, pagedPanel, onConfirmed);
}

void PagedPanel::NextPage()
{
    // A press while the panel closes is ignored, so each callback runs once an opening.
    if (closing)
        return;
    if (!paged)
    {
        m_OnConfirmed.Invoke();
        Close();
        PlaySound(confirmSound);
        return;
    }
    PlaySound(pageSound);
    // The comparison sees the old index and the increment follows. With three pages the first
    // press goes from -1 to 0 and calls started; the fourth goes from 2 to 3, which is past the
    // end, and finishes. With no pages, one press does both.
    if (pageIndex++ == -1)
        m_OnStarted.Invoke();
    if (PageCount() == 0 || pageIndex >= PageCount())
    {
        m_OnFinished.Invoke();
        Close();
        return;
    }
    ShowPage(pageIndex);
}

// The index must be within the page array; NextPage checks that before calling.
void PagedPanel::ShowPage(int32_t index)
{
    if (pageHost != nullptr)
        pageHost->SetActive(false);
    for (int32_t i = 0; i < PageCount(); ++i)
        if (const Ref<PagedPanelPage>& page = (*pages)[i]; page != nullptr && page->pageObject != nullptr)
            page->pageObject->SetActive(i == index);
    SubscribePageButton(index);
}

void PagedPanel::SubscribePageButton(int32_t index)
{
    // Off the last page's button, and off this one's should it hold the press already,
    // so that each press turns one page.
    UnsubscribePageButton();
    const Ref<PagedPanelPage>& page = (*pages)[index];
    if (page == nullptr)
        return;
    m_PageSubscription = Subscribe(page->pageButton, this, &PagedPanel::NextPage);
    // The index is kept only when a click was really subscribed, because it is how the button is
    // found again for removal.
    m_SubscribedPage = m_PageSubscription >= 0 ? index : -1;
}

void PagedPanel::UnsubscribePageButton()
{
    // The bounds check covers a page array that was replaced by a shorter one since the
    // subscription.
    if (m_SubscribedPage >= 0 && m_SubscribedPage < PageCount())
        if (const Ref<PagedPanelPage>& page = (*pages)[m_SubscribedPage]; page != nullptr)
            Unsubscribe(page->pageButton, m_PageSubscription);
    m_SubscribedPage = -1;
    m_PageSubscription = -1;
}

void PagedPanel::Dismiss()
{
    if (closing)
        return;
    // Raised before Close, which clears these handlers.
    m_Dismissed.Invoke();
    Close();
}

void PagedPanel::Close()
{
    // Set first, so that NextPage and Dismiss turn away presses from here on.
    closing = true;
    Leave(this);
    SetSwipeEnabled(true);
    SetMapHudShown(true);
    // Dismissed handlers last for one opening; whoever wants the next one must add theirs again.
    m_Dismissed.Clear();
    if (animator != nullptr)
        animator->Play(System::String::New(kClosingState), 0, 0.0f);
    StartCoroutine(ClosingRoutine());
}

// Checks once a frame after the first wait: at 0.5 it yields again, at 0.99 the loop ends and the
// panel is deactivated.
ScriptRuntime::IEnumerator PagedPanel::ClosingRoutine()
{
    // The time is first read at the end of the frame, giving the Play call in Close a chance to
    // take effect.
    co_yield ScriptRuntime::New<NuvroEngine::WaitForEndOfFrame>();
    while (Core::AnimatorHelper::GetNormalizedTime(animator) < kClosedAt)
        co_yield nullptr;
    gameObject()->SetActive(false);
}

void PagedPanel::PlaySound(const Ref<NuvroEngine::AudioClip>& clip)
{
    if (clip == nullptr)
        return;
    if (Ref<Game::Core::SoundPlayer> player = Game::Core::SoundPlayer::Instance(); player != nullptr)
        player->PlayClip(clip, false, Game::Core::SoundPlayer::kDefaultPriority, Game::Core::SoundPlayer::kEffectsGroup, false, 1.0f, 0.0f);
}
} // namespace Game::Map

namespace
{
// The four events are not registered as fields below, so the references their handlers hold are
// reported to the runtime here.
void TraversePagedPanel(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor)
{
    auto* panel = static_cast<Game::Map::PagedPanel*>(object);
    panel->m_Dismissed.VisitReferences(visitor);
    panel->m_OnFinished.VisitReferences(visitor);
    panel->m_OnStarted.VisitReferences(visitor);
    panel->m_OnConfirmed.VisitReferences(visitor);
}
} // namespace

NUVRO_SCRIPT_CLASS(Game::Map::PagedPanelPage, ScriptRuntime::Object, "Game.Map.dll", "Game.Map", "PagedPanelPage")
{
    using Game::Map::PagedPanelPage;
    c.Field("pageObject", &PagedPanelPage::pageObject);
    c.Field("pageButton", &PagedPanelPage::pageButton);
}

NUVRO_SCRIPT_CLASS(Game::Map::PagedPanel, NuvroEngine::NovaBehaviour, "Game.Map.dll", "Game.Map", "PagedPanel")
{
    using Game::Map::PagedPanel;
    c.Traverse(&TraversePagedPanel);
    c.Field("pageHost", &PagedPanel::pageHost);
    c.Field("animator", &PagedPanel::animator);
    c.Field("text", &PagedPanel::text);
    c.Field("secondText", &PagedPanel::secondText);
    c.Field("firstExtra", &PagedPanel::firstExtra);
    c.Field("secondExtra", &PagedPanel::secondExtra);
    c.Field("nextButton", &PagedPanel::nextButton);
    c.Field("closeButton", &PagedPanel::closeButton);
    c.Field("pageSound", &PagedPanel::pageSound);
    c.Field("confirmSound", &PagedPanel::confirmSound);
    c.Field("pages", &PagedPanel::pages);
    c.Field("paged", &PagedPanel::paged);
    c.Field("pageIndex", &PagedPanel::pageIndex);
    // Kept out of serialization, as it is state of the running panel that OnEnable resets.
    c.Field("closing", &PagedPanel::closing, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Method("get_AnyOpen", &PagedPanel::get_AnyOpen);
    c.Method("Open", &PagedPanel::Open).Virtual();
    c.Method("OpenWithText", &PagedPanel::OpenWithText);
    c.Method("Close", &PagedPanel::Close);
    c.Method("NextPage", &PagedPanel::NextPage);
    c.Method("Dismiss", &PagedPanel::Dismiss);
    c.Method("Awake", &PagedPanel::Awake);
    c.Method("OnEnable", &PagedPanel::OnEnable);
    c.Method("OnDestroy", &PagedPanel::OnDestroy);
    c.Method("add_Dismissed", &PagedPanel::add_Dismissed);
    c.Method("remove_Dismissed", &PagedPanel::remove_Dismissed);
}
