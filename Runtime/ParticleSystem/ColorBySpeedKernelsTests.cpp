/*
 * Checks colour by speed from the bottom up: the four-lane gradient evaluators, the prepared
 * tables, the mapping from speed to lookup time, and then whole kernels run over particle sets.
 * MakeGradient and MovingParticles build the inputs. The test that runs a selected kernel keeps
 * the order the module uses: prepare the tables, derive scale and offset from the range, select
 * the kernel, then let it multiply the colours in place. Results are compared as exact packed
 * bytes, red in the lowest one, so a rounding change of a single step fails.
 */
#include <gtest/gtest.h>

#include "Runtime/ParticleSystem/ColorBySpeedModule.h"
#include "Runtime/ParticleSystem/GradientKernels.h"
#include "Runtime/ParticleSystem/ParticleSpeed.h"
#include "Runtime/ParticleSystem/ParticleKernelTestSupport.h"

namespace
{
// Alpha is 1 at both ends, so a colour read from the result has alpha byte 255 and the tests can
// vary the colour keys alone.
Gradient MakeGradient(std::initializer_list<GradientColorKey> colors, GradientMode mode)
{
    Gradient gradient;
    gradient.SetColorKeys(colors.begin(), int(colors.size()));
    const GradientAlphaKey alpha[2] = {{1.0f, 0.0f}, {1.0f, 1.0f}};
    gradient.SetAlphaKeys(alpha, 2);
    gradient.m_Mode = mode;
    return gradient;
}

// Particles moving along x at the given speeds, white.
struct MovingParticles
{
    ParticleSystemParticles* p = ParticleSystemParticles::Create();
    std::vector<uint32_t> colors;
    explicit MovingParticles(std::initializer_list<float> speeds)
    {
        p->Resize(speeds.size());
        size_t i = 0;
        for (float s : speeds)
        {
            // Half of the speed goes into each velocity array, so a kernel that reads only one of
            // them sees s / 2 and looks up the wrong time.
            p->velocity[0][i] = s * 0.5f;
            p->animatedVelocity[0][i] = s * 0.5f;
            // Seeds differ per particle but depend only on the index, so two sets of the same size
            // draw the same random factors.
            p->randomSeed[i] = uint32_t(i * 7919u);
            ++i;
        }
        // Kernels work in whole blocks of four and write past the particle count, so the buffer
        // covers the capacity plus the block slack. White is the neutral start: the result is then
        // the looked-up colour itself.
        colors.assign(p->GetCapacity() + ParticleSystemParticles::kBlockSlack, 0xFFFFFFFFu);
    }
    ~MovingParticles() { p->Release(); }
};
}

TEST(GradientKernels, MinMaxGradientFourLaneCases)
{
    const float times[4] = {0.0f, 0.25f, 0.5f, 1.0f};
    const float factors[4] = {0.0f, 0.25f, 0.5f, 1.0f};
    uint32_t out[4];

    MinMaxGradient constant;
    // Channels outside 0 to 1 must clamp before packing: 1.2 gives 255 and -0.1 gives 0. In range
    // they round to nearest, so 0.5 x 255 = 127.5 gives 128.
    constant.maxColor = ColorRGBAf(1.2f, 0.5f, -0.1f, 1.0f);
    MinMaxGradient::EvaluateColor32x4(constant, times, factors, out);
    for (uint32_t c : out)
        EXPECT_EQ(c, PackedRgba(255, 128, 0, 255));

    MinMaxGradient twoColors;
    twoColors.Reset(kMMGTwoColors);
    twoColors.minColor = ColorRGBAf(0, 0, 0, 1);
    MinMaxGradient::EvaluateColor32x4(twoColors, times, factors, out);
    // The factor weighs black against the max colour: 0.25 x 255 = 63.75 rounds to 64, and 127.5
    // rounds to 128.
    const uint32_t reds[4] = {0, 64, 128, 255};
    for (int lane = 0; lane < 4; ++lane)
        EXPECT_EQ(out[lane] & 0xFF, reds[lane]) << lane;

    // A single colour key reads white; fewer than two keys are padded to the one key.
    MinMaxGradient single;
    single.Reset(kMMGGradient);
    single.GetOrCreateMaxGradient().m_NumColorKeys = 1;
    // The key is a grey that would pack to 51, so the white result below shows that its colour was
    // not used.
    single.GetOrCreateMaxGradient().m_Keys[0] = ColorRGBAf(0.2f, 0.2f, 0.2f, 1.0f);
    MinMaxGradient::EvaluateColor32x4(single, times, factors, out);
    EXPECT_EQ(out[2], 0xFFFFFFFFu);

    // A random colour ignores the times.
    MinMaxGradient random;
    random.Reset(kMMGRandomColor);
    random.GetOrCreateMaxGradient() = MakeGradient({{ColorRGBAf(0, 0, 0), 0.0f}, {ColorRGBAf(1, 1, 1), 1.0f}}, kGradientModeBlend);
    // The factors are equal while the times run from 0 to 1. A lookup by time would make lane 0
    // black and lane 3 white.
    const float same[4] = {0.3f, 0.3f, 0.3f, 0.3f};
    MinMaxGradient::EvaluateColor32x4(random, times, same, out);
    EXPECT_EQ(out[0], out[3]);
}

