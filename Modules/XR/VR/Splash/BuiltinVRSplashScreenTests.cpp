/*
 * Drives the built-in splash through whole lives on a fake clock and checks what it did to its
 * scene objects, its first-scene load and the VR device. The fixture installs replacement
 * functions for time, Escape, quitting and loading, plus a recording device; its tests then build
 * a splash with Make and step it with UpdateAt, whose result is true while the splash still needs
 * updates. The replacements are plain function pointers, so what they read and write lives in
 * file-level variables that the fixture resets for each test.
 */
#include "Modules/XR/VR/Splash/BuiltinVRSplashScreen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Math/RotationOrder.h"
#include "Runtime/Misc/AsyncOperation.h"
#include "Modules/XR/VR/RecordingVRDevice.h"
#include "Modules/XR/VR/Splash/RecordingVRSplashSceneObjects.h"

namespace
{
double s_Now = 0.0;
bool s_EscapeHeld = false;
int s_QuitRequests = 0;

// The first scene's load: ready once the test says so, done once activation is allowed
// and the test says so.
class FirstSceneLoad : public AsyncOperation
{
public:
    explicit FirstSceneLoad(MemLabelId label) : AsyncOperation(label) {}
    ~FirstSceneLoad() override { s_LoadsFreed++; }
    // Both flags are needed: allowing activation alone leaves the operation running, so a test can
    // look at the update between activation and the end.
    bool IsDone() const override { return activationAllowed && finished; }
    float GetProgress() const override { return ready ? 0.9f : 0.0f; }
    bool GetAllowSceneActivation() const override { return activationAllowed; }
    void SetAllowSceneActivation(bool allow) override { activationAllowed = allow; }

    bool ready = false;
    bool finished = false;
    bool activationAllowed = false;
    static inline int s_LoadsFreed = 0;
};
// Borrowed: the splash holds the reference. Once the splash has let the load go this pointer
// dangles, so tests use it only before that update.
FirstSceneLoad* s_Load = nullptr;
int s_LoadsStarted = 0;
int s_SynchronousLoads = 0;

AsyncOperation* StartLoad()
{
    ++s_LoadsStarted;
    s_Load = NewAsyncOperation<FirstSceneLoad>(kMemDefault);
    return s_Load;
}
bool IsLoadReady(const AsyncOperation& operation)
{
    return static_cast<const FirstSceneLoad&>(operation).ready;
}
void LoadAtOnce()
{
    ++s_SynchronousLoads;
}

// A device whose plug-in may present the splash itself; it notes what it was given.
class SplashDevice : public RecordingVRDevice
{
public:
    // Returning true tells the splash that the plug-in presents the picture. The arguments are
    // noted before the answer, so they can be read in either case; the unnamed float is ignored.
    bool CallConfigurationHook392(void* texture, const Vector3f& position, const Vector3f& size, float aspect, float, float inverseAspect) override
    {
        givenTexture = texture;
        givenPosition = position;
        givenSize = size;
        givenAspect = aspect;
        givenInverseAspect = inverseAspect;
        return presentsSplash;
    }
    bool CallConfigurationHook400() override
    {
        ++splashEnded;
        return false;
    }
    bool presentsSplash = false;
    void* givenTexture = nullptr;
    Vector3f givenPosition{0.0f, 0.0f, 0.0f};
    Vector3f givenSize{0.0f, 0.0f, 0.0f};
    float givenAspect = 0.0f;
    float givenInverseAspect = 0.0f;
    int splashEnded = 0;
};

class BuiltinVRSplashScreenTest : public ::testing::Test
{
protected:
    // File-level state outlives a test, so it is all set back before the replacements go in. The
    // device is installed here as well, so it is in place before Make builds a splash.
    BuiltinVRSplashScreenTest()
    {
        s_Now = 0.0;
        s_EscapeHeld = false;
        s_QuitRequests = 0;
        s_Load = nullptr;
        s_LoadsStarted = 0;
        s_SynchronousLoads = 0;
        FirstSceneLoad::s_LoadsFreed = 0;
        VRSplashEnvironment environment;
        environment.now = [] { return s_Now; };
        environment.isEscapeHeld = [] { return s_EscapeHeld; };
        environment.requestQuit = [] { ++s_QuitRequests; };
        SetVRSplashEnvironment(environment);
        VRSplashFirstSceneLoading loading;
        loading.startAsynchronous = &StartLoad;
        loading.isReady = &IsLoadReady;
        loading.loadSynchronously = &LoadAtOnce;
        SetVRSplashFirstSceneLoading(loading);
        SetIVRDevice(&device);
    }
    ~BuiltinVRSplashScreenTest() override
    {
        // The splash goes first, while the device and the replaced functions are still installed;
        // only then are the defaults put back for the next test.
        splash.reset();
        SetIVRDevice(nullptr);
        SetVRSplashFirstSceneLoading(VRSplashFirstSceneLoading());
        SetVRSplashEnvironment(VRSplashEnvironment());
    }
    // The recording objects write into the fixture's state, so a test can read and change that
    // state after the splash has taken ownership of them.
    BuiltinVRSplashScreen& Make(const VRSplashScreenParameters& parameters)
    {
        splash = std::make_unique<BuiltinVRSplashScreen>(parameters, std::make_unique<RecordingVRSplashSceneObjects>(objects));
        return *splash;
    }
    bool UpdateAt(double now)
    {
        s_Now = now;
        return splash->Update(nullptr);
    }

