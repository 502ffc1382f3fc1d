#pragma once
// Reachability of an address, with the device's flag bits. The answer comes from the
// machine's network interfaces (getifaddrs): an address is reachable when some
// interface other than loopback is up and running with an address of its family, or
// when it is a loopback address and the loopback interface is up. An interface whose
// name begins "wwan", "rmnet" or "pdp_ip" counts as the carrier's data network.

#include <cstdint>

struct sockaddr;

namespace darwin
{
enum ReachabilityFlags : uint32_t
{
    kReachabilityTransientConnection = 1u << 0,
    kReachabilityReachable = 1u << 1,
    kReachabilityConnectionRequired = 1u << 2,
    kReachabilityIsWWAN = 1u << 18,
};

// False when the flags cannot be read (no interface list, an address that is not IPv4
// or IPv6).
bool GetReachabilityFlags(const sockaddr* address, uint32_t* flags);
}
