/*
 * Checks the matrix, projection, stereo and saved-state behaviour of the device base code through
 * a RecordingGfxDevice, which can count calls by name. Matrix tests set values and compare what
 * the getters return, while the winding and VR framebuffer tests count the calls that were issued.
 * The projection tests first switch the shared graphics caps, because the conversion reads them at
 * the time of the call.
 */
#include "Runtime/GfxDevice/GfxDeviceTestFixture.h"

#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"

namespace
{
Matrix4x4f Translation(float x, float y, float z)
{
    Matrix4x4f m;
    m.SetTranslate(Vector3f(x, y, z));
    return m;
}

// Compares within float rounding, not bit for bit, so products and inverses can be checked against
// matrices built directly.
void ExpectMatrixEq(const Matrix4x4f& a, const Matrix4x4f& b)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(a.m_Data[i], b.m_Data[i]) << "element " << i;
}

// Maps depth -1 at near and +1 at far (clip-space convention of the caller).
Matrix4x4f Perspective()
{
    // Near is 1 and far is 100, so view depths -1 and -100 are the two ends of the range.
    Matrix4x4f m;
    m.SetPerspective(60.0f, 1.0f, 1.0f, 100.0f);
    return m;
}

// Projects a point on the view axis: x and y are 0, so only the z column and the translation
// column contribute. The camera looks down negative z, hence the negative depths passed in.
float ClipDepth(const Matrix4x4f& m, float viewZ)
{
    const float z = m.m_Data[10] * viewZ + m.m_Data[14];
    const float w = m.m_Data[11] * viewZ + m.m_Data[15];
    return z / w;
}
}

TEST_F(GfxDeviceTest, SettingTheViewResetsTheWorldMatrix)
{
    RecordingGfxDevice device;
    const Matrix4x4f view = Translation(0, 0, -5);
    device.SetWorldMatrix(Translation(3, 0, 0));
    // Holds because the starting view is identity. This read also clears the stale mark, so the
    // later world-view check fails unless SetViewMatrix sets it again.
    ExpectMatrixEq(device.GetWorldViewMatrix(), Translation(3, 0, 0));
    device.SetViewMatrix(view);
    ExpectMatrixEq(device.GetWorldMatrix(), Matrix4x4f(Matrix4x4f::IdentityTag()));
    ExpectMatrixEq(device.GetWorldViewMatrix(), view);
    EXPECT_EQ(device.GetMatrixChangedBits() & 1u, 1u);
    ExpectMatrixEq(device.GetBuiltinParams().GetMatrix(kBuiltinMatrixInverseView), Translation(0, 0, 5));
}

TEST_F(GfxDeviceTest, InvertProjectionFlipsOncePerChange)
{
    RecordingGfxDevice device;
    GetGraphicsCaps().usesOpenGLTextureCoords = true;  // device projection = given projection
    const Matrix4x4f projection = Perspective();
    device.SetProjectionMatrix(projection);
    ExpectMatrixEq(device.GetDeviceProjectionMatrix(), projection);
    device.SetInvertProjectionMatrix(true);
    // The repeated call must change nothing; a second negation would bring back the original sign
    // and fail the loop below.
    device.SetInvertProjectionMatrix(true);
    const Matrix4x4f& flipped = device.GetDeviceProjectionMatrix();
    for (int column = 0; column < 4; ++column)
        EXPECT_FLOAT_EQ(flipped.m_Data[column * 4 + 1], -projection.m_Data[column * 4 + 1]);
    EXPECT_TRUE(device.GetInvertProjectionMatrix());
    device.SetInvertProjectionMatrix(false);
    ExpectMatrixEq(device.GetDeviceProjectionMatrix(), projection);
    // The flip touches only the device copy, never the matrix the caller gave.
    ExpectMatrixEq(device.GetProjectionMatrix(), projection);
}

