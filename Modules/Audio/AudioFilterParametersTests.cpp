// The reverb presets as the reverb filter applies them, and the low-pass cutoff read from
// its level curve.

#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "Modules/Audio/AudioFilterParameters.h"

namespace
{
// Fills the fields with values that differ from those of the rows tested below, so that an
// overwritten field can be told from a kept one.
ReverbFilterParameters StoredReverbValues(int32_t preset)
{
    ReverbFilterParameters parameters;
    parameters.dryLevel = -300.0f;
    parameters.room = 0.0f;
    parameters.roomHF = -5.0f;
    parameters.roomLF = -7.0f;
    parameters.decayTime = 3.0f;
    parameters.reflectionsLevel = 10.0f;
    parameters.reflectionsDelay = 0.2f;
    parameters.reverbLevel = 20.0f;
    parameters.hfReference = 6000.0f;
    parameters.lfReference = 5000.0f;
    parameters.diffusion = 40.0f;
    parameters.density = 30.0f;
    parameters.preset = preset;
    return parameters;
}

TEST(ReverbPresets, ATablePresetOverwritesTheStoredValuesAndOthersKeepThem)
{
    // The expected numbers are typed out and not read from the table, so a changed row shows up
    // here. Presets 0 and 26 are the ends of the table, 27 and 28 lie past it, and -1 and INT_MIN
    // test the lower bound.
    struct Case
    {
        int32_t preset;
        bool fromTable;
        float room;
        float decayTime;
        float reflections;
        float density;
    } cases[] = {
        {0, true, -10000.0f, 1.0f, -2602.0f, 0.0f},
        {1, true, -1000.0f, 1.49f, -2602.0f, 100.0f},
        {22, true, -1000.0f, 2.81f, 429.0f, 60.0f},
        {26, true, -1000.0f, 7.56f, -626.0f, 100.0f},
        {27, false, 0.0f, 3.0f, 10.0f, 30.0f},
        {28, false, 0.0f, 3.0f, 10.0f, 30.0f},
        {-1, false, 0.0f, 3.0f, 10.0f, 30.0f},
        {INT_MIN, false, 0.0f, 3.0f, 10.0f, 30.0f},
    };
    for (const Case& c : cases)
    {
        ReverbFilterParameters parameters = StoredReverbValues(c.preset);
        ApplyReverbPreset(parameters);
        // The lookup and the apply step have to agree on which presets have a row.
        EXPECT_EQ(c.fromTable, GetReverbPresetRow(c.preset) != nullptr) << c.preset;
        EXPECT_FLOAT_EQ(c.room, parameters.room) << c.preset;
        EXPECT_FLOAT_EQ(c.decayTime, parameters.decayTime) << c.preset;
        EXPECT_FLOAT_EQ(c.reflections, parameters.reflectionsLevel) << c.preset;
        EXPECT_FLOAT_EQ(c.density, parameters.density) << c.preset;
        // Room LF and the two references do not depend on the row, so it only matters whether one
        // was applied: room LF goes from -7 to 0 or stays at -7.
        EXPECT_FLOAT_EQ(c.fromTable ? 0.0f : -7.0f, parameters.roomLF) << c.preset;
        EXPECT_FLOAT_EQ(c.fromTable ? 5000.0f : 6000.0f, parameters.hfReference) << c.preset;
        EXPECT_FLOAT_EQ(c.fromTable ? 250.0f : 5000.0f, parameters.lfReference) << c.preset;
        // The dry level and the reflections delay are never the preset's.
        EXPECT_FLOAT_EQ(-300.0f, parameters.dryLevel) << c.preset;
        EXPECT_FLOAT_EQ(0.2f, parameters.reflectionsDelay) << c.preset;
        // Applying must not change the number, or a later application would no longer find the
        // row.
        EXPECT_EQ(c.preset, parameters.preset);
    }
}

TEST(LowPassCutoff, TheFirstKeysLevelGivesTheCutoffAndNoKeysGiveTheDefault)
{
    // In the last case the second key, at level 1, would give 22000 Hz, so 10 Hz shows that only
    // the first key is read.
    struct Case
    {
        const char* what;
        std::vector<Keyframe> keys;
        float hz;
    } cases[] = {
        {"no keys", {}, 5007.7275f},
        {"the default curve", {Keyframe(0.0f, kDefaultLowPassCurveLevel)}, 5007.7275f},
        {"half level", {Keyframe(0.0f, 0.5f)}, 11005.0f},
        {"negative level", {Keyframe(0.0f, -0.25f)}, 10.0f},
        {"level above one", {Keyframe(0.0f, 1.5f)}, 22000.0f},
        {"only the first key counts", {Keyframe(0.0f, 0.0f), Keyframe(1.0f, 1.0f)}, 10.0f},
    };
    for (const Case& c : cases)
    {
        // A fresh curve for each case; with an empty key list the loop below adds nothing and the
        // default level applies.
        AnimationCurve curve;
        for (const Keyframe& key : c.keys)
            curve.AddKey(key);
        // The default level works out at about 5007.7273 Hz and the case says 5007.7275, so the
        // comparison needs a tolerance.
        EXPECT_NEAR(c.hz, GetLowPassCutoffFrequency(curve), 0.01f) << c.what;
    }
}
} // namespace
