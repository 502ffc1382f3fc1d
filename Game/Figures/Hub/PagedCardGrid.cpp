/*
 * Shows entries as cards on pages side by side and turns the pages by drag, fling, dots or a call.
 * ScrollPosition is the shared state: LayoutPages works out the visible pages from it, takes page
 * objects from a pool and fills them through EntryCount and FillCard. A press runs from OnPress
 * through Update, which chooses between scrolling and dragging a card out, to OnRelease, which
 * turns the page, ends the drag or reports a tap. Prepare must come before any layout, and
 * ResetPages sets the page range for a number of entries.
 */
#include "Game/Figures/Hub/PagedCardGrid.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "Game/Core/Helpers/GameUtils.h"
#include "Game/Core/Services/SoundPlayerInterface.h"
#include "Game/Toolkits/Tween/TweenHost.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/Tween/Tween.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Input.h"
#include "ScriptApi/CoreModule/Mathf.h"
#include "ScriptApi/CoreModule/Screen.h"
#include "ScriptApi/CoreModule/TimeAndSystemInfo.h"

namespace Game::Collection
{
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;

namespace
{
// The search goes on behind the inserted value, so a value that contains the mark is not replaced
// again.
std::string Replace(std::string text, const std::string& mark, const std::string& value)
{
    for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + value.size()))
        text.replace(at, mark.size(), value);
    return text;
}
} // namespace

// Gesture thresholds are kept in inches so that they mean the same finger travel at any screen
// density: 80 pixels at 160 dpi are 0.5.
float PagedCardGrid::Inches(float pixels)
{
    return pixels / NuvroEngine::Screen::dpi();
}

void PagedCardGrid::ctor()
{
    Rows = 3;
    Columns = 3;
    PageWidth = 100.0f;
    DragThresholdInches = 0.5f;
    FlingThresholdInches = 0.5f;
    HoldToDragSeconds = 0.5f;
    PagePool = ScriptRuntime::New<PageList>();
    ActivePages = ScriptRuntime::New<PageList>();
    // No page has the index -1, so the first layout sees a changed range and fills its pages.
    FirstVisiblePage = LastVisiblePage = PreviousFirstVisiblePage = PreviousLastVisiblePage = -1;
}

// The page is counted from one here, while CurrentPage and LastPage count from zero.
void PagedCardGrid::ShowPageLabel(int32_t page, int32_t count)
{
    if (PageLabel == nullptr)
        return;
    std::string text = Replace(kPageLabelFormat, "{0}", std::to_string(page));
    text = Replace(text, "{1}", std::to_string(count));
    PageLabel->set_text(System::String::New(text));
}

void PagedCardGrid::Awake()
{
    if (GridButton == nullptr)
        GridButton = GetComponent<Sprite2DToolkit::UIItemComponent>();
    Prepare();
}

void PagedCardGrid::Prepare()
{
    // A hook of 0 means not subscribed, so a second call adds no second handler.
    if (PageToggleGroup != nullptr && m_DotsHook == 0)
        m_DotsHook = PageToggleGroup->OnChange.Add([this](Sprite2DToolkit::ToggleGroupComponent&) { OnPageDotsChanged(); });
    if (PageLabel != nullptr)
    {
        std::string text = Replace(kPageLabelFormat, "{0}", kPageLabelPlaceholder);
        PageLabel->set_text(System::String::New(Replace(text, "{1}", kPageLabelPlaceholder)));
    }
    // CreatePage makes this many cards, so the product must be set before the pages below are
    // made.
    CardsPerPage = Rows * Columns;
    MaxScroll = PageWidth * static_cast<float>(std::max(0, LastPage));
    for (int32_t i = 0; i < kPrewarmedPages; ++i)
        if (PageRef page = CreatePage(); page != nullptr)
        {
            page->gameObject()->SetActive(false);
            PagePool->Add(page);
        }
    // LayoutPages and RefillPages return at once until this is set.
    IsInitialised = true;
}