TEST(GradientKernels, InstancesFollowTheGradientsModes)
{
    MinMaxGradient two;
    two.Reset(kMMGTwoGradients);
    EXPECT_EQ(MinMaxGradient::SelectEvaluateColor32x4(two), &MinMaxGradient::EvaluateColor32x4);
    // One mode changes at a time, so the checks pass through neither fixed, max only, both and min
    // only.
    two.GetOrCreateMaxGradient().m_Mode = kGradientModeFixed;
    EXPECT_EQ(MinMaxGradient::SelectEvaluateColor32x4(two), &MinMaxGradient::EvaluateColor32x4MaxFixed);
    two.GetOrCreateMinGradient().m_Mode = kGradientModeFixed;
    EXPECT_EQ(MinMaxGradient::SelectEvaluateColor32x4(two), &MinMaxGradient::EvaluateColor32x4BothFixed);
    two.GetOrCreateMaxGradient().m_Mode = kGradientModeBlend;
    EXPECT_EQ(MinMaxGradient::SelectEvaluateColor32x4(two), &MinMaxGradient::EvaluateColor32x4MinFixed);
    two.SetState(kMMGGradient); // the min gradient's mode only counts for two gradients
    // At this point max blends and min is still fixed, so a selector that looked at both modes
    // would return the min-fixed instance.
    EXPECT_EQ(MinMaxGradient::SelectEvaluateColor32x4(two), &MinMaxGradient::EvaluateColor32x4);
}

TEST(GradientKernels, TwoGradientsBlendPackedBytes)
{
    MinMaxGradient two;
    two.Reset(kMMGTwoGradients);
    // Multiples of 1/255, so that the keys land on the bytes 10 and 250 without rounding in the
    // way.
    const float tenth = 10.0f / 255.0f, top = 250.0f / 255.0f;
    // Both keys of each gradient hold the same colour. The time then has no influence and the
    // result depends on the factor alone.
    two.GetOrCreateMinGradient() = MakeGradient({{ColorRGBAf(tenth, 0, 0), 0.0f}, {ColorRGBAf(tenth, 0, 0), 1.0f}}, kGradientModeBlend);
    two.GetOrCreateMaxGradient() = MakeGradient({{ColorRGBAf(top, 0, 0), 0.0f}, {ColorRGBAf(top, 0, 0), 1.0f}}, kGradientModeBlend);
    const float times[4] = {0.5f, 0.5f, 0.5f, 0.5f};
    const float factors[4] = {0.0f, 0.5f, 1.0f, 0.999f};
    uint32_t out[4];
    MinMaxGradient::EvaluateColor32x4(two, times, factors, out);
    EXPECT_EQ(out[0] & 0xFF, 10u);
    // Exact arithmetic would give 130 here and 250 at factor 1. The blend of packed bytes lands
    // one lower in both cases, and the expected values pin that down.
    EXPECT_EQ(out[1] & 0xFF, 129u);
    EXPECT_EQ(out[2] & 0xFF, 249u);

    // The tables must reproduce the direct evaluation bit for bit, including lane 3 at 0.999,
    // which has no expected byte of its own above. Otherwise a colour would shift with the path
    // that computed it.
    OptimizedGradient tables[2];
    two.PrepareForEvaluation(tables);
    uint32_t fromTables[4];
    EvaluateTwoOptimizedGradients(tables, times, factors, fromTables);
    for (int lane = 0; lane < 4; ++lane)
        EXPECT_EQ(fromTables[lane], out[lane]) << lane;
}

