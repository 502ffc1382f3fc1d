/*
 * The settings keep a lightmap count and a list of scene ranges in step: setting the lighting
 * scene starts one range over everything, appending adds a range at the end, and removing cuts one
 * out and answers how later indices must move. Probe merges and takeovers are merely recorded for
 * a test to check. The source hands out pointers from its tables and owns none of them.
 */
#pragma once
// Test versions of the lighting data's settings and their source: a lightmap count with
// per-scene ranges, a mode, a mapping and a light-probe flag, found by instance ID or
// scene handle from tables the test fills.

#include <map>
#include <utility>
#include <vector>

#include "Runtime/GI/EnlightenSceneMapping.h"
#include "Runtime/Graphics/Lighting/LightmapSettings.h"

class TestLightmapSettings : public LightmapSettings
{
public:
    int32_t lightmapCount = 0;
    int32_t mode = kLightmapsModeNonDirectional;
    bool probesWithData = false;
    int mergedProbeCount = 0;
    LightmapSettings* takenOverFrom = nullptr;
    EnlightenSceneMapping mapping;
    std::vector<SceneRange> lightmapRanges;

    // (colour, directional) texture instance IDs per lightmap, when the test gives them.
    std::vector<std::pair<int32_t, int32_t>> lightmapTextures;

    int32_t GetLightmapCount() const override { return lightmapCount; }
    bool GetLightmapTextureIDs(int32_t index, int32_t& colour, int32_t& directional) const override
    {
        colour = directional = 0;
        // Both outputs are already 0 here, so a refused index leaves defined values. The negative
        // test comes first because the cast to size_t would turn -1 into a huge number.
        if (index < 0 || size_t(index) >= lightmapTextures.size())
            return false;
        colour = lightmapTextures[size_t(index)].first;
        directional = lightmapTextures[size_t(index)].second;
        return true;
    }
    int32_t GetLightmapsMode() const override { return mode; }
    EnlightenSceneMapping& GetEnlightenSceneMapping() override { return mapping; }
    bool HasLightProbesWithData() const override { return probesWithData; }
    void SetLightingScene(int32_t sceneHandle) override
    {
        mapping.ResetToScene(sceneHandle);
        // The range copies the count as it stands now, so a test sets lightmapCount before this
        // call if the range is to cover all lightmaps.
        lightmapRanges.assign(1, SceneRange{sceneHandle, 0, lightmapCount, 0, 0});
    }
    void AppendSceneLightmaps(int32_t sceneHandle, LightmapSettings& loaded) override
    {
        // The old count is the new scene's first index, so the range is recorded before the count
        // grows. With 5 lightmaps loaded and 2 arriving, the range starts at 5 and the count
        // becomes 7.
        lightmapRanges.push_back(SceneRange{sceneHandle, lightmapCount, loaded.GetLightmapCount(), 0, 0});
        lightmapCount += loaded.GetLightmapCount();
    }
    uint64_t RemoveSceneLightmaps(int32_t sceneHandle) override
    {
        const int32_t index = FindSceneRange(lightmapRanges, sceneHandle);
        if (index == -1)
            return kLightmapRemapNone;
        // Copied by value because the erase below would invalidate a reference, and the range is
        // still needed afterwards.
        const SceneRange range = lightmapRanges[size_t(index)];
        const bool last = size_t(index) + 1 == lightmapRanges.size();
        lightmapRanges.erase(lightmapRanges.begin() + index);
        for (size_t i = size_t(index); i < lightmapRanges.size(); ++i)
            lightmapRanges[i].firstSystem -= range.systemCount;
        lightmapCount -= range.systemCount;
        // Nothing has to move when the removed range was last or empty. Otherwise, removing first
        // 5, count 2 from ranges starting at 0, 5 and 7 gives a word made of 7 and -2: indices
        // from 7 on move down by 2, as the third range itself just did.
        return last || range.systemCount == 0 ? kLightmapRemapNone
                                              : MakeLightmapRemapWord(uint32_t(range.firstSystem + range.systemCount), -range.systemCount);
    }
    void MergeLightProbes(LightmapSettings&) override { ++mergedProbeCount; }
    void TakeOverFrom(LightmapSettings& previous) override { takenOverFrom = &previous; }
};

class TestLightmapSettingsSource : public LightmapSettingsSource
{
public:
    LightmapSettings* active = nullptr;
    std::map<int32_t, LightmapSettings*> byInstanceID;
    std::map<int32_t, LightmapSettings*> byScene;

    LightmapSettings* GetActive() override { return active; }
    LightmapSettings* FindAmongObjects(const int32_t* ids, size_t count) override
    {
        // The order of the IDs decides, not the order of the table: the first ID with an entry
        // wins, and unknown IDs are skipped.
        for (size_t i = 0; i < count; ++i)
            if (auto it = byInstanceID.find(ids[i]); it != byInstanceID.end())
                return it->second;
        return nullptr;
    }
    LightmapSettings* FindForScene(int32_t sceneHandle) override
    {
        auto it = byScene.find(sceneHandle);
        return it != byScene.end() ? it->second : nullptr;
    }
};
