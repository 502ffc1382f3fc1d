// The legacy GUI elements: the registry's lazy changes, the texture element's screen
// rect, mesh and property block, the layer's drawing order and mask, the camera's hook
// and the service the script bindings reach.

#include "Modules/IMGUI/LegacyGUIElementsService.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "Modules/IMGUI/IMGUITestSupport.h"
#include "Runtime/Camera/CameraRenderHooks.h"
#include "Runtime/Logging/LogCapture.h"

namespace
{
using imgui_test::LegacyGUITest;

// Registered reads through the published service, so the tests see the list as script bindings
// would, with queued changes applied.
class LegacyGUIElementsTest : public LegacyGUITest
{
protected:
    std::vector<Object*> Registered()
    {
        dynamic_array<Object*> elements(kMemTempAlloc);
        GetLegacyGUIElements()->GetElements(elements);
        // Copied into a standard vector so that the expectations can compare whole lists.
        return std::vector<Object*>(elements.begin(), elements.end());
    }
    // The left edge of every chunk drawn, in draw order.
    std::vector<float> DrawnLeftEdges(uint32_t mask)
    {
        std::vector<float> edges;
        // The buffer keeps just the chunk written last, so each edge must be read during its draw.
        // The callback holds a reference to the local vector and is therefore cleared before
        // returning; a later draw would otherwise write to a dead object.
        Buffer().onDraw = [&] { edges.push_back(Vertices().at(0).x); };
        GUILayer::RenderGUIElements(mask, *MakeCamera(), Rectf(0, 0, 100, 100));
        Buffer().onDraw = nullptr;
        return edges;
    }
};

TEST_F(LegacyGUIElementsTest, ElementsJoinAndLeaveTheRegistryByInstanceIDOnTheNextLookUp)
{
    TestTexture* texture = MakeTexture(8, 8);
    GUITexture* first = MakeElement(Vector3f(0.5f, 0.5f, 0), Vector3f(1, 1, 1), texture);
    GUITexture* second = MakeElement(Vector3f(0.5f, 0.5f, 0), Vector3f(1, 1, 1), texture);
    // Listed by instance ID, whichever was made first.
    if (second->GetInstanceID() < first->GetInstanceID())
        std::swap(first, second);
    EXPECT_EQ(Registered(), (std::vector<Object*>{first, second}));

    second->SetEnabled(false);
    EXPECT_EQ(Registered(), (std::vector<Object*>{first}));
    second->SetEnabled(true);
    // Deactivating the game object takes the element out of the list although the element itself
    // stays enabled.
    first->GetGameObject()->SetActive(false);
    EXPECT_EQ(Registered(), (std::vector<Object*>{second}));

    // A destroyed element that never left is skipped.
    first->GetGameObject()->SetActive(true);
    // Applies the change queued by the reactivation, so that just the two changes queued below are
    // pending.
    GetGUIElementRegistry().ApplyPending();
    const int32_t id = second->GetInstanceID();
    // Remove followed by add leaves the element listed. Applied the other way round, the same two
    // changes would leave it out.
    GetGUIElementRegistry().QueueRemove(id);
    GetGUIElementRegistry().QueueAdd(id);
    EXPECT_EQ(Registered(), (std::vector<Object*>{first, second})) << "changes apply in their order";
}

TEST_F(LegacyGUIElementsTest, TheScreenRectIsTheTransformsViewportRectPlusThePixelInset)
{
    struct Case
    {
        Vector3f position, scale;
        Rectf inset;
        Rectf expected;
    };
    // A camera rect of 200 x 100 pixels.
    const Case cases[] = {
        {Vector3f(0.5f, 0.5f, 0), Vector3f(0, 0, 1), Rectf(-10, -10, 20, 20), Rectf(90, 40, 20, 20)},
        {Vector3f(0.5f, 0.5f, 0), Vector3f(1, 1, 1), Rectf(), Rectf(0, 0, 200, 100)},
        {Vector3f(0.25f, 0.75f, 3), Vector3f(0.5f, 0.5f, 1), Rectf(2, 3, 4, 5), Rectf(2, 53, 104, 55)},
    };
    // In the first case the zero scale leaves the point (100, 50), and the inset moves it by -10
    // and supplies the size, giving 90, 40, 20, 20. In the third, the left edge is (0.25 - 0.25) *
    // 200 + 2 = 2, the bottom (0.75 - 0.25) * 100 + 3 = 53, and the size 100 + 4 by 50 + 5.
    for (const Case& c : cases)
    {
        GUITexture* element = MakeElement(c.position, c.scale, MakeTexture(8, 8));
        element->SetPixelInset(c.inset);
        // The camera rect's origin of 7, 9 appears in none of the expected values: only its size
        // counts, and the result is relative to the camera's rect.
        const Rectf rect = GetLegacyGUIElements()->GetScreenRect(*element, Rectf(7, 9, 200, 100));
        EXPECT_FLOAT_EQ(rect.x, c.expected.x);
        EXPECT_FLOAT_EQ(rect.y, c.expected.y);
        EXPECT_FLOAT_EQ(rect.width, c.expected.width);
        EXPECT_FLOAT_EQ(rect.height, c.expected.height);
    }
}

TEST_F(LegacyGUIElementsTest, HitTestsIncludeTheLeftAndBottomEdgesOnly)
{
    // The element covers 25 to 75 on both axes: the centre at 50, less and plus half of 50.
    GUITexture* element = MakeElement(Vector3f(0.5f, 0.5f, 0), Vector3f(0.5f, 0.5f, 1), MakeTexture(8, 8));
    const Rectf camera(0, 0, 100, 100);
    const struct
    {
        float x, y;
        bool hit;
    } cases[] = {{25, 25, true}, {74.99f, 74.99f, true}, {75, 50, false}, {50, 75, false}, {24.99f, 50, false}, {50, 24.99f, false}};
    // A point at exactly 25 hits and one at exactly 75 misses, so two elements that share an edge
    // do not both claim a point on it.
    for (const auto& c : cases)
        EXPECT_EQ(element->HitTest(c.x, c.y, camera), c.hit) << c.x << "," << c.y;
}

TEST_F(LegacyGUIElementsTest, TheLayerDrawsElementsOfItsMaskInTheOrderOfTheirLocalZ)
{
    MakeGUIShader();
    TestTexture* texture = MakeTexture(8, 8);
    // Left edges 10, 20, 30 tell the elements apart; z 5, -1, 2; the third on layer 3.
    MakeElement(Vector3f(0.15f, 0.5f, 5), Vector3f(0.1f, 0.1f, 1), texture);
    // The z values are deliberately out of step with the order of creation, so drawing in creation
    // order would fail the test.
    MakeElement(Vector3f(0.25f, 0.5f, -1), Vector3f(0.1f, 0.1f, 1), texture);
    MakeElement(Vector3f(0.35f, 0.5f, 2), Vector3f(0.1f, 0.1f, 1), texture, 3);
    // Ascending z of -1, 2, 5 gives the edges 20, 30, 10, so the element with the highest z is
    // drawn last, over the others.
    EXPECT_EQ(DrawnLeftEdges(~0u), (std::vector<float>{20, 30, 10}));
    // Clearing bit 3 of the mask drops the element on layer 3, whose edge is 30; the other two
    // keep their order.
    EXPECT_EQ(DrawnLeftEdges(~(1u << 3)), (std::vector<float>{20, 10}));
}

TEST_F(LegacyGUIElementsTest, TheElementMeshIsANineSliceInWholePixelsEvenWithoutBorders)
{
    MakeGUIShader();
    GUITexture* element = MakeElement(Vector3f(0.5f, 0.5f, 0), Vector3f(0.5f, 0.5f, 1), MakeTexture(16, 8));
    element->SetColor(ColorRGBAf(1, 0, 0.5f, 1));
    element->RenderGUIElement(Rectf(0, 0, 101, 51), *MakeCamera());
    // Four columns by four rows make 16 vertices, and nine quads of two triangles make 9 * 6 = 54
    // indices.
    ASSERT_EQ(Buffer().releasedVertices, 16);
    EXPECT_EQ(Buffer().releasedIndices, 54);
    std::vector<GUITextureVertex> v = Vertices();
    // Rect (25.25, 12.75, 50.5, 25.5): columns 25, 25, 76, 76; rows 13, 13, 38, 38.
    const float columns[4] = {25, 25, 76, 76};
    const float rows[4] = {13, 13, 38, 38};
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
        {
            EXPECT_EQ(v[4 * row + column].x, columns[column]) << row << column;
            EXPECT_EQ(v[4 * row + column].y, rows[row]) << row << column;
        }
    // The blue channel of 0.5 is 127.5 out of 255 and rounds up to 128.
    EXPECT_EQ(v[0].color, ColorRGBA32(255, 0, 128, 255));
    EXPECT_EQ(v[15].u, 1.0f);
    EXPECT_EQ(v[15].v, 1.0f);

    // The order is left, right, top, bottom. Inner columns are 25 + 4 = 29 and 76 - 2 = 74, inner
    // rows 13 + 3 = 16 and 38 - 1 = 37. Texture coordinates divide the same borders by the 16 x 8
    // texture, for example 4 / 16 = 0.25 for the left one.
    element->SetBorders(4, 2, 1, 3);
    element->RenderGUIElement(Rectf(0, 0, 101, 51), *MakeCamera());
    v = Vertices();
    EXPECT_EQ(v[1].x, 29.0f);
    EXPECT_EQ(v[2].x, 74.0f);
    EXPECT_EQ(v[4].y, 16.0f);
    EXPECT_EQ(v[8].y, 37.0f);
    EXPECT_FLOAT_EQ(v[1].u, 4.0f / 16);
    EXPECT_FLOAT_EQ(v[2].u, 1 - 2.0f / 16);
    EXPECT_FLOAT_EQ(v[4].v, 3.0f / 8);
    EXPECT_FLOAT_EQ(v[8].v, 1 - 1.0f / 8);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(m_Device.GetProjectionMatrix()[i], Matrix4x4f::identity[i]) << "the device's matrices are put back";
}

TEST_F(LegacyGUIElementsTest, ThePropertyBlockIsRebuiltForANewTextureColourOrTextureSize)
{
    MakeGUIShader();
    TestTexture* texture = MakeTexture(8, 8);
    GUITexture* element = MakeElement(Vector3f(0.5f, 0.5f, 0), Vector3f(1, 1, 1), texture);
    // Counts are compared with this starting value, since making the element may already have
    // rebuilt the block.
    const int start = element->GetPropertyBlockRebuilds();
    element->SetColor(ColorRGBAf(1, 1, 1, 1));
    // The setter rebuilds the block at once, before anything is drawn.
    EXPECT_EQ(element->GetPropertyBlockRebuilds(), start + 1);
    element->RenderGUIElement(Rectf(0, 0, 100, 100), *MakeCamera());
    EXPECT_EQ(element->GetPropertyBlockRebuilds(), start + 1) << "nothing changed";
    // The size is changed behind the element's back, with no call to it, so the next draw has to
    // notice the difference by itself.
    texture->width = 16;
    element->RenderGUIElement(Rectf(0, 0, 100, 100), *MakeCamera());
    EXPECT_EQ(element->GetPropertyBlockRebuilds(), start + 2);
    // An index of zero or more means that the block copied to the device holds this vector.
    EXPECT_EQ(m_Device.GetLastCopiedProperties()->FindVectorIndex(ID("_MainTex_ST")) >= 0, true);

    // Without a texture nothing is drawn.
    element->SetTexture(nullptr);
    const int draws = Buffer().draws;
    element->RenderGUIElement(Rectf(0, 0, 100, 100), *MakeCamera());
    EXPECT_EQ(Buffer().draws, draws);
}

TEST_F(LegacyGUIElementsTest, TheCameraHookDrawsOnlyForAnEnabledLayerOnTheCamerasGameObject)
{
    MakeGUIShader();
    MakeElement(Vector3f(0.5f, 0.5f, 0), Vector3f(1, 1, 1), MakeTexture(8, 8));
    Camera* camera = MakeCamera();
    ASSERT_NE(GetCameraRenderHooks().renderGUILayer, nullptr);
    // The camera's game object has no layer yet, so the hook reports that it drew nothing.
    EXPECT_FALSE(GetCameraRenderHooks().renderGUILayer(*camera, ~0u, RectInt{0, 0, 100, 100}));
    GUILayer* layer = NewObject<GUILayer>();
    camera->GetGameObject()->AppendComponent(layer);
    // The layer is now present but disabled, which must give the same answer as having none.
    layer->SetEnabled(false);
    EXPECT_FALSE(GetCameraRenderHooks().renderGUILayer(*camera, ~0u, RectInt{0, 0, 100, 100}));
    layer->SetEnabled(true);
    const int draws = Buffer().draws;
    EXPECT_TRUE(GetCameraRenderHooks().renderGUILayer(*camera, ~0u, RectInt{0, 0, 100, 100}));
    // The scene holds one element, so a successful call adds exactly one draw.
    EXPECT_EQ(Buffer().draws, draws + 1);
}

TEST_F(LegacyGUIElementsTest, TheServiceAnswersForTheModulesClassesOnly)
{
    GUITexture* element = MakeElement(Vector3f(0.5f, 0.5f, 0), Vector3f(1, 1, 1), nullptr);
    GUILayer* layer = NewObject<GUILayer>();
    // Attaching the layer to a tracked game object also gets it destroyed in TearDown, because
    // objects from NewObject are not tracked themselves.
    MakeGameObject("layer")->AppendComponent(layer);
    TestTexture* texture = MakeTexture(8, 8);
    ILegacyGUIElements& service = *GetLegacyGUIElements();
    EXPECT_TRUE(service.IsElement(*element));
    EXPECT_TRUE(service.IsTextureElement(*element));
    EXPECT_FALSE(service.IsLayer(*element));
    EXPECT_TRUE(service.IsLayer(*layer));
    EXPECT_FALSE(service.IsElement(*layer));
    // A texture is an Object too, but not of the element family, so the type test must turn it
    // down.
    EXPECT_FALSE(service.IsElement(*texture));
    // This is the colour ResetToDefaults left, half in all four channels, as the test has set
    // none.
    EXPECT_EQ(service.GetColor(*element), ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f));
    service.SetTexture(*element, texture);
    EXPECT_EQ(service.GetTexture(*element), texture);
    service.SetPixelInset(*element, Rectf(1, 2, 3, 4));
    EXPECT_EQ(service.GetPixelInset(*element).width, 3.0f);
}

