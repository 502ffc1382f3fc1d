// Flare assets and components, the flare manager's entries, visibility and fading, and
// the geometry of one flare.

#include "Runtime/Graphics/Lighting/Flare/FlareManager.h"

#include <gtest/gtest.h>

#include "Runtime/Camera/CameraRenderHooks.h"
#include "Runtime/Camera/CameraTestFixture.h"
#include "Runtime/Graphics/Lighting/Flare/Flare.h"
#include "Runtime/Graphics/Lighting/Light/Light.h"
#include "Runtime/Geometry/TestRaycast.h"
#include "Runtime/Serialization/StreamTransfer.h"
#include "Runtime/Transform/TransformTestSupport.h"

namespace
{
// Each test starts with a camera that carries a flare layer, so the manager keeps a visibility
// value per source for it. Sources are added by MakeSource and stepped by explicit
// UpdateVisibility calls, which makes every expected value a matter of elapsed time times fade
// speed.
class FlareTest : public CameraTest
{
protected:
    void RegisterMoreTestClasses() override
    {
        CameraTest::RegisterMoreTestClasses();
        RegisterLightClass();
        // Initialising the Flare class is what creates the manager, so Manager() may only be used
        // once this has run.
        RegisterFlareClasses();
    }
    void SetUp() override
    {
        CameraTest::SetUp();
        camera = MakeCamera("eye");
        camera->SetNormalizedViewportRect(Rectf(0, 0, 1, 1));
        Add<FlareLayer>(camera->GetGameObject());
    }
    void TearDown() override
    {
        // The ray casters are locals of the test bodies, so the global pointers are cleared before
        // the base teardown or a later test could call through them.
        SetIRaycast(nullptr);
        SetIPhysics2D(nullptr);
        CameraTest::TearDown();
    }
    EngineFlareManager& Manager() { return *GetFlareManager(); }
    // Activation comes last, so the defaults and the fade speed are already set on the component
    // by then. The first source of a test gets handle 0.
    LensFlare* MakeSource(const Vector3f& position, float fadeSpeed = 3.0f)
    {
        GameObject* gameObject = MakeGameObject("source");
        TransformOf(gameObject)->SetPosition(position);
        LensFlare* flare = Add<LensFlare>(gameObject);
        flare->ResetToDefaults();
        flare->SetFadeSpeed(fadeSpeed);
        gameObject->SetActive(true);
        return flare;
    }
    // The lookup uses the source's current handle, so it is meant for registered sources; a
    // disabled one has handle -1.
    float Visibility(const LensFlare* source) const { return GetFlareManager()->GetVisibility(camera, source->GetHandle()); }

    ScopedTransformDispatches m_Dispatches;
    Camera* camera = nullptr;
};

// With an identity view, world and view space coincide, so the given position can be compared
// directly with the vertices. Fog, stereo and half texels stay at their zero defaults. The
// elements are only pointed to and must outlive the record.
FlareDrawRecord RecordAt(const Vector3f& viewPosition, const FlareElement* elements, uint32_t count)
{
    FlareDrawRecord record;
    record.view = Matrix4x4f(Matrix4x4f::IdentityTag{});
    record.inverseView = record.view;
    record.position = viewPosition;
    record.brightness = 1.0f;
    record.elements = elements;
    record.elementCount = count;
    return record;
}
} // namespace

TEST_F(FlareTest, ResettingAFlareLeavesOneDefaultElement)
{
    Flare* flare = MakeObject<Flare>();
    // Element count, layout and fog are moved off their defaults first, so a reset that skipped
    // one of them would show.
    flare->GetElements().resize_initialized(5, FlareElement());
    flare->SetTextureLayout(4);
    flare->SetUseFog(false);
    flare->ResetToDefaults();
    ASSERT_EQ(flare->GetElements().size(), 1u);
    const FlareElement& element = flare->GetElements()[0];
    EXPECT_EQ(element.m_Size, 0.5f);
    EXPECT_EQ(element.m_Color, ColorRGBAf(1, 1, 1, 0));
    EXPECT_TRUE(element.m_UseLightColor);
    EXPECT_TRUE(element.m_Zoom);
    EXPECT_TRUE(element.m_Fade);
    EXPECT_FALSE(element.m_Rotate);
    EXPECT_EQ(element.m_ImageIndex, 0u);
    EXPECT_TRUE(flare->GetUseFog());
    EXPECT_EQ(flare->GetTextureLayout(), 0);
}

