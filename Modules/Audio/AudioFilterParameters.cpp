/*
 * Turns a preset number or a level curve into the values that the reverb and low-pass DSPs take. A
 * constant table indexed by preset number is reached through one bounds-checked lookup, and
 * applying a preset goes through that lookup too, so both agree on which numbers mean the user's
 * values. The low-pass part reads a level from a curve, or falls back to a default, and maps it
 * linearly to 10 to 22000 Hz. No state is kept between calls.
 */
#include "Modules/Audio/AudioFilterParameters.h"

#include <algorithm>

namespace
{
// The preset number is the array index, so moving a row changes what an existing preset number
// selects. The first column runs one behind the index: row 0 holds -1 and row 26 holds 25.
const ReverbPresetRow kReverbPresetRows[kReverbPresetCount] = {
    {-1, 1.0f, -10000, -10000, 1.0f, 1.0f, -2602, 0.007f, 200, 0.011f, 0.25f, 0.0f, 0.0f, 0.0f, 0x33F}, // 0
    {0, 1.0f, -1000, -100, 1.49f, 0.83f, -2602, 0.007f, 200, 0.011f, 0.25f, 0.0f, 100.0f, 100.0f, 0x3F}, // 1
    {1, 1.0f, -1000, -6000, 0.17f, 0.1f, -1204, 0.001f, 207, 0.002f, 0.25f, 0.0f, 100.0f, 100.0f, 0x3F}, // 2
    {2, 1.0f, -1000, -454, 0.4f, 0.83f, -1646, 0.002f, 53, 0.003f, 0.25f, 0.0f, 100.0f, 100.0f, 0x3F}, // 3
    {3, 1.0f, -1000, -1200, 1.49f, 0.54f, -370, 0.007f, 1030, 0.011f, 0.25f, 0.0f, 100.0f, 60.0f, 0x3F}, // 4
    {4, 1.0f, -1000, -6000, 0.5f, 0.1f, -1376, 0.003f, -1104, 0.004f, 0.25f, 0.0f, 100.0f, 100.0f, 0x3F}, // 5
    {5, 1.0f, -1000, -300, 2.31f, 0.64f, -711, 0.012f, 83, 0.017f, 0.25f, 0.0f, 100.0f, 100.0f, 0x3F}, // 6
    {6, 1.0f, -1000, -476, 4.32f, 0.59f, -789, 0.02f, -289, 0.03f, 0.25f, 0.0f, 100.0f, 100.0f, 0x3F}, // 7
    {7, 1.0f, -1000, -500, 3.92f, 0.7f, -1230, 0.02f, -2, 0.029f, 0.25f, 0.0f, 100.0f, 100.0f, 0x3F}, // 8
    {8, 1.0f, -1000, 0, 2.91f, 1.3f, -602, 0.015f, -302, 0.022f, 0.25f, 0.0f, 100.0f, 100.0f, 0x1F}, // 9
    {9, 1.0f, -1000, -698, 7.24f, 0.33f, -1166, 0.02f, 16, 0.03f, 0.25f, 0.0f, 100.0f, 100.0f, 0x3F}, // 10
    {10, 1.0f, -1000, -1000, 10.05f, 0.23f, -602, 0.02f, 198, 0.03f, 0.25f, 0.0f, 100.0f, 100.0f, 0x3F}, // 11
    {11, 1.0f, -1000, -4000, 0.3f, 0.1f, -1831, 0.002f, -1630, 0.03f, 0.25f, 0.0f, 100.0f, 100.0f, 0x3F}, // 12
    {12, 1.0f, -1000, -300, 1.49f, 0.59f, -1219, 0.007f, 441, 0.011f, 0.25f, 0.0f, 100.0f, 100.0f, 0x3F}, // 13
    {13, 1.0f, -1000, -237, 2.7f, 0.79f, -1214, 0.013f, 395, 0.02f, 0.25f, 0.0f, 100.0f, 100.0f, 0x3F}, // 14
    {14, 0.3f, -1000, -270, 1.49f, 0.86f, -1204, 0.007f, -4, 0.011f, 0.25f, 0.0f, 100.0f, 100.0f, 0x3F}, // 15
    {15, 0.3f, -1000, -3300, 1.49f, 0.54f, -2560, 0.162f, -229, 0.088f, 0.25f, 0.0f, 79.0f, 100.0f, 0x3F}, // 16
    {16, 0.5f, -1000, -800, 1.49f, 0.67f, -2273, 0.007f, -1691, 0.011f, 0.25f, 0.0f, 50.0f, 100.0f, 0x3F}, // 17
    {17, 0.27f, -1000, -2500, 1.49f, 0.21f, -2780, 0.3f, -1434, 0.1f, 0.25f, 0.0f, 27.0f, 100.0f, 0x1F}, // 18
    {18, 1.0f, -1000, -1000, 1.49f, 0.83f, -10000, 0.061f, 500, 0.025f, 0.25f, 0.0f, 100.0f, 100.0f, 0x3F}, // 19
    {19, 0.21f, -1000, -2000, 1.49f, 0.5f, -2466, 0.179f, -1926, 0.1f, 0.25f, 0.0f, 21.0f, 100.0f, 0x3F}, // 20
    {20, 1.0f, -1000, 0, 1.65f, 1.5f, -1363, 0.008f, -1153, 0.012f, 0.25f, 0.0f, 100.0f, 100.0f, 0x1F}, // 21
    {21, 0.8f, -1000, -1000, 2.81f, 0.14f, 429, 0.014f, 1023, 0.021f, 0.25f, 0.0f, 80.0f, 60.0f, 0x3F}, // 22
    {22, 1.0f, -1000, -4000, 1.49f, 0.1f, -449, 0.007f, 1700, 0.011f, 1.18f, 0.348f, 100.0f, 100.0f, 0x3F}, // 23
    {23, 0.5f, -1000, 0, 8.39f, 1.39f, -115, 0.002f, 985, 0.03f, 0.25f, 0.0f, 100.0f, 100.0f, 0x1F}, // 24
    {24, 0.6f, -1000, -400, 17.23f, 0.56f, -1713, 0.02f, -613, 0.03f, 0.25f, 0.31f, 100.0f, 100.0f, 0x1F}, // 25
    {25, 0.5f, -1000, -151, 7.56f, 0.91f, -626, 0.02f, 774, 0.03f, 0.25f, 0.0f, 100.0f, 100.0f, 0x1F}, // 26
};
} // namespace

