// Transform tweens over the engine's own transform calls, on a hand-stepped clock.

#include "Game/Toolkits/Tween/TweenShortcuts.h"

#include <gtest/gtest.h>

#include <cmath>

#include "Game/Toolkits/Tween/TweenHost.h"
#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Nova/GameObjectBindings.h"
#include "Runtime/Nova/TransformScriptCalls.h"
#include "PlatformBindings/Core/MathBindings.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingRuntimeHooks.h"
#include "Runtime/Transform/RectTransformTestFixture.h"

namespace
{
// Stands for both engine clocks; Frame sets it before stepping the manager.
float s_ShortcutDelta = 0;
float ReadShortcutDelta()
{
    return s_ShortcutDelta;
}

// Tweens run here on script wrappers joined to real engine transforms, so the tests can act on one
// side and check the other.
class TweenShortcutsTest : public RectTransformTest
{
protected:
    void SetUp() override
    {
        RectTransformTest::SetUp();
        Scripting::InstallRuntimeHooks();
        ScriptRuntime::InitializeDomain("Tween shortcut tests");
        // These calls are bound to the engine's own code, so a script property really changes the
        // native transform; only the two time calls below are replaced.
        RegisterTransformInternalCalls();
        RegisterGameObjectInternalCalls();
        RegisterQuaternionInternalCalls();
        ScriptRuntime::AddInternalCall("NuvroEngine.Time::get_deltaTime()", &ReadShortcutDelta);
        ScriptRuntime::AddInternalCall("NuvroEngine.Time::get_unscaledDeltaTime()", &ReadShortcutDelta);
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse. The tweens go first because they hold wrappers of transforms
        // that the base fixture owns.
        Tweening::TweenHost::Reset();
        ScriptRuntime::Shutdown();
        Scripting::RemoveRuntimeHooks();
        RectTransformTest::TearDown();
    }
    ScriptRuntime::Ref<NuvroEngine::Transform> Wrap(Transform* transform)
    {
        auto handle = ScriptRuntime::New<NuvroEngine::Transform>();
        // Until it is joined to a native transform the new wrapper reads as null, and the
        // shortcuts would return a null tween for it.
        Scripting::ConnectScriptingWrapper(handle.Get(), transform);
        return handle;
    }
    void Frame(float delta)
    {
        s_ShortcutDelta = delta;
        Tweening::TweenHost::Step();
    }
};

TEST_F(TweenShortcutsTest, MovesAlongAnAxisAndScalesTheTransform)
{
    Transform* transform = Make<Transform>("moved");
    transform->SetPosition(Vector3f(1, 2, 3));
    auto handle = Wrap(transform);
    // Halfway, x is 1 + (5 - 1) * 0.5 = 3, and the scale below is 1 + (3 - 1) * 0.5 = 2.
    Tweening::Move(handle, {5, 2, 3}, 1.0f)->SetEase(Tween::Ease::kLinear);
    Tweening::Scale(handle, 3.0f, 1.0f)->SetEase(Tween::Ease::kLinear);
    Frame(0.5f);
    EXPECT_NEAR(transform->GetPosition().x, 3.0f, 1e-5f);
    EXPECT_NEAR(transform->GetLocalScale().y, 2.0f, 1e-5f);
    // Both tweens carry the same wrapper as their target, so one call by target reaches the two of
    // them.
    EXPECT_EQ(Tweening::TweenHost::Manager().IsTweening(handle.Get()), 2);
    // Killing with completion first writes the end values, which is why x reads 5 and the scale 3
    // without another frame.
    EXPECT_EQ(Tweening::TweenHost::Manager().Kill(handle.Get(), true), 2);
    EXPECT_NEAR(transform->GetPosition().x, 5.0f, 1e-5f);
    EXPECT_NEAR(transform->GetLocalScale().z, 3.0f, 1e-5f);

    // Local y goes from 2 to -2, so a quarter of the way it is 2 - 4 * 0.25 = 1, while x keeps the
    // 5 left by the move.
    Tweening::MoveAxis(handle, Tweening::Axis::kY, -2.0f, 1.0f, true)->SetEase(Tween::Ease::kLinear);
    Frame(0.25f);
    EXPECT_NEAR(transform->GetLocalPosition().y, 1.0f, 1e-5f);
    EXPECT_NEAR(transform->GetLocalPosition().x, 5.0f, 1e-5f);
}

TEST_F(TweenShortcutsTest, ADestroyedTransformEndsItsTweens)
{
    Transform* transform = Make<Transform>("destroyed");
    auto handle = Wrap(transform);
    int completions = 0;
    auto tween = Tweening::LocalMove(handle, {1, 0, 0}, 1.0f);
    tween->OnComplete([&] { ++completions; });
    Frame(0.25f);
    handle->m_CachedPtr = nullptr; // what the engine does to the wrapper of a destroyed transform
    // This step finds the wrapper dead through the liveness test. The next would carry the tween
    // past its 1 s, and still no completion may be reported.
    Frame(0.25f);
    Frame(1.0f);
    EXPECT_FALSE(tween->IsActive());
    EXPECT_EQ(completions, 0);
    // The Ref still points to a script object, yet it compares equal to null, so a new tween is
    // refused.
    EXPECT_EQ(Tweening::LocalMove(handle, {1, 0, 0}, 1.0f), nullptr);
}
}

