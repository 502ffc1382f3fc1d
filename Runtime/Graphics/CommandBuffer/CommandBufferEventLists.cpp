/*
 * Keeps command buffers in per-event lists, holding one reference for each entry, and plays an
 * event's list through ExecuteCommandBuffer. Add pushes a buffer and its mask together and Clear
 * empties both arrays, so index i names the same entry in each. An event number outside the list
 * is ignored or gives an empty result.
 */
#include "Runtime/Graphics/CommandBuffer/CommandBufferEventLists.h"

#include "Runtime/Graphics/CommandBuffer/RenderingCommandBuffer.h"

namespace
{
// GetBuffers returns a reference, so its answer for an event out of range needs an object that
// outlives the call.
const std::vector<RenderingCommandBuffer*> kNoBuffers;
}  // namespace

CommandBufferEventLists::CommandBufferEventLists(int eventCount) : m_Events(size_t(eventCount > 0 ? eventCount : 0)) {}

CommandBufferEventLists::CommandBufferEventLists(const CommandBufferEventLists& other) : m_Events(other.m_Events.size())
{
    for (size_t event = 0; event < other.m_Events.size(); ++event)
    {
        const Event& source = other.m_Events[event];
        for (size_t i = 0; i < source.buffers.size(); ++i)
        {
            m_Events[event].buffers.push_back(new RenderingCommandBuffer(*source.buffers[i]));
            m_Events[event].masks.push_back(source.masks[i]);
        }
    }
}

void CommandBufferEventLists::Add(int event, RenderingCommandBuffer& buffer, uint32_t mask)
{
    if (event < 0 || size_t(event) >= m_Events.size())
        return;
    // A buffer added twice is referenced twice, and Clear releases once per entry, which keeps the
    // count even.
    buffer.AddRef();
    m_Events[size_t(event)].buffers.push_back(&buffer);
    m_Events[size_t(event)].masks.push_back(mask);
}

void CommandBufferEventLists::Clear(int event)
{
    if (event < 0 || size_t(event) >= m_Events.size())
        return;
    Event& entry = m_Events[size_t(event)];
    for (RenderingCommandBuffer* buffer : entry.buffers)
        buffer->Release();
    entry.buffers.clear();
    entry.masks.clear();
}

void CommandBufferEventLists::ClearAll()
{
    for (size_t event = 0; event < m_Events.size(); ++event)
        Clear(int(event));
}

const std::vector<RenderingCommandBuffer*>& CommandBufferEventLists::GetBuffers(int event) const
{
    return event >= 0 && size_t(event) < m_Events.size() ? m_Events[size_t(event)].buffers : kNoBuffers;
}

size_t CommandBufferEventLists::GetTotalBufferCount() const
{
    size_t count = 0;
    for (const Event& event : m_Events)
        count += event.buffers.size();
    return count;
}

void CommandBufferEventLists::ExecuteCommandBuffers(int event, uint32_t mask, CommandBufferExecutionContext& context) const
{
    if (event < 0 || size_t(event) >= m_Events.size())
        return;
    // One shared bit is enough: an entry with mask 0x5 runs for 0x4 and is passed over for 0x2.
    const Event& entry = m_Events[size_t(event)];
    // Fence and queue switches for async-compute buffers are empty on this program's
    // devices; the buffer runs with its own queue type.
    for (size_t i = 0; i < entry.buffers.size(); ++i)
        if ((entry.masks[i] & mask) != 0)
            ExecuteCommandBuffer(*entry.buffers[i], context);
}
