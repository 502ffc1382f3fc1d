/*
 * SetUp starts the script loop and then installs fakes that read the fixture's public-style data
 * members at each call, so a test can change an answer between two frames. Setters and queries
 * from the code under test are recorded in the same members for the test to inspect. Tests create
 * objects through Fake, advance time with Frames and compare the recorded values. TearDown first
 * checks the log and then takes things apart, with the fakes removed last because script code may
 * still call them while objects go away.
 */
#pragma once
// Test support: the front end's views on the real player loop, with the screen, the
// platform, canvases, rectangle transforms, cameras and the input axes as fakes whose
// answers the test sets: the screen's size, orientation and safe area; whether the
// platform is mobile; each canvas's pixel rectangle; the anchors written to each
// rectangle; a camera's viewport point as the world point divided by 100 (x and y);
// and the pointer axes.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "PlatformBindings/Core/MathBindings.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "ScriptApi/Calls/ScriptCallTypes.h"
#include "ScriptApi/CoreModule/FakeEngineObjects.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Transform.h"

class FrontEndViewTest : public ScriptLoopTest
{
protected:
    static constexpr double kFrame = 1.0 / 60.0;
    // A world x of 130 becomes a viewport x of 1.3, just outside the default band of
    // ViewportCuller, which ends at 1.2.
    static constexpr float kViewSize = 100.0f;

    struct Anchors
    {
        float minX = 0, minY = 0, maxX = 0, maxY = 0;
        // Raised by the minimum setter alone, so setting both anchors of a rectangle once counts
        // as one write.
        int writes = 0;
    };

    void SetUp() override
    {
        // The image names are added before the base SetUp runs, so that they are already in the
        // list when it starts the scripting side.
        m_MoreImages.push_back("Game.Core.dll");
        m_MoreImages.push_back("Game.Toolkits.dll");
        m_MoreImages.push_back("Game.FrontEnd.dll");
        ScriptLoopTest::SetUp();
        RegisterQuaternionInternalCalls();
        // Created after the base SetUp, so the check in TearDown is about what is logged from here
        // on.
        m_Log = std::make_unique<LogCapture>();
        m_Fakes = std::make_unique<ScriptRuntime::FakeInternalCalls>();
        m_Fakes->Add<int32_t()>("NuvroEngine.Screen::get_width()", [this] { return screenWidth; });
        m_Fakes->Add<int32_t()>("NuvroEngine.Screen::get_height()", [this] { return screenHeight; });
        m_Fakes->Add<int32_t()>("NuvroEngine.Screen::GetScreenOrientation()", [this] { return orientation; });
        // The call is declared with the runtime's rectangle type while the fixture holds the
        // script one; the cast relies on both having the same layout.
        m_Fakes->Add<void(RectT<float>*)>("NuvroEngine.Screen::get_safeArea_Injected(NuvroEngine.Rect&)",
                                         [this](RectT<float>* area) { *reinterpret_cast<NuvroEngine::Rect*>(area) = safeArea; });
        m_Fakes->Add<int32_t()>("NuvroEngine.Application::get_platform()", [this] { return mobile ? 8 : 2; });
        // A canvas the test has not entered gets a default rectangle, because the map lookup adds
        // a missing entry instead of failing.
        m_Fakes->Add<void(ScriptRuntime::Object*, RectT<float>*)>("NuvroEngine.Canvas::get_pixelRect_Injected(NuvroEngine.Rect&)",
                                                                 [this](ScriptRuntime::Object* canvas, RectT<float>* rect) {
                                                                     *reinterpret_cast<NuvroEngine::Rect*>(rect) = pixelRects[canvas];
                                                                 });
        m_Fakes->Add<void(ScriptRuntime::Object*, const float*)>("NuvroEngine.RectTransform::set_anchorMin_Injected(NuvroEngine.Vector2&)",
                                                                [this](ScriptRuntime::Object* rect, const float* value) {
                                                                    Anchors& anchors = anchorsOf[rect];
                                                                    anchors.minX = value[0];
                                                                    anchors.minY = value[1];
                                                                    ++anchors.writes;
                                                                });
        // Leaves writes alone; code that sets only the maximum anchor changes the values here
        // without raising the count.
        m_Fakes->Add<void(ScriptRuntime::Object*, const float*)>("NuvroEngine.RectTransform::set_anchorMax_Injected(NuvroEngine.Vector2&)",
                                                                [this](ScriptRuntime::Object* rect, const float* value) {
                                                                    Anchors& anchors = anchorsOf[rect];
                                                                    anchors.maxX = value[0];
                                                                    anchors.maxY = value[1];
                                                                });
        m_Fakes->Add<void(ScriptRuntime::Object*, float*)>("NuvroEngine.RectTransform::get_sizeDelta_Injected(NuvroEngine.Vector2&)",
                                                          [this](ScriptRuntime::Object* rect, float* value) {
                                                              value[0] = sizeDeltas[rect].x;
                                                              value[1] = sizeDeltas[rect].y;
                                                          });
        m_Fakes->Add<void(ScriptRuntime::Object*, const Vector3f*, int32_t, Vector3f*)>(
            "NuvroEngine.Camera::WorldToViewportPoint_Injected(NuvroEngine.Vector3&,NuvroEngine.Camera/MonoOrStereoscopicEye,NuvroEngine.Vector3&)",
            [this](ScriptRuntime::Object*, const Vector3f* world, int32_t, Vector3f* view) {
                // ViewportCuller::Update asks for one viewport point per finished check, so this
                // count shows how many checks came due and had a camera.
                ++viewportQueries;
                *view = Vector3f(world->x / kViewSize, world->y / kViewSize, world->z);
            });
        // An axis the test has not set reads as 0, since a missing map entry starts at zero.
        m_Fakes->Add<float(ScriptRuntime::Ref<System::String>)>("NuvroEngine.Input::GetAxis(System.String)",
                                                               [this](ScriptRuntime::Ref<System::String> name) { return axes[name->ToUtf8()]; });
    }
    void TearDown() override
    {
        // EXPECT rather than ASSERT, so a failure is reported and the cleanup below still runs.
        // The console text is added to the failure message.
        EXPECT_EQ(0, m_Log->CountOfType(kLogTypeError) + m_Log->CountOfType(kLogTypeException)) << m_Log->ConsoleText();
        // The capture ends before the objects are destroyed, so messages from the cleanup are not
        // part of the count above.
        m_Log.reset();
        // The fixture's own references go before the objects and the runtime do.
        m_Kept.clear();
        DestroyCreatedGameObjects();
        // One more frame after the destroy calls lets the loop finish work left for it, while the
        // fakes can still answer.
        m_Loop.Frame(kFrame);
        ScriptLoopTest::TearDown();
        // The fakes' functions hold a pointer to this fixture, so they have to go before it does,
        // but after the last script code has run.
        m_Fakes.reset();
    }

