/*
 * Drives the per-eye stereo state mostly through the device calls that feed it, with a fake
 * graphics API behind it. A test sets matrices, viewports or a stereo mode on the device, then
 * compares the CPU blocks, the fake's copies of the constant buffers and the order of the recorded
 * draws. The fixture connects the fake with Init before a test body runs; the fresh-device test
 * skips that fixture and checks the state a device starts with.
 */
#include <cstring>

#include "Runtime/GfxDevice/GfxDeviceTestFixture.h"
#include "Runtime/Logging/LogCapture.h"

namespace
{
// Records what the stereo record asks of the graphics API, and keeps an image of GPU buffer 1.
class RecordingStereoImpl : public ISinglePassStereoImpl
{
public:
    void SetViewport(const RectInt& rect) override { viewports.push_back(rect); }
    void EnableScissor() override {}
    void SetScissorRect(const RectInt& rect) override { scissors.push_back(rect); }
    void BindStereoConstantBuffers(int eye, bool) override { boundEyes.push_back(eye); }
    // Trusts the caller's size, so index must be 0 or 1 and size at most 1088, the room in one gpu
    // entry.
    void CreateStereoConstantBuffer(int index, int, int size, const void* contents) override { std::memcpy(gpu[index], contents, size_t(size)); }
    void UploadStereoConstantBuffer(int index, const void* contents) override { std::memcpy(gpu[index], contents, kStereoBlockSize); }
    // 64 bytes is one matrix of 16 floats, so a write for one eye leaves the other's entry alone:
    // the right view lands at 128 + 64 = 192.
    void UpdateStereoConstantMatrix(int index, int offset, const float* matrix) override { std::memcpy(gpu[index] + offset, matrix, 64); }
    void UpdateStereoConstantVector(int index, int offset, const float* vector) override { std::memcpy(gpu[index] + offset, vector, 16); }
    void DrawStereo(const StereoDrawArgs&, bool doubleInstances) override
    {
        draws.push_back(doubleInstances);
        // Read during the draw, because a side-by-side Draw switches eyes between its two calls
        // and afterwards only the last eye would be visible.
        drawEyes.push_back(support->GetCurrentEyeIndex());
        // A copy taken mid-draw: by the time a test looks, AfterDraw may have put other contents
        // back into gpu[1].
        std::memcpy(gpuAtDraw, gpu[1], kStereoBlockSize);
    }

    SinglePassStereoSupport* support = nullptr;
    // Entry 0 mirrors the mono block, entry 1 the block shared by the left and right eyes.
    uint8_t gpu[2][kStereoBlockSize] = {};
    uint8_t gpuAtDraw[kStereoBlockSize] = {};
    std::vector<RectInt> viewports, scissors;
    std::vector<int> boundEyes, drawEyes;
    std::vector<bool> draws;
};

// The offset counts bytes, not floats: the right eye's entry is 64 further on for a matrix and 16
// for a vector.
const float* BlockFloats(const uint8_t* block, int offset) { return reinterpret_cast<const float*>(block + offset); }

Matrix4x4f StereoTranslation(float x, float y, float z)
{
    Matrix4x4f m;
    m.SetTranslate(Vector3f(x, y, z));
    return m;
}

Matrix4x4f Scale(float s)
{
    Matrix4x4f m;
    m.SetScale(Vector3f(s, s, s));
    return m;
}

// Allows an absolute difference of 1e-5 per element, enough for rounding in products of the small
// values used here.
bool MatrixEquals(const Matrix4x4f& a, const Matrix4x4f& b)
{
    for (int i = 0; i < 16; ++i)
        if (std::abs(a.m_Data[i] - b.m_Data[i]) > 1e-5f)
            return false;
    return true;
}

class StereoTest : public GfxDeviceTest
{
protected:
    void SetUp() override
    {
        GfxDeviceTest::SetUp();
        GetGraphicsCaps().usesOpenGLTextureCoords = true;  // the device projection equals the given one
        device = new RecordingGfxDevice();
        // DrawStereo reads the current eye through this pointer, so it has to be set before the
        // first draw.
        impl.support = &device->GetStereoSupport();
        device->GetStereoSupport().Init(&impl, device);
    }
    void TearDown() override
    {
        // The device was given a plain pointer to impl, a fixture member that outlives this call,
        // so the device goes first.
        delete device;
        GfxDeviceTest::TearDown();
    }
    RecordingGfxDevice* device = nullptr;
    RecordingStereoImpl impl;
};
}

