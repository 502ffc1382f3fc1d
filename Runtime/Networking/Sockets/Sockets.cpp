/*
 * Wraps datagram sockets for the transport. A handle usually starts in CreateDualStackBoundSocket,
 * which resolves, creates and binds it, and then passes to a UdpSocket that reads and writes
 * without waiting. Results of -1 or false go with errno, which successful sends and receives reset
 * to 0, so the classifiers must be asked right after the failing call. The free functions turn
 * text into address areas and back and gather broadcast addresses, while ReadableSocketSet asks
 * epoll which watched handles have something to read.
 */
#include "Runtime/Networking/Sockets/Sockets.h"

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <set>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// Linux raises no SIGPIPE on datagram sockets and has no option for it: the switch
// succeeds without a call there.
int SetNoSigPipeOption(int handle, bool enable)
{
#ifdef SO_NOSIGPIPE
    int value = enable ? 1 : 0;
    return setsockopt(handle, SOL_SOCKET, SO_NOSIGPIPE, &value, sizeof(value));
#else
    (void)handle;
    (void)enable;
    return 0;
#endif
}

// The array is taken by reference so that sizeof sees its 8 bytes; the longest port, 65535, needs
// 6 with the terminator.
void FormatPort(uint16_t port, char (&text)[8])
{
    std::snprintf(text, sizeof(text), "%u", unsigned(port));
}

// With IPV6_V6ONLY off, an IPv6 socket also carries IPv4 traffic, whose peers then appear as
// mapped addresses such as ::ffff:10.0.0.1. Must run before bind, as Linux refuses the change
// afterwards.
bool SwitchToDualMode(int handle)
{
    int off = 0;
    return setsockopt(handle, IPPROTO_IPV6, IPV6_V6ONLY, &off, sizeof(off)) == 0;
}

// AI_NUMERICHOST keeps the lookup from ever asking a name server, so a host name fails at once
// instead of blocking. On success the caller frees the result with freeaddrinfo.
int LookUpNumeric(const char* host, const char* service, int family, addrinfo** result)
{
    addrinfo hints{};
    hints.ai_flags = AI_NUMERICHOST;
    hints.ai_family = family;
    hints.ai_socktype = SOCK_DGRAM;
    return getaddrinfo(host, service, &hints, result);
}
} // namespace

// --- Socket -------------------------------------------------------------------------------

Socket::Socket(int family, int type, int protocol)
{
    m_Handle = socket(family, type, protocol);
    if (CheckError(m_Handle, "unable to create socket"))
    {
        m_Handle = -1;
        return;
    }
    SetNoSigPipe(true);
}

Socket::~Socket()
{
    // -1 marks a handle that was never created or that a derived destructor has withheld from this
    // close.
    if (m_Handle != -1)
        close(m_Handle);
}

bool Socket::CheckError(int result, const char* message, int toleratedError)
{
    if (result >= 0)
    {
        errno = 0;
        return false;
    }
    // Copied first, because the formatting and logging below may change errno.
    const int error = errno;
    // A tolerated error counts as no failure, yet errno keeps its value, unlike after a success.
    if (error == toleratedError)
        return false;
    if (message != nullptr)
        ErrorString(FormatString("Socket: %s, error: %s(%d)", message, std::strerror(error), error).c_str());
    return true;
}

bool Socket::SetNoSigPipe(bool enable)
{
    return !CheckError(SetNoSigPipeOption(m_Handle, enable), "failed to install NOSIGPIPE");
}

bool Socket::SetBlocking(bool blocking)
{
    // The flags become exactly the non-blocking bit or nothing.
    if (fcntl(m_Handle, F_SETFL, blocking ? 0 : O_NONBLOCK) < 0)
    {
        ErrorString("failed to set blocking mode");
        return false;
    }
    return true;
}

// With a record the datagram goes to the record's address; without one, send needs a socket that
// is already connected. The record's flags are added to the socket's own for this one call.
int Socket::Send(const void* data, size_t length, const SendRecord* record)
{
    ssize_t sent = record != nullptr ? sendto(m_Handle, data, length, m_MessageFlags | record->flags, record->address, socklen_t(record->addressLength))
                                     : send(m_Handle, data, length, m_MessageFlags);
    if (sent >= 0)
        errno = 0;
    return sent < 0 ? -1 : int(sent);
}

