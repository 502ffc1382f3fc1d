/*
 * Checks the camera component without a VR device: defaults and limits, projections, viewports,
 * conversions between spaces, serialization, copying, image filters and cleanup. Most tests make a
 * camera through the fixture, change a few settings and compare the derived matrices or sizes with
 * values worked out by hand. The numbers lean on the fixture's 100 x 100 screen and on the reset
 * defaults, such as 60 degrees, near 0.3 and aspect 1. Some tests also reach global state, such as
 * the render manager, the render hooks and the per-camera renderer lists, and have to leave the
 * hooks and lists as they found them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Runtime/Camera/CameraRenderHooks.h"
#include "Runtime/Camera/CameraTestFixture.h"
#include "Runtime/Graphics/RenderScene/IntermediateRenderer.h"
#include "Runtime/Graphics/RenderScene/IntermediateRendererList.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Serialization/CheckedReadTestSupport.h"
#include "Runtime/Serialization/ObjectSerialization.h"
#include "Runtime/Serialization/StreamTransfer.h"
#include "Runtime/Serialization/TypeTreeTransfer.h"

namespace
{
// The vertical field of view a perspective matrix was built with.
float FieldOfViewOf(const Matrix4x4f& m) { return 2.0f * std::atan(1.0f / m.Get(1, 1)) * 57.29578f; }
// Element (1, 1) is 1 / tan(fov / 2) and (0, 0) is that divided by the aspect, so their ratio is
// the aspect. For 90 degrees and aspect 2 that is 1 / 0.5 = 2.
float AspectOf(const Matrix4x4f& m) { return m.Get(1, 1) / m.Get(0, 0); }
}

using CameraComponent = CameraTest;

TEST_F(CameraComponent, ResetGivesTheDefaultCamera)
{
    Camera* camera = MakeCamera("main");
    EXPECT_EQ(camera->GetNormalizedViewportRect(), Rectf(0, 0, 1, 1));
    EXPECT_EQ(camera->GetFov(), 60.0f);
    EXPECT_EQ(camera->GetNear(), 0.3f);
    EXPECT_EQ(camera->GetFar(), 1000.0f);
    EXPECT_EQ(camera->GetClearFlags(), 1u);
    EXPECT_EQ(camera->GetBackgroundColor().a, 0.0f);
    EXPECT_EQ(camera->GetBackgroundColor().r, 0.19215687f);
    EXPECT_EQ(camera->GetGateFitMode(), kGateFitHorizontal);
    EXPECT_EQ(camera->GetCullingMask(), 0xffffffffu);
    EXPECT_EQ(camera->GetRenderingPath(), -1);
    EXPECT_EQ(camera->GetTargetEye(), 3);
    EXPECT_EQ(camera->GetAspect(), 1.0f); // the 100 x 100 screen
}

TEST_F(CameraComponent, FieldOfViewAndPlanesAreKeptInRange)
{
    Camera* camera = MakeCamera("main");
    struct Case
    {
        float set, stored;
    };
    // Zero and negative angles rise to 1e-5 and large ones stop at 179, so the tangent of half the
    // angle stays positive and finite.
    for (Case c : {Case{0, 1e-5f}, Case{-3, 1e-5f}, Case{200, 179}, Case{45, 45}})
    {
        camera->SetFov(c.set);
        EXPECT_EQ(camera->GetFov(), c.stored) << c.set;
    }
    camera->SetNear(0.001f);
    camera->SetFar(0.005f);
    // For a perspective camera near is raised to at least 0.01, and far must lie at least 0.01
    // beyond it. Near 0.001 becomes 0.01, and far 0.005 then becomes 0.02.
    camera->CheckConsistency();
    EXPECT_FLOAT_EQ(camera->GetNear(), 0.01f);
    EXPECT_FLOAT_EQ(camera->GetFar(), 0.02f);

    camera->SetOrthographic(true);
    camera->SetNear(-5.0f);
    camera->SetFar(-10.0f);
    camera->SetRenderingPath(9);
    // An orthographic near plane has no lower bound, but the gap still holds: far -10 lies before
    // near -5 and becomes -5 + 0.01 = -4.99. The rendering path 9 is cut to 3.
    camera->CheckConsistency();
    EXPECT_EQ(camera->GetNear(), -5.0f); // orthographic cameras may look from behind
    EXPECT_FLOAT_EQ(camera->GetFar(), -4.99f);
    EXPECT_EQ(camera->GetRenderingPath(), 3);
}

TEST_F(CameraComponent, MotionVectorsAddTheDepthTextureWithOneWarning)
{
    Camera* camera = MakeCamera("Eye");
    LogCapture log;
    // Bit 4 asks for motion vectors, which need the depth bit 1, so 4 is stored as 5 and a warning
    // is logged.
    camera->SetDepthTextureMode(4);
    EXPECT_EQ(camera->GetDepthTextureMode(), 5);
    EXPECT_EQ(log.Count("Motion vectors require depth texture for camera with name 'Eye'. Adding this flag to depthTextureMode."), 1);
    // 6 | 1 already holds the depth bit, so nothing is added and the log stays at one record.
    camera->SetDepthTextureMode(6 | 1);
    EXPECT_EQ(camera->GetDepthTextureMode(), 7);
    EXPECT_EQ(log.Records().size(), 1u);
}

TEST_F(CameraComponent, PhysicalCameraFitsItsSensor)
{
    Camera* camera = MakeCamera("main");
    camera->SetFov(60);
    camera->SetPhysicalMode(true);
    // In physical mode a field of view is turned into a focal length through the sensor height: 24
    // / 2 / tan(30 degrees) = 20.78.
    camera->SetFov(60);
    EXPECT_NEAR(camera->GetFocalLength(), 20.78461f, 1e-4f);

    struct Case
    {
        int gateFit;
        float aspect;
        // The vertical field of view and aspect read back from the projection matrix, which may
        // differ from the aspect that was set.
        float fov, projectionAspect;
    };
    const Case cases[] = {
        {kGateFitHorizontal, 1.5f, 26.991467f, 1.5f}, // sensor and view agree exactly
        {kGateFitHorizontal, 2.0f, 20.407948f, 2.0f},
        {kGateFitVertical, 2.0f, 26.991467f, 2.0f},
        {kGateFitNone, 2.0f, 26.991467f, 1.5f}, // the sensor's own aspect
        {kGateFitNone, 0.5f, 26.991467f, 1.5f},
    };
    for (const Case& c : cases)
    {
        camera->SetSensorSize(Vector2f(36, 24));
        camera->SetGateFitMode(c.gateFit);
        camera->SetFocalLength(50);
        camera->SetAspect(c.aspect);
        // Setting an aspect does not override the sensor when there is no gate fit: the matrix
        // then keeps 36 / 24 = 1.5 for a view of 2.0 and of 0.5 alike.
        const Matrix4x4f& projection = camera->GetProjectionMatrix();
        EXPECT_NEAR(FieldOfViewOf(projection), c.fov, 1e-3f) << c.gateFit << " " << c.aspect;
        EXPECT_NEAR(AspectOf(projection), c.projectionAspect, 1e-5f) << c.gateFit << " " << c.aspect;
    }

    // The 179 degree limit also bounds the focal length from below: 12 / tan(89.5 degrees) =
    // 0.1047.
    camera->SetFocalLength(0.001f);
    EXPECT_FLOAT_EQ(camera->GetFocalLength(), 0.10472272f);
    EXPECT_NEAR(camera->GetFov(), 179.0f, 1e-3f);
}

TEST_F(CameraComponent, LensShiftFollowsTheFit)
{
    Camera* camera = MakeCamera("main");
    camera->SetPhysicalMode(true);
    camera->SetGateFitMode(kGateFitHorizontal);
    camera->SetLensShift(Vector2f(0.1f, 0.2f));
    camera->SetAspect(2.0f);
    const Matrix4x4f& projection = camera->GetProjectionMatrix();
    // The matrix holds twice the shift, as clip space runs from -1 to 1. The horizontal fit keeps
    // the sensor's width, so x is not rescaled: 2 * 0.1 = 0.2.
    EXPECT_FLOAT_EQ(projection[8], 0.2f);
    // At aspect 2 the fit uses 18 of the sensor's 24 units of height, so the y shift grows by 24 /
    // 18 = 1.333, from 0.2 to 0.267, and is doubled in the matrix.
    EXPECT_FLOAT_EQ(projection[9], 2.0f * 0.2f * (24.0f * 2.0f / 36.0f));
    EXPECT_FLOAT_EQ(camera->GetPhysicalLensShift().y, 0.2f * (24.0f * 2.0f / 36.0f));
}

TEST_F(CameraComponent, ExplicitProjectionsAndTheSkybox)
{
    Camera* camera = MakeCamera("main");
    Matrix4x4f plain;
    plain.SetPerspective(40, 1, 1, 50);
    camera->SetProjectionMatrix(plain);
    // A plain perspective matrix can serve the skybox as well, so the skybox stops using the
    // implicit projection.
    EXPECT_FALSE(camera->IsSkyboxProjectionImplicit());
    EXPECT_EQ(camera->GetProjectionMatrixMode(), kProjectionExplicit);
    // Near and far are recovered from the matrix itself; the camera's own settings are still 0.3
    // and 1000.
    EXPECT_NEAR(camera->GetProjectionNear(), 1.0f, 1e-4f);
    EXPECT_NEAR(camera->GetProjectionFar(), 50.0f, 1e-2f);

    camera->ResetProjectionMatrix();
    Matrix4x4f oblique = plain;
    // One extra element makes the matrix differ from a plain perspective. The skybox then keeps an
    // implicit projection, whose element 2 is 0 rather than 0.3.
    oblique[2] = 0.3f;
    camera->SetProjectionMatrix(oblique);
    EXPECT_TRUE(camera->IsSkyboxProjectionImplicit());
    const Matrix4x4f& skybox = camera->GetSkyboxProjectionMatrix(0.5f);
    EXPECT_EQ(skybox[2], 0.0f); // computed like the implicit projection
}

TEST_F(CameraComponent, ViewportsInPixels)
{
    Camera* camera = MakeCamera("main");
    camera->SetNormalizedViewportRect(Rectf(0.5f, 0.5f, 1, 1));
    // The rectangle reaches from 0.5 to 1.5 in both directions and is cut at the screen's edge,
    // which leaves 50 x 50 pixels.
    EXPECT_EQ(camera->GetPixelRect(), Rectf(50, 50, 50, 50));
    EXPECT_EQ(camera->GetPixelWidth(), 50);
    camera->SetPixelRect(Rectf(10, 20, 30, 40));
    // The pixels are divided by the 100 x 100 screen, and the aspect follows the new rectangle: 30
    // / 40 = 0.75.
    EXPECT_EQ(camera->GetNormalizedViewportRect(), Rectf(0.1f, 0.2f, 0.3f, 0.4f));
    EXPECT_FLOAT_EQ(camera->GetAspect(), 0.75f);

    TestTexture* texture = MakeTexture(400, 200);
    camera->SetNormalizedViewportRect(Rectf(0, 0, 1, 1));
    camera->SetTargetTexture(texture);
    // With a target texture the viewport is measured in the texture's pixels and no longer in the
    // screen's.
    EXPECT_EQ(camera->GetPixelRect(), Rectf(0, 0, 400, 200));
    EXPECT_FLOAT_EQ(camera->GetAspect(), 2.0f);
}

TEST_F(CameraComponent, ConversionsBetweenWorldAndScreen)
{
    Camera* camera = MakeCamera("main");
    TransformOf(camera->GetGameObject())->SetPosition(Vector3f(1, 2, 3));
    Vector3f ahead(1, 2, 13); // 10 units along the camera's forward axis (+z)
    Vector3f screen = camera->WorldToScreenPoint(ahead);
    EXPECT_NEAR(screen.x, 50.0f, 1e-3f);
    EXPECT_NEAR(screen.y, 50.0f, 1e-3f);
    // The z of a screen point is the distance along the camera's axis in world units, not a depth
    // between 0 and 1, which is why it can be passed back to ScreenToWorldPoint.
    EXPECT_NEAR(screen.z, 10.0f, 1e-4f);
    Vector3f back = camera->ScreenToWorldPoint(screen);
    EXPECT_TRUE(CompareApproximately(back, ahead, 1e-3f));
    Vector3f viewport = camera->WorldToViewportPoint(Vector3f(1, 2, 13));
    EXPECT_NEAR(viewport.x, 0.5f, 1e-5f);
    EXPECT_TRUE(CompareApproximately(camera->ViewportToWorldPoint(viewport), ahead, 1e-3f));

    Ray ray = camera->ScreenPointToRay(Vector2f(50, 50));
    EXPECT_TRUE(CompareApproximately(ray.direction, Vector3f(0, 0, 1), 1e-5f));
    // Rays start on the near plane: the camera's z of 3 plus 0.3.
    EXPECT_NEAR(ray.origin.z, 3.3f, 1e-4f);

    camera->SetOrthographic(true);
    // The upper right pixel of an orthographic view lies 5 units right and up at the default size
    // and aspect 1. With the depth of 7 that is (1, 2, 3) + (5, 5, 7) = (6, 7, 10).
    Vector3f corner = camera->ScreenToWorldPoint(Vector3f(100, 100, 7));
    EXPECT_TRUE(CompareApproximately(corner, Vector3f(6, 7, 10), 1e-3f));
}

TEST_F(CameraComponent, AnEmptyViewportCannotUnproject)
{
    Camera* camera = MakeCamera("main");
    camera->SetNormalizedViewportRect(Rectf(0, 0, 0, 0));
    LogCapture log;
    // Without an area there is nothing to divide by, so the result is the zero vector and one
    // message that names the point and the rectangle.
    EXPECT_EQ(camera->ScreenToWorldPoint(Vector3f(5, 5, 5)), Vector3f(0, 0, 0));
    EXPECT_EQ(log.Count("Screen position out of view frustum (screen pos 5.000000, 5.000000, 5.000000) (Camera rect 0 0 0 0)"), 1);
    Ray ray = camera->ScreenPointToRay(Vector2f(5, 5));
    // The ray falls back to the camera's forward direction.
    EXPECT_EQ(ray.direction, Vector3f(0, 0, 1));
    EXPECT_EQ(log.Records().size(), 1u); // an empty viewport is not worth a second message
}

TEST_F(CameraComponent, DestroyingATargetedTextureReportsOncePerCamera)
{
    Camera* first = MakeCamera("first");
    Camera* second = MakeCamera("second");
    Camera* disabled = MakeCamera("disabled");
    TestTexture* texture = MakeTexture(64, 64);
    for (Camera* camera : {first, second, disabled})
        camera->SetTargetTexture(texture);
    // Disabled only after it got the texture, so it still refers to the texture while the render
    // manager no longer lists it.
    disabled->SetEnabled(false);
    RenderManager& manager = *GetRenderManager();
    EXPECT_EQ(manager.GetOffscreenCameras().size(), 2u);

    LogCapture log;
    Camera::OnRenderTextureDestroyed(texture);
    // The message comes from the two enabled cameras. The disabled one loses its texture too, but
    // without a report.
    EXPECT_EQ(log.Count("Releasing render texture that is set as Camera.targetTexture!"), 2);
    for (Camera* camera : {first, second, disabled})
        EXPECT_EQ(camera->GetTargetTexture(), nullptr);
    // Losing the texture also moves the enabled cameras from the offscreen list to the onscreen
    // one.
    EXPECT_EQ(manager.GetOnscreenCameras().size(), 2u);
    EXPECT_TRUE(manager.GetOffscreenCameras().empty());
}

TEST_F(CameraComponent, SerializedFormRoundTripsAndKeepsAbsentFields)
{
    Camera* source = MakeCamera("source");
    // These values differ from the reset defaults, so the copy can get them only from the bytes.
    source->SetFov(33);
    source->SetDepth(4);
    source->SetGateFitMode(kGateFitFill);
    source->SetCullingMask(0x00ff00ffu);
    TypeTree tree;
    BuildTypeTreeForObject(*source, tree, 0);
    dynamic_array<uint8_t> bytes;
    WriteObjectToBytes(*source, bytes, 0);

    Camera* copy = MakeCamera("copy");
    // The tree describes the layout of the bytes, so both have to come from the same object with
    // the same flags.
    ASSERT_TRUE(ReadObjectChecked(*copy, tree, bytes));
    EXPECT_EQ(copy->GetFov(), 33.0f);
    EXPECT_EQ(copy->GetDepth(), 4.0f);
    EXPECT_EQ(copy->GetGateFitMode(), kGateFitFill);
    EXPECT_EQ(copy->GetCullingMask(), 0x00ff00ffu);
}

TEST_F(CameraComponent, OlderDataLoadsFormerNamesAndKeepsMissingFields)
{
    // An older camera: only its orthographic flag, under the former name, and its size.
    TypeTree tree;
    {
        TypeTreeTransfer build(tree, 0);
        build.BeginField("Base", "Camera", nullptr, 0);
        build.TransferBasic("is ortho graphic", "bool", nullptr, 1, 0);
        // The tree's alignment must be matched by the writer's Align after its one-byte bool.
        // Otherwise the float would be read from the wrong offset.
        build.Align();
        build.TransferBasic("orthographic size", "float", nullptr, 4, 0);
        build.EndField();
    }
    StreamWriteTransfer writer;
    writer.Write<uint8_t>(1);
    writer.Align();
    writer.Write<float>(12.5f);
    dynamic_array<uint8_t> bytes(writer.GetData().begin(), writer.GetData().end());

    Camera* camera = MakeCamera("old");
    // Set to something other than the reset value, so the check below can tell a field that was
    // kept from one that was reset.
    camera->SetGateFitMode(kGateFitVertical);
    ASSERT_TRUE(ReadObjectChecked(*camera, tree, bytes));
    EXPECT_TRUE(camera->GetOrthographic());
    EXPECT_EQ(camera->GetOrthographicSize(), 12.5f);
    EXPECT_EQ(camera->GetGateFitMode(), kGateFitVertical);
    EXPECT_EQ(camera->GetFov(), 60.0f);
}

TEST_F(CameraComponent, FrustumMeasures)
{
    Camera* camera = MakeCamera("main");
    camera->SetFov(90);
    // At 90 degrees the half height equals the distance, so the frustum is 2 x 2 at distance 1 and
    // 2000 wide at the far plane of 1000.
    Vector2f size = camera->GetFrustumSize(1.0f);
    EXPECT_NEAR(size.x, 2.0f, 1e-5f);
    EXPECT_NEAR(size.y, 2.0f, 1e-5f);
    EXPECT_NEAR(camera->GetFarPlaneWidth(), 2000.0f, 0.1f);

    Vector3f corners[4];
    camera->CalculateFrustumCorners(Rectf(0, 0, 1, 1), 10.0f, corners);
    // The corners run from the lower left to the upper left, upper right and lower right.
    const Vector3f expected[4] = {Vector3f(-10, -10, 10), Vector3f(-10, 10, 10), Vector3f(10, 10, 10), Vector3f(10, -10, 10)};
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(CompareApproximately(corners[i], expected[i], 1e-3f)) << i;
    EXPECT_TRUE(CompareApproximately(camera->ViewportToCameraPoint(Vector3f(0.5f, 0.5f, 4)), Vector3f(0, 0, 4), 1e-5f));
    EXPECT_EQ(camera->GetPhysicalLensShiftOffset(), Vector3f(0, 0, 1));

    Matrix4x4f explicitProjection;
    explicitProjection.SetPerspective(90, 2, 1, 100);
    camera->SetProjectionMatrix(explicitProjection);
    // The size now comes from the explicit matrix: 2 high for its 90 degrees, and 2 * 2 = 4 wide
    // for its aspect, though the camera's own aspect is 1.
    size = camera->GetFrustumSize(1.0f);
    EXPECT_NEAR(size.y, 2.0f, 1e-5f);
    EXPECT_NEAR(size.x, 4.0f, 1e-5f);

    // The explicit matrix has to go first, or the orthographic settings would not shape the
    // projection.
    camera->ResetProjectionMatrix();
    camera->SetOrthographic(true);
    camera->SetOrthographicSize(5);
    camera->SetAspect(1.5f);
    // An orthographic frustum is equally large at any distance: 2 * 5 = 10 high and 10 * 1.5 = 15
    // wide.
    size = camera->GetFrustumSize(123.0f);
    EXPECT_EQ(size, Vector2f(15, 10));
}

TEST_F(CameraComponent, CopyingAnotherCamera)
{
    Camera* source = MakeCamera("source");
    source->SetFov(20);
    source->SetNormalizedViewportRect(Rectf(0.25f, 0, 0.5f, 1));
    source->SetDepthTextureMode(kDepthTextureDepth);
    TransformOf(source->GetGameObject())->SetPosition(Vector3f(4, 5, 6));
    source->GetGameObject()->SetLayer(7);
    Camera* copy = MakeCamera("copy");

    LogCapture log;
    // A null source is reported and changes nothing, so the copy keeps its 60 degrees.
    copy->CopyFrom(nullptr);
    EXPECT_EQ(log.Count("Camera to copy from must not be null"), 1);
    EXPECT_EQ(copy->GetFov(), 60.0f);

    copy->CopyFrom(source);
    EXPECT_EQ(copy->GetFov(), 20.0f);
    EXPECT_EQ(copy->GetNormalizedViewportRect(), Rectf(0.25f, 0, 0.5f, 1));
    EXPECT_EQ(copy->GetDepthTextureMode(), int(kDepthTextureDepth));
    // The copy goes beyond the camera's fields: the game object takes over the source's position
    // and layer as well.
    EXPECT_TRUE(CompareApproximately(TransformOf(copy->GetGameObject())->GetPosition(), Vector3f(4, 5, 6), 1e-5f));
    EXPECT_EQ(copy->GetGameObject()->GetLayer(), 7u);
    EXPECT_TRUE(CompareApproximately(copy->GetWorldToClipMatrix().GetPosition(), source->GetWorldToClipMatrix().GetPosition(), 1e-4f));
}

TEST_F(CameraComponent, MatrixSnapshotsRestoreTheImplicitMatrices)
{
    Camera* camera = MakeCamera("main");
    // Taken by value, because the camera's matrix is replaced below and a reference would follow
    // the change.
    Matrix4x4f before = camera->GetProjectionMatrix();
    camera->SaveMatrixState();
    Matrix4x4f other;
    other.SetOrtho(-1, 1, -1, 1, 0, 10);
    camera->SetProjectionMatrix(other);
    camera->SetWorldToCameraMatrix(other);
    // The snapshot holds the modes as well as the matrices, so the projection is implicit again.
    // The zero tolerance asks for exactly the same elements.
    camera->RestoreMatrixState();
    EXPECT_EQ(camera->GetProjectionMatrixMode(), kProjectionImplicit);
    EXPECT_TRUE(CompareApproximately(camera->GetProjectionMatrix(), before, 0.0f));
    EXPECT_TRUE(camera->IsSkyboxProjectionImplicit());
}

namespace
{
// The bodies are empty because the tests use only the functions' addresses, to tell filters of the
// same behaviour apart.
void FirstImageEffect(Behaviour&, RenderTexture*, RenderTexture*) {}
void SecondImageEffect(Behaviour&, RenderTexture*, RenderTexture*) {}
// The hook is a plain function without user data, so it leaves its result here. Null means that no
// camera has asked yet.
Camera* s_CameraAskedForEffects = nullptr;
void RecordCameraAskingForEffects(Camera& camera) { s_CameraAskedForEffects = &camera; }

// Each filter as "<component index><A or B>".
std::vector<std::string> FilterNames(const std::vector<Camera::ImageFilter>& filters)
{
    std::vector<std::string> names;
    for (const Camera::ImageFilter& filter : filters)
        names.push_back(std::to_string(filter.behaviour->GetGameObject()->GetComponentIndex(filter.behaviour)) +
                        (filter.callback == &FirstImageEffect ? "A" : "B"));
    return names;
}
} // namespace

TEST_F(CameraComponent, ImageFiltersSortByKindThenComponentAndMatchByBehaviourAndCallback)
{
    Camera* camera = MakeCamera("effects");
    GameObject& gameObject = *camera->GetGameObject();
    Behaviour* behaviours[3];
    for (Behaviour*& behaviour : behaviours)
    {
        // Skybox serves as a behaviour whose class the fixture has already registered.
        behaviour = NewObject<Skybox>();
        gameObject.AppendComponent(behaviour);
    }
    // Components: Transform 0, Camera 1, then the behaviours 2, 3 and 4.
    camera->AddImageFilter({behaviours[2], &FirstImageEffect, false, 1});
    camera->AddImageFilter({behaviours[0], &FirstImageEffect, false, 2});
    camera->AddImageFilter({behaviours[1], &FirstImageEffect, false, 1});
    camera->AddImageFilter({behaviours[1], &SecondImageEffect, true, 1});
    // Kind 0 goes to the opaque list; the kinds 1 and 2 used above go to the other list.
    camera->AddImageFilter({behaviours[0], &SecondImageEffect, false, 0});
    EXPECT_EQ((std::vector<std::string>{"2B"}), FilterNames(camera->GetOpaqueImageFilters()));
    // Kind 2 puts 2A last despite its lower component index. Among kind 1, component 3 precedes 4,
    // and 3A precedes 3B because it was added first.
    EXPECT_EQ((std::vector<std::string>{"3A", "3B", "4A", "2A"}), FilterNames(camera->GetImageFilters())) << "kind, then component, then arrival";

    // Adding again replaces the entry of the same behaviour and callback, in either list.
    camera->AddImageFilter({behaviours[2], &FirstImageEffect, false, 0});
    // The entry is removed and inserted anew, so 3A now counts as the later arrival and falls
    // behind 3B. The call before it moved 4A to the opaque list, as its kind changed to 0.
    camera->AddImageFilter({behaviours[1], &FirstImageEffect, false, 1});
    EXPECT_EQ((std::vector<std::string>{"2B", "4A"}), FilterNames(camera->GetOpaqueImageFilters()));
    EXPECT_EQ((std::vector<std::string>{"3B", "3A", "2A"}), FilterNames(camera->GetImageFilters()));
    // Removal ignores the kind.
    camera->RemoveImageFilter({behaviours[0], &SecondImageEffect, false, 1});
    // This filter is stored with kind 1 and is still found when kind 0 is given, since only the
    // behaviour and callback are compared.
    camera->RemoveImageFilter({behaviours[1], &FirstImageEffect, false, 0});
    EXPECT_EQ((std::vector<std::string>{"4A"}), FilterNames(camera->GetOpaqueImageFilters()));
    EXPECT_EQ((std::vector<std::string>{"3B", "2A"}), FilterNames(camera->GetImageFilters()));

    // A camera registering itself asks its game object's behaviours for their effects.
    GetCameraRenderHooks().addGameObjectImageEffects = &RecordCameraAskingForEffects;
    // The camera was enabled before the hook was set, so it has to be disabled first for the next
    // enable to register it again. Disabling must not call the hook.
    camera->SetEnabled(false);
    EXPECT_EQ(nullptr, s_CameraAskedForEffects);
    camera->SetEnabled(true);
    EXPECT_EQ(camera, s_CameraAskedForEffects);
    // The hooks are global, so a hook left in place would also be called for the cameras of later
    // tests.
    GetCameraRenderHooks().addGameObjectImageEffects = nullptr;
    s_CameraAskedForEffects = nullptr;
}

namespace
{
// Counted by the destructor, which shows that a renderer was really deleted and not merely dropped
// from a list.
int g_DestroyedCameraQueuedRenderers = 0;

class CameraQueuedRenderer : public IntermediateRenderer
{
public:
    ~CameraQueuedRenderer() override { ++g_DestroyedCameraQueuedRenderers; }
};
} // namespace

TEST_F(CameraComponent, RenderersQueuedForADestroyedCameraGoWithIt)
{
    g_DestroyedCameraQueuedRenderers = 0;
    Camera* doomed = MakeCamera("doomed");
    Camera* kept = MakeCamera("kept");
    // Read before the destruction, after which the camera's pointer can no longer be used. The
    // list is looked up by this ID.
    const int32_t doomedID = doomed->GetInstanceID();
    CameraIntermediateRenderers& lists = GetCameraIntermediateRenderers();
    // The list takes ownership of the renderer, so the test never deletes it.
    AddIntermediateRenderer(lists.GetOrCreate(doomedID), new CameraQueuedRenderer(), 0);
    AddIntermediateRenderer(lists.GetOrCreate(kept->GetInstanceID()), new CameraQueuedRenderer(), 0);
    DestroyGameObject(doomed->GetGameObject());
    EXPECT_EQ(lists.Find(doomedID), nullptr);
    // Just the doomed camera's renderer is gone; the other camera's list is untouched.
    EXPECT_EQ(g_DestroyedCameraQueuedRenderers, 1);
    ASSERT_NE(lists.Find(kept->GetInstanceID()), nullptr);
    // Removing a list deletes the renderers in it, which raises the count to 2 and leaves nothing
    // behind for later tests.
    lists.Remove(kept->GetInstanceID());
    EXPECT_EQ(g_DestroyedCameraQueuedRenderers, 2);
}
