/*
 * Checks the rendering helpers against numbers worked out by hand. Device-facing tests run on a
 * local RecordingGfxDevice, then read back its matrices, viewport, parameters or call counts.
 * Projection matrices are judged by where they send known points, through ClipOf, rather than by
 * their elements. The display test is the one that touches global state: it swaps the screen
 * manager and puts the earlier one back.
 */
#include "Runtime/Graphics/RenderScene/RenderingUtility.h"

#include <gtest/gtest.h>

#include <limits>

#include "Runtime/Camera/ReflectionProbes/ReflectionProbeCullingData.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Interfaces/ScreenManager.h"

namespace
{
// Multiplies the matrix by the column vector (x, y, z, 1), written out element by element so that
// the tests do not lean on the code they check. The result is not divided by w.
Vector4f ClipOf(const Matrix4x4f& m, float x, float y, float z)
{
    Vector4f r;
    r.x = m.Get(0, 0) * x + m.Get(0, 1) * y + m.Get(0, 2) * z + m.Get(0, 3);
    r.y = m.Get(1, 0) * x + m.Get(1, 1) * y + m.Get(1, 2) * z + m.Get(1, 3);
    r.z = m.Get(2, 0) * x + m.Get(2, 1) * y + m.Get(2, 2) * z + m.Get(2, 3);
    r.w = m.Get(3, 0) * x + m.Get(3, 1) * y + m.Get(3, 2) * z + m.Get(3, 3);
    return r;
}

Matrix4x4f Perspective(float fov, float aspect, float zNear, float zFar)
{
    Matrix4x4f m;
    m.SetPerspective(fov, aspect, zNear, zFar);
    return m;
}
} // namespace

TEST(RenderingUtility, RectIntFromRectFloatRoundsBothEdgesToTheNearestPixel)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // In the first case x = 0.5 rounds up to 1 and the right edge 10.7 to 11, so the width is 10;
    // y = -0.5 rounds up to 0 and the top edge 2.9 to 3. In the last case NaN spreads from x to
    // the right edge, both become 0, and the width is 0 although 1 was passed.
    const struct { Rectf in; RectInt out; } cases[] = {
        {{0.5f, -0.5f, 10.2f, 3.4f}, {1, 0, 10, 3}},
        // Left of zero: the right edge -1.1 rounds down like the left edge.
        {{-2.6f, 0, 1, 1}, {-3, 0, 1, 1}},
        {{-0.5f, -1.5f, 1, 1}, {0, -1, 1, 1}},
        {{0, 0, 640, 480}, {0, 0, 640, 480}},
        {{0, 0, inf, 1}, {0, 0, INT32_MAX, 1}},
        {{nan, 0, 1, nan}, {0, 0, 0, 0}},
    };
    for (const auto& c : cases)
    {
        const RectInt r = RectIntFromRectFloat(c.in);
        EXPECT_EQ(c.out, r) << c.in.x << " " << c.in.y << " " << c.in.width << " " << c.in.height << " -> " << r.x << " " << r.y << " " << r.width << " "
                            << r.height;
    }
}

TEST(RenderingUtility, LoadPixelMatrixMapsTheRectangleCornersAndDepthRange)
{
    RecordingGfxDevice device;
    Matrix4x4f view;
    // A scale of 2 marks the view matrix, so it shows whether LoadPixelMatrix replaced it.
    view.SetScale(Vector3f(2, 2, 2));
    device.SetViewMatrix(view);
    LoadPixelMatrix(Rectf(0, 0, 640, 480), device, false);
    EXPECT_EQ(2.0f, device.GetViewMatrix().Get(0, 0));
    LoadPixelMatrix(Rectf(0, 0, 640, 480), device, true);
    EXPECT_EQ(1.0f, device.GetViewMatrix().Get(0, 0));

    const Matrix4x4f& projection = device.GetProjectionMatrix();
    // The camera looks down negative z, so near = -1 is the plane z = 1 and maps to clip depth -1,
    // while far = 100 is z = -100 and maps to 1.
    const struct { float x, y, z; float cx, cy, cz; } cases[] = {
        {0, 0, 1, -1, -1, -1},
        {640, 480, -100, 1, 1, 1},
        {320, 240, 1, 0, 0, -1},
    };
    for (const auto& c : cases)
    {
        const Vector4f clip = ClipOf(projection, c.x, c.y, c.z);
        EXPECT_NEAR(c.cx, clip.x / clip.w, 1e-5f) << c.x;
        EXPECT_NEAR(c.cy, clip.y / clip.w, 1e-5f) << c.y;
        EXPECT_NEAR(c.cz, clip.z / clip.w, 1e-5f) << c.z;
    }
}