int Socket::Receive(void* buffer, size_t size, ReceiveRecord* record)
{
    ssize_t received;
    if (record != nullptr)
    {
        // The length works both ways: recvfrom reads the area's size from it and writes the
        // address's length back. A record used again therefore needs its size set anew, or the
        // next address may be cut to the previous one's length.
        socklen_t length = socklen_t(record->addressLength);
        received = recvfrom(m_Handle, buffer, size, m_MessageFlags | record->flags, record->address, &length);
        record->addressLength = int32_t(length);
    }
    else
    {
        received = recvfrom(m_Handle, buffer, size, m_MessageFlags, nullptr, nullptr);
    }
    if (received >= 0)
        errno = 0;
    // A result of 0 is an empty datagram, not the end of a stream, so callers have to test for
    // less than 0.
    return received < 0 ? -1 : int(received);
}

// EINTR is counted here too: a call broken off by a signal is handled as if nothing was there yet,
// and the caller simply tries again later.
bool Socket::WouldBlock()
{
    return errno == EAGAIN || errno == EINPROGRESS || errno == EINTR;
}

// Errors that concern one peer, route or datagram and leave the socket itself usable. EMSGSIZE,
// for example, means that this datagram was too large to send, while a smaller one can still go
// out.
bool Socket::IsTransientError()
{
    return errno == EHOSTDOWN || errno == EHOSTUNREACH || errno == ENETRESET || errno == ECONNRESET || errno == EMSGSIZE;
}

int Socket::GetLastError()
{
    return errno;
}

// --- UdpSocket ----------------------------------------------------------------------------

UdpSocket::UdpSocket() : Socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP), m_OwnsHandle(true), m_AddressFamily(AF_INET) {}

// A handle of -1 is never owned, so neither Close nor the destructor acts on it.
UdpSocket::UdpSocket(int handle) : Socket(handle), m_OwnsHandle(handle != -1)
{
    SetNoSigPipe(true);
    if (!SetBlocking(false))
    {
        if (m_OwnsHandle)
            close(m_Handle);
        PrintConsole("Error: cannot set socket in non block mode\n");
        m_OwnsHandle = false;
    }
}

UdpSocket::~UdpSocket()
{
    // The base closes the handle: keep it from closing one this socket does not own.
    if (!m_OwnsHandle)
        m_Handle = -1;
}

int UdpSocket::SendTo(const void* data, size_t length, const sockaddr* address, int addressLength)
{
    m_SendRecord.address = address;
    m_SendRecord.addressLength = addressLength;
    return Send(data, length, &m_SendRecord);
}

// The record is a member, so calls to RecvFrom on one socket must not overlap between threads.
// RecvMany keeps its state on the stack instead.
int UdpSocket::RecvFrom(void* buffer, size_t size, sockaddr* address, int* addressLength)
{
    m_ReceiveRecord.address = address;
    m_ReceiveRecord.addressLength = *addressLength;
    const int received = Receive(buffer, size, &m_ReceiveRecord);
    *addressLength = m_ReceiveRecord.addressLength;
    return received;
}

