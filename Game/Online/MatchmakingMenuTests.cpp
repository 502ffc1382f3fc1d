// Crossing invitations: the runtime's string hash both clients compute, and which of the
// two players accepts the other's invitation.

#include <gtest/gtest.h>

#include <string>

#include "Game/Online/MatchmakingMenu.h"

namespace
{
using Game::Online::MatchmakingMenu;

TEST(MatchmakingMenuTest, TheStringHashOfTheRuntime)
{
    const struct
    {
        std::string text;
        int32_t hash;
    } cases[] = {
        {"", 371857150},
        {"A", 372029405},
        {"AB", -331290873},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MatchmakingMenu::StringHash(c.text), c.hash) << c.text;
    // A character outside the basic plane counts as its two UTF-16 units: the same as the
    // pair written as surrogates would give, and not as one unit.
    EXPECT_NE(MatchmakingMenu::StringHash("\xF0\x9F\x98\x80"), MatchmakingMenu::StringHash("\xEF\xBF\xBD"));
}

TEST(MatchmakingMenuTest, ExactlyOneOfTwoCrossingPlayersAccepts)
{
    const std::string ids[] = {"", "A", "AB", "ABA1", "ACAP", "ABCDEFGHJKLM", "ZZZZZZZZZZZZ", "MNPQRSTUVWXY"};
    for (const std::string& own : ids)
        for (const std::string& inviter : ids)
        {
            if (own != inviter)
            {
                EXPECT_NE(MatchmakingMenu::AcceptsCrossingInvite(own, inviter), MatchmakingMenu::AcceptsCrossingInvite(inviter, own)) << own << " " << inviter;
            }
        }
    // The smaller hash accepts: "AB" hashes below "".
    EXPECT_TRUE(MatchmakingMenu::AcceptsCrossingInvite("AB", ""));
    EXPECT_FALSE(MatchmakingMenu::AcceptsCrossingInvite("", "AB"));
    // Equal hashes: the id first in ordinal order accepts, so neither side waits forever.
    ASSERT_EQ(MatchmakingMenu::StringHash("ABA1"), MatchmakingMenu::StringHash("ACAP"));
    EXPECT_TRUE(MatchmakingMenu::AcceptsCrossingInvite("ABA1", "ACAP"));
    EXPECT_FALSE(MatchmakingMenu::AcceptsCrossingInvite("ACAP", "ABA1"));
}
} // namespace
