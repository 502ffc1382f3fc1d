#include "Modules/Terrain/Public/SpeedTreeWind.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <vector>

#include "Modules/Terrain/StoredFieldsTestSupport.h"
#include "Runtime/Serialization/FieldTransfer.h"
#include "Runtime/Serialization/StreamTransfer.h"
#include "Runtime/Serialization/TransferFwd.h"

namespace
{
void ExpectVector(const Vector4f& actual, const Vector4f& expected)
{
    EXPECT_FLOAT_EQ(actual.x, expected.x);
    EXPECT_FLOAT_EQ(actual.y, expected.y);
    EXPECT_FLOAT_EQ(actual.z, expected.z);
    EXPECT_FLOAT_EQ(actual.w, expected.w);
}

// Stored data with only one branch anchor and one flag.
struct PartialWind
{
    float anchor = 7.0f;
    bool rolling = true;
    template<typename Fields>
    void TransferFields(Fields& fields)
    {
        fields.Basic("BranchWindAnchor2", anchor);
        fields.Basic("ROLLING", rolling);
    }
};

class SpeedTreeWindTest : public ::testing::Test
{
protected:
    void SetUp() override { RegisterBuiltinTypeConverters(); }
};
} // namespace

TEST_F(SpeedTreeWindTest, NewRecordHasTheModelDefaults)
{
    const SpeedTreeWind wind;
    EXPECT_EQ(wind.GetParameters().m_sParams.m_fStrengthResponse, 5.0f);
    EXPECT_EQ(wind.GetParameters().m_sParams.m_fDirectionResponse, 2.5f);
    EXPECT_EQ(wind.GetParameters().m_sParams.m_fGlobalHeight, 50.0f);
    EXPECT_EQ(wind.GetParameters().m_sParams.m_fGlobalHeightExponent, 2.0f);
    for (const SWindGroup* group : {&wind.GetParameters().m_sParams.LeafGroup1, &wind.GetParameters().m_sParams.LeafGroup2})
        EXPECT_EQ(group->m_fTwitchSharpness, 20.0f);
    for (const SBranchWindLevel* level : {&wind.GetParameters().m_sParams.BranchLevel1, &wind.GetParameters().m_sParams.BranchLevel2})
        EXPECT_EQ(level->m_fTwitch, 0.75f);
    for (bool option : wind.GetParameters().m_abOptions)
        EXPECT_FALSE(option);
    EXPECT_EQ(wind.GetParameters().m_sParams.m_afOscillation[9][9], 0.0f);
    EXPECT_EQ(wind.GetLastTime(), -1.0);
    EXPECT_EQ(wind.GetDirection(), Vector3f(1, 0, 0));
}

TEST_F(SpeedTreeWindTest, FirstAdvanceHasNoTimeStep)
{
    SpeedTreeWind wind;
    wind.EditParameters([](SpeedTreeWindParameters& parameters) {
        parameters.m_sParams.m_afGlobalDistance[0] = 0.7f;
        parameters.m_sParams.m_afOscillation[0][0] = 3.0f;
    });
    wind.Advance(true, 10.0);
    EXPECT_EQ(wind.GetPhases()[0], 0.0f);
    ExpectVector(wind.GetShaderVector(kWindVector), Vector4f(1, 0, 0, 0));
    ExpectVector(wind.GetShaderVector(kWindGlobal), Vector4f(0, 0.7f, 0.02f, 2.0f));
    // The next step advances by dt × the curve at the current strength.
    wind.Advance(true, 10.5);
    EXPECT_FLOAT_EQ(wind.GetPhaseSteps()[0], 1.5f);
    EXPECT_FLOAT_EQ(wind.GetShaderVector(kWindGlobal).x, 1.5f);
}

TEST_F(SpeedTreeWindTest, StrengthChangeIsASmoothstepOverTheResponseTime)
{
    SpeedTreeWind wind;
    wind.Advance(true, 2.0);
    wind.SetDirectionAndStrength(Vector4f(1, 0, 0, 1));
    EXPECT_DOUBLE_EQ(wind.GetStrengthEndTime(), 7.0);
    EXPECT_TRUE(wind.IsInTransition());
    wind.Advance(true, 4.5);
    EXPECT_FLOAT_EQ(wind.GetStrength(), 0.5f);
    wind.Advance(true, 7.0);
    EXPECT_FLOAT_EQ(wind.GetStrength(), 1.0f);
    EXPECT_FALSE(wind.IsInTransition());
    // The same targets again start nothing.
    wind.SetDirectionAndStrength(Vector4f(1, 0, 0, 1));
    EXPECT_DOUBLE_EQ(wind.GetStrengthEndTime(), 7.0);
    // Strengths above 1 stay unclamped as targets, clamped in the table.
    wind.SetDirectionAndStrength(Vector4f(1, 0, 0, 3));
    wind.Advance(true, 100.0);
    EXPECT_EQ(wind.GetTargetStrength(), 3.0f);
    EXPECT_EQ(wind.GetShaderVector(kWindVector).w, 1.0f);
}

TEST_F(SpeedTreeWindTest, ReversedDirectionPassesThroughZeroHalfWay)
{
    SpeedTreeWind wind;
    wind.Advance(true, 0.0);
    wind.SetDirectionAndStrength(Vector4f(-1, 0, 0, 0));
    EXPECT_DOUBLE_EQ(wind.GetDirectionEndTime(), 2.5);
    wind.Advance(true, 1.25);
    ExpectVector(wind.GetShaderVector(kWindVector), Vector4f(0, 0, 0, 0));
    wind.Advance(true, 2.5);
    EXPECT_EQ(wind.GetDirection(), Vector3f(-1, 0, 0));
    // A tiny turn takes half the response time.
    wind.SetDirectionAndStrength(Vector4f(-1, 1e-4f, 0, 0));
    EXPECT_NEAR(wind.GetDirectionEndTime(), 2.5 + 1.25, 1e-6);
    // A zero-length wind still gives finite values.
    wind.SetDirectionAndStrength(Vector4f(0, 0, 0, 0));
    for (double t : {3.0, 3.5, 9.0})
    {
        wind.Advance(true, t);
        for (int i = 0; i < 4 * kWindVectorCount; ++i)
            ASSERT_TRUE(std::isfinite(wind.GetShaderTable()[i])) << i;
    }
}

TEST_F(SpeedTreeWindTest, CurvesAreSampledAtTheTableStrength)
{
    struct Case
    {
        float strength, expected;
    };
    // Points 10·i: strength 1 is point 9 exactly, 0.5 blends points 4 and 5 equally.
    const Case cases[] = {{0.0f, 0.0f}, {1.0f, 90.0f}, {0.5f, 45.0f}, {2.0f, 90.0f}, {-1.0f, 0.0f}, {1.0f / 9.0f, 10.0f}};
    for (const Case& c : cases)
    {
        SpeedTreeWind wind;
        wind.EditParameters([](SpeedTreeWindParameters& parameters) {
            parameters.m_sParams.m_fStrengthResponse = 0.0f; // lands on the target at once
            for (int i = 0; i < 10; ++i)
                parameters.m_sParams.m_afGlobalDistance[i] = 10.0f * float(i);
        });
        wind.Advance(true, 0.0);
        wind.SetDirectionAndStrength(Vector4f(1, 0, 0, c.strength));
        wind.Advance(true, 0.0);
        EXPECT_NEAR(wind.GetShaderVector(kWindGlobal).y, c.expected, 1e-4f) << c.strength;
    }
}

