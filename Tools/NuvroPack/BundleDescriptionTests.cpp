#include "Tools/NuvroPack/BundleDescription.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
const char kScene[] = "scene = Assets/Scenes/Main.nuvro\n";

TEST(BundleDescription, EntriesFillTheRecordsAndRepeatedKeysCollect)
{
    const std::string text = std::string("# a comment\n\n") + kScene +
                             "  product-name =  Figure Battle \n"
                             "scene = Assets/Scenes/Arena.nuvro\n"
                             "boot = wait-for-native-debugger=0\n"
                             "boot = gfx-mode=a=b\n"
                             "tag = Enemy\n"
                             "tag = Ally\n"
                             "active-color-space = 1\n"
                             "target-pixel-density = 1000\n"
                             "run-in-background = true\n"
                             "fixed-timestep = 0.0001\n"
                             "maximum-timestep = 10\n"
                             "time-scale = 0\n"
                             "data-version = 5.0.0a1\n";
    BundleDescription description;
    std::string error;
    ASSERT_TRUE(ParseBundleDescription(text, description, error)) << error;
    EXPECT_EQ(description.productName, "Figure Battle");
    EXPECT_EQ(description.scenes, (std::vector<std::string>{"Assets/Scenes/Main.nuvro", "Assets/Scenes/Arena.nuvro"}));
    EXPECT_EQ(description.bootLines, (std::vector<std::string>{"wait-for-native-debugger=0", "gfx-mode=a=b"}));
    EXPECT_EQ(description.tags, (std::vector<std::string>{"Enemy", "Ally"}));
    EXPECT_EQ(description.activeColorSpace, 1);
    EXPECT_EQ(description.targetPixelDensity, 1000);
    EXPECT_TRUE(description.runInBackground);
    EXPECT_FLOAT_EQ(description.fixedTimestep, 0.0001f);
    EXPECT_FLOAT_EQ(description.maximumTimestep, 10.0f);
    EXPECT_FLOAT_EQ(description.timeScale, 0.0f);
    EXPECT_EQ(description.dataVersion, "5.0.0a1");
}

TEST(BundleDescription, ValuesOutsideTheRecordsLimitsAreRefusedWithTheirLine)
{
    const struct
    {
        const char* line;
        const char* error;
    } cases[] = {
        {"active-color-space = 2", "line 2: 2 is outside 0 to 1"},
        {"active-color-space = -1", "line 2: -1 is outside 0 to 1"},
        {"target-pixel-density = 29", "line 2: 29 is outside 30 to 1000"},
        {"target-pixel-density = 1001", "line 2: 1001 is outside 30 to 1000"},
        {"target-pixel-density = 3x", "line 2: '3x' is not a whole number"},
        {"default-screen-width = 0", "line 2: 0 is outside 1 to 16384"},
        {"default-screen-height = 99999999999", "line 2: '99999999999' is not a whole number"},
        {"fixed-timestep = 0", "line 2: 0 is outside 0.0001 to 10"},
        {"fixed-timestep = nan", "line 2: 'nan' is not a number"},
        {"time-scale = -1", "line 2: -1 is outside 0 to 100"},
        {"time-scale = inf", "line 2: 'inf' is not a number"},
        {"run-in-background = yes please", "line 2: 'yes please' is not true or false"},
        {"data-version = 4.9.9f1", "line 2: 4.9.9f1 is older than the oldest data version the player reads"},
        {"boot = =1", "line 2: a boot entry is key=value"},
        {"boot = novalue", "line 2: a boot entry is key=value"},
        {"scene =", "line 2: a scene needs a path"},
        {"tag = Main\ntag = Main", "line 3: the tag 'Main' is listed twice"},
        {"colour = red", "line 2: unknown key 'colour'"},
        {"just words", "line 2: expected key = value"},
    };
    for (const auto& c : cases)
    {
        BundleDescription description;
        std::string error;
        EXPECT_FALSE(ParseBundleDescription(std::string(kScene) + c.line + "\n", description, error)) << c.line;
        EXPECT_EQ(error, c.error) << c.line;
    }
}

TEST(BundleDescription, WholeDescriptionChecks)
{
    BundleDescription description;
    std::string error;
    EXPECT_FALSE(ParseBundleDescription("product-name = Nameless\n", description, error));
    EXPECT_EQ(error, "the description lists no scene");
    EXPECT_FALSE(ParseBundleDescription(std::string(kScene) + "fixed-timestep = 0.5\nmaximum-timestep = 0.25\n", description, error));
    EXPECT_EQ(error, "maximum-timestep must not be below fixed-timestep");
    EXPECT_FALSE(ReadBundleDescription("/nonexistent/description.txt", description, error));
    EXPECT_EQ(error, "cannot read the description /nonexistent/description.txt");
}
} // namespace