namespace
{
// The difference of two angles in degrees, the short way: 0 for 360 and 0.
float AngleGap(float a, float b)
{
    // remainder takes off the nearest multiple of 360, leaving -180 to 180: for 355 and -5 the
    // difference 360 becomes 0.
    return std::fabs(std::remainder(a - b, 360.0f));
}

TEST_F(TweenShortcutsTest, RotationsTakeTheShortWayOrTurnBeyond360)
{
    const struct
    {
        Tweening::RotateMode mode;
        // atQuarter is the angle expected after a quarter of the turn: 350 + 20 / 4 = 355, 30 - 90
        // / 4 = 7.5, 720 / 4 = 180 and 30 + 270 / 4 = 97.5.
        float from, to, atQuarter;
    } cases[] = {
        {Tweening::RotateMode::kShortest, 350, 10, 355},
        {Tweening::RotateMode::kShortest, 30, 300, 7.5f}, // 90 back rather than 270 on
        {Tweening::RotateMode::kBeyond360, 0, 720, 180},
        {Tweening::RotateMode::kBeyond360, 30, 300, 97.5f},
    };
    for (const auto& c : cases)
    {
        // A new transform for each case, so no earlier angle or tween plays into the next.
        Transform* transform = Make<Transform>("turned");
        auto handle = Wrap(transform);
        handle->set_localEulerAngles({0, 0, c.from});
        Tweening::LocalRotate(handle, {0, 0, c.to}, 1.0f, c.mode)->SetEase(Tween::Ease::kLinear);
        Frame(0.25f);
        // Compared by gap because an orientation can be read back under another number: an end of
        // 720 may come back as 0.
        EXPECT_LT(AngleGap(handle->localEulerAngles().z, c.atQuarter), 1e-2f) << c.from << " to " << c.to;
        Frame(1.0f);
        EXPECT_LT(AngleGap(handle->localEulerAngles().z, c.to), 1e-2f) << c.from << " to " << c.to;
    }
    Transform* world = Make<Transform>("world");
    auto handle = Wrap(world);
    // Uses the default mode, the short way, on the world angles: half of 90 is 45.
    Tweening::Rotate(handle, {0, 90, 0}, 1.0f)->SetEase(Tween::Ease::kLinear);
    Frame(0.5f);
    EXPECT_LT(AngleGap(handle->eulerAngles().y, 45), 1e-2f);
}

TEST_F(TweenShortcutsTest, APunchOfScaleReturnsToTheScaleItHad)
{
    Transform* transform = Make<Transform>("punched");
    transform->SetLocalScale(Vector3f(2, 2, 2));
    auto handle = Wrap(transform);
    // The punch has no z part, so z must stay at 2 while x swings to 2 + 1 = 3.
    auto punch = Tweening::PunchScale(handle, {1, 1, 0}, 1.0f, 4, 0.5f);
    punch->SetEase(Tween::Ease::kLinear);
    Frame(0.2f); // the first swing's peak
    EXPECT_NEAR(transform->GetLocalScale().x, 3, 1e-4f);
    EXPECT_NEAR(transform->GetLocalScale().z, 2, 1e-4f);
    // 1.2 s in all is past the end, where the scale must be back at exactly the old value rather
    // than at the rest of a swing.
    Frame(1.0f);
    EXPECT_NEAR(transform->GetLocalScale().y, 2, 1e-6f);
    EXPECT_TRUE(punch->IsComplete());
}
}
