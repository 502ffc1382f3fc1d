/*
 * Derives reachability flags from the local interface list alone, without sending anything to the
 * address. Loopback addresses are matched with loopback interfaces and other addresses with the
 * rest.
 */
#include "Platform/Darwin/NetworkReachability.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstring>

namespace
{
bool IsCarrierInterface(const char* name)
{
    return strncmp(name, "wwan", 4) == 0 || strncmp(name, "rmnet", 5) == 0 || strncmp(name, "pdp_ip", 6) == 0;
}

bool IsLoopbackAddress(const sockaddr* address)
{
    if (address->sa_family == AF_INET)
        return (ntohl(reinterpret_cast<const sockaddr_in*>(address)->sin_addr.s_addr) >> 24) == 127;
    return memcmp(&reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr, &in6addr_loopback, sizeof(in6_addr)) == 0;
}
}

namespace darwin
{
bool GetReachabilityFlags(const sockaddr* address, uint32_t* flags)
{
    if (address == nullptr || flags == nullptr || (address->sa_family != AF_INET && address->sa_family != AF_INET6))
        return false;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return false;
    const bool wantLoopback = IsLoopbackAddress(address);
    bool reachable = false;
    // Holds until a usable interface outside the carrier's names turns up, so Wi-Fi beside a
    // carrier link clears it.
    bool carrierOnly = true;
    for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next)
    {
        if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != address->sa_family)
            continue;
        const unsigned up = IFF_UP | IFF_RUNNING;
        if ((entry->ifa_flags & up) != up)
            continue;
        const bool loopback = (entry->ifa_flags & IFF_LOOPBACK) != 0;
        if (loopback != wantLoopback)
            continue;
        reachable = true;
        if (!IsCarrierInterface(entry->ifa_name))
            carrierOnly = false;
    }
    freeifaddrs(list);
    *flags = 0;
    // A lone running "rmnet0" gives 0x40002, reachable and WWAN. With no match the flags stay 0
    // and the call still succeeds.
    if (reachable)
        *flags = kReachabilityReachable | (carrierOnly && !wantLoopback ? kReachabilityIsWWAN : 0u);
    return true;
}
}
