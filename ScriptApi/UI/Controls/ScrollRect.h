#pragma once
// A view that moves a content rectangle inside it: by dragging and by the wheel, with free,
// elastic (spring-back) or clamped movement, inertia after a drag, scrollbars kept in
// step both ways and an event that reports the normalized scroll position.

#include <cstdint>
#include <vector>

#include "ScriptApi/CoreModule/Events/NuvroEvent.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"
#include "ScriptApi/UI/CanvasUpdateRegistry.h"
#include "ScriptApi/UI/Controls/Scrollbar.h"
#include "ScriptApi/UI/EventSystem/EventInterfaces.h"
#include "ScriptApi/UI/EventSystem/UIBehaviour.h"
#include "ScriptApi/UI/LayoutInterfaces.h"

namespace NuvroEngine::UI
{
enum class MovementMode : int32_t
{
    Free = 0,
    Elastic = 1,
    Clamped = 2,
};

enum class ScrollbarMode : int32_t
{
    AlwaysShown = 0,
    AutoHide = 1,
    AutoHideAndExpand = 2,
};

// The properties a scroll view drives, as the engine's driven-property bits: the view's
// anchored position, anchors and size delta on both axes, and the same four of a bar on
// its own axis. A player records nothing with them; they name what the view owns.
constexpr int32_t kViewDrivenProperties = 16134;
constexpr int32_t kHorizontalBarDrivenProperties = 5378;
constexpr int32_t kVerticalBarDrivenProperties = 10756;

class ScrollRect : public UIBehaviour,
                   public IPotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler,
                   public IScrollHandler,
                   public ICanvasElement,
                   public ILayoutElement,
                   public ILayoutGroup
{
public:
    class ScrollRectEvent : public NuvroEngine::Events::NuvroEvent<NuvroEngine::Vector2>
    {
    };

    void ctor();

    Ref<NuvroEngine::RectTransform> content() const { return m_Content; }
    void set_content(Ref<NuvroEngine::RectTransform> value) { m_Content = std::move(value); }
    MovementMode movementType() const { return m_MovementType; }
    void set_movementType(MovementMode value) { m_MovementType = value; }
    NuvroEngine::Vector2 velocity() const { return m_Velocity; }
    void set_velocity(NuvroEngine::Vector2 value) { m_Velocity = value; }
    Ref<NuvroEngine::RectTransform> viewport() const { return m_Viewport; }
    void set_viewport(Ref<NuvroEngine::RectTransform> value);
    Ref<Scrollbar> horizontalScrollbar() const { return m_HorizontalScrollbar; }
    void set_horizontalScrollbar(Ref<Scrollbar> value);
    Ref<Scrollbar> verticalScrollbar() const { return m_VerticalScrollbar; }
    void set_verticalScrollbar(Ref<Scrollbar> value);
    Ref<ScrollRectEvent> onValueChanged() const { return m_OnValueChanged; }
    // The viewport, or this component's own rect transform.
    Ref<NuvroEngine::RectTransform> viewRect();

    bool IsActive() override;
    void StopMovement() { m_Velocity = NuvroEngine::Vector2{0, 0}; }
    void EnsureLayoutReady();
    void UpdateBounds();
    NuvroEngine::Vector2 ComputeOverflowOffset(NuvroEngine::Vector2 delta) const;
    // Grows like 0.55 of the overshoot and approaches the view size; 0 for an empty view.
    static float RubberBandOffset(float overStretching, float viewSize);
    virtual void MoveContentTo(NuvroEngine::Vector2 position);

    void OnPotentialDrag(Ref<PointerEventData> eventData) override;
    void OnBeginDrag(Ref<PointerEventData> eventData) override { HandleBeginDrag(std::move(eventData)); }
    void OnDrag(Ref<PointerEventData> eventData) override { HandleDrag(std::move(eventData)); }
    void HandleBeginDrag(Ref<PointerEventData> eventData);
    // Follows the pointer from where the drag began, stretched like a rubber band past the
    // edges of an elastic view and held inside a clamped one.
    void HandleDrag(Ref<PointerEventData> eventData);
    void OnEndDrag(Ref<PointerEventData> eventData) override;
    void OnScroll(Ref<PointerEventData> eventData) override { HandleScroll(std::move(eventData)); }
    void HandleScroll(Ref<PointerEventData> eventData);
    void LateUpdate();

    float horizontalNormalizedPosition();
    void set_horizontalNormalizedPosition(float value) { SetScrollPosition(value, 0); }
    float verticalNormalizedPosition();
    void set_verticalNormalizedPosition(float value) { SetScrollPosition(value, 1); }
    NuvroEngine::Vector2 normalizedPosition() { return NuvroEngine::Vector2{horizontalNormalizedPosition(), verticalNormalizedPosition()}; }
    void set_normalizedPosition(NuvroEngine::Vector2 value);
    virtual void SetScrollPosition(float value, int axis);
    void OnHorizontalBarMoved(float value) { SetScrollPosition(value, 0); }
    void OnVerticalBarMoved(float value) { SetScrollPosition(value, 1); }
    void SyncScrollbars(NuvroEngine::Vector2 offset);
    void RememberFrameState();

    // Canvas layout: phase 0 caches the bars, phase 2 settles bounds and bars.
    void RebuildForPhase(int32_t phase);
    void Rebuild(CanvasUpdate executing) override { RebuildForPhase(int32_t(executing)); }
    void LayoutComplete() override {}
    void GraphicUpdateComplete() override {}
    bool IsDestroyed() override { return UIBehaviour::IsDestroyed(); }
    Ref<NuvroEngine::Transform> transform() override { return UIBehaviour::transform(); }
    void CacheLayoutData();
    void LayoutHorizontally();
    void LayoutVertically();
    void LayoutScrollbars();
    bool horizontalScrollNeeded() const { return m_ContentBounds.size().x > m_ViewBounds.size().x + 0.01f; }
    bool verticalScrollNeeded() const { return m_ContentBounds.size().y > m_ViewBounds.size().y + 0.01f; }
    void RefreshScrollbarVisibility();
    static void ApplyScrollbarVisibility(bool needed, bool axisEnabled, ScrollbarMode mode, Scrollbar* bar);
    // As a layout group: the view is laid out horizontally, then the bars and bounds.
    void SetLayoutHorizontal() override { LayoutHorizontally(); }
    void SetLayoutVertical() override { LayoutVertically(); }
    void CalculateLayoutInputHorizontal() override {}
    void CalculateLayoutInputVertical() override {}
    float minWidth() override { return -1; }
    float preferredWidth() override { return -1; }
    float flexibleWidth() override { return -1; }
    float minHeight() override { return -1; }
    float preferredHeight() override { return -1; }
    float flexibleHeight() override { return -1; }
    int32_t layoutPriority() override { return -1; }

    void OnEnable() override;
    void OnDisable() override;
    void OnRectTransformDimensionsChange() override { MarkLayoutDirty(); }
    void MarkLayoutDirty();
    void MarkLayoutAndCacheDirty();

    Ref<NuvroEngine::RectTransform> m_Content;
    bool m_Horizontal;
    bool m_Vertical;
    MovementMode m_MovementType;
    float m_Elasticity;
    bool m_Inertia;
    float m_DecelerationRate;
    float m_ScrollSensitivity;
    Ref<NuvroEngine::RectTransform> m_Viewport;
    Ref<Scrollbar> m_HorizontalScrollbar;
    Ref<Scrollbar> m_VerticalScrollbar;
    ScrollbarMode m_HorizontalScrollbarVisibility;
    ScrollbarMode m_VerticalScrollbarVisibility;
    float m_HorizontalScrollbarSpacing;
    float m_VerticalScrollbarSpacing;
    Ref<ScrollRectEvent> m_OnValueChanged;
    Ref<NuvroEngine::RectTransform> m_ViewRect;
    NuvroEngine::Bounds m_ContentBounds;
    NuvroEngine::Bounds m_ViewBounds;
    NuvroEngine::Vector2 m_Velocity;
    bool m_Dragging;
    bool m_Scrolling;
    NuvroEngine::Vector2 m_PrevPosition;
    NuvroEngine::Bounds m_PrevContentBounds;
    NuvroEngine::Bounds m_PrevViewBounds;
    bool m_HasRebuiltLayout;
    NuvroEngine::Vector2 m_PointerStartLocalCursor;
    NuvroEngine::Vector2 m_ContentStartPosition;
    bool m_HSliderExpand;
    bool m_VSliderExpand;
    float m_HSliderHeight;
    float m_VSliderWidth;
    Ref<NuvroEngine::RectTransform> m_HorizontalScrollbarRect;
    Ref<NuvroEngine::RectTransform> m_VerticalScrollbarRect;
    // The driven-property sets recorded since the tracker was last cleared.
    std::vector<int32_t> m_Tracker;

private:
    NuvroEngine::Bounds ComputeContentBounds();
    void RecomputeBounds();
    float NormalizedPosition(int axis);
    void Listen(Scrollbar* bar, bool horizontal, bool add);
};
} // namespace NuvroEngine::UI