    SplashDevice device;
    RecordingVRSplashSceneObjects::State objects;
    std::unique_ptr<BuiltinVRSplashScreen> splash;
};

VRSplashScreenParameters Fixed(float duration, float fade, bool asynchronous = true)
{
    VRSplashScreenParameters parameters;
    parameters.followMode = 0;
    parameters.duration = duration;
    parameters.fadeDuration = fade;
    parameters.loadAsynchronously = asynchronous;
    return parameters;
}
} // namespace

TEST(BuiltinVRSplashQuad, TheQuadKeepsTheTexturesWholeNumberAspectWithinAUnitSquare)
{
    struct Case
    {
        int width, height;
        float scale;
        Vector3f size;
        float aspect;
    };
    // The aspect is an integer division. 2048 / 1024 gives 2, so the width stays 1 and the height
    // becomes 1 / 2. 512 / 1024 gives 0, so the width becomes 0 and the height stays 1. The scale
    // multiplies width and height but not z: 4096 x 1024 at scale 2 is 1 x 2 = 2 wide and 1 / 4 x
    // 2 = 0.5 high.
    const Case cases[] = {
        {2048, 1024, 1.0f, {1.0f, 0.5f, 1.0f}, 2.0f},
        {1536, 1024, 1.0f, {1.0f, 1.0f, 1.0f}, 1.0f}, // 1.5 counts as 1
        {512, 1024, 1.0f, {0.0f, 1.0f, 1.0f}, 0.0f},
        {4096, 1024, 2.0f, {2.0f, 0.5f, 1.0f}, 4.0f},
        {300, 0, 1.0f, {0.0f, 1.0f, 1.0f}, 0.0f},     // no height: no aspect, nothing divides by zero
        {3, -1, 1.0f, {-3.0f, 1.0f, 1.0f}, -3.0f},
    };
    for (const Case& c : cases)
    {
        float aspect = -100.0f;
        const Vector3f size = BuiltinVRSplashScreen::QuadSize(c.width, c.height, c.scale, aspect);
        EXPECT_EQ(size, c.size) << c.width << " x " << c.height;
        EXPECT_EQ(aspect, c.aspect) << c.width << " x " << c.height;
    }
}