TEST_F(SpeedTreeWindTest, TableTermsFollowOptionsAnchorAndTwitch)
{
    SpeedTreeWind wind;
    wind.EditParameters([](SpeedTreeWindParameters& parameters) {
        parameters.m_sParams.m_fStrengthResponse = 0.0f;
        parameters.m_fMaxBranchLevel1Length = 4.0f;
        parameters.BranchWindAnchor1 = 3.0f;
        parameters.m_sParams.BranchLevel1.m_afDirectionAdherence[9] = 0.5f;
        parameters.m_sParams.BranchLevel2.m_afDirectionAdherence[9] = 0.25f;
        parameters.m_abOptions[kWindOptionBranchDirectional1] = true;
        parameters.m_sParams.m_afOscillation[5][9] = 2.0f;
        parameters.m_sParams.m_fGlobalHeight = 0.0f;
    });
    wind.Advance(true, 0.0);
    wind.SetDirectionAndStrength(Vector4f(1, 0, 0, 1));
    wind.Advance(true, 0.0);
    EXPECT_FLOAT_EQ(wind.GetShaderVector(kWindBranchAdherences).y, 2.0f); // × the branch length
    EXPECT_FLOAT_EQ(wind.GetShaderVector(kWindBranchAdherences).z, 0.25f);
    EXPECT_FLOAT_EQ(wind.GetShaderVector(kWindLeaf1Twitch).y, 0.5f * 20.0f * 10.0f);
    EXPECT_FLOAT_EQ(wind.GetShaderVector(kWindLeaf2Twitch).y, 0.0f); // frequency below 2^-23
    EXPECT_FLOAT_EQ(wind.GetShaderVector(kWindGlobal).z, 1.0f);     // global height 0
    // Anchor: (0, 3, 0) + (1, 0, 0)·4·1 = (4, 3, 0), length 5.
    ExpectVector(wind.GetShaderVector(kWindBranchAnchor), Vector4f(0.8f, 0.6f, 0, 5));
}

TEST_F(SpeedTreeWindTest, DisabledTableWritesTheNoWindValuesAndKeepsTheAnchorLength)
{
    SpeedTreeWind wind;
    wind.EditParameters([](SpeedTreeWindParameters& parameters) { parameters.m_fMaxBranchLevel1Length = 2.0f; });
    wind.Advance(true, 0.0);
    ASSERT_FLOAT_EQ(wind.GetShaderVector(kWindBranchAnchor).w, 2.0f);
    wind.Advance(false, 1.0);
    int ones = 0;
    for (int i = 0; i < 4 * kWindVectorCount; ++i)
        if (i != 4 * kWindBranchAnchor + 3)
            ones += wind.GetShaderTable()[i] == 1.0f ? 1 : 0;
    EXPECT_EQ(ones, 6);
    EXPECT_EQ(wind.GetShaderVector(kWindVector).x, 1.0f);
    EXPECT_EQ(wind.GetShaderVector(kWindGlobal).z, 1.0f);
    EXPECT_EQ(wind.GetShaderVector(kWindGlobal).w, 1.0f);
    EXPECT_EQ(wind.GetShaderVector(kWindLeaf1Ripple).z, 1.0f);
    EXPECT_EQ(wind.GetShaderVector(kWindLeaf2Ripple).z, 1.0f);
    EXPECT_EQ(wind.GetShaderVector(kWindFrondRipple).w, 1.0f);
    EXPECT_FLOAT_EQ(wind.GetShaderVector(kWindBranchAnchor).w, 2.0f);
    EXPECT_EQ(wind.GetLastTime(), 1.0);
}

TEST_F(SpeedTreeWindTest, InstancePhasesResyncThenAddTheWindsSteps)
{
    SpeedTreeWind wind;
    wind.EditParameters([](SpeedTreeWindParameters& parameters) { parameters.m_sParams.m_afOscillation[2][0] = 1.0f; });
    wind.Advance(true, 0.0);
    wind.Advance(true, 2.0);
    SpeedTreeWindPhases phases;
    phases.m_afPhase[2] = 100.0f;
    phases.m_bResync = true;
    phases.Advance(wind);
    EXPECT_FALSE(phases.m_bResync);
    EXPECT_EQ(phases.m_afPhase[2], 2.0f);
    wind.Advance(true, 2.5);
    phases.Advance(wind);
    EXPECT_EQ(phases.m_afPhase[2], 2.5f);
    phases.Clear();
    EXPECT_EQ(phases.m_afPhase[2], 0.0f);
    EXPECT_EQ(phases.m_fLastTime, 0.0f);
}

TEST_F(SpeedTreeWindTest, ParameterBlockRoundTripsInBothByteOrders)
{
    SpeedTreeWind original;
    original.EditParameters([](SpeedTreeWindParameters& parameters) {
        parameters.m_sParams.m_afOscillation[3][7] = 1.25f;
        parameters.m_sParams.LeafGroup2.m_fLeewardScalar = -6.5f;
        parameters.m_fMaxBranchLevel1Length = 9.0f;
        parameters.m_abOptions[27] = true;
    });
    for (int options : {0, int(kSwapEndianess)})
    {
        StoredFields stored;
        StoreFields(original, "SpeedTreeWind", stored, options);
        ASSERT_EQ(stored.bytes.size(), 1376u);
        // The flags sit at 1348..1375, one byte each, never swapped.
        EXPECT_EQ(stored.bytes[1348 + 27], 1);
        SpeedTreeWind loaded;
        EXPECT_TRUE(ReadStoredFields(stored, "SpeedTreeWind", loaded, options));
        EXPECT_EQ(std::memcmp(&loaded.GetParameters(), &original.GetParameters(),
                              sizeof(SpeedTreeWindParameters)),
                  0)
            << options;
    }
    // Little-endian float at its offset: Oscillation3_7 is float 16 + 4·37.
    StoredFields little;
    StoreFields(original, "SpeedTreeWind", little);
    float value = 0.0f;
    std::memcpy(&value, little.bytes.data() + 16 + 4 * 37, 4);
    EXPECT_EQ(value, 1.25f);
}

TEST_F(SpeedTreeWindTest, FieldsMissingFromStoredDataKeepTheirDefaults)
{
    PartialWind partial;
    StoredFields stored;
    StoreFields(partial, "SpeedTreeWind", stored);

    SpeedTreeWind loaded;
    EXPECT_TRUE(ReadStoredFields(stored, "SpeedTreeWind", loaded));
    EXPECT_EQ(loaded.GetParameters().BranchWindAnchor2, 7.0f);
    EXPECT_TRUE(loaded.GetParameters().m_abOptions[27]);
    const SpeedTreeWind defaults;
    EXPECT_EQ(std::memcmp(&loaded.GetParameters().m_sParams, &defaults.GetParameters().m_sParams, sizeof(SParams)), 0);
}

TEST_F(SpeedTreeWindTest, OtherByteOrderDataHoldsSwappedFloatsAndUnswappedFlags)
{
    SpeedTreeWind original;
    original.EditParameters([](SpeedTreeWindParameters& parameters) {
        parameters.m_sParams.m_afOscillation[3][7] = 1.25f;
        parameters.m_abOptions[0] = true;
        parameters.m_abOptions[27] = true;
    });
    StoredFields swapped;
    StoreFields(original, "SpeedTreeWind", swapped, kSwapEndianess);
    ASSERT_EQ(swapped.bytes.size(), 1376u);
    uint8_t little[4];
    const float value = 1.25f;
    std::memcpy(little, &value, 4);
    const uint8_t* stored = swapped.bytes.data() + 16 + 4 * 37;
    EXPECT_EQ(std::vector<uint8_t>(stored, stored + 4), std::vector<uint8_t>({little[3], little[2], little[1], little[0]}));
    EXPECT_EQ(swapped.bytes[1348], 1);
    EXPECT_EQ(swapped.bytes[1349], 0);
    EXPECT_EQ(swapped.bytes[1375], 1);
}

