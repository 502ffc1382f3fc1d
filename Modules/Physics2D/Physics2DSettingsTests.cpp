/*
 * Checks the 2D physics settings object through the values that loading, reading and resetting
 * leave in it. Each test gets from the fixture a fresh settings object that has been reset, placed
 * in the manager slot and loaded once. A test then changes fields, or reads a small stored form,
 * and compares the fields or the global look-ups that read the active settings. Clamping and
 * padding happen in OnLoaded, so tests of them call it again after writing to the fields.
 */
#include "Modules/Physics2D/Public/Physics2DSettings.h"

#include <limits>

#include "Modules/Physics2D/Box2D/Box2DAdapter.h"
#include "Modules/Physics2D/Physics2DTestFixture.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Serialization/CheckedReadTestSupport.h"
#include "Runtime/Serialization/FieldTransfer.h"

namespace
{
class Physics2DSettingsTest : public Physics2DTest
{
protected:
    // Reads a stored type tree of one bool field (under the name given) at a version.
    bool ReadStoredBool(const char* name, int version, bool value)
    {
        TypeTree tree;
        {
            TypeTreeTransfer build(tree, 0);
            build.BeginField("Base", "Physics2DSettings", nullptr, 0);
            build.SetVersion(version);
            TypeTreeFields fields(build);
            bool flag = false;
            fields.Basic(name, flag);
            build.EndField();
        }
        StreamWriteTransfer writer;
        writer.Write<uint8_t>(value ? 1 : 0);
        dynamic_array<uint8_t> bytes(writer.GetData().begin(), writer.GetData().end());
        return ReadObjectChecked(*m_Settings, tree, bytes);
    }
};

// The fixture has already run OnLoaded after the reset, so this also shows that the defaults pass
// through the load limits unchanged.
TEST_F(Physics2DSettingsTest, DefaultsAfterReset)
{
    EXPECT_EQ(m_Settings->m_Gravity.x, 0.0f);
    EXPECT_EQ(m_Settings->m_Gravity.y, -9.81f);
    EXPECT_EQ(m_Settings->m_VelocityIterations, 8);
    EXPECT_EQ(m_Settings->m_PositionIterations, 3);
    EXPECT_EQ(m_Settings->m_DefaultContactOffset, 0.01f);
    EXPECT_TRUE(m_Settings->m_AutoSimulation);
    EXPECT_FALSE(m_Settings->m_AutoSyncTransforms);
    ASSERT_EQ(m_Settings->m_LayerCollisionMatrix.size(), 32u);
    for (uint32_t word : m_Settings->m_LayerCollisionMatrix)
        EXPECT_EQ(word, 0xFFFFFFFFu);
    EXPECT_EQ(m_Settings->m_JobOptions.m_InterpolationPosesPerJob, 100);
}

// Each value starts outside its range and must land on the nearest limit: 0 and -4 iterations
// become 1, an offset of 5 becomes 1, and 2000000 per job becomes 1000000.
TEST_F(Physics2DSettingsTest, LoadingClampsCountsLimitsAndTheContactOffset)
{
    m_Settings->m_PositionIterations = 0;
    m_Settings->m_VelocityIterations = -4;
    m_Settings->m_DefaultContactOffset = 5;
    m_Settings->m_JobOptions.m_NewContactsPerJob = -3;
    m_Settings->m_JobOptions.m_ClearFlagsPerJob = 2000000;
    // NaN compares false with everything, so a clamp made of plain comparisons could let it
    // through. The expected result is the lower limit.
    m_Settings->m_VelocityThreshold = std::numeric_limits<float>::quiet_NaN();
    m_Settings->m_TimeToSleep = 0;
    m_Settings->m_MaxTranslationSpeed = 5e7f;
    m_Settings->m_Gravity = Vector2f(0, -5e7f);
    m_Settings->OnLoaded(kDefaultAwakeFromLoad);
    EXPECT_EQ(m_Settings->m_PositionIterations, 1);
    EXPECT_EQ(m_Settings->m_VelocityIterations, 1);
    EXPECT_EQ(m_Settings->m_DefaultContactOffset, 1.0f);
    EXPECT_EQ(m_Settings->m_JobOptions.m_NewContactsPerJob, 1);
    EXPECT_EQ(m_Settings->m_JobOptions.m_ClearFlagsPerJob, 1000000);
    EXPECT_EQ(m_Settings->m_VelocityThreshold, 0.0001f) << "NaN does not pass the clamp";
    EXPECT_EQ(m_Settings->m_TimeToSleep, 0.0001f);
    EXPECT_EQ(m_Settings->m_MaxTranslationSpeed, 1000000.0f);
    EXPECT_EQ(m_Settings->m_Gravity.y, -5e7f) << "gravity is not clamped";
    EXPECT_EQ(GetPhysics2DSkinRadius(), 1.0f);
}

// The expected numbers are the default angles converted: 360 degrees is 6.2831855 radians, whose
// square is 39.47842, and 2 degrees is 0.034906585. The translation limit of 100 is squared to
// 10000 without conversion.
TEST_F(Physics2DSettingsTest, AnglesReachTheSolverInRadians)
{
    const Physics2DSolverTuning& tuning = GetPhysics2DSolverTuning();
    EXPECT_FLOAT_EQ(tuning.maxRotationSpeed, 6.2831855f);
    EXPECT_FLOAT_EQ(tuning.maxRotationSpeedSquared, 39.47842f);
    EXPECT_FLOAT_EQ(tuning.angularSleepTolerance, 0.034906585f);
    EXPECT_FLOAT_EQ(tuning.maxAngularCorrection, 8.0f * 0.017453292f);
    EXPECT_FLOAT_EQ(tuning.maxTranslationSpeedSquared, 10000.0f);
}

TEST_F(Physics2DSettingsTest, LayerCollisionLookupChecksItsLayers)
{
    LogCapture log;
    // A set bit means that the layers collide. Clearing bit 7 of word 3 makes layer 3 ignore layer
    // 7, while word 7 still has its bit 3 set.
    m_Settings->m_LayerCollisionMatrix[3] &= ~(1u << 7);
    EXPECT_TRUE(m_Settings->GetIgnoreLayerCollision(3, 7));
    EXPECT_FALSE(m_Settings->GetIgnoreLayerCollision(7, 3)) << "the matrix is not kept symmetric";
    EXPECT_TRUE(log.Records().empty());
    struct BadPair
    {
        int layer1, layer2;
    };
    // The pairs cover a second layer far too high, a negative first layer and 32, the first value
    // past the end. The log is cleared for each pair, so the counts belong to one call.
    for (BadPair pair : {BadPair{3, 40}, BadPair{-1, 0}, BadPair{0, 32}})
    {
        log.Clear();
        EXPECT_FALSE(m_Settings->GetIgnoreLayerCollision(pair.layer1, pair.layer2));
        EXPECT_EQ(log.Count("Failed GetIgnoreLayerCollision : layer numbers must be between 0 and 31"), 1);
        EXPECT_EQ(log.CountOfType(kLogTypeError), 1);
    }
}

// Words 0 to 3 are stored as zero and stay so, which is why layer 2 ignores layer 5. Words 4 to 31
// are filled with set bits, so layer 31 collides with it.
TEST_F(Physics2DSettingsTest, ShortStoredMatrixIsPaddedWithEveryLayerColliding)
{
    m_Settings->m_LayerCollisionMatrix.assign(size_t(4), 0u);
    m_Settings->OnLoaded(kDefaultAwakeFromLoad);
    ASSERT_EQ(m_Settings->m_LayerCollisionMatrix.size(), 32u);
    EXPECT_TRUE(m_Settings->GetIgnoreLayerCollision(2, 5));
    EXPECT_FALSE(m_Settings->GetIgnoreLayerCollision(31, 5));
}

TEST_F(Physics2DSettingsTest, OldDataSynchronisesAutomaticallyAndFormerNamesAreRead)
{
    // Version 3 without the field: automatic sync comes on; the former query flag name fills
    // the current field.
    m_Settings->m_AutoSyncTransforms = false;
    ASSERT_TRUE(ReadStoredBool("m_RaycastsHitTriggers", 3, false));
    EXPECT_TRUE(m_Settings->m_AutoSyncTransforms);
    EXPECT_FALSE(m_Settings->m_QueriesHitTriggers);
    EXPECT_EQ(m_Settings->m_VelocityIterations, 8) << "missing fields keep their values";

    // Version 4 takes the stored value.
    ASSERT_TRUE(ReadStoredBool("m_AutoSyncTransforms", 4, false));
    EXPECT_FALSE(m_Settings->m_AutoSyncTransforms);
}

// The values written differ from the defaults, such as 6 position iterations against 3, so a field
// left out of the stream shows up. Setting the last matrix word checks that the array is carried
// to its end.
TEST_F(Physics2DSettingsTest, StreamFormRoundTrips)
{
    m_Settings->m_Gravity = Vector2f(1, -2);
    m_Settings->m_PositionIterations = 6;
    m_Settings->m_JobOptions.useMultithreading = true;
    m_Settings->m_JobOptions.m_IslandSolverContactsPerJob = 77;
    m_Settings->m_ReuseCollisionCallbacks = true;
    m_Settings->m_LayerCollisionMatrix[31] = 5;
    StreamWriteTransfer writer;
    m_Settings->WriteToStream(writer);
    Physics2DSettings* copy = NewObject<Physics2DSettings>();
    StreamReadTransfer reader(writer.GetData().data(), writer.GetData().size(), 0);
    copy->ReadFromStream(reader);
    EXPECT_EQ(copy->m_Gravity.x, 1.0f);
    EXPECT_EQ(copy->m_PositionIterations, 6);
    EXPECT_TRUE(copy->m_JobOptions.useMultithreading);
    EXPECT_EQ(copy->m_JobOptions.m_IslandSolverContactsPerJob, 77);
    EXPECT_TRUE(copy->m_ReuseCollisionCallbacks);
    ASSERT_EQ(copy->m_LayerCollisionMatrix.size(), 32u);
    EXPECT_EQ(copy->m_LayerCollisionMatrix[31], 5u);
    // The copy was not put in the manager slot that the fixture looks after, so the test destroys
    // it itself.
    Object::DestroyPersistentAware(copy);
}
} // namespace
