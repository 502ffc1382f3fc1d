/*
 * Keeps a rectangle, a pivot and margins for the text on the same object and passes them on to its
 * RectTransform and text component. The setters store their value, raise m_hasChanged and end in
 * OnContainerChanged, which recomputes the corners, writes pivot and size to the transform and
 * hands the margins to the text. Changes made on the transform come back through
 * OnRectTransformDimensionsChange, which feeds them into the same setters. The macros at the end
 * register the anchor enum and the class with the script runtime.
 */
#include "ScriptApi/RichText/RichTextContainer.h"

#include <string>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/RichText/RichTextBase.h"

namespace RichText
{
namespace
{
// Indexed by the numeric value of RichContainerAnchor, and set_pivot casts an index back to the
// enum, so the order here and in the enum must stay the same. In a pivot y is 1 at the top and 0
// at the bottom.
constexpr NuvroEngine::Vector2 kRichContainerPivots[] = {{0.0f, 1.0f}, {0.5f, 1.0f}, {1.0f, 1.0f}, {0.0f, 0.5f}, {0.5f, 0.5f},
                                                         {1.0f, 0.5f}, {0.0f, 0.0f}, {0.5f, 0.0f}, {1.0f, 0.0f}};
constexpr int32_t kRichContainerAnchors = 9;
constexpr const char* kRichContainerNotice = "The rich-text container sets the rectangle of the text on ";
} // namespace

void RichTextContainer::ctor()
{
    m_hasChanged = false;
    m_pivot = NuvroEngine::Vector2{0.0f, 0.0f};
    m_anchorPosition = RichContainerAnchor::Middle;
    m_rect = NuvroEngine::Rect{0.0f, 0.0f, 0.0f, 0.0f};
    m_widthIsDefault = false;
    m_heightIsDefault = false;
    m_autoFit = false;
    // UpdateCorners writes indices 0 to 3 without checking, so the array needs its four elements
    // from the start.
    m_corners = ScriptRuntime::NewArray<NuvroEngine::Vector3>(4);
    m_worldCorners = ScriptRuntime::NewArray<NuvroEngine::Vector3>(4);
    m_margins = NuvroEngine::Vector4{0.0f, 0.0f, 0.0f, 0.0f};
}

NuvroEngine::Vector2 RichTextContainer::PivotOf(RichContainerAnchor anchor)
{
    const int32_t index = static_cast<int32_t>(anchor);
    // An anchor with no entry in the table gives (0, 0) instead of reading past its end.
    return index >= 0 && index < kRichContainerAnchors ? kRichContainerPivots[index] : NuvroEngine::Vector2{0.0f, 0.0f};
}

void RichTextContainer::set_pivot(NuvroEngine::Vector2 value)
{
    if (!(value != m_pivot))
        return;
    m_pivot = value;
    // The anchor follows the pivot. (1, 0.5) is found at index 5 and becomes the anchor with that
    // value; (0.3, 0.3) matches no entry and stays Custom.
    m_anchorPosition = RichContainerAnchor::Custom;
    for (int32_t i = 0; i < kRichContainerAnchors; ++i)
        if (kRichContainerPivots[i] == value)
        {
            m_anchorPosition = static_cast<RichContainerAnchor>(i);
            break;
        }
    m_hasChanged = true;
    OnContainerChanged();
}

void RichTextContainer::set_anchorPosition(RichContainerAnchor value)
{
    if (value == m_anchorPosition)
        return;
    m_anchorPosition = value;
    m_pivot = PivotOf(value);
    m_hasChanged = true;
    OnContainerChanged();
}

void RichTextContainer::set_rect(NuvroEngine::Rect value)
{
    // Unlike set_size, this leaves the two default flags as they were.
    if (!NuvroEngine::Rect::op_Inequality(value, m_rect))
        return;
    m_rect = value;
    m_hasChanged = true;
    OnContainerChanged();
}

void RichTextContainer::set_size(NuvroEngine::Vector2 value)
{
    // An equal size returns before the default flags are cleared. The rectangle's position is kept
    // in either case.
    if (!(value != size()))
        return;
    m_rect.width = value.x;
    m_rect.height = value.y;
    m_hasChanged = true;
    m_widthIsDefault = false;
    m_heightIsDefault = false;
    OnContainerChanged();
}

void RichTextContainer::set_width(float value)
{
    // There is no equality test here or in set_height, so assigning the same value still notifies
    // the transform and the text.
    m_rect.width = value;
    m_hasChanged = true;
    m_widthIsDefault = false;
    OnContainerChanged();
}

void RichTextContainer::set_height(float value)
{
    m_rect.height = value;
    m_hasChanged = true;
    m_heightIsDefault = false;
    OnContainerChanged();
}

void RichTextContainer::set_margins(NuvroEngine::Vector4 value)
{
    if (!(value != m_margins))
        return;
    m_margins = value;
    m_hasChanged = true;
    OnContainerChanged();
}

RichTextContainer::Ref<NuvroEngine::RectTransform> RichTextContainer::rectTransform()
{
    // Looked up on first use and then kept. While nothing is found the field stays null, and the
    // next call searches again.
    if (m_rectTransform == nullptr)
        m_rectTransform = GetComponent<NuvroEngine::RectTransform>();
    return m_rectTransform;
}

RichTextContainer::Ref<RichTextBase> RichTextContainer::textComponent()
{
    if (m_textComponent == nullptr)
        m_textComponent = GetComponent<RichTextBase>();
    return m_textComponent;
}

void RichTextContainer::Awake()
{
    NuvroEngine::Debug::LogWarning(System::String::New(kRichContainerNotice + gameObject()->name()->ToUtf8()), Ref<NuvroEngine::Object>(this));
}

void RichTextContainer::OnEnable()
{
    OnContainerChanged();
}

void RichTextContainer::OnRectTransformDimensionsChange()
{
    // The call also fills m_rectTransform, so the lines below can use the field directly in both
    // cases.
    if (rectTransform() == nullptr)
        m_rectTransform = gameObject()->AddComponent<NuvroEngine::RectTransform>();
    // A transform that still has the default size is not copied; the container keeps its own size,
    // and OnContainerChanged writes that to the transform.
    if (m_rectTransform->sizeDelta() != kDefaultSize)
        set_size(m_rectTransform->sizeDelta());
    set_pivot(m_rectTransform->pivot());
    m_hasChanged = true;
    // The setters return early on equal values, so this call makes sure the update runs once even
    // when neither found a change.
    OnContainerChanged();
}

// The corners are relative to the pivot and run bottom left, top left, top right, bottom right. A
// size of 200 by 50 with pivot (0.5, 1) gives (-100, -50), (-100, 0), (100, 0) and (100, -50).
void RichTextContainer::UpdateCorners()
{
    const float w = m_rect.width;
    const float h = m_rect.height;
    const float px = m_pivot.x;
    const float py = m_pivot.y;
    (*m_corners)[0] = NuvroEngine::Vector3{-px * w, -py * h, 0.0f};
    (*m_corners)[1] = NuvroEngine::Vector3{-px * w, (1.0f - py) * h, 0.0f};
    (*m_corners)[2] = NuvroEngine::Vector3{(1.0f - px) * w, (1.0f - py) * h, 0.0f};
    (*m_corners)[3] = NuvroEngine::Vector3{(1.0f - px) * w, -py * h, 0.0f};
    if (rectTransform() != nullptr)
        m_rectTransform->set_pivot(m_pivot);
}

void RichTextContainer::OnContainerChanged()
{
    // This has to come first: it looks up the transform, and the test below reads just the field.
    UpdateCorners();
    if (m_rectTransform != nullptr)
    {
        m_rectTransform->set_sizeDelta(size());
        m_rectTransform->set_hasChanged(true);
    }
    if (Ref<RichTextBase> text = textComponent(); text != nullptr)
    {
        // Needed besides set_margin, which does nothing when the margins are unchanged; a new size
        // alone would otherwise not mark the text.
        text->FlagVerticesDirty();
        text->set_margin(m_margins);
    }
}
} // namespace RichText

