// The battle view's small behaviours: the notched-screen camera offset, the figure
// follower and the renderers hidden by their scale.

#include "Game/Battle/BattleViewSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "Game/Battle/BattleVisualTexts.h"
#include "Game/Battle/BattleVisualsTestSupport.h"

namespace
{
using Game::Battle::BattleCameraOffsetAdapter;
using Game::Battle::FigureFollower;
using Game::Battle::ScaleRendererCuller;
using NuvroEngine::Vector3;

// Compares axis by axis, so the tolerance holds for each component and not for the distance
// between the points.
void ExpectNear(Vector3 expected, Vector3 actual, const std::string& what)
{
    EXPECT_NEAR(expected.x, actual.x, 1e-4f) << what;
    EXPECT_NEAR(expected.y, actual.y, 1e-4f) << what;
    EXPECT_NEAR(expected.z, actual.z, 1e-4f) << what;
}

class BattleViewSupportTest : public BattleVisualsTest
{
protected:
    void SetUp() override
    {
        BattleVisualsTest::SetUp();
        BuildVisualBattle();
        // Locking stops the split view's automatic test, so it cannot switch views while these
        // tests step frames.
        m_Battle->m_SplitView->set_Locked(true);
    }
};

TEST_F(BattleViewSupportTest, NotchedHeightsTakeTheNotchOffsetWhateverTheModel)
{
    struct Case
    {
        int32_t height;
        const char* model;
        bool notched;
    };
    // The listed heights are paired with a model that is not notched, and the notched model with
    // an unlisted height, so each condition is shown to suffice alone. 2435 is one pixel short of
    // a listed height.
    const Case cases[] = {{2436, "iPad7,1", true}, {609, "iPad7,1", true}, {1792, "iPad7,1", true},
                          {1080, Game::Battle::VisualTexts::kNotchedDeviceModel, true}, {1080, "iPad7,1", false}, {2435, "iPad7,1", false}};
    for (const Case& c : cases)
    {
        m_Graphics->m_ScreenHeight = c.height;
        m_Graphics->m_DeviceModel = c.model;
        GameObjectRef host = Made("offsetCamera");
        // The host stays inactive until both components and the offsets are in place, so Awake
        // runs with the camera there to be found.
        host->SetActive(false);
        Ref<Game::Battle::BattleCamera> camera = host->AddComponent<Game::Battle::BattleCamera>();
        Ref<BattleCameraOffsetAdapter> adapter = host->AddComponent<BattleCameraOffsetAdapter>();
        adapter->m_DefaultOffset = Vector3{0, 0, 1};
        adapter->m_NotchOffset = Vector3{0, 0, 2};
        host->SetActive(true);
        EXPECT_EQ(camera.Get(), adapter->m_BattleCamera.Get());
        EXPECT_EQ(c.model, adapter->m_DeviceModel->ToUtf8());
        // No frame is stepped here, so the choice is made by a direct call and not left to Start.
        adapter->ApplyOffset();
        EXPECT_EQ(c.notched ? 2.0f : 1.0f, camera->m_CameraOffset.z) << c.height << " " << c.model;
    }
}

TEST_F(BattleViewSupportTest, StartFramesTheCameraAtOnce)
{
    GameObjectRef host = Made("offsetCamera");
    host->SetActive(false);
    Ref<Game::Battle::BattleCamera> camera = host->AddComponent<Game::Battle::BattleCamera>();
    camera->m_Rig = Made("rig")->transform();
    Ref<BattleCameraOffsetAdapter> adapter = host->AddComponent<BattleCameraOffsetAdapter>();
    adapter->m_DefaultOffset = Vector3{1, 2, 3};
    host->SetActive(true);
    Step(1.0 / 60.0);
    Step(1.0 / 60.0);
    // The rig must already stand at the full offset after two frames, with no gradual approach
    // left over.
    ExpectNear(Vector3{1, 2, 3}, camera->m_Rig->localPosition(), "framed at once");
}

TEST_F(BattleViewSupportTest, TheFollowerKeepsAboveTheAnchorAndLooksAtTheFiguresCamera)
{
    Ref<Game::Battle::BattleFigure> figure = m_Battle->FirstFigure();
    figure->m_CameraAnchor = Made("cameraAnchor", figure->gameObject())->transform();
    figure->m_CameraAnchor->set_position(Vector3{1, 0, 0});
    // The camera stands at the follower's height, 1.55, and straight along -z from its first
    // position, which makes the expected facing exactly (0, 0, -1).
    m_Battle->m_FirstCamera->m_ViewCamera->transform()->set_position(Vector3{1, 1.55f, -10});
    Ref<FigureFollower> follower = Made("follower")->AddComponent<FigureFollower>();
    follower->SetFigure(figure);
    EXPECT_EQ(figure.Get(), follower->Figure().Get());
    EXPECT_EQ(m_Battle->m_FirstCamera->m_ViewCamera.Get(), follower->m_LookTarget.Get());
    ExpectNear(Vector3{1, 1.55f, 0}, follower->transform()->position(), "placed at once");

    // The anchor moves before the repeated call, so a second placement would show up as x = 2.
    figure->m_CameraAnchor->set_position(Vector3{2, 0, 0});
    follower->SetFigure(figure);
    ExpectNear(Vector3{1, 1.55f, 0}, follower->transform()->position(), "the same figure does not move it");
    Step(1.0 / 60.0);
    // Mirrors the follower's own step. A delta of 1/60 s gives 0.2, so x goes from 1 to 1.2 on the
    // way to 2.
    const float share = std::min(1.0f, 12.0f * NuvroEngine::Time::deltaTime());
    ExpectNear(Vector3{1.0f + share, 1.55f, 0}, follower->transform()->position(), "12 frame times of the way");
    // This holds because Update turns before it moves: seen from x = 1 the camera lies straight
    // along -z, while from x = 1.2 the direction would lean sideways by more than the tolerance.
    ExpectNear(Vector3{0, 0, -1}, follower->transform()->forward(), "facing the camera");

    follower->ClearFigure();
    EXPECT_EQ(nullptr, follower->Figure());
    EXPECT_EQ(figure->m_CameraAnchor.Get(), follower->m_FollowTarget.Get()) << "clearing keeps the targets";
}

TEST_F(BattleViewSupportTest, RenderersHideByTheirOwnAndTheirParentsXScale)
{
    GameObjectRef root = Made("culled");
    root->SetActive(false);
    struct Case
    {
        const char* name;
        float parentScale;
        float ownScale;
        bool enabled;
    };
    // 0.01 equals the threshold and must hide, for the own scale and for the parent's. The two
    // mirrored cases show that a negative scale hides only when it is the parent's.
    const Case cases[] = {{"tiny", 1, 0.01f, false}, {"mirrored", 1, -1, true}, {"under mirrored", -1, 1, false},
                          {"half", 1, 0.5f, true}, {"under tiny", 0.01f, 1, false}};
    std::vector<Ref<NuvroEngine::Renderer>> renderers;
    for (const Case& c : cases)
    {
        GameObjectRef parent = Made(c.name, root);
        parent->transform()->set_localScale(Vector3{c.parentScale, 1, 1});
        GameObjectRef own = Made("renderer", parent);
        own->transform()->set_localScale(Vector3{c.ownScale, 1, 1});
        // The renderer's object is inactive, so the count below fails if the search skips inactive
        // children.
        own->SetActive(false);
        renderers.push_back(own->AddComponent<NuvroEngine::MeshRenderer>());
    }
    Ref<ScaleRendererCuller> culler = root->AddComponent<ScaleRendererCuller>();
    root->SetActive(true);
    // One step has to cover both the gathering in Start and the first Update.
    Step(1.0 / 60.0);
    EXPECT_EQ(static_cast<int32_t>(renderers.size()), culler->m_Renderers->Count()) << "inactive renderers are collected too";
    // Renderers were pushed in the order of the cases, so index i pairs each one with its
    // expectation.
    for (size_t i = 0; i < renderers.size(); ++i)
        EXPECT_EQ(cases[i].enabled, m_Graphics->Renderer(renderers[i].Get()).enabled) << cases[i].name;
}
} // namespace
