#pragma once
// The matchmaking menu's rule for two players who invite each other at the same moment:
// both see the other's invitation while waiting for their own, and exactly one of them
// accepts, the one whose id has the smaller string hash (the runtime's string hash, the
// same on every client); on equal hashes, the one whose id comes first in ordinal order.

#include <cstdint>
#include <string>

namespace Game::Online
{
class MatchmakingMenu
{
public:
    // The runtime's string hash over the id's UTF-16 code units: two accumulators from 5381,
    // the units taken in pairs, each accumulator times 33 XOR its unit; first + second times
    // 1566083941, modulo 2^32, read as signed.
    static int32_t StringHash(const std::string& utf8);
    // Whether this side accepts the crossing invitation of the inviter (and gives up its own).
    static bool AcceptsCrossingInvite(const std::string& ownId, const std::string& inviterId);
};
} // namespace Game::Online
