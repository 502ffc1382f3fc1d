#pragma once
// The two ends of a host's in-process client. The server's connection object for that
// client queues what the server sends in the client; the client's connection to the server
// hands what the client sends to the server's handlers at once, on the server's own
// connection object for the client. Neither touches the transport or a channel buffer.

#include <cstdint>

#include "ScriptApi/Networking/NetworkConnection.h"

namespace NuvroEngine::Networking
{
class NetworkLocalClient;
class NetworkServer;

// The address both ends carry.
inline constexpr char kLocalConnectionAddress[] = "localClient";

class NetworkLocalClientConnection : public NetworkConnection
{
public:
    void ctor(Ref<NetworkLocalClient> localClient);

    bool Send(int16_t msgType, Ref<NetworkMessageBase> msg) override;
    bool SendByChannel(int16_t msgType, Ref<NetworkMessageBase> msg, int32_t channelId) override;
    // The whole array goes across; the count is not used.
    bool SendBytes(Ref<ByteArray> bytes, int32_t numBytes, int32_t channelId) override;
    bool SendWriter(Ref<NetworkWriter> writer, int32_t channelId) override;

    Ref<NetworkLocalClient> localClient() const;

    Ref<NetworkLocalClient> m_LocalClient;
};

class NetworkLocalServerConnection : public NetworkConnection
{
public:
    void ctor(Ref<NetworkServer> localServer);

    bool Send(int16_t msgType, Ref<NetworkMessageBase> msg) override;
    bool SendByChannel(int16_t msgType, Ref<NetworkMessageBase> msg, int32_t channelId) override;
    // No bytes is refused with an error.
    bool SendBytes(Ref<ByteArray> bytes, int32_t numBytes, int32_t channelId) override;
    bool SendWriter(Ref<NetworkWriter> writer, int32_t channelId) override;

    Ref<NetworkServer> localServer() const;

    Ref<NetworkServer> m_LocalServer;
};
} // namespace NuvroEngine::Networking