TEST(RenderingUtility, TheDisplayPixelViewportCoversTheScreen)
{
    class FixedScreen : public ScreenManager
    {
    public:
        int32_t GetWidth() override { return 640; }
        int32_t GetHeight() override { return 480; }
    };
    FixedScreen screen;
    ScreenManager* before = GetScreenManagerPtr();
    SetScreenManager(&screen);
    RecordingGfxDevice device;
    SetupDisplayPixelViewport(device, 0);
    // The earlier manager goes back before the local screen is destroyed; otherwise the global
    // pointer would outlive its object.
    SetScreenManager(before);
    EXPECT_EQ((RectInt{0, 0, 640, 480}), device.GetViewport());
    const Vector4f corner = ClipOf(device.GetProjectionMatrix(), 640, 480, 1);
    EXPECT_NEAR(1.0f, corner.x / corner.w, 1e-5f);
    EXPECT_NEAR(1.0f, corner.y / corner.w, 1e-5f);
    EXPECT_EQ(1.0f, device.GetViewMatrix().Get(0, 0));
}

TEST(RenderingUtility, LoadOrthoMatricesCoverTheUnitSquare)
{
    RecordingGfxDevice device;
    LoadOrthoMatrices(device, -1, 100);
    // With near at -1, the point z = 1 lies on the near plane, hence the expected depth of -1.
    const Vector4f corner = ClipOf(device.GetProjectionMatrix(), 1, 1, 1);
    EXPECT_NEAR(1.0f, corner.x, 1e-6f);
    EXPECT_NEAR(1.0f, corner.y, 1e-6f);
    EXPECT_NEAR(-1.0f, corner.z, 1e-6f);

    LoadOrthoMatricesStereo(device, 0, 10);
    for (int eye = 0; eye < 2; ++eye)
    {
        Matrix4x4f projection, eyeView;
        ASSERT_TRUE(device.GetStereoMatrix(eye, 0, projection));
        ASSERT_TRUE(device.GetStereoMatrix(eye, 1, eyeView));
        // The tolerance is 0 because the stereo call gives both eyes the very matrix it sets as
        // the plain projection.
        EXPECT_TRUE(CompareApproximately(projection, device.GetProjectionMatrix(), 0));
        EXPECT_TRUE(CompareApproximately(eyeView, Matrix4x4f(Matrix4x4f::IdentityTag()), 0));
    }
}