NUVRO_SCRIPT_STRUCT(RichText::RichContainerAnchor, "Nuvro.RichText.dll", "RichText", "RichContainerAnchor")
{
    using T = RichText::RichContainerAnchor;
    c.EnumValue("TopLeft", T::TopLeft);
    c.EnumValue("Top", T::Top);
    c.EnumValue("TopRight", T::TopRight);
    c.EnumValue("Left", T::Left);
    c.EnumValue("Middle", T::Middle);
    c.EnumValue("Right", T::Right);
    c.EnumValue("BottomLeft", T::BottomLeft);
    c.EnumValue("Bottom", T::Bottom);
    c.EnumValue("BottomRight", T::BottomRight);
    c.EnumValue("Custom", T::Custom);
}

NUVRO_SCRIPT_CLASS(RichText::RichTextContainer, NuvroEngine::UI::UIBehaviour, "Nuvro.RichText.dll", "RichText", "RichTextContainer")
{
    using RichText::RichTextContainer;
    const auto serialized = ScriptRuntime::kFieldPrivate;
    c.Field("m_hasChanged", &RichTextContainer::m_hasChanged, serialized);
    c.Field("m_pivot", &RichTextContainer::m_pivot, serialized);
    c.Field("m_anchorPosition", &RichTextContainer::m_anchorPosition, serialized);
    c.Field("m_rect", &RichTextContainer::m_rect, serialized);
    c.Field("m_widthIsDefault", &RichTextContainer::m_widthIsDefault, serialized);
    c.Field("m_heightIsDefault", &RichTextContainer::m_heightIsDefault, serialized);
    c.Field("m_autoFit", &RichTextContainer::m_autoFit, serialized);
    c.Field("m_corners", &RichTextContainer::m_corners, serialized);
    c.Field("m_worldCorners", &RichTextContainer::m_worldCorners, serialized);
    c.Field("m_margins", &RichTextContainer::m_margins, serialized);
    c.Field("m_rectTransform", &RichTextContainer::m_rectTransform, serialized);
    c.Field("m_textComponent", &RichTextContainer::m_textComponent, serialized);
    // The engine's callbacks are registered here by name; the setters and UpdateCorners are not.
    c.Method("Awake", &RichTextContainer::Awake).Virtual();
    c.Method("OnEnable", &RichTextContainer::OnEnable).Virtual();
    c.Method("OnDisable", &RichTextContainer::OnDisable).Virtual();
    c.Method("OnRectTransformDimensionsChange", &RichTextContainer::OnRectTransformDimensionsChange).Virtual();
}
