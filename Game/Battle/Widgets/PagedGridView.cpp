/*
 * Shows a list of entries as pages side by side and lets the player drag, flick or select between
 * them. SetData stores the entries and callbacks, and Layout turns the scroll position into the
 * range of visible pages, taking rows from a pool and filling them through the populate callback.
 * Update moves the scroll while a drag lasts; OnRelease picks a page, and GoToPage tweens the
 * scroll there. Scroll changes made through set_Scroll lead back to Layout. Awake has to run
 * first, since until then SetData and Layout do nothing.
 */
#include "Game/Battle/Widgets/PagedGridView.h"

#include <algorithm>
#include <cmath>

#include "Game/Core/Helpers/GameUtils.h"
#include "Game/Core/Services/SoundPlayerInterface.h"
#include "Game/Core/Ui/GameCamera.h"
#include "Game/Toolkits/Tween/TweenHost.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Input.h"
#include "ScriptApi/CoreModule/Mathf.h"
#include "ScriptApi/CoreModule/Screen.h"
#include "ScriptApi/CoreModule/TimeAndSystemInfo.h"

namespace Game::Battle
{
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;

// Turns pixels into inches so that drag thresholds feel alike on different screens: 160 pixels at
// 320 dpi are 0.5. An unknown dpi gives 0, and then no drag starts while minDragInches is above 0.
float PagedGridView::Inches(float pixels)
{
    const float dpi = NuvroEngine::Screen::dpi();
    return dpi > 0.0f ? pixels / dpi : 0.0f;
}

void PagedGridView::ctor()
{
    linesPerPage = 2;
    columns = 3;
    pageWidth = 100.0f;
    minDragInches = 0.5f;
    minSwipeInches = 0.5f;
    dragScrolling = true;
    selectorNavigation = true;
    clearTapItem = true;
    // No real page range equals -1, so the first Layout sees a change and fills its rows.
    firstVisible = lastVisible = previousFirst = previousLast = -1;
}

// Makes one row with itemsPerPage items, all inactive until PopulateRow shows those that have an
// entry. Gives null when either prefab is missing, and callers have to check for that.
Ref<PagedGridRow> PagedGridView::BuildRow()
{
    if (rowPrefab == nullptr || itemPrefab == nullptr)
        return nullptr;
    const int32_t layer = gameObject()->layer();
    Ref<PagedGridRow> row = NuvroEngine::Object::Instantiate(rowPrefab);
    Core::GameUtils::SetLayerRecursively(row->gameObject(), layer);
    Ref<NuvroEngine::Transform> rowTransform = row->transform();
    rowTransform->SetParent(content, false);
    rowTransform->set_localPosition(Vector3{0.0f, 0.0f, 0.0f});
    // Starts from an empty list so that position i in it is the cell with number i, which
    // PopulateRow relies on.
    row->items.clear();
    for (int32_t i = 0; i < itemsPerPage; ++i)
    {
        Ref<PagedGridItem> item = NuvroEngine::Object::Instantiate(itemPrefab);
        Core::GameUtils::SetLayerRecursively(item->gameObject(), layer);
        item->transform()->SetParent(rowTransform, false);
        // An item whose prefab names no touch component uses the one on its own object, if there
        // is one.
        if (item->touch == nullptr)
            item->touch = item->GetComponent<Sprite2DToolkit::UIItemComponent>();
        if (item->touch != nullptr)
        {
            // Presses on an item reach the grid's touch area too.
            if (touchItem != nullptr)
                item->touch->Item().SetParentItem(&touchItem->Item());
            item->touch->Item().OnPressWithItem.Add([this](Sprite2D::UIItem& pressed) { OnItemPressed(pressed); });
        }
        item->gameObject()->SetActive(false);
        row->items.push_back(item);
    }
    return row;
}

// The row keeps its items and their last contents; Layout activates it again and refills it when
// it is reused.
void PagedGridView::PoolRow(Ref<PagedGridRow> row)
{
    row->gameObject()->SetActive(false);
    rowPool.push_back(std::move(row));
}

void PagedGridView::Awake()
{
    if (touchItem == nullptr)
        touchItem = GetComponent<Sprite2DToolkit::UIItemComponent>();
    // A handler id of 0 means not subscribed, which keeps the grid from subscribing twice. This
    // subscription lasts until OnDestroy, unlike the press handlers, which follow enabling and
    // disabling.
    if (pageSelector != nullptr && m_SelectorHandler == 0)
        m_SelectorHandler = pageSelector->OnChange.Add([this](int index) { OnSelectorChanged(index); });
    // Needed before the rows are built, as BuildRow reads it for the number of items: 2 lines of 3
    // columns make 6.
    itemsPerPage = linesPerPage * columns;
    maxScroll = pageWidth * static_cast<float>(std::max(0, lastPage));
    for (int32_t i = 0; i < kPooledRows; ++i)
        if (Ref<PagedGridRow> row = BuildRow(); row != nullptr)
            PoolRow(row);
    // Set last, once the rows are pooled; Layout, SetData and NotifyItems return early while it is
    // false.
    initialised = true;
}

void PagedGridView::OnEnable()
{
    if (touchItem != nullptr && m_PressHandler == 0)
    {
        m_PressHandler = touchItem->Item().OnPress.Add([this] { OnPress(); });
        m_ReleaseHandler = touchItem->Item().OnRelease.Add([this] { OnRelease(); });
    }
    // OnDisable gave the items' contents back through the release callback, so they have to be
    // filled again even if the same pages are visible.
    forceRefill = true;
    Layout();
}

// Hands each item of the row to the release callback so that its owner can free what populate gave
// it; without a callback nothing happens.
void PagedGridView::ReleaseItems(const Ref<PagedGridRow>& row)
{
    if (row == nullptr || !release)
        return;
    for (const Ref<PagedGridItem>& item : row->items)
        release(item);
}

void PagedGridView::OnDisable()
{
    if (touchItem != nullptr && m_PressHandler != 0)
    {
        touchItem->Item().OnPress.Remove(m_PressHandler);
        touchItem->Item().OnRelease.Remove(m_ReleaseHandler);
    }
    m_PressHandler = m_ReleaseHandler = 0;
    // Records the first visible row as seen before its items are released, without redrawing them.
    NotifyItems(false, 0);
    for (const Ref<PagedGridRow>& row : rows)
        ReleaseItems(row);
    // Pooled rows are released as well, because PoolRow hides a row without releasing what its
    // items hold.
    for (const Ref<PagedGridRow>& row : rowPool)
        ReleaseItems(row);
}

void PagedGridView::OnDestroy()
{
    // The tween's callbacks hold a bare pointer to this grid, so it must be stopped before the
    // grid goes.
    if (snapTween)
        snapTween->Kill();
    snapTween.reset();
    if (pageSelector != nullptr && m_SelectorHandler != 0)
        pageSelector->OnChange.Remove(m_SelectorHandler);
    m_SelectorHandler = 0;
}

// Replaces the callbacks and the entries. A list with the same objects in the same order refills
// the visible rows and keeps the page and scroll; a different one starts again at page 0. A call
// before Awake is dropped, not remembered.
void PagedGridView::SetData(PopulateAction populateAction, ReleaseAction releaseAction, const std::vector<Ref<ScriptRuntime::Object>>& list)
{
    if (!initialised)
        return;
    populate = std::move(populateAction);
    release = std::move(releaseAction);
    // Compares the objects by identity, so an entry changed in place still counts as the same
    // list; the refill below is what shows its new contents.
    const bool same = list.size() == entries.size() &&
                      std::equal(list.begin(), list.end(), entries.begin(), [](const auto& a, const auto& b) { return a.Get() == b.Get(); });
    if (same)
    {
        for (size_t i = 0; i < rows.size(); ++i)
            PopulateRow(rows[i], (firstVisible + static_cast<int32_t>(i)) * itemsPerPage);
        NotifyItems(false, 0);
        return;
    }
    entries = list;
    const int32_t count = static_cast<int32_t>(entries.size());
    // Rounds up: 7 entries at 6 per page give (7 + 5) / 6 = 2 pages, so lastPage is 1. No entries
    // give 0 pages, yet lastPage stays 0 and the dots show one page.
    const int32_t pages = itemsPerPage > 0 ? (count + itemsPerPage - 1) / itemsPerPage : 0;
    lastPage = std::max(0, pages - 1);
    maxScroll = pageWidth * static_cast<float>(lastPage);
    scroll = 0.0f;
    page = 0;
    // Forgets the old range, so Layout fills the rows even when page 0 was already the visible
    // one.
    firstVisible = lastVisible = previousFirst = previousLast = -1;
    while (!rows.empty())
    {
        PoolRow(rows.back());
        rows.pop_back();
    }
    if (pageDots != nullptr)
        pageDots->SetPageCount(lastPage + 1);
    if (pageSelector != nullptr)
        pageSelector->SetIndex(0);
    Layout();
    NotifyItems(false, 0);
}

void PagedGridView::Rebuild()
{
    // The visible range has not changed, so without this flag Layout would move the rows and leave
    // their contents alone.
    forceRefill = true;
    Layout();
}

void PagedGridView::set_Scroll(float value)
{
    // Setting the current value costs no layout. The value is not clamped, because a drag may pull
    // the grid a little past either end.
    if (value == scroll)
        return;
    scroll = value;
    Layout();
}

// Brings the rows in line with the scroll position. rows[i] stands for page firstVisible + i, so a
// change of range refills every visible row, while a scroll within the same range just moves them.
void PagedGridView::Layout()
{
    if (!initialised || pageWidth <= 0.0f)
        return;
    // The clamp handles overscroll: at a width of 100, a scroll of -20 floors to -1 and becomes
    // page 0.
    firstVisible = std::clamp(static_cast<int32_t>(std::floor(scroll / pageWidth)), 0, lastPage);
    lastVisible = firstVisible;
    while (lastVisible < lastPage)
    {
        // Adds the next page while its left edge lies inside the view. With width 100 and scroll
        // 130 the first page is 1; page 2 starts at 70 and is added, page 3 at 170 is not. At
        // exactly 100 the next edge is 100, so one row is enough. At most two rows are ever
        // wanted.
        const float nextLeft = pageWidth * static_cast<float>(lastVisible + 1) - scroll;
        if (nextLeft < 0.0f || nextLeft >= pageWidth)
            break;
        ++lastVisible;
    }
    const size_t wanted = static_cast<size_t>(lastVisible - firstVisible + 1);
    while (rows.size() > wanted)
    {
        PoolRow(rows.back());
        rows.pop_back();
    }
    const bool refill = firstVisible != previousFirst || lastVisible != previousLast || forceRefill;
    for (size_t i = 0; i < wanted; ++i)
    {
        if (rows.size() == i)
        {
            Ref<PagedGridRow> row;
            if (!rowPool.empty())
            {
                row = rowPool.back();
                rowPool.pop_back();
            }
            else
                row = BuildRow();
            // Leaves before the previous range and forceRefill are updated, so a refill still owed
            // is tried again by the next Layout.
            if (row == nullptr)
                return;
            row->gameObject()->SetActive(true);
            rows.push_back(row);
        }
        const Ref<PagedGridRow>& row = rows[i];
        if (refill)
            PopulateRow(row, (firstVisible + static_cast<int32_t>(i)) * itemsPerPage);
        Ref<NuvroEngine::Transform> rowTransform = row->transform();
        Vector3 position = rowTransform->localPosition();
        // At scroll 130 and width 100, page 1 sits at -30 and page 2 at 70. Just x is set; the row
        // keeps its y and z.
        position.x = pageWidth * static_cast<float>(firstVisible + static_cast<int32_t>(i)) - scroll;
        rowTransform->set_localPosition(position);
    }
    previousFirst = firstVisible;
    previousLast = lastVisible;
    forceRefill = false;
}

// Fills a row from the entry index first, which callers pass as a multiple of itemsPerPage. Cells
// past the last entry are hidden.
void PagedGridView::PopulateRow(const Ref<PagedGridRow>& row, int32_t first)
{
    if (row == nullptr)
        return;
    const int32_t count = static_cast<int32_t>(entries.size());
    for (int32_t k = first; k < first + itemsPerPage; ++k)
    {
        // Since first is a multiple of itemsPerPage, this is the cell within the row: entry 8 at 6
        // per page is cell 2.
        const int32_t d = k % itemsPerPage;
        if (d >= static_cast<int32_t>(row->items.size()))
            break;
        const Ref<PagedGridItem>& item = row->items[static_cast<size_t>(d)];
        if (k < count)
        {
            // The item is active before populate runs on it, and a cell hidden on a short page
            // comes back here.
            if (!item->gameObject()->activeSelf())
                item->gameObject()->SetActive(true);
            if (populate)
                populate(item, entries[static_cast<size_t>(k)]);
            item->transform()->set_localPosition(Vector3{originX + spacingX * static_cast<float>(d % columns),
                                                         originY + spacingY * static_cast<float>(d / columns), itemZ});
        }
        else
            item->gameObject()->SetActive(false);
    }
}

void PagedGridView::OnPress()
{
    dragging = true;
    // Stops a running snap so that it doesn't pull the grid against the finger; OnRelease starts a
    // new one if the grid rests between pages.
    if (snapTween)
        snapTween->Kill();
    snapTween.reset();
    // All three start equal, so the first movement measured is the one after the press.
    pressStart = pointer = previousPointer = NuvroEngine::Input::mousePosition();
}

// Finds the grid item that owns the pressed touch item by comparing addresses, in the visible rows
// and the pool; no match leaves pressedItem null.
void PagedGridView::OnItemPressed(Sprite2D::UIItem& item)
{
    pressedItem = nullptr;
    for (const auto* list : {&rows, &rowPool})
        for (const Ref<PagedGridRow>& row : *list)
            for (const Ref<PagedGridItem>& candidate : row->items)
                if (candidate->touch != nullptr && &candidate->touch->Item() == &item)
                    pressedItem = candidate;
}

void PagedGridView::Update()
{
    if (!dragging)
        return;
    pointer = NuvroEngine::Input::mousePosition();
    // Once a drag counts as sideways it stays so until release, even if the pointer later moves
    // vertically.
    if (horizontalDrag)
    {
        // Moves and their times are kept in step, one pair per frame, for the flick test in
        // OnRelease. They stay in pixels, as that test measures inches.
        deltas.push_back(pointer - previousPointer);
        deltaTimes.push_back(NuvroEngine::Time::time());
        Ref<Core::GameCamera> gameCamera = Core::GameCamera::Instance();
        if (dragScrolling && gameCamera != nullptr)
        {
            // Previous minus current: a pointer going left from world x 50 to 40 gives +10, and
            // the grid scrolls on towards later pages.
            const float move =
                gameCamera->ScreenToWorld(previousPointer.x, previousPointer.y, 0.0f).x - gameCamera->ScreenToWorld(pointer.x, pointer.y, 0.0f).x;
            float next = scroll + move;
            // A step that would end outside the range is scaled by kRubberBand, so the grid
            // resists instead of stopping dead.
            if (next < 0.0f || next > maxScroll)
                next = scroll + move * kRubberBand;
            set_Scroll(next);
        }
    }
    else
    {
        // Measured from the press and not from the last frame, so a slow drag still reaches the
        // threshold.
        const Vector3 d = pointer - pressStart;
        // A vertical movement (no sideways part) is never sideways; dy 0 is.
        const bool sideways = d.y == 0.0f ? d.x != 0.0f : std::fabs(d.x / d.y) > kMostlySideways;
        if (Inches(std::fabs(d.x)) >= minDragInches && sideways)
        {
            // Scrolling begins with the next frame and from this frame's pointer, so the grid
            // doesn't jump by the distance the threshold took.
            horizontalDrag = true;
            // The press now belongs to the drag, so the item lets go of it before listeners hear
            // that the drag started.
            if (pressedItem != nullptr && pressedItem->touch != nullptr)
                pressedItem->touch->Item().Release(false);
            pressedItem = nullptr;
            DragStarted.Invoke();
        }
    }
    previousPointer = pointer;
}

void PagedGridView::OnRelease()
{
    dragging = false;
    if (horizontalDrag)
    {
        horizontalDrag = false;
        const Vector3 now = NuvroEngine::Input::mousePosition();
        const float time = NuvroEngine::Time::time();
        // Adds the movement since the last Update, which would otherwise be missing from the
        // flick.
        deltas.push_back(now - previousPointer);
        deltaTimes.push_back(time);
        Vector3 sum{0.0f, 0.0f, 0.0f};
        for (size_t i = deltas.size(); i-- > 0;)
        {
            // Goes from the newest move back and stops at the first one that is too old; the times
            // rise through the list, so all earlier ones are older still.
            if (time - deltaTimes[i] > kFlickSeconds)
                break;
            sum = sum + deltas[i];
        }
        if (dragScrolling)
        {
            // A quick move to the right goes one page back and one to the left goes one page on.
            // Without a flick, or with one off either end, the nearest page wins: at width 100,
            // scroll 130 gives page 1 and 160 gives page 2.
            const bool flick = Inches(std::fabs(sum.x)) >= minSwipeInches;
            if (flick && sum.x > 0.0f && page > 0)
                GoToPage(page - 1);
            else if (flick && sum.x < 0.0f && page < lastPage)
                GoToPage(page + 1);
            else
                GoToPage(std::clamp(static_cast<int32_t>(std::lround(scroll / pageWidth)), 0, lastPage));
        }
        DragEnded.Invoke();
    }
    else
    {
        // A press that hardly moved forgets its item when clearTapItem is set; after a longer move
        // the item stays in pressedItem.
        if (clearTapItem && pressedItem != nullptr)
        {
            const Vector3 moved = NuvroEngine::Input::mousePosition() - pressStart;
            if (Inches(std::sqrt(Vector3::Dot(moved, moved))) < kTapInches)
                pressedItem = nullptr;
        }
        // The press may have stopped a snap halfway, so this sends the grid on to its current
        // page.
        GoToPage(page);
    }
    deltas.clear();
    deltaTimes.clear();
}

bool PagedGridView::IsAtPage() const
{
    // The scroll arrives through a float tween, so an exact comparison could fail at rest.
    return NuvroEngine::Mathf::Approximately(scroll, pageWidth * static_cast<float>(page));
}

// Makes target the current page and tweens the scroll to it. A negative target becomes 0, but the
// upper end is not clamped, so callers should pass at most lastPage. Going to the current page
// snaps back and refreshes without the page sound.
void PagedGridView::GoToPage(int32_t target)
{
    const int32_t old = page;
    page = std::max(0, target);
    if (snapTween)
        snapTween->Kill();
    snapTween.reset();
    const float end = pageWidth * static_cast<float>(page);
    if (!NuvroEngine::Mathf::Approximately(scroll, end))
    {
        // The setter goes through set_Scroll, so each step of the tween lays out the rows again.
        auto tween = Tweening::TweenHost::Manager().To<float>([this] { return scroll; }, [this](float value) { set_Scroll(value); }, end, kSnapSeconds);
        if (tween)
        {
            tween->SetEase(Tween::Ease::kOutSine);
            tween->OnComplete([this] { snapTween.reset(); });
            snapTween = tween;
        }
    }
    if (pageSelector != nullptr)
        pageSelector->SetIndex(page);
    if (page == old)
    {
        NotifyItems(true, 0);
        return;
    }
    Core::SoundPlayRequest request;
    request.name = kPageSound;
    request.group = Core::SoundGroup::EffectsGroup;
    request.volume = 1.0f;
    if (Core::ISoundPlayer* player = Core::ISoundPlayer::Instance(); player != nullptr)
        player->Play(request);
    // Names the row of the page being left while two are visible. Going from page 2 to 1 at scroll
    // 170 of width 100, the rows are pages 1 and 2, so the old page is row 1; going forward it is
    // row 0. With one row visible, index 1 matches none and NotifyItems returns.
    NotifyItems(true, page < old ? 1 : 0);
}

// With selector navigation off, the selector merely mirrors the grid and is set back to the
// current page. Comparing the indices first keeps that correction from repeating itself.
void PagedGridView::OnSelectorChanged(int32_t index)
{
    if (selectorNavigation)
    {
        if (!dragging)
            GoToPage(index);
    }
    else if (pageSelector != nullptr && pageSelector->Index() != page)
        pageSelector->SetIndex(page);
}

// Marks a row's items as seen and, if asked, redraws them. rowIndex counts visible rows, not
// pages, and one without a row is ignored.
void PagedGridView::NotifyItems(bool refresh, int32_t rowIndex)
{
    if (!initialised || rowIndex < 0 || static_cast<size_t>(rowIndex) >= rows.size())
        return;
    ISeenEntries* seen = ISeenEntries::Installed();
    for (const Ref<PagedGridItem>& item : rows[static_cast<size_t>(rowIndex)]->items)
    {
        // Entries are recorded under their sprite's name, so an item without a sprite or a current
        // definition is skipped. This comes before Refresh, which can then already find the entry
        // recorded.
        if (seen != nullptr && item->sprite != nullptr)
            if (const Sprite2D::SpriteDefinition* definition = item->sprite->Sprite().CurrentDefinition(); definition != nullptr)
                seen->MarkSeen(definition->name, ISeenEntries::kSeen);
        if (refresh)
            item->Refresh();
    }
}
} // namespace Game::Battle