TEST(RenderingUtility, ProjectWorldToScreenAndBack)
{
    // Camera at (0, 0, -10) looking along +z: its view axis (column 2) points backwards.
    Matrix4x4f cameraToWorld;
    cameraToWorld.SetIdentity();
    cameraToWorld.Get(2, 2) = -1;
    cameraToWorld.Get(2, 3) = -10;
    // The camera matrix is its own inverse: z becomes -z - 10, and doing that twice gives z back.
    // A copy can therefore serve as the world-to-camera matrix.
    Matrix4x4f worldToCamera = cameraToWorld;
    worldToCamera.Get(2, 3) = -10; // z' = -(z + 10) = -z - 10
    const Matrix4x4f projection = Perspective(60, 1, 0.3f, 1000);
    Matrix4x4f worldToClip, clipToWorld;
    MultiplyMatrices4x4(projection, worldToCamera, worldToClip);
    ASSERT_TRUE(Matrix4x4f::InvertGeneral(worldToClip, clipToWorld));
    const Rectf viewport(0, 0, 200, 100);

    Vector3f screen;
    // The origin lies on the view axis 10 units ahead, so it lands in the middle of the 200 by 100
    // viewport with depth 10.
    ASSERT_TRUE(ProjectWorldToScreen(Vector3f(0, 0, 0), cameraToWorld, worldToClip, viewport, screen));
    EXPECT_NEAR(100.0f, screen.x, 1e-3f);
    EXPECT_NEAR(50.0f, screen.y, 1e-3f);
    EXPECT_NEAR(10.0f, screen.z, 1e-4f);

    Vector3f world;
    // Pixel (150, 75) is (0.5, 0.5) in the -1 to 1 range. At depth 20 the half height is 20 *
    // tan(30 degrees), about 11.55, so the world point is near (5.77, 5.77, 10). Projecting it
    // again must return the same pixel and depth.
    ASSERT_TRUE(UnprojectScreenToWorld(Vector3f(150, 75, 20), cameraToWorld, clipToWorld, RectInt{0, 0, 200, 100}, world));
    Vector3f again;
    ASSERT_TRUE(ProjectWorldToScreen(world, cameraToWorld, worldToClip, viewport, again));
    EXPECT_NEAR(150.0f, again.x, 1e-2f);
    EXPECT_NEAR(75.0f, again.y, 1e-2f);
    EXPECT_NEAR(20.0f, again.z, 1e-3f);

    // On the camera plane w is 0.
    screen = Vector3f(1, 2, 3);
    // screen was preset to non-zero values so that the zeros must come from the failing call.
    EXPECT_FALSE(ProjectWorldToScreen(Vector3f(3, 4, -10), cameraToWorld, worldToClip, viewport, screen));
    EXPECT_EQ(Vector3f(0, 0, 0), screen);
}

TEST(RenderingUtility, ClipPlanesOfAProjectionPointInsideWithUnitNormals)
{
    Matrix4x4f ortho;
    ortho.SetOrtho(-1, 1, -2, 2, 1, 11);
    Plane planes[6];
    ComputeClipPlanes(ortho, planes);
    // Points just inside and just outside each face of the box x in [-1, 1], y in [-2, 2],
    // view z in [-11, -1].
    const Vector3f inside(0, 0, -6);
    // The inside point is the centre of the box, at distance 1 from the left and right planes, 2
    // from bottom and top, and 5 from near and far. A normal pointing outward would turn its
    // distance negative.
    for (const Plane& plane : planes)
    {
        EXPECT_NEAR(1.0f, Magnitude(plane.normal), 1e-6f);
        EXPECT_GT(plane.GetDistanceToPoint(inside), 0.0f);
    }
    // A point on a face has distance 0 to that face's plane alone, which also pins down the order
    // of the array.
    EXPECT_NEAR(0.0f, planes[0].GetDistanceToPoint(Vector3f(-1, 0, -6)), 1e-6f);
    EXPECT_NEAR(0.0f, planes[3].GetDistanceToPoint(Vector3f(0, 2, -6)), 1e-6f);
    EXPECT_NEAR(0.0f, planes[4].GetDistanceToPoint(Vector3f(0, 0, -1)), 1e-5f);
    EXPECT_NEAR(0.0f, planes[5].GetDistanceToPoint(Vector3f(0, 0, -11)), 1e-5f);
}

TEST(RenderingUtility, TheRobustFarPlaneOfAnInfiniteProjectionIsUpWithDistanceZero)
{
    // Rows 2 and 3 equal: an infinitely far far plane.
    Matrix4x4f infinite = Perspective(60, 1, 0.3f, 1000);
    // The far plane is row 3 minus row 2. These values cancel its normal completely and leave only
    // 0.6 as the distance, which the robust version drops along with the missing direction.
    infinite.Get(2, 2) = -1;
    infinite.Get(2, 3) = -0.6f;
    Plane planes[6];
    ComputeClipPlanesRobustFar(infinite, planes);
    EXPECT_EQ(Vector3f(0, 1, 0), planes[5].normal);
    EXPECT_EQ(0.0f, planes[5].distance);

    // With a finite far plane both versions must agree, within rounding.
    Matrix4x4f finite = Perspective(60, 1, 0.3f, 1000);
    Plane plain[6], robust[6];
    ComputeClipPlanes(finite, plain);
    ComputeClipPlanesRobustFar(finite, robust);
    EXPECT_NEAR(plain[5].distance, robust[5].distance, 1e-3f);
    EXPECT_NEAR(plain[5].normal.z, robust[5].normal.z, 1e-6f);
}

