// The input-axis rotator: the turn of one frame about the world's downward and right axes
// by the two axes times the speed, the world rotation reported to the callback, and no turn
// while its object is inactive.

#include "Game/Core/Ui/InputAxisRotator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "PlatformBindings/Core/MathBindings.h"
#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace
{
using Game::Core::InputAxisRotator;
using NuvroEngine::Quaternion;
using ScriptRuntime::Ref;

// Report is a free function without access to the fixture, so it reaches the running test's vector
// through this pointer, which is valid only between SetUp and TearDown.
std::vector<Quaternion>* s_Reported = nullptr;
void Report(float x, float y, float z, float w)
{
    s_Reported->push_back(Quaternion{x, y, z, w});
}

class InputAxisRotatorTest : public ScriptLoopTest
{
protected:
    void SetUp() override
    {
        // Added before the base SetUp, so the image is already in the list when that runs.
        m_MoreImages.push_back("Game.Core.dll");
        ScriptLoopTest::SetUp();
        RegisterQuaternionInternalCalls();
        m_Fakes = std::make_unique<ScriptRuntime::FakeInternalCalls>();
        // Looking up an axis that no test has set inserts it with 0, so unset axes cause no turn.
        m_Fakes->Add<float(Ref<System::String>)>("NuvroEngine.Input::GetAxis(System.String)", [this](Ref<System::String> name) { return m_Axes[name->ToUtf8()]; });
        s_Reported = &m_Reported;
    }
    void TearDown() override
    {
        // Objects are destroyed while the fake input call is still in place; the fakes are
        // released last.
        DestroyCreatedGameObjects();
        s_Reported = nullptr;
        ScriptLoopTest::TearDown();
        m_Fakes.reset();
    }

    std::unique_ptr<ScriptRuntime::FakeInternalCalls> m_Fakes;
    std::map<std::string, float> m_Axes;
    std::vector<Quaternion> m_Reported;
};

TEST_F(InputAxisRotatorTest, EachFrameTurnsByTheAxesTimesTheSpeedAndReportsTheWorldRotation)
{
    Ref<NuvroEngine::GameObject> object = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("Target"));
    Ref<InputAxisRotator> rotator = object->AddComponent<InputAxisRotator>();
    EXPECT_FLOAT_EQ(1.0f, rotator->speed);
    m_Loop.Frame(1.0 / 30.0);
    EXPECT_TRUE(m_Reported.empty()) << "no callback set: nothing reported";

    rotator->speed = 2.0f;
    rotator->set_OnRotated(InputAxisRotator::RotationCallback(&Report));
    // 45 times the speed of 2 makes a 90 degree turn in a single frame.
    m_Axes[InputAxisRotator::kFirstAxis] = 45.0f;
    m_Loop.Frame(1.0 / 30.0);
    ASSERT_EQ(1u, m_Reported.size());
    // 90 degrees about the downward axis: -90 about y.
    const NuvroEngine::Vector3 angles = object->transform()->eulerAngles();
    // Euler angles are read in the range from 0 to 360, so -90 appears as 270.
    EXPECT_NEAR(270.0f, angles.y, 1e-3f);
    const Quaternion world = object->transform()->rotation();
    EXPECT_FLOAT_EQ(world.y, m_Reported[0].y);
    EXPECT_FLOAT_EQ(world.w, m_Reported[0].w);
    // For a turn of -90 degrees about y the quaternion's y is sin(-45 degrees), which is
    // -sqrt(0.5).
    EXPECT_NEAR(-std::sqrt(0.5f), m_Reported[0].y, 1e-5f);

    m_Axes[InputAxisRotator::kFirstAxis] = 0.0f;
    m_Axes[InputAxisRotator::kSecondAxis] = 10.0f;
    // Back to no rotation, so the earlier turn does not mix into the x angle; 10 times 2 then
    // gives 20 degrees.
    object->transform()->set_rotation(Quaternion{0.0f, 0.0f, 0.0f, 1.0f});
    m_Loop.Frame(1.0 / 30.0);
    EXPECT_NEAR(20.0f, object->transform()->eulerAngles().x, 1e-3f) << "about the right axis by the second axis";

    object->SetActive(false);
    m_Loop.Frame(1.0 / 30.0);
    // The two active frames with a callback gave one report each, and the inactive frame adds
    // none.
    EXPECT_EQ(2u, m_Reported.size()) << "an inactive object is not turned";
}
} // namespace
