// The camera shake: its cadence and decay to the stop, the stop at the parent's origin,
// absolute and merged intensities, the draws of its own generator, the linger that ends;
// the sort mode setter and the camera found for a layer mask.

#include "Game/Battle/CameraShake.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "Game/Battle/BattleVisualsTestSupport.h"
#include "Runtime/Logging/LogCapture.h"

namespace
{
using Game::Battle::CameraForLayers;
using Game::Battle::CameraShake;
using NuvroEngine::Random;
using NuvroEngine::Vector3;

// Matches the default interval, so a shake whose timer starts at 0 makes exactly one step per
// frame and frames can be counted as steps.
constexpr double kShakeFrame = 0.02;

bool ShakeSameState(const Random::State& a, const Random::State& b)
{
    // Compares all four words, so even a single draw between two snapshots shows up as a
    // difference.
    return a.s0 == b.s0 && a.s1 == b.s1 && a.s2 == b.s2 && a.s3 == b.s3;
}

class CameraShakeTest : public BattleVisualsTest
{
protected:
    void SetUp() override
    {
        BattleVisualsTest::SetUp();
        // The instance pointer is static and outlives a test, and the base fixture does not reset
        // it.
        CameraShake::ResetStatics();
    }
    void TearDown() override
    {
        CameraShake::ResetStatics();
        BattleVisualsTest::TearDown();
    }

