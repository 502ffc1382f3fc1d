#pragma once
// Values the built-in filters push to their kit DSPs: the 27 reverb presets shared by
// the reverb filter and the reverb zone, the reverb filter's parameters with its preset
// applied, and the low-pass cutoff read from its level curve.

#include <cstdint>

#include "Runtime/Math/AnimationCurve.h"

// One preset row. Every row also has room LF 0, decay LF ratio 1, HF reference 5000 Hz
// and LF reference 250 Hz. Levels in mB, times in seconds, diffusion and density in percent.
struct ReverbPresetRow
{
    int32_t environment;
    float environmentDiffusion;
    int32_t room;
    int32_t roomHF;
    float decayTime;
    float decayHFRatio;
    int32_t reflections;
    float reflectionsDelay;
    int32_t reverb;
    float reverbDelay;
    float modulationTime;
    float modulationDepth;
    float diffusion;
    float density;
    uint32_t flags;
};

enum : int32_t
{
    kReverbPresetCount = 27,
    // The user's own values; so is anything outside 0 to 26.
    kReverbPresetUser = 27,
};
inline constexpr int32_t kReverbPresetRoomLF = 0;
inline constexpr float kReverbPresetHFReference = 5000.0f;
inline constexpr float kReverbPresetLFReference = 250.0f;

// The row of a preset 0 to 26; null for the user's values (27 and above, and negative
// presets, which have no row).
const ReverbPresetRow* GetReverbPresetRow(int32_t preset);

// The reverb filter's values in the order of its kit parameters 0 to 13, then the preset.
struct ReverbFilterParameters
{
    float dryLevel = 0.0f;
    float room = 0.0f;
    float roomHF = 0.0f;
    float decayTime = 1.0f;
    float decayHFRatio = 0.5f;
    float reflectionsLevel = -10000.0f;
    float reflectionsDelay = 0.0f;
    float reverbLevel = 0.0f;
    float reverbDelay = 0.04f;
    float diffusion = 100.0f;
    float density = 100.0f;
    float hfReference = 5000.0f;
    float roomLF = 0.0f;
    float lfReference = 250.0f;
    int32_t preset = kReverbPresetUser;
};

// Copies the preset's row into the parameters (all but the dry level and the reflections
// delay); the user's values stay as they are.
void ApplyReverbPreset(ReverbFilterParameters& parameters);

// The level of the low-pass filter's default curve (one key at time 0).
inline constexpr float kDefaultLowPassCurveLevel = 0.22727273f;
// 10 + 21990 x level Hz: a negative level gives 10 Hz, a level above 1 counts as 1.
float LowPassCutoffFromLevel(float level);
// The cutoff of the curve's first key; a curve without keys reads as the default curve.
float GetLowPassCutoffFrequency(const AnimationCurve& curve);
