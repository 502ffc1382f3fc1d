#pragma once
// Layout groups place the rects of their object's direct children. A group is a layout
// element (it reports the sizes its children need, so a parent group or a fitter can size
// it) and a layout group (it positions and sizes the children). The base gathers the
// children that take part, keeps the totals per axis and places a child along an axis
// from the group's left or top edge; the axis groups lay the children out in a row or a
// column, one implementation with a flag telling which.

#include <cstdint>
#include <vector>

#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptCoroutine.h"
#include "ScriptApi/CoreModule/RectOffset.h"
#include "ScriptApi/TextRenderingModule/Font.h"
#include "ScriptApi/UI/EventSystem/UIBehaviour.h"
#include "ScriptApi/UI/LayoutInterfaces.h"

namespace NuvroEngine
{
class RectTransform;
}

namespace NuvroEngine::UI
{
class LayoutGroup : public UIBehaviour, public ILayoutElement, public ILayoutGroup
{
public:
    using RectList = System::Collections::Generic::List<Ref<NuvroEngine::RectTransform>>;

    void ctor();

    Ref<NuvroEngine::RectOffset> padding() { return m_Padding; }
    // Each setter stores a new value and marks the group dirty; an equal one does nothing.
    void set_padding(Ref<NuvroEngine::RectOffset> value);
    NuvroEngine::TextAnchor childAlignment() const { return m_ChildAlignment; }
    void set_childAlignment(NuvroEngine::TextAnchor value);

    // Gathers the children that take part: active rect transforms not ignored by all
    // their layout ignorers, in child order.
    void CalculateLayoutInputHorizontal() override;
    void CalculateLayoutInputVertical() override {}
    void SetLayoutHorizontal() override {}
    void SetLayoutVertical() override {}
    float minWidth() override { return GetTotalMinSize(0); }
    float preferredWidth() override { return GetTotalPreferredSize(0); }
    float flexibleWidth() override { return GetTotalFlexibleSize(0); }
    float minHeight() override { return GetTotalMinSize(1); }
    float preferredHeight() override { return GetTotalPreferredSize(1); }
    float flexibleHeight() override { return GetTotalFlexibleSize(1); }
    int32_t layoutPriority() override { return 0; }

    float GetTotalMinSize(int32_t axis) const { return axis == 0 ? m_TotalMinSize.x : m_TotalMinSize.y; }
    float GetTotalPreferredSize(int32_t axis) const { return axis == 0 ? m_TotalPreferredSize.x : m_TotalPreferredSize.y; }
    float GetTotalFlexibleSize(int32_t axis) const { return axis == 0 ? m_TotalFlexibleSize.x : m_TotalFlexibleSize.y; }
    // Whether the group's parent has no layout group, enabled or not.
    bool isRootLayoutGroup();
    // The gathered children, valid from the horizontal input step on.
    const Ref<RectList>& rectChildren() const { return m_RectChildren; }

    void OnEnable() override;
    void OnDisable() override;
    void OnRectTransformDimensionsChange() override;
    void OnDidApplyAnimationProperties() override { SetDirty(); }
    virtual void OnTransformChildrenChanged() { SetDirty(); }

    Ref<NuvroEngine::RectOffset> m_Padding;
    NuvroEngine::TextAnchor m_ChildAlignment;
    Ref<NuvroEngine::Component> m_Rect;
    // The engine's driven-property bits of the children; a player records nothing with them.
    std::vector<int32_t> m_Tracker;
    NuvroEngine::Vector2 m_TotalMinSize;
    NuvroEngine::Vector2 m_TotalPreferredSize;
    NuvroEngine::Vector2 m_TotalFlexibleSize;
    Ref<RectList> m_RectChildren;

protected:
    NuvroEngine::RectTransform* rectTransform();
    void SetLayoutInputForAxis(float totalMin, float totalPreferred, float totalFlexible, int32_t axis);
    // Where children needing this much room (padding aside) start on the axis: after the
    // leading padding, shifted by the alignment's share of what is left over.
    float GetStartOffset(int32_t axis, float requiredSpaceWithoutPadding);
    // Places the child at the position from the group's left (axis 0) or top (axis 1)
    // edge, with the size or, without one, the child's own size delta on that axis.
    void SetChildAlongAxis(NuvroEngine::RectTransform* rect, int32_t axis, float pos);
    void SetChildAlongAxis(NuvroEngine::RectTransform* rect, int32_t axis, float pos, float size);
    float AlignmentOnAxis(int32_t axis) const;
    // Queues the group's layout; during a layout pass, a frame later instead, since the
    // pass under way cannot take it.
    void SetDirty();
    ScriptRuntime::IEnumerator DelayedSetDirty(Ref<NuvroEngine::Component> rect);

