/*
 * Seeds the xorshift generator, shapes its draws into floats, ranges and points in a sphere, and
 * steps a four-lane form of it. A 32-bit seed is stretched into the four state words by a fixed
 * chain, while GenerateSeed128 supplies a whole state from the system or, failing that, from a
 * hash. The scripting generator sits behind a static pointer, created by the static initialisation
 * list or on first use. That pointer and the states are plain data without locks; the seed counter
 * is atomic.
 */
#include "Runtime/Math/Random.h"

#include <sys/time.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstring>

#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Utilities/RandomBytes.h"
#include "Runtime/Utilities/SpookyHash.h"
#include "Runtime/Utilities/StaticInit.h"

namespace
{
constexpr uint32_t kSeedMultiplier = 1812433253u;
constexpr uint32_t kGeneratorSpacing = 367u;
// Identifies this engine release in fallback seeds.
constexpr char kEngineReleaseText[] = "nuvro-engine-2026.1.0-r1";
// FoldText hashes the text without its terminating zero. A text of another length stops the build
// until this number changes too.
static_assert(sizeof(kEngineReleaseText) - 1 == 24);

std::atomic<int32_t> s_SeedCounter{0};
DeviceIdentifierSource s_DeviceIdentifierSource = nullptr;
RandomGenerator* s_ScriptingRandom = nullptr;

float Bits(uint32_t bits)
{
    // Copying the bytes keeps to the aliasing rules that a pointer cast would break.
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

uint64_t FoldText(const char* text, size_t length)
{
    // Both words go in as the hash seeds and come out as its two halves, so they must be set
    // beforehand.
    uint64_t h1 = 0, h2 = 0;
    SpookyHash::Hash128(text, length, &h1, &h2);
    return h1 ^ h2;
}
}

void RandomGenerator::SetSeed(uint32_t seed)
{
    m_State.x = seed;
    // Arithmetic wraps modulo 2^32. If x is 0 then y is 1, so no seed reaches the all-zero state,
    // from which xorshift would return 0 forever.
    m_State.y = kSeedMultiplier * m_State.x + 1u;
    m_State.z = kSeedMultiplier * m_State.y + 1u;
    m_State.w = kSeedMultiplier * m_State.z + 1u;
}

float RandomGenerator::GetFloat()
{
    // 0x34000001 is the float nearest to 1 / 8388607, so a draw of 0x7FFFFF gives exactly 1.
    static const float kScale = Bits(0x34000001u);
    // 23 bits convert to float without rounding.
    return static_cast<float>(Get() & 0x7FFFFFu) * kScale;
}

float RandomGenerator::Range(float a, float b)
{
    float f = GetFloat();
    // The draw weights a, not b: 0.25 on (2, 4) gives 0.5 + 3 = 3.5. Swapping the weights would
    // alter replayed values.
    return f * a + (1.0f - f) * b;
}

Vector3f RandomGenerator::InsideUnitSphere()
{
    // Separate statements fix the draw order: height, angle, radius. Draws placed in one argument
    // list would have no fixed order.
    float u1 = GetFloat();
    float u2 = GetFloat();
    float u3 = GetFloat();
    float z = 1.0f - 2.0f * u1;
    float phi = u2 * 0.0f + (1.0f - u2) * 6.2831855f;
    // Volume grows with the cube of the radius, so the cube root spreads points evenly instead of
    // crowding the centre: 0.125 becomes 0.5.
    float r = std::pow(u3, 0.33333334f);
    float s = std::sqrt(1.0f - z * z);
    return Vector3f(s * std::cos(phi) * r, s * std::sin(phi) * r, z * r);
}

void RandomGenerator4::SetSeed(uint32_t seed)
{
    for (uint32_t k = 0; k < 4; ++k)
    {
        // The sum wraps modulo 2^32, so seeds near the top are valid. Seed 42 gives lanes 42, 409,
        // 776 and 1143.
        RandomGenerator::State s = RandomGenerator(seed + kGeneratorSpacing * k).GetState();
        m_Words[k] = s.x;
        m_Words[4 + k] = s.y;
        m_Words[8 + k] = s.z;
        m_Words[12 + k] = s.w;
    }
}

void RandomGenerator4::SetSameSeed(uint32_t seed)
{
    const RandomGenerator::State s = RandomGenerator(seed).GetState();
    for (uint32_t k = 0; k < 4; ++k)
    {
        m_Words[k] = s.x;
        m_Words[4 + k] = s.y;
        m_Words[8 + k] = s.z;
        m_Words[12 + k] = s.w;
    }
}

void RandomGenerator4::Get(uint32_t out[4])
{
    for (int k = 0; k < 4; ++k)
    {
        // The same step as RandomGenerator::Get, and the two must stay in agreement. t is taken
        // before the x word is overwritten, and the old w is moved to z before the new one
        // replaces it.
        uint32_t t = m_Words[k] ^ (m_Words[k] << 11);
        m_Words[k] = m_Words[4 + k];
        m_Words[4 + k] = m_Words[8 + k];
        m_Words[8 + k] = m_Words[12 + k];
        uint32_t w = m_Words[12 + k];
        m_Words[12 + k] = w ^ (w >> 19) ^ t ^ (t >> 8);
        out[k] = m_Words[12 + k];
    }
}

void SetSeedDeviceIdentifierSource(DeviceIdentifierSource source)
{
    // The function is called whenever a fallback seed is gathered, so it must stay callable until
    // replaced.
    s_DeviceIdentifierSource = source;
}

void GenerateSeed128(uint8_t out[16])
{
    if (ReadSystemRandomBytes(out, 16))
        return;

    // Six 64-bit words leave no padding, so the hash reads only bytes written below.
    uint64_t record[6];
    timeval now;
    gettimeofday(&now, nullptr);
    // 100-nanosecond ticks since 1 January of year 1.
    record[0] = static_cast<uint64_t>(now.tv_sec) * 10000000ull + static_cast<uint64_t>(now.tv_usec) * 10ull + 621355968000000000ull;
    timespec steady;
    clock_gettime(CLOCK_MONOTONIC, &steady);
    // The monotonic clock is unaffected by changes to the wall clock.
    record[1] = static_cast<uint64_t>(steady.tv_sec) * 1000000000ull + static_cast<uint64_t>(steady.tv_nsec);
    record[2] = FoldText(kEngineReleaseText, sizeof(kEngineReleaseText) - 1);
    // Two seeds gathered within one clock tick still differ.
    record[3] = static_cast<uint64_t>(static_cast<int64_t>(s_SeedCounter.fetch_add(1) + 1));
    record[4] = static_cast<uint64_t>(static_cast<int64_t>(getpid()));
    const char* identifier = s_DeviceIdentifierSource != nullptr ? s_DeviceIdentifierSource() : nullptr;
    if (identifier == nullptr)
        identifier = "";
    record[5] = FoldText(identifier, std::strlen(identifier));

    uint64_t h1 = 0, h2 = 0;
    SpookyHash::Hash128(record, sizeof(record), &h1, &h2);
    std::memcpy(out, &h1, 8);
    std::memcpy(out + 8, &h2, 8);
}

void InitializeModuleRandom(RandomGenerator& generator)
{
    generator.SetSeed(0);
    uint8_t seed[16];
    GenerateSeed128(seed);
    RandomGenerator::State state;
    // The seed bytes fill x first and cover the whole state, so nothing of SetSeed(0) remains.
    std::memcpy(&state, seed, sizeof(state));
    generator.SetState(state);
}

void InitializeScriptingRandom()
{
    // A second call must neither leak the generator nor reseed it in mid-sequence.
    if (s_ScriptingRandom != nullptr)
        return;
    s_ScriptingRandom = NuvroNew<RandomGenerator>(kMemUtility);
    InitializeModuleRandom(*s_ScriptingRandom);
}

void CleanupScriptingRandom()
{
    NuvroDelete(s_ScriptingRandom, kMemUtility);
    // Null lets the next GetScriptingRandom create a new generator. References handed out earlier
    // are dangling from here on.
    s_ScriptingRandom = nullptr;
}

namespace
{
// Created before any script runs and freed at shutdown.
StaticInitRegistration s_ScriptingRandomInit([](void*) { InitializeScriptingRandom(); }, [](void*) { CleanupScriptingRandom(); }, 0);
}

RandomGenerator& GetScriptingRandom()
{
    // Tools and tests that do not run the static initialisers get the generator on first use.
    if (s_ScriptingRandom == nullptr)
        InitializeScriptingRandom();
    return *s_ScriptingRandom;
}
