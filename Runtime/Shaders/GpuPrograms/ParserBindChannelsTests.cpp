/*
 * Pins how Bind and UpgradeChannelNumbering change the stored pairs and m_SourceMap, which do not
 * always move together. A rebind replaces the pair but leaves the earlier source bit set, and a
 * pair without a target sets a bit but stores nothing. The renumbering test fills both fields
 * directly, so no Bind call shapes the old values.
 */
#include "Runtime/Shaders/GpuPrograms/ParserBindChannels.h"

#include <gtest/gtest.h>

#include "Runtime/Shaders/ShaderErrors.h"

namespace
{
TEST(ParserBindChannels, SameTargetReplacesSource)
{
    ParserBindChannels channels;
    channels.Bind(4, 5, 0, nullptr);
    channels.Bind(6, 5, 0, nullptr);
    ASSERT_EQ(channels.m_Channels.size(), 1u);
    EXPECT_EQ(channels.m_Channels[0], (ShaderBindChannel{6, 5}));
    // Bit 4 stays although source 4 is no longer bound, giving 16 + 64 = 80.
    EXPECT_EQ(channels.m_SourceMap, (1 << 4) | (1 << 6));
}

TEST(ParserBindChannels, NoTargetOnlyMarksSourceMap)
{
    ParserBindChannels channels;
    channels.Bind(3, -1, 0, nullptr);
    channels.Bind(33, 14, 0, nullptr); // source bit wraps at 32
    EXPECT_EQ(channels.m_Channels.size(), 1u);
    // 33 mod 32 is 1, so the second call sets bit 1. ComputeSourceMask looks at stored pairs,
    // which is why bit 3 is missing from its result.
    EXPECT_EQ(channels.m_SourceMap, (1 << 3) | (1 << 1));
    EXPECT_EQ(channels.ComputeSourceMask(), 1u << 1);
}

TEST(ParserBindChannels, ValidationRefusesInvalidPairs)
{
    struct Case { int source; int target; bool valid; };
    // For source 0, target 28 is still accepted and 29 is refused; -1 passes as "no target".
    const Case cases[] = {
        {0, 0, true}, {1, 1, true}, {2, 2, true}, {3, 3, true}, {9, 12, true}, {5, 20, true}, {4, 13, true},
        {7, -1, true}, {0, 28, true}, {0, 29, false}, {0, 1, false}, {1, 2, false}, {12, 4, false}, {4, 3, false},
    };
    for (const Case& c : cases)
    {
        ParserBindChannels channels;
        ShaderErrors errors;
        channels.Bind(c.source, c.target, 1, &errors);
        EXPECT_EQ(errors.GetErrors().empty(), c.valid) << c.source << " to " << c.target;
        EXPECT_EQ(channels.m_SourceMap != 0, c.valid);
        if (!c.valid)
        {
            ASSERT_EQ(errors.GetErrors().size(), 1u);
            core::string expected = "Invalid channel binding (" + core::string(std::to_string(c.source).c_str()) + " to " +
                                    core::string(std::to_string(c.target).c_str()) + ")";
            EXPECT_EQ(errors.GetErrors()[0].message, expected);
            EXPECT_EQ(errors.GetErrors()[0].line, -1);
        }
    }
    // Without the flag every pair is taken.
    ParserBindChannels channels;
    // The table above has this same pair refused when bit 0 of the flags is set.
    channels.Bind(12, 4, 0, nullptr);
    EXPECT_EQ(channels.m_Channels.size(), 1u);
}

TEST(ParserBindChannels, UpgradeFromOlderNumbering)
{
    ParserBindChannels channels;
    channels.m_Channels.push_back({7, 4});
    channels.m_Channels.push_back({2, 2});
    channels.m_Channels.push_back({1, 1});
    channels.m_Channels.push_back({0, 0});
    channels.m_Channels.push_back({9, 14});
    channels.m_Channels.push_back({-1, -1});
    // Bits 0, 1, 2, 7, 9 and 31. Source 7 moves to 2, while 2 and 9 move up by one, giving bits 0
    // to 3 and 10; bit 31 has no place to move up to and drops out.
    channels.m_SourceMap = int32_t(0x87u | (1u << 9) | (1u << 31));
    channels.UpgradeChannelNumbering();
    const ShaderBindChannel expected[] = {{2, 2}, {3, 1}, {1, 3}, {0, 0}, {10, 15}, {-1, -1}};
    ASSERT_EQ(channels.m_Channels.size(), 6u);
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(channels.m_Channels[i], expected[i]) << i;
    EXPECT_EQ(uint32_t(channels.m_SourceMap), 0x0Fu | (1u << 10));

    ParserBindChannels empty;
    // The map is converted even when no pairs are stored: bits 2 to 6 become bits 3 to 7.
    empty.m_SourceMap = 0x7C;
    empty.UpgradeChannelNumbering();
    EXPECT_TRUE(empty.m_Channels.empty());
    EXPECT_EQ(empty.m_SourceMap, 0xF8);
}
}
