/*
 * Checks the particle storage through its public arrays and calls: how capacity grows, which
 * optional arrays exist and what they start with, and how particles are copied, killed, padded and
 * trailed. The tests take storage from Create, size it with Resize, fill slots directly or through
 * CopyIn, run an operation and compare the slots afterwards. No state passes from one test to
 * another, as each makes its own storage. Plain equality serves for values that are copied or have
 * an exact binary form, and EXPECT_FLOAT_EQ for values that are recomputed or scaled.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <cstdint>

#include "Runtime/ParticleSystem/ParticleSystemParticles.h"

namespace
{
// Holds the reference that Create gives and returns it in the destructor, so the storage is also
// released when an ASSERT_ macro leaves the test early.
struct ParticlesHandle
{
    ParticleSystemParticles* p = ParticleSystemParticles::Create();
    ~ParticlesHandle() { p->Release(); }
    ParticleSystemParticles* operator->() { return p; }
};

// Derives every value from base, so a later check can tell which particle ended up in a slot: base
// 2 gives x position 2, y position 3, seed 1002 and start size 2.25. base must not be negative,
// because it is converted to an unsigned integer for the color and the seed.
void FillParticle(ParticleSystemParticles& p, size_t i, float base)
{
    for (int axis = 0; axis < 3; ++axis)
    {
        p.position[axis][i] = base + float(axis);
        p.velocity[axis][i] = base * 2.0f + float(axis);
        p.animatedVelocity[axis][i] = -base;
    }
    p.rotation[2][i] = base * 0.5f;
    p.startSize[0][i] = base + 0.25f;
    p.color[i] = 0x11223344u + uint32_t(base);
    p.randomSeed[i] = 1000u + uint32_t(base);
    p.lifetimePercentage[i] = base;
    p.inverseStartLifetime[i] = 0.5f;
}
}

TEST(ParticleSystemParticles, CapacityIsAMultipleOf32AndCountIsKept)
{
    ParticlesHandle p;
    EXPECT_EQ(p->GetCount(), 0u);
    p->Resize(5);
    EXPECT_EQ(p->GetCount(), 5u);
    EXPECT_EQ(p->GetCapacity(), 32u);
    // The arrays hold kBlockSlack entries beyond the capacity, so size() must not be taken for the
    // capacity.
    EXPECT_EQ(p->position[0].size(), 32u + ParticleSystemParticles::kBlockSlack);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p->position[0].data()) % 16, 0u);
    // One more than the 32 slots there are: rounding up to the next multiple of 32 gives 64, while
    // the count stays at 5.
    p->Reserve(33);
    EXPECT_EQ(p->GetCapacity(), 64u);
    EXPECT_EQ(p->GetCount(), 5u);
}

TEST(ParticleSystemParticles, OptionalArraysTakeTheirCreationValues)
{
    ParticlesHandle p;
    p->Resize(3);
    FillParticle(*p.p, 0, 4.0f);
    ScriptParticle out{};
    p->CopyOut(0, 1, &out);
    EXPECT_EQ(out.axisOfRotation, Vector3f(0, 0, 1)); // absent arrays read as the z axis
    EXPECT_EQ(out.inheritedVelocity, Vector3f(0, 0, 0));

    // The creation axis is y, while a missing array reads as z, so adding the array changes what
    // CopyOut reports for a particle whose axis was not written.
    p->AddAxisOfRotation();
    p->AddSpeedMultiplier();
    p->Reserve(100); // growth keeps the creation values in the new slots
    // Slots 0 and 2 hold live particles. Slot 90 lies past the count of 3 and past the first
    // capacity of 32, so it came into being with the growth.
    for (size_t i : {size_t(0), size_t(2), size_t(90)})
    {
        EXPECT_EQ(p->axisOfRotation[0][i], 0.0f);
        EXPECT_EQ(p->axisOfRotation[1][i], 1.0f);
        EXPECT_EQ(p->axisOfRotation[2][i], 0.0f);
        EXPECT_EQ(p->speedMultiplier[i], 1.0f);
    }
    p->CopyOut(0, 1, &out);
    EXPECT_EQ(out.axisOfRotation, Vector3f(0, 1, 0));
}

TEST(ParticleSystemParticles, Switching3DSizeOnCopiesXIntoYAndZ)
{
    ParticlesHandle p;
    p->Resize(4);
    p->AddCurrentSize();
    for (size_t i = 0; i < 4; ++i)
    {
        // The two sizes differ per particle and from each other: particle 2 has start size 3 and
        // current size 20, so a copy from the wrong array or slot shows.
        p->startSize[0][i] = float(i + 1);
        p->size[0][i] = float(i) * 10.0f;
    }
    ParticleArrayRequests requests;
    requests.sizeModule = true;
    requests.sizeSeparateAxes = true;
    p->ApplyArrayRequests(requests);
    ASSERT_TRUE(p->Uses3DSize());
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(p->startSize[1][i], float(i + 1));
        EXPECT_EQ(p->startSize[2][i], float(i + 1));
        EXPECT_EQ(p->size[2][i], float(i) * 10.0f);
    }
    // No request: the flag clears, the arrays stay.
    p->ApplyArrayRequests(ParticleArrayRequests());
    EXPECT_FALSE(p->Uses3DSize());
    EXPECT_EQ(p->startSize[1].size(), p->GetCapacity() + ParticleSystemParticles::kBlockSlack);
    ScriptParticle out{};
    // Writes to a y array that is no longer in use. With the flag clear, CopyOut has to repeat x
    // and give (1, 1, 1), not (1, 99, 1).
    p->startSize[1][0] = 99.0f;
    p->CopyOut(0, 1, &out);
    EXPECT_EQ(out.startSize, Vector3f(1, 1, 1));
    EXPECT_EQ(out.flags, 0u);
}

TEST(ParticleSystemParticles, ArrayRequestsAddWhatTheModulesNeed)
{
    ParticlesHandle p;
    p->Resize(1);
    // The requests are applied in one call, so the test fixes what the set adds as a whole and
    // does not tell which request brings kCurrentSize.
    ParticleArrayRequests requests;
    requests.rotationBySpeedModule = true;
    requests.noiseSizeAmount = true;
    requests.lightsModule = true;
    requests.customData[1] = true;
    requests.forced3DRotation = true;
    p->ApplyArrayRequests(requests);
    EXPECT_TRUE(p->Has(ParticleSystemParticles::kAngularVelocity));
    EXPECT_TRUE(p->Has(ParticleSystemParticles::kNoise1));
    EXPECT_FALSE(p->Has(ParticleSystemParticles::kNoise0));
    EXPECT_TRUE(p->Has(ParticleSystemParticles::kCurrentSize));
    EXPECT_TRUE(p->Has(ParticleSystemParticles::kLightsBits));
    EXPECT_TRUE(p->Has(ParticleSystemParticles::kCustomData1));
    EXPECT_TRUE(p->Uses3DRotation());
    EXPECT_EQ(p->angularVelocity[0].size(), p->GetCapacity() + ParticleSystemParticles::kBlockSlack);
}

TEST(ParticleSystemParticles, CopyInLifetimeTable)
{
    struct Case
    {
        float remaining, start, expectedPercentage;
    };
    // The percentage is the used share of the lifetime: 1.5 left of 2 gives (1 - 1.5 / 2) * 100 =
    // 25. With no time left the particle is dead; with time left, a start lifetime of zero or
    // infinity counts as just born.
    const Case cases[] = {
        {0.0f, 2.0f, kParticleDeadPercentage},
        {-1.0f, 2.0f, kParticleDeadPercentage},
        {1.0f, 0.0f, 0.0f},
        {1.0f, __builtin_inff(), 0.0f},
        {1.5f, 2.0f, 25.0f},
        {2.0f, 2.0f, 0.0f},
    };
    ParticlesHandle p;
    p->Resize(1);
    p->AddScriptMarkedBits();
    for (const Case& c : cases)
    {
        // Raised again for each case, because CopyIn has to clear it; set once, it would test the
        // first case alone.
        p->SetBit(p->scriptMarkedBits, 0, true);
        ScriptParticle in{};
        in.remainingLifetime = c.remaining;
        in.startLifetime = c.start;
        p->CopyIn(&in, 1, 0);
        EXPECT_EQ(p->lifetimePercentage[0], c.expectedPercentage) << c.remaining << " of " << c.start;
        // Holds for the edge rows too: a start of 0 gives infinity on both sides, an infinite
        // start gives 0.
        EXPECT_EQ(p->inverseStartLifetime[0], 1.0f / c.start);
        EXPECT_FALSE(p->GetBit(p->scriptMarkedBits, 0));
    }
    EXPECT_GT(kParticleDeadPercentage, 100.0f);
    // The dead mark is the next float above 100, so a particle at exactly 100 percent is still
    // told apart from a dead one.
    EXPECT_EQ(kParticleDeadPercentage, std::nextafter(100.0f, 200.0f));
}

TEST(ParticleSystemParticles, ScriptRecordsRoundTrip)
{
    ParticlesHandle p;
    p->Resize(2);
    p->AddIntegerArrays(2);
    p->AddAngularVelocity();
    p->AddInheritedVelocity();
    ParticleArrayRequests requests;
    requests.mainRotation3D = true;
    requests.rotationModule = true;
    requests.inheritVelocity = true;
    p->ApplyArrayRequests(requests);
    ScriptParticle in{};
    in.position = Vector3f(1, 2, 3);
    in.velocity = Vector3f(4, 5, 6);
    in.animatedVelocity = Vector3f(7, 8, 9);
    in.inheritedVelocity = Vector3f(-1, -2, -3);
    in.rotation = Vector3f(0.1f, 0.2f, 0.3f);
    in.angularVelocity = Vector3f(1.5f, 2.5f, 3.5f);
    in.startSize = Vector3f(2, 2, 2);
    in.color = 0xAABBCCDDu;
    in.randomSeed = 77;
    in.remainingLifetime = 3.0f;
    in.startLifetime = 4.0f;
    in.integers[0] = -5;
    in.integers[1] = 6;
    // The record goes from source index 0 to slot 1, so mixing up the two indices would show.
    p->CopyIn(&in, 1, 1);
    ScriptParticle out{};
    p->CopyOut(1, 1, &out);
    EXPECT_EQ(out.position, in.position);
    EXPECT_EQ(out.velocity, in.velocity);
    EXPECT_EQ(out.animatedVelocity, in.animatedVelocity);
    EXPECT_EQ(out.inheritedVelocity, in.inheritedVelocity);
    EXPECT_EQ(out.rotation, in.rotation);
    EXPECT_EQ(out.angularVelocity, in.angularVelocity);
    EXPECT_EQ(out.startSize, in.startSize);
    EXPECT_EQ(out.color, in.color);
    EXPECT_EQ(out.randomSeed, in.randomSeed);
    // The arrays keep a percentage and an inverse, not the time left: 3 of 4 is held as 25 and
    // 0.25, and 3 has to be computed back, hence the tolerant comparison.
    EXPECT_FLOAT_EQ(out.remainingLifetime, 3.0f);
    EXPECT_EQ(out.startLifetime, 4.0f);
    EXPECT_EQ(out.integers[0], -5);
    EXPECT_EQ(out.integers[1], 6);
    EXPECT_EQ(out.flags, ScriptParticle::kFlag3DRotation);
}

TEST(ParticleSystemParticles, KillMovesTheLastParticleIn)
{
    ParticlesHandle p;
    p->Resize(3);
    for (size_t i = 0; i < 3; ++i)
        FillParticle(*p.p, i, float(i));
    size_t count = 3;
    // KillParticle lowers the counter it is given. Slot 0 takes over particle 2, hence x 2 and
    // seed 1002.
    p->KillParticle(0, count);
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(p->position[0][0], 2.0f);
    EXPECT_EQ(p->randomSeed[0], 1002u);
    // Killing the last particle only decrements.
    p->KillParticle(1, count);
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(p->position[0][1], 1.0f);

    // The death handler sees the dying particle before the last one takes its place.
    std::vector<float> died;
    // The lambda captures nothing: the list travels as the context pointer and is cast back to the
    // same vector type, so it must outlive the kills.
    ParticleSystemParticles::DeathHandler handler{
        [](void* context, const ParticleSystemParticles& particles, size_t index) {
            static_cast<std::vector<float>*>(context)->push_back(particles.position[0][index]);
        },
        &died};
    p->Resize(3);
    for (size_t i = 0; i < 3; ++i)
        FillParticle(*p.p, i, float(10 + i));
    count = 3;
    // The first kill reports 10 and moves 12 into slot 0; slot 1 is then the last of two and
    // reports 11.
    p->KillParticle(0, count, &handler);
    p->KillParticle(1, count, &handler);
    EXPECT_EQ(died, std::vector<float>({10.0f, 11.0f}));
    EXPECT_EQ(p->position[0][0], 12.0f);
}

TEST(ParticleSystemParticles, TrailPointsSurviveGrowthInRingOrder)
{
    ParticlesHandle p;
    p->Resize(2);
    p->AddTrailHistory(4);
    EXPECT_EQ(p->trailHead[0], 3u); // an empty trail's head is the ring capacity - 1
    for (int k = 0; k < 6; ++k) // wraps: keeps points 2..5
        p->AppendTrailPoint(0, ParticleTrailPoint{float(k), 0, 0, 0});
    p->AppendTrailPoint(1, ParticleTrailPoint{42, 0, 0, 0});
    // Goes past the 32 slots, so the storage grows while the ring of particle 0 is wrapped.
    // Afterwards its points lie unwrapped from place 0 as 2, 3, 4, 5, with start 0 and head 3.
    p->Reserve(40);
    ASSERT_EQ(p->trailCount[0], 4u);
    EXPECT_EQ(p->trailStart[0], 0u);
    EXPECT_EQ(p->trailHead[0], 3u);
    for (int j = 0; j < 4; ++j)
        EXPECT_EQ(p->GetTrailPoints(0)[j].x, float(j + 2)) << j;
    EXPECT_EQ(p->GetTrailPoints(1)[0].x, 42.0f);
    EXPECT_EQ(p->trailHead[1], 0u);
    EXPECT_EQ(p->trailHead[39], 3u);

    // A larger ring keeps the order, newest last.
    p->AddTrailHistory(8);
    // The four points take places 0 to 3 of the eight, so this head stays 3, while an empty trail
    // now has head 7.
    EXPECT_EQ(p->trailHead[0], 3u);
    EXPECT_EQ(p->GetTrailPoints(0)[3].x, 5.0f);
    // New particles start with empty trails.
    p->Resize(3);
    EXPECT_EQ(p->trailCount[2], 0u);
    EXPECT_EQ(p->trailHead[2], 7u);
}

TEST(ParticleSystemParticles, PaddingCopiesTheLastParticle)
{
    ParticlesHandle p;
    p->Resize(5);
    for (size_t i = 0; i < 5; ++i)
        FillParticle(*p.p, i, float(i));
    // Five particles leave slots 5 to 7 of the second group of four unused. They take the values
    // of particle 4, with y 5 and size 4.25; slot 8 begins the next group and stays zero.
    p->PadLastGroup();
    for (size_t i = 5; i < 8; ++i)
    {
        EXPECT_EQ(p->position[1][i], 5.0f);
        EXPECT_EQ(p->lifetimePercentage[i], 4.0f);
        EXPECT_EQ(p->startSize[0][i], 4.25f);
    }
    EXPECT_EQ(p->position[0][8], 0.0f);
}

TEST(ParticleSystemParticles, SharedStorageLivesUntilTheLastRelease)
{
    // A raw pointer, because the test gives back both references itself and ParticlesHandle would
    // release once more.
    ParticleSystemParticles* p = ParticleSystemParticles::Create();
    p->Resize(10);
    p->AddReference();
    p->Release();
    EXPECT_EQ(p->GetCount(), 10u); // still alive
    p->Release();
}

TEST(ParticleSystemParticles, SubEmitterAccumulatorsStayWithTheirParticles)
{
    // Five particles carrying 0.1 .. 0.5 (and ten times that in the second array); what
    // each operation leaves in every slot of both arrays.
    struct Case
    {
        const char* what;
        std::vector<float> expected; // first array; the second holds ten times as much
    };
    // In the third case the first kill leaves 0.5, 0.2, 0.3, 0.4; killing slot 2 then moves 0.4
    // into it, and the three added particles start at zero.
    const Case cases[] = {
        {"kill the first", {0.5f, 0.2f, 0.3f, 0.4f}},
        {"kill the last", {0.1f, 0.2f, 0.3f, 0.4f}},
        {"kill two and add three", {0.5f, 0.2f, 0.4f, 0.0f, 0.0f, 0.0f}},
        {"grow the capacity", {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.0f}},
        {"pause and take part again", {0.0f, 0.0f, 0.0f, 0.0f, 0.0f}},
    };
    for (const Case& c : cases)
    {
        ParticlesHandle p;
        p->SetSubEmitterAccumulatorCount(2);
        p->Resize(5);
        for (size_t i = 0; i < 5; ++i)
        {
            FillParticle(*p.p, i, float(i));
            p->subEmitterAccumulators[0][i] = 0.1f * float(i + 1);
            p->subEmitterAccumulators[1][i] = 1.0f * float(i + 1);
        }
        size_t count = 5;
        const std::string what = c.what;
        if (what == "kill the first")
            p->KillParticle(0, count);
        else if (what == "kill the last")
            p->KillParticle(4, count);
        else if (what == "kill two and add three")
        {
            p->KillParticle(0, count);
            p->KillParticle(2, count);
        }
        // The kills lowered the local count; the storage has to learn of it before it grows, so
        // that slots 3 to 5 count as new in the third case.
        p->Resize(count);
        if (what == "kill two and add three")
            p->Resize(6);
        else if (what == "grow the capacity")
        {
            p->Reserve(100);
            p->Resize(6);
        }
        else if (what == "pause and take part again")
        {
            // A count of zero takes the arrays out of use and their values are lost, so asking for
            // two again starts from zeros.
            p->SetSubEmitterAccumulatorCount(0);
            EXPECT_FALSE(p->Has(ParticleSystemParticles::kSubEmitterAccumulators));
            p->SetSubEmitterAccumulatorCount(2);
        }
        ASSERT_EQ(p->GetCount(), c.expected.size()) << c.what;
        for (size_t i = 0; i < c.expected.size(); ++i)
        {
            EXPECT_FLOAT_EQ(p->subEmitterAccumulators[0][i], c.expected[i]) << c.what << " at " << i;
            EXPECT_FLOAT_EQ(p->subEmitterAccumulators[1][i], c.expected[i] * 10.0f) << c.what << " at " << i;
        }
    }
    // At most two arrays; none asked for, none take part.
    ParticlesHandle p;
    p->SetSubEmitterAccumulatorCount(5);
    EXPECT_EQ(p->GetSubEmitterAccumulatorCount(), 2);
    p->SetSubEmitterAccumulatorCount(1);
    EXPECT_EQ(p->GetSubEmitterAccumulatorCount(), 1);
    EXPECT_TRUE(p->Has(ParticleSystemParticles::kSubEmitterAccumulators));
}
