#pragma once
// The per-instance arrays the engine fills itself for every instance of an instanced
// draw, as shaders declare them inside their instancing constant buffers. Consecutive
// entries form groups (sprite 2-3, first-order probes 4-6, second-order probes 7-10,
// lightmaps 12-13, object matrices 14-15) that may be written as one block when they lie
// back to back in one buffer.

#include <cstdint>

inline constexpr int kBuiltinInstancedArrayCount = 16;
inline constexpr uint8_t kNotBuiltinInstancedArray = 255;

enum BuiltinInstancedArrayIndex : int
{
    kInstancedRenderingLayer = 0,
    kInstancedLODFade = 1,
    kInstancedSpriteFlip = 2,
    kInstancedSpriteColor = 3,
    kInstancedSHAr = 4,
    kInstancedSHBr = 7,
    kInstancedSHC = 10,
    kInstancedProbesOcclusion = 11,
    kInstancedLightmapST = 12,
    kInstancedDynamicLightmapST = 13,
    kInstancedObjectToWorld = 14,
    kInstancedWorldToObject = 15,
};

struct BuiltinInstancedArray
{
    const char* singleName;  // the property the value is known by
    const char* arrayName;   // the name shaders declare the array by
    uint8_t components;
    uint8_t groupSize;       // n >= 2 on the first entry of a group of n, else 0
    const char* typeName;
};

const BuiltinInstancedArray& GetBuiltinInstancedArray(int index);
// The table index of a shader array name; -1 for any other name.
int FindBuiltinInstancedArray(const char* arrayName);
