#pragma once
// Realtime links over the engine's UDP transport: one transport host carries the links of
// a room server (every connection a peer opens to it) or of a client (the one it opens).
// Each link is one connection on one reliable, fragmented, sequenced channel, so frames
// arrive whole and in order.
//
// A frame travels as chunks of at most kChunkBytes, each one transport message: a flag byte
// (kMoreFollows or kLastChunk) and the chunk's bytes. The receiver joins a frame's chunks
// and closes the connection of a peer whose frame grows past the wire's largest frame or
// whose flag byte is neither.
//
// A link its owner closes stops taking and giving frames at once; its connection stays up
// until the peer ends it or kLingerMs pass, so the frames sent just before still arrive.
//
// Everything runs on the owner's thread: the transport's reactor is turned by Turn, which
// sends what the links queued, reads what arrived and takes new connections.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Realtime/RealtimeLink.h"

namespace Realtime
{
class TransportEndpoint
{
public:
    static constexpr size_t kChunkBytes = 16 * 1024;
    static constexpr uint8_t kMoreFollows = 0;
    static constexpr uint8_t kLastChunk = 1;
    // How long a connection whose link was closed stays up for what was sent before.
    static constexpr uint32_t kLingerMs = 2000;

    // The transport's clock in milliseconds; null for the system's steady clock.
    using Clock = uint32_t (*)();

    // A host on the address and port (0: the system picks one) taking up to maxConnections
    // links; null with the reason in error when the host cannot be had.
    static std::unique_ptr<TransportEndpoint> Listen(const std::string& address, uint16_t port, uint16_t maxConnections, std::string& error,
                                                     Clock clock = nullptr);
    // A host for one client link, on the loopback interface when the server is on it.
    static std::unique_ptr<TransportEndpoint> ForClient(const std::string& serverAddress, std::string& error, Clock clock = nullptr);

    ~TransportEndpoint();
    TransportEndpoint(const TransportEndpoint&) = delete;
    TransportEndpoint& operator=(const TransportEndpoint&) = delete;

    // A link to the server; frames sent before it is connected wait for the connection. It
    // is closed when the connection cannot be made; null when the transport refuses at once.
    std::shared_ptr<Link> Connect(const std::string& address, uint16_t port);
    // The links peers opened since the last call, in the order they connected.
    std::vector<std::shared_ptr<Link>> TakeAccepted();

    uint16_t Port() const;
    void Turn();
    // Waits up to timeoutMs for a datagram to arrive (for a loop with nothing else to do).
    void Wait(int timeoutMs) const;

    struct Core;

private:
    explicit TransportEndpoint(std::shared_ptr<Core> core);

    std::shared_ptr<Core> m_Core;
};
} // namespace Realtime
