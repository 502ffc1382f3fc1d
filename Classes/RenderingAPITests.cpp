/*
 * Checks how a list of graphics API numbers becomes an ordered list of rendering APIs, and how the
 * first one that can be created is picked from it. The selection test swaps real creation for a
 * recording callback that shares file statics with it.
 */
#include "Classes/RenderingAPI.h"

#include <gtest/gtest.h>

#include <vector>

#include "PlatformDependent/iPhonePlayer/ShellBridge.h"

namespace
{
// The callback receives just the API, so its answer and its record pass through these statics;
// reset both before a search.
std::vector<int> s_Tried;
int s_Creatable = 0;

bool RecordTrial(int api)
{
    s_Tried.push_back(api);
    return api == s_Creatable;
}

TEST(RenderingAPITest, GraphicsAPIListMapsToTheAPIsToTry)
{
    struct Case
    {
        std::vector<int32_t> graphicsAPIs;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {{}, {apiOpenGLES2}},
        {{4, 17, 21}, {apiOpenGLES2}},
        {{16, 11}, {apiMetal, apiOpenGLES3}},
        {{8}, {apiOpenGLES2}},
        // Only the first three entries are read, even when some of them are skipped.
        {{4, 16, 4, 11, 8}, {apiMetal}},
        {{16, 11, 8, 16}, {apiMetal, apiOpenGLES3, apiOpenGLES2}},
    };
    for (const Case& c : cases)
    {
        int apis[3] = {};
        const int count = MapGraphicsAPIsToRenderingAPIs(c.graphicsAPIs.data(), c.graphicsAPIs.size(), 3, apis);
        EXPECT_EQ(std::vector<int>(apis, apis + count), c.expected) << "list of " << c.graphicsAPIs.size();
    }
}

TEST(RenderingAPITest, TheFirstCreatableAPIIsSelectedAndTheSearchStops)
{
    const int apis[] = {apiMetal, apiOpenGLES3, apiOpenGLES2};
    s_Tried.clear();
    s_Creatable = apiOpenGLES3;
    EXPECT_EQ(SelectFirstCreatableAPI(apis, 3, &RecordTrial), apiOpenGLES3);
    EXPECT_EQ(s_Tried, (std::vector<int>{apiMetal, apiOpenGLES3}));

    s_Tried.clear();
    // No entry equals this value, so every trial fails and all three are recorded.
    s_Creatable = kRenderingAPINone;
    EXPECT_EQ(SelectFirstCreatableAPI(apis, 3, &RecordTrial), kRenderingAPINone);
    EXPECT_EQ(s_Tried.size(), 3u);
}

TEST(RenderingAPITest, MetalCannotBeCreatedHere)
{
    EXPECT_FALSE(TryCreateRenderingAPI(apiMetal));
    EXPECT_FALSE(TryCreateRenderingAPI(kRenderingAPINone));
}
} // namespace