    // The reference in m_Kept holds the object until TearDown even if the test drops its own. This
    // matters because the maps below are keyed by object address and hold no references
    // themselves.
    template<typename T>
    ScriptRuntime::Ref<T> Fake()
    {
        ScriptRuntime::Ref<T> made = NuvroEngine::NewFakeEngineObject<T>();
        m_Kept.push_back(made);
        return made;
    }
    // The cast is unchecked and relies on the scripting wrapper of a native game object being a
    // script GameObject.
    static ScriptRuntime::Ref<NuvroEngine::GameObject> GameObjectRefOf(GameObject* gameObject)
    {
        return ScriptRuntime::Ref<NuvroEngine::GameObject>(static_cast<NuvroEngine::GameObject*>(Scripting::GetScriptingWrapper(gameObject)));
    }
    // At 1/60 s a frame, a culler with slot 10 and factor 1 needs 10 frames (about 0.167 s) after
    // a check to pass its 0.16 s interval; 9 frames give only 0.15 s.
    void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
            m_Loop.Frame(kFrame);
    }

    int32_t screenWidth = 1125;
    int32_t screenHeight = 2436;
    int32_t orientation = 1;
    // Full width, from 102 to 2304 (102 + 2202) of the 2436 pixels of height, which leaves margins
    // of 102 and 132.
    NuvroEngine::Rect safeArea{0.0f, 102.0f, 1125.0f, 2202.0f};
    bool mobile = true;
    std::map<const ScriptRuntime::Object*, NuvroEngine::Rect> pixelRects;
    std::map<const ScriptRuntime::Object*, Anchors> anchorsOf;
    std::map<const ScriptRuntime::Object*, NuvroEngine::Vector2> sizeDeltas;
    std::map<std::string, float> axes;
    // Starts at 0 in each test, as GoogleTest builds a new fixture object for every one.
    int viewportQueries = 0;
    std::unique_ptr<ScriptRuntime::FakeInternalCalls> m_Fakes;
    // Every error or exception logged during a test fails it.
    std::unique_ptr<LogCapture> m_Log;
    std::vector<ScriptRuntime::Ref<ScriptRuntime::Object>> m_Kept;
};
