// The lobby filter: the texts its grammar takes and refuses, and which rooms meet it.

#include "Tools/RealtimeServer/LobbyFilter.h"

#include <gtest/gtest.h>

namespace
{
using RealtimeServer::LobbyFilter;

// Runs each text through Parse and checks only whether a filter comes back. The refused texts fail
// at different points: "1.5" is read as 1 and leaves ".5" over, 2147483648 is one above the
// largest value, and a trailing AND has no key after it.
TEST(LobbyFilterTest, TheGrammarTakesIntegerConditionsJoinedByAnd)
{
    const struct
    {
        const char* text;
        bool parses;
    } cases[] = {
        {"", true},
        {"TopFigureLevel BETWEEN 7 AND 13", true},
        {"SkillRating between -100 and 100 AND TopFigureLevel >= 2", true},
        {"A = 1 AND B <> 2 AND C < 3 AND D > 4 AND E <= 5 AND F >= -2147483648", true},
        {"TopFigureLevel BETWEEN 7", false},
        {"TopFigureLevel = 1.5", false},
        {"TopFigureLevel = '1'", false},
        {"TopFigureLevel = 2147483648", false},
        {"TopFigureLevel = 1 OR 1 = 1", false},
        {"TopFigureLevel = 1; DROP", false},
        {"= 1", false},
        {"TopFigureLevel = 1 AND", false},
        {"1 = 1", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.parses, LobbyFilter::Parse(c.text).has_value()) << c.text;
}

// One property table serves all the cases. Name holds the string "10", so "Name = 10" shows that
// text is not converted to a number, and 2500 is tried just above 2499 and against itself.
TEST(LobbyFilterTest, ARoomMeetsItWhenEveryConditionHoldsOnItsLobbyKeys)
{
    Realtime::PropertyTable properties;
    properties.Set("TopFigureLevel", int32_t(10));
    properties.Set("SkillRating", int32_t(2500));
    properties.Set("Name", std::string("10"));
    const std::vector<std::string> lobbyKeys = {"TopFigureLevel", "SkillRating", "Name"};
    const struct
    {
        const char* text;
        bool matches;
    } cases[] = {
        {"", true},
        {"TopFigureLevel BETWEEN 7 AND 13", true},
        {"TopFigureLevel BETWEEN 10 AND 10", true},
        {"TopFigureLevel BETWEEN 11 AND 13", false},
        {"SkillRating > 2499 AND TopFigureLevel < 11", true},
        {"SkillRating <> 2500", false},
        {"Name = 10", false},
        {"Missing = 0", false},
    };
    // The parsed filter is dereferenced directly, so each text in this table has to be within the
    // grammar.
    for (const auto& c : cases)
        EXPECT_EQ(c.matches, LobbyFilter::Parse(c.text)->Matches(properties, lobbyKeys)) << c.text;
    // The property holds 10, yet its key is not among the lobby keys given here, and that alone
    // fails the match.
    EXPECT_FALSE(LobbyFilter::Parse("TopFigureLevel = 10")->Matches(properties, {"SkillRating"}));
}
} // namespace
