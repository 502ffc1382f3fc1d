/*
 * Tests the custom data module at three levels: its defaults after Reset, its serialized record,
 * and the values Update writes into particle arrays. The particle fixture fills both streams with
 * a marker value, so a test can tell a slot that was written from one that was left alone.
 * Expected random values come from the scalar reference function, called with the particle's seed
 * and the stream constant of the component or colour under test.
 */
#include <gtest/gtest.h>

#include "Runtime/ParticleSystem/CustomDataModule.h"
#include "Runtime/ParticleSystem/ParticleKernelTestSupport.h"
#include "Runtime/Serialization/FieldTransfer.h"

namespace
{
// Must differ from any value the tests expect to be written, or a stray write could pass
// unnoticed; the curves and colours here give no negative results.
constexpr float kUntouched = -7.0f;

// Particles with both custom data streams, every value set to kUntouched.
class CustomDataParticles : public KernelTestParticles
{
public:
    // The streams have to be added before the fill, since the loops cover just the arrays that
    // exist. They run over each array's full size, so padding slots after the last particle are
    // marked too.
    explicit CustomDataParticles(size_t count, uint32_t seed = 11u) : KernelTestParticles(count, seed)
    {
        (*this)->AddCustomData(0);
        (*this)->AddCustomData(1);
        for (auto& stream : (*this)->customData)
            for (ParticleFloatArray& component : stream)
                for (float& value : component)
                    value = kUntouched;
    }
};

// Writes the module and reads it back into a fresh one. The final position must equal the byte
// count, which shows that reading consumes exactly what writing produced. The checks are EXPECT,
// because ASSERT cannot be used in a function that returns a value.
CustomDataModule RoundTripCustomData(const CustomDataModule& source)
{
    StreamWriteTransfer writer;
    StreamWriteFields out(writer);
    // TransferFields is a single non-const function for both directions, so even writing needs the
    // cast.
    const_cast<CustomDataModule&>(source).TransferFields(out);
    const dynamic_array<uint8_t> bytes(writer.GetData().begin(), writer.GetData().end());
    CustomDataModule read;
    StreamReadTransfer reader(bytes.data(), bytes.size());
    StreamReadFields in(reader);
    read.TransferFields(in);
    EXPECT_FALSE(reader.HasFailed());
    EXPECT_EQ(reader.GetPosition(), bytes.size());
    return read;
}
} // namespace

TEST(CustomDataModule, ResetGivesStreamsOffWithFourComponentsAndWhite)
{
    CustomDataModule module;
    // Fields are moved off their defaults first; otherwise the test would pass on the
    // constructor's work even if Reset did nothing.
    module.enabled = true;
    module.mode[1] = CustomDataModule::kModeColor;
    module.componentCount[0] = 2;
    module.vectors[0][3].Reset(kMMCScalar, 5.0f);
    module.Reset();
    EXPECT_FALSE(module.enabled);
    for (int s = 0; s < 2; ++s)
    {
        EXPECT_EQ(module.mode[s], CustomDataModule::kModeDisabled);
        EXPECT_EQ(module.componentCount[s], 4);
        EXPECT_EQ(module.colors[s].GetState(), kMMGColor);
        EXPECT_EQ(module.colors[s].maxColor.r, 1.0f);
        EXPECT_EQ(module.colors[s].maxColor.a, 1.0f);
        for (const MinMaxCurve& curve : module.vectors[s])
            EXPECT_EQ(curve.GetScalar(), 0.0f);
    }
}