// Makes a page with its cards, all inactive, so that later fills only switch and rewrite them. The
// result is null without a page prefab, and the page holds fewer cards if CreateCard returns null.
PagedCardGrid::PageRef PagedCardGrid::CreatePage()
{
    if (PagePrefab == nullptr)
        return nullptr;
    const int32_t layer = gameObject()->layer();
    PageRef page = NuvroEngine::Object::Instantiate(PagePrefab);
    Game::Core::GameUtils::SetLayerRecursively(page->gameObject(), layer);
    Ref<NuvroEngine::Transform> pageTransform = page->transform();
    pageTransform->SetParent(ContentRoot, false);
    pageTransform->set_localPosition(Vector3{0.0f, 0.0f, 0.0f});
    page->Cards = ScriptRuntime::New<CardPage::CardList>();
    // The parent is the nearest button found from the content root upwards, or the grid's own
    // button when there is no content root.
    Ref<Sprite2DToolkit::UIItemComponent> above = ContentRoot != nullptr ? ContentRoot->GetComponentInParent<Sprite2DToolkit::UIItemComponent>() : GridButton;
    for (int32_t i = 0; i < CardsPerPage; ++i)
    {
        CardRef card = CreateCard();
        if (card == nullptr)
            break;
        Game::Core::GameUtils::SetLayerRecursively(card->gameObject(), layer);
        card->transform()->SetParent(pageTransform, false);
        if (Ref<Sprite2DToolkit::UIItemComponent> button = ButtonOf(card); button != nullptr)
        {
            // Presses on a card reach the grid's own button too.
            if (above != nullptr)
                button->Item().SetParentItem(&above->Item());
            // The event passes the button's item rather than the card, so OnCardDown has to look
            // the card up.
            button->Item().OnPressWithItem.Add([this](Sprite2D::UIItem& pressed) { OnCardDown(pressed); });
        }
        card->gameObject()->SetActive(false);
        page->Cards->Add(card);
    }
    return page;
}

// Hands out an active page, pooled if possible; null only when a new one cannot be made.
PagedCardGrid::PageRef PagedCardGrid::TakePage()
{
    PageRef page;
    if (PagePool->Count() > 0)
    {
        page = (*PagePool)[PagePool->Count() - 1];
        PagePool->RemoveAt(PagePool->Count() - 1);
    }
    else
    {
        page = CreatePage();
    }
    if (page != nullptr)
        page->gameObject()->SetActive(true);
    return page;
}

// Later pages move down one index on removal, so callers return pages from the end to keep the
// rest in order.
void PagedCardGrid::ReturnPage(int32_t index)
{
    PageRef page = (*ActivePages)[index];
    ActivePages->RemoveAt(index);
    page->gameObject()->SetActive(false);
    PagePool->Add(page);
}

void PagedCardGrid::OnEnable()
{
    // The press hook stands for both hooks; OnDisable sets it back to 0, so the next enable
    // subscribes again.
    if (GridButton != nullptr && m_PressHook == 0)
    {
        m_PressHook = GridButton->Item().OnPress.Add([this] { OnPress(); });
        m_ReleaseHook = GridButton->Item().OnRelease.Add([this] { OnRelease(); });
    }
    // Entries may have changed while the grid was disabled, so the cards are refilled even if the
    // same pages are visible.
    ForceRefresh = true;
    LayoutPages(true);
}

void PagedCardGrid::OnDisable()
{
    if (GridButton != nullptr && m_PressHook != 0)
    {
        GridButton->Item().OnPress.Remove(m_PressHook);
        GridButton->Item().OnRelease.Remove(m_ReleaseHook);
    }
    m_PressHook = m_ReleaseHook = 0;
}

void PagedCardGrid::OnDestroy()
{
    // The tween's functions hold a bare this, so it must not run on after the grid is gone.
    if (PageTween)
        PageTween->Kill();
    PageTween.reset();
    if (PageToggleGroup != nullptr && m_DotsHook != 0)
        PageToggleGroup->OnChange.Remove(m_DotsHook);
    m_DotsHook = 0;
}

// Starts over at the first page with no pages laid out; the next layout fetches and fills them.
// CardsPerPage is the divisor, so Prepare must have run.
void PagedCardGrid::ResetPages(int32_t count)
{
    // Rounds up to whole pages: with 9 cards a page, 10 entries give 18 / 9 - 1 = 1, the second
    // page. No entries give -1, raised to 0, so one empty page remains.
    LastPage = std::max(0, (count + CardsPerPage - 1) / CardsPerPage - 1);
    MaxScroll = PageWidth * static_cast<float>(LastPage);
    ScrollPosition = 0.0f;
    CurrentPage = 0;
    FirstVisiblePage = LastVisiblePage = PreviousFirstVisiblePage = PreviousLastVisiblePage = -1;
    while (ActivePages->Count() > 0)
        ReturnPage(ActivePages->Count() - 1);
}

