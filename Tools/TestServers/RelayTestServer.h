#pragma once
// A relay server on 127.0.0.1 for the transport's tests. A host registers its network and
// is given its node id; a peer registers to join a network and is given its own node id
// with the host's; a datagram that starts with the relay prefix (destination node, source
// node, both 16-bit big-endian) is passed on to the destination without the prefix when
// both nodes are of one network and the source node is the sender's. The test turns the
// server by hand between the library's reactor turns, so nothing runs behind its back; it
// can refuse every registration or stay silent.
//
// Requests it reads (connection id 0 in front, then the request type):
//   registration (5), 27 bytes: 0 0 | 5 | 00 01 01 00 | network (LE) | source (LE) | node | connection id
//       connection id 0 registers the network's host (node: the host's node id, 0 to be
//       given one); any other registers a peer of that connection (node: the host's node
//       it wants, or 0). Answer, 10 bytes: 0 0 | 5 | error | connection id | own node | host node.
//   leave (6), 5 bytes: 0 0 | 6 | node
//   keep-alive (7), 5 bytes: 0 0 | 7 | node
// The server ends a host's registration with 0 0 | 6 | network (LE), 11 bytes.

#include <netinet/in.h>

#include <cstddef>
#include <cstdint>
#include <vector>

class RelayTestServer
{
public:
    // The error a registration is refused with when its network has no host, or when the
    // host node it names is not its network's.
    static constexpr uint8_t kErrorUnknownNetwork = 1;
    // ... and a host's registration when its network has a host or its node is taken.
    static constexpr uint8_t kErrorNodeTaken = 2;

    struct Node
    {
        uint16_t id = 0;
        uint64_t network = 0;
        uint64_t source = 0;
        uint16_t connectionId = 0;  // the peer's connection; 0 for the host
        sockaddr_in address{};
        uint32_t keepAlives = 0;
        bool host = false;
    };

    // Binds 127.0.0.1 at a port the system picks; the socket does not block.
    RelayTestServer();
    ~RelayTestServer();
    RelayTestServer(const RelayTestServer&) = delete;
    RelayTestServer& operator=(const RelayTestServer&) = delete;

    uint16_t Port() const { return m_Port; }

    // Reads every datagram waiting and answers or passes on each; how many were read.
    int Turn();

    // Every registration from now on is answered with this error (0 accepts again).
    void RefuseRegistrations(uint8_t error) { m_RefusalError = error; }
    // While silent, datagrams are read and dropped without an answer.
    void SetSilent(bool silent) { m_Silent = silent; }
    // Ends the registration of the network's host and of the network's peers, telling the
    // host; false when the network has no host.
    bool EndNetwork(uint64_t network);

    const Node* FindNode(uint16_t id) const;
    size_t NodeCount() const { return m_Nodes.size(); }
    uint32_t Registrations() const { return m_Registrations; }
    uint32_t Forwarded() const { return m_Forwarded; }
    // Datagrams that were neither a request nor passed on: too short, of an unknown type,
    // or naming a node that is not the sender's or not of the destination's network.
    uint32_t Dropped() const { return m_Dropped; }

private:
    void Handle(const uint8_t* bytes, size_t length, const sockaddr_in& from);
    void Register(const uint8_t* bytes, const sockaddr_in& from);
    void Forward(const uint8_t* bytes, size_t length, const sockaddr_in& from);
    Node* NodeOf(uint16_t id, const sockaddr_in& from);
    const Node* HostOf(uint64_t network) const;
    uint16_t FreeNodeId(uint16_t wanted) const;
    void SendTo(const sockaddr_in& to, const uint8_t* bytes, size_t length) const;

    int m_Socket = -1;
    uint16_t m_Port = 0;
    uint8_t m_RefusalError = 0;
    bool m_Silent = false;
    std::vector<Node> m_Nodes;
    uint32_t m_Registrations = 0;
    uint32_t m_Forwarded = 0;
    uint32_t m_Dropped = 0;
};