// A parameter changed between two advances of a settled wind shows in the next table as it
// would in a record that had it from the start: nothing derived from an old value lingers.
TEST_F(SpeedTreeWindTest, ParametersChangedUnderASettledWindShowInTheNextTable)
{
    struct Case
    {
        const char* name;
        void (*change)(SpeedTreeWindParameters& parameters);
        // The table vector compared, or the whole table: a frequency also moves its phase,
        // which has run from the start in the other record.
        int vector = -1;
    };
    const Case cases[] = {
        {"global height", [](SpeedTreeWindParameters& parameters) { parameters.m_sParams.m_fGlobalHeight = 20.0f; }},
        {"anchor offset", [](SpeedTreeWindParameters& parameters) { parameters.m_sParams.m_fAnchorOffset = 0.5f; }},
        {"anchor distance scale", [](SpeedTreeWindParameters& parameters) { parameters.m_sParams.m_fAnchorDistanceScale = 3.0f; }},
        {"branch length", [](SpeedTreeWindParameters& parameters) { parameters.m_fMaxBranchLevel1Length = 7.0f; }},
        {"anchor x", [](SpeedTreeWindParameters& parameters) { parameters.BranchWindAnchor0 = 1.5f; }},
        {"anchor y", [](SpeedTreeWindParameters& parameters) { parameters.BranchWindAnchor1 = -2.0f; }},
        {"anchor z", [](SpeedTreeWindParameters& parameters) { parameters.BranchWindAnchor2 = 0.25f; }},
        {"first twitch sharpness", [](SpeedTreeWindParameters& parameters) { parameters.m_sParams.LeafGroup1.m_fTwitchSharpness = 3.0f; }},
        {"second twitch sharpness", [](SpeedTreeWindParameters& parameters) { parameters.m_sParams.LeafGroup2.m_fTwitchSharpness = 5.0f; }},
        {"first twitch frequency", [](SpeedTreeWindParameters& parameters) { parameters.m_sParams.m_afOscillation[5][4] = 0.75f; }, kWindLeaf1Twitch},
        {"second twitch frequency", [](SpeedTreeWindParameters& parameters) { parameters.m_sParams.m_afOscillation[8][4] = 1.25f; }, kWindLeaf2Twitch},
    };
    auto make = [] {
        SpeedTreeWind wind;
        wind.EditParameters([](SpeedTreeWindParameters& parameters) {
            parameters.m_fMaxBranchLevel1Length = 2.0f;
            parameters.BranchWindAnchor1 = 1.0f;
            for (int m = 0; m < 10; ++m)
                for (int k = 0; k < 10; ++k)
                    parameters.m_sParams.m_afOscillation[m][k] = 0.5f + 0.1f * float(m + k);
        });
        return wind;
    };
    // Settled on a direction and a strength well before the last advance.
    auto run = [](SpeedTreeWind& wind, void (*change)(SpeedTreeWindParameters&), int changeBefore) {
        wind.Advance(true, 0.0);
        wind.SetDirectionAndStrength(Vector4f(0.6f, 0.0f, 0.8f, 0.45f));
        for (int frame = 1; frame <= 60 * 12; ++frame)
        {
            if (frame == changeBefore)
                wind.EditParameters(change);
            wind.Advance(true, double(frame) / 60.0);
        }
    };
    for (const Case& c : cases)
    {
        SpeedTreeWind changedLate = make(), changedFirst = make(), unchanged = make();
        run(changedLate, c.change, 60 * 12);
        run(changedFirst, c.change, 1);
        run(unchanged, [](SpeedTreeWindParameters&) {}, 1);
        const size_t offset = c.vector < 0 ? 0 : size_t(4 * c.vector + 1);
        const size_t bytes = c.vector < 0 ? sizeof(float) * 4 * kWindVectorCount : sizeof(float);
        EXPECT_EQ(std::memcmp(changedLate.GetShaderTable() + offset, changedFirst.GetShaderTable() + offset, bytes), 0) << c.name;
        EXPECT_NE(std::memcmp(changedLate.GetShaderTable() + offset, unchanged.GetShaderTable() + offset, bytes), 0) << c.name;
    }
}

namespace
{
// Two floats alike bit for bit, or both NaN (a NaN's payload depends on which operand the
// processor keeps).
bool SameFloat(float a, float b)
{
    uint32_t x, y;
    std::memcpy(&x, &a, 4);
    std::memcpy(&y, &b, 4);
    return x == y || (std::isnan(a) && std::isnan(b));
}

// Float i of the block holds 0.25·i + 0.5 from the curves on, so every curve point differs
// from every other; the responses are short and the anchor terms keep their defaults.
void NumberCurves(SpeedTreeWind& wind)
{
    wind.EditParameters([](SpeedTreeWindParameters& parameters) {
        float* floats = &parameters.m_sParams.m_fStrengthResponse;
        for (int i = 4; i < int(sizeof(SParams) / sizeof(float)); ++i)
            floats[i] = 0.25f * float(i) + 0.5f;
        parameters.m_sParams.m_fStrengthResponse = 2.0f;
        parameters.m_sParams.m_fDirectionResponse = 1.5f;
    });
}

// Numbered curves and a first branch level long enough and anchored, so that the anchor
// terms of the wind's table count.
void NumberAndAnchor(SpeedTreeWind& wind)
{
    NumberCurves(wind);
    wind.EditParameters([](SpeedTreeWindParameters& parameters) {
        parameters.m_fMaxBranchLevel1Length = 2.0f;
        parameters.BranchWindAnchor1 = 1.0f;
    });
}

SpeedTreeWind AnchoredNumberedWind()
{
    SpeedTreeWind wind;
    NumberAndAnchor(wind);
    return wind;
}

// Whether table float i holds one of the ten phases, which run from a wind's first advance, so
// that two winds with other histories differ there.
bool IsPhaseComponent(int i)
{
    for (int vector : {kWindGlobal, kWindBranch, kWindLeaf1Ripple, kWindLeaf1Tumble, kWindLeaf2Ripple, kWindLeaf2Tumble, kWindFrondRipple})
        if (i == 4 * vector)
            return true;
    for (int vector : {kWindBranch, kWindLeaf1Twitch, kWindLeaf2Twitch})
        if (i == 4 * vector + 2)
            return true;
    return false;
}

// Allows the widest lane form again (the default) when a test that switches forms ends.
struct LaneWidthRestored
{
    ~LaneWidthRestored() { SetWindLaneWidth(16); }
};

// The scalar form and both lane forms (a processor without the sixteen-lane one runs the
// eight-lane form for it).
constexpr int kLaneWidths[] = {0, 8, 16};
} // namespace

// Every parameter changed alone under a settled wind (each float of the block, each option)
// shows at the very next advance as in a wind built with it, in both forms, with the table
// strength at every curve point in turn: what the advance keeps between frames (the
// parameter-only components, the curve points it samples between, the anchor row, a settled
// wind's table) is made again from the new value. Phases run from the start, so they differ
// with a frequency; their steps are compared instead. The winds are anchored with a branch
// length, or off every axis without one (so that the direction does not reach the anchor row,
// until the length changes).
TEST_F(SpeedTreeWindTest, EachParameterChangedAloneShowsInTheNextTableAsInAFreshWind)
{
    constexpr size_t kFloats = offsetof(SpeedTreeWindParameters, m_abOptions) / sizeof(float);
    struct Change
    {
        int parameter; // a float of the block, or kFloats + an option
        void Apply(SpeedTreeWind& wind) const
        {
            wind.EditParameters([this](SpeedTreeWindParameters& parameters) {
                if (size_t(parameter) >= kFloats)
                {
                    parameters.m_abOptions[size_t(parameter) - kFloats] = !parameters.m_abOptions[size_t(parameter) - kFloats];
                    return;
                }
                char* block = reinterpret_cast<char*>(&parameters);
                float value;
                std::memcpy(&value, block + sizeof(float) * size_t(parameter), sizeof(float));
                value += 1.0f;
                std::memcpy(block + sizeof(float) * size_t(parameter), &value, sizeof(float));
            });
        }
    };
    // Both transitions have run well before t = 1000, so the last three advances are settled.
    auto run = [](SpeedTreeWind& wind, float strength, const Change* late) {
        wind.Advance(true, 0.0);
        wind.SetDirectionAndStrength(Vector4f(0.6f, 0.0f, 0.8f, strength));
        wind.Advance(true, 1000.0);
        wind.Advance(true, 1001.0);
        if (late != nullptr)
            late->Apply(wind);
        wind.Advance(true, 1002.0);
    };
    auto anchoredWithoutLength = [] {
        SpeedTreeWind wind;
        NumberCurves(wind);
        wind.EditParameters([](SpeedTreeWindParameters& parameters) {
            parameters.BranchWindAnchor0 = 1.0f;
            parameters.BranchWindAnchor1 = 2.0f;
            parameters.BranchWindAnchor2 = -3.0f;
        });
        return wind;
    };
    const struct
    {
        const char* name;
        SpeedTreeWind (*make)();
    } winds[] = {{"with a branch length", AnchoredNumberedWind}, {"without a branch length", anchoredWithoutLength}};
    const LaneWidthRestored restored;
    for (const auto& base : winds)
        for (int lanes : kLaneWidths)
        {
            SetWindLaneWidth(lanes);
            for (int point = 0; point < 10; ++point)
            {
                const float strength = (float(point) + 0.25f) / 9.0f;
                for (int parameter = 0; parameter < int(kFloats) + kWindOptionCount; ++parameter)
                {
                    const Change change{parameter};
                    SpeedTreeWind changedLate = base.make(), fresh = base.make();
                    change.Apply(fresh);
                    run(changedLate, strength, &change);
                    run(fresh, strength, nullptr);
                    for (int i = 0; i < 4 * kWindVectorCount; ++i)
                        ASSERT_TRUE(IsPhaseComponent(i) || SameFloat(changedLate.GetShaderTable()[i], fresh.GetShaderTable()[i]))
                            << base.name << ", parameter " << parameter << ", point " << point << ", lanes " << lanes << ": table float "
                            << i << " " << changedLate.GetShaderTable()[i] << " against " << fresh.GetShaderTable()[i];
                    for (int m = 0; m < 10; ++m)
                        ASSERT_TRUE(SameFloat(changedLate.GetPhaseSteps()[m], fresh.GetPhaseSteps()[m]))
                            << base.name << ", parameter " << parameter << ", point " << point << ", lanes " << lanes << ": step " << m;
                }
            }
        }
}

