/*
 * Stores layout settings for one rect and asks for a new layout when they change or when the
 * component's place in the hierarchy does. The setters write through SetStruct, whose result
 * decides whether SetDirty runs; the enable, disable, parent and animation callbacks call SetDirty
 * directly. SetDirty is the single way to LayoutRebuildRequests and drops the request while the
 * component is not active. The registration at the end exposes fields, accessors and callbacks to
 * scripts by name.
 */
#include "ScriptApi/UI/LayoutElement.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/UI/LayoutRebuildRequests.h"
#include "ScriptApi/UI/UIPropertyUtility.h"

namespace NuvroEngine::UI
{
// Writes the fields directly instead of using the setters, so construction requests no rebuild.
// The sizes start at -1, below zero, so a new component overrides no size until one is set.
void LayoutElement::ctor()
{
    m_IgnoreLayout = false;
    m_MinWidth = -1;
    m_MinHeight = -1;
    m_PreferredWidth = -1;
    m_PreferredHeight = -1;
    m_FlexibleWidth = -1;
    m_FlexibleHeight = -1;
    m_LayoutPriority = 1;
}

void LayoutElement::set_ignoreLayout(bool value)
{
    if (UIPropertyUtility::SetStruct(&m_IgnoreLayout, value))
        SetDirty();
}

void LayoutElement::set_layoutPriority(int32_t value)
{
    if (UIPropertyUtility::SetStruct(&m_LayoutPriority, value))
        SetDirty();
}

// Shared by the six inline size setters, which pass the address of their own field. Setting a size
// to the value it already has must not cost a layout pass, hence the test.
void LayoutElement::SetSize(float* field, float value)
{
    if (UIPropertyUtility::SetStruct(field, value))
        SetDirty();
}

void LayoutElement::OnEnable()
{
    // The base class handles the enabling first, because SetDirty asks IsActive() and does nothing
    // when the answer is false.
    UIBehaviour::OnEnable();
    SetDirty();
}

void LayoutElement::OnDisable()
{
    // The order is the reverse of OnEnable: the request goes out before the base class handles the
    // disabling, as SetDirty would ignore it once IsActive() answers false.
    SetDirty();
    UIBehaviour::OnDisable();
}

void LayoutElement::SetDirty()
{
    if (!IsActive())
        return;
    // The cast gives null when the object has a plain Transform instead of a RectTransform, and
    // that null is what gets passed on.
    LayoutRebuildRequests::Current().MarkLayoutForRebuild(dynamic_cast<NuvroEngine::RectTransform*>(UIBehaviour::transform().Get()));
}
} // namespace NuvroEngine::UI

// The quoted names are what scripts and stored data can refer to, so renaming a C++ member does
// not require changing its string. The getters that implement the layout interfaces are registered
// as virtual, while the setters are not.
NUVRO_SCRIPT_CLASS(NuvroEngine::UI::LayoutElement, NuvroEngine::UI::UIBehaviour, "NuvroEngine.UI.dll", "NuvroEngine.UI", "LayoutElement")
{
    using NuvroEngine::UI::LayoutElement;
    c.Implements<NuvroEngine::UI::ILayoutElement>();
    c.Implements<NuvroEngine::UI::ILayoutIgnorer>();
    c.Field("m_IgnoreLayout", &LayoutElement::m_IgnoreLayout, ScriptRuntime::kFieldPrivate);
    c.Field("m_MinWidth", &LayoutElement::m_MinWidth, ScriptRuntime::kFieldPrivate);
    c.Field("m_MinHeight", &LayoutElement::m_MinHeight, ScriptRuntime::kFieldPrivate);
    c.Field("m_PreferredWidth", &LayoutElement::m_PreferredWidth, ScriptRuntime::kFieldPrivate);
    c.Field("m_PreferredHeight", &LayoutElement::m_PreferredHeight, ScriptRuntime::kFieldPrivate);
    c.Field("m_FlexibleWidth", &LayoutElement::m_FlexibleWidth, ScriptRuntime::kFieldPrivate);
    c.Field("m_FlexibleHeight", &LayoutElement::m_FlexibleHeight, ScriptRuntime::kFieldPrivate);
    c.Field("m_LayoutPriority", &LayoutElement::m_LayoutPriority, ScriptRuntime::kFieldPrivate);
    c.Method("get_ignoreLayout", &LayoutElement::ignoreLayout).Virtual();
    c.Method("set_ignoreLayout", &LayoutElement::set_ignoreLayout);
    c.Method("get_minWidth", &LayoutElement::minWidth).Virtual();
    c.Method("set_minWidth", &LayoutElement::set_minWidth);
    c.Method("get_minHeight", &LayoutElement::minHeight).Virtual();
    c.Method("set_minHeight", &LayoutElement::set_minHeight);
    c.Method("get_preferredWidth", &LayoutElement::preferredWidth).Virtual();
    c.Method("set_preferredWidth", &LayoutElement::set_preferredWidth);
    c.Method("get_preferredHeight", &LayoutElement::preferredHeight).Virtual();
    c.Method("set_preferredHeight", &LayoutElement::set_preferredHeight);
    c.Method("get_flexibleWidth", &LayoutElement::flexibleWidth).Virtual();
    c.Method("set_flexibleWidth", &LayoutElement::set_flexibleWidth);
    c.Method("get_flexibleHeight", &LayoutElement::flexibleHeight).Virtual();
    c.Method("set_flexibleHeight", &LayoutElement::set_flexibleHeight);
    c.Method("get_layoutPriority", &LayoutElement::layoutPriority).Virtual();
    c.Method("set_layoutPriority", &LayoutElement::set_layoutPriority);
    // Both callbacks have empty bodies, since the sizes are plain stored values with nothing to
    // compute; they are registered because the layout interface has them.
    c.Method("CalculateLayoutInputHorizontal", &LayoutElement::CalculateLayoutInputHorizontal).Virtual();
    c.Method("CalculateLayoutInputVertical", &LayoutElement::CalculateLayoutInputVertical).Virtual();
    c.Method("OnEnable", &LayoutElement::OnEnable).Virtual();
    c.Method("OnDisable", &LayoutElement::OnDisable).Virtual();
    c.Method("OnBeforeTransformParentChanged", &LayoutElement::OnBeforeTransformParentChanged).Virtual();
    c.Method("OnTransformParentChanged", &LayoutElement::OnTransformParentChanged).Virtual();
    c.Method("OnDidApplyAnimationProperties", &LayoutElement::OnDidApplyAnimationProperties).Virtual();
}
