#pragma once
// Whether real-time shadows, and soft ones, can be drawn at all: the build must carry
// them, the device must be able to render and sample shadow maps, and the current quality
// level must allow them.

// The device renders shadow maps, samples them with a depth comparison, and has render
// textures (which screen-space shadow collection and image effects need).
bool SystemSupportsShadows();

// The build has shadows, the device supports them and the quality level's shadows are not
// disabled; then the quality shadow distance must be above 0 unless that is not asked.
bool ShadowsEnabled(bool requirePositiveDistance);

// Soft shadows: the build has shadows and soft shadows, the device does not rule soft
// shadows out, the quality level allows soft shadows (setting 2) and the distance is
// above 0.
bool SoftShadowsEnabled(bool hasShadows, bool hasSoftShadows, int qualityShadows, float shadowDistance);