// Each lane form of an advance gives what the scalar form gives, bit for bit, after every
// advance: transitions, clamped and NaN strengths, the curve ends, vanishing anchors, options,
// and parameters changed under a settled wind (whose direction and anchor the lane forms keep
// from the advance before).
TEST_F(SpeedTreeWindTest, LaneFormsGiveTheScalarTables)
{
    struct Step
    {
        double time;
        bool setWind = false;
        Vector4f wind = Vector4f(0, 0, 0, 0);
        void (*change)(SpeedTreeWindParameters& parameters) = nullptr;
        bool scalarInBoth = false; // the lane form's wind advances in scalar steps too
    };
    struct Case
    {
        const char* name;
        void (*setUp)(SpeedTreeWind& wind);
        std::vector<Step> steps;
    };
    auto numbered = [](SpeedTreeWind& wind) { NumberCurves(wind); };
    const Case cases[] = {
        {"a turn and a rise, then settled",
         numbered,
         {{0.0}, {0.0, true, Vector4f(0.6f, 0.0f, 0.8f, 0.45f)}, {0.5}, {1.0}, {1.2}, {2.0}, {4.0}, {4.5}, {5.0}}},
        {"a reversal through zero", numbered, {{0.0}, {0.0, true, Vector4f(-1, 0, 0, 0.3f)}, {0.375}, {0.75}, {1.125}, {3.0}}},
        {"a quarter turn through both halves of its blend (a reversal's first half normalises to its start)",
         numbered,
         {{0.0}, {0.0, true, Vector4f(0, 0, 1, 0.3f)}, {0.05}, {0.15}, {0.3}, {0.45}, {0.7}, {1.0}, {4.0}}},
        {"a quarter turn over 7.5e29 seconds: blend weights below a float's least normal number, just above it (where halving the "
         "weight loses its last bit) and far above it",
         [](SpeedTreeWind& wind) {
             NumberCurves(wind);
             wind.EditParameters([](SpeedTreeWindParameters& parameters) { parameters.m_sParams.m_fDirectionResponse = 1e30f; });
         },
         {{0.0}, {0.0, true, Vector4f(0, 0, 1, 0.0f)}, {2e-9}, {1.3e-8}, {1.7e-8}, {1.0}, {1e29}, {5e29}}},
        {"strength at one, above one and NaN: the last point and the first",
         numbered,
         {{0.0},
          {0.0, true, Vector4f(1, 0, 0, 1.0f)},
          {9.0},
          {9.0, true, Vector4f(1, 0, 0, 7.0f)},
          {40.0},
          {40.0, true, Vector4f(1, 0, 0, NAN)},
          {41.0}}},
        {"strengths set at once at the ends of the lanes' truncation: -0 (over a curve whose first point is -0), the least above 0, a "
         "ninth, just below one, eight ninths",
         [](SpeedTreeWind& wind) {
             NumberCurves(wind);
             wind.EditParameters([](SpeedTreeWindParameters& parameters) {
                 parameters.m_sParams.m_fStrengthResponse = 0.0f;
                 parameters.m_sParams.m_afGlobalDistance[0] = -0.0f;
             });
         },
         {{0.0},
          {0.0, true, Vector4f(1, 0, 0, 0.5f)},
          {1.0},
          {1.0, true, Vector4f(1, 0, 0, -0.0f)},
          {2.0},
          {2.0, true, Vector4f(1, 0, 0, 1e-45f)},
          {3.0},
          {3.0, true, Vector4f(1, 0, 0, 1.0f / 9.0f)},
          {4.0},
          {4.0, true, Vector4f(1, 0, 0, 0.99999994f)},
          {5.0},
          {5.0, true, Vector4f(1, 0, 0, 8.0f / 9.0f)},
          {6.0}}},
        {"strengths set at once to -0, then below zero, whose table strength +0 differs from -0 only in its bits, then to -0 again",
         [](SpeedTreeWind& wind) {
             NumberCurves(wind);
             wind.EditParameters([](SpeedTreeWindParameters& parameters) { parameters.m_sParams.m_fStrengthResponse = 0.0f; });
         },
         {{0.0},
          {0.0, true, Vector4f(1, 0, 0, 0.5f)},
          {1.0},
          {1.0, true, Vector4f(1, 0, 0, -0.0f)},
          {2.0},
          {2.0, true, Vector4f(1, 0, 0, -0.5f)},
          {3.0},
          {3.0, true, Vector4f(1, 0, 0, -0.0f)},
          {4.0}}},
        {"rises and falls between the ends of [0, 1], then from inside it to above it and back",
         numbered,
         {{0.0},
          {0.0, true, Vector4f(1, 0, 0, -0.0f)},
          {1.0},
          {1.0, true, Vector4f(1, 0, 0, 1.0f)},
          {2.0},
          {3.0},
          {9.0},
          {9.0, true, Vector4f(1, 0, 0, 1e-45f)},
          {10.5},
          {16.0},
          {16.0, true, Vector4f(1, 0, 0, 0.99999994f)},
          {17.0},
          {17.0, true, Vector4f(1, 0, 0, 1.0f)},
          {18.0},
          {18.0, true, Vector4f(1, 0, 0, 1.5f)},
          {19.5},
          {21.0},
          {21.0, true, Vector4f(1, 0, 0, 0.25f)},
          {22.0}}},
        {"falls from above one and rises from below zero into [0, 1], sampled while the strength still lies outside it",
         numbered,
         {{0.0},
          {0.0, true, Vector4f(1, 0, 0, 1.5f)},
          {3.0},
          {3.0, true, Vector4f(1, 0, 0, 0.5f)},
          {3.25},
          {4.0},
          {5.0},
          {5.0, true, Vector4f(1, 0, 0, -0.5f)},
          {8.0},
          {8.0, true, Vector4f(1, 0, 0, 0.25f)},
          {8.25},
          {9.0},
          {12.0}}},
        {"a curve's neighbour infinite where the sample gives it no weight",
         [](SpeedTreeWind& wind) {
             NumberCurves(wind);
             wind.EditParameters([](SpeedTreeWindParameters& parameters) {
                 parameters.m_sParams.m_afGlobalDistance[1] = INFINITY;
                 parameters.m_sParams.LeafGroup2.m_afTwitchThrow[9] = -INFINITY;
             });
         },
         {{0.0}, {1.0}, {1.0, true, Vector4f(0, 0, 1, 1.0f)}, {10.0}}},
        {"no wind, no branch length: every length zero",
         [](SpeedTreeWind& wind) { wind.EditParameters([](SpeedTreeWindParameters& parameters) { parameters.m_fMaxBranchLevel1Length = 0.0f; }); },
         {{0.0}, {0.0, true, Vector4f(0, 0, 0, 0)}, {1.0}, {2.0}, {9.0}}},
        {"negative zeros and a twitch frequency below its limit",
         [](SpeedTreeWind& wind) {
             NumberCurves(wind);
             wind.EditParameters([](SpeedTreeWindParameters& parameters) {
                 parameters.BranchWindAnchor0 = -0.0f;
                 parameters.BranchWindAnchor2 = -0.0f;
                 parameters.m_sParams.m_afOscillation[5][0] = 1e-9f;
                 parameters.m_sParams.m_afOscillation[8][0] = -0.0f;
             });
         },
         {{0.0}, {0.0, true, Vector4f(-0.0f, 1.0f, -0.0f, 0.0f)}, {5.0}, {6.0}}},
        {"twitch frequencies whose samples cross their limit between two points, and two points at twice the limit",
         [](SpeedTreeWind& wind) {
             NumberCurves(wind);
             wind.EditParameters([](SpeedTreeWindParameters& parameters) {
                 parameters.m_sParams.m_fStrengthResponse = 0.0f;
                 parameters.m_sParams.m_afOscillation[5][2] = 0.0f;
                 parameters.m_sParams.m_afOscillation[5][3] = 2.4e-7f;
                 parameters.m_sParams.m_afOscillation[8][2] = 2.3841858e-7f;
                 parameters.m_sParams.m_afOscillation[8][3] = 2.3841858e-7f;
             });
         },
         {{0.0},
          {0.0, true, Vector4f(1, 0, 0, 0.23f)},
          {1.0},
          {1.0, true, Vector4f(1, 0, 0, 0.3f)},
          {2.0},
          {2.0, true, Vector4f(1, 0, 0, 0.2223f)},
          {3.0}}},
        {"twitch frequencies' points at twice their limit, then below it but above half of it, across segments",
         [](SpeedTreeWind& wind) {
             NumberCurves(wind);
             wind.EditParameters([](SpeedTreeWindParameters& parameters) {
                 parameters.m_sParams.m_fStrengthResponse = 0.0f;
                 for (int frequency : {5, 8})
                 {
                     parameters.m_sParams.m_afOscillation[frequency][2] = 2.3841858e-7f;
                     parameters.m_sParams.m_afOscillation[frequency][3] = 2.3841858e-7f;
                 }
                 parameters.m_sParams.m_afOscillation[5][4] = 9.0e-8f;
                 parameters.m_sParams.m_afOscillation[5][5] = 9.0e-8f;
             });
         },
         {{0.0},
          {0.0, true, Vector4f(1, 0, 0, 0.25f)},
          {1.0},
          {1.0, true, Vector4f(1, 0, 0, 3.9f / 9.0f)},
          {2.0},
          {2.0, true, Vector4f(1, 0, 0, 0.25f)},
          {3.0},
          {3.0, true, Vector4f(1, 0, 0, 0.5f)},
          {4.0}}},
        {"transitions of infinite and NaN length at finite, infinite and NaN times, and at times before their start",
         [](SpeedTreeWind& wind) {
             NumberCurves(wind);
             wind.EditParameters([](SpeedTreeWindParameters& parameters) {
                 parameters.m_sParams.m_fStrengthResponse = INFINITY;
                 parameters.m_sParams.m_fDirectionResponse = NAN;
             });
         },
         {{1.0},
          {1.0, true, Vector4f(0, 0, 1, 0.6f)},
          {2.0},
          {double(INFINITY)},
          {double(NAN)},
          {0.5},
          {-double(INFINITY)},
          {3.0}}},
        {"a turn and a rise reaching their ends exactly, then a time before their start and one past their end",
         numbered,
         {{0.0}, {0.0, true, Vector4f(0, 0, 1, 0.5f)}, {0.9375}, {1.875}, {3.75}, {-0.5}, {2.5}, {-1.0}, {double(INFINITY)}}},
        {"a turn and a rise of negative length (negative responses): times between their end and start, on either side and at both",
         [](SpeedTreeWind& wind) {
             NumberCurves(wind);
             wind.EditParameters([](SpeedTreeWindParameters& parameters) {
                 parameters.m_sParams.m_fStrengthResponse = -2.0f;
                 parameters.m_sParams.m_fDirectionResponse = -1.5f;
             });
         },
         {{0.0}, {0.0, true, Vector4f(0, 0, 1, 0.6f)}, {-0.5}, {-1.125}, {-1.6}, {-2.0}, {0.5}, {-0.8}, {0.0}, {double(INFINITY)}}},
        {"a turn without duration while a rise runs, then a rise without duration while a turn runs",
         [](SpeedTreeWind& wind) {
             NumberCurves(wind);
             wind.EditParameters([](SpeedTreeWindParameters& parameters) { parameters.m_sParams.m_fDirectionResponse = 0.0f; });
         },
         {{0.0},
          {0.0, true, Vector4f(1, 0, 0, 0.8f)},
          {0.5},
          {0.5, true, Vector4f(0, 0, 1, 0.8f)},
          {1.0},
          {3.0},
          {3.0, false, {}, [](SpeedTreeWindParameters& parameters) {
               parameters.m_sParams.m_fDirectionResponse = 1.5f;
               parameters.m_sParams.m_fStrengthResponse = 0.0f;
           }},
          {3.0, true, Vector4f(1, 0, 0, 0.2f)},
          {3.5},
          {5.0}}},
        {"transitions started at a NaN time (a NaN span), then at an infinite and a minus infinite one (no span)",
         numbered,
         {{double(NAN)},
          {0.0, true, Vector4f(0, 0, 1, 0.6f)},
          {1.0},
          {double(INFINITY)},
          {0.0, true, Vector4f(1, 0, 0, 0.2f)},
          {2.0},
          {double(INFINITY)},
          {-double(INFINITY)},
          {0.0, true, Vector4f(0, 0, 1, 0.9f)},
          {3.0},
          {-double(INFINITY)}}},
        {"a NaN time inside a turn: the blend is NaN and normalises to zero",
         numbered,
         {{0.0}, {0.0, true, Vector4f(0, 0, 1, 0.3f)}, {0.5}, {double(NAN)}, {1.0}, {4.0}}},
        {"options and a branch length",
         [](SpeedTreeWind& wind) {
             NumberCurves(wind);
             wind.EditParameters([](SpeedTreeWindParameters& parameters) {
                 parameters.m_abOptions[kWindOptionBranchDirectional1] = true;
                 parameters.m_abOptions[kWindOptionBranchDirectional2] = true;
                 parameters.m_fMaxBranchLevel1Length = 3.0f;
                 parameters.BranchWindAnchor1 = 2.0f;
             });
         },
         {{0.0}, {0.0, true, Vector4f(0, 0, -1, 0.8f)}, {0.7}, {8.0}}},
        {"a turn that ends while the strength still rises: advances past its end, a time back inside it and NaN, parameters changed "
         "past its end",
         NumberAndAnchor,
         {{0.0},
          {0.0, true, Vector4f(0, 0, 1, 0.9f)},
          {1.0},
          {2.0},
          {2.5},
          {1.5},
          {3.0},
          {3.5, false, {}, [](SpeedTreeWindParameters& parameters) { parameters.m_sParams.m_fAnchorOffset = 0.5f; }},
          {4.0},
          {double(NAN)},
          {4.2},
          {4.2, true, Vector4f(0, 0, 1, 0.1f)},
          {4.5},
          {12.0}}},
        {"a turn given another direction part-way, the anchor offset edited mid-turn between two advances at one time, and "
         "another time advanced twice mid-turn",
         NumberAndAnchor,
         {{0.0},
          {0.0, true, Vector4f(0, 0, 1, 0.5f)},
          {0.4},
          {0.4, true, Vector4f(-0.6f, 0.0f, -0.8f, 0.5f)},
          {0.8},
          {0.8, false, {}, [](SpeedTreeWindParameters& parameters) { parameters.m_sParams.m_fAnchorOffset = 0.5f; }},
          {1.1},
          {1.1},
          {6.0}}},
        {"a turn's end kept in lanes, a time back inside it in scalar steps, then its end in lanes again",
         numbered,
         {{0.0}, {0.0, true, Vector4f(0, 0, 1, 0.9f)}, {2.0}, {2.5}, {0.6, false, {}, nullptr, true}, {2.5}, {3.0}}},
        {"a turn without duration while the strength rises, then another",
         [](SpeedTreeWind& wind) {
             NumberCurves(wind);
             wind.EditParameters([](SpeedTreeWindParameters& parameters) {
                 parameters.m_sParams.m_fDirectionResponse = 0.0f;
                 parameters.m_fMaxBranchLevel1Length = 2.0f;
                 parameters.BranchWindAnchor1 = 1.0f;
             });
         },
         {{0.0},
          {0.0, true, Vector4f(0, 0, 1, 0.9f)},
          {0.5},
          {1.0},
          {1.5, false, {}, [](SpeedTreeWindParameters& parameters) { parameters.m_sParams.m_fAnchorOffset = 0.5f; }},
          {2.0},
          {2.0, true, Vector4f(0.6f, 0.0f, -0.8f, 0.9f)},
          {2.5},
          {3.0}}},
        {"parameters changed under a settled wind",
         NumberAndAnchor,
         {{0.0},
          {0.0, true, Vector4f(0.6f, 0.0f, 0.8f, 0.45f)},
          {20.0},
          {20.5, false, {}, [](SpeedTreeWindParameters& parameters) { parameters.m_sParams.m_fAnchorOffset = 0.5f; }},
          {21.0, false, {}, [](SpeedTreeWindParameters& parameters) { parameters.m_sParams.m_fAnchorDistanceScale = 3.0f; }},
          {21.5, false, {}, [](SpeedTreeWindParameters& parameters) { parameters.m_fMaxBranchLevel1Length = 7.0f; }},
          {22.0, false, {}, [](SpeedTreeWindParameters& parameters) { parameters.BranchWindAnchor0 = 1.5f; }},
          {22.5, false, {}, [](SpeedTreeWindParameters& parameters) { parameters.BranchWindAnchor2 = -2.0f; }},
          {23.0, false, {}, [](SpeedTreeWindParameters& parameters) { parameters.m_sParams.m_fGlobalHeight = 0.0f; }},
          {23.5, false, {}, [](SpeedTreeWindParameters& parameters) { parameters.m_sParams.LeafGroup1.m_afTwitchThrow[4] = -3.0f; }},
          {24.0, false, {}, [](SpeedTreeWindParameters& parameters) { parameters.m_abOptions[kWindOptionBranchDirectional2] = true; }},
          {24.5}}},
    };
    const LaneWidthRestored restored;
    for (int width : {8, 16})
    for (const Case& c : cases)
    {
        SpeedTreeWind winds[2];
        for (SpeedTreeWind& wind : winds)
            c.setUp(wind);
        for (size_t step = 0; step < c.steps.size(); ++step)
        {
            const Step& s = c.steps[step];
            for (int form = 0; form < 2; ++form)
            {
                SpeedTreeWind& wind = winds[form];
                if (s.change != nullptr)
                    wind.EditParameters(s.change);
                if (s.setWind)
                {
                    wind.SetDirectionAndStrength(s.wind);
                    continue;
                }
                SetWindLaneWidth(form == 0 && !s.scalarInBoth ? width : 0);
                wind.Advance(true, s.time);
            }
            for (int i = 0; i < 4 * kWindVectorCount; ++i)
                ASSERT_TRUE(SameFloat(winds[0].GetShaderTable()[i], winds[1].GetShaderTable()[i]))
                    << c.name << ", width " << width << ", step " << step << ": table float " << i << " " << winds[0].GetShaderTable()[i] << " against "
                    << winds[1].GetShaderTable()[i];
            for (int m = 0; m < 10; ++m)
            {
                ASSERT_TRUE(SameFloat(winds[0].GetPhases()[m], winds[1].GetPhases()[m])) << c.name << ", width " << width << ", step " << step << ": phase " << m;
                ASSERT_TRUE(SameFloat(winds[0].GetPhaseSteps()[m], winds[1].GetPhaseSteps()[m])) << c.name << ", width " << width << ", step " << step << ": step " << m;
            }
            for (int i = 0; i < 3; ++i)
                ASSERT_TRUE(SameFloat(winds[0].GetDirection()[i], winds[1].GetDirection()[i])) << c.name << ", width " << width << ", step " << step << ": direction " << i;
            ASSERT_TRUE(SameFloat(winds[0].GetStrength(), winds[1].GetStrength())) << c.name << ", width " << width << ", step " << step;
        }
    }
}

