/*
 * Turns touches into press, release and click events on UI items and passes them up the chain of
 * parents. A touch that begins goes to the hit item of highest order and is recorded as a Hold for
 * its finger; later phases go to that item wherever the finger moves, until an end or cancel drops
 * the hold. Handlers may destroy the item they are called for, so code that goes on using it
 * checks a copy of its alive token. Manager and items clear their links when destroyed, so either
 * may go first.
 */
#include "Platform/Sprite2D/UIItem.h"

#include <algorithm>

namespace Sprite2D
{
UIItem::UIItem(UIManager& manager) : m_Manager(&manager)
{
    m_Manager->Register(this);
}

UIItem::~UIItem()
{
    *m_Alive = false;
    if (m_Manager != nullptr)
        m_Manager->Unregister(this);
}

void UIItem::SetEnabled(bool enabled)
{
    m_Enabled = enabled;
    // A press cannot outlast the enabled state; it ends with a release and no click.
    if (!enabled && m_Pressed)
        Release();
}

bool UIItem::SetParentItem(UIItem* parent)
{
    // Walks up from the new parent and refuses a cycle, in which the raises would climb without
    // end. A null parent skips the loop and detaches the item.
    for (UIItem* ancestor = parent; ancestor; ancestor = ancestor->m_Parent)
        if (ancestor == this)
            return false;
    m_Parent = parent;
    return true;
}

void UIItem::SimulateClick()
{
    if (!m_Enabled)
        return;
    // The copied shared pointer keeps the flag readable after the item is gone.
    std::shared_ptr<bool> alive = m_Alive;
    RaisePress();
    if (!*alive)
        return;
    RaiseRelease(true);
    if (!*alive)
        return;
    RaiseClick();
}

void UIItem::Release(bool passToParent)
{
    if (!m_Pressed)
        return;
    // Flag and hold are cleared before the handlers run, so a handler that calls Release or
    // disables the item does not raise the release again.
    m_Pressed = false;
    if (m_Manager != nullptr)
        m_Manager->Forget(this);
    RaiseRelease(passToParent);
}

void UIItem::Press(const TouchInfo& touch)
{
    m_Pressed = true;
    m_Over = true;
    m_Touch = touch;
    RaisePress();
}

void UIItem::Send(const std::string& method)
{
    if (m_MessageTarget && !method.empty() && m_Manager != nullptr && m_Manager->m_Sender)
        m_Manager->m_Sender(m_MessageTarget, method, *this);
}

// Each raise goes to the item's own handlers, its message target, then its parent's, and
// stops as soon as a handler destroyed the item it is on.
void UIItem::RaisePress()
{
    std::shared_ptr<bool> alive = m_Alive;
    OnPress.Raise();
    if (*alive)
        OnPressWithItem.Raise(*this);
    if (*alive)
        Send(pressMethod);
    // m_Parent is read only after the item's own handlers: if one of them destroyed a parent of
    // the same manager, Unregister has set it to null.
    if (*alive && m_Parent)
        m_Parent->RaisePress();
}

void UIItem::RaiseRelease(bool passToParent)
{
    std::shared_ptr<bool> alive = m_Alive;
    OnRelease.Raise();
    if (*alive)
        OnReleaseWithItem.Raise(*this);
    if (*alive)
        Send(releaseMethod);
    if (*alive && passToParent && m_Parent)
        m_Parent->RaiseRelease(true);
}

void UIItem::RaiseClick()
{
    std::shared_ptr<bool> alive = m_Alive;
    OnClick.Raise();
    if (*alive)
        OnClickWithItem.Raise(*this);
    if (*alive)
        Send(clickMethod);
    if (*alive && m_Parent)
        m_Parent->RaiseClick();
}

void UIManager::SetInputEnabled(bool enabled)
{
    m_InputEnabled = enabled;
    if (enabled)
        return;
    // Release erases from m_Holds, so the loop needs a copy. A handler may also end other holds or
    // destroy their items, so each is looked up again before its pointer is followed.
    std::vector<Hold> holds = m_Holds;
    for (const Hold& hold : holds)
        if (PressedBy(hold.fingerId) == hold.item)
            hold.item->Release();
}

void UIManager::ProcessTouches(const std::vector<TouchInfo>& touches)
{
    for (const TouchInfo& touch : touches)
        ProcessTouch(touch);
    // Raised once per batch, even while input is disabled.
    OnTouchesUpdated.Raise();
}

void UIManager::ProcessTouch(const TouchInfo& touch)
{
    if (!m_InputEnabled)
        return;
    UIItem* held = PressedBy(touch.fingerId);
    if (touch.phase == TouchPhase::kBegan)
    {
        // A finger id seen beginning again lost its end: its old press ends first.
        if (held)
            held->Release();
        UIItem* hit = HitTest(touch.position);
        if (!hit)
            return;
        // The hold is stored before the press handlers run: if one releases or destroys the item,
        // the hold is there to be removed and none is left behind.
        m_Holds.push_back({touch.fingerId, hit});
        hit->Press(touch);
        return;
    }
    if (!held)
        return;
    held->m_Touch = touch;
    bool over = held->m_HitRect.Contains(touch.position);
    if (touch.phase == TouchPhase::kMoved || touch.phase == TouchPhase::kStationary)
    {
        // Leaving raises the exit once; coming back only sets m_Over again, after which a second
        // exit can follow.
        if (held->m_Over && !over)
        {
            held->m_Over = false;
            std::shared_ptr<bool> alive = held->m_Alive;
            held->OnPressExit.Raise();
            if (*alive)
                held->OnPressExitWithItem.Raise(*held);
        }
        else if (over)
            held->m_Over = true;
        return;
    }
    // Ended or cancelled.
    bool click = touch.phase == TouchPhase::kEnded && over;
    held->m_Pressed = false;
    Forget(held);
    std::shared_ptr<bool> alive = held->m_Alive;
    held->RaiseRelease(true);
    // A cancelled touch, or one lifted outside the hit rectangle, ends with the release alone.
    if (click && *alive)
        held->RaiseClick();
}

UIManager::~UIManager()
{
    for (UIItem* item : m_Items)
        item->m_Manager = nullptr;
}

UIItem* UIManager::HitTest(Vector2 point) const
{
    UIItem* best = nullptr;
    // The strict comparison lets the earlier item in the list win when orders are equal.
    for (UIItem* item : m_Items)
        if (item->m_Enabled && item->m_HitRect.Contains(point) && (!best || item->m_Order > best->m_Order))
            best = item;
    return best;
}

UIItem* UIManager::PressedBy(int fingerId) const
{
    for (const Hold& hold : m_Holds)
        if (hold.fingerId == fingerId)
            return hold.item;
    return nullptr;
}

void UIManager::Unregister(UIItem* item)
{
    m_Items.erase(std::remove(m_Items.begin(), m_Items.end(), item), m_Items.end());
    Forget(item);
    // Children hold a plain pointer to their parent, which would otherwise dangle.
    for (UIItem* other : m_Items)
        if (other->m_Parent == item)
            other->m_Parent = nullptr;
}

void UIManager::Forget(UIItem* item)
{
    // Several fingers can hold one item, so all its holds go: the first finger lifted ends the
    // press for the others too.
    m_Holds.erase(std::remove_if(m_Holds.begin(), m_Holds.end(), [item](const Hold& h) { return h.item == item; }),
                  m_Holds.end());
}
}
