/*
 * Fits a rect to the size its layout elements report, separately for width and height. A changed
 * fit mode, enabling and a change of the rect's dimensions all just request a layout rebuild; the
 * resizing happens when the horizontal and then the vertical layout method is called. The two
 * share the tracker list, which the horizontal pass empties, so it has to run first. The end of
 * the file registers the type, its fields and its methods with the script runtime.
 */
#include "ScriptApi/UI/ContentSizeFitter.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/UI/LayoutRebuildRequests.h"
#include "ScriptApi/UI/LayoutUtility.h"

namespace NuvroEngine::UI
{
// Gives null when the transform is not a RectTransform; HandleSelfFittingAlongAxis relies on that
// and then leaves the size alone.
NuvroEngine::RectTransform* ContentSizeFitter::rectTransform()
{
    return dynamic_cast<NuvroEngine::RectTransform*>(UIBehaviour::transform().Get());
}

void ContentSizeFitter::set_horizontalFit(FitMode value)
{
    // Setting the mode it already has returns early and costs no rebuild.
    if (m_HorizontalFit == value)
        return;
    m_HorizontalFit = value;
    SetDirty();
}

void ContentSizeFitter::set_verticalFit(FitMode value)
{
    if (m_VerticalFit == value)
        return;
    m_VerticalFit = value;
    SetDirty();
}

void ContentSizeFitter::OnEnable()
{
    UIBehaviour::OnEnable();
    SetDirty();
}

void ContentSizeFitter::OnDisable()
{
    m_Tracker.clear();
    // Calls the request directly because SetDirty would drop it once the component no longer
    // counts as active.
    LayoutRebuildRequests::Current().MarkLayoutForRebuild(rectTransform());
    UIBehaviour::OnDisable();
}

void ContentSizeFitter::SetLayoutHorizontal()
{
    // Clearing here covers both axes. With both fitted, the list holds the width entry and then
    // the height entry after a pass; clearing in the vertical method as well would lose the width.
    m_Tracker.clear();
    HandleSelfFittingAlongAxis(0);
}

void ContentSizeFitter::SetLayoutVertical()
{
    HandleSelfFittingAlongAxis(1);
}

// Axis 0 is width and 1 is height. An unconstrained axis returns before anything is recorded, so
// the tracker names just the axes that are really driven.
void ContentSizeFitter::HandleSelfFittingAlongAxis(int32_t axis)
{
    const FitMode fitting = axis == 0 ? m_HorizontalFit : m_VerticalFit;
    if (fitting == FitMode::Unconstrained)
        return;
    NuvroEngine::RectTransform* rect = rectTransform();
    if (rect == nullptr)
        return;
    m_Tracker.push_back(axis == 0 ? kDrivenSizeDeltaX : kDrivenSizeDeltaY);
    const float size = fitting == FitMode::MinSize ? LayoutUtility::GetMinSize(rect, axis) : LayoutUtility::GetPreferredSize(rect, axis);
    rect->SetSizeWithCurrentAnchors(NuvroEngine::RectTransform::Axis(axis), size);
}

void ContentSizeFitter::SetDirty()
{
    // While inactive no request is made; OnEnable makes one later, so a mode changed in the
    // meantime still takes effect.
    if (!IsActive())
        return;
    LayoutRebuildRequests::Current().MarkLayoutForRebuild(rectTransform());
}
} // namespace NuvroEngine::UI

using NuvroEngine::UI::ContentSizeFitter;

NUVRO_SCRIPT_STRUCT(ContentSizeFitter::FitMode, "NuvroEngine.UI.dll", "NuvroEngine.UI", "ContentSizeFitter/FitMode")
{
    c.EnumValue("Unconstrained", ContentSizeFitter::FitMode::Unconstrained);
    c.EnumValue("MinSize", ContentSizeFitter::FitMode::MinSize);
    c.EnumValue("PreferredSize", ContentSizeFitter::FitMode::PreferredSize);
}

NUVRO_SCRIPT_CLASS(ContentSizeFitter, NuvroEngine::UI::UIBehaviour, "NuvroEngine.UI.dll", "NuvroEngine.UI", "ContentSizeFitter")
{
    c.Implements<NuvroEngine::UI::ILayoutSelfController>();
    c.Field("m_HorizontalFit", &ContentSizeFitter::m_HorizontalFit, ScriptRuntime::kFieldPrivate);
    c.Field("m_VerticalFit", &ContentSizeFitter::m_VerticalFit, ScriptRuntime::kFieldPrivate);
    c.Method("get_horizontalFit", &ContentSizeFitter::horizontalFit);
    c.Method("set_horizontalFit", &ContentSizeFitter::set_horizontalFit);
    c.Method("get_verticalFit", &ContentSizeFitter::verticalFit);
    c.Method("set_verticalFit", &ContentSizeFitter::set_verticalFit);
    c.Method("SetLayoutHorizontal", &ContentSizeFitter::SetLayoutHorizontal).Virtual();
    c.Method("SetLayoutVertical", &ContentSizeFitter::SetLayoutVertical).Virtual();
    c.Method("OnEnable", &ContentSizeFitter::OnEnable).Virtual();
    c.Method("OnDisable", &ContentSizeFitter::OnDisable).Virtual();
    c.Method("OnRectTransformDimensionsChange", &ContentSizeFitter::OnRectTransformDimensionsChange).Virtual();
}