// The table's strength is the wind's strength clamped to [0, 1] with its bits, in both forms: a
// -0, the least float above 0 and just below 1 stay as they are, a NaN strength's payload and
// sign are kept (whatever NaN the transition made of the target), and one below 0 becomes +0. It holds at the advance that samples the curves at it and at
// the next, under a turn (so that the wind has not settled and compares the strength again). The
// strength is set after a half (a -0 target equals the +0 a wind starts with, so it alone
// would start nothing).
TEST_F(SpeedTreeWindTest, TableStrengthKeepsTheStrengthsBits)
{
    constexpr uint32_t kTheStrengthsNaN = 0xFFFFFFFFu; // expected: the bits of the wind's strength, a NaN
    struct Case
    {
        const char* name;
        uint32_t strength, expected;
    };
    const Case cases[] = {
        {"-0", 0x80000000u, 0x80000000u},
        {"the least above 0", 0x00000001u, 0x00000001u},
        {"just below 1", 0x3F7FFFFFu, 0x3F7FFFFFu},
        {"1", 0x3F800000u, 0x3F800000u},
        {"above 1", 0x3FC00000u, 0x3F800000u},
        {"-0.5", 0xBF000000u, 0x00000000u},
        {"the least below 0", 0x80000001u, 0x00000000u},
        {"a quiet NaN with a payload", 0x7FC12345u, kTheStrengthsNaN},
        {"a negative signalling NaN", 0xFFA00001u, kTheStrengthsNaN},
    };
    auto bits = [](float value) {
        uint32_t result;
        std::memcpy(&result, &value, sizeof(result));
        return result;
    };
    const LaneWidthRestored restored;
    for (int lanes : kLaneWidths)
    {
        SetWindLaneWidth(lanes);
        for (const Case& c : cases)
        {
            SpeedTreeWind wind;
            NumberCurves(wind);
            wind.EditParameters([](SpeedTreeWindParameters& parameters) {
                parameters.m_sParams.m_fStrengthResponse = 0.0f;
                parameters.m_sParams.m_fDirectionResponse = 100.0f;
            });
            wind.Advance(true, 0.0);
            float strength;
            std::memcpy(&strength, &c.strength, sizeof(strength));
            wind.SetDirectionAndStrength(Vector4f(0, 0, 1, 0.5f));
            wind.SetDirectionAndStrength(Vector4f(0, 0, 1, strength));
            for (double time : {1.0, 2.0})
            {
                wind.Advance(true, time);
                uint32_t expected = c.expected;
                if (expected == kTheStrengthsNaN)
                {
                    ASSERT_TRUE(std::isnan(wind.GetStrength())) << c.name << ", lanes " << lanes;
                    expected = bits(wind.GetStrength());
                }
                EXPECT_EQ(bits(wind.GetShaderVector(kWindVector).w), expected) << c.name << ", lanes " << lanes << ", at " << time;
            }
        }
    }
}