void PagedCardGrid::ShowFirstPage()
{
    // The count goes first, so that dot 0 exists before it is selected where the indicator feeds
    // the same group.
    if (PageIndicator != nullptr)
        PageIndicator->set_PageCount(LastPage + 1);
    if (PageToggleGroup != nullptr)
        PageToggleGroup->Select(0);
    ShowPageLabel(1, LastPage + 1);
}

// Rewrites the cards of the pages on show without moving them or working out the visible range
// again.
void PagedCardGrid::RefillPages()
{
    if (!IsInitialised)
        return;
    for (int32_t i = 0; i < ActivePages->Count(); ++i)
        FillPage((*ActivePages)[i], (FirstVisiblePage + i) * CardsPerPage, false);
}

void PagedCardGrid::Refresh(bool animate)
{
    ForceRefresh = true;
    LayoutPages(animate);
}

// Both the drag and the page tween move the grid through here, so each step also brings in the
// pages it uncovers.
void PagedCardGrid::SetScroll(float value)
{
    if (value == ScrollPosition)
        return;
    ScrollPosition = value;
    LayoutPages(false);
}

// Page objects belong to positions in the visible range, not to fixed pages: when the range moves
// from 0-1 to 1-2, the first object is refilled with page 1.
void PagedCardGrid::LayoutPages(bool animate)
{
    if (!IsInitialised)
        return;
    // Pulled beyond the first page the floor is negative, and beyond the last it is too high; the
    // clamp keeps the range on real pages.
    FirstVisiblePage = std::clamp(static_cast<int32_t>(std::floor(ScrollPosition / PageWidth)), 0, LastPage);
    LastVisiblePage = FirstVisiblePage;
    // Here x is the left edge of the next page. At width 100 and scroll 150, page 1 is first and
    // page 2 begins at 50, so both show; at scroll 100 the next edge is at 100 and page 1 stands
    // alone.
    for (float x = PageWidth * static_cast<float>(FirstVisiblePage + 1) - ScrollPosition; x >= 0.0f && x < PageWidth && LastVisiblePage < LastPage;
         x += PageWidth)
        ++LastVisiblePage;
    const int32_t visible = LastVisiblePage - FirstVisiblePage + 1;
    while (ActivePages->Count() > visible)
        ReturnPage(ActivePages->Count() - 1);
    // While the scroll moves within the same pages only positions change, which spares refilling
    // the cards on each step.
    const bool refill = FirstVisiblePage != PreviousFirstVisiblePage || LastVisiblePage != PreviousLastVisiblePage || ForceRefresh;
    for (int32_t i = 0; i < visible; ++i)
    {
        if (ActivePages->Count() == i)
        {
            PageRef page = TakePage();
            // Leaving here keeps ForceRefresh and the previous range as they were, so a forced
            // fill is still due at the next layout.
            if (page == nullptr)
                return;
            ActivePages->Add(page);
        }
        const PageRef& page = (*ActivePages)[i];
        if (refill)
            FillPage(page, (FirstVisiblePage + i) * CardsPerPage, animate);
        Ref<NuvroEngine::Transform> pageTransform = page->transform();
        Vector3 position = pageTransform->localPosition();
        // At width 100 and scroll 150, page 1 stands at -50 and page 2 at 50.
        position.x = PageWidth * static_cast<float>(FirstVisiblePage + i) - ScrollPosition;
        pageTransform->set_localPosition(position);
    }
    PreviousFirstVisiblePage = FirstVisiblePage;
    PreviousLastVisiblePage = LastVisiblePage;
    ForceRefresh = false;
}