TEST_F(BuiltinVRSplashScreenTest, TheSplashShowsForItsDurationAndGoesOnlyOnceTheLoadIsReady)
{
    VRSplashScreenParameters parameters = Fixed(4.5f, 0.0f);
    parameters.distance = 2.0f;
    parameters.cameraPosition = Vector3f(1.0f, 2.0f, 3.0f);
    Make(parameters);
    EXPECT_TRUE(objects.hasCamera);
    EXPECT_EQ(objects.rootPosition, Vector3f(1.0f, 2.0f, 3.0f)) << "the root starts where the camera is";
    EXPECT_EQ(objects.background, parameters.backgroundColor);
    EXPECT_FALSE(objects.hasQuad) << "the quad waits for the first update";

    ASSERT_TRUE(UpdateAt(10.0));
    EXPECT_TRUE(objects.hasQuad);
    EXPECT_EQ(objects.quadPosition, Vector3f(0.0f, 0.0f, 2.0f));
    EXPECT_EQ(objects.quadScale, Vector3f(1.0f, 0.5f, 1.0f));
    EXPECT_EQ(s_LoadsStarted, 1);
    ASSERT_NE(s_Load, nullptr);
    EXPECT_FALSE(s_Load->activationAllowed) << "the scene may not show up under the splash";

    EXPECT_TRUE(UpdateAt(14.4));
    EXPECT_TRUE(objects.hasRoot);
    EXPECT_TRUE(UpdateAt(14.5));
    EXPECT_TRUE(objects.hasRoot) << "the load is not ready: the splash stays";
    EXPECT_TRUE(splash->IsShowing());
    s_Load->ready = true;
    EXPECT_TRUE(UpdateAt(14.6));
    EXPECT_FALSE(objects.hasRoot);
    EXPECT_FALSE(splash->IsShowing());

    EXPECT_TRUE(UpdateAt(14.7)) << "the scene activates";
    EXPECT_TRUE(s_Load->activationAllowed);
    EXPECT_EQ(device.splashEnded, 0);
    // Must come before the next update, which finds the load done, releases it and leaves s_Load
    // dangling.
    s_Load->finished = true;
    EXPECT_FALSE(UpdateAt(14.8));
    EXPECT_EQ(device.splashEnded, 1);
    EXPECT_EQ(FirstSceneLoad::s_LoadsFreed, 1) << "the splash let go of its load";
    // DestroyRoot has to precede Forget, since a forgotten root can no longer be found. The camera
    // is only forgotten, not destroyed.
    EXPECT_EQ(objects.calls, (std::vector<std::string>{"CreateCameraAndRoot", "BuildQuad", "DestroyRoot", "Forget"}));
    EXPECT_EQ(s_SynchronousLoads, 0);
}

// The fade covers 4.5 - 1.0 = 3.5 to 4.5. At 3.75 a quarter has passed and 0.75 is left: the quad
// drops from 0.5 to 0.5 x 0.75 = 0.375 and the background to 0.75 of its colour, alpha included.
// At 4.5 both are 0, yet the root stays until an update after the end.
TEST_F(BuiltinVRSplashScreenTest, TheFadeDimsTheQuadAndTheClearColourToBlack)
{
    Make(Fixed(4.5f, 1.0f));
    UpdateAt(0.0);
    // Ready early, so that the load cannot be what keeps the root alive in the steps below.
    s_Load->ready = true;
    const ColorRGBAf background = VRSplashScreenParameters().backgroundColor;
    struct Step
    {
        double now;
        float brightness;
        float backgroundScale;
    };
    const Step steps[] = {{3.4, 0.5f, 1.0f}, {3.5, 0.5f, 1.0f}, {3.75, 0.375f, 0.75f}, {4.0, 0.25f, 0.5f}, {4.5, 0.0f, 0.0f}};
    for (const Step& step : steps)
    {
        EXPECT_TRUE(UpdateAt(step.now));
        EXPECT_NEAR(objects.quadBrightness, step.brightness, 1e-6f) << step.now;
        EXPECT_NEAR(objects.background.r, background.r * step.backgroundScale, 1e-6f) << step.now;
        EXPECT_NEAR(objects.background.a, background.a * step.backgroundScale, 1e-6f) << step.now;
        EXPECT_TRUE(objects.hasRoot) << step.now;
    }
    EXPECT_TRUE(UpdateAt(4.6));
    EXPECT_FALSE(objects.hasRoot) << "past the fade the splash goes";
}

// With asynchronous loading off there is no operation to wait for: the objects go at 1.0, and the
// next update loads the scene and ends the splash. With no fade, reaching the end time exactly is
// enough to remove the root.
TEST_F(BuiltinVRSplashScreenTest, ASynchronousSplashLoadsTheFirstSceneAtOnceWhenItEnds)
{
    Make(Fixed(1.0f, 0.0f, false));
    UpdateAt(0.0);
    EXPECT_EQ(s_LoadsStarted, 0);
    EXPECT_TRUE(UpdateAt(1.0));
    EXPECT_FALSE(objects.hasRoot) << "nothing to wait for";
    EXPECT_FALSE(UpdateAt(1.1));
    EXPECT_EQ(s_SynchronousLoads, 1);
    EXPECT_EQ(device.splashEnded, 1);
}