TEST_F(GfxDeviceTest, FreshDeviceStereoState)
{
    RecordingGfxDevice device;
    const SinglePassStereoSupport& stereo = device.GetStereoSupport();
    EXPECT_EQ(stereo.GetCurrentEyeIndex(), 2);
    EXPECT_EQ(device.GetStereoActiveEye(), 3);
    EXPECT_EQ(device.GetSinglePassStereo(), 0);
    const float* mono = BlockFloats(stereo.GetBlock(0), kStereoOffsetScaleOffset);
    const float* sides = BlockFloats(stereo.GetBlock(1), kStereoOffsetScaleOffset);
    // Two (sx, sy, ox, oy) entries, left first. In block 1 each eye gets half the width: u = 1
    // maps to 0.5 for the left eye and to 0.5 + 0.5 = 1 for the right.
    const float expectedMono[8] = {1, 1, 0, 0, 1, 1, 0, 0};
    const float expectedSides[8] = {0.5f, 1, 0, 0, 0.5f, 1, 0.5f, 0};
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_EQ(mono[i], expectedMono[i]) << i;
        EXPECT_EQ(sides[i], expectedSides[i]) << i;
    }
}

TEST_F(StereoTest, MatricesAtDeviceLevelAndInTheBlocks)
{
    const Matrix4x4f projection = Scale(2.0f);
    const Matrix4x4f view = StereoTranslation(0, 0, -3);
    device->SetStereoMatrix(kStereoscopicEyeRight, kStereoMatrixProjection, projection);
    // Setting the view is what refreshes the view-projection product, so the projection has to be
    // in place first.
    device->SetStereoMatrix(kStereoscopicEyeRight, kStereoMatrixView, view);
    Matrix4x4f out, expected;
    MultiplyMatrices4x4(projection, view, expected);
    ASSERT_TRUE(device->GetStereoMatrix(kStereoscopicEyeRight, kStereoMatrixViewProjection, out));
    EXPECT_TRUE(MatrixEquals(out, expected));
    device->SetStereoMatrix(kStereoscopicEyeRight, kStereoMatrixProjection, Scale(5.0f));
    device->GetStereoMatrix(kStereoscopicEyeRight, kStereoMatrixViewProjection, out);
    EXPECT_TRUE(MatrixEquals(out, expected)) << "a new projection alone leaves the product";
    device->GetStereoMatrix(kStereoscopicEyeRight, kStereoMatrixProjection, out);
    EXPECT_TRUE(MatrixEquals(out, Scale(5.0f)));

    // Right eye writes block 1 at the second entries.
    EXPECT_TRUE(MatrixEquals(Matrix4x4f(BlockFloats(device->GetStereoSupport().GetBlock(1), kStereoOffsetView + 64)), view));
    EXPECT_TRUE(MatrixEquals(Matrix4x4f(BlockFloats(impl.gpu[1], kStereoOffsetView + 64)), view)) << "uploaded";
    // Mono writes block 0 at the left entries.
    device->SetStereoMatrix(kStereoscopicEyeMono, kStereoMatrixView, StereoTranslation(1, 1, 1));
    EXPECT_TRUE(MatrixEquals(Matrix4x4f(BlockFloats(device->GetStereoSupport().GetBlock(0), kStereoOffsetView)), StereoTranslation(1, 1, 1)));

    // Writing camera-to-world also fills in the camera position from its translation, with w = 1;
    // the right eye's entry is at 1024 + 16 = 1040.
    device->SetStereoMatrix(kStereoscopicEyeRight, kStereoMatrixCameraToWorld, StereoTranslation(4, 5, 6));
    const float* position = BlockFloats(device->GetStereoSupport().GetBlock(1), kStereoOffsetCameraPosition + 16);
    EXPECT_EQ(position[0], 4.0f);
    EXPECT_EQ(position[1], 5.0f);
    EXPECT_EQ(position[2], 6.0f);
    EXPECT_EQ(position[3], 1.0f);
}