void PagedCardGrid::FillPage(const Ref<CardPage>& page, int32_t firstIndex, bool animate)
{
    const int32_t entries = EntryCount();
    // The second bound covers a page that got fewer cards than CardsPerPage.
    for (int32_t i = firstIndex; i < firstIndex + CardsPerPage && i - firstIndex < page->Cards->Count(); ++i)
    {
        const CardRef& card = (*page->Cards)[i - firstIndex];
        // Slots behind the last entry are hidden, not removed, so the page can be used for a full
        // one later.
        if (i >= entries)
        {
            card->gameObject()->SetActive(false);
            continue;
        }
        if (!card->gameObject()->activeSelf())
            card->gameObject()->SetActive(true);
        FillCard(card, i, animate);
        PlaceCard(card, i);
    }
}

// With 3 rows and 3 columns, entry 14 has slot 5 and goes to column 2, row 1. CardsPerPage is a
// multiple of Columns, so index % Columns is also the column within the page.
void PagedCardGrid::PlaceCard(const CardRef& card, int32_t index) const
{
    const int32_t slot = index % CardsPerPage;
    card->transform()->set_localPosition(Vector3{CardOriginX + CardSpacingX * static_cast<float>(index % Columns),
                                                 CardOriginY + CardSpacingY * static_cast<float>(slot / Columns), CardDepth});
}

Ref<Sprite2DToolkit::UIItemComponent> PagedCardGrid::ButtonOf(const CardRef& card)
{
    return card != nullptr ? card->GetComponent<Sprite2DToolkit::UIItemComponent>() : nullptr;
}

void PagedCardGrid::ReleaseCardButton(const CardRef& card)
{
    if (Ref<Sprite2DToolkit::UIItemComponent> button = ButtonOf(card); button != nullptr)
        button->Item().Release(false);
}

void PagedCardGrid::OnPress()
{
    IsPressed = true;
    // A press stops a running page turn, so the tween and the finger do not both move the scroll.
    if (PageTween)
        PageTween->Kill();
    PageTween.reset();
    // All three start equal, so the first Update does not see a jump from an earlier press.
    PressStart = PointerPosition = PreviousPointer = NuvroEngine::Input::mousePosition();
}

// Finds the card by the address of its button's item among the pages on show. An item that belongs
// to none of them changes nothing.
void PagedCardGrid::OnCardDown(Sprite2D::UIItem& item)
{
    for (int32_t p = 0; p < ActivePages->Count(); ++p)
    {
        const Ref<CardPage::CardList>& cards = (*ActivePages)[p]->Cards;
        for (int32_t c = 0; cards != nullptr && c < cards->Count(); ++c)
            if (Ref<Sprite2DToolkit::UIItemComponent> button = ButtonOf((*cards)[c]); button != nullptr && &button->Item() == &item)
            {
                CardPressed((*cards)[c]);
                return;
            }
    }
}

void PagedCardGrid::CardPressed(const CardRef& card)
{
    PressedCard = card;
    HoldTime = 0.0f;
}

// Without a drag camera the screen point itself serves as the world point.
Vector3 PagedCardGrid::WorldPoint(Vector3 screen) const
{
    return DragCamera != nullptr ? DragCamera->ScreenToWorldPoint(screen) : screen;
}

void PagedCardGrid::Update()
{
    if (!IsPressed)
    {
        // StartDragOut clears IsPressed, so a dragged card is moved in this branch. Its depth is
        // kept and only x and y follow the pointer.
        if (IsDragging && DragCopy != nullptr)
        {
            PointerPosition = NuvroEngine::Input::mousePosition();
            const Vector3 world = WorldPoint(PointerPosition);
            Ref<NuvroEngine::Transform> copy = DragCopy->transform();
            copy->set_position(Vector3{world.x + GrabOffset.x, world.y + GrabOffset.y, copy->position().z});
            PreviousPointer = PointerPosition;
        }
        return;
    }
    PointerPosition = NuvroEngine::Input::mousePosition();
    if (IsScrolling)
    {
        // The two lists grow in step, one time for each move, and TurnAfterScroll reads them by
        // the same index.
        DragDeltas.push_back(PointerPosition - PreviousPointer);
        DragDeltaTimes.push_back(NuvroEngine::Time::time());
        if (TurnsAfterScroll())
        {
            // Previous minus current: a finger moving left gives a positive step and scrolls
            // towards higher pages.
            const Vector3 d = WorldPoint(PreviousPointer) - WorldPoint(PointerPosition);
            float next = ScrollPosition + d.x;
            // Beyond either end the step is scaled by kRubberBand instead of being applied whole.
            if (next < 0.0f || next > MaxScroll)
                next = ScrollPosition + d.x * kRubberBand;
            SetScroll(next);
        }
    }
    else
    {
        const Vector3 d = PointerPosition - PressStart;
        // Scrolling needs enough travel and a mostly sideways direction. A level move has d.y of 0
        // and an infinite ratio, which passes.
        if (Inches(std::fabs(d.x)) >= DragThresholdInches && std::fabs(d.x / d.y) > kSidewaysRatio && CanStartScroll())
        {
            IsScrolling = true;
            // The scroll takes the press over from the card; with PressedCard cleared it can
            // become neither a tap nor a drag out.
            if (PressedCard != nullptr)
                ReleaseCardButton(PressedCard);
            PressedCard = nullptr;
            ScrollBegan();
        }
        else if (PressedCard != nullptr && CanHold(PressedCard))
        {
            HoldTime += NuvroEngine::Time::unscaledDeltaTime();
            // Either holding long enough or moving far enough up or down pulls the card out, but
            // only while the grid rests on its page.
            if (AllowsDragOut() && (HoldTime >= HoldToDragSeconds || Inches(std::fabs(d.y)) >= DragThresholdInches) && IsAtPage())
                StartDragOut();
        }
    }
    PreviousPointer = PointerPosition;
}