TEST_F(FlareTest, AFlareReadsBackTheElementsItWrote)
{
    Flare* written = MakeObject<Flare>();
    written->ResetToDefaults();
    FlareElement second;
    second.m_ImageIndex = 3;
    second.m_Position = 2.0f;
    second.m_Rotate = true;
    written->GetElements().push_back(second);
    // A default-constructed element is not the one a reset creates: it fades but does not zoom,
    // while the reset element does both.
    written->GetElements().push_back(FlareElement());
    written->SetTextureLayout(2);
    written->SetUseFog(false);
    StreamWriteTransfer writer;
    written->WriteToStream(writer);

    Flare* read = MakeObject<Flare>();
    // The reset leaves one element in the target. Finding three after the read shows that the
    // stored array replaces the old one; appending would give four.
    read->ResetToDefaults();
    StreamReadTransfer reader(writer.GetData().data(), writer.GetData().size());
    read->ReadFromStream(reader);
    ASSERT_EQ(read->GetElements().size(), 3u);
    EXPECT_EQ(read->GetElements()[1].m_ImageIndex, 3u);
    EXPECT_EQ(read->GetElements()[1].m_Position, 2.0f);
    EXPECT_TRUE(read->GetElements()[1].m_Rotate);
    EXPECT_TRUE(read->GetElements()[2].m_Fade) << "an element appended zeroed keeps fading on";
    EXPECT_FALSE(read->GetElements()[2].m_Zoom);
    EXPECT_EQ(read->GetTextureLayout(), 2);
    EXPECT_FALSE(read->GetUseFog());
}

TEST_F(FlareTest, ALensFlareWithoutAssetIsRegisteredWithAssetZeroAndLoadingKeepsItsEntry)
{
    LensFlare* source = MakeSource(Vector3f(0, 0, 10));
    // Flare handles are entry indices starting at 0, so 0 is a valid handle here and -1 means
    // unregistered.
    ASSERT_EQ(source->GetHandle(), 0);
    ASSERT_EQ(Manager().GetEntries().size(), 1u);
    EXPECT_EQ(Manager().GetEntries()[0].flareID, 0);
    // 6 is binary 110, so layers 1 and 2 are ignored by default.
    EXPECT_EQ(Manager().GetEntries()[0].ignoreLayers, 6u);
    source->SetBrightness(0.25f);
    // The source is already registered, so loading has to refresh entry 0 in place.
    source->OnLoaded(0);
    EXPECT_EQ(Manager().GetEntries().size(), 1u) << "no second entry";
    EXPECT_EQ(Manager().GetEntries()[0].brightness, 0.25f);
}

TEST_F(FlareTest, AReleasedEntryIsHandedOutAgainWithItsVisibilityCleared)
{
    LensFlare* first = MakeSource(Vector3f(0, 0, 10));
    LensFlare* second = MakeSource(Vector3f(0, 0, 10));
    Manager().UpdateVisibility(*camera, 0.1f);
    // 0.1 seconds at a fade speed of 3 gives 0.3.
    EXPECT_FLOAT_EQ(Visibility(first), 0.3f);
    first->SetEnabled(false);
    EXPECT_EQ(first->GetHandle(), -1);
    EXPECT_FALSE(Manager().GetEntries()[0].inUse);
    EXPECT_EQ(Manager().GetEntries()[0].transform, nullptr);
    // The free index 0 is handed out before the list grows. Its old 0.3 must go back to 0, or the
    // new source would start partly faded in, while index 1 keeps its value.
    const int32_t reused = Manager().AddFlare(kFlareOwnerLensFlare);
    EXPECT_EQ(reused, 0);
    EXPECT_EQ(Manager().GetVisibility(camera, reused), 0.0f);
    EXPECT_FLOAT_EQ(Visibility(second), 0.3f);
}

TEST_F(FlareTest, AFlareLayerWithoutACameraRegistersUnderNoCamera)
{
    GameObject* gameObject = MakeGameObject("no camera");
    Add<FlareLayer>(gameObject);
    gameObject->SetActive(true);
    // The camera map can hold a null key, so code that walks it must not assume a camera behind
    // each entry.
    EXPECT_TRUE(Manager().HasCamera(nullptr));
    EXPECT_TRUE(Manager().HasCamera(camera));
}

