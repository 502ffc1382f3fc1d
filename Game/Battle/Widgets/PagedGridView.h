#pragma once
// A sprite-toolkit widget that shows a list of entries as pages of a fixed grid of pooled
// items: linesPerPage x columns items on a row object per page, only the pages in view
// holding rows (the rest wait in a pool). A finger drags the pages sideways (at half
// speed past either end); a release turns one page after a quick flick (at least
// minSwipeInches within the last 0.2 s) and otherwise snaps to the nearest page over
// 0.25 s. A press that moves mostly up or down never becomes a sideways drag. Page dots
// and the page selector follow the page. Distances in inches use the screen's dots per
// inch; a screen that reports none measures every movement as 0.

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "Game/Battle/Widgets/PagedGridParts.h"
#include "Game/Core/Helpers/ScriptEvent.h"
#include "Platform/Sprite2D/UIControls.h"
#include "Platform/Tween/Tween.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Game::Battle
{
class PagedGridView : public NuvroEngine::NovaBehaviour
{
public:
    using Handler = Game::Core::ScriptEvent<>::Handler;
    using PopulateAction = ScriptRuntime::Delegate<void(ScriptRuntime::Ref<PagedGridItem>, ScriptRuntime::Ref<ScriptRuntime::Object>)>;
    using ReleaseAction = ScriptRuntime::Delegate<void(ScriptRuntime::Ref<PagedGridItem>)>;

    static constexpr const char* kPageSound = "Sfx_GridPage";
    static constexpr float kRubberBand = 0.5f;
    static constexpr float kMostlySideways = 1.6f;
    static constexpr float kFlickSeconds = 0.2f;
    static constexpr float kTapInches = 0.2f;
    static constexpr float kSnapSeconds = 0.25f;
    static constexpr int32_t kPooledRows = 2;

    // Pixels in inches at the screen's dots per inch; 0 on a screen that reports none.
    static float Inches(float pixels);

    void ctor();
    void Awake();
    void OnEnable();
    void OnDisable();
    void OnDestroy();
    void Update();

    void SetData(PopulateAction populateAction, ReleaseAction releaseAction, const std::vector<ScriptRuntime::Ref<ScriptRuntime::Object>>& list);
    void Rebuild();
    float get_Scroll() const { return scroll; }
    void set_Scroll(float value);
    int32_t get_Page() const { return page; }
    void GoToPage(int32_t target);
    bool IsAtPage() const;
    bool IsDragging() const { return horizontalDrag; }

    void OnPress();
    virtual void OnRelease();
    void OnItemPressed(Sprite2D::UIItem& item);
    void OnSelectorChanged(int32_t index);

    void add_DragStarted(const Handler& handler) { DragStarted.Add(handler); }
    void remove_DragStarted(const Handler& handler) { DragStarted.Remove(handler); }
    void add_DragEnded(const Handler& handler) { DragEnded.Add(handler); }
    void remove_DragEnded(const Handler& handler) { DragEnded.Remove(handler); }

    Game::Core::ScriptEvent<> DragStarted;
    Game::Core::ScriptEvent<> DragEnded;
    ScriptRuntime::Ref<Sprite2DToolkit::UIItemComponent> touchItem;
    IPageDots* pageDots = nullptr;
    Sprite2D::IndexSelector* pageSelector = nullptr;
    ScriptRuntime::Ref<NuvroEngine::Transform> content;
    int32_t linesPerPage;
    int32_t columns;
    float originX, originY, itemZ;
    float spacingX, spacingY;
    float pageWidth;
    float minDragInches;
    float minSwipeInches;
    ScriptRuntime::Ref<PagedGridItem> itemPrefab;
    ScriptRuntime::Ref<PagedGridRow> rowPrefab;
    bool dragScrolling;
    bool selectorNavigation;
    bool clearTapItem;
    PopulateAction populate;
    ReleaseAction release;
    bool initialised;
    std::vector<ScriptRuntime::Ref<PagedGridRow>> rowPool;
    bool dragging;
    NuvroEngine::Vector3 pressStart;
    NuvroEngine::Vector3 pointer, previousPointer;
    std::deque<NuvroEngine::Vector3> deltas;
    std::deque<float> deltaTimes;
    ScriptRuntime::Ref<PagedGridItem> pressedItem;
    int32_t itemsPerPage;
    float maxScroll;
    int32_t lastPage;
    int32_t firstVisible, lastVisible;
    int32_t previousFirst, previousLast;
    std::vector<ScriptRuntime::Ref<PagedGridRow>> rows;
    std::vector<ScriptRuntime::Ref<ScriptRuntime::Object>> entries;
    bool forceRefill;
    std::shared_ptr<Tween::Tween> snapTween;
    float scroll;
    int32_t page;
    bool horizontalDrag;

private:
    ScriptRuntime::Ref<PagedGridRow> BuildRow();
    void PoolRow(ScriptRuntime::Ref<PagedGridRow> row);
    void Layout();
    void PopulateRow(const ScriptRuntime::Ref<PagedGridRow>& row, int32_t first);
    void NotifyItems(bool refresh, int32_t rowIndex);
    void ReleaseItems(const ScriptRuntime::Ref<PagedGridRow>& row);

    int m_PressHandler = 0;
    int m_ReleaseHandler = 0;
    int m_SelectorHandler = 0;
};
} // namespace Game::Battle