// Counts above 64 are cut down, so a caller asking for 200 gets 64 at most and has to call again
// for the rest. MSG_DONTWAIT makes each call return at once even when the handle itself is
// blocking.
int UdpSocket::RecvMany(DatagramArea* areas, int count)
{
    constexpr int kMostAtOnce = 64;
    if (count > kMostAtOnce)
        count = kMostAtOnce;
    if (count == 1)
    {
        // One datagram: recvfrom, which costs the system less than a batch's message
        // headers.
        socklen_t length = socklen_t(areas[0].addressLength);
        const ssize_t received = recvfrom(m_Handle, areas[0].buffer, areas[0].size, m_MessageFlags | MSG_DONTWAIT, areas[0].address, &length);
        if (received < 0)
            return -1;
        errno = 0;
        areas[0].length = int(received);
        areas[0].addressLength = int(length);
        return 1;
    }
    static_assert(sizeof(msghdr::msg_iovlen) == sizeof(size_t) && sizeof(msghdr::msg_controllen) == sizeof(size_t),
                  "every field the kernel reads is set below: the lengths leave no padding beside them");
    // Nothing clears these arrays, so the loop has to set each field. A leftover msg_control, for
    // one, would have the kernel write through a stray pointer.
    mmsghdr headers[kMostAtOnce];
    iovec vectors[kMostAtOnce];
    for (int i = 0; i < count; ++i)
    {
        vectors[i].iov_base = areas[i].buffer;
        vectors[i].iov_len = areas[i].size;
        msghdr& header = headers[i].msg_hdr;
        header.msg_name = areas[i].address;
        header.msg_namelen = socklen_t(areas[i].addressLength);
        header.msg_iov = &vectors[i];
        header.msg_iovlen = 1;
        header.msg_control = nullptr;
        header.msg_controllen = 0;
        header.msg_flags = 0;
        headers[i].msg_len = 0;
    }
    // Returns how many headers were filled, from the front, so areas past that count keep their
    // old lengths. It fails only when the first datagram cannot be read.
    const int received = recvmmsg(m_Handle, headers, unsigned(count), m_MessageFlags | MSG_DONTWAIT, nullptr);
    if (received < 0)
        return -1;
    errno = 0;
    for (int i = 0; i < received; ++i)
    {
        // This is the number of bytes stored, not sent: a 40-byte datagram read into a 16-byte
        // area gives 16, and the other 24 are dropped.
        areas[i].length = int(headers[i].msg_len);
        areas[i].addressLength = int(headers[i].msg_hdr.msg_namelen);
    }
    return received;
}

// Giving up ownership makes a second Close do nothing and stops the destructor from closing the
// number again, which by then may belong to another open file.
void UdpSocket::Close()
{
    if (!m_OwnsHandle)
        return;
    close(m_Handle);
    m_OwnsHandle = false;
}

bool UdpSocket::SetBroadcast()
{
    int on = 1;
    return setsockopt(m_Handle, SOL_SOCKET, SO_BROADCAST, &on, sizeof(on)) == 0;
}

bool UdpSocket::SetReceiveBufferSize(int size)
{
    return setsockopt(m_Handle, SOL_SOCKET, SO_RCVBUF, &size, sizeof(size)) == 0;
}

// --- Free operations ----------------------------------------------------------------------

int CreateSocketHandle(int family, int type, int protocol)
{
    const int handle = socket(family, type, protocol);
    if (handle != -1)
    {
        fcntl(handle, F_SETFD, FD_CLOEXEC);
        SetNoSigPipeOption(handle, true);
    }
    return handle;
}

int CreateDualStackBoundSocket(const char* host, uint16_t port, int* family)
{
    char service[8];
    FormatPort(port, service);
    addrinfo hints{};
    // With a null host, AI_PASSIVE makes the lookup return the wildcard address, which can be
    // bound; without it the result would be loopback.
    hints.ai_flags = AI_PASSIVE;
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* list = nullptr;
    if (const int error = getaddrinfo(host, service, &hints, &list); error != 0)
    {
        PrintConsole("getaddrinfo: %s\n", gai_strerror(error));
        return -1;
    }

    int handle = -1;
    const addrinfo* chosen = nullptr;
    // IPv6 entries first, so that one socket serves both families where it can.
    for (const addrinfo* entry = list; entry != nullptr && chosen == nullptr; entry = entry->ai_next)
    {
        if (entry->ai_family != AF_INET6)
            continue;
        handle = CreateSocketHandle(entry->ai_family, entry->ai_socktype, entry->ai_protocol);
        if (handle == -1)
            continue;
        if (SwitchToDualMode(handle))
        {
            chosen = entry;
            break;
        }
        PrintConsole("Cannot switch socket in dual mode");
        close(handle);
        handle = -1;
    }
    for (const addrinfo* entry = list; entry != nullptr && chosen == nullptr; entry = entry->ai_next)
    {
        handle = CreateSocketHandle(entry->ai_family, entry->ai_socktype, entry->ai_protocol);
        if (handle == -1)
            continue;
        if (entry->ai_family != AF_INET6 || SwitchToDualMode(handle))
        {
            chosen = entry;
            break;
        }
        PrintConsole("Cannot switch socket in dual mode");
        close(handle);
        handle = -1;
    }
    if (chosen == nullptr)
    {
        PrintConsole("Error: cannot bind socket\n");
        freeaddrinfo(list);
        return -1;
    }

    if (bind(handle, chosen->ai_addr, chosen->ai_addrlen) != 0)
    {
        PrintConsole("Socket: bind failed, error: Only one usage of each socket address (protocol/network address/port) is normally permitted.\n");
        close(handle);
        handle = -1;
    }
    if (family != nullptr)
        *family = chosen->ai_family;
    // The chosen entry points into this list, so the list may go only after bind and the family
    // have used it.
    freeaddrinfo(list);
    return handle;
}

