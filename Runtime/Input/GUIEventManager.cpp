#include "Runtime/Input/GUIEventManager.h"

#include "Runtime/Utilities/LazyStatic.h"
#include "Runtime/Utilities/FrameCode.h"

namespace
{
LazyStaticObject<GUIEventManager> s_GUIEventManager(kMemInput, "Managers", "GUIEventManager");
}

bool GUIEventManager::IsQueuedType(int64_t type)
{
    switch (type)
    {
    case 9:
    case 10:
    case 11:
    case 15:
    case 16:
    case 20:
    case 21:
        return false;
    default:
        return true;
    }
}

void GUIEventManager::QueueEvent(const InputEvent& event, int32_t pointerId)
{
    if (!IsQueuedType(event.type))
        return;
    m_Events.push_back(QueuedInputEvent{event, pointerId});
}

bool GUIEventManager::PopEvent(InputEvent& out)
{
    if (m_Events.empty())
        return false;
    out = m_Events.front().event;
    m_Events.pop_front();
    return true;
}

const InputEvent* GUIEventManager::GetEvent(size_t index) const
{
    return index < m_Events.size() ? &m_Events[index].event : nullptr;
}

void GUIEventManager::RemoveEvent(size_t index)
{
    if (index < m_Events.size())
        m_Events.erase(m_Events.begin() + static_cast<std::ptrdiff_t>(index));
}

const InputEvent* GUIEventManager::FindNewestPointerEvent(int32_t pointerId) const
{
    for (size_t i = m_Events.size(); i > 0; --i)
    {
        if (m_Events[i - 1].pointerId == pointerId)
            return &m_Events[i - 1].event;
    }
    return nullptr;
}

GUIEventManager& GetGUIEventManager()
{
    return *s_GUIEventManager;
}

namespace
{
// Out of line, so that a frame without events saves no registers for the deque's clear; an
// empty queue is not cleared at all, since a deque's clear walks its block bookkeeping even
// when it holds nothing.
[[gnu::noinline]] void ClearQueuedEvents(GUIEventManager& manager)
{
    manager.ClearEvents();
}
} // namespace

NUVRO_FRAME_CODE void ClearGUIEventsOfFrame()
{
    GUIEventManager& manager = *s_GUIEventManager;
    if (manager.HasEvents())
        ClearQueuedEvents(manager);
}