TEST(CustomDataModule, TheRecordClampsModesAndCountsButNotCurves)
{
    struct Case
    {
        int32_t mode, count, readMode, readCount;
    };
    // Modes are held to 0 to 2 and counts to 1 to 4: mode 3 reads back as 2 and -1 as 0, count 7
    // as 4 and -5 as 1. The last row is in range and must come back unchanged.
    const Case cases[] = {
        {1, 0, 1, 1}, {1, 7, 1, 4}, {3, 2, 2, 2}, {-1, -5, 0, 1}, {2, 4, 2, 4},
    };
    for (const Case& c : cases)
    {
        CustomDataModule source;
        source.enabled = true;
        for (int s = 0; s < 2; ++s)
        {
            source.mode[s] = c.mode;
            source.componentCount[s] = c.count;
        }
        // A very large scalar shows that the record stores curve values without limiting them.
        source.vectors[1][2].Reset(kMMCScalar, 200000.0f);
        source.colors[0].Reset(kMMGTwoColors);
        source.colors[0].minColor = ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f);
        const CustomDataModule read = RoundTripCustomData(source);
        EXPECT_TRUE(read.enabled);
        for (int s = 0; s < 2; ++s)
        {
            EXPECT_EQ(read.mode[s], c.readMode) << "mode " << c.mode << " stream " << s;
            EXPECT_EQ(read.componentCount[s], c.readCount) << "count " << c.count << " stream " << s;
        }
        EXPECT_EQ(read.vectors[1][2].GetScalar(), 200000.0f);
        EXPECT_EQ(read.colors[0].GetState(), kMMGTwoColors);
        EXPECT_EQ(read.colors[0].minColor.g, 0.5f);
    }
}

TEST(CustomDataModule, VectorModeWritesOnlyTheCountedComponentsOfTheRange)
{
    CustomDataParticles p(10);
    CustomDataModule module;
    module.enabled = true;
    module.mode[0] = CustomDataModule::kModeVector;
    module.componentCount[0] = 2;
    module.vectors[0][0].Reset(kMMCScalar, 200000.0f);
    module.vectors[0][1].Reset(kMMCTwoConstants, 3.0f);
    module.vectors[0][1].minScalar = 1.0f;
    // Component 2 has a curve of its own but lies beyond the count of 2, so its 9 must never
    // appear in the output.
    module.vectors[0][2].Reset(kMMCScalar, 9.0f);
    module.Update(*p, 4, 6);
    // Goes past the 10 particles to slot 11, the end of the last group of four, to show that the
    // padding is left alone as well.
    for (size_t i = 0; i < 12; ++i)
    {
        // The group of four from 4 reaches 8; slots before it keep their values.
        const bool written = i >= 4 && i < 8;
        // Component 1 of stream 0 draws with the base constant plus 1. With min 1 and max 3 the
        // curve gives 1 + random * 2.
        const float random = ReferenceRandomFactor(p->randomSeed[i], CustomDataModule::kVectorRandomOffset + 1u, 1);
        EXPECT_EQ(p->customData[0][0][i], written ? 200000.0f : kUntouched) << i;
        if (written)
            EXPECT_FLOAT_EQ(p->customData[0][1][i], 1.0f + random * 2.0f) << i;
        else
            EXPECT_EQ(p->customData[0][1][i], kUntouched) << i;
        EXPECT_EQ(p->customData[0][2][i], kUntouched) << i;
        EXPECT_EQ(p->customData[0][3][i], kUntouched) << i;
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(p->customData[1][c][i], kUntouched) << "stream 1 " << i;
    }
}

TEST(CustomDataModule, StreamsDrawTheirOwnRandomValuesThatRepeatForASeed)
{
    CustomDataParticles p(8);
    // Particles 2 and 5 now share seed and age but sit in different groups and lanes, so equal
    // results show that the position in the arrays has no influence.
    p->randomSeed[5] = p->randomSeed[2];
    p->lifetimePercentage[5] = p->lifetimePercentage[2];
    CustomDataModule module;
    module.enabled = true;
    for (int s = 0; s < 2; ++s)
    {
        module.mode[s] = CustomDataModule::kModeVector;
        // A range from 0 to 1 makes the output the random factor itself, which can then be
        // compared directly with the reference.
        module.vectors[s][0].Reset(kMMCTwoConstants, 1.0f);
        module.vectors[s][0].minScalar = 0.0f;
    }
    module.Update(*p, 0, 8);
    EXPECT_EQ(p->customData[0][0][5], p->customData[0][0][2]);
    EXPECT_EQ(p->customData[1][0][5], p->customData[1][0][2]);
    EXPECT_NE(p->customData[0][0][2], p->customData[1][0][2]);
    EXPECT_FLOAT_EQ(p->customData[1][0][2], ReferenceRandomFactor(p->randomSeed[2], CustomDataModule::kVectorRandomOffset + 4u, 1));
}