TEST(RenderingUtility, MatrixScopesPutTheMatricesBackAndRefreshTheClipPlanes)
{
    RecordingGfxDevice device;
    Matrix4x4f world, view, projection;
    // A translation, a scale and an orthographic matrix differ from one another, so a matrix put
    // back in the wrong place would show.
    world.SetTranslate(Vector3f(1, 2, 3));
    view.SetScale(Vector3f(2, 2, 2));
    projection.SetOrtho(-1, 1, -1, 1, 1, 11);
    device.SetViewMatrix(view); // sets the world matrix to identity
    device.SetProjectionMatrix(projection);
    device.SetWorldMatrix(world);
    {
        GfxDeviceMatricesScope scope(device);
        LoadOrthoMatrices(device, -1, 100);
        device.SetWorldMatrix(Matrix4x4f(Matrix4x4f::IdentityTag()));
        // Cleared as the last step inside the scope, so that finding it set afterwards proves the
        // destructor refreshed the planes.
        device.GetBuiltinParams().changed = false;
    }
    EXPECT_TRUE(CompareApproximately(world, device.GetWorldMatrix(), 0));
    EXPECT_TRUE(CompareApproximately(view, device.GetViewMatrix(), 0));
    EXPECT_TRUE(CompareApproximately(projection, device.GetProjectionMatrix(), 0));
    EXPECT_TRUE(device.GetBuiltinParams().changed);
    {
        // World is left unchecked after this block because this scope does not save it.
        GfxDeviceViewProjectionScope scope(device);
        LoadOrthoMatrices(device, -1, 100);
    }
    EXPECT_TRUE(CompareApproximately(view, device.GetViewMatrix(), 0));
    EXPECT_TRUE(CompareApproximately(projection, device.GetProjectionMatrix(), 0));
}

TEST(RenderingUtility, TheStereoScopeSavesOnlyWithSinglePassStereo)
{
    RecordingGfxDevice device;
    {
        // Single-pass stereo has not been turned on yet, so neither end of the scope may reach the
        // device.
        GfxDeviceStereoMatricesScope scope(device);
    }
    EXPECT_EQ(0, device.CountCalls("SaveStereoMatrices"));
    EXPECT_EQ(0, device.CountCalls("RestoreStereoMatrices"));

    device.SetSinglePassStereo(kSinglePassStereoInstancing);
    {
        GfxDeviceStereoMatricesScope scope(device);
        // The save happens at construction, and the restore must wait for the end of the block.
        EXPECT_EQ(1, device.CountCalls("SaveStereoMatrices"));
        EXPECT_EQ(0, device.CountCalls("RestoreStereoMatrices"));
    }
    EXPECT_EQ(1, device.CountCalls("RestoreStereoMatrices"));
}

TEST(RenderingUtility, ReflectionProbeSnapshotMatchesTheManagersData)
{
    ReflectionProbeCullingData source;
    for (int i = 0; i < 3; ++i)
    {
        source.boxes.push_back(AABB(Vector3f(float(i), 0, 0), Vector3f(1, 1, 1)));
        ReflectionProbeRecord record;
        record.importance = i;
        source.records.push_back(record);
    }
    source.defaultBlock = MakeDefaultReflectionBlock(5, Vector4f(2, 1, 0, 0));
    ReflectionProbeCullingData snapshot;
    // The snapshot starts with more records than the source, so the copy has to shrink it from 7
    // to 3 and not just overwrite the front.
    for (int i = 0; i < 7; ++i)
        snapshot.records.push_back(ReflectionProbeRecord());
    CopyReflectionProbeSnapshot(snapshot, source);
    ASSERT_EQ(3u, snapshot.boxes.size());
    ASSERT_EQ(3u, snapshot.records.size());
    EXPECT_EQ(2, snapshot.records[2].importance);
    EXPECT_EQ(Vector3f(1, 0, 0), snapshot.boxes[1].m_Center);
    EXPECT_EQ(5u, snapshot.defaultBlock.records[1].texture);
    EXPECT_EQ(2.0f, snapshot.defaultBlock.records[0].hdrDecodeValues.x);
}
