#pragma once
// The shared core of the paged card grids: cards laid out Rows x Columns on pages that
// sit side by side PageWidth apart under ContentRoot. Only the pages on screen are active
// (at most two with a one-page viewport); pages and their card slots are made two at
// awake and more only when the pool runs dry, and a page is filled again only when the
// visible range changes or a refresh is forced.
//
// Input comes from the grid's own button item, which hears every press on a card
// because each card's button item is linked to it. A press becomes a sideways scroll
// (the content follows the finger, at half speed past either end; the release flicks one
// page or snaps to the nearest), a hold or vertical pull on a card that drags a copy of
// it out of the grid, or, released near where it began, a tap. Page turns tween the
// scroll position for 0.25 s (out-sine) with a page-turn sound; the page dots, their
// toggle group and the page label follow the page.
//
// Each grid says what a page shows and what a card may do through the virtual hooks.

#include <cstdint>
#include <memory>
#include <vector>

#include "Game/Figures/Hub/PageIndicator.h"
#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "ScriptApi/CoreModule/Camera.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/RichText/RichTextBase.h"

namespace Tween
{
class Tween;
} // namespace Tween

namespace Game::Collection
{
// One page of a grid: its card slots in slot order.
class CardPage : public NuvroEngine::NovaBehaviour
{
public:
    using CardList = System::Collections::Generic::List<ScriptRuntime::Ref<NuvroEngine::NovaBehaviour>>;

    ScriptRuntime::Ref<CardList> Cards;
};

class PagedCardGrid : public NuvroEngine::NovaBehaviour
{
public:
    using CardRef = ScriptRuntime::Ref<NuvroEngine::NovaBehaviour>;
    using PageRef = ScriptRuntime::Ref<CardPage>;
    using PageList = System::Collections::Generic::List<PageRef>;

    static constexpr float kSidewaysRatio = 1.6f;
    static constexpr float kFlingSeconds = 0.2f;
    static constexpr float kTapInches = 0.2f;
    static constexpr float kPageTurnSeconds = 0.25f;
    static constexpr float kRubberBand = 0.5f;
    static constexpr int32_t kPrewarmedPages = 2;
    static constexpr const char* kPageLabelFormat = "{0} / {1}";
    static constexpr const char* kPageLabelPlaceholder = "-";
    static constexpr const char* kPageTurnSound = "Sfx_PageTurn";

    // Screen pixels in inches at the screen's dots per inch.
    static float Inches(float pixels);

    void ctor();
    void Awake();
    void OnEnable();
    void OnDisable();
    void OnDestroy();
    void Update();

    // Fills every active page again from its first index, when initialised.
    void RefillPages();
    void Refresh(bool animate);
    void LayoutPages(bool animate);
    // Turns to the page (0 at least; callers keep it within the last page).
    void GoToPage(int32_t page);
    void set_CurrentPage(int32_t page) { GoToPage(page); }
    int32_t get_CurrentPage() const { return CurrentPage; }
    float get_ScrollPosition() const { return ScrollPosition; }
    // A different value is kept and the pages laid out.
    void SetScroll(float value);
    void set_ScrollPosition(float value) { SetScroll(value); }
    bool IsAtPage() const;
    ScriptRuntime::Ref<PageList> get_ActivePages() const { return ActivePages; }

    // Handlers of the grid's button, the cards' buttons and the page dots.
    void OnPress();
    virtual void OnRelease();
    void OnCardDown(Sprite2D::UIItem& item);
    void OnPageDotsChanged();

    // The page label shows page and count through the page-label format.
    void ShowPageLabel(int32_t page, int32_t count);

    ScriptRuntime::Ref<Sprite2DToolkit::UIItemComponent> GridButton;
    ScriptRuntime::Ref<RichText::RichTextBase> PageLabel;
    ScriptRuntime::Ref<Game::Collection::PageIndicator> PageIndicator;
    ScriptRuntime::Ref<Sprite2DToolkit::ToggleGroupComponent> PageToggleGroup;
    ScriptRuntime::Ref<NuvroEngine::Transform> ContentRoot;
    int32_t Rows;
    int32_t Columns;
    float CardOriginX;
    float CardOriginY;
    float CardDepth;
    float CardSpacingX;
    float CardSpacingY;
    float PageWidth;
    float DragThresholdInches;
    float FlingThresholdInches;
    float HoldToDragSeconds;
    ScriptRuntime::Ref<NuvroEngine::Camera> DragCamera;
    ScriptRuntime::Ref<CardPage> PagePrefab;

