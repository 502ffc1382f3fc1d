#pragma once
// The way frames travel between a realtime client and the room server: whole frames in
// order, each end read on its owner's thread. A loopback pair joins two ends in one
// process (the tests' room server runs in the test's process and is turned by hand).

#include <deque>
#include <memory>
#include <utility>

#include "Platform/Realtime/PropertyTable.h"

namespace Realtime
{
class Link
{
public:
    virtual ~Link() = default;
    // Frames sent after Close are dropped.
    virtual void Send(Bytes frame) = 0;
    // The next frame that has arrived; false when none has.
    virtual bool Receive(Bytes& frame) = 0;
    virtual bool IsOpen() const = 0;
    virtual void Close() = 0;
    // Whether the far end is on this machine's loopback interface.
    virtual bool IsLoopback() const = 0;
};

// Two ends of one in-process link: what one sends, the other receives; closing either
// closes both. The two ends may be used on two threads.
std::pair<std::shared_ptr<Link>, std::shared_ptr<Link>> MakeLoopbackLinks();
} // namespace Realtime