TEST(GradientKernels, TableLookups)
{
    OptimizedGradient blend;
    blend.Init(MakeGradient({{ColorRGBAf(0, 0, 0), 0.0f}, {ColorRGBAf(1, 1, 1), 1.0f}}, kGradientModeBlend));
    const float half[4] = {0.5f, 0.0f, 1.0f, 0.25f};
    uint32_t out[4];
    LookupOptimizedGradientBlend4(blend, half, out);
    EXPECT_EQ(out[0] & 0xFF, 127u); // w = 127 gives floor((127 x 255 + 128) / 256)
    EXPECT_EQ(out[1] & 0xFF, 0u);
    EXPECT_EQ(out[2] & 0xFF, 255u); // not done at the last key's time: the closing entry's colour

    OptimizedGradient fixed;
    fixed.Init(MakeGradient({{ColorRGBAf(1, 0, 0), 0.0f}, {ColorRGBAf(0, 1, 0), 0.5f}, {ColorRGBAf(0, 0, 1), 1.0f}},
                            kGradientModeFixed));
    const float quarter[4] = {0.25f, 0.75f, 0.0f, 1.0f};
    LookupOptimizedGradientFixed4(fixed, quarter, out);
    // Between two keys a fixed gradient shows the later one: 0.25 lies between red at 0 and green
    // at 0.5 and reads green, 0.75 reads blue.
    EXPECT_EQ(out[0], PackedRgba(0, 255, 0, 255));
    EXPECT_EQ(out[1], PackedRgba(0, 0, 255, 255));
    EXPECT_EQ(out[3], PackedRgba(0, 0, 255, 255));

    // A table without entries reads white in both lookups, which leaves a colour unchanged when it
    // is multiplied in.
    OptimizedGradient empty{};
    empty.count = 0;
    LookupOptimizedGradientFixed4(empty, quarter, out);
    EXPECT_EQ(out[0], 0xFFFFFFFFu);
    LookupOptimizedGradientBlend4(empty, quarter, out);
    EXPECT_EQ(out[1], 0xFFFFFFFFu);
}

TEST(ColorBySpeedKernels, SpeedsMapThroughTheRangeAndModulate)
{
    MinMaxGradient gradient;
    gradient.Reset(kMMGGradient);
    gradient.GetOrCreateMaxGradient() =
        MakeGradient({{ColorRGBAf(1, 0, 0), 0.0f}, {ColorRGBAf(0, 0, 1), 1.0f}}, kGradientModeBlend);
    OptimizedGradient tables[2];
    gradient.PrepareForEvaluation(tables);
    float scale, offset;
    // Speeds 1 to 3 map to times 0 to 1, so scale is 0.5 and offset -0.5. Speed 2 gives 0.5, while
    // 0.5 gives -0.25 and 10 gives 4.5, which are clamped to 0 and 1.
    GetSpeedScaleOffset(1.0f, 3.0f, scale, offset);

    // At rest and below the range: time 0 (red); above it: time 1 (blue); inside: between.
    MovingParticles particles({0.0f, 0.5f, 10.0f, 2.0f, 3.0f});
    particles.colors[1] = PackedRgba(128, 255, 255, 1);
    ColorBySpeedModule::Kernel kernel = ColorBySpeedModule::SelectKernel(gradient);
    ASSERT_EQ(kernel, &ColorBySpeedModule::ApplyGradient);
    kernel(*particles.p, particles.colors.data(), tables, gradient, scale, offset);
    EXPECT_EQ(particles.colors[0], PackedRgba(255, 0, 0, 255));
    EXPECT_EQ(particles.colors[1], PackedRgba(128, 0, 0, 1)); // 128 x 255 and 1 x 255 keep their bytes
    EXPECT_EQ(particles.colors[2], PackedRgba(0, 0, 255, 255));
    // Halfway, red and blue share the 255 as 128 and 127, because the blend weight is a whole
    // number and cannot split it evenly.
    EXPECT_EQ(particles.colors[3], PackedRgba(128, 0, 127, 255));
    // Colours past the count are computed with the block and carry no meaning; past the
    // block they are untouched.
    EXPECT_EQ(particles.colors[8], 0xFFFFFFFFu);
}

