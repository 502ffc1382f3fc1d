#pragma once
// Test support for the connection tests: a datagram sink that records what the connections
// send, a hand-turned library's configuration, loopback addresses in the form the socket
// layer resolves them, and a host's connection table.

#include <sys/socket.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "Runtime/Networking/Connections.h"
#include "Runtime/Networking/EncryptionHook.h"
#include "Runtime/Networking/HostTable.h"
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
    int failNext = 0;  // the next so many datagrams fail to go out
    bool SendDatagram(uint16_t, const uint8_t* address, int32_t addressLength, const uint8_t* bytes, size_t size) override
    {
        if (failNext > 0)
        {
            --failNext;
            return false;
        }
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

// An encryption provider for the tests: a marker byte in front and every byte turned with
// a mask. A datagram without the marker does not decrypt; encryption can be made to fail.
class TestEncryptionProvider : public EncryptionProvider
{
public:
    static constexpr uint8_t kMarker = 0xE5;
    static constexpr uint8_t kMask = 0x5A;
    static constexpr int32_t kKeyHandle = 77;

    bool failEncryption = false;
    size_t safeMaxSize = 1000;
    int safeMaxSizeQueries = 0;
    std::vector<std::pair<int32_t, uint16_t>> established;
    std::vector<std::pair<uint16_t, bool>> encrypted;  // connection id, connect request

    int Decrypt(const uint8_t* data, size_t length, uint8_t* output, size_t& outputLength, int32_t& keyHandle) override
    {
        if (length < 1 || data[0] != kMarker || length - 1 > outputLength)
            return -1;
        for (size_t i = 1; i < length; ++i)
            output[i - 1] = uint8_t(data[i] ^ kMask);
        outputLength = length - 1;
        keyHandle = kKeyHandle;
        return 0;
    }
    int Encrypt(const uint8_t* data, size_t length, uint8_t* output, size_t& outputLength, uint16_t connectionId, bool connectRequest) override
    {
        encrypted.push_back({connectionId, connectRequest});
        if (failEncryption || length + 1 > outputLength)
            return -1;
        output[0] = kMarker;
        for (size_t i = 0; i < length; ++i)
            output[i + 1] = uint8_t(data[i] ^ kMask);
        outputLength = length + 1;
        return 0;
    }
    size_t SafeMaxSize(uint16_t) override
    {
        ++safeMaxSizeQueries;
        return safeMaxSize;
    }
    void ConnectionEstablished(int32_t keyHandle, uint16_t connectionId) override { established.push_back({keyHandle, connectionId}); }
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

// The connection table of a library's host.
inline ConnectionTable& ConnectionsOf(NetLibraryManager& library, int host)
{
    return *library.Hosts().Slot(host).host->connections;
}
} // namespace NNET
