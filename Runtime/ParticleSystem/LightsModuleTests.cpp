#include <gtest/gtest.h>

#include <vector>

#include "Runtime/ParticleSystem/LightsModule.h"
#include "Runtime/ParticleSystem/ParticleSystemParticles.h"
#include "Runtime/ParticleSystem/ParticleSystemReadOnlyState.h"
#include "Runtime/Serialization/FieldTransfer.h"

namespace
{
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
    module.light = PPtr<Object>(77);
    module.ratio = 0.5f;
    module.ratioAccumulator = 0.7f;
    module.Reset();
    EXPECT_EQ(module.light.GetInstanceID(), 77);
    EXPECT_EQ(module.ratio, 0.0f);
    EXPECT_EQ(module.ratioAccumulator, 0.0f);

    LightsModule source;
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
    EXPECT_EQ(reader.GetPosition(), bytes.size());
    EXPECT_EQ(read.maxLights, 0);
    EXPECT_EQ(read.ratio, 1.0f);
    EXPECT_EQ(read.rangeCurve.GetScalar(), 0.0f);
    EXPECT_FALSE(read.intensity);
    EXPECT_TRUE(read.color);
}

TEST(LightsModule, TheEvenDistributionCarriesItsShareAcrossEmissions)
{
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
    const std::vector<bool> first = EmitAtOnce(a, 64);
    EXPECT_EQ(EmitAtOnce(b, 64), first) << "equal seeds light the same particles";
    size_t lit = 0;
    for (bool on : first)
        lit += on ? 1 : 0;
    EXPECT_GT(lit, 16u);
    EXPECT_LT(lit, 48u);
    EXPECT_NE(EmitAtOnce(a, 64), first) << "the sequence goes on";
    a.SeedRandom(state);
    EXPECT_EQ(EmitAtOnce(a, 64), first) << "reseeding restarts it";

    LightsModule none;
    none.SeedRandom(state);
    EXPECT_EQ(EmitAtOnce(none, 8), std::vector<bool>(8, false)) << "ratio 0 lights nothing";
}
