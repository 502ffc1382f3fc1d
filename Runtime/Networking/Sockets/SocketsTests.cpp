/*
 * Exercises the socket layer, partly over the real loopback stack: sockets bound to port 0 are
 * given a port by the system, which the tests read back and send to before comparing bytes,
 * lengths and printed source addresses. Address parsing and printing, errno classification and the
 * collection of broadcast addresses are checked without traffic, from literal values. Failures are
 * seen through return values and through a LogCapture that must exist before the call whose
 * messages are wanted. Outputs are often filled with values such as -1 or 0xAB first, so that one
 * left unwritten shows.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <algorithm>
#include <vector>

#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Networking/Sockets/Sockets.h"

namespace
{
// Waits for a datagram on a non-blocking socket; loopback delivers at once, the time-out
// only keeps a broken stack from hanging the test.
bool WaitReadable(int handle)
{
    // With a single entry poll returns 1 for a readable socket and also for one with an error
    // pending, 0 when the five seconds pass, and -1 when poll itself fails.
    pollfd entry{handle, POLLIN, 0};
    return poll(&entry, 1, 5000) == 1;
}

sockaddr_in IPv4(const char* text)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    inet_pton(AF_INET, text, &address.sin_addr);
    return address;
}
} // namespace

TEST(SocketsTest, ADualStackHostSocketOnTheWildcardReceivesIPv4PeersAsMappedAddresses)
{
    // -1 is no address family, so the check below also proves that the call wrote its output.
    int family = -1;
    const int handle = CreateDualStackBoundSocket(nullptr, 0, &family);
    ASSERT_GE(handle, 0);
    EXPECT_EQ(family, AF_INET6);
    // The bind asked for port 0, so the number the system chose has to be read back before anyone
    // can send to it.
    const uint16_t port = GetSocketPort(handle);
    ASSERT_NE(port, 0);
    // 0xFFFF is what GetSocketPort gives for a handle without a port, as the test of a port in use
    // shows, so it must not pass for a real one here.
    ASSERT_NE(port, 0xFFFF);
    UdpSocket host(handle);
    ASSERT_TRUE(host.OwnsHandle());

    UdpSocket peer;
    ASSERT_GE(peer.GetHandle(), 0);
    EXPECT_EQ(peer.GetAddressFamily(), AF_INET);
    // Raw bytes are only usable through a sockaddr pointer when they are aligned for it, hence the
    // alignas.
    alignas(sockaddr_storage) unsigned char destination[kSocketAddressAreaSize];
    // The destination is a plain IPv4 address because the peer is an IPv4 socket; only the host's
    // side sees the mapped form.
    ASSERT_EQ(ResolveAddress("127.0.0.1", port, destination, sizeof(destination), AF_INET), int(sizeof(sockaddr_in)));
    ASSERT_EQ(peer.SendTo("ping", 4, reinterpret_cast<const sockaddr*>(destination), sizeof(sockaddr_in)), 4);

    ASSERT_TRUE(WaitReadable(host.GetHandle()));
    char buffer[16] = {};
    alignas(sockaddr_storage) unsigned char source[kSocketAddressAreaSize];
    // Goes in as the room available and comes back as the length of the address written, so it has
    // to be set again before the next read.
    int sourceLength = kSocketAddressAreaSize;
    ASSERT_EQ(host.RecvFrom(buffer, sizeof(buffer), reinterpret_cast<sockaddr*>(source), &sourceLength), 4);
    EXPECT_EQ(std::string(buffer, 4), "ping");
    // The sender is IPv4, yet its address arrives in the larger IPv6 structure because the host is
    // an IPv6 socket.
    EXPECT_EQ(sourceLength, int(sizeof(sockaddr_in6)));
    const std::string text = AddressToString(reinterpret_cast<const sockaddr*>(source), sourceLength);
    // The peer never bound a port itself; sending gave it one, which must equal the port in the
    // source address.
    EXPECT_EQ(text, "::ffff:127.0.0.1:" + std::to_string(GetSocketPort(peer.GetHandle())));

    // Nothing more is waiting: the non-blocking host socket says so instead of blocking.
    sourceLength = kSocketAddressAreaSize;
    EXPECT_EQ(host.RecvFrom(buffer, sizeof(buffer), reinterpret_cast<sockaddr*>(source), &sourceLength), -1);
    EXPECT_TRUE(UdpSocket::WouldBlock());
}

// A read of one datagram (recvfrom) and a read of several (recvmmsg) hand the same bytes,
// lengths and source address, and fail alike when nothing is waiting: an empty datagram
// is one datagram of length 0, one longer than its area is cut to the area, and the
// refusal a closed port's peer sends back for an earlier datagram is no read error.
TEST(SocketsTest, ReadingOneDatagramOrManyHandsTheSameDatagrams)
{
    struct Case
    {
        // Shown by SCOPED_TRACE with a failure, together with the read size, since all rows share
        // the same checks.
        const char* name;
        std::vector<size_t> sizes;  // sent to the host, in order
        bool toClosedPort;          // the host first sends to a port that nothing is bound to
        // The room offered for each datagram; the buffer behind it is 8 bytes larger so that
        // writing too far can be seen.
        size_t areaSize;
        int expected;               // datagrams a read of four takes; -1 for nothing waiting
    };
    // Four areas are offered in all, so the row with six datagrams expects 4 and leaves two in the
    // socket. Each other row expects the number of datagrams sent, or -1 when that number is 0.
    const Case cases[] = {
        {"one", {6}, false, 64, 1},
        {"three", {6, 7, 8}, false, 64, 3},
        {"six, more than one read takes", {6, 6, 6, 6, 6, 6}, false, 64, 4},
        {"an empty one", {0}, false, 64, 1},
        {"an empty one between", {6, 0, 6}, false, 64, 3},
        {"one longer than its area", {40}, false, 16, 1},
        {"one as long as its area", {16}, false, 16, 1},
        {"nothing", {}, false, 64, -1},
        {"nothing, after a datagram to a closed port", {}, true, 64, -1},
        {"one, after a datagram to a closed port", {6}, true, 64, 1},
    };
    // Every row runs twice, reading one datagram per call and then up to four per call, against
    // the same expectations.
    for (const int count : {1, 4})
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::string(c.name) + ", read " + std::to_string(count) + " at a time");
            // Whether binding this IPv4 text gives an IPv4 or an IPv6 socket is not fixed by the
            // test; the family reported decides the address lengths and texts expected below.
            int family = -1;
            UdpSocket host(CreateDualStackBoundSocket("127.0.0.1", 0, &family));
            ASSERT_TRUE(host.OwnsHandle());
            UdpSocket peer;
            alignas(sockaddr_storage) unsigned char destination[kSocketAddressAreaSize];
            const int destinationLength = ResolveAddress("127.0.0.1", GetSocketPort(host.GetHandle()), destination, sizeof(destination), family);
            ASSERT_GT(destinationLength, 0);
            if (c.toClosedPort)
            {
                // A port just let go has nothing bound to it.
                int closedFamily = -1;
                const int closed = CreateDualStackBoundSocket("127.0.0.1", 0, &closedFamily);
                ASSERT_GE(closed, 0);
                alignas(sockaddr_storage) unsigned char nowhere[kSocketAddressAreaSize];
                // The port is read before the close, since a closed handle has none to report.
                const int nowhereLength = ResolveAddress("127.0.0.1", GetSocketPort(closed), nowhere, sizeof(nowhere), closedFamily);
                close(closed);
                ASSERT_EQ(host.SendTo("lost", 4, reinterpret_cast<const sockaddr*>(nowhere), nowhereLength), 4);
            }
            std::vector<std::vector<unsigned char>> sent;
            for (size_t size : c.sizes)
            {
                // Each byte is the datagram's index times 16 plus its position: byte 3 of the
                // second datagram is 1 * 16 + 3 = 19. Rows with several datagrams use at most 8
                // bytes each, so no two datagrams share a value and a mix-up shows.
                std::vector<unsigned char> bytes(size);
                for (size_t b = 0; b < size; ++b)
                    bytes[b] = static_cast<unsigned char>(sent.size() * 16 + b);
                ASSERT_EQ(peer.SendTo(bytes.data(), size, reinterpret_cast<const sockaddr*>(destination), destinationLength), int(size));
                sent.push_back(bytes);
            }
            // Without a datagram there is nothing to wait for, and waiting would use up the whole
            // time-out and then fail.
            if (!sent.empty())
            {
                ASSERT_TRUE(WaitReadable(host.GetHandle()));
            }
            // Loopback has queued every datagram by the time sendto returns.
            std::vector<std::vector<unsigned char>> buffers(4, std::vector<unsigned char>(c.areaSize + 8, 0xEE));
            std::vector<std::vector<unsigned char>> sources(4, std::vector<unsigned char>(kSocketAddressAreaSize));
            std::vector<UdpSocket::DatagramArea> areas(4);
            int received = 0;
            // Reads until four areas are filled, a read fails or a read comes back short. With
            // three datagrams, single reads take offsets 0, 1 and 2 and the fourth gives -1; a
            // read of four returns 3 and ends the loop. Both leave received at 3.
            for (int offset = 0; offset < 4;)
            {
                // The areas are set up anew before each read, with the full address room and a
                // length of -7, which no read can produce, so an unwritten length is noticed.
                for (int i = offset; i < offset + count; ++i)
                    areas[size_t(i)] = UdpSocket::DatagramArea{buffers[size_t(i)].data(), c.areaSize, reinterpret_cast<sockaddr*>(sources[size_t(i)].data()),
                                                               kSocketAddressAreaSize, -7};
                const int got = host.RecvMany(&areas[size_t(offset)], count);
                if (got < 0)
                {
                    // The only failure allowed is that nothing is waiting, also right after a
                    // datagram was sent to the closed port.
                    EXPECT_TRUE(UdpSocket::WouldBlock()) << std::strerror(errno);
                    break;
                }
                EXPECT_GE(got, 1);
                EXPECT_LE(got, count);
                received = offset += got;
                // Fewer than asked for means the queue ran dry. A read of one cannot come back
                // short, so that variant ends through the failing read or the fourth area.
                if (got < count)
                    break;
            }
            // A first read that fails leaves received at 0, which the table writes as -1.
            EXPECT_EQ(received == 0 ? -1 : received, c.expected);
            const std::string peerText = (family == AF_INET6 ? "::ffff:127.0.0.1:" : "127.0.0.1:") + std::to_string(GetSocketPort(peer.GetHandle()));
            for (int i = 0; i < received; ++i)
            {
                const UdpSocket::DatagramArea& area = areas[size_t(i)];
                const std::vector<unsigned char>& bytes = sent[size_t(i)];
                // A datagram of 40 bytes with an area of 16 keeps 16, and the reported length must
                // be those 16, not the 40 sent.
                const size_t kept = std::min(bytes.size(), c.areaSize);
                EXPECT_EQ(area.length, int(kept)) << i;
                EXPECT_TRUE(std::equal(bytes.begin(), bytes.begin() + long(kept), buffers[size_t(i)].begin())) << i;
                // The byte right after the area is the first of the 8 guard bytes and must still
                // hold its fill value.
                EXPECT_EQ(buffers[size_t(i)][c.areaSize], 0xEE) << "nothing is written past the area";
                EXPECT_EQ(area.addressLength, family == AF_INET6 ? int(sizeof(sockaddr_in6)) : int(sizeof(sockaddr_in))) << i;
                EXPECT_EQ(AddressToString(area.address, area.addressLength), peerText) << i;
            }
        }
}

TEST(SocketsTest, APortInUseFailsTheBindButStillReportsTheFamilyTried)
{
    int family = -1;
    const int first = CreateDualStackBoundSocket(nullptr, 0, &family);
    ASSERT_GE(first, 0);
    const uint16_t port = GetSocketPort(first);
    // Created after the first bind, so the text searched below can only come from the second one.
    LogCapture log;
    int secondFamily = -1;
    EXPECT_EQ(CreateDualStackBoundSocket(nullptr, port, &secondFamily), -1);
    // The family is written even though the call fails, so a caller can tell which kind of socket
    // was refused.
    EXPECT_EQ(secondFamily, AF_INET6);
    // The wording checked is the layer's own text for a port in use, not what strerror gives on
    // this platform.
    EXPECT_NE(log.ConsoleText().find("Socket: bind failed, error: Only one usage of each socket address (protocol/network address/port) is normally permitted.\n"),
        std::string::npos);
    // The handle was never given to a UdpSocket, so the test closes it itself.
    close(first);
    // A closed handle has no port.
    EXPECT_EQ(GetSocketPort(first), 0xFFFF);
}

TEST(SocketsTest, AddressesResolveOnlyFromNumericTexts)
{
    // A null printed text means that the log is not checked for that row, whether the call
    // succeeds or not.
    struct Case { const char* host; int family; int expected; const char* printed; };
    const Case cases[] = {
        {"192.168.1.7", AF_INET6, int(sizeof(sockaddr_in6)), nullptr},  // through the "::FFFF:" retry
        {"::1", AF_INET6, int(sizeof(sockaddr_in6)), nullptr},
        {"10.0.0.1", AF_INET, int(sizeof(sockaddr_in)), nullptr},
        {"localhost", AF_INET, -1, "getaddrinfo: "},  // names are never looked up
        {"::1", AF_INET, -1, "getaddrinfo: "},
        {"10.0.0.1", AF_UNIX, -1, "invalid address {10.0.0.1} or port {7777}\n"},
        {nullptr, AF_INET, -1, nullptr},
    };
    for (const Case& c : cases)
    {
        LogCapture log;
        unsigned char area[kSocketAddressAreaSize];
        // Filled with a non-zero pattern so that a zero found behind the address proves that the
        // call cleared it.
        std::memset(area, 0xAB, sizeof(area));
        const int length = ResolveAddress(c.host, 7777, area, sizeof(area), c.family);
        EXPECT_EQ(length, c.expected) << (c.host != nullptr ? c.host : "(none)");
        if (c.printed != nullptr)
        {
            EXPECT_NE(log.ConsoleText().find(c.printed), std::string::npos) << log.ConsoleText();
        }
        if (length > 0)
        {
            EXPECT_EQ(area[length], 0) << "the area is cleared past the address";
            // The placeholder is what AddressToString gives for an address it cannot show, so
            // anything else means that the bytes form a printable address.
            EXPECT_NE(AddressToString(reinterpret_cast<const sockaddr*>(area), length), "xxxx:xx");
        }
    }
}

TEST(SocketsTest, MappedAddressesRefuseTheAnyAndBroadcastTexts)
{
    // The first two are well-formed IPv4 texts that are refused all the same, with the same
    // message as a text that is no address.
    for (const char* text : {"0.0.0.0", "255.255.255.255", "not an address"})
    {
        LogCapture log;
        unsigned char area[kSocketAddressAreaSize];
        EXPECT_EQ(MakeMappedIPv6Address(text, 1, area, sizeof(area)), -1) << text;
        EXPECT_TRUE(log.Contains(std::string("Wrong ipv4 address {") + text + "}")) << text;
    }
    alignas(sockaddr_storage) unsigned char area[kSocketAddressAreaSize];
    ASSERT_EQ(MakeMappedIPv6Address("127.0.0.1", 4242, area, sizeof(area)), int(sizeof(sockaddr_in6)));
    EXPECT_EQ(AddressToString(reinterpret_cast<const sockaddr*>(area), sizeof(sockaddr_in6)), "::ffff:127.0.0.1:4242");
    char host[64];
    int port = 0;
    // The same address taken apart: the host keeps its mapped prefix and the port comes back as a
    // number in host byte order.
    AddressToHostAndPort(reinterpret_cast<const sockaddr*>(area), sizeof(sockaddr_in6), host, sizeof(host), &port);
    EXPECT_STREQ(host, "::ffff:127.0.0.1");
    EXPECT_EQ(port, 4242);
}

TEST(SocketsTest, AnAddressThatCannotBeShownGivesThePlaceholder)
{
    sockaddr_storage unknown{};
    // getnameinfo has no way to print an address of this family, which forces the failure path in
    // both functions.
    unknown.ss_family = AF_UNSPEC;
    LogCapture log;
    EXPECT_EQ(AddressToString(reinterpret_cast<const sockaddr*>(&unknown), sizeof(unknown)), "xxxx:xx");
    char host[64];
    int port = 0;
    AddressToHostAndPort(reinterpret_cast<const sockaddr*>(&unknown), sizeof(unknown), host, sizeof(host), &port);
    // The port was 0 before the call, so -1 is written on failure and cannot be mistaken for a
    // port.
    EXPECT_EQ(port, -1);
    EXPECT_NE(log.ConsoleText().find("getnameinfo: "), std::string::npos);
}

TEST(SocketsTest, ErrorsAreLoggedUnlessTolerated)
{
    LogCapture log;
    // CheckError looks at errno, so each call gets a fresh value: with a result of -1 it returns
    // false when errno is the tolerated code given as the last argument.
    errno = EAGAIN;
    EXPECT_FALSE(Socket::CheckError(-1, "read", EAGAIN));
    errno = EBADF;
    // Without a message the failure is still returned as true but nothing is logged, which the
    // empty record list confirms for both calls so far.
    EXPECT_TRUE(Socket::CheckError(-1, nullptr));
    EXPECT_TRUE(log.Records().empty());
    errno = EBADF;
    EXPECT_TRUE(Socket::CheckError(-1, "write"));
    EXPECT_TRUE(log.Contains(std::string("Socket: write, error: ") + std::strerror(EBADF) + "(" + std::to_string(EBADF) + ")"));
    errno = EBADF;
    // A result that is not negative is no error, whatever errno held, and errno is set to 0 on the
    // way.
    EXPECT_FALSE(Socket::CheckError(3, "write"));
    EXPECT_EQ(errno, 0);

    // A host socket whose handle cannot be made non-blocking gives it up.
    log.Clear();
    UdpSocket broken(-1);
    EXPECT_FALSE(broken.OwnsHandle());
    EXPECT_TRUE(log.Contains("failed to set blocking mode"));
    EXPECT_NE(log.ConsoleText().find("Error: cannot set socket in non block mode\n"), std::string::npos);
}

TEST(SocketsTest, ErrnoValuesAreClassified)
{
    // The two answers exclude each other in this table, and EBADF gets neither: it is an error
    // that waiting or trying again is not expected to cure.
    struct Case { int error; bool wouldBlock; bool transient; };
    const Case cases[] = {{EAGAIN, true, false}, {EINPROGRESS, true, false}, {EINTR, true, false}, {EHOSTDOWN, false, true},
        {EHOSTUNREACH, false, true}, {ENETRESET, false, true}, {ECONNRESET, false, true}, {EMSGSIZE, false, true}, {EBADF, false, false}};
    for (const Case& c : cases)
    {
        // Set once per row and read by all three calls, so the last check also shows that the
        // first two left errno alone.
        errno = c.error;
        EXPECT_EQ(Socket::WouldBlock(), c.wouldBlock) << c.error;
        EXPECT_EQ(Socket::IsTransientError(), c.transient) << c.error;
        EXPECT_EQ(Socket::GetLastError(), c.error);
    }
}

TEST(SocketsTest, BroadcastAddressesComeFromUpIPv4InterfacesOnce)
{
    // One row for each network interface; the table is turned into a linked ifaddrs list below, so
    // no real interface is consulted.
    struct Interface { const char* address; const char* mask; unsigned flags; int family; };
    const unsigned up = IFF_UP;
    const Interface table[] = {
        {"192.168.1.7", "255.255.255.0", up, AF_INET},
        {"192.168.1.9", "255.255.255.0", up, AF_INET},         // same subnet: one address
        {"10.1.2.3", "255.255.0.0", up, AF_INET},
        {"127.0.0.1", "255.0.0.0", up | IFF_LOOPBACK, AF_INET},  // loopback
        {"172.16.0.1", "255.255.255.252", up | IFF_POINTOPOINT, AF_INET},
        {"172.17.0.1", "255.255.0.0", 0, AF_INET},             // down
        {"::1", nullptr, up, AF_INET6},
    };
    std::vector<sockaddr_in> addresses, masks;
    std::vector<ifaddrs> entries(std::size(table));
    // The entries hold pointers into both vectors. Without the reserve a push_back could move the
    // elements and leave earlier entries pointing at freed memory.
    addresses.reserve(std::size(table));
    masks.reserve(std::size(table));
    for (size_t i = 0; i < std::size(table); ++i)
    {
        // The IPv6 row gets a zero address with its family overwritten, which is enough as it must
        // be skipped by its family.
        addresses.push_back(IPv4(table[i].family == AF_INET ? table[i].address : "0.0.0.0"));
        addresses.back().sin_family = sa_family_t(table[i].family);
        masks.push_back(IPv4(table[i].mask != nullptr ? table[i].mask : "0.0.0.0"));
        entries[i] = ifaddrs{};
        entries[i].ifa_next = i + 1 < entries.size() ? &entries[i + 1] : nullptr;
        entries[i].ifa_flags = table[i].flags;
        entries[i].ifa_addr = reinterpret_cast<sockaddr*>(&addresses.back());
        entries[i].ifa_netmask = reinterpret_cast<sockaddr*>(&masks.back());
    }
    uint32_t found[kMaxBroadcastAddresses];
    ASSERT_EQ(CollectBroadcastAddresses(entries.data(), found, kMaxBroadcastAddresses), 2);
    // Ascending by the 32-bit value as stored, in network byte order.
    const uint32_t a = IPv4("10.1.255.255").sin_addr.s_addr, b = IPv4("192.168.1.255").sin_addr.s_addr;
    EXPECT_EQ(found[0], std::min(a, b));
    EXPECT_EQ(found[1], std::max(a, b));
    // With room for one address the result is capped at one instead of running past the array.
    EXPECT_EQ(CollectBroadcastAddresses(entries.data(), found, 1), 1);
    // Starting at the fourth entry leaves loopback, point-to-point, down and IPv6 interfaces, none
    // of which counts.
    EXPECT_EQ(CollectBroadcastAddresses(&entries[3], found, kMaxBroadcastAddresses), 0);
}
