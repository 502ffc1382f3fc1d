/*
 * Checks how particles are chosen to carry lights, how the light copies follow them and are
 * reused, what a camera receives, and when the template record changes. The selection tests call
 * AssignLights on a bare particle buffer and read its light bits back. The other tests start from
 * a system whose particles are already lit and whose template is set directly, so Update can run
 * without an emission before it. Exact reference counts are among the expectations, so ownership
 * in the helpers matters as much as the values they set.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Camera/CullingParameters.h"
#include "Runtime/Camera/LightCulling.h"
#include "Runtime/Graphics/Lighting/SharedLightData.h"
#include "Runtime/Graphics/Lighting/TestLightManager.h"
#include "Runtime/ParticleSystem/LightsModule.h"
#include "Runtime/ParticleSystem/ParticleSystemParticles.h"
#include "Runtime/ParticleSystem/ParticleSystemReadOnlyState.h"
#include "Runtime/Serialization/FieldTransfer.h"

namespace
{
// Holds one particle buffer from Create until the destructor releases it. The light bits are added
// up front because Bits reads them, and LitSystem sets them, for each particle.
class LitParticles
{
public:
    explicit LitParticles(size_t count) : m_Particles(ParticleSystemParticles::Create())
    {
        m_Particles->Resize(count);
        m_Particles->AddLightsBits();
    }
    ~LitParticles() { m_Particles->Release(); }
    ParticleSystemParticles& operator*() { return *m_Particles; }
    std::vector<bool> Bits() const
    {
        std::vector<bool> bits;
        for (size_t i = 0; i < m_Particles->GetCount(); ++i)
            bits.push_back(m_Particles->GetBit(m_Particles->lightsBits, i));
        return bits;
    }

private:
    ParticleSystemParticles* m_Particles;
};

// One emission of one particle each time, into slots 0, 1, 2, ...
std::vector<bool> EmitOneByOne(LightsModule& module, size_t count)
{
    LitParticles particles(count);
    for (size_t i = 0; i < count; ++i)
        module.AssignLights(*particles, i, i + 1, 1);
    return particles.Bits();
}

// The buffer is new on every call, so the module's generator and accumulator are all that carries
// over from one call to the next.
std::vector<bool> EmitAtOnce(LightsModule& module, size_t count)
{
    LitParticles particles(count);
    module.AssignLights(*particles, 0, count, count);
    return particles.Bits();
}
} // namespace

TEST(LightsModule, ResetKeepsTheTemplateAndTheRecordClamps)
{
    LightsModule module;
    EXPECT_TRUE(module.light.IsNull());
    EXPECT_EQ(module.maxLights, 20);
    EXPECT_TRUE(module.randomDistribution && module.color && module.range && module.intensity);
    EXPECT_EQ(module.rangeCurve.GetScalar(), 1.0f);
    // Any non-zero ID will do here, since Reset must keep the reference without looking the light
    // up.
    module.light = PPtr<Object>(77);
    module.ratio = 0.5f;
    module.ratioAccumulator = 0.7f;
    module.Reset();
    EXPECT_EQ(module.light.GetInstanceID(), 77);
    EXPECT_EQ(module.ratio, 0.0f);
    EXPECT_EQ(module.ratioAccumulator, 0.0f);

    LightsModule source;
    // Three values lie outside their ranges: after the round trip -5 must read as 0, the ratio 1.5
    // as 1 and the curve's scalar -2 as 0.
    source.maxLights = -5;
    source.ratio = 1.5f;
    source.rangeCurve.Reset(kMMCScalar, -2.0f);
    source.intensity = false;
    StreamWriteTransfer writer;
    StreamWriteFields out(writer);
    source.TransferFields(out);
    const dynamic_array<uint8_t> bytes(writer.GetData().begin(), writer.GetData().end());
    StreamReadTransfer reader(bytes.data(), bytes.size());
    StreamReadFields in(reader);
    LightsModule read;
    read.TransferFields(in);
    EXPECT_FALSE(reader.HasFailed());
    // The reader must end exactly at the last byte, which shows that reading and writing agree on
    // the size of the fields.
    EXPECT_EQ(reader.GetPosition(), bytes.size());
    EXPECT_EQ(read.maxLights, 0);
    EXPECT_EQ(read.ratio, 1.0f);
    EXPECT_EQ(read.rangeCurve.GetScalar(), 0.0f);
    EXPECT_FALSE(read.intensity);
    // Only intensity was switched off, so a flag read from the wrong place would show here.
    EXPECT_TRUE(read.color);
}

TEST(LightsModule, TheEvenDistributionCarriesItsShareAcrossEmissions)
{
    // Each particle adds the ratio to the accumulator; reaching 1 lights that particle and takes 1
    // off. At 0.25 the sum is 1 at the fourth particle, and the fifth starts again from 0.25 and
    // stays dark.
    const struct
    {
        float ratio;
        std::vector<bool> lit;
    } cases[] = {
        {0.0f, {false, false, false, false, false}},
        {1.0f, {true, true, true, true, true}},
        {0.4f, {false, false, true, false, true}}, // 0.4, 0.8, 1.2 -> 0.2, 0.6, 1.0 -> 0
        {0.25f, {false, false, false, true, false}},
    };
    for (const auto& c : cases)
    {
        // A new module for each row starts the accumulator at 0, so no row inherits a remainder
        // from the one before.
        LightsModule module;
        module.randomDistribution = false;
        module.ratio = c.ratio;
        EXPECT_EQ(EmitOneByOne(module, 5), c.lit) << c.ratio;
    }

    // Only the newly emitted particles can be lit; the rest of the range is cleared.
    LightsModule module;
    module.randomDistribution = false;
    module.ratio = 1.0f;
    LitParticles particles(6);
    module.AssignLights(*particles, 0, 6, 2);
    // With newCount 2 and first 0, slots 0 and 1 are the new ones; the ratio of 1 would light all
    // six if the count were ignored.
    EXPECT_EQ(particles.Bits(), (std::vector<bool>{true, true, false, false, false, false}));
}

TEST(LightsModule, RandomDrawsFollowTheSystemSeed)
{
    ParticleSystemReadOnlyState state;
    state.randomSeed = 1234;
    LightsModule a, b;
    a.ratio = b.ratio = 0.5f;
    a.SeedRandom(state);
    b.SeedRandom(state);
    // The random distribution is the default, so these bits come from the seeded generator. The
    // result is kept because the later draws are compared with it.
    const std::vector<bool> first = EmitAtOnce(a, 64);
    EXPECT_EQ(EmitAtOnce(b, 64), first) << "equal seeds light the same particles";
    size_t lit = 0;
    for (bool on : first)
        lit += on ? 1 : 0;
    // Of 64 draws at ratio 0.5 about 32 light a particle, with a standard deviation of 4, so both
    // bounds lie four deviations from the mean. The seed is fixed, so the count does not change
    // between runs.
    EXPECT_GT(lit, 16u);
    EXPECT_LT(lit, 48u);
    EXPECT_NE(EmitAtOnce(a, 64), first) << "the sequence goes on";
    a.SeedRandom(state);
    EXPECT_EQ(EmitAtOnce(a, 64), first) << "reseeding restarts it";

    LightsModule none;
    none.SeedRandom(state);
    EXPECT_EQ(EmitAtOnce(none, 8), std::vector<bool>(8, false)) << "ratio 0 lights nothing";
}

namespace
{
// A module with a point or spot template and particles [0, count) all lit, at x = i.
struct LitSystem
{
    LightsModule module;
    LitParticles particles;
    explicit LitSystem(size_t count, int32_t type = kLightPoint) : particles(count)
    {
        module.enabled = true;
        // The record starts with one reference, which passes to the module below without an
        // AddRef; the module gives it up when it releases its template.
        SharedLightData* source = new SharedLightData();
        source->type = type;
        source->range = 4.0f;
        source->intensity = 2.0f;
        // Differs from range so that a test can tell which of the two an area light's copies were
        // scaled from: 8 against 4.
        source->areaRange = 8.0f;
        module.templateParameters = source;
        ParticleSystemParticles& p = *particles;
        for (size_t i = 0; i < count; ++i)
        {
            for (int axis = 0; axis < 3; ++axis)
            {
                p.position[axis][i] = axis == 0 ? float(i) : 0.0f;
                p.velocity[axis][i] = 0.0f;
                p.animatedVelocity[axis][i] = 0.0f;
            }
            p.startSize[0][i] = 1.0f;
            p.lifetimePercentage[i] = 50.0f;
            p.inverseStartLifetime[i] = 0.5f;
            p.randomSeed[i] = 5u + uint32_t(i);
            p.color[i] = 0xFF8040FFu; // a 255, b 128, g 64, r 255
            p.SetBit(p.lightsBits, i, true);
        }
    }
    LightsModule::UpdateContext Context(Vector3f scale = Vector3f(1.0f, 1.0f, 1.0f)) const
    {
        // The cast is needed only because the dereference operator of LitParticles is not const;
        // the context takes the particles as const. The values follow the field order of
        // UpdateContext, and the last one sets fullRange, so an update with this context recycles
        // the copies first.
        return {*const_cast<LitParticles&>(particles), true, Matrix4x4f(Matrix4x4f::IdentityTag{}), scale, false, nullptr, nullptr, true};
    }
};

// A camera at the origin looking down +z with a wide frustum of four side planes.
struct CullSetup
{
    CullingParameters parameters;
    ShadowCullData data;
    LightCullJobData job;
    dynamic_array<ActiveLight> extras{kMemTempAlloc};
    CullSetup()
    {
        // No culling plane is set, and the tests expect lights at x = 0 to 4 to pass, which leaves
        // type, range and maxLights to decide the counts.
        parameters.cullingPlaneCount = 0;
        data.wholeScreen = 1;
        // The job points at members of this same object, so a copied CullSetup would still refer
        // to the first one's parameters and data.
        job.cullingParameters = &parameters;
        job.shadowCullData = &data;
    }
    ~CullSetup()
    {
        // Every appended record came with its own reference, which the holder of the list has to
        // give back.
        for (ActiveLight& extra : extras)
            extra.light->Release();
    }
};
} // namespace

TEST(LightsModule, CopiesFollowTheirParticlesAndAreReusedOnceFree)
{
    LitSystem system(3);
    system.module.Update(system.Context(Vector3f(2.0f, 2.0f, 2.0f)), 0, 3);
    ASSERT_EQ(system.module.activeLights.size(), 3u);
    // A reference into a record the module may reuse, so it is read only before the next Update.
    const SharedLightData& copy = *system.module.activeLights[2];
    EXPECT_EQ(copy.GetPosition(), Vector3f(2.0f, 0.0f, 0.0f));
    EXPECT_NEAR(copy.range, 2.0f * 4.0f, 1e-5f) << "scale factor 2, size 1, curve 1";
    EXPECT_NEAR(copy.intensity, 2.0f, 1e-6f) << "alpha 255 keeps the template's";
    EXPECT_NEAR(copy.color[0], 1.0f, 1e-6f);
    EXPECT_NEAR(copy.color[1], 64.0f / 255.0f, 1e-6f);
    EXPECT_NEAR(copy.color[2], 128.0f / 255.0f, 1e-6f);

    // A camera holds the first copy: the next update makes new records for the others'
    // places only from the free list.
    SharedLightData* held = system.module.activeLights[0];
    held->AddRef();
    // The pointers are copied out because the update rewrites the list they come from.
    std::vector<SharedLightData*> before(system.module.activeLights.begin(), system.module.activeLights.end());
    system.module.Update(system.Context(), 0, 3);
    // Recycling frees copies 1 and 2 and leaves the held one at index 0. The three lit particles
    // then take those two and one new record, which makes 1 + 3 = 4.
    ASSERT_EQ(system.module.activeLights.size(), 4u);
    EXPECT_EQ(system.module.activeLights[0], held) << "the held copy stays in use";
    EXPECT_EQ(system.module.activeLights[1], before[1]) << "the oldest free copy is taken first";
    EXPECT_EQ(system.module.activeLights[2], before[2]);
    EXPECT_NE(system.module.activeLights[3], held);
    // With this reference gone the module is again the last holder, so the next full update can
    // recycle the copy.
    held->Release();

    // A zero scale component keeps the lights, tiny.
    system.module.Update(system.Context(Vector3f(1.0f, 0.0f, 1.0f)), 0, 3);
    // The scale factor becomes 1e-5 instead of 0, so the range is 4e-5. A range of exactly 0 would
    // keep the copy from every camera, as the maxLights test shows.
    EXPECT_NEAR(system.module.activeLights.back()->range, 1e-5f * 4.0f, 1e-9f);
}

TEST(LightsModule, OrientedCopiesFaceTheirTravelAndAPartialUpdateKeepsTheOthers)
{
    LitSystem system(2, kLightSpot);
    (*system.particles).velocity[2][1] = 3.0f;
    system.module.Update(system.Context(), 0, 2);
    ASSERT_EQ(system.module.activeLights.size(), 2u);
    const Vector3f resting = system.module.activeLights[0]->GetDirection();
    EXPECT_NEAR(resting.x, 1.0f, 1e-5f) << "no velocity faces +X";
    const Vector3f moving = system.module.activeLights[1]->GetDirection();
    EXPECT_NEAR(moving.z, 1.0f, 1e-5f);

    // The update of just-born particles [1, 2) leaves particle 0's light in place.
    system.module.Update(LightsModule::UpdateContext{*system.particles, true, Matrix4x4f(Matrix4x4f::IdentityTag{}), Vector3f(1, 1, 1), false,
                                                     nullptr, nullptr, false},
                         1, 2);
    // Without fullRange nothing is recycled, so the one new copy joins the two earlier ones: 2 + 1
    // = 3. Particle 1's earlier copy therefore stays in the list as well.
    EXPECT_EQ(system.module.activeLights.size(), 3u);
}

TEST(LightsModule, AtMostMaxLightsVisitedForACamera)
{
    const struct
    {
        int32_t maxLights;
        // Index of the copy whose range is set to 0. Such a copy still uses up a visit: with
        // maxLights 3 and index 1, copies 0, 1 and 2 are visited but only 0 and 2 are added.
        float zeroRangeOf; // -1: none
        size_t added;
    } cases[] = {{0, -1, 0}, {3, -1, 3}, {3, 1, 2}, {20, -1, 5}};
    for (const auto& c : cases)
    {
        LitSystem system(5);
        system.module.maxLights = c.maxLights;
        system.module.Update(system.Context(), 0, 5);
        // Done after Update, which writes the range of each copy it places and would overwrite the
        // 0.
        if (c.zeroRangeOf >= 0.0f)
            system.module.activeLights[size_t(c.zeroRangeOf)]->range = 0.0f;
        CullSetup cull;
        size_t counter = 0;
        system.module.AddVisibleLights(cull.job, cull.extras, counter, kLightPoint);
        EXPECT_EQ(counter, c.added) << c.maxLights;
        ASSERT_EQ(cull.extras.size(), c.added);
        if (c.added > 0)
        {
            EXPECT_EQ(cull.extras[0].light, system.module.activeLights[0]) << "oldest first";
            // One reference belongs to the module's active list and one to the appended record.
            EXPECT_EQ(cull.extras[0].light->refCount.load(), 2) << "the record holds its own reference";
        }
        size_t other = 0;
        system.module.AddVisibleLights(cull.job, cull.extras, other, kLightSpot);
        EXPECT_EQ(other, 0u) << "another light type";
    }

    // Area templates are updated but never reach a camera; neither does a module without
    // a template.
    LitSystem area(2, kLightRectangle);
    area.module.Update(area.Context(), 0, 2);
    EXPECT_NEAR(area.module.activeLights[0]->GetRange(), 8.0f, 1e-5f) << "the area range is the base";
    CullSetup cull;
    size_t counter = 0;
    area.module.AddVisibleLights(cull.job, cull.extras, counter, kLightRectangle);
    EXPECT_EQ(counter, 0u);
    // This drops the template along with the copies, so the following update places nothing
    // although both particles are still marked as lit.
    area.module.ReleaseAll();
    area.module.Update(area.Context(), 0, 2);
    EXPECT_TRUE(area.module.activeLights.empty());
    area.module.AddVisibleLights(cull.job, cull.extras, counter, kLightPoint);
    EXPECT_EQ(counter, 0u);
}

TEST(LightsModule, TheTemplateIsRefreshedBeforeEachUpdate)
{
    TestLightManager manager;
    // The test keeps the first reference to each record until the end, so a count of 1 below means
    // that the module holds none.
    SharedLightData* first = new SharedLightData();
    first->instanceID = 501;
    SharedLightData* second = new SharedLightData();
    second->instanceID = 502;
    manager.lights = {first, second};
    SetLightManager(&manager);
    {
        LitSystem system(2);
        // Drops the template that LitSystem installed, so that the one found through the manager
        // is the only one in play.
        system.module.ReleaseAll();
        system.module.light = PPtr<Object>(501);
        system.module.RefreshTemplate();
        ASSERT_EQ(system.module.templateParameters, first);
        EXPECT_EQ(first->refCount.load(), 2);
        system.module.Update(system.Context(), 0, 2);
        EXPECT_EQ(system.module.activeLights.size(), 2u);

        // The same light keeps its copies; another light releases them.
        system.module.RefreshTemplate();
        EXPECT_EQ(system.module.activeLights.size(), 2u);
        // A refresh takes a new reference and gives up the previous one, so repeating it leaves
        // the count at 2 instead of raising it to 3.
        EXPECT_EQ(first->refCount.load(), 2) << "the old reference was dropped";
        system.module.light = PPtr<Object>(502);
        system.module.RefreshTemplate();
        EXPECT_EQ(system.module.templateParameters, second);
        EXPECT_TRUE(system.module.activeLights.empty());
        EXPECT_EQ(first->refCount.load(), 1);

        // A light that is gone: no template, and an update only recycles.
        system.module.light = PPtr<Object>(999);
        // No listed light has the ID 999, so the lookup ends in null and the reference to the
        // second record is given up.
        system.module.RefreshTemplate();
        EXPECT_EQ(system.module.templateParameters, nullptr);
        system.module.Update(system.Context(), 0, 2);
        EXPECT_TRUE(system.module.activeLights.empty());
        EXPECT_EQ(second->refCount.load(), 1);
    }
    // The manager is a local object, so it is uninstalled before it goes out of scope. The inner
    // block has already destroyed the system that used it.
    SetLightManager(nullptr);
    first->Release();
    second->Release();
}
