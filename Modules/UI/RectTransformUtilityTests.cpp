/*
 * Checks pixel snapping, the hit test with and without a camera, and the placement of a camera
 * canvas, using objects built by the UI fixture on an 800 × 600 screen. MakeElement supplies the
 * rectangles, and the expected values are worked out by hand or projected through the test camera.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Modules/UI/RectTransformUtility.h"
#include "Modules/UI/UITestFixture.h"

using namespace UI;

namespace
{
class RectTransformUtilityTest : public UICameraTest
{
protected:
    // An element of the given rectangle (pivot at its lower left) on the canvas.
    UI::RectTransform* MakeElement(Canvas* canvas, const Vector2f& size, const Vector3f& position)
    {
        GameObject* gameObject = MakeUIObject("element", canvas->GetGameObject());
        UI::RectTransform* rect = RectOf(gameObject);
        // With the pivot at the lower left, the world position passed in is that corner's, so
        // tests can state a rectangle by its corner and size.
        rect->SetPivot(Vector2f(0, 0));
        rect->SetSizeDelta(size);
        rect->SetPosition(position);
        gameObject->Activate();
        return rect;
    }
};

TEST_F(RectTransformUtilityTest, PointsSnapToWholeDevicePixelsOnPixelPerfectCanvases)
{
    Canvas* canvas = MakeCanvas("canvas");
    canvas->SetScaleFactor(2.0f);
    canvas->SetPixelPerfect(true);
    // The element's space is the canvas rectangle's, with its origin on the rectangle's
    // lower left corner: element x is the distance from the reference origin.
    UI::RectTransform* element = MakeElement(canvas, Vector2f(40, 40), Vector3f(0, 0, 0));
    element->SetLocalScale(Vector3f(1, 1, 1));
    const Rectf reference = RectOf(canvas->GetGameObject())->GetRect();
    element->SetLocalPosition(Vector3f(reference.x, reference.y, 0));
    struct Case
    {
        float x;
        float snapped;
    };
    // Scale 2 makes the steps half a unit. 10.3 is 20.6 pixels and goes to 21, 10.2 is 20.4 and
    // goes to 20, and -0.3 is -0.6 and goes to -1, where cutting off the fraction would give 0.
    for (const Case& c : {Case{10.3f, 10.5f}, Case{10.2f, 10.0f}, Case{-0.3f, -0.5f}})
    {
        const Vector2f snapped = PixelAdjustPoint(Vector2f(c.x, 0.1f), element, canvas);
        EXPECT_NEAR(c.snapped, snapped.x, 1e-4f) << c.x;
        EXPECT_NEAR(0.0f, snapped.y, 1e-4f) << c.x;
    }
    // The rectangle's edges snap the same way: 40.3 wide from 0 becomes 40.5.
    element->SetSizeDelta(Vector2f(40.3f, 40.2f));
    // The height takes the other direction: 40.2 is 80.4 pixels, which rounds down to 80 and gives
    // 40.
    const Rectf adjusted = PixelAdjustRect(element, canvas);
    EXPECT_NEAR(0.0f, adjusted.x, 1e-4f);
    EXPECT_NEAR(40.5f, adjusted.width, 1e-4f);
    EXPECT_NEAR(40.0f, adjusted.height, 1e-4f);
}

TEST_F(RectTransformUtilityTest, NothingSnapsInWorldSpaceOrWithoutPixelPerfect)
{
    Canvas* world = MakeCanvas("world", kWorldSpace);
    // Pixel perfect is switched on so that the render mode alone has to prevent the snapping.
    world->SetPixelPerfect(true);
    UI::RectTransform* element = MakeElement(world, Vector2f(10.3f, 10.3f), Vector3f(0.3f, 0, 0));
    // Exact comparison works because the input comes back before any matrix touches it.
    EXPECT_EQ(Vector2f(10.3f, 0.1f), PixelAdjustPoint(Vector2f(10.3f, 0.1f), element, world));
    EXPECT_EQ(element->GetRect(), PixelAdjustRect(element, world));

    Canvas* plain = MakeCanvas("plain");
    UI::RectTransform* other = MakeElement(plain, Vector2f(10.3f, 10.3f), Vector3f(0.3f, 0, 0));
    EXPECT_EQ(other->GetRect(), PixelAdjustRect(other, plain));
    // A missing element gives a zero rectangle, but a missing transform gives the point back.
    EXPECT_EQ(Rectf(0, 0, 0, 0), PixelAdjustRect(nullptr, plain));
    EXPECT_EQ(Vector2f(1.5f, 2.5f), PixelAdjustPoint(Vector2f(1.5f, 2.5f), nullptr, plain));
}

TEST_F(RectTransformUtilityTest, OverlayHitsCountTheEdgesAsInside)
{
    Canvas* canvas = MakeCanvas("canvas");
    UI::RectTransform* element = MakeElement(canvas, Vector2f(100, 50), Vector3f(200, 100, 0));
    struct Case
    {
        Vector2f point;
        bool inside;
    };
    // The rectangle spans 200 to 300 by 100 to 150. The points at 200 and at (300, 150) lie on its
    // border; the last three lie just beyond it. The upper right corner fails the crossing count
    // and is a hit only through its edge distance of 0.
    const Case cases[] = {
        {Vector2f(250, 125), true}, {Vector2f(200, 125), true}, {Vector2f(300, 150), true}, {Vector2f(250, 100), true},
        {Vector2f(199, 125), false}, {Vector2f(250, 151), false}, {Vector2f(301, 99), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.inside, PointInRectangle(c.point, element, nullptr)) << c.point.x << ", " << c.point.y;
    EXPECT_FALSE(PointInRectangle(Vector2f(250, 125), nullptr, nullptr));
}

TEST_F(RectTransformUtilityTest, CameraHitsTestTheTwoTrianglesOfTheRectangle)
{
    Camera* camera = MakeCamera(Vector3f(0, 0, -10));
    Canvas* world = MakeCanvas("world", kWorldSpace);
    UI::RectTransform* element = MakeElement(world, Vector2f(2, 2), Vector3f(-1, -1, 0));
    // Projecting world points to the screen gives pixels whose rays lead back to them. The element
    // spans -1 to 1, so the centre lies on the diagonal both triangles share, and x 1.5 is half a
    // unit past the right edge.
    const Vector3f centre = camera->WorldToScreenPoint(Vector3f(0, 0, 0));
    const Vector3f beside = camera->WorldToScreenPoint(Vector3f(1.5f, 0, 0));
    EXPECT_TRUE(PointInRectangle(Vector2f(centre.x, centre.y), element, camera));
    EXPECT_FALSE(PointInRectangle(Vector2f(beside.x, beside.y), element, camera)) << "on the plane, outside both triangles";
}

TEST_F(RectTransformUtilityTest, AScreenSpaceCameraCanvasFillsItsCamerasViewAtThePlaneDistance)
{
    Camera* camera = MakeCamera(Vector3f(0, 0, -10));
    GameObject* gameObject = MakeUIObject("camera canvas");
    Canvas* canvas = Add<Canvas>(gameObject);
    canvas->SetRenderMode(kScreenSpaceCamera);
    canvas->SetWorldCameraReference(camera);
    canvas->SetPlaneDistance(50.0f);
    gameObject->Activate();
    EXPECT_EQ(kScreenSpaceCamera, canvas->GetRenderMode());
    EXPECT_EQ(camera->GetPixelRect(), canvas->GetPixelRect());
    // Size, scale and position are read only after a frame has run, as the frame's steps size and
    // place the canvas.
    RunCanvasFrame();
    UI::RectTransform* rect = RectOf(gameObject);
    EXPECT_NEAR(800.0f, rect->GetSizeDelta().x, 1e-2f);
    EXPECT_NEAR(600.0f, rect->GetSizeDelta().y, 1e-2f);
    // The view's height at distance 50 divided among 600 pixel rows: with this scale, one unit of
    // the canvas covers one pixel.
    const float unitsPerPixel = camera->GetFrustumSize(50.0f).y / 600.0f;
    EXPECT_NEAR(unitsPerPixel, rect->GetLocalScale().x, 1e-6f);
    const Vector3f position = rect->GetPosition();
    // The camera stands at z -10 and looks along +z, so a plane distance of 50 puts the canvas at
    // 40.
    EXPECT_NEAR(40.0f, position.z, 1e-3f) << "the plane distance in front of the camera";
}
} // namespace