    bool IsInitialised;
    ScriptRuntime::Ref<PageList> PagePool;
    bool IsPressed;
    bool IsScrolling;
    NuvroEngine::Vector3 PressStart;
    NuvroEngine::Vector3 PointerPosition;
    NuvroEngine::Vector3 PreviousPointer;
    std::vector<NuvroEngine::Vector3> DragDeltas;
    std::vector<float> DragDeltaTimes;
    CardRef PressedCard;
    float HoldTime;
    bool IsDragging;
    NuvroEngine::Vector3 GrabOffset;
    CardRef DragCopy;
    int32_t CardsPerPage;
    float MaxScroll;
    int32_t LastPage;
    int32_t FirstVisiblePage;
    int32_t LastVisiblePage;
    int32_t PreviousFirstVisiblePage;
    int32_t PreviousLastVisiblePage;
    ScriptRuntime::Ref<PageList> ActivePages;
    bool ForceRefresh;
    std::shared_ptr<Tween::Tween> PageTween;
    float ScrollPosition;
    int32_t CurrentPage;

protected:
    // The number of entries the pages show.
    virtual int32_t EntryCount() const { return 0; }
    // Shows entries first .. first + CardsPerPage - 1 on the page's slots: a slot past the
    // last entry is hidden, every other one shown, filled and placed.
    void FillPage(const ScriptRuntime::Ref<CardPage>& page, int32_t firstIndex, bool animate);
    // Puts entry index on its shown slot.
    virtual void FillCard(const CardRef&, int32_t, bool) {}
    // A new card slot, not yet parented.
    virtual CardRef CreateCard() { return nullptr; }
    // What a press on a card does first; by default the card is the pressed one.
    virtual void CardPressed(const CardRef& card);
    virtual bool CanStartScroll() const { return true; }
    virtual void ScrollBegan() {}
    // Whether the pressed card counts its hold and may be dragged out.
    virtual bool CanHold(const CardRef&) const { return true; }
    virtual bool AllowsDragOut() const { return true; }
    // A copy of the card for the drag-out, showing what the card shows.
    virtual CardRef MakeDragCopy(const CardRef& card) { return NuvroEngine::Object::Instantiate(card); }
    virtual void DragBegan(const CardRef&) {}
    // Whether the content follows the finger while scrolling.
    virtual bool TurnsAfterScroll() const { return true; }
    // Whether the release of a scroll flicks or snaps the pages.
    virtual bool TurnsOnRelease() const { return TurnsAfterScroll(); }
    virtual void ScrollFinished() {}
    // The release of a drag-out, before the copy is destroyed.
    virtual void DragFinished(const CardRef&) {}
    virtual bool TapAllowed() const { return true; }
    virtual void TapOnCard(const CardRef&) {}
    virtual bool DotsSelectable() const { return true; }

    // The awake's work after the grid button's look-up: the dots hooked once, the label's
    // placeholder, the page format and two new pages in the pool.
    void Prepare();
    // Starts showing a new list of the given count from the first page: the scroll, page
    // and visible range reset and every page back in the pool.
    void ResetPages(int32_t count);
    // Tells the dots and the toggle group the page count and page 0, and the label.
    void ShowFirstPage();
    // The slot's local place inside its page.
    void PlaceCard(const CardRef& card, int32_t index) const;
    // The card's button item; null for a card without one.
    static ScriptRuntime::Ref<Sprite2DToolkit::UIItemComponent> ButtonOf(const CardRef& card);
    // Ends the press of the card's own button without passing the release on.
    static void ReleaseCardButton(const CardRef& card);

private:
    PageRef CreatePage();
    PageRef TakePage();
    void ReturnPage(int32_t index);
    void StartDragOut();
    void TurnAfterScroll();
    NuvroEngine::Vector3 WorldPoint(NuvroEngine::Vector3 screen) const;

    int m_PressHook = 0;
    int m_ReleaseHook = 0;
    int m_DotsHook = 0;
};
} // namespace Game::Collection
