// The label clamp on the real player loop over the rendering fakes: a camera that shows
// ten by ten world units on 1000 by 1000 pixels (a unit is 100 pixels, the world origin
// the screen's middle), sliced sprites as labels under the moved target, and a container
// on the camera's object.

#include "Game/Core/Ui/LabelClamp.h"

#include <gtest/gtest.h>

#include "Game/Core/Helpers/RenderingTestSupport.h"
#include "Game/Toolkits/Sprite2D/ToolkitPartComponents.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace
{
using Game::Core::LabelClamp;
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;

class LabelClampTest : public Game::Core::RenderingTest
{
protected:
    void SetUp() override
    {
        RenderingTest::SetUp();
        Game::Core::FakeRenderingCalls::CameraState state;
        state.viewMin = {-5, -5, -10};
        state.viewMax = {5, 5, 10};
        state.screenScale = {100, 100, 1};
        state.screenOffset = {500, 500, 0};
        m_Camera = m_Rendering->AddCamera(state, {0, 0, -10});
    }
    // The clamp's owner with its target, and a sliced sprite label of the size at the
    // local position under the target.
    Ref<LabelClamp> MakeClamp(Vector3 labelPosition, float width, float height)
    {
        Ref<NuvroEngine::GameObject> owner = Make("label owner");
        owner->SetActive(false);
        Ref<NuvroEngine::GameObject> target = Make("target");
        target->transform()->set_parent(owner->transform());
        Ref<NuvroEngine::GameObject> label = Make("label");
        label->transform()->set_parent(target->transform());
        label->transform()->set_localPosition(labelPosition);
        Ref<Sprite2DToolkit::SlicedSpriteComponent> sprite = label->AddComponent<Sprite2DToolkit::SlicedSpriteComponent>();
        sprite->Sprite().SetDimensions({width, height});
        sprite->Sprite().SetAnchor(Sprite2D::Anchor::kMiddleCenter);
        Ref<LabelClamp> clamp = owner->AddComponent<LabelClamp>();
        clamp->Target = target->transform();
        clamp->Sprite = sprite;
        return clamp;
    }
    Vector3 TargetOf(const Ref<LabelClamp>& clamp) { return clamp->Target->localPosition(); }

    Ref<NuvroEngine::Camera> m_Camera;
};

void ExpectNear(Vector3 expected, Vector3 actual, const char* what = "")
{
    EXPECT_NEAR(expected.x, actual.x, 1e-4f) << what;
    EXPECT_NEAR(expected.y, actual.y, 1e-4f) << what;
    EXPECT_NEAR(expected.z, actual.z, 1e-4f) << what;
}

TEST_F(LabelClampTest, InCameraModeTheLabelIsPushedBackInsideThePixelsLessTheMargins)
{
    struct Case
    {
        const char* what;
        Vector3 label;
        float width;
        float height;
        bool clampY;
        Vector3 expected;
    };
    // Margins of 10 pixels on x and 20 on y: the limits are 10 and 990 across, 20 and 980 up.
    const Case cases[] = {
        {"inside stays at the base", {0, 0, 0}, 2, 1, true, {0, 0, 0}},
        {"wider than the view goes to the right-hand limit", {0, 0, 0}, 12, 1, true, {-1.1f, 0, 0}},
        {"past the left edge", {-4.5f, 0, 0}, 2, 1, true, {0.6f, 0, 0}},
        {"below the bottom", {0, -4.6f, 0}, 1, 1, true, {0, 0.3f, 0}},
        {"above the top with vertical clamping off", {0, 4.8f, 0}, 1, 1, false, {0, 0, 0}},
        {"above the top", {0, 4.8f, 0}, 1, 1, true, {0, -0.5f, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Ref<LabelClamp> clamp = MakeClamp(c.label, c.width, c.height);
        clamp->MarginX = 10;
        clamp->MarginY = 20;
        clamp->ClampY = c.clampY;
        clamp->gameObject()->SetActive(true);
        m_Loop.Frame(0.1);
        EXPECT_EQ(m_Camera.Get(), clamp->ViewCamera.Get());
        ExpectNear(c.expected, TargetOf(clamp));
    }
}

TEST_F(LabelClampTest, OnlyAChangeComputesAgainAndAMarginAloneIsAChange)
{
    Ref<LabelClamp> clamp = MakeClamp({4, 0, 0}, 1, 1);
    // Beside the target instead of under it, so that moving the target moves nothing the
    // clamp watches.
    clamp->Sprite->transform()->set_parent(clamp->transform());
    clamp->gameObject()->SetActive(true);
    m_Loop.Frame(0.1);
    ExpectNear({0, 0, 0}, TargetOf(clamp), "4.5 units is 950 pixels, inside");

    // Moved by hand while nothing the clamp watches changed: left alone.
    clamp->Target->set_localPosition({0, 0, 0.5f});
    m_Loop.Frame(0.1);
    ExpectNear({0, 0, 0.5f}, TargetOf(clamp));

    clamp->MarginX = 100;
    m_Loop.Frame(0.1);
    ExpectNear({-0.5f, 0, 0}, TargetOf(clamp), "back from the base, the right edge at 900 pixels");

    clamp->SetBasePosition(0, 1, 0);
    m_Loop.Frame(0.1);
    ExpectNear({-0.5f, 1, 0}, TargetOf(clamp));
}

TEST_F(LabelClampTest, WithAContainerTheLabelStaysInsideItsRectangleAtItsPosition)
{
    // The container's rectangle is 4 by 4 about its object's origin, which stands at x = 1.
    Ref<Game::Core::LabelContainer> container =
        m_Rendering->Camera(m_Camera.Get()).transform->gameObject()->AddComponent<Game::Core::LabelContainer>();
    container->area = NuvroEngine::Rect{-2, -2, 4, 4};
    m_Rendering->Camera(m_Camera.Get()).transform->set_position({1, 0, -10});
    struct Case
    {
        Vector3 label;
        Vector3 expected;
    };
    // Less the margins of 0.5, x runs from -0.5 to 2.5 and y from -1.5 to 1.5.
    const Case cases[] = {{{1, 0, 0}, {0, 0, 0}}, {{2.5f, 0, 0}, {-1, 0, 0}}, {{-1, -1.8f, 0}, {1.5f, 0.8f, 0}}, {{1, 1.9f, 0}, {0, -0.9f, 0}}};
    for (const Case& c : cases)
    {
        Ref<LabelClamp> clamp = MakeClamp(c.label, 2, 1);
        clamp->UseContainer = true;
        clamp->MarginX = 0.5f;
        clamp->MarginY = 0.5f;
        clamp->gameObject()->SetActive(true);
        m_Loop.Frame(0.1);
        EXPECT_EQ(container.Get(), clamp->Container.Get());
        ExpectNear(c.expected, TargetOf(clamp));
    }
}

TEST_F(LabelClampTest, ASlicedSpritesBoundsFollowItsAnchor)
{
    struct Case
    {
        int32_t anchor;
        Vector3 center;
    };
    // A 4 by 2 sprite at (1, 1).
    const Case cases[] = {{0, {3, 2, 0}}, {1, {1, 2, 0}}, {2, {-1, 2, 0}}, {3, {3, 1, 0}}, {4, {1, 1, 0}},
                          {5, {-1, 1, 0}}, {6, {3, 0, 0}}, {7, {1, 0, 0}}, {8, {-1, 0, 0}}, {9, {0, 0, 0}}};
    Ref<LabelClamp> clamp = MakeClamp({1, 1, 0}, 4, 2);
    auto sprite = NuvroEngine::AsCast<Sprite2DToolkit::SlicedSpriteComponent>(clamp->Sprite.Get());
    for (const Case& c : cases)
    {
        sprite->Sprite().SetAnchor(static_cast<Sprite2D::Anchor>(c.anchor));
        const NuvroEngine::Bounds bounds = clamp->LabelBounds();
        ExpectNear(c.center, bounds.center);
        ExpectNear({2, 1, 0}, bounds.extents);
    }
    clamp->Sprite = nullptr;
    ExpectNear({0, 0, 0}, clamp->LabelBounds().extents, "no label");
}
} // namespace
