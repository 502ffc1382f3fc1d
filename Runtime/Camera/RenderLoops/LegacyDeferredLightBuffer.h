#pragma once
// The light buffer of the legacy light pre-pass: made by the first light drawn, at the
// camera's size (the device's HDR format for an HDR camera), cleared to what adds or
// multiplies nothing (black for HDR, white for LDR); when no light was drawn, a 16 x 16
// buffer of that clear colour stands in, so the final pass still reads neutral light.

#include <cstdint>

struct LegacyLightBufferDesc
{
    const char* name;
    int width, height; // -1: the camera's size
    bool deviceHDRFormat; // else ARGB32
    float clear;          // every channel
};
LegacyLightBufferDesc ChooseLegacyLightBuffer(bool hdr, bool anyLightDrawn);
// HDR cameras light with pass 1 of the legacy material, LDR cameras with pass 0.
inline int LegacyLightPass(bool hdr) { return hdr ? 1 : 0; }
