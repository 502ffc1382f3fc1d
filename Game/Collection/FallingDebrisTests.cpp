// The falling debris on the real player loop: launched with its five values, it falls
// faster every frame, drifts sideways by its horizontal speed, turns by the same angle
// each frame whatever the frame time, and goes at the end of the first frame whose new
// height is below its floor.

#include "Game/Collection/FallingDebris.h"

#include <gtest/gtest.h>

#include <vector>

#include "PlatformBindings/Core/MathBindings.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace
{
using Game::Collection::FallingDebris;
using ScriptRuntime::Ref;

class FallingDebrisTest : public ScriptLoopTest
{
protected:
    void SetUp() override
    {
        m_MoreImages.push_back("Game.Collection.dll");
        ScriptLoopTest::SetUp();
        RegisterQuaternionInternalCalls();
    }
    Ref<FallingDebris> MakeDebris(NuvroEngine::Vector3 start)
    {
        Ref<NuvroEngine::GameObject> host = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("debris"));
        host->transform()->set_position(start);
        Ref<FallingDebris> debris = host->AddComponent<FallingDebris>();
        // The clock's first frame is a short one of its own; the tests' frames come after.
        m_Loop.Frame(0.1);
        return debris;
    }
};

TEST_F(FallingDebrisTest, LaunchSetsTheFiveValuesInOrder)
{
    Ref<FallingDebris> debris = MakeDebris(NuvroEngine::Vector3{0.0f, 0.0f, 0.0f});
    debris->Launch(-10.0f, 2.0f, 3.0f, 7.0f, -5.0f);
    EXPECT_EQ(-10.0f, debris->Gravity);
    EXPECT_EQ(2.0f, debris->VelocityX);
    EXPECT_EQ(3.0f, debris->VelocityY);
    EXPECT_EQ(7.0f, debris->SpinPerFrame);
    EXPECT_EQ(-5.0f, debris->DestroyBelow);
}

TEST_F(FallingDebrisTest, ItFallsFasterEachFrameAndGoesOnTheFirstFrameItsHeightEndsBelowTheFloor)
{
    Ref<FallingDebris> debris = MakeDebris(NuvroEngine::Vector3{1.0f, 0.0f, 4.0f});
    debris->Launch(-10.0f, 2.0f, 0.0f, 0.0f, -5.0f);
    const Ref<NuvroEngine::Transform> body = debris->transform();
    // With frames of 0.1 s the height after frame k is -0.05 k (k - 1): -4.5 after the
    // tenth, -5.5 after the eleventh. A check made after that frame's gravity would see
    // -5.5 already in the tenth.
    std::vector<float> heights{0.0f};
    for (int frame = 1; frame <= 10; ++frame)
    {
        m_Loop.Frame(0.1);
        ASSERT_TRUE(debris != nullptr) << "frame " << frame;
        heights.push_back(body->position().y);
        EXPECT_NEAR(1.0f + 0.2f * static_cast<float>(frame), body->position().x, 1e-4f) << "frame " << frame;
        EXPECT_EQ(4.0f, body->position().z);
    }
    EXPECT_NEAR(-4.5f, heights.back(), 1e-4f);
    for (size_t i = 2; i < heights.size(); ++i)
        EXPECT_GT(heights[i - 1] - heights[i], heights[i - 2] - heights[i - 1]) << "the drop grows in frame " << i;
    m_Loop.Frame(0.1);
    EXPECT_TRUE(debris == nullptr) << "destroyed at the end of the eleventh frame";
}

TEST_F(FallingDebrisTest, TheSpinIsTheSameAngleEveryFrameWhateverTheFrameTime)
{
    Ref<FallingDebris> debris = MakeDebris(NuvroEngine::Vector3{0.0f, 0.0f, 0.0f});
    debris->Launch(0.0f, 0.0f, 0.0f, 7.0f, -100.0f);
    const double frameTimes[] = {0.1, 0.02, 0.5, 1.0 / 60.0, 0.25};
    float expected = 0.0f;
    for (double frameTime : frameTimes)
    {
        m_Loop.Frame(frameTime);
        expected += 7.0f;
        EXPECT_NEAR(expected, debris->transform()->localEulerAngles().z, 1e-3f) << "after a frame of " << frameTime << " s";
    }
}

} // namespace