TEST_F(StereoTest, UnsupportedKindsAreReported)
{
    LogCapture capture;
    device->SetStereoMatrix(kStereoscopicEyeLeft, 2, Scale(1.0f));
    // View-projection can be read but not set, since it is derived; kind 2 is refused both ways.
    device->SetStereoMatrix(kStereoscopicEyeLeft, kStereoMatrixViewProjection, Scale(1.0f));
    // A recognisable value, so that a failed get that wrote to its output would show.
    Matrix4x4f out = Scale(7.0f);
    EXPECT_FALSE(device->GetStereoMatrix(kStereoscopicEyeLeft, 2, out));
    EXPECT_EQ(out.m_Data[0], 7.0f);
    EXPECT_EQ(capture.Count("Trying to set an unsupported stereo matrix."), 2);
    EXPECT_EQ(capture.Count("Invalid param to SetStereoMatrix()"), 2);
    EXPECT_EQ(capture.Count("Trying to get an unsupported stereo matrix."), 1);
}

TEST_F(StereoTest, SideBySideDrawsEachActiveEyeAndKeepsTheLastCurrent)
{
    device->SetStereoViewport(kStereoscopicEyeLeft, RectInt{0, 0, 50, 50});
    device->SetStereoViewport(kStereoscopicEyeRight, RectInt{50, 0, 50, 50});
    device->SetSinglePassStereo(kSinglePassStereoSideBySide);
    // Entering the mode applies the left eye's stored viewport.
    EXPECT_EQ(impl.viewports.back(), (RectInt{0, 0, 50, 50}));
    SinglePassStereoSupport& stereo = device->GetStereoSupport();
    StereoDrawArgs args;
    stereo.Draw(args);
    EXPECT_EQ(impl.drawEyes, (std::vector<int>{0, 1}));
    EXPECT_EQ(stereo.GetCurrentEyeIndex(), 1);
    stereo.Draw(args);
    EXPECT_EQ(impl.drawEyes, (std::vector<int>{0, 1, 1, 0})) << "the next draw starts with the current eye";

    // The active eye is a bit mask: 1 is left, 2 is right, 3 both.
    device->SetStereoActiveEye(1);
    impl.drawEyes.clear();
    stereo.Draw(args);
    EXPECT_EQ(impl.drawEyes, (std::vector<int>{0}));
    // The left eye was already current for the draw above; switching away from it checks that the
    // mask decides, not the current eye.
    stereo.SwitchEye();
    impl.drawEyes.clear();
    stereo.Draw(args);
    EXPECT_EQ(impl.drawEyes, (std::vector<int>{0})) << "only the left eye, whichever was current";
}

TEST_F(StereoTest, SideBySideWithAnExtensionDrawsOnce)
{
    AddRenderingExtension({nullptr, nullptr, [](uint32_t query) { return query == 8; }});
    SinglePassStereoSupport::SetExtensionQuery(&QueryExtensions);
    device->SetSinglePassStereo(kSinglePassStereoSideBySide);
    device->GetStereoSupport().Draw(StereoDrawArgs());
    EXPECT_EQ(impl.drawEyes.size(), 1u);
    EXPECT_EQ(device->GetStereoSupport().GetCurrentEyeIndex(), 0);
    // The query is static and shared by every device, so leaving it installed would change the
    // side-by-side draws of later tests.
    SinglePassStereoSupport::SetExtensionQuery(nullptr);
}