    Ref<CameraShake> MakeShake(const char* name = "shakeCamera")
    {
        Ref<NuvroEngine::Camera> camera = MakeCamera(name);
        // Adding the component to an active object runs Awake at once, so the camera, the instance
        // and the seed are in place when this returns.
        return camera->gameObject()->AddComponent<CameraShake>();
    }
    // Reads the local position because that is what the shake writes.
    static Vector3 CameraPosition(const Ref<CameraShake>& shake) { return shake->m_TargetCamera->transform()->localPosition(); }
    // Frames of kShakeFrame until the shake ends; -1 when it outlasts the budget.
    int StepsUntilStopped(const Ref<CameraShake>& shake, int budget)
    {
        // The frame in which the shake stops is counted too.
        for (int frames = 1; frames <= budget; ++frames)
        {
            Step(kShakeFrame);
            if (!shake->m_ShakeActive)
                return frames;
        }
        return -1;
    }
};

TEST_F(CameraShakeTest, AwakeTakesItsOwnCameraAndBecomesTheInstance)
{
    Ref<CameraShake> shake = MakeShake();
    EXPECT_EQ(shake.Get(), CameraShake::Instance().Get());
    EXPECT_EQ(shake->GetComponent<NuvroEngine::Camera>().Get(), shake->m_TargetCamera.Get());
    EXPECT_EQ(0.02f, shake->m_ShakeInterval);
    EXPECT_EQ(0.823f, shake->m_Decay);
    // Destroys only the component, at once, so OnDestroy has cleared the instance before the next
    // line reads it.
    NuvroEngine::Object::DestroyImmediate(shake.Get());
    EXPECT_EQ(nullptr, CameraShake::Instance().Get());
}

TEST_F(CameraShakeTest, AShakeDecaysAtTheCadenceAndStopsAtTheParentsOrigin)
{
    struct Case
    {
        const char* name;
        Vector3 intensity;
        int steps;
    };
    // The counts follow from the decay: a magnitude of 1 drops below 0.001 at the first n with
    // 0.823^n < 0.001, which is 36. Three axes start at about 1.732 and need 39. Signs do not
    // matter, since the intensity is stored as absolute values.
    const Case cases[] = {
        {"one axis", {1, 0, 0}, 36},
        {"three axes", {1, 1, 1}, 39},
        {"negative axes count by their size", {-1, 0, 0}, 36},
        {"mixed signs", {-1, 1, -1}, 39},
    };
    for (const Case& c : cases)
    {
        Ref<CameraShake> shake = MakeShake();
        // A rest position away from zero makes a stop at the rest distinguishable from a stop at
        // the origin.
        shake->ShakeVectorWith(c.intensity, CameraShake::kDefaultDecay, Vector3{0.5f, 0.5f, 0.5f});
        EXPECT_EQ(std::fabs(c.intensity.x), shake->m_Intensity.x) << c.name;
        EXPECT_EQ(c.steps, StepsUntilStopped(shake, 200)) << c.name;
        const Vector3 at = CameraPosition(shake);
        EXPECT_TRUE(at.x == 0 && at.y == 0 && at.z == 0) << c.name << ": the stop goes to the origin, not the rest position";
        EXPECT_EQ(0.0f, shake->m_Intensity.magnitude()) << c.name;
        // Stop leaves a full interval on the timer, unlike a fresh component, whose timer is 0.
        EXPECT_EQ(0.02f, shake->m_StepTimer) << c.name;
        // Each case needs a new component: reusing a stopped one would begin with that full
        // interval on the timer and shift the frame count.
        NuvroEngine::Object::DestroyImmediate(shake->gameObject().Get());
    }
}

TEST_F(CameraShakeTest, AZeroShakeOnAnIdleComponentChangesNothing)
{
    Ref<CameraShake> shake = MakeShake();
    // A position other than the origin reveals any write by Step or Stop.
    shake->m_TargetCamera->transform()->set_localPosition(Vector3{1, 2, 3});
    shake->Shake(0, 0, 0);
    EXPECT_TRUE(shake->m_ShakeActive);
    // Holds the shared generator's state, which the idle frames must leave alone.
    const Random::State own = Random::state();
    for (int i = 0; i < 5; ++i)
        Step(kShakeFrame);
    EXPECT_EQ(0.0f, shake->m_StepTimer) << "the idle update does not count";
    const Vector3 at = CameraPosition(shake);
    EXPECT_TRUE(at.x == 1 && at.y == 2 && at.z == 3);
    EXPECT_TRUE(ShakeSameState(own, Random::state()));
}

TEST_F(CameraShakeTest, ANewShakeRaisesTheSmallerAxesAndResetsDecayAndRest)
{
    Ref<CameraShake> shake = MakeShake();
    // Each axis sets up a different merge with the next request of (1, -1, -3): x keeps 2 over 1,
    // y rises from 0.5 to 1, and z goes from 0 to 3.
    shake->ShakeVectorWith(Vector3{2, 0.5f, 0}, 0.5f, Vector3{1, 1, 1});
    EXPECT_EQ(0.5f, shake->m_Decay);
    {
        // Only the requests without a decay of their own write the log line, so the capture wraps
        // just this call.
        LogCapture capture;
        shake->Shake(1, -1, -3);
        EXPECT_TRUE(capture.Contains(CameraShake::kShakeLogText));
    }
    EXPECT_EQ(2.0f, shake->m_Intensity.x);
    EXPECT_EQ(1.0f, shake->m_Intensity.y);
    EXPECT_EQ(3.0f, shake->m_Intensity.z);
    EXPECT_EQ(0.823f, shake->m_Decay);
    EXPECT_EQ(0.0f, shake->m_RestPosition.magnitude());
}

TEST_F(CameraShakeTest, StepsDrawFromTheShakesOwnGeneratorInAxisOrder)
{
    Ref<CameraShake> shake = MakeShake();
    shake->SeedGenerator(77);
    // The two generators get different seeds, so drawing from the wrong one would give other
    // positions.
    Random::InitState(5);
    const Random::State shared = Random::state();
    shake->ShakeVectorWith(Vector3{1, 2, 4}, 0.5f, Vector3{10, 20, 30});
    Step(kShakeFrame);
    EXPECT_TRUE(ShakeSameState(shared, Random::state())) << "the shared sequence is left as it was";

    // Seeding the shared generator with 77 gives the same state SeedGenerator stored, so the draws
    // below replay the shake's own.
    Random::InitState(77);
    Vector3 expected;
    const float rests[] = {10, 20, 30};
    const float reaches[] = {1, 2, 4};
    float* axes[] = {&expected.x, &expected.y, &expected.z};
    for (int a = 0; a < 3; ++a)
    {
        // Must mirror ShakeAxisOffset draw for draw: first the size, then the sign, for x, y and z
        // in turn. Any other order pairs the random numbers with the wrong axes.
        const float reach = Random::Range(reaches[a] * 0.5f, reaches[a]);
        *axes[a] = rests[a] + (Random::value() > 0.5f ? reach : -reach);
    }
    const Vector3 at = CameraPosition(shake);
    EXPECT_EQ(expected.x, at.x);
    EXPECT_EQ(expected.y, at.y);
    EXPECT_EQ(expected.z, at.z);
    EXPECT_EQ(5.0f, shake->m_RestPosition.x) << "the rest position decays too";
    EXPECT_EQ(0.5f, shake->m_Intensity.x);
}

TEST_F(CameraShakeTest, ALongFrameStepsOnceAndKeepsTheOvershoot)
{
    Ref<CameraShake> shake = MakeShake();
    // The component is idle in this frame, so its timer is still 0 when the shake begins. The long
    // frame then gives 0 - 0.1 + 0.02 = -0.08.
    Step(kShakeFrame);
    shake->Shake(1, 0, 0);
    Step(0.1);
    ASSERT_NEAR(0.1f, NuvroEngine::Time::deltaTime(), 1e-6f);
    EXPECT_NEAR(-0.08f, shake->m_StepTimer, 1e-6f) << "one step in the frame, the rest owed";
    const float intensity = shake->m_Intensity.x;
    EXPECT_EQ(0.823f, intensity);
    // The frame is far shorter than the interval, yet the timer is already negative, so a second
    // step follows and the intensity becomes 0.823 squared.
    Step(0.001);
    EXPECT_EQ(0.823f * 0.823f, shake->m_Intensity.x) << "the owed time steps on the next frame";
}

TEST_F(CameraShakeTest, TheClockFollowsTheUnscaledSetting)
{
    for (bool unscaled : {false, true})
    {
        Ref<CameraShake> shake = MakeShake();
        shake->set_UseUnscaledTime(unscaled);
        // Longer than the frame, so no step happens and the timer shows the clock alone: 0.05 -
        // 0.02 = 0.03 unscaled, and 0.05 when the scaled delta is 0.
        shake->m_StepTimer = 0.05f;
        shake->Shake(1, 0, 0);
        NuvroEngine::Time::set_timeScale(0.0f);
        Step(kShakeFrame);
        NuvroEngine::Time::set_timeScale(1.0f);
        EXPECT_NEAR(unscaled ? 0.03f : 0.05f, shake->m_StepTimer, 1e-6f) << unscaled;
        NuvroEngine::Object::DestroyImmediate(shake->gameObject().Get());
    }
}

TEST_F(CameraShakeTest, AHeldShakeEndsOnceItsLingerIsSubnormal)
{
    Ref<CameraShake> shake = MakeShake();
    // The intensity stays zero, so the linger alone keeps the shake going. At 0.823 per step it
    // needs about 449 steps to leave the normal float range, which lies between the lower bound of
    // 400 and the budget of 2000.
    shake->HoldAtLeast(1.0f);
    EXPECT_TRUE(shake->m_ShakeActive);
    const int steps = StepsUntilStopped(shake, 2000);
    ASSERT_GT(steps, 0) << "the held shake ends";
    EXPECT_LT(shake->m_Linger, FLT_MIN);
    EXPECT_GT(steps, 400) << "it lingered until the value left the normal range";

    // Moves the camera off the origin, where the stop put it, so that a restarted step would be
    // noticed.
    shake->m_TargetCamera->transform()->set_localPosition(Vector3{1, 1, 1});
    for (int i = 0; i < 10; ++i)
        Step(kShakeFrame);
    EXPECT_EQ(1.0f, CameraPosition(shake).x) << "it stays ended";

    // What is left of the first linger is below FLT_MIN, so 0.5 replaces it, while the later 0.25
    // loses to 0.5.
    shake->HoldAtLeast(0.5f);
    EXPECT_EQ(0.5f, shake->m_Linger);
    shake->HoldAtLeast(0.25f);
    EXPECT_EQ(0.5f, shake->m_Linger) << "the larger linger stays";
}

TEST_F(CameraShakeTest, TheSortModeSetterGivesItsCameraTheMode)
{
    GameObjectRef host = Made("sortedCamera");
    // Keeping the host inactive delays Awake until both components exist and the mode is set.
    host->SetActive(false);
    Ref<NuvroEngine::Camera> camera = host->AddComponent<NuvroEngine::Camera>();
    Ref<Game::Battle::CameraSortModeSetter> setter = host->AddComponent<Game::Battle::CameraSortModeSetter>();
    setter->m_SortMode = 2;
    host->SetActive(true);
    // Start, which applies the mode, runs within this frame rather than on activation.
    Step(kShakeFrame);
    EXPECT_EQ(camera.Get(), setter->m_TargetCamera.Get());
    // Reads the native camera, to show that the mode reached the engine and not just the script
    // field.
    EXPECT_EQ(2, static_cast<::Camera*>(camera->GetCachedPointer())->GetTransparencySortMode());
}

TEST_F(CameraShakeTest, TheCameraForALayerMaskIsTheFirstThatRendersIt)
{
    Ref<NuvroEngine::Camera> first = MakeCamera("layersFirst");
    Ref<NuvroEngine::Camera> second = MakeCamera("layersSecond");
    first->set_cullingMask(1 << 3);
    // Bit 31 makes the mask negative as an int32_t, so a lookup testing for a shared bit with ">
    // 0" instead of "!= 0" would miss it. The shift is done unsigned to stay clear of the sign
    // bit.
    second->set_cullingMask((1 << 3) | (1 << 5) | static_cast<int32_t>(1u << 31));
    Ref<ScriptRuntime::Array<Ref<NuvroEngine::Camera>>> all = NuvroEngine::Camera::allCameras();
    ASSERT_EQ(2, all->Length());
    // The expected camera is taken from the engine's list, so the test does not assume that list
    // follows creation order.
    const Ref<NuvroEngine::Camera> listedFirst = (*all.Get())[0];
    EXPECT_EQ(nullptr, CameraForLayers::Find(1 << 7).Get()) << "no camera renders it";
    EXPECT_EQ(listedFirst.Get(), CameraForLayers::Find(1 << 3).Get()) << "both render it: the engine's first";
    EXPECT_EQ(second.Get(), CameraForLayers::Find(1 << 5).Get());
    EXPECT_EQ(second.Get(), CameraForLayers::Find(static_cast<int32_t>(1u << 31)).Get()) << "the top layer too";
    second->set_enabled(false);
    EXPECT_EQ(nullptr, CameraForLayers::Find(1 << 5).Get()) << "a disabled camera is not in the list";
}
} // namespace
