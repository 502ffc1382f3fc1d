/*
 * Settles two crossing invitations without a message between the clients: each side hashes both
 * ids and compares them, so the same two inputs give the two sides opposite answers. Ids are
 * decoded from UTF-8 to UTF-16 units first, and that decoding serves both the hash and the
 * tie-break.
 */
#include "Game/Online/MatchmakingMenu.h"

#include <vector>

namespace Game::Online
{
namespace
{
// The UTF-16 code units of UTF-8 text; a malformed byte stands for U+FFFD.
std::vector<uint16_t> Utf16Units(const std::string& utf8)
{
    std::vector<uint16_t> units;
    for (size_t i = 0; i < utf8.size();)
    {
        const uint8_t lead = static_cast<uint8_t>(utf8[i]);
        const int length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
        uint32_t point = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
        // A sequence cut off by the end of the text fails here, before the loop below could read
        // past it.
        bool valid = length != 0 && i + static_cast<size_t>(length) <= utf8.size();
        for (int k = 1; valid && k < length; ++k)
        {
            const uint8_t next = static_cast<uint8_t>(utf8[i + static_cast<size_t>(k)]);
            valid = (next & 0xC0) == 0x80;
            point = (point << 6) | (next & 0x3F);
        }
        if (!valid)
        {
            units.push_back(0xFFFD);
            ++i;
            continue;
        }
        i += static_cast<size_t>(length);
        if (point >= 0x10000)
        {
            // U+1F600 leaves 0xF600, whose upper bits 0x3D and lower bits 0x200 give the pair D83D
            // DE00.
            point -= 0x10000;
            units.push_back(static_cast<uint16_t>(0xD800 + (point >> 10)));
            units.push_back(static_cast<uint16_t>(0xDC00 + (point & 0x3FF)));
        }
        else
            units.push_back(static_cast<uint16_t>(point));
    }
    return units;
}
} // namespace

int32_t MatchmakingMenu::StringHash(const std::string& utf8)
{
    const std::vector<uint16_t> units = Utf16Units(utf8);
    uint32_t first = 5381;
    uint32_t second = 5381;
    for (size_t i = 0; i < units.size(); i += 2)
    {
        first = (first * 33u) ^ units[i];
        if (i + 1 == units.size())
            break;
        second = (second * 33u) ^ units[i + 1];
    }
    // The sum is unsigned, so it wraps modulo 2^32; the empty text gives 5381 + 5381 * 1566083941,
    // which wraps to 371857150.
    return static_cast<int32_t>(first + second * 1566083941u);
}

bool MatchmakingMenu::AcceptsCrossingInvite(const std::string& ownId, const std::string& inviterId)
{
    const int32_t own = StringHash(ownId);
    const int32_t inviter = StringHash(inviterId);
    if (own != inviter)
        return own < inviter;
    // Equal hashes would leave both sides waiting for the other.
    return Utf16Units(ownId) < Utf16Units(inviterId);
}
} // namespace Game::Online
