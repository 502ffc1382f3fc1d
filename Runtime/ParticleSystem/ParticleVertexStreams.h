#pragma once
// The vertex layout a particle renderer draws with, built from a list of stream ids.
// Position, normal, tangent and colour are fixed channels; every other stream is custom
// and is packed into texture-coordinate channels behind them. Each vertex is the fixed
// part followed by the particle's custom record (the custom streams in list order).
//
// Ids: 0 Position, 1 Normal, 2 Tangent, 3 Color, 4-7 UV..UV4, 8 AnimBlend, 9 AnimFrame,
// 10 Center, 11 VertexID, 12-14 SizeX..SizeXYZ, 15 Rotation, 16 Rotation3D,
// 17 RotationSpeed, 18 RotationSpeed3D, 19 Velocity, 20 Speed, 21 AgePercent,
// 22 InvStartLifetime, 23-26 StableRandomX..XYZW, 27-30 VaryingRandomX..XYZW,
// 31-34 Custom1X..XYZW, 35-38 Custom2X..XYZW, 39-41 NoiseSumX..XYZ,
// 42-44 NoiseImpulseX..XYZ; 45 ends a list.

#include <cstdint>

#include "Runtime/GfxDevice/VertexDeclaration.h"

enum ParticleVertexStream : uint8_t
{
    kParticleStreamPosition = 0,
    kParticleStreamNormal = 1,
    kParticleStreamTangent = 2,
    kParticleStreamColor = 3,
    kParticleStreamUV = 4,
    kParticleStreamUV2 = 5,
    kParticleStreamUV3 = 6,
    kParticleStreamUV4 = 7,
    kParticleStreamAnimBlend = 8,
    kParticleStreamAnimFrame = 9,
    kParticleStreamCenter = 10,
    kParticleStreamVertexID = 11,
    kParticleStreamSizeX = 12,
    kParticleStreamSizeXY = 13,
    kParticleStreamSizeXYZ = 14,
    kParticleStreamRotation = 15,
    kParticleStreamRotation3D = 16,
    kParticleStreamRotationSpeed = 17,
    kParticleStreamRotationSpeed3D = 18,
    kParticleStreamVelocity = 19,
    kParticleStreamSpeed = 20,
    kParticleStreamAgePercent = 21,
    kParticleStreamInvStartLifetime = 22,
    kParticleStreamStableRandomX = 23,
    kParticleStreamVaryingRandomX = 27,
    kParticleStreamCustom1X = 31,
    kParticleStreamCustom2X = 35,
    kParticleStreamNoiseSumX = 39,
    kParticleStreamNoiseImpulseX = 42,
    kParticleStreamEnd = 45,
};
inline constexpr int kParticleStreamCount = 45;
inline constexpr int kParticleStreamListBytes = 46;
inline constexpr uint32_t kParticleStreamLayoutSeed = 0x8F37154Bu;

// Bytes of a stream's values (0 for ids outside 0..44) and its component count.
uint32_t GetParticleStreamBytes(uint32_t id);
uint32_t GetParticleStreamComponents(uint32_t id);

// The effective layout of a renderer.
struct ParticleVertexLayout
{
    uint8_t streams[kParticleStreamListBytes] = {kParticleStreamEnd};
    uint16_t stride = 0;
    uint16_t customBytes = 0;
    uint16_t texCoordStreams = 0;
    bool usesNoiseSum = false;
    bool usesNoiseImpulse = false;
    VertexChannelsInfo channels;
    uint32_t hash = 0;
};

// What the layout is built from.
struct ParticleVertexLayoutInput
{
    const uint8_t* customStreams = nullptr; // ends with 45 or after 45 ids
    bool useCustomStreams = false;
    bool meshMode = false;
    bool instanced = false;
    // Mesh particles with the built-in list: the first cached mesh's channels.
    bool hasMesh = false;
    bool meshHasNormals = false;
    bool meshHasTangents = false;
    uint32_t meshTexCoordChannels = 0;
};

// Builds the effective list, stride, channels and hash. Unknown ids are logged once
// each time the layout is built ("Unexpected Particle System vertex stream (%d)") and
// skipped.
void BuildParticleVertexLayout(const ParticleVertexLayoutInput& input, ParticleVertexLayout& layout);