TEST(ColorBySpeedKernels, KernelSelectionAndRandomTwoGradients)
{
    struct Case
    {
        MinMaxGradientState state;
        GradientMode maxMode, minMode;
        ColorBySpeedModule::Kernel expected;
    };
    // The last two rows set both modes to fixed although their states read no gradient mode, and
    // still expect the generic kernel.
    const Case cases[] = {
        {kMMGGradient, kGradientModeFixed, kGradientModeBlend, &ColorBySpeedModule::ApplyGradientFixed},
        {kMMGTwoGradients, kGradientModeBlend, kGradientModeBlend, &ColorBySpeedModule::ApplyTwoGradients},
        {kMMGTwoGradients, kGradientModeFixed, kGradientModeBlend, &ColorBySpeedModule::ApplyTwoGradientsMaxFixed},
        {kMMGTwoGradients, kGradientModeBlend, kGradientModeFixed, &ColorBySpeedModule::ApplyTwoGradientsMinFixed},
        {kMMGTwoGradients, kGradientModeFixed, kGradientModeFixed, &ColorBySpeedModule::ApplyTwoGradientsBothFixed},
        {kMMGTwoColors, kGradientModeFixed, kGradientModeFixed, &ColorBySpeedModule::ApplyMinMaxGradient},
        {kMMGRandomColor, kGradientModeFixed, kGradientModeFixed, &ColorBySpeedModule::ApplyMinMaxGradient},
    };
    for (const Case& c : cases)
    {
        MinMaxGradient gradient;
        // The modes are set first and the state is switched last, so the selector meets modes left
        // over from another state.
        gradient.Reset(kMMGTwoGradients);
        gradient.GetOrCreateMaxGradient().m_Mode = c.maxMode;
        gradient.GetOrCreateMinGradient().m_Mode = c.minMode;
        gradient.SetState(c.state);
        EXPECT_EQ(ColorBySpeedModule::SelectKernel(gradient), c.expected) << c.state;
    }

    // Two colours through the generic kernel: each particle's factor comes from its seed
    // with the colour-by-speed stream, so a repeat gives the same colours.
    MinMaxGradient two;
    two.Reset(kMMGTwoColors);
    two.minColor = ColorRGBAf(0, 0, 0, 1);
    // Nothing fills these tables. The colours expected below follow from the two colours and the
    // random factor alone.
    OptimizedGradient tables[2];
    // Six particles leave the second block half full. Only the first six colours are compared.
    MovingParticles a({1, 1, 1, 1, 1, 1});
    MovingParticles b({1, 1, 1, 1, 1, 1});
    ColorBySpeedModule::ApplyMinMaxGradient(*a.p, a.colors.data(), tables, two, 1.0f, 0.0f);
    ColorBySpeedModule::ApplyMinMaxGradient(*b.p, b.colors.data(), tables, two, 1.0f, 0.0f);
    for (size_t i = 0; i < 6; ++i)
    {
        EXPECT_EQ(a.colors[i], b.colors[i]);
        const float r = ReferenceRandomFactor(a.p->randomSeed[i], kStreamColorBySpeed, 1);
        // With black as the min colour and white particles, the red byte is the factor itself,
        // rounded: 0.5 would give 128.
        EXPECT_EQ(a.colors[i] & 0xFF, uint32_t(r * 255.0f + 0.5f)) << i;
    }
}

TEST(ColorBySpeedKernels, NarrowRangesMapEverySpeedToTimeZero)
{
    // Starting from -1 shows that both outputs are written even when the range has no usable
    // width.
    float scale = -1.0f, offset = -1.0f;
    // In float, 2 + 1e-10 rounds back to 2, so the width is zero and a plain 1 / width would not
    // be finite.
    GetSpeedScaleOffset(2.0f, 2.0f + 1e-10f, scale, offset);
    EXPECT_EQ(scale, 0.0f);
    EXPECT_EQ(offset, 0.0f);
    GetSpeedScaleOffset(0.0f, 4.0f, scale, offset);
    EXPECT_EQ(scale, 0.25f);
    // Negative and positive zero compare equal, so this accepts either sign.
    EXPECT_EQ(offset, -0.0f);
}