const ReverbPresetRow* GetReverbPresetRow(int32_t preset)
{
    if (preset < 0 || preset >= kReverbPresetCount)
        return nullptr;
    // Points into the constant table, so it stays valid for the whole run and the caller has
    // nothing to free.
    return &kReverbPresetRows[preset];
}

void ApplyReverbPreset(ReverbFilterParameters& parameters)
{
    const ReverbPresetRow* row = GetReverbPresetRow(parameters.preset);
    // Leaves before the first write, so for 27 or -1 no field changes, not even the room LF and
    // the two references.
    if (row == nullptr)
        return;
    // The preset field itself is left alone, so a second call writes the same values again. Preset
    // 22, for example, gives room -1000, decay time 2.81 and reflections level 429.
    parameters.room = static_cast<float>(row->room);
    parameters.roomHF = static_cast<float>(row->roomHF);
    parameters.roomLF = static_cast<float>(kReverbPresetRoomLF);
    parameters.decayTime = row->decayTime;
    parameters.decayHFRatio = row->decayHFRatio;
    parameters.reflectionsLevel = static_cast<float>(row->reflections);
    parameters.reverbLevel = static_cast<float>(row->reverb);
    parameters.reverbDelay = row->reverbDelay;
    parameters.hfReference = kReverbPresetHFReference;
    parameters.lfReference = kReverbPresetLFReference;
    parameters.diffusion = row->diffusion;
    parameters.density = row->density;
}

float LowPassCutoffFromLevel(float level)
{
    // Covers the side that the min below does not: level -0.25 would otherwise give 10 - 5497.5, a
    // negative frequency.
    if (level < 0.0f)
        return 10.0f;
    // Level 0.5 gives 10 + 10995 = 11005 Hz; level 1.5 is cut to 1 and gives 22000 Hz.
    return 10.0f + 21990.0f * std::min(level, 1.0f);
}

float GetLowPassCutoffFrequency(const AnimationCurve& curve)
{
    // The count is tested first because an empty curve has no key 0 to read. Later keys and the
    // key's time play no part.
    float level = curve.GetKeyCount() > 0 ? curve.GetKey(0).value : kDefaultLowPassCurveLevel;
    return LowPassCutoffFromLevel(level);
}