// A script's texture draw reaches the GUI texture drawer through the service: a quad, a
// nine-slice with borders, and a missing texture reported by the drawer.
TEST_F(LegacyGUIElementsTest, TheServicesTextureDrawReachesTheGUITextureDrawer)
{
    MakeGUIShader();
    LegacyTextureDraw draw;
    draw.screenRect = Rectf(10, 20, 30, 40);
    draw.sourceRect = Rectf(0, 0, 1, 1);
    draw.color = ColorRGBA32(255, 128, 0, 64);
    draw.pass = -1;
    draw.texture = MakeTexture(64, 32);
    GetLegacyGUIElements()->DrawTexture(draw);
    std::vector<GUITextureVertex> vertices = Vertices();
    // With no borders the drawer writes a plain quad of four vertices; the one at index 2 sits at
    // the rect's x and y, 10 and 20.
    ASSERT_EQ(4u, vertices.size());
    EXPECT_EQ(ColorRGBA32(255, 128, 0, 64), vertices[0].color);
    EXPECT_FLOAT_EQ(10.0f, vertices[2].x);
    EXPECT_FLOAT_EQ(20.0f, vertices[2].y);

    // Two non-zero borders out of four are enough to switch from 4 vertices to 16.
    draw.leftBorder = 2;
    draw.bottomBorder = 3;
    GetLegacyGUIElements()->DrawTexture(draw);
    EXPECT_EQ(16u, Vertices().size()) << "borders make the nine-slice";

    draw.texture = nullptr;
    // The capture starts just before the draw with the null texture, so the message found must
    // come from that call.
    LogCapture log;
    GetLegacyGUIElements()->DrawTexture(draw);
    EXPECT_TRUE(log.Contains("DrawGUITexture: texture is null"));
}

TEST_F(LegacyGUIElementsTest, TheLayerClassCleanUpWithdrawsTheServiceAndTheHook)
{
    ASSERT_NE(GetLegacyGUIElements(), nullptr);
    // Called directly here, so the withdrawal is checked without running the clean-up callbacks.
    RemoveLegacyGUIElements();
    EXPECT_EQ(GetLegacyGUIElements(), nullptr);
    EXPECT_EQ(GetCameraRenderHooks().renderGUILayer, nullptr);
    // Puts back the service and the hook that SetUp had installed, so TearDown starts from the
    // usual state.
    InstallLegacyGUIElements();
}
} // namespace