uint16_t GetSocketPort(int handle)
{
    // sockaddr_storage has room for either family; ss_family then tells which structure to read
    // the port from.
    sockaddr_storage address{};
    socklen_t length = sizeof(address);
    if (getsockname(handle, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return 0xFFFF;
    if (address.ss_family == AF_INET6)
        return ntohs(reinterpret_cast<const sockaddr_in6*>(&address)->sin6_port);
    if (address.ss_family == AF_INET)
        return ntohs(reinterpret_cast<const sockaddr_in*>(&address)->sin_port);
    return 0xFFFF;
}

// Host must be a numeric address, and port is in host order. The area is written only on success,
// so after -1 it still holds what it had.
int ResolveAddress(const char* host, uint16_t port, void* area, int areaLength, int family)
{
    if (host == nullptr)
        return -1;
    char service[8];
    FormatPort(port, service);
    addrinfo* result = nullptr;
    int error;
    if (family == AF_INET6)
    {
        error = LookUpNumeric(host, service, AF_INET6, &result);
        if (error != 0)
        {
            // An IPv4 text: look its mapped form up.
            char mapped[46];
            std::snprintf(mapped, sizeof(mapped), "::FFFF:%s", host);
            error = LookUpNumeric(mapped, service, AF_INET6, &result);
        }
    }
    else if (family == AF_INET)
    {
        error = LookUpNumeric(host, service, AF_INET, &result);
    }
    else
    {
        PrintConsole("invalid address {%s} or port {%d}\n", host, int(port));
        return -1;
    }
    if (error != 0)
    {
        PrintConsole("getaddrinfo: %s\n", gai_strerror(error));
        return -1;
    }
    const int length = int(result->ai_addrlen);
    if (length > areaLength)
    {
        freeaddrinfo(result);
        return -1;
    }
    // Clears the whole area, so the bytes past the address are zero and two areas of equal size
    // with the same address and port compare equal byte by byte.
    std::memset(area, 0, size_t(areaLength));
    std::memcpy(area, result->ai_addr, size_t(length));
    freeaddrinfo(result);
    return length;
}

int MakeMappedIPv6Address(const char* ipv4, uint16_t port, void* area, int areaLength)
{
    const in_addr_t parsed = ipv4 != nullptr ? inet_addr(ipv4) : INADDR_NONE;
    if (parsed == 0 || parsed == INADDR_NONE)
    {
        ErrorString(FormatString("Wrong ipv4 address {%s}", ipv4 != nullptr ? ipv4 : "").c_str());
        return -1;
    }
    return ResolveAddress(ipv4, port, area, areaLength, AF_INET6);
}

std::string AddressToString(const sockaddr* address, int length)
{
    char host[1024];
    char service[20];
    const int error = getnameinfo(address, socklen_t(length), host, sizeof(host), service, sizeof(service), NI_NUMERICHOST | NI_NUMERICSERV);
    if (error != 0)
    {
        PrintConsole("getnameinfo: %s\n", gai_strerror(error));
        return "xxxx:xx";
    }
    return std::string(host) + ":" + service;
}

// On failure the port is -1 and host is not set here, so callers check the port before they read
// host.
void AddressToHostAndPort(const sockaddr* address, int length, char* host, size_t hostSize, int* port)
{
    char service[20];
    const int error = getnameinfo(address, socklen_t(length), host, socklen_t(hostSize), service, sizeof(service), NI_NUMERICHOST | NI_NUMERICSERV);
    if (error != 0)
    {
        PrintConsole("getnameinfo: %s\n", gai_strerror(error));
        *port = -1;
        return;
    }
    *port = std::atoi(service);
}

int CollectBroadcastAddresses(const ifaddrs* interfaces, uint32_t* addresses, int capacity)
{
    // The set merges interfaces on the same subnet and sorts by the integer as stored, in network
    // byte order, so on a little-endian machine the last octet weighs most.
    std::set<uint32_t> found;
    for (const ifaddrs* entry = interfaces; entry != nullptr; entry = entry->ifa_next)
    {
        // Comparing the three masked bits with IFF_UP tests at once that the interface is up and
        // that neither of the other two flags is set.
        if ((entry->ifa_flags & (IFF_UP | IFF_LOOPBACK | IFF_POINTOPOINT)) != IFF_UP)
            continue;
        if (entry->ifa_addr == nullptr || entry->ifa_netmask == nullptr || entry->ifa_addr->sa_family != AF_INET)
            continue;
        const uint32_t address = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr)->sin_addr.s_addr;
        const uint32_t mask = reinterpret_cast<const sockaddr_in*>(entry->ifa_netmask)->sin_addr.s_addr;
        found.insert(address | ~mask);
    }
    int count = 0;
    for (uint32_t broadcast : found)
    {
        // Addresses beyond the capacity are left out without an error; the count never exceeds it.
        if (count >= capacity)
            break;
        addresses[count++] = broadcast;
    }
    return count;
}

namespace
{
std::atomic<BroadcastAddressSource> g_BroadcastAddressSource{nullptr};
} // namespace

void SetBroadcastAddressSource(BroadcastAddressSource source)
{
    g_BroadcastAddressSource.store(source);
}

// A replacement source takes over entirely, its result handed back unchanged. The pointer is
// loaded once, so a concurrent reset to null cannot come between the test and the call.
int GetBroadcastAddresses(uint32_t* addresses, int capacity)
{
    if (const BroadcastAddressSource source = g_BroadcastAddressSource.load())
        return source(addresses, capacity);
    ifaddrs* interfaces = nullptr;
    if (getifaddrs(&interfaces) != 0)
        return -1;
    const int count = CollectBroadcastAddresses(interfaces, addresses, capacity);
    freeifaddrs(interfaces);
    return count;
}

ReadableSocketSet::ReadableSocketSet() : m_Handle(epoll_create1(EPOLL_CLOEXEC))
{
}

ReadableSocketSet::~ReadableSocketSet()
{
    if (m_Handle >= 0)
        close(m_Handle);
}

bool ReadableSocketSet::Watch(int handle, int key)
{
    if (m_Handle < 0 || handle < 0)
        return false;
    epoll_event event{};
    // Level-triggered: a socket that still has unread datagrams is reported again by the next
    // call, so a caller need not drain it in one turn. Errors are reported without being asked
    // for.
    event.events = EPOLLIN;
    event.data.u32 = uint32_t(key);
    if (epoll_ctl(m_Handle, EPOLL_CTL_ADD, handle, &event) == 0)
        return true;
    // EEXIST means the handle is already in the set, and the modification replaces its key. Any
    // other error from the first call is a failure.
    return errno == EEXIST && epoll_ctl(m_Handle, EPOLL_CTL_MOD, handle, &event) == 0;
}

void ReadableSocketSet::Unwatch(int handle)
{
    if (m_Handle >= 0 && handle >= 0)
        epoll_ctl(m_Handle, EPOLL_CTL_DEL, handle, nullptr);
}

// After -1 the array is all false, which does not mean that nothing is readable; callers must look
// at the result first.
int ReadableSocketSet::TakeReadable(bool* readable, int keyCount)
{
    for (int key = 0; key < keyCount; ++key)
        readable[key] = false;
    if (m_Handle < 0)
        return -1;
    // Room for every key twice over (handles of sockets still closing keep their old key):
    // a full batch may have left some out, and the caller then reads every socket.
    constexpr int kEventCapacity = 512;
    epoll_event events[kEventCapacity];
    int ready;
    // The zero timeout makes this a poll, repeated only when a signal interrupts it.
    do
        ready = epoll_wait(m_Handle, events, kEventCapacity, 0);
    while (ready < 0 && errno == EINTR);
    if (ready < 0 || ready == kEventCapacity)
        return -1;
    int count = 0;
    for (int i = 0; i < ready; ++i)
    {
        const uint32_t key = events[i].data.u32;
        // Skips keys outside the caller's array, such as 9 when keyCount is 8, which would write
        // past its end. Two handles under one key are counted once.
        if (key < uint32_t(keyCount) && !readable[key])
        {
            readable[key] = true;
            ++count;
        }
    }
    return count;
}
