/*
 * Lays the listed custom streams one after another into per-particle records and fills in the
 * values that depend on the particle alone. The layout is fixed once, stream by stream, and then
 * repeated for the particles at a distance of the stride, so a slot address in the table is that
 * of particle 0. Streams whose data arrays are absent store zeros, which keeps the layout
 * independent of the modules in use. Animation values come from the scratch frames, so those must
 * be computed and limited before the records are built.
 */
#include "Runtime/ParticleSystem/ParticleSystemGeometryJob/ParticleCustomStreamRecords.h"

#include <cmath>
#include <cstring>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/ParticleSystem/ParticleSystemGeometryJob/ParticleGeometryParameters.h"
#include "Runtime/ParticleSystem/ParticleSystemParticles.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// Goes through memcpy because the record memory is raw bytes, whose address need not suit a float.
void StoreFloat(uint8_t* slot, size_t component, float value) { std::memcpy(slot + component * 4, &value, 4); }

// Sizes of the drawn particle: the current sizes when present, else the start sizes.
float SizeOf(const ParticleSystemParticles& particles, int axis, size_t i)
{
    const bool current = particles.Has(ParticleSystemParticles::kCurrentSize);
    const ParticleFloatArray* sizes = current ? particles.size : particles.startSize;
    // Without 3D sizes the y and z axes read the x array, so a uniform particle of size 2 stores
    // 2, 2, 2.
    if (axis != 0 && !particles.Uses3DSize())
        axis = 0;
    return sizes[axis][i];
}
} // namespace

// Only the sum of seed and k enters, so seed 7 with component 1 gives the same value as seed 8
// with component 0.
float ParticleStreamRandom(uint32_t seed, uint32_t k)
{
    const uint32_t x = seed + 1068538453u + k;
    const uint32_t w = x * 1790253981u + 1900727103u;
    const uint32_t t = x ^ (x << 11);
    // The 23 low bits convert to float without rounding; the factor then scales them down by about
    // 2^23.
    const uint32_t r = ((w ^ (w >> 19)) ^ (t ^ (t >> 8))) & 0x7FFFFFu;
    return float(r) * 1.1920930e-07f;
}