// Under way, a transition's fraction is the float of the time since its start divided by its span.
// At times where that quotient lies at or next to half a float's unit in the last place, a
// product by the span's reciprocal, a unit or two off, rounds to the neighbouring float; the
// lane form must still give the scalar form's table there, for the direction and the strength.
TEST_F(SpeedTreeWindTest, FractionsAtAFloatRoundingTurnAreTheQuotientsInBothForms)
{
    struct Case
    {
        const char* name;
        float response; // of both the direction and the strength
        Vector4f wind;
        bool direction; // whose span the times are found in
        double lowest, unit; // the fractions' range starts at lowest, a float's unit in the last place there
    };
    // Spans with such times (many spans have none). Below the least normal float the unit is
    // fixed, so a product a few double units off the quotient can round to the other float
    // however far from half a unit its bits below a normal float's precision lie; a quarter
    // turn's blend starts from a zero component, which keeps the fraction's bits.
    const Case cases[] = {
        {"a rise to 0.9", 3.3f, Vector4f(1, 0, 0, 0.9f), false, 0.5, 0x1p-24},
        {"a rise to a half", 1.3f, Vector4f(1, 0, 0, 0.5f), false, 0.5, 0x1p-24},
        {"a quarter turn", 1.3f, Vector4f(0, 0, 1, 0.0f), true, 0.5, 0x1p-24},
        {"a quarter turn, a fraction below the least normal float past its start", 1.3f, Vector4f(0, 0, 1, 0.0f), true, 0.0, 0x1p-149},
    };
    const LaneWidthRestored restored;
    for (const Case& c : cases)
    {
        auto start = [&c](SpeedTreeWind& wind) {
            NumberCurves(wind);
            wind.EditParameters([&c](SpeedTreeWindParameters& parameters) {
                parameters.m_sParams.m_fDirectionResponse = c.response;
                parameters.m_sParams.m_fStrengthResponse = c.response;
            });
            wind.Advance(true, 0.0);
            wind.SetDirectionAndStrength(c.wind);
        };
        SpeedTreeWind probe;
        start(probe);
        const double span = c.direction ? probe.GetDirectionEndTime() : probe.GetStrengthEndTime();
        // Times whose quotient is a float's rounding turn in the case's range and whose product by
        // the reciprocal rounds to the other float.
        std::vector<double> times;
        for (uint32_t k = 0; k < (1u << 16) && times.size() < 4; ++k)
        {
            const double time = (c.lowest + (double(k * 97u) + 0.5) * c.unit) * span;
            if (float(time / span) != float(time * (1.0 / span)))
                times.push_back(time);
        }
        ASSERT_EQ(times.size(), 4u) << c.name;
        for (double time : times)
            for (int width : {8, 16})
        {
            SpeedTreeWind winds[2];
            for (int form = 0; form < 2; ++form)
            {
                SetWindLaneWidth(form == 0 ? width : 0);
                start(winds[form]);
                winds[form].Advance(true, time);
            }
            ASSERT_TRUE(SameFloat(winds[0].GetStrength(), winds[1].GetStrength())) << c.name << ", width " << width << " at " << time;
            for (int i = 0; i < 3; ++i)
                ASSERT_TRUE(SameFloat(winds[0].GetDirection()[i], winds[1].GetDirection()[i])) << c.name << ", width " << width << " at " << time << ": direction " << i;
            for (int i = 0; i < 4 * kWindVectorCount; ++i)
                ASSERT_TRUE(SameFloat(winds[0].GetShaderTable()[i], winds[1].GetShaderTable()[i])) << c.name << ", width " << width << " at " << time << ": table float " << i;
        }
    }
}