TEST_F(FlareTest, OnlySourcesStrictlyInsideTheViewAndInFrontAreVisible)
{
    // An orthographic view 8 units across maps x and y = +-4 exactly onto the edges.
    camera->SetOrthographic(true);
    camera->SetOrthographicSize(4.0f);
    struct Case
    {
        const char* name;
        Vector3f position;
        bool visible;
    } cases[] = {
        {"centre", Vector3f(0, 0, 10), true},
        {"just inside the left edge", Vector3f(-3.99f, 0, 10), true},
        {"left edge", Vector3f(-4, 0, 10), false},
        {"right edge", Vector3f(4, 0, 10), false},
        {"bottom edge", Vector3f(0, -4, 10), false},
        {"top edge", Vector3f(0, 4, 10), false},
        {"beyond the far plane", Vector3f(0, 0, 2000), false},
        {"behind the camera", Vector3f(0, 0, -10), false},
    };
    for (const Case& c : cases)
    {
        LensFlare* source = MakeSource(c.position);
        Manager().UpdateVisibility(*camera, 0.1f);
        EXPECT_EQ(Visibility(source) > 0.0f, c.visible) << c.name;
        // Disabling frees the entry, and the next case gets it back with visibility 0. Without
        // that clearing, the left edge case would inherit 0.3, fade by only 0.15 and still count
        // as visible.
        source->SetEnabled(false);
    }
}

TEST_F(FlareTest, ASourceStraightBehindAPerspectiveCameraIsNotVisible)
{
    // It projects through the centre of the view.
    LensFlare* behind = MakeSource(Vector3f(0, 0, -10));
    // This source is the control: it projects to the same screen point, so the zero for the other
    // one must come from its depth.
    LensFlare* ahead = MakeSource(Vector3f(0, 0, 10));
    Manager().UpdateVisibility(*camera, 0.1f);
    EXPECT_EQ(Visibility(behind), 0.0f);
    EXPECT_GT(Visibility(ahead), 0.0f);
}

TEST_F(FlareTest, VisibilityFadesInByTheFadeSpeedAndOutAtHalfOfIt)
{
    LensFlare* source = MakeSource(Vector3f(0, 0, 10), 3.0f);
    // Each step adds 0.1 x 3 = 0.3; the fourth would reach 1.2 and is clamped to 1.
    const float fadingIn[] = {0.3f, 0.6f, 0.9f, 1.0f, 1.0f};
    for (float expected : fadingIn)
    {
        Manager().UpdateVisibility(*camera, 0.1f);
        EXPECT_NEAR(Visibility(source), expected, 1e-6f);
    }
    TestRaycast3D wall;
    GameObject* blocker = MakeGameObject("wall");
    wall.hit = blocker;
    SetIRaycast(&wall);
    // Fading out runs at 3 / 2 = 1.5 a second, so each step takes off 0.15, starting from 1.
    const float fadingOut[] = {0.85f, 0.7f};
    for (float expected : fadingOut)
    {
        Manager().UpdateVisibility(*camera, 0.1f);
        EXPECT_NEAR(Visibility(source), expected, 1e-6f);
    }
    ASSERT_FALSE(wall.queries.empty());
    const TestRaycastQuery& query = wall.queries.back();
    EXPECT_EQ(query.layerMask, ~6u) << "the ignored layers do not block";
    // The ray ends at the source, so an object behind it cannot hide it.
    EXPECT_FLOAT_EQ(query.distance, 10.0f);
    EXPECT_FLOAT_EQ(query.ray.direction.z, 1.0f);
}

TEST_F(FlareTest, A2DHitHidesTheSourceAndWithoutPhysicsEverySourceOnScreenIsVisible)
{
    LensFlare* source = MakeSource(Vector3f(0, 0, 10));
    Manager().UpdateVisibility(*camera, 0.1f);
    EXPECT_GT(Visibility(source), 0.0f) << "no physics at all";
    // No hit is set on this one, so the 3D ray finds nothing and the 2D result decides.
    TestRaycast3D clear;
    TestRaycast2D wall;
    wall.hit = MakeGameObject("sprite wall");
    SetIRaycast(&clear);
    SetIPhysics2D(&wall);
    // The value starts at 0.3 and loses 0.15 a step, so it is used up after about two steps; the
    // remaining ones show that it stays at 0 and does not go negative.
    for (int frame = 0; frame < 10; ++frame)
        Manager().UpdateVisibility(*camera, 0.1f);
    EXPECT_EQ(Visibility(source), 0.0f);
    EXPECT_EQ(clear.queries.size(), wall.queries.size()) << "the 2D ray follows a clear 3D ray";
}

TEST_F(FlareTest, ACameraWithoutAFlareLayerDrawsNothingAndTouchesNoValues)
{
    LensFlare* source = MakeSource(Vector3f(0, 0, 10));
    Manager().UpdateVisibility(*camera, 0.1f);
    Camera* plain = MakeCamera("plain");
    ASSERT_NE(GetCameraRenderHooks().renderLensFlares, nullptr);
    // The hook is called directly for a camera that is not in the map. It must neither add that
    // camera nor advance the fading of the other one, which stays at 0.3.
    GetCameraRenderHooks().renderLensFlares(*plain, plain->GetWorldToCameraMatrix());
    EXPECT_FALSE(Manager().HasCamera(plain));
    EXPECT_FLOAT_EQ(Visibility(source), 0.3f);
}

