#pragma once
// Test support for the connection tests: a datagram sink that records what the connections
// send, a hand-turned library's configuration, and loopback addresses in the form the
// socket layer resolves them.

#include <sys/socket.h>

#include <cstdint>
#include <vector>

#include "Runtime/Networking/Connections.h"
#include "Runtime/Networking/NetLibraryManager.h"
#include "Runtime/Networking/Sockets/Sockets.h"

namespace NNET
{
struct RecordedDatagram
{
    std::vector<uint8_t> to;
    std::vector<uint8_t> bytes;
};

class RecordingLink : public DatagramSink
{
public:
    std::vector<RecordedDatagram> sent;
    bool SendDatagram(const uint8_t* address, int32_t addressLength, const uint8_t* bytes, size_t size) override
    {
        sent.push_back({std::vector<uint8_t>(address, address + addressLength), std::vector<uint8_t>(bytes, bytes + size)});
        return true;
    }
    // The system packets of one request type.
    std::vector<RecordedDatagram> OfType(uint8_t type) const
    {
        std::vector<RecordedDatagram> found;
        for (const RecordedDatagram& datagram : sent)
            if (datagram.bytes.size() > 2 && datagram.bytes[0] == 0 && datagram.bytes[1] == 0 && datagram.bytes[2] == type)
                found.push_back(datagram);
        return found;
    }
};

// A library without a reactor thread, which the test turns by hand; its worker's timer
// wheel spans maxTimerTimeout.
inline GlobalConfig HandTurnedConfig(uint32_t maxTimerTimeout = 12000)
{
    GlobalConfig config;
    config.m_ReactorModel = 2;
    config.m_MaxTimerTimeout = maxTimerTimeout;
    return config;
}

// 127.0.0.1 at the port, as ResolveAddress gives it for an IPv4 socket.
inline std::vector<uint8_t> LoopbackAddress(uint16_t port)
{
    std::vector<uint8_t> area(kPacketAddressAreaSize);
    const int length = ResolveAddress("127.0.0.1", port, area.data(), int(area.size()), AF_INET);
    area.resize(size_t(length > 0 ? length : 0));
    return area;
}
} // namespace NNET
