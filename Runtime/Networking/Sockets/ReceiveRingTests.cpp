#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "Runtime/Networking/Sockets/ReceiveRing.h"
#include "Runtime/Networking/Sockets/Sockets.h"

namespace
{
constexpr size_t kRingDatagramSize = 64;

// A plain IPv4 socket on loopback that sends numbered datagrams: datagram i is i % 7 + 1
// bytes of i, or `longSize` bytes of i when it is the long one.
struct Sender
{
    Sender() : handle(socket(AF_INET, SOCK_DGRAM, 0))
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(handle, reinterpret_cast<const sockaddr*>(&address), sizeof(address));
    }
    ~Sender() { close(handle); }
    static size_t SizeOf(int i, int longOne, size_t longSize) { return i == longOne ? longSize : size_t(i % 7 + 1); }
    void Send(uint16_t port, int count, int longOne, size_t longSize) const
    {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(port);
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        for (int i = 0; i < count; ++i)
        {
            const std::vector<uint8_t> bytes(SizeOf(i, longOne, longSize), uint8_t(i));
            ASSERT_EQ(sendto(handle, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof(to)), ssize_t(bytes.size()));
        }
    }
    int handle;
};

struct Received
{
    std::vector<uint8_t> bytes;
    int addressLength;
    uint16_t port;
};

// Reads four at a time until the socket says it has nothing.
std::vector<Received> ReadAll(UdpSocket& socket, size_t areaSize)
{
    std::vector<Received> all;
    for (int call = 0; call < 1000; ++call)
    {
        UdpSocket::DatagramArea areas[4];
        std::vector<uint8_t> buffers(4 * areaSize);
        alignas(sockaddr_storage) uint8_t addresses[4][kSocketAddressAreaSize];
        for (int i = 0; i < 4; ++i)
            areas[i] = UdpSocket::DatagramArea{buffers.data() + size_t(i) * areaSize, areaSize, reinterpret_cast<sockaddr*>(addresses[i]), kSocketAddressAreaSize, -1};
        const int received = socket.RecvMany(areas, 4);
        if (received < 0)
        {
            EXPECT_TRUE(UdpSocket::WouldBlock());
            break;
        }
        for (int i = 0; i < received; ++i)
        {
            const uint8_t* start = static_cast<const uint8_t*>(areas[i].buffer);
            sockaddr_in from;
            std::memcpy(&from, addresses[i], sizeof(from));
            all.push_back({std::vector<uint8_t>(start, start + areas[i].length), areas[i].addressLength, ntohs(from.sin_port)});
        }
    }
    return all;
}

bool SystemGivesRings()
{
    const int handle = socket(AF_INET, SOCK_DGRAM, 0);
    const bool open = ReceiveRing(handle, kRingDatagramSize).IsOpen();
    close(handle);
    return open;
}

class ReceiveRingTest : public ::testing::Test
{
protected:
    void TearDown() override { SetReceiveRingsAllowed(true); }
};
} // namespace

// RecvMany gives the same datagrams, lengths, addresses and order whether a ring takes them
// or the socket is read: below, at and past what the ring's buffers hold (past it, the ring's
// receive ends and the rest wait in the socket), with a datagram longer than the area.
TEST_F(ReceiveRingTest, RecvManyReadsTheSameDatagramsInOrderThroughARingOrWithout)
{
    struct Case
    {
        const char* name;
        int count;
        int longOne;  // -1 for none
    };
    const Case cases[] = {
        {"one", 1, -1},
        {"three, the second longer than the area", 3, 1},
        {"sixty-four, as many as the ring holds", 64, -1},
        {"seventy, more than the ring holds", 70, 66},
        {"two hundred", 200, 130},
    };
    const bool ringsGiven = SystemGivesRings();
    constexpr size_t kAreaSize = 16, kLongSize = 40;
    for (const bool allowed : {true, false})
    {
        SCOPED_TRACE(allowed ? "rings allowed" : "rings refused");
        SetReceiveRingsAllowed(allowed);
        const int handle = CreateDualStackBoundSocket("127.0.0.1", 0, nullptr);
        ASSERT_GE(handle, 0);
        const uint16_t port = GetSocketPort(handle);
        UdpSocket socket(handle);
        socket.UseReceiveRing(kRingDatagramSize);
        // The first read finds the socket empty, and the ring's receive is armed from then on.
        EXPECT_TRUE(ReadAll(socket, kAreaSize).empty());
        EXPECT_EQ(socket.ReceivesThroughRing(), allowed && ringsGiven);
        const Sender sender;
        const uint16_t senderPort = GetSocketPort(sender.handle);
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.name);
            sender.Send(port, c.count, c.longOne, kLongSize);
            EXPECT_EQ(socket.HasRingCompletions(), allowed && ringsGiven);
            const std::vector<Received> all = ReadAll(socket, kAreaSize);
            ASSERT_EQ(all.size(), size_t(c.count));
            for (int i = 0; i < c.count; ++i)
            {
                const size_t sent = Sender::SizeOf(i, c.longOne, kLongSize);
                EXPECT_EQ(all[size_t(i)].bytes, std::vector<uint8_t>(sent < kAreaSize ? sent : kAreaSize, uint8_t(i))) << i;
                EXPECT_EQ(all[size_t(i)].addressLength, int(sizeof(sockaddr_in))) << i;
                EXPECT_EQ(all[size_t(i)].port, senderPort) << i;
            }
            // Once empty again, the ring takes what comes next (its receive is armed anew
            // after it ran out of buffers), and a read after the one that found the socket
            // empty leaves no sign of anything to read.
            EXPECT_EQ(socket.ReceivesThroughRing(), allowed && ringsGiven);
            EXPECT_TRUE(ReadAll(socket, kAreaSize).empty());
            EXPECT_FALSE(socket.HasRingCompletions());
        }
    }
}

// A closed socket lets go of its port at once, also while a ring's receive holds it.
TEST_F(ReceiveRingTest, AClosedSocketsPortCanBeBoundAgainAtOnce)
{
    for (const bool allowed : {true, false})
    {
        SCOPED_TRACE(allowed ? "rings allowed" : "rings refused");
        SetReceiveRingsAllowed(allowed);
        const int handle = CreateDualStackBoundSocket("127.0.0.1", 0, nullptr);
        ASSERT_GE(handle, 0);
        const uint16_t port = GetSocketPort(handle);
        {
            UdpSocket socket(handle);
            socket.UseReceiveRing(kRingDatagramSize);
            EXPECT_TRUE(ReadAll(socket, 16).empty());
            socket.Close();
            const int again = CreateDualStackBoundSocket("127.0.0.1", port, nullptr);
            EXPECT_GE(again, 0);
            if (again >= 0)
                close(again);
        }
    }
}