TEST_F(FlareTest, ImagesOfTheTextureLayouts)
{
    // The two half texels differ so that mixing up the axes would show.
    const float hu = 0.01f, hv = 0.02f;
    // The expected rectangles are those before the vertical flip. Image 5 of layout 4 sits in a 3
    // by 3 grid at column 5 % 3 = 2 and row 5 / 3 = 1, hence u from 2/3 and v from 1/3. Images 0
    // and 2 of layout 1 have no half-texel inset at their lower u and v edges, unlike image 6.
    struct Case
    {
        int32_t layout;
        uint32_t image;
        FlareImageRect rect;
    } cases[] = {
        {0, 0, {hu, 1 - hu, hv, 0.5f - hv}},
        {0, 4, {0.5f + hu, 1 - hu, 0.75f + hv, 1 - hv}},
        {1, 0, {0, 1 - hu, 0, 0.5f - hv}},
        {1, 2, {0, 0.5f - hu, 0.75f, 1 - hv}},
        {1, 6, {0.75f + hu, 1 - hu, 0.625f + hv, 0.75f - hv}},
        {3, 3, {0.5f + hu, 1 - hu, 0.5f + hv, 1 - hv}},
        {4, 5, {2.0f / 3 + hu, 1 - hu, 1.0f / 3 + hv, 2.0f / 3 - hv}},
    };
    for (const Case& c : cases)
    {
        const FlareImageRect rect = GetFlareImageRect(c.layout, c.image, hu, hv);
        EXPECT_FLOAT_EQ(rect.u0, c.rect.u0) << "layout " << c.layout << " image " << c.image;
        EXPECT_FLOAT_EQ(rect.u1, c.rect.u1) << "layout " << c.layout << " image " << c.image;
        EXPECT_FLOAT_EQ(rect.v0, c.rect.v0) << "layout " << c.layout << " image " << c.image;
        EXPECT_FLOAT_EQ(rect.v1, c.rect.v1) << "layout " << c.layout << " image " << c.image;
    }
}

TEST_F(FlareTest, ElementsSitAlongTheLineThroughTheScreenCentre)
{
    FlareElement elements[3];
    for (int i = 0; i < 3; ++i)
    {
        elements[i].m_Position = float(i);
        elements[i].m_Size = 0.5f;
        elements[i].m_Color = ColorRGBAf(1, 1, 1, 1);
    }
    // FillFlareGeometry takes no buffer sizes, so the caller provides 4 vertices and 6 indices for
    // each of the 3 elements.
    FlareVertex vertices[12];
    uint16_t indices[18];
    FillFlareGeometry(RecordAt(Vector3f(2, 1, 10), elements, 3), vertices, indices);
    // A centre is the source's x and y times (1 - element position): position 0 lies on the
    // source, 1 on the screen centre and 2 mirrored at (-2, -1). Depth stays 10 for all of them.
    const float centres[3][2] = {{2, 1}, {0, 0}, {-2, -1}};
    for (int k = 0; k < 3; ++k)
    {
        // The mean of the four corners is the quad's centre, whatever its size.
        float x = 0, y = 0;
        for (int i = 0; i < 4; ++i)
        {
            x += vertices[4 * k + i].position[0] / 4;
            y += vertices[4 * k + i].position[1] / 4;
            EXPECT_FLOAT_EQ(vertices[4 * k + i].position[2], 10.0f);
        }
        EXPECT_NEAR(x, centres[k][0], 1e-5f) << "position " << k;
        EXPECT_NEAR(y, centres[k][1], 1e-5f) << "position " << k;
    }
    // Each quad is the triangles 0 1 2 and 0 2 3, offset by 4 per element.
    const uint16_t expected[18] = {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7, 8, 9, 10, 8, 10, 11};
    for (int i = 0; i < 18; ++i)
        EXPECT_EQ(indices[i], expected[i]) << "index " << i;
    // Half size = depth x size x brightness x 0.01.
    EXPECT_NEAR(vertices[2].position[0] - vertices[0].position[0], 2 * 10 * 0.5f * 0.01f, 1e-6f);
    // The first corner takes the image's right edge and its flipped top.
    EXPECT_FLOAT_EQ(vertices[0].uv[0], 1.0f);
    // Image 0 of layout 0 starts at v = 0 with a zero half texel, and the flip turns that into 1 -
    // 0 = 1.
    EXPECT_FLOAT_EQ(vertices[0].uv[1], 1.0f);
}
