#pragma once
// A thin layer over POSIX datagram sockets for the UDP transport's host sockets and
// broadcast discovery. Failures are logged (errors) or printed (console lines); results
// are -1 or false, with errno left for the caller to classify.

#include <cstddef>
#include <cstdint>
#include <string>

struct ifaddrs;
struct sockaddr;

// Socket addresses travel in areas of this size (a sockaddr_storage).
inline constexpr int kSocketAddressAreaSize = 128;
// The transport keeps at most this many broadcast addresses.
inline constexpr int kMaxBroadcastAddresses = 16;

class Socket
{
public:
    Socket(int family, int type, int protocol);
    virtual ~Socket();
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;

    struct SendRecord
    {
        int32_t flags = 0;
        const sockaddr* address = nullptr;
        int32_t addressLength = 0;
    };
    struct ReceiveRecord
    {
        int32_t flags = 0;
        sockaddr* address = nullptr;
        int32_t addressLength = 0;
    };

    // True when the call failed with another errno than the tolerated one (then logged
    // with the message, when there is one); a success clears errno.
    static bool CheckError(int result, const char* message, int toleratedError = 0);
    bool SetNoSigPipe(bool enable);
    bool SetBlocking(bool blocking);
    int Send(const void* data, size_t length, const SendRecord* record = nullptr);
    int Receive(void* buffer, size_t size, ReceiveRecord* record = nullptr);

    // Classifies errno after a failed send or receive.
    static bool WouldBlock();
    static bool IsTransientError();
    static int GetLastError();

    int GetHandle() const { return m_Handle; }

protected:
    explicit Socket(int handle) : m_Handle(handle) {}

    int m_Handle = -1;
    int32_t m_MessageFlags = 0;
};

class UdpSocket : private Socket
{
public:
    // An IPv4 socket for broadcast discovery, blocking as the system makes it.
    UdpSocket();
    // Takes over an open handle (a host socket) and makes it non-blocking.
    explicit UdpSocket(int handle);
    ~UdpSocket() override;

    using Socket::GetHandle;
    using Socket::IsTransientError;
    using Socket::SetBlocking;
    using Socket::WouldBlock;

    int SendTo(const void* data, size_t length, const sockaddr* address, int addressLength);
    // addressLength is the area's size on entry and the address's length on return.
    int RecvFrom(void* buffer, size_t size, sockaddr* address, int* addressLength);
    // Where one datagram of RecvMany goes (addressLength is the area's size on entry) and,
    // on return, its length and its address's length.
    struct DatagramArea
    {
        void* buffer;
        size_t size;
        sockaddr* address;
        int addressLength;
        int length;
    };
    // Reads the datagrams that are there, up to count, without waiting, in one call: how
    // many came, or -1 as RecvFrom (errno set) when none did. A count of one reads with
    // recvfrom, more with recvmmsg.
    int RecvMany(DatagramArea* areas, int count);
    void Close();
    bool SetBroadcast();
    bool SetReceiveBufferSize(int size);

    bool OwnsHandle() const { return m_OwnsHandle; }
    int GetAddressFamily() const { return m_AddressFamily; }
    void SetAddressFamily(int family) { m_AddressFamily = family; }

private:
    bool m_OwnsHandle = false;
    SendRecord m_SendRecord;
    ReceiveRecord m_ReceiveRecord;
    int m_AddressFamily = 0;
};

// The sockets a reactor turn looks at, asked all at once which are readable instead of
// one read each: every watched handle carries a key (a host's slot), and a readable one is
// reported by its key. A closed handle leaves the set by itself.
class ReadableSocketSet
{
public:
    ReadableSocketSet();
    ~ReadableSocketSet();
    ReadableSocketSet(const ReadableSocketSet&) = delete;
    ReadableSocketSet& operator=(const ReadableSocketSet&) = delete;

    // False when the system gave no set; then nothing is watched.
    bool IsOpen() const { return m_Handle >= 0; }
    // Watches the handle under the key, or moves it to the key when it is watched already;
    // false on failure.
    bool Watch(int handle, int key);
    // Stops watching the handle; nothing when it was not watched.
    void Unwatch(int handle);
    // Without waiting, sets readable[key] for every watched handle that is readable now or
    // has an error to report (keys from 0 to keyCount - 1; the array is cleared first); the
    // number of them, or -1 when the system could not say.
    int TakeReadable(bool* readable, int keyCount);

private:
    int m_Handle = -1;
};

// socket() with close-on-exec and no SIGPIPE; -1 on failure.
int CreateSocketHandle(int family, int type, int protocol);
// A bound datagram socket on the host (any address when null), IPv6 entries first in dual
// mode; -1 on failure. The family of the entry tried is written also when bind fails.
int CreateDualStackBoundSocket(const char* host, uint16_t port, int* family);
// The bound port in host order, 0xFFFF when the handle has none.
uint16_t GetSocketPort(int handle);
// A numeric address of the family into the area; its length, or -1.
int ResolveAddress(const char* host, uint16_t port, void* area, int areaLength, int family);
// The IPv4-mapped IPv6 address of a dotted IPv4 text; its length, or -1.
int MakeMappedIPv6Address(const char* ipv4, uint16_t port, void* area, int areaLength);
// "host:port" with numeric host and port, "xxxx:xx" when the address cannot be shown.
std::string AddressToString(const sockaddr* address, int length);
void AddressToHostAndPort(const sockaddr* address, int length, char* host, size_t hostSize, int* port);
// The broadcast addresses of the up, non-loopback, non-point-to-point IPv4 interfaces,
// in network byte order, ascending and without duplicates; their count, or -1.
int GetBroadcastAddresses(uint32_t* addresses, int capacity);
// The same over a given interface list.
int CollectBroadcastAddresses(const ifaddrs* interfaces, uint32_t* addresses, int capacity);
// Replaces the interface enumeration of GetBroadcastAddresses (null restores it), so that a
// test broadcasts to loopback (127.255.255.255) instead of a real network.
typedef int (*BroadcastAddressSource)(uint32_t* addresses, int capacity);
void SetBroadcastAddressSource(BroadcastAddressSource source);
