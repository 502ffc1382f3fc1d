#include "Tools/TestServers/RelayTestServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace
{
constexpr uint8_t kTypeRegister = 5;
constexpr uint8_t kTypeLeave = 6;
constexpr uint8_t kTypeKeepAlive = 7;
constexpr size_t kRegisterSize = 27;
constexpr size_t kAnswerSize = 10;
constexpr size_t kNodeRequestSize = 5;
constexpr size_t kEndNetworkSize = 11;
constexpr size_t kPrefixSize = 4;
constexpr size_t kLargestDatagram = 65536;

uint16_t Load16(const uint8_t* bytes)
{
    return uint16_t(bytes[0] << 8 | bytes[1]);
}

void Store16(uint8_t* bytes, uint16_t value)
{
    bytes[0] = uint8_t(value >> 8);
    bytes[1] = uint8_t(value);
}

uint64_t LoadLittle64(const uint8_t* bytes)
{
    uint64_t value = 0;
    for (int i = 7; i >= 0; --i)
        value = value << 8 | bytes[i];
    return value;
}

bool SameAddress(const sockaddr_in& a, const sockaddr_in& b)
{
    return a.sin_port == b.sin_port && a.sin_addr.s_addr == b.sin_addr.s_addr;
}
} // namespace

RelayTestServer::RelayTestServer()
{
    m_Socket = socket(AF_INET, SOCK_DGRAM, 0);
    if (m_Socket < 0)
        throw std::runtime_error("relay test server: no socket");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    if (bind(m_Socket, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
        getsockname(m_Socket, reinterpret_cast<sockaddr*>(&address), &length) != 0 || fcntl(m_Socket, F_SETFL, O_NONBLOCK) != 0)
    {
        close(m_Socket);
        throw std::runtime_error("relay test server: cannot bind 127.0.0.1");
    }
    m_Port = ntohs(address.sin_port);
}

RelayTestServer::~RelayTestServer()
{
    close(m_Socket);
}

int RelayTestServer::Turn()
{
    std::vector<uint8_t> buffer(kLargestDatagram);
    int read = 0;
    for (;;)
    {
        sockaddr_in from{};
        socklen_t fromLength = sizeof(from);
        const ssize_t received = recvfrom(m_Socket, buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr*>(&from), &fromLength);
        if (received < 0)
            return read;
        ++read;
        if (!m_Silent && from.sin_family == AF_INET)
            Handle(buffer.data(), size_t(received), from);
    }
}

void RelayTestServer::Handle(const uint8_t* bytes, size_t length, const sockaddr_in& from)
{
    if (length < kNodeRequestSize)
    {
        ++m_Dropped;
        return;
    }
    if (Load16(bytes) != 0)
    {
        Forward(bytes, length, from);
        return;
    }
    const uint8_t type = bytes[2];
    if (type == kTypeRegister && length == kRegisterSize)
    {
        Register(bytes, from);
        return;
    }
    Node* node = (type == kTypeLeave || type == kTypeKeepAlive) && length == kNodeRequestSize ? NodeOf(Load16(bytes + 3), from) : nullptr;
    if (node == nullptr)
    {
        ++m_Dropped;
        return;
    }
    if (type == kTypeKeepAlive)
    {
        ++node->keepAlives;
        return;
    }
    const uint16_t id = node->id;
    m_Nodes.erase(std::remove_if(m_Nodes.begin(), m_Nodes.end(), [id](const Node& n) { return n.id == id; }), m_Nodes.end());
}

void RelayTestServer::Register(const uint8_t* bytes, const sockaddr_in& from)
{
    ++m_Registrations;
    const uint64_t network = LoadLittle64(bytes + 7);
    const uint16_t wanted = Load16(bytes + 23);
    const uint16_t connectionId = Load16(bytes + 25);
    uint8_t answer[kAnswerSize] = {0, 0, kTypeRegister};
    Store16(answer + 4, connectionId);
    const auto refuse = [&](uint8_t error) {
        answer[3] = error;
        SendTo(from, answer, sizeof(answer));
    };
    if (m_RefusalError != 0)
        return refuse(m_RefusalError);

    // A repeated request (its answer was lost) is given the node it was given before.
    const auto known = std::find_if(m_Nodes.begin(), m_Nodes.end(), [&](const Node& n) {
        return n.network == network && n.connectionId == connectionId && SameAddress(n.address, from);
    });
    const Node* host = HostOf(network);
    uint16_t own = known != m_Nodes.end() ? known->id : 0;
    if (connectionId == 0 && own == 0)
    {
        if (host != nullptr)
            return refuse(kErrorNodeTaken);
        own = FreeNodeId(wanted);
        if (own == 0)
            return refuse(kErrorNodeTaken);
    }
    if (connectionId != 0)
    {
        if (host == nullptr || (wanted != 0 && wanted != host->id))
            return refuse(kErrorUnknownNetwork);
        if (own == 0)
            own = FreeNodeId(0);
    }
    if (known == m_Nodes.end())
    {
        Node node;
        node.id = own;
        node.network = network;
        node.source = LoadLittle64(bytes + 15);
        node.connectionId = connectionId;
        node.address = from;
        node.host = connectionId == 0;
        m_Nodes.push_back(node);
        host = HostOf(network);
    }
    Store16(answer + 6, own);
    Store16(answer + 8, host->id);
    SendTo(from, answer, sizeof(answer));
}

void RelayTestServer::Forward(const uint8_t* bytes, size_t length, const sockaddr_in& from)
{
    const Node* source = NodeOf(Load16(bytes + 2), from);
    const auto destination = std::find_if(m_Nodes.begin(), m_Nodes.end(), [&](const Node& n) { return n.id == Load16(bytes); });
    if (source == nullptr || destination == m_Nodes.end() || destination->network != source->network || length <= kPrefixSize)
    {
        ++m_Dropped;
        return;
    }
    ++m_Forwarded;
    SendTo(destination->address, bytes + kPrefixSize, length - kPrefixSize);
}

bool RelayTestServer::EndNetwork(uint64_t network)
{
    const Node* host = HostOf(network);
    if (host == nullptr)
        return false;
    uint8_t notice[kEndNetworkSize] = {0, 0, kTypeLeave};
    for (int i = 0; i < 8; ++i)
        notice[3 + i] = uint8_t(network >> (8 * i));
    SendTo(host->address, notice, sizeof(notice));
    m_Nodes.erase(std::remove_if(m_Nodes.begin(), m_Nodes.end(), [network](const Node& n) { return n.network == network; }), m_Nodes.end());
    return true;
}

const RelayTestServer::Node* RelayTestServer::FindNode(uint16_t id) const
{
    const auto found = std::find_if(m_Nodes.begin(), m_Nodes.end(), [id](const Node& n) { return n.id == id; });
    return found != m_Nodes.end() ? &*found : nullptr;
}

RelayTestServer::Node* RelayTestServer::NodeOf(uint16_t id, const sockaddr_in& from)
{
    const auto found = std::find_if(m_Nodes.begin(), m_Nodes.end(), [&](const Node& n) { return n.id == id && SameAddress(n.address, from); });
    return found != m_Nodes.end() ? &*found : nullptr;
}

const RelayTestServer::Node* RelayTestServer::HostOf(uint64_t network) const
{
    const auto found = std::find_if(m_Nodes.begin(), m_Nodes.end(), [network](const Node& n) { return n.host && n.network == network; });
    return found != m_Nodes.end() ? &*found : nullptr;
}

uint16_t RelayTestServer::FreeNodeId(uint16_t wanted) const
{
    if (wanted != 0)
        return FindNode(wanted) == nullptr ? wanted : 0;
    for (uint32_t id = 1; id <= 0xFFFF; ++id)
        if (FindNode(uint16_t(id)) == nullptr)
            return uint16_t(id);
    return 0;
}

void RelayTestServer::SendTo(const sockaddr_in& to, const uint8_t* bytes, size_t length) const
{
    sendto(m_Socket, bytes, length, 0, reinterpret_cast<const sockaddr*>(&to), sizeof(to));
}
