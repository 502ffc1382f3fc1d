#pragma once
// The queue of input events that the platform layer fills and the immediate-mode GUI
// drains each frame. Each queued record carries the id of the pointer or touch that
// produced it (-1 for none).

#include <cstddef>
#include <cstdint>
#include <deque>

#include "Runtime/Misc/InputEvent.h"

struct QueuedInputEvent
{
    InputEvent event;
    int32_t pointerId;
};

class GUIEventManager
{
public:
    // Events of the types that only the GUI itself raises (9, 10, 11, 15, 16, 20, 21)
    // are dropped; every other type, also above 21, is queued.
    void QueueEvent(const InputEvent& event, int32_t pointerId = -1);
    bool PopEvent(InputEvent& out);
    size_t GetEventCount() const { return m_Events.size(); }
    bool HasEvents() const { return !m_Events.empty(); }
    // 0 is the front. Null outside the queue.
    const InputEvent* GetEvent(size_t index) const;
    void RemoveEvent(size_t index);
    void ClearEvents() { m_Events.clear(); }
    // The newest queued event of the pointer, or null.
    const InputEvent* FindNewestPointerEvent(int32_t pointerId) const;

    static bool IsQueuedType(int64_t type);

private:
    std::deque<QueuedInputEvent> m_Events;
};

GUIEventManager& GetGUIEventManager();
// The end-of-frame clearing, a player-loop callback: an empty queue is left alone.
void ClearGUIEventsOfFrame();
