#pragma once
// Touch-driven UI items. The manager takes each frame's touches, gives a touch that
// begins to the topmost enabled item under it and follows that touch to its end:
// - press when it begins on the item,
// - press-exit once when the held touch leaves the item,
// - release when it ends or is cancelled, and click when it ends over the item.
// An item with a parent passes its press, release and click on to it, so a panel hears
// the presses of its buttons. Each event also comes in a form that gets the item, and an
// item may name methods of a message target that the manager's sender calls by name.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Sprite2D/Sprite2DTypes.h"
#include "Platform/Sprite2D/ToolkitEvent.h"

namespace Sprite2D
{
enum class TouchPhase
{
    kBegan,
    kMoved,
    kStationary,
    kEnded,
    kCancelled,
};

struct TouchInfo
{
    int fingerId = 0;
    Vector2 position; // screen pixels
    TouchPhase phase = TouchPhase::kBegan;
};

class UIManager;

class UIItem
{
public:
    explicit UIItem(UIManager& manager);
    ~UIItem();
    UIItem(const UIItem&) = delete;
    UIItem& operator=(const UIItem&) = delete;

    // The item's hit area in screen pixels; among items under a touch the highest order
    // gets it.
    Rect HitRect() const { return m_HitRect; }
    void SetHitRect(Rect rect) { m_HitRect = rect; }
    int Order() const { return m_Order; }
    void SetOrder(int order) { m_Order = order; }

    // A disabled item takes no touches and ignores simulated clicks; a press it holds
    // when disabled is released without a click.
    bool Enabled() const { return m_Enabled; }
    void SetEnabled(bool enabled);

    UIItem* ParentItem() const { return m_Parent; }
    // Null for none. An item is never its own ancestor: a link that would close a loop
    // is refused and answers false.
    bool SetParentItem(UIItem* parent);

    bool IsPressed() const { return m_Pressed; }
    // The touch that holds the item, as last seen.
    const TouchInfo& CurrentTouch() const { return m_Touch; }

    // Press, release and click as if a touch had tapped the item.
    void SimulateClick();
    // Ends a press now, with a release and no click; passToParent false keeps the
    // release from the parent.
    void Release(bool passToParent = true);

    // Methods the message sender calls on the target by name (empty for none).
    void SetMessageTarget(const void* target) { m_MessageTarget = target; }
    const void* MessageTarget() const { return m_MessageTarget; }
    std::string pressMethod, releaseMethod, clickMethod;

    // Reads false once the item is destroyed, for those that hook its events and may
    // outlive it.
    std::shared_ptr<const bool> AliveToken() const { return m_Alive; }

    Event<> OnPress, OnRelease, OnClick, OnPressExit;
    Event<UIItem&> OnPressWithItem, OnReleaseWithItem, OnClickWithItem, OnPressExitWithItem;

private:
    friend class UIManager;
    void Press(const TouchInfo& touch);
    void RaisePress();
    void RaiseRelease(bool passToParent);
    void RaiseClick();
    void Send(const std::string& method);

    // Null once the manager is gone: the item then takes no touches and sends nothing.
    UIManager* m_Manager;
    // Cleared when the item dies, so that a raise whose handler destroyed the item stops.
    std::shared_ptr<bool> m_Alive = std::make_shared<bool>(true);
    Rect m_HitRect;
    int m_Order = 0;
    bool m_Enabled = true;
    UIItem* m_Parent = nullptr;
    bool m_Pressed = false;
    bool m_Over = false;
    TouchInfo m_Touch;
    const void* m_MessageTarget = nullptr;
};

// Items may outlive it (a toolkit reset at shutdown goes before the last objects do):
// its end detaches every item still registered.
class UIManager
{
public:
    using MessageSender = std::function<void(const void* target, const std::string& method, UIItem& item)>;

    UIManager() = default;
    ~UIManager();
    UIManager(const UIManager&) = delete;
    UIManager& operator=(const UIManager&) = delete;

    void SetMessageSender(MessageSender sender) { m_Sender = std::move(sender); }

    // Off: touches are ignored and held presses are released without clicks.
    bool InputEnabled() const { return m_InputEnabled; }
    void SetInputEnabled(bool enabled);

    void ProcessTouch(const TouchInfo& touch);
    // The frame's touches, then OnTouchesUpdated (also for a frame without touches).
    void ProcessTouches(const std::vector<TouchInfo>& touches);

    // Raised once a frame after the frame's touches have reached the items, for those
    // that follow a held touch frame by frame.
    Event<> OnTouchesUpdated;

    // The topmost enabled item under a point, or null.
    UIItem* HitTest(Vector2 point) const;
    UIItem* PressedBy(int fingerId) const;

private:
    friend class UIItem;
    void Register(UIItem* item) { m_Items.push_back(item); }
    void Unregister(UIItem* item);
    void Forget(UIItem* item);

    std::vector<UIItem*> m_Items;
    struct Hold
    {
        int fingerId;
        UIItem* item;
    };
    std::vector<Hold> m_Holds;
    MessageSender m_Sender;
    bool m_InputEnabled = true;
};
}
