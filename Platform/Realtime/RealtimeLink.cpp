/*
 * Joins two ends inside one process through a pair of queues that both ends share. Send moves a
 * frame into the queue the other end reads, and Receive takes the oldest one out without waiting.
 * Both ends lock the same mutex for each operation, since either may run on its own thread.
 */
#include "Platform/Realtime/RealtimeLink.h"

#include <mutex>

namespace Realtime
{
namespace
{
// Each end may be used on a thread of its own (the chat client's sender worker).
struct LoopbackState
{
    std::mutex mutex;
    std::deque<Bytes> toFirst;
    std::deque<Bytes> toSecond;
    bool open = true;
};

class LoopbackEnd final : public Link
{
public:
    LoopbackEnd(std::shared_ptr<LoopbackState> state, bool first) : m_State(std::move(state)), m_First(first) {}

    void Send(Bytes frame) override
    {
        std::lock_guard<std::mutex> lock(m_State->mutex);
        if (m_State->open)
            (m_First ? m_State->toSecond : m_State->toFirst).push_back(std::move(frame));
    }
    // Does not look at the open flag, so frames queued before a Close can still be read.
    bool Receive(Bytes& frame) override
    {
        std::lock_guard<std::mutex> lock(m_State->mutex);
        std::deque<Bytes>& inbox = m_First ? m_State->toFirst : m_State->toSecond;
        if (inbox.empty())
            return false;
        frame = std::move(inbox.front());
        inbox.pop_front();
        return true;
    }
    bool IsOpen() const override
    {
        std::lock_guard<std::mutex> lock(m_State->mutex);
        return m_State->open;
    }
    void Close() override
    {
        std::lock_guard<std::mutex> lock(m_State->mutex);
        m_State->open = false;
    }
    bool IsLoopback() const override { return true; }

private:
    std::shared_ptr<LoopbackState> m_State;
    bool m_First;
};
} // namespace

// The opposite flags cross the queues. The ends own the state jointly, so it lives until both are
// gone.
std::pair<std::shared_ptr<Link>, std::shared_ptr<Link>> MakeLoopbackLinks()
{
    auto state = std::make_shared<LoopbackState>();
    return {std::make_shared<LoopbackEnd>(state, true), std::make_shared<LoopbackEnd>(state, false)};
}
} // namespace Realtime
