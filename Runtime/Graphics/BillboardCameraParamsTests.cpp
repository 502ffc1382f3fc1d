/*
 * Runs the billboard camera setup and its restoring scope against a recording device and reads the
 * built-in vectors back by name. The fixture creates the keyword registry and the name tables only
 * where they are missing and removes only what it created, so it can run beside tests that share
 * them.
 */
#include <gtest/gtest.h>

#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Graphics/BillboardCameraParams.h"
#include "Runtime/Math/Vector4.h"

namespace
{
class BillboardCameraParamsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!ShaderKeywordRegistry::IsCreated())
        {
            ShaderKeywordRegistry::Create();
            ownsRegistry = true;
        }
        keyword = ShaderKeywordRegistry::GetOrCreate("BILLBOARD_FACE_CAMERA_POS");
        int index = -1;
        // A failed lookup is the sign that the name tables have not been set up yet.
        if (!FindBuiltinVectorParam("nuvro_BillboardNormal", &index))
        {
            InitBuiltinShaderParamNames();
            ownsNames = true;
        }
    }
    void TearDown() override
    {
        if (ownsNames)
            CleanupBuiltinShaderParamNames();
        if (ownsRegistry)
            ShaderKeywordRegistry::Destroy();
    }
    Vector4f Read(const char* name)
    {
        int index = -1;
        if (!FindBuiltinVectorParam(name, &index))
        {
            // Records the failure and returns zeros, so the test goes on to its other checks.
            ADD_FAILURE() << name;
            return Vector4f(0, 0, 0, 0);
        }
        const float* v = device.GetBuiltinParams().vectors[index];
        return Vector4f(v[0], v[1], v[2], v[3]);
    }
    // Builds a world-to-camera matrix from the view's x, y and z axes. The fourth row and column
    // stay those of the identity, so there is no translation; the setup takes the position as a
    // separate argument.
    static Matrix4x4f FromRows(const Vector3f& row0, const Vector3f& row1, const Vector3f& row2)
    {
        Matrix4x4f m;
        m.SetIdentity();
        const Vector3f rows[3] = {row0, row1, row2};
        for (int r = 0; r < 3; ++r)
        {
            m.Get(r, 0) = rows[r].x;
            m.Get(r, 1) = rows[r].y;
            m.Get(r, 2) = rows[r].z;
        }
        return m;
    }

    RecordingGfxDevice device;
    ShaderKeywordSet keywords;
    int keyword = kInvalidShaderKeyword;
    bool ownsRegistry = false;
    bool ownsNames = false;
};

void ExpectVector(const Vector4f& actual, const Vector4f& expected, const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-6f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-6f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-6f) << what;
    EXPECT_NEAR(actual.w, expected.w, 1e-6f) << what;
}
} // namespace

TEST_F(BillboardCameraParamsTest, TangentNormalAndHeadingFollowTheViewsForwardRowAndLookingStraightDownUsesItsFirstRow)
{
    struct Case
    {
        const char* name;
        Matrix4x4f view;
        Vector4f tangent, normal;
        float angle;
    };
    // For forward (0, 0, -1) the tangent is (1, 0, 0) and atan2(-1, 0) is -pi/2, which a full turn
    // brings to 4.712389. For straight down, forward is parallel to up and their cross product is
    // zero, so the first row (2, 0, 0) becomes the tangent.
    const Case cases[] = {
        {"forward along z", FromRows({1, 0, 0}, {0, 1, 0}, {0, 0, 1}), {-1, 0, 0, 0}, {0, 0, 1, 0}, 1.5707964f},
        {"forward along x", FromRows({0, 0, -1}, {0, 1, 0}, {1, 0, 0}), {0, 0, 1, 0}, {1, 0, 0, 0}, 0.0f},
        {"forward along -z, heading wraps past zero", FromRows({1, 0, 0}, {0, 1, 0}, {0, 0, -1}), {1, 0, 0, 0}, {0, 0, -1, 0}, 4.712389f},
        // The first row is taken as it is, unnormalised; the normal is normalised.
        {"looking straight down", FromRows({2, 0, 0}, {0, 0, 1}, {0, 1, 0}), {2, 0, 0, 0}, {0, 0, -1, 0}, 4.712389f},
    };
    for (const Case& c : cases)
    {
        // Cleared for each case, so the last expectation proves that this very call set it.
        device.GetBuiltinParams().changed = false;
        SetupBillboardCameraParams(device, keywords, c.view, Vector3f(1, 2, 3), false);
        ExpectVector(Read("nuvro_BillboardTangent"), c.tangent, c.name);
        ExpectVector(Read("nuvro_BillboardNormal"), c.normal, c.name);
        ExpectVector(Read("nuvro_BillboardCameraParams"), Vector4f(1, 2, 3, c.angle), c.name);
        EXPECT_TRUE(device.GetBuiltinParams().changed) << c.name;
    }
}

TEST_F(BillboardCameraParamsTest, TheQualityFlagSetsAndClearsTheFaceCameraPositionKeyword)
{
    ASSERT_NE(keyword, kInvalidShaderKeyword);
    SetupBillboardCameraParams(device, keywords, Matrix4x4f::identity, Vector3f(0, 0, 0), true);
    EXPECT_TRUE(keywords.IsEnabled(keyword));
    // The same set is used again, so this shows that the flag clears a bit left on by an earlier
    // call.
    SetupBillboardCameraParams(device, keywords, Matrix4x4f::identity, Vector3f(0, 0, 0), false);
    EXPECT_FALSE(keywords.IsEnabled(keyword));
}

TEST_F(BillboardCameraParamsTest, AnAppliedScopePutsTheCamerasValuesBackAndAnUnappliedOneLeavesThem)
{
    // The state to come back to: keyword on, position (1, 2, 3) and, for the identity view,
    // heading pi/2.
    SetupBillboardCameraParams(device, keywords, Matrix4x4f::identity, Vector3f(1, 2, 3), true);
    {
        BillboardCameraParamsScope scope(device, keywords);
        scope.Apply(FromRows({1, 0, 0}, {0, 1, 0}, {0, 0, -1}), Vector3f(7, 8, 9), false);
        EXPECT_FALSE(keywords.IsEnabled(keyword));
        EXPECT_EQ(Read("nuvro_BillboardCameraParams").x, 7.0f);
        // Cleared inside the scope, so the check after it can only be satisfied by the destructor.
        device.GetBuiltinParams().changed = false;
    }
    EXPECT_TRUE(keywords.IsEnabled(keyword));
    ExpectVector(Read("nuvro_BillboardCameraParams"), Vector4f(1, 2, 3, 1.5707964f), "restored");
    ExpectVector(Read("nuvro_BillboardTangent"), Vector4f(-1, 0, 0, 0), "restored");
    EXPECT_TRUE(device.GetBuiltinParams().changed);

    {
        BillboardCameraParamsScope scope(device, keywords);
        // Calls the setup directly instead of through Apply, so the scope does not count as
        // applied and its destructor leaves position 4 and the cleared keyword alone.
        SetupBillboardCameraParams(device, keywords, Matrix4x4f::identity, Vector3f(4, 5, 6), false);
    }
    EXPECT_EQ(Read("nuvro_BillboardCameraParams").x, 4.0f) << "a scope never applied writes nothing back";
    EXPECT_FALSE(keywords.IsEnabled(keyword));
}