TEST_F(BuiltinVRSplashScreenTest, WithoutALoaderTheAsynchronousSplashEndsOnTime)
{
    // Replaces the fixture's functions with none. The splash still asks for asynchronous loading
    // but gets no operation, and passes through the same two updates as the synchronous one.
    SetVRSplashFirstSceneLoading(VRSplashFirstSceneLoading());
    Make(Fixed(1.0f, 0.0f));
    UpdateAt(0.0);
    EXPECT_TRUE(UpdateAt(1.0));
    EXPECT_FALSE(objects.hasRoot);
    EXPECT_FALSE(UpdateAt(1.1));
    EXPECT_EQ(device.splashEnded, 1);
}

TEST_F(BuiltinVRSplashScreenTest, APluginThatPresentsTheSplashGetsTheQuadAndTheCameraIsOff)
{
    device.presentsSplash = true;
    objects.texture = VRSplashTexture{&objects, 4096, 1024};
    Make(Fixed(4.5f, 0.0f));
    UpdateAt(0.0);
    EXPECT_EQ(device.givenTexture, &objects);
    EXPECT_EQ(device.givenPosition, Vector3f(0.0f, 0.0f, -3.0f));
    EXPECT_EQ(device.givenSize, Vector3f(1.0f, 0.25f, 1.0f));
    EXPECT_EQ(device.givenAspect, 4.0f);
    EXPECT_EQ(device.givenInverseAspect, 0.25f);
    EXPECT_EQ(objects.quadScale, Vector3f(0.5f, 0.25f, 1.0f)) << "half as wide";
    EXPECT_FALSE(objects.cameraEnabled);
}

// 512 / 1024 is 0 in whole numbers, so there is no inverse to compute and the plug-in gets 0 for
// it. Halving the zero width for the splash's own quad changes nothing.
TEST_F(BuiltinVRSplashScreenTest, APortraitTextureGivesThePluginNoAspectAndNoInverse)
{
    device.presentsSplash = true;
    objects.texture = VRSplashTexture{&objects, 512, 1024};
    Make(Fixed(4.5f, 0.0f));
    UpdateAt(0.0);
    EXPECT_EQ(device.givenSize, Vector3f(0.0f, 1.0f, 1.0f));
    EXPECT_EQ(device.givenAspect, 0.0f);
    EXPECT_EQ(device.givenInverseAspect, 0.0f) << "not 1 / 0";
    EXPECT_EQ(objects.quadScale, Vector3f(0.0f, 1.0f, 1.0f));
}

TEST_F(BuiltinVRSplashScreenTest, WithoutATextureThereIsNoQuadButTheSplashRuns)
{
    objects.hasTexture = false;
    Make(Fixed(1.0f, 0.0f));
    EXPECT_TRUE(UpdateAt(0.0));
    EXPECT_FALSE(objects.hasQuad);
    EXPECT_TRUE(splash->HasStarted());
}

// The quit count tells the two early endings apart: a lost camera ends the splash without a quit
// request, while Escape ends it with one.
TEST_F(BuiltinVRSplashScreenTest, EscapeQuitsOnlyWhenAskedAndAGoneCameraEndsTheSplash)
{
    VRSplashScreenParameters parameters = Fixed(4.5f, 0.0f);
    Make(parameters);
    s_EscapeHeld = true;
    EXPECT_TRUE(UpdateAt(0.0)) << "Escape means nothing to this splash";
    EXPECT_EQ(s_QuitRequests, 0);
    objects.hasCamera = false;
    EXPECT_FALSE(UpdateAt(0.1)) << "the camera is gone";

    parameters.quitOnEscape = true;
    Make(parameters);
    EXPECT_FALSE(UpdateAt(0.2));
    EXPECT_EQ(s_QuitRequests, 1);
}

namespace
{
std::vector<Vector3f> s_FollowVelocities;
std::vector<Vector3f> s_FollowOffsets;
void NoteFollow(const Quaternionf&, const Vector3f& offset, const Vector3f& velocity)
{
    s_FollowOffsets.push_back(offset);
    s_FollowVelocities.push_back(velocity);
}

// Turns about y. The Euler angles are in radians, so 90 degrees becomes 90 / 57.295776 = 1.5708.
Quaternionf Yaw(float degrees)
{
    return EulerToQuaternion(Vector3f(0.0f, degrees / 57.295776f, 0.0f), kOrderDefault);
}
} // namespace