TEST_F(GfxDeviceTest, DeviceProjectionFollowsTheDepthConventions)
{
    RecordingGfxDevice device;
    const Matrix4x4f projection = Perspective();
    // The expected values below hold only for an input running from -1 at near to 1 at far, so the
    // test stops here if it does not.
    ASSERT_NEAR(ClipDepth(projection, -1.0f), -1.0f, 1e-5f);
    ASSERT_NEAR(ClipDepth(projection, -100.0f), 1.0f, 1e-5f);

    GetGraphicsCaps().usesReverseZ = true;
    Matrix4x4f reversed = projection;
    device.CalculateDeviceProjectionMatrix(reversed, false, false);
    // Near: -0.5 * -1 + 0.5 = 1. Far: -0.5 * 1 + 0.5 = 0.
    EXPECT_NEAR(ClipDepth(reversed, -1.0f), 1.0f, 1e-5f);
    EXPECT_NEAR(ClipDepth(reversed, -100.0f), 0.0f, 1e-5f);

    GetGraphicsCaps().usesReverseZ = false;
    Matrix4x4f zeroToOne = projection;
    device.CalculateDeviceProjectionMatrix(zeroToOne, false, true);
    // Near: 0.5 * -1 + 0.5 = 0. Far: 0.5 * 1 + 0.5 = 1. The y flip leaves depth alone.
    EXPECT_NEAR(ClipDepth(zeroToOne, -1.0f), 0.0f, 1e-5f);
    EXPECT_NEAR(ClipDepth(zeroToOne, -100.0f), 1.0f, 1e-5f);
    EXPECT_FLOAT_EQ(zeroToOne.m_Data[5], -projection.m_Data[5]) << "the invert flag flips y";

    Matrix4x4f unchanged = projection;
    // With -1 to 1 depth and no reversal, the conversion returns before it reaches the y flip, so
    // even a set invert flag changes nothing.
    device.CalculateDeviceProjectionMatrix(unchanged, true, true);
    ExpectMatrixEq(unchanged, projection);
}

TEST_F(GfxDeviceTest, SaveAndRestoreStateRoundTrip)
{
    RecordingGfxDevice device;
    device.SetViewMatrix(Translation(1, 2, 3));
    // Has to follow SetViewMatrix, which would reset the world matrix to identity.
    device.SetWorldMatrix(Translation(4, 5, 6));
    device.SetForceCullMode(1);
    GfxDeviceState* saved = new GfxDeviceState();
    device.SaveState(*saved);
    // Overwrites the view and, as a side effect, the world matrix, so both checks below depend on
    // RestoreState.
    device.SetViewMatrix(Translation(9, 9, 9));
    device.SetForceCullMode(0);
    device.RestoreState(*saved);
    ExpectMatrixEq(device.GetWorldMatrix(), Translation(4, 5, 6));
    ExpectMatrixEq(device.GetViewMatrix(), Translation(1, 2, 3));
    EXPECT_EQ(device.GetForceCullMode(), 1);
    RecordingGfxDevice other;
    other.CopyStateFrom(device);
    ExpectMatrixEq(other.GetWorldMatrix(), Translation(4, 5, 6));
    delete saved;
}

TEST_F(GfxDeviceTest, WorldMatrixAndTypeSetsObjectWinding)
{
    RecordingGfxDevice device;
    // Drops calls recorded so far, so the counts belong to the one call below.
    device.ClearCalls();
    device.SetWorldMatrixAndType(Translation(1, 0, 0), 4);
    EXPECT_EQ(device.CountCalls("SetObjectFlipWinding"), 1);
    EXPECT_EQ(device.CountCalls("SetWorldMatrix"), 1);
}

TEST_F(GfxDeviceTest, TheStereoEyeIndexSetsItsShaderValueForTheRightEyeOnly)
{
    EXPECT_STREQ(GetBuiltinVectorParamName(kBuiltinVectorStereoEyeIndex), "nuvro_StereoEyeIndex");
    RecordingGfxDevice device;
    EXPECT_EQ(device.GetStereoEyeIndex(), 0);
    struct Case
    {
        int eye;
        float value;
    };
    // 2 and -1 show that only index 1 gives 1, and the order makes the value go up and down again
    // rather than stay at its first result.
    const Case cases[] = {{1, 1.0f}, {0, 0.0f}, {2, 0.0f}, {1, 1.0f}, {-1, 0.0f}};
    for (const Case& c : cases)
    {
        // Cleared each round, or the flag left by the previous case would satisfy the last check.
        device.GetBuiltinParams().changed = false;
        device.SetStereoEyeIndex(c.eye);
        EXPECT_EQ(device.GetStereoEyeIndex(), c.eye);
        const float* value = device.GetBuiltinParams().vectors[kBuiltinVectorStereoEyeIndex];
        EXPECT_EQ(value[0], c.value) << c.eye;
        EXPECT_EQ(value[1], 0.0f);
        EXPECT_TRUE(device.GetBuiltinParams().changed) << "the new value reaches the next draw";
    }
}

// Begin and End must each issue exactly one command; which eye was passed is not checked.
TEST_F(GfxDeviceTest, StereoBackBufferEyesTravelAsTheVRFramebufferCommands)
{
    RecordingGfxDevice device;
    device.BeginStereoBackBufferEye(1);
    device.EndStereoBackBufferEye();
    EXPECT_EQ(device.CountCalls("BindVRFramebuffer"), 1);
    EXPECT_EQ(device.CountCalls("UnbindVRFramebuffer"), 1);
}
