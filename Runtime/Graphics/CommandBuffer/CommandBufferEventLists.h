#pragma once
// The command buffers a camera or a light plays at each of its events: per event an
// array of buffer references and a parallel array of 32-bit masks. Copies are deep.

#include <cstdint>
#include <vector>

#include "Runtime/Graphics/CommandBuffer/CommandBufferExecution.h"

class RenderingCommandBuffer;

class CommandBufferEventLists
{
public:
    explicit CommandBufferEventLists(int eventCount);
    CommandBufferEventLists(const CommandBufferEventLists& other);
    CommandBufferEventLists& operator=(const CommandBufferEventLists&) = delete;
    ~CommandBufferEventLists() { ClearAll(); }

    int GetEventCount() const { return int(m_Events.size()); }
    // Takes a reference on the buffer; events outside the list are ignored.
    void Add(int event, RenderingCommandBuffer& buffer, uint32_t mask);
    void Clear(int event);
    void ClearAll();
    const std::vector<RenderingCommandBuffer*>& GetBuffers(int event) const;
    size_t GetTotalBufferCount() const;

    // Runs the event's buffers whose mask meets the given one, in list order.
    void ExecuteCommandBuffers(int event, uint32_t mask, CommandBufferExecutionContext& context) const;

private:
    struct Event
    {
        std::vector<RenderingCommandBuffer*> buffers;
        std::vector<uint32_t> masks;
    };
    std::vector<Event> m_Events;
};