TEST_F(BuiltinVRSplashScreenTest, TheSplashLazilyFollowsTheHeadWithoutRolling)
{
    s_FollowVelocities.clear();
    s_FollowOffsets.clear();
    VRSplashScreenParameters parameters = Fixed(100.0f, 0.0f);
    parameters.followMode = 1;
    parameters.distance = 2.0f;
    Make(parameters);
    // No callback is passed here, so the recorded lists start with the update at 1.0.
    UpdateAt(0.0);

    // The first step puts the splash straight in front of the head, without its roll.
    objects.cameraRotation = EulerToQuaternion(Vector3f(0.0f, 0.0f, 0.5f), kOrderDefault);
    s_Now = 1.0;
    splash->Update(&NoteFollow);
    EXPECT_TRUE(CompareApproximately(objects.rootRotation, Quaternionf::identity(), 1e-5f));
    // When following, the root itself stands at the distance in front of the head, unlike the
    // fixed splash, whose root stays at the camera.
    EXPECT_NEAR(objects.rootPosition.z, 2.0f, 1e-5f);
    ASSERT_EQ(s_FollowVelocities.size(), 1u);
    EXPECT_EQ(s_FollowVelocities[0], Vector3f(0.0f, 0.0f, 0.0f)) << "no velocity on the first step";

    // A wide turn speeds the follow up; the progress never passes 0.05 per update.
    objects.cameraRotation = Yaw(90.0f);
    for (int frame = 2; frame <= 40; ++frame)
    {
        // Frames 2 to 40 give 1.0 to 20.0 seconds. The first one repeats the time of the step
        // before and so covers no time; the rest are half a second apart.
        s_Now = frame * 0.5;
        splash->Update(&NoteFollow);
        EXPECT_LE(splash->GetFollowProgress(), 0.05f);
        EXPECT_LE(splash->GetFollowVelocity(), 0.05f);
    }
    EXPECT_GT(splash->GetFollowVelocity(), 0.0f);
    const float yaw = QuaternionToEuler(objects.rootRotation, kOrderDefault).y * 57.295776f;
    EXPECT_GT(yaw, 10.0f) << "the splash turned towards the head";
    EXPECT_LT(yaw, 90.0f) << "lazily";
    EXPECT_NEAR(Magnitude(objects.rootPosition), 2.0f, 1e-4f) << "always at its distance";
    const Vector3f lastVelocity = s_FollowVelocities.back();
    // The reported velocity is the change in offset over the step's time, so the last two offsets
    // divided by 0.5 seconds must give it back.
    const Vector3f moved = (s_FollowOffsets.back() - s_FollowOffsets[s_FollowOffsets.size() - 2]) / 0.5f;
    EXPECT_NEAR(lastVelocity.x, moved.x, 1e-4f);
    EXPECT_NEAR(lastVelocity.z, moved.z, 1e-4f);

    // Once the head is within the dead zone the follow slows down and stops.
    objects.cameraRotation = objects.rootRotation * Yaw(3.0f);
    const float velocityBefore = splash->GetFollowVelocity();
    s_Now += 0.5;
    splash->Update(&NoteFollow);
    EXPECT_LT(splash->GetFollowVelocity(), velocityBefore);
    // The limit of 200 steps stops the loop if the follow never settles; the checks below then
    // fail instead of the test hanging.
    for (int frame = 0; frame < 200 && splash->GetFollowProgress() > 0.0f; ++frame)
    {
        s_Now += 0.5;
        splash->Update(&NoteFollow);
    }
    EXPECT_EQ(splash->GetFollowProgress(), 0.0f);
    EXPECT_EQ(splash->GetFollowVelocity(), 0.0f);
}

// Two updates come after the turn, so a follow that only set itself up on the first would still
// show on the second.
TEST_F(BuiltinVRSplashScreenTest, AFixedSplashDoesNotFollow)
{
    Make(Fixed(10.0f, 0.0f));
    UpdateAt(0.0);
    objects.cameraRotation = Yaw(90.0f);
    UpdateAt(1.0);
    UpdateAt(2.0);
    EXPECT_EQ(objects.rootRotation, Quaternionf::identity());
}