    template<typename T>
    void SetProperty(T& field, T value)
    {
        if (field == value)
            return;
        field = value;
        SetDirty();
    }
};

// A row or a column of children: sizes by the layout utility's answers (or the children's
// own sizes when the group does not control them), spacing between neighbours, flexible
// space shared by the children's flexible weights.
class AxisLayoutGroup : public LayoutGroup
{
public:
    void ctor()
    {
        m_Spacing = 0;
        m_ChildForceExpandWidth = true;
        m_ChildForceExpandHeight = true;
        m_ChildControlWidth = true;
        m_ChildControlHeight = true;
        LayoutGroup::ctor();
    }

    float spacing() const { return m_Spacing; }
    void set_spacing(float value) { SetProperty(m_Spacing, value); }
    bool childForceExpandWidth() const { return m_ChildForceExpandWidth; }
    void set_childForceExpandWidth(bool value) { SetProperty(m_ChildForceExpandWidth, value); }
    bool childForceExpandHeight() const { return m_ChildForceExpandHeight; }
    void set_childForceExpandHeight(bool value) { SetProperty(m_ChildForceExpandHeight, value); }
    bool childControlWidth() const { return m_ChildControlWidth; }
    void set_childControlWidth(bool value) { SetProperty(m_ChildControlWidth, value); }
    bool childControlHeight() const { return m_ChildControlHeight; }
    void set_childControlHeight(bool value) { SetProperty(m_ChildControlHeight, value); }

    float m_Spacing;
    bool m_ChildForceExpandWidth;
    bool m_ChildForceExpandHeight;
    bool m_ChildControlWidth;
    bool m_ChildControlHeight;

protected:
    // The totals of the axis: summed along the group's own axis, the largest across it.
    void CalcAlongAxis(int32_t axis, bool isVertical);
    void SetChildrenAlongAxis(int32_t axis, bool isVertical);

private:
    struct ChildSizes
    {
        float min;
        float preferred;
        float flexible;
    };
    ChildSizes GetChildSizes(NuvroEngine::RectTransform* child, int32_t axis, bool controlSize, bool childForceExpand);
};

class HorizontalLayoutGroup : public AxisLayoutGroup
{
public:
    void CalculateLayoutInputHorizontal() override
    {
        LayoutGroup::CalculateLayoutInputHorizontal();
        CalcAlongAxis(0, false);
    }
    void CalculateLayoutInputVertical() override { CalcAlongAxis(1, false); }
    void SetLayoutHorizontal() override { SetChildrenAlongAxis(0, false); }
    void SetLayoutVertical() override { SetChildrenAlongAxis(1, false); }
};

class VerticalLayoutGroup : public AxisLayoutGroup
{
public:
    void CalculateLayoutInputHorizontal() override
    {
        LayoutGroup::CalculateLayoutInputHorizontal();
        CalcAlongAxis(0, true);
    }
    void CalculateLayoutInputVertical() override { CalcAlongAxis(1, true); }
    void SetLayoutHorizontal() override { SetChildrenAlongAxis(0, true); }
    void SetLayoutVertical() override { SetChildrenAlongAxis(1, true); }
};
} // namespace NuvroEngine::UI