// The stride must cover the bytes of the listed streams that take room, or neighbouring records
// overlap. With no particles the slots are still laid out.
void BuildCustomStreamRecords(const uint8_t* streams, uint8_t* records, uint32_t stride, bool rotation3D, const ParticleGeometryParameters& parameters,
                              const ParticleSystemParticles& particles, const ParticleGeometryScratch& scratch, ParticleStreamTable& table,
                              bool instanced)
{
    table = ParticleStreamTable();
    table.records = records;
    const size_t n = particles.GetCount();
    uint32_t offset = 0;
    for (int listed = 0; listed < kParticleStreamCount; ++listed)
    {
        const uint32_t id = streams[listed];
        if (id == kParticleStreamEnd)
            break;
        // Must come before the id is used as an index into the slots. A rejected id takes no room.
        if (id > kParticleStreamEnd)
        {
            ErrorString(FormatString("Unexpected Particle System vertex stream (%d)", int(id)).c_str());
            continue;
        }
        // Leaves before the offset moves: with position, colour and SizeX listed, SizeX still
        // starts at byte 0 of the record.
        if (id <= kParticleStreamColor || (instanced && id >= kParticleStreamUV && id <= kParticleStreamUV4))
        {
            table.slots[id] = records;
            continue;
        }
        uint8_t* slot = records + offset;
        // For a stream listed twice the table keeps the later slot, though both take room.
        table.slots[id] = slot;
        offset += GetParticleStreamBytes(id);
        const uint32_t components = GetParticleStreamComponents(id);
        for (size_t i = 0; i < n; ++i)
        {
            uint8_t* out = slot + size_t(stride) * i;
            switch (id)
            {
                case kParticleStreamAnimBlend:
                case kParticleStreamAnimFrame:
                {
                    // A frame position of 0.34375 on a sheet of 8 frames gives 2.75: AnimFrame
                    // stores 2.75 and AnimBlend its fraction, 0.75.
                    const float f = scratch.frames != nullptr ? scratch.frames[i] * parameters.frameCount : 0.0f;
                    StoreFloat(out, 0, id == kParticleStreamAnimFrame ? f : f - std::trunc(f));
                    break;
                }
                case kParticleStreamSizeX:
                case kParticleStreamSizeXY:
                case kParticleStreamSizeXYZ:
                    for (uint32_t c = 0; c < components; ++c)
                        StoreFloat(out, c, SizeOf(particles, int(c), i));
                    break;
                case kParticleStreamRotation:
                    StoreFloat(out, 0, particles.rotation[2][i]);
                    break;
                case kParticleStreamRotation3D:
                {
                    // The x and y angles are read only when both the caller and the particles use
                    // 3D rotation; z is stored either way.
                    const bool all = rotation3D && particles.Uses3DRotation();
                    StoreFloat(out, 0, all ? particles.rotation[0][i] : 0.0f);
                    StoreFloat(out, 1, all ? particles.rotation[1][i] : 0.0f);
                    StoreFloat(out, 2, particles.rotation[2][i]);
                    break;
                }
                case kParticleStreamRotationSpeed:
                {
                    const bool present = particles.Has(ParticleSystemParticles::kAngularVelocity);
                    StoreFloat(out, 0, present ? particles.angularVelocity[2][i] : 0.0f);
                    break;
                }
                case kParticleStreamRotationSpeed3D:
                {
                    const bool present = particles.Has(ParticleSystemParticles::kAngularVelocity);
                    const bool all = present && particles.Uses3DRotation();
                    StoreFloat(out, 0, all ? particles.angularVelocity[0][i] : 0.0f);
                    StoreFloat(out, 1, all ? particles.angularVelocity[1][i] : 0.0f);
                    StoreFloat(out, 2, present ? particles.angularVelocity[2][i] : 0.0f);
                    break;
                }
                case kParticleStreamAgePercent:
                    // Turns a percentage into a fraction: 50 becomes 0.5.
                    StoreFloat(out, 0, particles.lifetimePercentage[i] * 0.01f);
                    break;
                case kParticleStreamInvStartLifetime:
                    StoreFloat(out, 0, particles.inverseStartLifetime[i]);
                    break;
                default:
                    // The range tests here and below rely on the numeric order of the stream ids:
                    // stable random, varying random, custom data, noise.
                    if (id >= kParticleStreamStableRandomX && id < kParticleStreamCustom1X)
                    {
                        uint32_t seed = particles.randomSeed[i];
                        if (id >= kParticleStreamVaryingRandomX)
                            seed += uint32_t(int32_t(particles.lifetimePercentage[i] * 100000.0f));
                        for (uint32_t c = 0; c < components; ++c)
                            StoreFloat(out, c, ParticleStreamRandom(seed, c));
                    }
                    else if (id >= kParticleStreamCustom1X && id < kParticleStreamNoiseSumX)
                    {
                        const int set = id >= kParticleStreamCustom2X ? 1 : 0;
                        const bool present = particles.Has(set == 0 ? ParticleSystemParticles::kCustomData0 : ParticleSystemParticles::kCustomData1);
                        for (uint32_t c = 0; c < components; ++c)
                            StoreFloat(out, c, present ? particles.customData[set][c][i] : 0.0f);
                    }
                    else if (id >= kParticleStreamNoiseSumX)
                    {
                        const int set = id >= kParticleStreamNoiseImpulseX ? 1 : 0;
                        const bool present = particles.Has(set == 0 ? ParticleSystemParticles::kNoise0 : ParticleSystemParticles::kNoise1);
                        for (uint32_t c = 0; c < components; ++c)
                            StoreFloat(out, c, present ? particles.noise[set][c][i] : 0.0f);
                    }
                    // UV, Center, VertexID, Velocity and Speed are written by the geometry.
                    break;
            }
        }
    }
}