TEST_F(StereoTest, InstancingWithOnlyTheRightEyeZeroesTheLeftForTheDraw)
{
    // Gives the left eye a non-zero projection and product, so the zeros found at the draw can't
    // be leftovers.
    device->SetStereoMatrix(kStereoscopicEyeLeft, kStereoMatrixProjection, Scale(2.0f));
    device->SetStereoMatrix(kStereoscopicEyeLeft, kStereoMatrixView, StereoTranslation(1, 0, 0));
    device->SetSinglePassStereo(kSinglePassStereoInstancing);
    device->SetStereoActiveEye(2);
    SinglePassStereoSupport& stereo = device->GetStereoSupport();
    stereo.BeforeDraw();
    stereo.Draw(StereoDrawArgs());
    stereo.AfterDraw();
    ASSERT_EQ(impl.draws.size(), 1u);
    EXPECT_TRUE(impl.draws[0]) << "instances doubled";
    const float zeros[16] = {};
    // Instances are still doubled for both eyes; an all-zero matrix collapses the left eye's
    // vertices to a single point, which covers no pixels.
    EXPECT_EQ(std::memcmp(impl.gpuAtDraw + kStereoOffsetProjection, zeros, 64), 0);
    EXPECT_EQ(std::memcmp(impl.gpuAtDraw + kStereoOffsetViewProjection, zeros, 64), 0);
    EXPECT_EQ(std::memcmp(impl.gpu[1], stereo.GetBlock(1), kStereoBlockSize), 0) << "restored after the draw";
    EXPECT_EQ(impl.viewports.back(), stereo.GetEyeViewport(kStereoscopicEyeLeft));
}

TEST_F(StereoTest, RestoreBringsBackTheSavedBlock)
{
    device->SetStereoMatrix(kStereoscopicEyeLeft, kStereoMatrixView, StereoTranslation(1, 2, 3));
    device->SaveStereoMatrices();
    EXPECT_TRUE(device->GetStereoSupport().IsSaved());
    device->SetStereoMatrix(kStereoscopicEyeLeft, kStereoMatrixView, StereoTranslation(9, 9, 9));
    // Changes another eye and another field too, so restoring only the left view would not pass.
    device->SetStereoMatrix(kStereoscopicEyeRight, kStereoMatrixCameraProjection, Scale(3.0f));
    device->RestoreStereoMatrices();
    EXPECT_FALSE(device->GetStereoSupport().IsSaved());
    EXPECT_EQ(std::memcmp(device->GetStereoSupport().GetBlock(1), device->GetStereoSupport().GetSavedBlock(), kStereoBlockSize), 0);
    EXPECT_EQ(std::memcmp(impl.gpu[1], device->GetStereoSupport().GetSavedBlock(), kStereoBlockSize), 0);
    // Checks against the known value as well: 1, 2, 3 was saved, 9, 9, 9 overwrote it, and 1, 2, 3
    // must return.
    EXPECT_TRUE(MatrixEquals(Matrix4x4f(BlockFloats(impl.gpu[1], kStereoOffsetView)), StereoTranslation(1, 2, 3)));
}

TEST_F(StereoTest, MirroringCopiesTheMonoViewToBothEyes)
{
    device->GetStereoSupport().SetMirroring(true);
    device->SetViewMatrix(StereoTranslation(0, 1, 0));
    Matrix4x4f left, right;
    device->GetStereoMatrix(kStereoscopicEyeLeft, kStereoMatrixView, left);
    device->GetStereoMatrix(kStereoscopicEyeRight, kStereoMatrixView, right);
    EXPECT_TRUE(MatrixEquals(left, StereoTranslation(0, 1, 0)));
    EXPECT_TRUE(MatrixEquals(right, StereoTranslation(0, 1, 0)));
}

TEST_F(StereoTest, EyeDrawEnabledOnlyRestrictsSideBySide)
{
    // Outside side-by-side even these arguments are accepted; within it, the first must be true
    // and the last false.
    EXPECT_TRUE(device->IsStereoEyeDrawEnabled(false, 2, false));
    device->SetSinglePassStereo(kSinglePassStereoSideBySide);
    EXPECT_FALSE(device->IsStereoEyeDrawEnabled(false, 2, false));
    EXPECT_TRUE(device->IsStereoEyeDrawEnabled(true, 2, false));
    EXPECT_FALSE(device->IsStereoEyeDrawEnabled(true, 2, true));
}
