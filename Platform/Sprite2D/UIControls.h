#pragma once
// Controls built on UI items: toggle groups (one selected button of several), index
// selectors (a value stepped by previous and next buttons), scroll areas and scrollbars.
// Each raises its change event once per change and never for a value set unchanged.

#include <vector>

#include "Platform/Sprite2D/Sprite.h"
#include "Platform/Sprite2D/UIItem.h"

namespace Sprite2D
{
class ToggleGroup
{
public:
    ToggleGroup() = default;
    explicit ToggleGroup(std::vector<UIItem*> buttons, int selectedIndex = 0);
    ~ToggleGroup();
    ToggleGroup(const ToggleGroup&) = delete;
    ToggleGroup& operator=(const ToggleGroup&) = delete;

    // A click on a button selects it. Buttons may be destroyed before the group: the
    // group then leaves them alone.
    void ReplaceButtons(std::vector<UIItem*> buttons);
    const std::vector<UIItem*>& Buttons() const { return m_Buttons; }
    // -1 when no button is selected.
    int SelectedIndex() const { return m_Selected; }
    // An index outside the buttons selects none.
    void SetSelectedIndex(int index);
    bool IsSelected(const UIItem* button) const;

    Event<ToggleGroup&> OnChange;

private:
    void Unhook();

    std::vector<UIItem*> m_Buttons;
    std::vector<std::shared_ptr<const bool>> m_ButtonsAlive;
    std::vector<int> m_Hooks;
    int m_Selected = -1;
};

class IndexSelector
{
public:
    // count values 0..count-1; wrap steps from the last to the first and back. The
    // buttons may be destroyed before the selector.
    IndexSelector(int count, bool wrap = false, UIItem* previous = nullptr, UIItem* next = nullptr);
    ~IndexSelector();
    IndexSelector(const IndexSelector&) = delete;
    IndexSelector& operator=(const IndexSelector&) = delete;

    int Index() const { return m_Index; }
    int Count() const { return m_Count; }
    // Clamped into the range (or wrapped, when the selector wraps).
    void SetIndex(int index);
    // The index is clamped into the new range, with a change when that moves it.
    void SetCount(int count);
    void Next() { SetIndex(m_Index + 1); }
    void Previous() { SetIndex(m_Index - 1); }

    Event<int> OnChange;

private:
    int m_Count, m_Index = 0;
    bool m_Wrap;
    UIItem *m_PreviousButton, *m_NextButton;
    std::shared_ptr<const bool> m_PreviousAlive, m_NextAlive;
    int m_PreviousHook = 0, m_NextHook = 0;
};

// A view of a longer content along one axis: its value 0..1 moves the content from its
// start to its end; content no longer than the view does not scroll.
class ScrollArea
{
public:
    ScrollArea(float visibleLength, float contentLength);

    float VisibleLength() const { return m_Visible; }
    float ContentLength() const { return m_Content; }
    void SetContentLength(float length);
    float Value() const { return m_Value; }
    void SetValue(float value);
    // How far the content is moved, in the units of the lengths.
    float ContentOffset() const;
    // A drag moves the content with the finger: positive deltas go towards the end.
    void Scroll(float delta);

    // Reads false once the area is destroyed, for a scrollbar that may outlive it.
    std::shared_ptr<const bool> AliveToken() const { return m_Alive; }

    Event<ScrollArea&> OnScroll;

    ~ScrollArea() { *m_Alive = false; }
    ScrollArea(const ScrollArea&) = delete;
    ScrollArea& operator=(const ScrollArea&) = delete;

private:
    float m_Visible, m_Content, m_Value = 0;
    std::shared_ptr<bool> m_Alive = std::make_shared<bool>(true);
};

// A scrollbar of a track length whose sliced thumb shows the visible part of a scroll
// area; moving either moves the other.
class Scrollbar
{
public:
    Scrollbar(float trackLength, SlicedSprite* thumb = nullptr, float minimumThumb = 0);
    ~Scrollbar();
    Scrollbar(const Scrollbar&) = delete;
    Scrollbar& operator=(const Scrollbar&) = delete;

    void Attach(ScrollArea* area);
    float Value() const { return m_Value; }
    void SetValue(float value);
    // The thumb's length and its start along the track.
    float ThumbLength() const;
    float ThumbPosition() const { return (m_Track - ThumbLength()) * m_Value; }

    Event<Scrollbar&> OnChange;

private:
    void UpdateThumb();

    float m_Track;
    SlicedSprite* m_Thumb;
    float m_MinimumThumb;
    float m_Value = 0;
    ScrollArea* m_Area = nullptr;
    std::shared_ptr<const bool> m_AreaAlive;
    int m_AreaHook = 0;
};
}