// A settled wind steps only its phases while the time stays at or past the end of its last
// transition. A time back inside a transition or before it, a NaN or infinite time, each gives
// the table that a wind advanced straight there gives, in both forms, and so does the next
// settled time after it.
TEST_F(SpeedTreeWindTest, SettledWindFollowsATimeThatGoesBackOrJumps)
{
    struct Case
    {
        const char* name;
        double time;
    };
    const Case cases[] = {
        {"back inside both transitions", 0.8},
        {"back to their start", 0.0},
        {"back before their start", -5.0},
        {"NaN", NAN},
        {"infinite", INFINITY},
        {"minus infinite", -INFINITY},
        {"far ahead", 1e9},
    };
    // Both transitions run from 0 to 2 at most, so the advances at 1000 and 1001 are settled.
    auto start = [] {
        SpeedTreeWind wind = AnchoredNumberedWind();
        wind.Advance(true, 0.0);
        wind.SetDirectionAndStrength(Vector4f(0.6f, 0.0f, 0.8f, 0.45f));
        return wind;
    };
    auto expectSameTable = [](const SpeedTreeWind& settled, const SpeedTreeWind& straight, const char* name, int lanes, const char* when) {
        for (int i = 0; i < 4 * kWindVectorCount; ++i)
            EXPECT_TRUE(IsPhaseComponent(i) || SameFloat(settled.GetShaderTable()[i], straight.GetShaderTable()[i]))
                << name << ", lanes " << lanes << ", " << when << ": table float " << i << " " << settled.GetShaderTable()[i] << " against "
                << straight.GetShaderTable()[i];
        EXPECT_TRUE(SameFloat(settled.GetStrength(), straight.GetStrength())) << name << ", lanes " << lanes << ", " << when;
    };
    const LaneWidthRestored restored;
    for (int lanes : kLaneWidths)
    {
        SetWindLaneWidth(lanes);
        for (const Case& c : cases)
        {
            SpeedTreeWind settled = start(), straight = start();
            settled.Advance(true, 1000.0);
            settled.Advance(true, 1001.0);
            settled.Advance(true, c.time);
            straight.Advance(true, c.time);
            expectSameTable(settled, straight, c.name, lanes, "at the time");
            settled.Advance(true, 1002.0);
            straight.Advance(true, 1002.0);
            expectSameTable(settled, straight, c.name, lanes, "settled again");
        }
    }
}

// A wind that keeps what it made (settled or not) gives at every advance the table of the same
// wind made afresh from its parameters, in both forms, while transitions start one inside
// another, after the other has settled, with no duration, backwards in time, or not at all.
TEST_F(SpeedTreeWindTest, KeptWindFollowsTransitionsThatStartApart)
{
    struct Step
    {
        double time;
        bool setWind = false;
        Vector4f wind = Vector4f(0, 0, 0, 0);
    };
    struct Case
    {
        const char* name;
        float strengthResponse, directionResponse;
        std::vector<Step> steps;
    };
    const Vector4f east(1, 0, 0, 0.3f), eastStronger(1, 0, 0, 0.9f), north(0, 0, 1, 0.3f), northStronger(0, 0, 1, 0.9f);
    const Case cases[] = {
        {"a strength change inside a turn that ends first",
         2.0f, 1.0f,
         {{0.0}, {0.0, true, north}, {0.5}, {0.5, true, northStronger}, {0.9}, {1.2}, {1.6}, {2.0}, {2.4}, {3.0}, {3.1}}},
        {"a turn inside a strength change that ends first",
         1.0f, 4.0f,
         {{0.0}, {0.0, true, eastStronger}, {0.2}, {0.2, true, Vector4f(0, 0, 1, 0.9f)}, {0.6}, {1.1}, {1.5}, {4.0}, {4.3}, {4.4}}},
        {"a turn after the strength has settled",
         1.0f, 1.0f,
         {{0.0}, {0.0, true, eastStronger}, {1.5}, {2.0}, {2.0, true, northStronger}, {2.1}, {2.6}, {3.5}, {3.6}}},
        {"the same wind again: no new transition",
         1.0f, 1.0f,
         {{0.0}, {0.0, true, north}, {2.0}, {2.0, true, north}, {2.5}, {3.0}}},
        {"a strength change without duration while turning",
         0.0f, 2.0f,
         {{0.0}, {0.0, true, north}, {0.4}, {0.4, true, northStronger}, {0.5}, {1.0}, {3.0}, {3.5}}},
        {"a negative response: the transition never runs its course (its fraction moves between its end and start)",
         1.0f, -1.0f,
         {{0.0}, {0.0, true, Vector4f(0, 0, 1, 0)}, {1.0}, {5.0}, {-0.3}, {6.0}, {6.0, true, east}, {7.0}}},
        {"time back into a transition that had settled",
         1.0f, 1.0f,
         {{0.0}, {0.0, true, northStronger}, {3.0}, {4.0}, {0.5}, {4.5}, {5.0}}},
    };
    const LaneWidthRestored restored;
    for (int lanes : kLaneWidths)
    {
        SetWindLaneWidth(lanes);
        for (const Case& c : cases)
        {
            SpeedTreeWind kept = AnchoredNumberedWind();
            kept.EditParameters([&](SpeedTreeWindParameters& parameters) {
                parameters.m_sParams.m_fStrengthResponse = c.strengthResponse;
                parameters.m_sParams.m_fDirectionResponse = c.directionResponse;
            });
            SpeedTreeWind fresh = kept;
            for (size_t step = 0; step < c.steps.size(); ++step)
            {
                const Step& s = c.steps[step];
                if (s.setWind)
                {
                    kept.SetDirectionAndStrength(s.wind);
                    fresh.SetDirectionAndStrength(s.wind);
                    continue;
                }
                kept.Advance(true, s.time);
                // An edit that changes nothing still has the whole table made again.
                fresh.EditParameters([](SpeedTreeWindParameters&) {});
                fresh.Advance(true, s.time);
                for (int i = 0; i < 4 * kWindVectorCount; ++i)
                    ASSERT_TRUE(SameFloat(kept.GetShaderTable()[i], fresh.GetShaderTable()[i]))
                        << c.name << ", lanes " << lanes << ", step " << step << ": table float " << i << " " << kept.GetShaderTable()[i]
                        << " against " << fresh.GetShaderTable()[i];
                ASSERT_TRUE(SameFloat(kept.GetStrength(), fresh.GetStrength())) << c.name << ", lanes " << lanes << ", step " << step;
            }
        }
    }
}