TEST(CustomDataModule, TwoColoursFromBlackToWhiteGiveTheGreyOfTheColourRandomValue)
{
    CustomDataParticles p(7);
    CustomDataModule module;
    module.enabled = true;
    module.mode[0] = CustomDataModule::kModeColor;
    module.colors[0].Reset(kMMGTwoColors);
    // Alpha starts at 0 like the other channels, so all four must equal the same random value.
    module.colors[0].minColor = ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f);
    module.colors[0].maxColor = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    // Colours cover every particle whatever range the pass names.
    module.Update(*p, 2, 3);
    float first[7];
    for (size_t i = 0; i < 7; ++i)
    {
        const float grey = ReferenceRandomFactor(p->randomSeed[i], CustomDataModule::kColorRandomOffset, 1);
        for (int c = 0; c < 4; ++c)
            EXPECT_FLOAT_EQ(p->customData[0][c][i], grey) << "particle " << i << " channel " << c;
        first[i] = p->customData[0][0][i];
        // The second update sees a very different age. Unchanged colours then show that the random
        // value depends on the seed and not on time.
        p->lifetimePercentage[i] = 99.0f;
    }
    module.Update(*p, 0, 7);
    for (size_t i = 0; i < 7; ++i)
        EXPECT_EQ(p->customData[0][0][i], first[i]) << "frame two, particle " << i;
}

TEST(CustomDataModule, ColourModesTable)
{
    CustomDataParticles p(4);
    // These ages give the gradient times 0, 0.5, 1 and 0.25, in particle order.
    p->lifetimePercentage[0] = 0.0f;
    p->lifetimePercentage[1] = 50.0f;
    p->lifetimePercentage[2] = 100.0f;
    p->lifetimePercentage[3] = 25.0f;
    CustomDataModule module;
    module.enabled = true;
    module.mode[1] = CustomDataModule::kModeColor;

    module.colors[1].Reset(kMMGColor);
    module.colors[1].maxColor = ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f);
    module.Update(*p, 0, 4);
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(p->customData[1][0][i], 0.1f);
        EXPECT_EQ(p->customData[1][3][i], 0.4f);
    }

    // A blended gradient from black to white over the particle's age, and stepped.
    GradientColorKey keys[2] = {{ColorRGBAf(0, 0, 0, 1), 0.0f}, {ColorRGBAf(1, 1, 1, 1), 1.0f}};
    module.colors[1].Reset(kMMGGradient);
    module.colors[1].GetOrCreateMaxGradient().SetColorKeys(keys, 2);
    module.Update(*p, 0, 4);
    // The reference is used again after the mode changes below, which edit this same gradient and
    // do not replace it.
    const Gradient& gradient = *module.colors[1].GetMaxGradient();
    for (size_t i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(p->customData[1][1][i], gradient.Evaluate(p->lifetimePercentage[i] * kAgePercentageToTime).g) << i;
    // Particle 1 is halfway through its life, so black to white must give about 0.5. This checks
    // the result without relying on the gradient's own Evaluate.
    EXPECT_NEAR(p->customData[1][1][1], 0.5f, 0.01f);

    // The mode is changed on the gradient itself, with no call on the module, because Update looks
    // it up afresh on each run.
    module.colors[1].GetOrCreateMaxGradient().m_Mode = kGradientModeFixed;
    module.Update(*p, 0, 4);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(p->customData[1][1][i], gradient.Evaluate(p->lifetimePercentage[i] * kAgePercentageToTime).g) << i;
    // A stepped gradient returns one of its key colours, so the 0.5 seen above must now be exactly
    // 0 or 1.
    EXPECT_TRUE(p->customData[1][1][1] == 0.0f || p->customData[1][1][1] == 1.0f) << p->customData[1][1][1];

    // A random colour: the gradient at the stream's random value.
    module.colors[1].GetOrCreateMaxGradient().m_Mode = kGradientModeBlend;
    // Only the state changes, so the black to white gradient stays in use. It was put back to
    // blending first, since a stepped gradient would give 0 or 1 and not the random value.
    module.colors[1].SetState(kMMGRandomColor);
    module.Update(*p, 0, 4);
    for (size_t i = 0; i < 4; ++i)
    {
        // Stream 1 draws its colour with the base constant minus 1. On a black to white gradient
        // the colour at position r is r itself, within a small tolerance.
        const float r = ReferenceRandomFactor(p->randomSeed[i], CustomDataModule::kColorRandomOffset - 1u, 1);
        EXPECT_NEAR(p->customData[1][2][i], r, 1e-3f) << i;
    }
}