// Turns the press into a drag: from the next Update on, the copy follows the pointer while
// PressedCard still names the original.
void PagedCardGrid::StartDragOut()
{
    ReleaseCardButton(PressedCard);
    IsDragging = true;
    IsPressed = false;
    DragCopy = MakeDragCopy(PressedCard);
    // IsDragging stays set, so DragFinished is still called on release and then gets a null copy.
    if (DragCopy == nullptr)
        return;
    Ref<NuvroEngine::Transform> copy = DragCopy->transform();
    copy->set_position(PressedCard->transform()->position());
    copy->set_localScale(Vector3{1.0f, 1.0f, 1.0f});
    const Vector3 world = WorldPoint(PointerPosition);
    const Vector3 at = copy->position();
    // Keeping the distance between the copy and the pointer stops the copy from jumping to the
    // pointer on its first move.
    GrabOffset = Vector3{at.x - world.x, at.y - world.y, 0.0f};
    DragBegan(DragCopy);
}

// Chooses the page after a scroll: a neighbour after a fling, otherwise the nearest one.
void PagedCardGrid::TurnAfterScroll()
{
    const float now = NuvroEngine::Time::time();
    Vector3 sum{0.0f, 0.0f, 0.0f};
    // Runs from the newest move back and stops at the first one older than kFlingSeconds, so a
    // long slow drag does not count as a fling.
    for (size_t i = DragDeltas.size(); i-- > 0;)
    {
        if (DragDeltaTimes[i] < now - kFlingSeconds)
            break;
        sum = sum + DragDeltas[i];
    }
    const bool fling = Inches(std::fabs(sum.x)) >= FlingThresholdInches;
    // A positive sum is a move to the right, which goes back a page. Without a fling, or with no
    // page on that side, the scroll is rounded: 160 at width 100 gives page 2.
    if (fling && sum.x > 0.0f && CurrentPage > 0)
        GoToPage(CurrentPage - 1);
    else if (fling && sum.x < 0.0f && CurrentPage < LastPage)
        GoToPage(CurrentPage + 1);
    else
        GoToPage(std::clamp(static_cast<int32_t>(std::lround(ScrollPosition / PageWidth)), 0, LastPage));
}

