/*
 * Resizes a rect so that its width divided by its height equals a set ratio. Enabling the
 * component, changing a setting and a change of the rect's dimensions all lead to UpdateRect,
 * which does the whole calculation at once. Each run first empties the list of driven properties
 * and then records those of the current mode, so the list matches what was last written. Disabling
 * clears that list and requests a layout rebuild, but does not restore the earlier size.
 */
#include "ScriptApi/UI/AspectRatioFitter.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/UI/LayoutRebuildRequests.h"
#include "ScriptApi/UI/UIPropertyUtility.h"

namespace NuvroEngine::UI
{
namespace
{
// The anchors, the anchored position and the size delta on both axes.
constexpr int32_t kStretchedProperties = 16134;
} // namespace

void AspectRatioFitter::ctor()
{
    m_AspectMode = AspectMode::None;
    m_AspectRatio = 1;
}

NuvroEngine::RectTransform* AspectRatioFitter::rectTransform()
{
    // Gives null when the object's transform is not a RectTransform; UpdateRect tests for that
    // before it uses the result.
    return dynamic_cast<NuvroEngine::RectTransform*>(UIBehaviour::transform().Get());
}

void AspectRatioFitter::set_aspectMode(AspectMode value)
{
    // The rect is recalculated only when SetStruct returns true.
    if (UIPropertyUtility::SetStruct(&m_AspectMode, value))
        UpdateRect();
}

void AspectRatioFitter::set_aspectRatio(float value)
{
    if (UIPropertyUtility::SetStruct(&m_AspectRatio, value))
        UpdateRect();
}

void AspectRatioFitter::OnEnable()
{
    // The base class is enabled first because UpdateRect returns early unless IsActive() holds.
    UIBehaviour::OnEnable();
    UpdateRect();
}

void AspectRatioFitter::OnDisable()
{
    m_Tracker.clear();
    // The rebuild is requested before the base class's disable step runs.
    LayoutRebuildRequests::Current().MarkLayoutForRebuild(rectTransform());
    UIBehaviour::OnDisable();
}

void AspectRatioFitter::UpdateRect()
{
    if (!IsActive())
        return;
    // Cleared before the null test and the mode switch, so mode None or a missing rect leaves no
    // driven properties behind.
    m_Tracker.clear();
    NuvroEngine::RectTransform* rect = rectTransform();
    if (rect == nullptr)
        return;
    using Axis = NuvroEngine::RectTransform::Axis;
    switch (m_AspectMode)
    {
    case AspectMode::WidthControlsHeight:
        m_Tracker.push_back(kDrivenSizeDeltaY);
        // With a width of 200 and a ratio of 2 the height becomes 100. The width is only read, so
        // the result is the same when this runs again.
        rect->SetSizeWithCurrentAnchors(Axis::Vertical, rect->rect().width / m_AspectRatio);
        break;
    case AspectMode::HeightControlsWidth:
        m_Tracker.push_back(kDrivenSizeDeltaX);
        // The inverse case: a height of 100 and a ratio of 2 give a width of 200.
        rect->SetSizeWithCurrentAnchors(Axis::Horizontal, rect->rect().height * m_AspectRatio);
        break;
    case AspectMode::FitInParent:
    case AspectMode::EnvelopeParent:
    {
        m_Tracker.push_back(kStretchedProperties);
        // The anchors must span the parent before the size delta is set, since the formulas below
        // hold only for stretched anchors. The zero anchored position then keeps the rect aligned
        // with the parent.
        rect->set_anchorMin(NuvroEngine::Vector2{0, 0});
        rect->set_anchorMax(NuvroEngine::Vector2{1, 1});
        rect->set_anchoredPosition(NuvroEngine::Vector2{0, 0});
        // Stays zero when the parent is missing or is not a RectTransform. Both formulas then give
        // a size delta of 0 on each axis.
        NuvroEngine::Vector2 parentSize{0, 0};
        if (auto* parent = dynamic_cast<NuvroEngine::RectTransform*>(rect->parent().Get()))
        {
            const NuvroEngine::Rect area = parent->rect();
            parentSize = NuvroEngine::Vector2{area.width, area.height};
        }
        // Under the full-stretch anchors the size delta is the size less the parent's.
        const bool wide = parentSize.y * m_AspectRatio < parentSize.x;
        // True when the width fills the parent and the height follows. Take a 400 by 100 parent
        // and a ratio of 2: 100 * 2 < 400, so it is wide. Fitting sets the delta to (-200, 0), a
        // 200 by 100 rect inside the parent; enveloping sets it to (0, 100), a 400 by 200 rect
        // that covers it.
        if (wide != (m_AspectMode == AspectMode::FitInParent))
            rect->set_sizeDelta(NuvroEngine::Vector2{0, parentSize.x / m_AspectRatio - parentSize.y});
        else
            rect->set_sizeDelta(NuvroEngine::Vector2{parentSize.y * m_AspectRatio - parentSize.x, 0});
        break;
    }
    case AspectMode::None:
        break;
    }
}
} // namespace NuvroEngine::UI

using NuvroEngine::UI::AspectRatioFitter;

NUVRO_SCRIPT_STRUCT(AspectRatioFitter::AspectMode, "NuvroEngine.UI.dll", "NuvroEngine.UI", "AspectRatioFitter/AspectMode")
{
    c.EnumValue("None", AspectRatioFitter::AspectMode::None);
    c.EnumValue("WidthControlsHeight", AspectRatioFitter::AspectMode::WidthControlsHeight);
    c.EnumValue("HeightControlsWidth", AspectRatioFitter::AspectMode::HeightControlsWidth);
    c.EnumValue("FitInParent", AspectRatioFitter::AspectMode::FitInParent);
    c.EnumValue("EnvelopeParent", AspectRatioFitter::AspectMode::EnvelopeParent);
}

NUVRO_SCRIPT_CLASS(AspectRatioFitter, NuvroEngine::UI::UIBehaviour, "NuvroEngine.UI.dll", "NuvroEngine.UI", "AspectRatioFitter")
{
    c.Implements<NuvroEngine::UI::ILayoutSelfController>();
    // Marked private for scripts although the C++ members are public. The tracker list is not
    // registered at all, so it exists only on the native side.
    c.Field("m_AspectMode", &AspectRatioFitter::m_AspectMode, ScriptRuntime::kFieldPrivate);
    c.Field("m_AspectRatio", &AspectRatioFitter::m_AspectRatio, ScriptRuntime::kFieldPrivate);
    c.Method("get_aspectMode", &AspectRatioFitter::aspectMode);
    c.Method("set_aspectMode", &AspectRatioFitter::set_aspectMode);
    c.Method("get_aspectRatio", &AspectRatioFitter::aspectRatio);
    c.Method("set_aspectRatio", &AspectRatioFitter::set_aspectRatio);
    c.Method("SetLayoutHorizontal", &AspectRatioFitter::SetLayoutHorizontal).Virtual();
    c.Method("SetLayoutVertical", &AspectRatioFitter::SetLayoutVertical).Virtual();
    c.Method("OnEnable", &AspectRatioFitter::OnEnable).Virtual();
    c.Method("OnDisable", &AspectRatioFitter::OnDisable).Virtual();
    c.Method("OnRectTransformDimensionsChange", &AspectRatioFitter::OnRectTransformDimensionsChange).Virtual();
}
