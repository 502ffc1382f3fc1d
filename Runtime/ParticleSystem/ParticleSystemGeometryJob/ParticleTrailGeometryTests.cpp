/*
 * These tests run the trail writer on a few hand-placed particles and check the raw vertex bytes
 * it leaves. The fixture owns the particles and the module set and points the job at both.
 * Generate asks CountTrailVertices for the reservation, runs GenerateParticleTrailGeometry into a
 * buffer with a guard band, and returns the bytes for the accessors to decode. Module settings,
 * ages and recorded points must be in place before Generate, because both the reservation and the
 * stride follow from them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/ParticleSystem/ParticleSystemGeometryJob/ParticleTrailGeometry.h"
#include "Runtime/ParticleSystem/ParticleSystemModuleSet.h"
#include "Runtime/ParticleSystem/ParticleSystemParticles.h"
#include "Runtime/ParticleSystem/ParticlesAtPointsTestSupport.h"

namespace
{
// The guard band behind the reserved vertices is filled with this byte and must still hold it
// after the writer returns.
constexpr uint8_t kTrailSentinel = 0xCD;

// Particles of size 1 in a row along x, white, alive; a camera 10 units up the z axis
// looking down it, so line space is the world moved by -10 in z.
struct TrailFixture
{
    // Create hands over the particles with one reference, which the destructor gives back. The
    // index doubles as the x coordinate, so a test can tell from a strip's centre which particle
    // it came from.
    explicit TrailFixture(size_t count) : modules(kMemParticles), particles(ParticleSystemParticles::Create())
    {
        particles->Resize(count);
        for (size_t i = 0; i < count; ++i)
            SetRestingGeometryParticle(*particles, i, float(i), uint32_t(i + 1));
        // Padding copies the last particle into the free slots of its group of four, so it has to
        // follow the loop that fills the particles.
        particles->PadLastGroup();
        modules.trail.enabled = true;
        job.particles = particles;
        job.modules = &modules;
        // The two matrices undo each other: a point at z 0 is widened at z -10 and comes back to z
        // 0. Expected positions can therefore be written in world coordinates.
        job.lineSpace.SetTranslate(Vector3f(0.0f, 0.0f, -10.0f));
        job.output.SetTranslate(Vector3f(0.0f, 0.0f, 10.0f));
    }
    ~TrailFixture() { particles->Release(); }
    // A copy would release the same particles a second time, and its job would still point at the
    // module set of the fixture it was copied from.
    TrailFixture(const TrailFixture&) = delete;
    TrailFixture& operator=(const TrailFixture&) = delete;

    // Follows the lighting switch at the moment of the call, so a test must not flip that switch
    // between Generate and reading the bytes.
    uint32_t Stride() const { return GetTrailVertexStride(modules.trail.generateLightingData); }

    // Generates the reserved count into a sentinel-filled buffer with room for two more
    // vertices, checking that exactly the reserved bytes were written.
    std::vector<uint8_t> Generate()
    {
        reserved = CountTrailVertices(modules.trail, *particles);
        const size_t bytes = size_t(reserved) * Stride();
        // Six plain vertices take 6 * 24 = 144 bytes and get 48 guard bytes behind them.
        std::vector<uint8_t> out(bytes + 2 * Stride(), kTrailSentinel);
        const size_t written = GenerateParticleTrailGeometry(job, out.data(), reserved);
        EXPECT_EQ(bytes, written);
        for (size_t b = bytes; b < out.size(); ++b)
            if (out[b] != kTrailSentinel)
            {
                // One report is enough; an overrun would otherwise add a failure for each guard
                // byte it touched.
                ADD_FAILURE() << "byte " << b << " past the reserved range was written";
                break;
            }
        return out;
    }

    Vector3f Position(const std::vector<uint8_t>& bytes, size_t vertex) const
    {
        // The position opens both layouts, so only the stride differs between them. Copying the
        // bytes out avoids reading floats through a byte pointer.
        float p[3];
        std::memcpy(p, bytes.data() + vertex * Stride(), sizeof(p));
        return Vector3f(p[0], p[1], p[2]);
    }
    // The point a pair of vertices straddles.
    Vector3f Centre(const std::vector<uint8_t>& bytes, size_t first) const { return (Position(bytes, first) + Position(bytes, first + 1)) * 0.5f; }
    float U(const std::vector<uint8_t>& bytes, size_t vertex) const
    {
        // Colour, u and v close both layouts, so counting back from the end of the vertex serves
        // either: u lies at byte 16 of 24 in the plain one and at byte 44 of 52 in the lit one.
        float u;
        std::memcpy(&u, bytes.data() + vertex * Stride() + Stride() - 8, sizeof(u));
        return u;
    }
    float V(const std::vector<uint8_t>& bytes, size_t vertex) const
    {
        float v;
        std::memcpy(&v, bytes.data() + vertex * Stride() + Stride() - 4, sizeof(v));
        return v;
    }
    uint32_t Color(const std::vector<uint8_t>& bytes, size_t vertex) const
    {
        uint32_t c;
        std::memcpy(&c, bytes.data() + vertex * Stride() + Stride() - 12, sizeof(c));
        return c;
    }

    // Records points (x, 0, 0) at the given time stamps for particle p, oldest first.
    void Record(size_t p, std::initializer_list<std::pair<float, float>> points)
    {
        // Repeated calls ask for the same ring size, which leaves points already recorded for
        // other particles as they are.
        particles->AddTrailHistory(8);
        for (const auto& point : points)
            particles->AppendTrailPoint(p, ParticleTrailPoint{point.first, 0.0f, 0.0f, point.second});
    }

    ParticleSystemModuleSet modules;
    ParticleSystemParticles* particles;
    ParticleSystemTrailJob job;
    // Vertex count of the latest Generate; zero until it has run.
    uint32_t reserved = 0;
};

// Positions pass through two matrices and the widening, so they are compared with a tolerance and
// not bit for bit.
void ExpectTrailPointNear(const Vector3f& expected, const Vector3f& actual, const char* what)
{
    EXPECT_NEAR(expected.x, actual.x, 1e-4f) << what;
    EXPECT_NEAR(expected.y, actual.y, 1e-4f) << what;
    EXPECT_NEAR(expected.z, actual.z, 1e-4f) << what;
}
} // namespace

TEST(ParticleTrailGeometry, AOneObservationTrailRepeatsItsFirstAndLastVertex)
{
    TrailFixture fixture(1);
    fixture.Record(0, {{3.0f, 0.0f}});
    const std::vector<uint8_t> bytes = fixture.Generate();
    // Head and one recorded point make k = 2 points, and 2k + 2 = 6 vertices.
    ASSERT_EQ(6u, fixture.reserved);
    EXPECT_EQ(0, std::memcmp(bytes.data(), bytes.data() + 24, 24)) << "the head's first vertex twice";
    EXPECT_EQ(0, std::memcmp(bytes.data() + 4 * 24, bytes.data() + 5 * 24, 24)) << "the oldest point's second vertex twice";
    // Each point gives a pair with v 1 and then 0. Repeating the first and the last vertex turns 1
    // 0 1 0 into 1 1 0 1 0 0.
    const float vs[6] = {1, 1, 0, 1, 0, 0};
    for (int v = 0; v < 6; ++v)
        EXPECT_EQ(vs[v], fixture.V(bytes, size_t(v))) << v;
    // Because vertex 0 is the repeat, the pair of point j starts at vertex 1 + 2j: the head at 1,
    // the recorded point at 3.
    ExpectTrailPointNear(Vector3f(0.0f, 0.0f, 0.0f), fixture.Centre(bytes, 1), "the head is the particle");
    ExpectTrailPointNear(Vector3f(3.0f, 0.0f, 0.0f), fixture.Centre(bytes, 3), "then the recorded point");
    EXPECT_NEAR(1.0f, Magnitude(fixture.Position(bytes, 1) - fixture.Position(bytes, 2)), 1e-4f) << "width of the particle's size";
}

TEST(ParticleTrailGeometry, TheOldestPointSlidesTowardsTheNextAsItExpires)
{
    // Trail lifetime 1 s; the oldest point at x 2 (time t0), the next at x 1 (time t1).
    struct Case
    {
        float t0, t1, clock;
        float expectedX;
    };
    // In the first case the oldest point expires at 1 + 1 = 2, the clock is 0.5 past that and the
    // gap between the stamps is 1, so the point has gone half the way from x 2 to x 1. The third
    // case is 7 past and stops at the neighbour. Equal stamps leave a gap of zero to divide by,
    // hence the check for a finite result.
    const Case cases[] = {
        {1.0f, 2.0f, 2.5f, 1.5f}, // half the gap past its lifetime: halfway
        {1.0f, 2.0f, 1.5f, 2.0f}, // not expired yet
        {1.0f, 2.0f, 9.0f, 1.0f}, // long gone: on the next point
        {1.0f, 1.0f, 2.5f, 1.0f}, // equal stamps, expired
        {1.0f, 1.0f, 1.5f, 2.0f}, // equal stamps, not expired
    };
    for (const Case& c : cases)
    {
        TrailFixture fixture(1);
        fixture.Record(0, {{2.0f, c.t0}, {1.0f, c.t1}});
        fixture.modules.trail.trailClock = c.clock;
        const std::vector<uint8_t> bytes = fixture.Generate();
        ASSERT_EQ(8u, fixture.reserved);
        // The points are the head, x 1 and x 2, so the oldest is point 2 and its pair starts at
        // vertex 1 + 2 * 2 = 5.
        const Vector3f oldest = fixture.Centre(bytes, 5);
        EXPECT_TRUE(std::isfinite(oldest.x)) << c.t0 << " " << c.t1;
        EXPECT_NEAR(c.expectedX, oldest.x, 1e-4f) << c.t0 << " " << c.t1 << " " << c.clock;
    }
}

TEST(ParticleTrailGeometry, RibbonsTakeEveryRibbonCountthParticleOldestFirst)
{
    // Stored out of age order: c, a, e, b, d (a oldest).
    TrailFixture fixture(5);
    fixture.modules.trail.mode = TrailModule::kModeRibbon;
    fixture.modules.trail.ribbonCount = 2;
    // Sorted by age this is a 90, b 70, c 50, d 30, e 10. Dealing them out in turn to two ribbons
    // gives a, c, e and b, d.
    const float ages[5] = {50.0f, 90.0f, 10.0f, 70.0f, 30.0f};
    for (size_t i = 0; i < 5; ++i)
        fixture.particles->lifetimePercentage[i] = ages[i];
    const std::vector<uint8_t> bytes = fixture.Generate();
    // Five particles give 10 vertices and two ribbons add 2 each. Ribbon 0 fills vertices 0 to 7,
    // so ribbon 1 starts at 8 and its first pair at 9.
    ASSERT_EQ(14u, fixture.reserved);
    // Ribbon 0: a (x 1), c (x 0), e (x 2); ribbon 1: b (x 3), d (x 4).
    ExpectTrailPointNear(Vector3f(1, 0, 0), fixture.Centre(bytes, 1), "a");
    ExpectTrailPointNear(Vector3f(0, 0, 0), fixture.Centre(bytes, 3), "c");
    ExpectTrailPointNear(Vector3f(2, 0, 0), fixture.Centre(bytes, 5), "e");
    ExpectTrailPointNear(Vector3f(3, 0, 0), fixture.Centre(bytes, 9), "b");
    ExpectTrailPointNear(Vector3f(4, 0, 0), fixture.Centre(bytes, 11), "d");
}

TEST(ParticleTrailGeometry, ARibbonOfOneParticleWritesFillersAtTheOutputOrigin)
{
    TrailFixture fixture(1);
    fixture.modules.trail.mode = TrailModule::kModeRibbon;
    const std::vector<uint8_t> bytes = fixture.Generate();
    ASSERT_EQ(4u, fixture.reserved);
    for (size_t v = 0; v < 4; ++v)
    {
        // The output matrix moves the origin to z 10, so this position shows that fillers go
        // through it. All four vertices coincide, which leaves nothing to draw.
        ExpectTrailPointNear(Vector3f(0, 0, 10), fixture.Position(bytes, v), "filler");
        EXPECT_EQ(0xFFFFFFFFu, fixture.Color(bytes, v));
        EXPECT_EQ(0.0f, fixture.U(bytes, v));
        EXPECT_EQ(0.0f, fixture.V(bytes, v));
    }
}

TEST(ParticleTrailGeometry, TextureModesSpreadUAlongTheTrail)
{
    // Five particles one unit apart, one ribbon: four segments of length 1.
    struct Case
    {
        int32_t mode;
        float u[5];
    };
    // With equal segments of length 1, modes 0 and 2 agree, and so do modes 1 and 3; the cases
    // tell stretching from tiling, not distance from segment count.
    const Case cases[] = {
        {0, {0.0f, 0.25f, 0.5f, 0.75f, 1.0f}}, // stretch over the length
        {1, {0.0f, 1.0f, 2.0f, 3.0f, 4.0f}},   // tile by distance
        {2, {0.0f, 0.25f, 0.5f, 0.75f, 1.0f}}, // stretch per segment
        {3, {0.0f, 1.0f, 2.0f, 3.0f, 4.0f}},   // one tile per segment
    };
    for (const Case& c : cases)
    {
        TrailFixture fixture(5);
        fixture.modules.trail.mode = TrailModule::kModeRibbon;
        fixture.modules.trail.textureMode = c.mode;
        // Ages fall with the index, so the ribbon runs through the particles in storage order,
        // from x 0 to x 4.
        for (size_t i = 0; i < 5; ++i)
            fixture.particles->lifetimePercentage[i] = 90.0f - 10.0f * float(i);
        const std::vector<uint8_t> bytes = fixture.Generate();
        ASSERT_EQ(12u, fixture.reserved);
        for (size_t j = 0; j < 5; ++j)
        {
            // Vertices 0 and 1 both belong to point 0, the first being the repeat. Later points
            // start at 1 + 2j, so point 4 is read at vertices 9 and 10.
            const size_t vertex = j == 0 ? 0 : 1 + 2 * j;
            EXPECT_NEAR(c.u[j], fixture.U(bytes, vertex), 1e-5f) << "mode " << c.mode << " point " << j;
            EXPECT_EQ(fixture.U(bytes, vertex), fixture.U(bytes, vertex + 1)) << "both vertices of a point";
        }
    }
}

TEST(ParticleTrailGeometry, ColoursCombineTheParticleTheLifetimeAndTheTrailGradients)
{
    TrailFixture fixture(1);
    // Red sits in the lowest byte and alpha in the highest.
    fixture.particles->color[0] = 0xFF40FF80u; // r 128, g 255, b 64, a 255
    TrailParticleAttributes attributes;
    PrepareTrailParticle(attributes, *fixture.particles, 0, fixture.job, 1.0f);
    EXPECT_EQ(0xFF40FF80u, attributes.color) << "a white lifetime gradient keeps the colour: c * 256 >> 8";
    // The switch stays off for the generation below, so the particle adds plain white there and
    // the grey comes from the trail gradient alone.
    fixture.modules.trail.inheritParticleColor = false;
    PrepareTrailParticle(attributes, *fixture.particles, 0, fixture.job, 1.0f);
    EXPECT_EQ(0xFFFFFFFFu, attributes.color);

    // A half-grey trail gradient halves the (white) particle colour: 128 * 256 >> 8.
    fixture.modules.trail.colorOverTrail.maxColor = ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f);
    fixture.Record(0, {{2.0f, 0.0f}});
    const std::vector<uint8_t> bytes = fixture.Generate();
    EXPECT_EQ(0xFF808080u, fixture.Color(bytes, 0));
}

TEST(ParticleTrailGeometry, TheLitLayoutCarriesTheOutputBasis)
{
    TrailFixture fixture(1);
    fixture.modules.trail.generateLightingData = true;
    fixture.Record(0, {{2.0f, 0.0f}});
    const std::vector<uint8_t> bytes = fixture.Generate();
    ASSERT_EQ(52u, fixture.Stride());
    float normal[3], tangent[4];
    // The normal follows the 12 bytes of position, and the tangent follows the normal at byte 24.
    std::memcpy(normal, bytes.data() + 12, sizeof(normal));
    std::memcpy(tangent, bytes.data() + 24, sizeof(tangent));
    EXPECT_EQ(0.0f, normal[0]);
    EXPECT_EQ(0.0f, normal[1]);
    EXPECT_EQ(1.0f, normal[2]) << "the output matrix's third column";
    EXPECT_EQ(1.0f, tangent[3]);
    // Either direction along the trail is accepted, so only the size of the x component is
    // checked.
    EXPECT_NEAR(1.0f, std::fabs(tangent[0]), 1e-4f) << "along the trail, which runs along x";
}

TEST(ParticleTrailGeometry, ReservationsCoverWhatTheWriterWrites)
{
    // Ten particles of ten groups (each one alone when ribbons split), histories of 1, 3
    // and no points.
    struct Case
    {
        const char* what;
        int32_t mode;
        int32_t ribbonCount;
        bool attach, split;
        size_t particles;
        uint32_t expected; // 0: only the guard band is checked
    };
    // Three ribbons of ten particles need 2 * 10 + 2 * 3 = 26 vertices, or 2 * 10 + 4 * 3 = 32
    // when attached; splitting doubles these to 52 and 64. Of twenty ribbons for three particles
    // only three count: 6 + 6 = 12, or 6 + 12 = 18 attached. In the last case the histories of 1
    // and 3 points need 6 + 10 = 16, and the particle without points adds nothing.
    const Case cases[] = {
        {"ribbons", 1, 3, false, false, 10, 26},
        {"attached", 1, 3, true, false, 10, 32},
        {"attached and split", 1, 3, true, true, 10, 64},
        {"split", 1, 3, false, true, 10, 52},
        {"more ribbons than particles", 1, 20, false, false, 3, 12},
        {"more attached ribbons than particles", 1, 20, true, false, 3, 18},
        {"one attached ribbon split at every particle", 1, 1, true, true, 10, 0},
        {"per-particle histories", 0, 1, false, false, 3, 16},
    };
    for (const Case& c : cases)
    {
        TrailFixture fixture(c.particles);
        TrailModule& trail = fixture.modules.trail;
        trail.mode = c.mode;
        trail.ribbonCount = c.ribbonCount;
        trail.attachRibbonsToTransform = c.attach;
        trail.splitSubEmitterRibbons = c.split;
        // The array has to exist before the loop writes to it, also in the cases that do not
        // split.
        fixture.particles->AddRibbonParents();
        for (size_t i = 0; i < c.particles; ++i)
        {
            fixture.particles->ribbonParents[i] = uint32_t(i);
            // Ages from 5 to 14 percent are all different, so the order along a ribbon is
            // definite.
            fixture.particles->lifetimePercentage[i] = 5.0f + float(i);
        }
        if (c.mode == 0)
        {
            fixture.Record(0, {{5.0f, 0.0f}});
            fixture.Record(1, {{5.0f, 0.0f}, {6.0f, 0.0f}, {7.0f, 0.0f}});
        }
        SCOPED_TRACE(c.what);
        const std::vector<uint8_t> bytes = fixture.Generate();
        if (c.expected != 0)
        {
            EXPECT_EQ(c.expected, fixture.reserved);
        }
        // A strip direction taken from two coinciding points could turn into NaN, which the byte
        // count alone would not show.
        for (size_t v = 0; v < fixture.reserved; ++v)
            EXPECT_TRUE(std::isfinite(fixture.Position(bytes, v).x)) << v;
    }
}
