/*
 * Checks the shadow map cache and its two helpers without a graphics device. Made-up texture
 * pointers go into the cache, and a recording callback collects what ReleaseAll hands back, in
 * order. The callback and its list are global, so the test that uses them clears the list first
 * and uninstalls the callback last.
 */
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "Runtime/Camera/ShadowMapCache.h"
#include "Runtime/Graphics/Lighting/SharedLightData.h"

namespace
{
std::vector<Texture*> g_ReleasedShadowMaps;

void RecordShadowMapRelease(Texture* texture)
{
    g_ReleasedShadowMaps.push_back(texture);
}

// The pointers are compared but not dereferenced; n = 1 gives address 16, which is distinct from
// null and from the other fakes.
Texture* FakeShadowTexture(uintptr_t n)
{
    return reinterpret_cast<Texture*>(n * 16);
}
} // namespace

TEST(ShadowMapCache, FirstRecordPerLightWinsAndReleaseGoesInKeyOrder)
{
    g_ReleasedShadowMaps.clear();
    ShadowMapCache::SetReleaseTextureFunction(RecordShadowMapRelease);
    ShadowMapCache cache;
    cache.ReleaseAll();
    EXPECT_TRUE(g_ReleasedShadowMaps.empty());

    CachedShadowMap first;
    first.shadowMap = FakeShadowTexture(1);
    first.cascadeCount = 2;
    CachedShadowMap second = first;
    second.shadowMap = FakeShadowTexture(2);
    CachedShadowMap noTexture;
    cache.Insert(first, 20);
    cache.Insert(second, 20);
    // Key 5 sorts first but holds no texture, so it must add nothing to the released list.
    cache.Insert(noTexture, 5);
    CachedShadowMap other;
    other.shadowMap = FakeShadowTexture(3);
    cache.Insert(other, 10);
    ASSERT_NE(cache.Find(20), nullptr);
    EXPECT_EQ(cache.Find(20)->shadowMap, FakeShadowTexture(1));
    EXPECT_EQ(cache.Find(7), nullptr);

    cache.ReleaseAll();
    // Keys are visited as 5, 10, 20, which yields texture 3 and then texture 1. Texture 2 is
    // absent because its insert under key 20 was dropped.
    EXPECT_EQ(g_ReleasedShadowMaps, (std::vector<Texture*>{FakeShadowTexture(3), FakeShadowTexture(1)}));
    EXPECT_TRUE(cache.IsEmpty());
    ShadowMapCache::SetReleaseTextureFunction(nullptr);
}

TEST(ShadowMapCache, SkipLightmappedCasters)
{
    struct Case
    {
        const char* name;
        int32_t bakeType;
        uint8_t isBaked;
        int32_t mixedMode;
        int32_t occlusionChannel;
        int32_t casterMode;
        bool defaultSkip;
        bool skip;
    };
    // Each row after the first has a realtime bake state, so its result comes from the channel,
    // the caster mode or the default.
    const Case cases[] = {
        {"mixed subtractive", 1, 1, 1, 2, 0, false, true},
        {"no occlusion channel", 4, 0, 0, -1, 1, true, false},
        {"caster mode 1", 4, 0, 0, 2, 1, false, true},
        {"caster mode 2", 4, 0, 0, 2, 2, true, false},
        {"mode 0, default off", 4, 0, 0, 2, 0, false, false},
        {"mode 0, default on", 4, 0, 0, 2, 0, true, true},
    };
    for (const Case& c : cases)
    {
        SharedLightData light;
        light.bakingOutput.lightmapBakeType = c.bakeType;
        light.bakingOutput.isBaked = c.isBaked;
        light.bakingOutput.mixedLightingMode = c.mixedMode;
        light.bakingOutput.occlusionMaskChannel = c.occlusionChannel;
        light.shadowCasterMode = c.casterMode;
        EXPECT_EQ(ShouldSkipLightmappedShadowCasters(light, c.defaultSkip), c.skip) << c.name;
    }
}

TEST(ShadowMapCache, ExtendMinMaxBounds)
{
    const float inf = std::numeric_limits<float>::infinity();
    float target[6] = {inf, inf, inf, -inf, -inf, -inf};
    // The second box spans x -2 to -1, y 0.5 to 2 and z 3 to 4, so each box supplies some of the
    // union's corners.
    const float boxes[12] = {0, 0, 0, 1, 1, 1, -2, 0.5f, 3, -1, 2, 4};
    ExtendMinMaxBounds(boxes, 2, target);
    EXPECT_EQ(std::vector<float>(target, target + 6), (std::vector<float>{-2, 0, 0, 1, 2, 4}));
    ExtendMinMaxBounds(boxes, 2, nullptr);
}