namespace
{
// Reports the references held in the callbacks and vectors, which are not registered as fields
// below. Any new member of that kind has to be added here too, or the runtime won't learn of what
// it holds.
void TraversePagedGridView(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor)
{
    auto* grid = static_cast<Game::Battle::PagedGridView*>(object);
    grid->DragStarted.VisitReferences(visitor);
    grid->DragEnded.VisitReferences(visitor);
    grid->populate.VisitReferences(visitor);
    grid->release.VisitReferences(visitor);
    for (auto* list : {&grid->rowPool, &grid->rows})
        for (auto& row : *list)
            visitor.Visit(reinterpret_cast<ScriptRuntime::Object**>(&row));
    for (auto& entry : grid->entries)
        visitor.Visit(reinterpret_cast<ScriptRuntime::Object**>(&entry));
}
} // namespace

NUVRO_SCRIPT_CLASS(Game::Battle::PagedGridView, NuvroEngine::NovaBehaviour, "Game.Battle.dll", "Game.Battle", "PagedGridView")
{
    using Game::Battle::PagedGridView;
    c.Field("touchItem", &PagedGridView::touchItem);
    c.Field("content", &PagedGridView::content);
    c.Field("linesPerPage", &PagedGridView::linesPerPage);
    c.Field("columns", &PagedGridView::columns);
    c.Field("originX", &PagedGridView::originX);
    c.Field("originY", &PagedGridView::originY);
    c.Field("itemZ", &PagedGridView::itemZ);
    c.Field("spacingX", &PagedGridView::spacingX);
    c.Field("spacingY", &PagedGridView::spacingY);
    c.Field("pageWidth", &PagedGridView::pageWidth);
    c.Field("minDragInches", &PagedGridView::minDragInches);
    c.Field("minSwipeInches", &PagedGridView::minSwipeInches);
    c.Field("itemPrefab", &PagedGridView::itemPrefab);
    c.Field("rowPrefab", &PagedGridView::rowPrefab);
    c.Field("dragScrolling", &PagedGridView::dragScrolling);
    c.Field("selectorNavigation", &PagedGridView::selectorNavigation);
    c.Field("clearTapItem", &PagedGridView::clearTapItem);
    c.Field("initialised", &PagedGridView::initialised);
    c.Field("dragging", &PagedGridView::dragging);
    c.Field("pressStart", &PagedGridView::pressStart);
    c.Field("pointer", &PagedGridView::pointer);
    c.Field("previousPointer", &PagedGridView::previousPointer);
    c.Field("pressedItem", &PagedGridView::pressedItem);
    c.Field("itemsPerPage", &PagedGridView::itemsPerPage);
    c.Field("maxScroll", &PagedGridView::maxScroll);
    c.Field("lastPage", &PagedGridView::lastPage);
    c.Field("firstVisible", &PagedGridView::firstVisible);
    c.Field("lastVisible", &PagedGridView::lastVisible);
    c.Field("previousFirst", &PagedGridView::previousFirst);
    c.Field("previousLast", &PagedGridView::previousLast);
    c.Field("forceRefill", &PagedGridView::forceRefill);
    c.Field("scroll", &PagedGridView::scroll);
    c.Field("page", &PagedGridView::page);
    c.Field("horizontalDrag", &PagedGridView::horizontalDrag);
    // Works beside the field list above: single references such as pressedItem are registered
    // there, the containers are visited here.
    c.Traverse(&TraversePagedGridView);
    c.Method("ctor", &PagedGridView::ctor);
    c.Method("Awake", &PagedGridView::Awake);
    c.Method("OnEnable", &PagedGridView::OnEnable);
    c.Method("OnDisable", &PagedGridView::OnDisable);
    c.Method("OnDestroy", &PagedGridView::OnDestroy);
    c.Method("Update", &PagedGridView::Update);
    c.Method("Rebuild", &PagedGridView::Rebuild);
    c.Method("get_Scroll", &PagedGridView::get_Scroll);
    c.Method("set_Scroll", &PagedGridView::set_Scroll);
    c.Method("get_Page", &PagedGridView::get_Page);
    c.Method("GoToPage", &PagedGridView::GoToPage);
    c.Method("IsAtPage", &PagedGridView::IsAtPage);
    c.Method("IsDragging", &PagedGridView::IsDragging);
    c.Method("OnPress", &PagedGridView::OnPress);
    // The one method here registered as virtual.
    c.Method("OnRelease", &PagedGridView::OnRelease).Virtual();
}