void PagedCardGrid::OnRelease()
{
    IsPressed = false;
    if (IsScrolling)
    {
        IsScrolling = false;
        const Vector3 now = NuvroEngine::Input::mousePosition();
        // Adds the movement since the last Update, which the fling sum would otherwise miss.
        DragDeltas.push_back(now - PreviousPointer);
        DragDeltaTimes.push_back(NuvroEngine::Time::time());
        if (TurnsOnRelease())
            TurnAfterScroll();
        ScrollFinished();
    }
    else if (IsDragging)
    {
        CardRef copy = DragCopy;
        // The callback comes before the clean-up, so the copy, PressedCard and IsDragging are
        // still valid inside it.
        DragFinished(copy);
        IsDragging = false;
        PressedCard = nullptr;
        if (copy != nullptr)
            NuvroEngine::Object::Destroy(copy->gameObject().Get());
        DragCopy = nullptr;
    }
    else
    {
        const Vector3 moved = NuvroEngine::Input::mousePosition() - PressStart;
        // A tap needs a card, little travel in any direction and a resting page, so a press that
        // stops a page turn is not taken for one.
        if (TapAllowed() && PressedCard != nullptr && Inches(std::sqrt(Vector3::Dot(moved, moved))) < kTapInches && IsAtPage())
        {
            CardRef card = PressedCard;
            TapOnCard(card);
            PressedCard = nullptr;
        }
        else
        {
            // OnPress may have stopped a turn halfway; CurrentPage already names its target, so
            // this finishes it.
            GoToPage(CurrentPage);
        }
    }
    // The next scroll must not count the moves of this one.
    DragDeltas.clear();
    DragDeltaTimes.clear();
}

// False during a page turn or a scroll between pages, which holds back taps and dragging out.
bool PagedCardGrid::IsAtPage() const
{
    return NuvroEngine::Mathf::Approximately(ScrollPosition, PageWidth * static_cast<float>(CurrentPage));
}

// CurrentPage and the label change at once, while the scroll follows by tween and lays out pages
// on the way.
void PagedCardGrid::GoToPage(int32_t page)
{
    const int32_t old = CurrentPage;
    CurrentPage = std::max(0, page);
    ShowPageLabel(CurrentPage + 1, LastPage + 1);
    if (PageTween)
        PageTween->Kill();
    PageTween.reset();
    const float end = PageWidth * static_cast<float>(CurrentPage);
    // At the target already, no tween is made, but the dots are still brought into line below.
    if (!NuvroEngine::Mathf::Approximately(ScrollPosition, end))
    {
        auto tween = Tweening::TweenHost::Manager().To<float>([this] { return ScrollPosition; }, [this](float value) { SetScroll(value); }, end,
                                                              kPageTurnSeconds);
        if (tween)
        {
            tween->SetEase(Tween::Ease::kOutSine);
            tween->OnComplete([this] { PageTween.reset(); });
            PageTween = tween;
        }
    }
    // CurrentPage is set by now, so if this selection raises OnChange, the nested GoToPage finds
    // the page unchanged and plays no sound.
    if (PageToggleGroup != nullptr)
        PageToggleGroup->Select(CurrentPage);
    // Settling back on the same page is silent.
    if (CurrentPage == old)
        return;
    Game::Core::SoundPlayRequest request;
    request.name = kPageTurnSound;
    request.volume = 1.0f;
    if (Game::Core::ISoundPlayer* player = Game::Core::ISoundPlayer::Instance(); player != nullptr)
        player->Play(request);
}

// Follows a dot chosen by the player. Where dots may not be selected, the selection is put back to
// the current page.
void PagedCardGrid::OnPageDotsChanged()
{
    if (PageToggleGroup == nullptr)
        return;
    if (!DotsSelectable())
    {
        PageToggleGroup->Select(CurrentPage);
        return;
    }
    // During a press the dots are ignored, because the release decides the page.
    if (!IsPressed)
        GoToPage(PageToggleGroup->SelectedIndex());
}
} // namespace Game::Collection

NUVRO_SCRIPT_CLASS(Game::Collection::CardPage, NuvroEngine::NovaBehaviour, "Game.Collection.dll", "Game.Collection", "CardPage")
{
    c.Field("Cards", &Game::Collection::CardPage::Cards);
}

