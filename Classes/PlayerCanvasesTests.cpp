/*
 * Runs single systems of the player loop through their registered callbacks and checks what the
 * installed canvas hooks and display query do to real canvases. The fixture sets up and takes down
 * the global state around each test: frame state, loop callbacks, hooks, rendering bridge and
 * display list. One test counts batch builds per canvas, the other compares overlay sizes with
 * fake screens whose handles encode their size.
 */
#include "Classes/PlayerCanvases.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "Modules/UI/UITestFixture.h"
#include "PlatformDependent/iPhonePlayer/DisplayList.h"
#include "PlatformDependent/iPhonePlayer/RenderingShellBridge.h"
#include "Application/Player/PlayerRendering.h"
#include "Runtime/Misc/PlayerLoop.h"

namespace
{
// Screen n renders at n × 100 by n × 10 pixels.
void RenderingSizeOfScreen(void* handle, int32_t* width, int32_t* height)
{
    *width = int32_t(reinterpret_cast<intptr_t>(handle)) * 100;
    *height = int32_t(reinterpret_cast<intptr_t>(handle)) * 10;
}

class PlayerCanvasesTest : public UICameraTest
{
protected:
    void SetUp() override
    {
        UICameraTest::SetUp();
        ResetPlayerFrameState();
        RegisterPlayerLoopCallbacks();
        InstallPlayerCanvasRendering();
    }
    void TearDown() override
    {
        // Hooks, callbacks, bridge and display list outlive the fixture object, so all are reset
        // here, even for a test that set no bridge or screens.
        UninstallPlayerCanvasRendering();
        UnregisterPlayerLoopCallbacks();
        ResetPlayerFrameState();
        SetRenderingShellBridge(RenderingShellBridge());
        ResetDisplayListForTests();
        UICameraTest::TearDown();
    }
    static void Run(PlayerLoopSystem system)
    {
        PlayerLoopCallback callback = GetPlayerLoopCallbackSlots().callbacks[system];
        // A failed assertion returns from this helper only; the calling test goes on.
        ASSERT_NE(callback, nullptr);
        callback();
    }
    size_t BatchBuildsOf(const UI::Canvas* canvas) const { return m_Builder.CallsFor(canvas).size(); }
};

TEST_F(PlayerCanvasesTest, ThePlayersCanvasSystemPlacesCameraCanvasesAndUpdatesEveryCanvas)
{
    Camera* camera = MakeCamera(Vector3f(0, 0, -10));
    GameObject* cameraCanvasObject = MakeUIObject("camera canvas");
    UI::Canvas* cameraCanvas = Add<UI::Canvas>(cameraCanvasObject);
    cameraCanvas->SetRenderMode(UI::kScreenSpaceCamera);
    cameraCanvas->SetWorldCameraReference(camera);
    cameraCanvas->SetPlaneDistance(50.0f);
    cameraCanvasObject->Activate();
    UI::Canvas* overlay = MakeCanvas("overlay");
    // Moved after the canvas was set up, so the expected position can only come from placement
    // during the run: -20 + 50 = 30, where the old camera position would give 40.
    TransformOf(camera->GetGameObject())->SetPosition(Vector3f(0, 0, -20));

    Run(kPlayerLoopPostLateUpdatePlayerUpdateCanvases);
    EXPECT_NEAR(30.0f, RectOf(cameraCanvasObject)->GetPosition().z, 1e-3f) << "the plane distance in front of the moved camera";
    EXPECT_EQ(1u, BatchBuildsOf(cameraCanvas));
    EXPECT_EQ(1u, BatchBuildsOf(overlay));

    // Without the canvas hooks the player's system leaves the canvases alone.
    UninstallPlayerCanvasRendering();
    // A new canvas is needed because the build counts add up and the earlier two already stand at
    // 1.
    UI::Canvas* late = MakeCanvas("late");
    Run(kPlayerLoopPostLateUpdatePlayerUpdateCanvases);
    EXPECT_EQ(0u, BatchBuildsOf(late));
}

TEST_F(PlayerCanvasesTest, OverlayCanvasesOnExtraDisplaysTakeTheSizeOfTheirScreenInTheDisplayList)
{
    RenderingShellBridge bridge;
    bridge.renderingResolution = &RenderingSizeOfScreen;
    SetRenderingShellBridge(bridge);
    // The handles are plain numbers that are never dereferenced; the third screen, for example,
    // reports 300 x 30.
    void* screens[] = {reinterpret_cast<void*>(1), reinterpret_cast<void*>(2), reinterpret_cast<void*>(3)};
    NuvroUpdateDisplayList(screens, 3);
    // The second screen goes away: its slot is emptied in place and the third keeps slot 2.
    void* remaining[] = {screens[0], screens[2]};
    // If the list closed the gap instead, display 1 would get 300 x 30 and display 2 the main
    // size, and both cases would fail.
    NuvroUpdateDisplayList(remaining, 2);

    struct Case
    {
        int32_t display;
        Vector2f size;
    };
    // Display 0 and every display without a screen of its own take the main screen's size.
    const Case cases[] = {
        {0, Vector2f(800, 600)},
        {1, Vector2f(800, 600)},
        {2, Vector2f(300, 30)},
        {3, Vector2f(800, 600)},
    };
    for (const Case& c : cases)
    {
        UI::Canvas* canvas = MakeCanvas("overlay");
        canvas->SetTargetDisplay(c.display);
        Run(kPlayerLoopPostLateUpdateUpdateCanvasRectTransform);
        EXPECT_EQ(c.size, RectOf(canvas->GetGameObject())->GetSizeDelta()) << "display " << c.display;
    }
}
} // namespace
