/*
 * Holds the state of the controls and keeps linked buttons, areas and bars in step through their
 * events. The setters bring a value into range, return when it is unchanged, and store it before
 * raising the event, so handlers read the new state and the mutual updates of a bar and its area
 * come to an end. Handlers capture this, so the destructors remove them, checking the alive token
 * first because a button or area may already be gone.
 */
#include "Platform/Sprite2D/UIControls.h"

#include <algorithm>

namespace Sprite2D
{
namespace
{
float ClampUnit(float v)
{
    // NaN is the one value unequal to itself. It would pass through clamp and then differ from any
    // stored value, so every later set would count as a change.
    return v != v ? 0.0f : std::clamp(v, 0.0f, 1.0f);
}
}

ToggleGroup::ToggleGroup(std::vector<UIItem*> buttons, int selectedIndex)
{
    ReplaceButtons(std::move(buttons));
    // Assigned directly, so the initial selection raises no OnChange.
    m_Selected = selectedIndex >= 0 && selectedIndex < static_cast<int>(m_Buttons.size()) ? selectedIndex : -1;
}

ToggleGroup::~ToggleGroup()
{
    Unhook();
}

void ToggleGroup::Unhook()
{
    // The three vectors run in parallel by index, so this has to happen before m_Buttons changes.
    // A destroyed button took its handlers with it.
    for (size_t i = 0; i < m_Buttons.size(); ++i)
        if (*m_ButtonsAlive[i])
            m_Buttons[i]->OnClick.Remove(m_Hooks[i]);
    m_Hooks.clear();
    m_ButtonsAlive.clear();
}

void ToggleGroup::ReplaceButtons(std::vector<UIItem*> buttons)
{
    Unhook();
    m_Buttons.clear();
    // Nulls are dropped before indices are given: in {a, null, b}, b has index 1.
    for (UIItem* button : buttons)
        if (button)
            m_Buttons.push_back(button);
    for (size_t i = 0; i < m_Buttons.size(); ++i)
    {
        m_ButtonsAlive.push_back(m_Buttons[i]->AliveToken());
        m_Hooks.push_back(m_Buttons[i]->OnClick.Add([this, i] { SetSelectedIndex(static_cast<int>(i)); }));
    }
    // The selection stays where it was when the new buttons still have that index.
    if (m_Selected >= static_cast<int>(m_Buttons.size()))
        SetSelectedIndex(-1);
}

void ToggleGroup::SetSelectedIndex(int index)
{
    if (index < 0 || index >= static_cast<int>(m_Buttons.size()))
        index = -1;
    if (index == m_Selected)
        return;
    m_Selected = index;
    OnChange.Raise(*this);
}

bool ToggleGroup::IsSelected(const UIItem* button) const
{
    return m_Selected >= 0 && m_Buttons[static_cast<size_t>(m_Selected)] == button;
}

IndexSelector::IndexSelector(int count, bool wrap, UIItem* previous, UIItem* next)
    : m_Count(std::max(count, 0)), m_Wrap(wrap), m_PreviousButton(previous), m_NextButton(next)
{
    if (m_PreviousButton)
    {
        m_PreviousAlive = m_PreviousButton->AliveToken();
        m_PreviousHook = m_PreviousButton->OnClick.Add([this] { Previous(); });
    }
    if (m_NextButton)
    {
        m_NextAlive = m_NextButton->AliveToken();
        m_NextHook = m_NextButton->OnClick.Add([this] { Next(); });
    }
}

IndexSelector::~IndexSelector()
{
    if (m_PreviousButton && *m_PreviousAlive)
        m_PreviousButton->OnClick.Remove(m_PreviousHook);
    if (m_NextButton && *m_NextAlive)
        m_NextButton->OnClick.Remove(m_NextHook);
}

void IndexSelector::SetIndex(int index)
{
    // Count 0 goes first, since both % and clamp need a non-empty range. In C++ % keeps the sign
    // of the dividend, hence the added count: with 3 values, -1 becomes (-1 + 3) % 3 = 2, and 3
    // becomes 0.
    if (m_Count == 0)
        index = 0;
    else if (m_Wrap)
        index = ((index % m_Count) + m_Count) % m_Count;
    else
        index = std::clamp(index, 0, m_Count - 1);
    if (index == m_Index)
        return;
    m_Index = index;
    OnChange.Raise(m_Index);
}

void IndexSelector::SetCount(int count)
{
    m_Count = std::max(count, 0);
    bool wrap = m_Wrap;
    // Wrapping is off for this call so that the index is clamped: index 4 with a new count of 3
    // becomes 2, not 1.
    m_Wrap = false;
    SetIndex(m_Index);
    m_Wrap = wrap;
}

ScrollArea::ScrollArea(float visibleLength, float contentLength)
    : m_Visible(std::max(visibleLength, 0.0f)), m_Content(std::max(contentLength, 0.0f))
{
}

void ScrollArea::SetContentLength(float length)
{
    // The value is a fraction of the scroll range, so it can stay as it is while the content is
    // longer than the view; otherwise it returns to the start.
    m_Content = std::max(length, 0.0f);
    if (m_Content <= m_Visible)
        SetValue(0);
}

void ScrollArea::SetValue(float value)
{
    value = m_Content > m_Visible ? ClampUnit(value) : 0.0f;
    if (value == m_Value)
        return;
    m_Value = value;
    OnScroll.Raise(*this);
}

float ScrollArea::ContentOffset() const
{
    return std::max(m_Content - m_Visible, 0.0f) * m_Value;
}

void ScrollArea::Scroll(float delta)
{
    // A delta in length units becomes a fraction of the range: 50 with content 300 and view 100
    // adds 0.25.
    float range = m_Content - m_Visible;
    if (range > 0)
        SetValue(m_Value + delta / range);
}

Scrollbar::Scrollbar(float trackLength, SlicedSprite* thumb, float minimumThumb)
    : m_Track(std::max(trackLength, 0.0f)), m_Thumb(thumb), m_MinimumThumb(std::max(minimumThumb, 0.0f))
{
    UpdateThumb();
}

Scrollbar::~Scrollbar()
{
    Attach(nullptr);
}

void Scrollbar::Attach(ScrollArea* area)
{
    // The old area is released before the pointer and token are replaced. The bar then takes over
    // the new area's value without raising OnChange; Attach(nullptr) keeps the last value.
    if (m_Area && *m_AreaAlive)
        m_Area->OnScroll.Remove(m_AreaHook);
    m_Area = area;
    m_AreaAlive = area ? area->AliveToken() : nullptr;
    if (m_Area)
    {
        m_AreaHook = m_Area->OnScroll.Add([this](ScrollArea& scrolled) { SetValue(scrolled.Value()); });
        m_Value = m_Area->Value();
    }
    UpdateThumb();
}

void Scrollbar::SetValue(float value)
{
    value = ClampUnit(value);
    if (value == m_Value)
        return;
    m_Value = value;
    UpdateThumb();
    // The area raises its own change, which comes back here with the value unchanged.
    if (m_Area && *m_AreaAlive)
        m_Area->SetValue(m_Value);
    OnChange.Raise(*this);
}

float Scrollbar::ThumbLength() const
{
    float part = 1;
    if (m_Area && *m_AreaAlive && m_Area->ContentLength() > m_Area->VisibleLength())
        part = m_Area->VisibleLength() / m_Area->ContentLength();
    // Track 200, view 100 and content 400 give 50, or 60 with a minimum of 60. The outer limit
    // holds even a large minimum within the track, so ThumbPosition never goes negative.
    return std::min(std::max(m_Track * part, m_MinimumThumb), m_Track);
}

void Scrollbar::UpdateThumb()
{
    if (m_Thumb)
    {
        Vector2 dimensions = m_Thumb->Dimensions();
        // Only the length follows the area; the thumb keeps its thickness.
        m_Thumb->SetDimensions({ThumbLength(), dimensions.y});
    }
}
}