// Script names are given as strings beside the member pointers, so renaming a C++ member leaves
// its script name as it was. The tween, the drag moves and the hook ids are not registered and
// stay on the C++ side.
NUVRO_SCRIPT_CLASS(Game::Collection::PagedCardGrid, NuvroEngine::NovaBehaviour, "Game.Collection.dll", "Game.Collection", "PagedCardGrid")
{
    using Game::Collection::PagedCardGrid;
    c.Field("GridButton", &PagedCardGrid::GridButton);
    c.Field("PageLabel", &PagedCardGrid::PageLabel);
    c.Field("PageIndicator", &PagedCardGrid::PageIndicator);
    c.Field("PageToggleGroup", &PagedCardGrid::PageToggleGroup);
    c.Field("ContentRoot", &PagedCardGrid::ContentRoot);
    c.Field("Rows", &PagedCardGrid::Rows);
    c.Field("Columns", &PagedCardGrid::Columns);
    c.Field("CardOriginX", &PagedCardGrid::CardOriginX);
    c.Field("CardOriginY", &PagedCardGrid::CardOriginY);
    c.Field("CardDepth", &PagedCardGrid::CardDepth);
    c.Field("CardSpacingX", &PagedCardGrid::CardSpacingX);
    c.Field("CardSpacingY", &PagedCardGrid::CardSpacingY);
    c.Field("PageWidth", &PagedCardGrid::PageWidth);
    c.Field("DragThresholdInches", &PagedCardGrid::DragThresholdInches);
    c.Field("FlingThresholdInches", &PagedCardGrid::FlingThresholdInches);
    c.Field("HoldToDragSeconds", &PagedCardGrid::HoldToDragSeconds);
    c.Field("DragCamera", &PagedCardGrid::DragCamera);
    c.Field("PagePrefab", &PagedCardGrid::PagePrefab);
    c.Field("IsInitialised", &PagedCardGrid::IsInitialised);
    c.Field("PagePool", &PagedCardGrid::PagePool);
    c.Field("IsPressed", &PagedCardGrid::IsPressed);
    c.Field("IsScrolling", &PagedCardGrid::IsScrolling);
    c.Field("PressStart", &PagedCardGrid::PressStart);
    c.Field("PointerPosition", &PagedCardGrid::PointerPosition);
    c.Field("PreviousPointer", &PagedCardGrid::PreviousPointer);
    c.Field("PressedCard", &PagedCardGrid::PressedCard);
    c.Field("HoldTime", &PagedCardGrid::HoldTime);
    c.Field("IsDragging", &PagedCardGrid::IsDragging);
    c.Field("GrabOffset", &PagedCardGrid::GrabOffset);
    c.Field("DragCopy", &PagedCardGrid::DragCopy);
    c.Field("CardsPerPage", &PagedCardGrid::CardsPerPage);
    c.Field("MaxScroll", &PagedCardGrid::MaxScroll);
    c.Field("LastPage", &PagedCardGrid::LastPage);
    c.Field("FirstVisiblePage", &PagedCardGrid::FirstVisiblePage);
    c.Field("LastVisiblePage", &PagedCardGrid::LastVisiblePage);
    c.Field("PreviousFirstVisiblePage", &PagedCardGrid::PreviousFirstVisiblePage);
    c.Field("PreviousLastVisiblePage", &PagedCardGrid::PreviousLastVisiblePage);
    c.Field("ActivePages", &PagedCardGrid::ActivePages);
    c.Field("ForceRefresh", &PagedCardGrid::ForceRefresh);
    c.Field("ScrollPosition", &PagedCardGrid::ScrollPosition);
    c.Field("CurrentPage", &PagedCardGrid::CurrentPage);
    c.Method("ctor", &PagedCardGrid::ctor);
    c.Method("Awake", &PagedCardGrid::Awake);
    c.Method("OnEnable", &PagedCardGrid::OnEnable);
    c.Method("OnDisable", &PagedCardGrid::OnDisable);
    c.Method("OnDestroy", &PagedCardGrid::OnDestroy);
    c.Method("Update", &PagedCardGrid::Update);
    c.Method("RefillPages", &PagedCardGrid::RefillPages);
    c.Method("GoToPage", &PagedCardGrid::GoToPage);
    c.Method("get_CurrentPage", &PagedCardGrid::get_CurrentPage);
    c.Method("set_CurrentPage", &PagedCardGrid::set_CurrentPage);
    c.Method("get_ScrollPosition", &PagedCardGrid::get_ScrollPosition);
    c.Method("set_ScrollPosition", &PagedCardGrid::set_ScrollPosition);
    c.Method("SetScroll", &PagedCardGrid::SetScroll);
    c.Method("IsAtPage", &PagedCardGrid::IsAtPage);
    c.Method("get_ActivePages", &PagedCardGrid::get_ActivePages);
    c.Method("OnPress", &PagedCardGrid::OnPress);
    c.Method("OnRelease", &PagedCardGrid::OnRelease).Virtual();
}
