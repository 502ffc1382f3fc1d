/*
 * Checks the trail module's defaults, its stored record, and the recording and expiry of points.
 * TrailParticles supplies particles with known ages and seeds and reads their rings back in order,
 * while TrailStep runs one recording step over all of them. ReadTrail sends a module through a
 * byte stream into another one, which shows the clamping and the needsClear flag. Several tests
 * set trailClock or append points by hand, so that a step meets exact times.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/ParticleSystem/ParticleSystemParticles.h"
#include "Runtime/ParticleSystem/ParticleSystemReadOnlyState.h"
#include "Runtime/ParticleSystem/ParticleSystemState.h"
#include "Runtime/ParticleSystem/TrailModule.h"
#include "Runtime/Serialization/FieldTransfer.h"

namespace
{
// Particles with a trail history of ring size 4, alive at age 10 % with a start lifetime
// of 1 s, all at the origin.
class TrailParticles
{
public:
    explicit TrailParticles(size_t count) : m_Particles(ParticleSystemParticles::Create())
    {
        m_Particles->Resize(count);
        m_Particles->AddTrailHistory(4);
        for (size_t i = 0; i < count; ++i)
        {
            for (int axis = 0; axis < 3; ++axis)
                m_Particles->position[axis][i] = 0.0f;
            m_Particles->startSize[0][i] = 1.0f;
            m_Particles->lifetimePercentage[i] = 10.0f;
            m_Particles->inverseStartLifetime[i] = 1.0f;
            // Fixed seeds keep the random draws the same on every run, and each particle has its
            // own.
            m_Particles->randomSeed[i] = 31u + static_cast<uint32_t>(i);
        }
        m_Particles->ClearTrail(0, count);
    }
    ~TrailParticles() { m_Particles->Release(); }
    ParticleSystemParticles& operator*() { return *m_Particles; }
    ParticleSystemParticles* operator->() { return m_Particles; }
    void MoveX(size_t i, float x) { m_Particles->position[0][i] = x; }
    // Goes from the oldest point to the newest, wrapping at the ring's end, so the result does not
    // depend on the slot where the trail starts.
    std::vector<float> Times(size_t i) const
    {
        std::vector<float> times;
        const uint32_t ring = m_Particles->GetTrailRingCapacity();
        for (uint32_t k = 0; k < m_Particles->trailCount[i]; ++k)
            times.push_back(m_Particles->GetTrailPoints(i)[(m_Particles->trailStart[i] + k) % ring].w);
        return times;
    }
    std::vector<float> Xs(size_t i) const
    {
        std::vector<float> xs;
        const uint32_t ring = m_Particles->GetTrailRingCapacity();
        for (uint32_t k = 0; k < m_Particles->trailCount[i]; ++k)
            xs.push_back(m_Particles->GetTrailPoints(i)[(m_Particles->trailStart[i] + k) % ring].x);
        return xs;
    }

private:
    ParticleSystemParticles* m_Particles;
};

// Keeps header and state between steps, so a test can change the simulation space or the transform
// and record again with the same particles.
struct TrailStep
{
    ParticleSystemReadOnlyState header;
    ParticleSystemState state;
    void Record(TrailModule& module, ParticleSystemParticles& particles, float dt)
    {
        const ParticleStepContext context{header, state, particles};
        module.RecordPoints(context, 0, particles.GetCount(), dt);
    }
};

TrailModule PerParticleTrail()
{
    TrailModule module;
    module.enabled = true;
    // Any movement then records a point. The other defaults matter too: a ratio of 1 lets every
    // particle record, and a lifetime share of 1 with the 1 s start lifetime makes points last 1
    // s.
    module.minVertexDistance = 0.0f;
    return module;
}

// The second module is taken by value with its earlier state, since that state decides whether the
// read raises needsClear. The source cannot be const: writing runs the same TransferFields, which
// clamps the members in place.
TrailModule ReadTrail(TrailModule& source, TrailModule read)
{
    StreamWriteTransfer writer;
    StreamWriteFields out(writer);
    source.TransferFields(out);
    const dynamic_array<uint8_t> bytes(writer.GetData().begin(), writer.GetData().end());
    StreamReadTransfer reader(bytes.data(), bytes.size());
    StreamReadFields in(reader);
    read.TransferFields(in);
    EXPECT_FALSE(reader.HasFailed());
    // The read must use up exactly the bytes that were written; a field handled on one side only
    // would show up here.
    EXPECT_EQ(reader.GetPosition(), bytes.size());
    return read;
}
} // namespace

TEST(TrailModule, ResetRestoresTheDefaultsAndTheClock)
{
    TrailModule module;
    module.enabled = true;
    module.mode = TrailModule::kModeRibbon;
    module.ratio = 0.3f;
    module.ribbonCount = 6;
    // The flag and the clock are run-time state outside the stored record, so only Reset brings
    // them back to their defaults.
    module.needsClear = true;
    module.trailClock = 12.0f;
    module.lifetime.Reset(kMMCScalar, 0.5f);
    module.Reset();
    EXPECT_FALSE(module.enabled);
    EXPECT_EQ(module.mode, TrailModule::kModePerParticle);
    EXPECT_EQ(module.ratio, 1.0f);
    EXPECT_EQ(module.lifetime.GetScalar(), 1.0f);
    EXPECT_EQ(module.minVertexDistance, 0.2f);
    EXPECT_EQ(module.ribbonCount, 1);
    EXPECT_EQ(module.shadowBias, 0.5f);
    EXPECT_TRUE(module.dieWithParticles);
    EXPECT_TRUE(module.sizeAffectsWidth);
    EXPECT_TRUE(module.inheritParticleColor);
    EXPECT_FALSE(module.worldSpace);
    EXPECT_EQ(module.widthOverTrail.GetScalar(), 1.0f);
    EXPECT_EQ(module.colorOverTrail.GetState(), kMMGColor);
    EXPECT_FALSE(module.needsClear);
    EXPECT_EQ(module.trailClock, 0.0f);
}

TEST(TrailModule, TheRecordClampsItsFieldsAndAChangedModeOrSpaceClearsThePoints)
{
    TrailModule source;
    // TransferFields writes the mode before clamping it, so the 5 reaches the stream and the
    // reader's own clamp is what gets tested.
    source.mode = 5;
    source.ratio = 2.0f;
    source.lifetime.Reset(kMMCScalar, 3.0f);
    source.minVertexDistance = -1.0f;
    source.textureMode = -2;
    source.ribbonCount = 0;
    source.shadowBias = -0.5f;
    source.widthOverTrail.Reset(kMMCScalar, -4.0f);
    source.sizeAffectsLifetime = true;
    const TrailModule read = ReadTrail(source, TrailModule());
    EXPECT_EQ(read.mode, 1);
    EXPECT_TRUE(read.needsClear); // the reader's mode was 0
    EXPECT_EQ(read.ratio, 1.0f);
    EXPECT_EQ(read.lifetime.GetScalar(), 1.0f);
    EXPECT_EQ(read.minVertexDistance, 0.0f);
    EXPECT_EQ(read.textureMode, 0);
    EXPECT_EQ(read.ribbonCount, 1);
    EXPECT_EQ(read.shadowBias, 0.0f);
    EXPECT_EQ(read.widthOverTrail.GetScalar(), 0.0f);
    EXPECT_TRUE(read.sizeAffectsLifetime);

    // The same mode and space keep the points; a changed space drops them.
    TrailModule same;
    same.mode = 1;
    // The reader is a copy that is already in ribbon mode, so the read changes nothing.
    EXPECT_FALSE(ReadTrail(same, same).needsClear);
    TrailModule world;
    world.worldSpace = true;
    EXPECT_TRUE(ReadTrail(world, TrailModule()).needsClear);
}

TEST(TrailModule, LifetimeIsAShareOfTheStartLifetimeScaledBySize)
{
    TrailParticles p(1);
    TrailModule module = PerParticleTrail();
    module.lifetime.Reset(kMMCScalar, 0.5f);
    // An inverse of 0.25 is a start lifetime of 4 s, and half of it is 2 s.
    p->inverseStartLifetime[0] = 0.25f;
    EXPECT_FLOAT_EQ(module.EvaluateTrailLifetime(*p, 0, p->startSize), 2.0f);

    module.sizeAffectsLifetime = true;
    p->inverseStartLifetime[0] = 1.0f;
    // Comes before the y and z sizes are written and makes the largest axis count: 0.5 of 1 s
    // times size 2 gives 1 s.
    p->Add3DSize();
    p->startSize[0][0] = 0.5f;
    p->startSize[1][0] = 2.0f;
    p->startSize[2][0] = 1.0f;
    EXPECT_FLOAT_EQ(module.EvaluateTrailLifetime(*p, 0, p->startSize), 1.0f);
}

TEST(TrailModule, OldestPointsExpireOnlyOnceTheNextHasExpired)
{
    TrailParticles p(1);
    TrailModule module = PerParticleTrail();
    module.ratio = 0.0f; // records nothing; expiry goes on
    for (float time : {1.0f, 1.5f, 2.0f})
        p->AppendTrailPoint(0, ParticleTrailPoint{time, 0, 0, time});
    struct Case
    {
        float clock;
        std::vector<float> kept;
    };
    // Points last 1 s. The point at 1.0 waits for the one at 1.5, which expires past 2.5, so a
    // clock of exactly 2.5 still keeps all three. Past 3.0 the point at 2.0 has expired, and the
    // last two go in the same step.
    const Case cases[] = {
        {2.2f, {1.0f, 1.5f, 2.0f}}, {2.5f, {1.0f, 1.5f, 2.0f}}, {2.6f, {1.5f, 2.0f}}, {2.9f, {1.5f, 2.0f}},
        {3.0f, {1.5f, 2.0f}},       {3.05f, {}},
    };
    TrailStep step;
    for (const Case& c : cases)
    {
        // With a dt of 0 the step sees exactly this clock. The cases share one trail, so their
        // clocks have to rise: dropped points do not come back.
        module.trailClock = c.clock;
        step.Record(module, *p, 0.0f);
        EXPECT_EQ(p.Times(0), c.kept) << "clock " << c.clock;
    }
    // A single point goes once it has expired itself.
    p->AppendTrailPoint(0, ParticleTrailPoint{0, 0, 0, 3.0f});
    // Exactly 1 s after the stamp of 3.0 the point stays; 0.01 s more removes it.
    module.trailClock = 4.0f;
    step.Record(module, *p, 0.0f);
    EXPECT_EQ(p.Times(0), (std::vector<float>{3.0f}));
    step.Record(module, *p, 0.01f);
    EXPECT_TRUE(p.Times(0).empty());
}

TEST(TrailModule, RecordingNeedsDistanceAndALiveParticleAndGrowsTheRing)
{
    TrailParticles p(3);
    TrailModule module = PerParticleTrail();
    TrailStep step;
    p->lifetimePercentage[2] = 100.0f; // dead, kept for its trail
    // Gives particles 0 and 1 their first point at x = 0. All steps of this test add up to 0.6 s,
    // below the 1 s lifetime, so no point expires and the counts show recording alone.
    step.Record(module, *p, 0.1f);
    // Particle 1 never moves: its first point only.
    for (int k = 1; k <= 4; ++k)
    {
        p.MoveX(0, float(k));
        p.MoveX(2, float(k));
        step.Record(module, *p, 0.1f);
    }
    // The fifth point doubled every ring and kept the points in order.
    EXPECT_EQ(p.Xs(0), (std::vector<float>{0, 1, 2, 3, 4}));
    // Points 0 to 3 fill the ring of 4; the point at x = 4 finds it full and doubles it.
    EXPECT_EQ(p->GetTrailRingCapacity(), 8u);
    EXPECT_EQ(p.Xs(1), (std::vector<float>{0}));
    EXPECT_TRUE(p.Xs(2).empty());
    // Without movement nothing is added, even with a minimum distance of 0.
    step.Record(module, *p, 0.1f);
    EXPECT_EQ(p.Xs(0).size(), 5u);

    // Closer than the minimum distance adds nothing.
    module.minVertexDistance = 0.5f;
    // The newest point is at 4, so 4.5 is exactly the minimum distance away and is not recorded,
    // while 4.6 is.
    p.MoveX(0, 4.5f);
    step.Record(module, *p, 0.0f);
    EXPECT_EQ(p.Xs(0).size(), 5u);
    p.MoveX(0, 4.6f);
    step.Record(module, *p, 0.0f);
    EXPECT_EQ(p.Xs(0).size(), 6u);
}

TEST(TrailModule, WorldSpacePointsOfALocalSystemAndAPendingClear)
{
    TrailParticles p(1);
    TrailModule module = PerParticleTrail();
    module.worldSpace = true;
    TrailStep step;
    step.header.moveWithTransform = 0;
    // The shift by 10 along x makes the local position 1 a recorded 11, so a missing transform
    // would show at once.
    step.state.transform.localToWorld.SetTranslate(Vector3f(10.0f, 0.0f, 0.0f));
    p.MoveX(0, 1.0f);
    step.Record(module, *p, 0.1f);
    EXPECT_EQ(p.Xs(0), (std::vector<float>{11.0f}));
    // A system that simulates in world space records its positions as they are.
    step.header.moveWithTransform = kSimulationSpaceWorld;
    p.MoveX(0, 2.0f);
    step.Record(module, *p, 0.1f);
    EXPECT_EQ(p.Xs(0), (std::vector<float>{11.0f, 2.0f}));

    module.needsClear = true;
    p.MoveX(0, 3.0f);
    // The clear runs before the append in the same step, so the new point at 3 is the only one
    // left.
    step.Record(module, *p, 0.1f);
    EXPECT_FALSE(module.needsClear);
    EXPECT_EQ(p.Xs(0), (std::vector<float>{3.0f}));
}

TEST(TrailModule, ALargeClockIsRebasedWithThePointsKeepingTheirAges)
{
    TrailParticles p(2);
    TrailModule module = PerParticleTrail();
    module.ratio = 0.0f;
    p->AppendTrailPoint(0, ParticleTrailPoint{0, 0, 0, 4095.5f});
    p->AppendTrailPoint(0, ParticleTrailPoint{1, 0, 0, 4095.75f});
    p->AppendTrailPoint(1, ParticleTrailPoint{0, 0, 0, 4095.5f});
    // The step brings the clock to 4096.25, past the limit of 4096. The stamps are multiples of a
    // quarter, which a float holds exactly, so the results can be compared for equality.
    module.trailClock = 4095.75f;
    TrailStep step;
    step.Record(module, *p, 0.5f);
    EXPECT_EQ(module.trailClock, 0.0f);
    EXPECT_EQ(p.Times(0), (std::vector<float>{-0.75f, -0.5f}));
    EXPECT_EQ(p.Times(1), (std::vector<float>{-0.75f}));
    // Expiry goes on in the rebased times: the lifetime is 1 s.
    step.Record(module, *p, 0.3f);
    // The clock is now 0.3. Particle 0 waits for its second point, which lasts until -0.5 + 1 =
    // 0.5, whereas the lone point of particle 1 ended at 0.25.
    EXPECT_EQ(p.Times(0), (std::vector<float>{-0.75f, -0.5f}));
    EXPECT_TRUE(p.Times(1).empty());
}

TEST(TrailModule, RingsStopGrowingAtTheirBoundAndDropTheOldestPoint)
{
    TrailParticles particles(1);
    const uint32_t limit = ParticleSystemParticles::kMaxTrailRingCapacity;
    particles->AddTrailHistory(limit);
    ASSERT_FALSE(particles->CanGrowTrailRings());
    TrailModule module = PerParticleTrail();
    TrailStep step;
    // Records one point more than the ring holds. The dt of 0 keeps the clock still, so a point
    // can only be lost for lack of room.
    for (uint32_t k = 0; k <= limit; ++k)
    {
        particles.MoveX(0, float(k));
        step.Record(module, *particles, 0.0f);
    }
    EXPECT_EQ(particles->GetTrailRingCapacity(), limit);
    const std::vector<float> xs = particles.Xs(0);
    ASSERT_EQ(xs.size(), size_t(limit));
    EXPECT_EQ(xs.front(), 1.0f) << "the first point made room";
    EXPECT_EQ(xs.back(), float(limit));
}
