/*
 * Checks the manifest reader from both sides: one text that parses, then read correctly and
 * incorrectly, and texts that Parse refuses. The first test depends on its order, since each read
 * changes the noted errors and the read marks that later checks compare.
 */
#include "Tools/NuvroPack/GameContent/ContentManifest.h"

#include <gtest/gtest.h>

namespace
{
TEST(ContentManifest, ValuesCollectInOrderAndEveryMisuseIsNamed)
{
    ContentManifest manifest;
    std::string error;
    ASSERT_TRUE(manifest.Parse("# a comment\n\n"
                               "core.marker = Gold\n"
                               "core.marker = Silver\n"
                               "  core.fallback =  tag plain  \n"
                               "core.formula = a = b\n"
                               "core.empty =\n"
                               "core.unread = 1\n"
                               "core.unread = 2\n"
                               "core.forgotten = x\n",
                               error))
        << error;
    EXPECT_EQ(manifest.List("core.marker"), (std::vector<std::string>{"Gold", "Silver"}));
    EXPECT_EQ(manifest.Text("core.fallback"), "tag plain");
    EXPECT_EQ(manifest.Text("core.formula"), "a = b");
    EXPECT_EQ(manifest.Text("core.empty"), "");
    // Has leaves no read mark, so core.forgotten still appears among the unread keys below.
    EXPECT_TRUE(manifest.Has("core.forgotten"));
    // Stands before the misuses that follow, as errors are never cleared by reads.
    EXPECT_TRUE(manifest.Errors().empty());

    // List took both values without complaint; Text returns the first and notes the repeat.
    EXPECT_EQ(manifest.Text("core.marker"), "Gold");
    EXPECT_EQ(manifest.Text("core.missing"), "");
    EXPECT_TRUE(manifest.List("core.none").empty());
    EXPECT_EQ(manifest.Errors(), (std::vector<std::string>{"the manifest's core.marker is given 2 times, once expected", "the manifest has no core.missing",
                                                           "the manifest has no core.none"}));
    EXPECT_EQ(manifest.UnreadKeys(),
              (std::vector<std::string>{"line 8: no content area reads core.unread", "line 10: no content area reads core.forgotten"}));
}

TEST(ContentManifest, ALineWithoutAKeyIsRefusedWithItsNumber)
{
    const struct
    {
        const char* text;
        const char* error;
    } cases[] = {
        {"core.a = 1\njust words\n", "line 2: expected key = value"},
        {"core.a = 1\n\n = 2\n", "line 3: expected key = value"},
    };
    for (const auto& c : cases)
    {
        ContentManifest manifest;
        std::string error;
        EXPECT_FALSE(manifest.Parse(c.text, error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
}
} // namespace