// Through a reversal, a quarter turn and a turn to an infinite direction, in both forms, the
// anchor row holds the unit direction
// and length of the anchor the wind's direction gives at each advance, whether the direction
// reaches it or, with no distance to the branch tips, only through a -0 coordinate beside others
// that are not zero.
TEST_F(SpeedTreeWindTest, AnchorRowIsThatOfTheDirectionsAnchorAtEveryAdvance)
{
    struct Case
    {
        const char* name;
        float anchor[3];
        float length, scale, offset;
    };
    const Case cases[] = {
        {"no anchor, no length", {0.0f, 0.0f, 0.0f}, 0.0f, 1.0f, 0.0f},
        {"negative zero coordinates only, no length, an offset", {-0.0f, 0.0f, -0.0f}, 0.0f, 1.0f, 0.5f},
        {"an anchor off every axis, no length", {1.0f, 2.0f, -3.0f}, 0.0f, 1.0f, 0.0f},
        {"an anchor on an axis, no length", {0.0f, 2.0f, 0.0f}, 0.0f, 1.0f, 0.0f},
        {"-0 coordinates beside one that is not zero, no length: their signs follow the direction", {-0.0f, 2.0f, -0.0f}, 0.0f, 1.0f, 0.0f},
        {"a length without distance scale", {1.0f, 2.0f, 3.0f}, 5.0f, 0.0f, 0.0f},
        {"a length with a -0 distance scale", {1.0f, 2.0f, 3.0f}, 5.0f, -0.0f, 0.0f},
        {"an infinite offset, no length", {1.0f, 2.0f, 3.0f}, 0.0f, 1.0f, INFINITY},
        {"a NaN offset, no length", {1.0f, 2.0f, 3.0f}, 0.0f, 1.0f, NAN},
        {"a NaN and an infinite coordinate, no length", {NAN, INFINITY, 3.0f}, 0.0f, 1.0f, 0.0f},
        {"an infinite length without distance scale: a NaN distance", {1.0f, 2.0f, 3.0f}, INFINITY, 0.0f, 0.0f},
        {"a length, an anchor on an axis and an offset", {0.0f, 1.0f, 0.0f}, 3.0f, 1.0f, 0.5f},
    };
    struct Step
    {
        double time;
        bool setWind = false;
        Vector4f wind = Vector4f(0, 0, 0, 0);
    };
    const Step steps[] = {{0.0},  {0.0, true, Vector4f(-1, 0, 0, 0.5f)}, {0.4}, {0.8}, {1.2}, {1.6}, {3.0},
                          {3.0, true, Vector4f(0, 0, 1, 0.2f)}, {3.3}, {3.7}, {5.0},
                          {5.0, true, Vector4f(0, INFINITY, 0, 0.2f)}, {5.5}, {8.0}};
    const LaneWidthRestored restored;
    for (int lanes : kLaneWidths)
    {
        SetWindLaneWidth(lanes);
        for (const Case& c : cases)
        {
            SpeedTreeWind wind;
            NumberCurves(wind);
            wind.EditParameters([&](SpeedTreeWindParameters& parameters) {
                parameters.BranchWindAnchor0 = c.anchor[0];
                parameters.BranchWindAnchor1 = c.anchor[1];
                parameters.BranchWindAnchor2 = c.anchor[2];
                parameters.m_fMaxBranchLevel1Length = c.length;
                parameters.m_sParams.m_fAnchorDistanceScale = c.scale;
                parameters.m_sParams.m_fAnchorOffset = c.offset;
            });
            for (size_t step = 0; step < std::size(steps); ++step)
            {
                if (steps[step].setWind)
                {
                    wind.SetDirectionAndStrength(steps[step].wind);
                    continue;
                }
                wind.Advance(true, steps[step].time);
                const Vector3f anchor = wind.ComputeBranchAnchor();
                const float length = Magnitude(anchor);
                const Vector3f unit = length > 0.0f ? anchor / length : Vector3f(0, 0, 0);
                const Vector4f expected(unit.x, unit.y, unit.z, length > 0.0f ? length : 0.0f);
                const Vector4f& row = wind.GetShaderVector(kWindBranchAnchor);
                for (int i = 0; i < 4; ++i)
                    ASSERT_TRUE(SameFloat(row[i], expected[i]))
                        << c.name << ", lanes " << lanes << ", step " << step << ": component " << i << " " << row[i] << " against " << expected[i];
            }
        }
    }
}

// Parameters read over a wind that has advanced (settled, so that it keeps the most) show at
// its next advance as in a wind that had them from the start, through each reading visitor.
TEST_F(SpeedTreeWindTest, ParametersReadOverAnAdvancedWindShowAtItsNextAdvance)
{
    struct Case
    {
        const char* name;
        bool (*read)(const StoredFields& stored, SpeedTreeWind& wind);
    };
    const Case cases[] = {
        {"checked reader", [](const StoredFields& stored, SpeedTreeWind& wind) { return ReadStoredFields(stored, "SpeedTreeWind", wind); }},
        {"stream reader",
         [](const StoredFields& stored, SpeedTreeWind& wind) {
             StreamReadTransfer reader(stored.bytes.data(), stored.bytes.size());
             StreamReadFields fields(reader);
             wind.TransferFields(fields);
             return true;
         }},
    };
    SpeedTreeWind source;
    NumberCurves(source);
    source.EditParameters([](SpeedTreeWindParameters& parameters) {
        parameters.m_fMaxBranchLevel1Length = 3.0f;
        parameters.BranchWindAnchor1 = 2.0f;
        parameters.m_abOptions[kWindOptionBranchDirectional1] = true;
    });
    StoredFields stored;
    StoreFields(source, "SpeedTreeWind", stored);
    auto run = [](SpeedTreeWind& wind, const StoredFields* readBeforeLast, bool (*read)(const StoredFields&, SpeedTreeWind&)) {
        wind.Advance(true, 0.0);
        wind.SetDirectionAndStrength(Vector4f(0.6f, 0.0f, 0.8f, 0.45f));
        wind.Advance(true, 1000.0);
        wind.Advance(true, 1001.0);
        if (readBeforeLast != nullptr)
        {
            ASSERT_TRUE(read(*readBeforeLast, wind));
        }
        wind.Advance(true, 1002.0);
    };
    for (const Case& c : cases)
    {
        SpeedTreeWind readLate, fromTheStart;
        fromTheStart.SetParams(source);
        run(readLate, &stored, c.read);
        run(fromTheStart, nullptr, c.read);
        ASSERT_EQ(std::memcmp(&readLate.GetParameters(), &source.GetParameters(), sizeof(SpeedTreeWindParameters)), 0) << c.name;
        for (int i = 0; i < 4 * kWindVectorCount; ++i)
            EXPECT_TRUE(IsPhaseComponent(i) || SameFloat(readLate.GetShaderTable()[i], fromTheStart.GetShaderTable()[i]))
                << c.name << ": table float " << i << " " << readLate.GetShaderTable()[i] << " against " << fromTheStart.GetShaderTable()[i];
        for (int m = 0; m < 10; ++m)
            EXPECT_TRUE(SameFloat(readLate.GetPhaseSteps()[m], fromTheStart.GetPhaseSteps()[m])) << c.name << ": step " << m;
    }
}
