// The ad break: offline it fades out and in and still asks for the ad; with an ad ready it
// waits before the request; without one it logs and still asks.

#include "Game/Abilities/Shared/AdBreak.h"

#include <gtest/gtest.h>

#include <memory>

#include "Game/Core/Services/RecordingAdLoader.h"
#include "Game/Toolkits/Tween/TweenHost.h"
#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "ScriptApi/CoreModule/FakeEngineObjects.h"
#include "ScriptApi/CoreModule/TimeAndSystemInfo.h"

namespace
{
using Game::Abilities::AdBreak;
using ScriptRuntime::Ref;

// Seconds per simulated frame: a fade of 0.25 seconds spans five frames, the wait of 3 seconds
// sixty.
constexpr double kAdBreakFrame = 0.05;

// Runs the break as a coroutine of its own behaviour.
class AdBreakRunner : public NuvroEngine::NovaBehaviour
{
public:
    void Begin() { StartCoroutine(Run()); }
    ScriptRuntime::IEnumerator Run()
    {
        // Yielding the inner routine holds this one until the break has run to its end, so m_Done
        // marks completion and not just the start.
        co_yield m_Break->Run();
        m_Done = true;
    }
    Ref<AdBreak> m_Break;
    bool m_Done;
};
} // namespace

NUVRO_SCRIPT_CLASS(AdBreakRunner, NuvroEngine::NovaBehaviour, "ScriptLoop.Tests.dll", "Game.Abilities.Tests", "AdBreakRunner")
{
    c.Field("break", &AdBreakRunner::m_Break);
}

namespace
{
class AdBreakTest : public ScriptLoopTest
{
protected:
    void SetUp() override
    {
        // The images are listed before the base SetUp so that they are in place when it runs.
        m_MoreImages.push_back("Game.Core.dll");
        m_MoreImages.push_back("Game.Toolkits.dll");
        m_MoreImages.push_back("Game.Abilities.dll");
        ScriptLoopTest::SetUp();
        Tweening::TweenHost::Reset();
        Game::Core::AdsManager::ResetStatics();
        m_Fakes = std::make_unique<ScriptRuntime::FakeInternalCalls>();
        // The lambda reads the field at each call, so a test changes the connection by assigning
        // m_Reachability.
        m_Fakes->Add<int32_t()>("NuvroEngine.Application::get_internetReachability()", [this] { return m_Reachability; });
        m_Ads = AddSceneScript<Game::Core::AdsManager>("ads");
        m_Runner = AddSceneScript<AdBreakRunner>("adBreak");
        m_Runner->m_Break = m_Runner->gameObject()->AddComponent<AdBreak>();
        m_Element = NuvroEngine::NewFakeEngineObject<NuvroEngine::UI::Graphic>();
        m_Element->set_color(NuvroEngine::Color{1, 1, 1, 1});
        m_Runner->m_Break->m_FadedElement = m_Element;
        Step();
    }
    void TearDown() override
    {
        // References to script objects are dropped before the base TearDown, while the fake calls
        // outlast it.
        m_Runner = nullptr;
        m_Ads = nullptr;
        m_Element = nullptr;
        Tweening::TweenHost::Reset();
        Game::Core::AdsManager::ResetStatics();
        ScriptLoopTest::TearDown();
        m_Fakes.reset();
    }
    void Step()
    {
        // The tween host is stepped by hand after the loop, once per frame, so fades advance
        // together with the loop's time.
        m_Loop.Frame(kAdBreakFrame);
        Tweening::TweenHost::Step();
        Tweening::TweenHost::LateStep();
    }
    // Seconds from the start of the break to the show request; -1 past the frame budget.
    float RunBreak(float* lowestAlpha)
    {
        const float start = NuvroEngine::Time::time();
        m_Runner->Begin();
        *lowestAlpha = 1.0f;
        // 400 frames of 0.05 seconds allow 20 seconds, well above the longest expected break of
        // 3.5. The loop ends at the first recorded request.
        for (int frame = 0; frame < 400 && m_Loader.m_ShowTimes.empty(); ++frame)
        {
            Step();
            *lowestAlpha = std::min(*lowestAlpha, m_Element->color().a);
        }
        return m_Loader.m_ShowTimes.empty() ? -1.0f : m_Loader.m_ShowTimes[0] - start;
    }

    std::unique_ptr<ScriptRuntime::FakeInternalCalls> m_Fakes;
    Game::Core::RecordingAdLoader m_Loader;
    Ref<Game::Core::AdsManager> m_Ads;
    Ref<AdBreakRunner> m_Runner;
    Ref<NuvroEngine::UI::Graphic> m_Element;
    int32_t m_Reachability = 2;
};

TEST_F(AdBreakTest, EachBranchFadesOutAndInThenAsksForTheAd)
{
    struct Case
    {
        const char* name;
        int32_t reachability;
        bool ready;
        float seconds;
        const char* logged;
    };
    // Two fades of 0.25 seconds give 0.5, and the default wait of 3 seconds makes it 3.5. The
    // offline row keeps an ad ready to show that a missing connection alone skips the wait.
    const Case cases[] = {
        {"offline", 0, true, 0.5f, AdBreak::kOfflineText},
        {"no ad ready", 2, false, 0.5f, AdBreak::kNotReadyText},
        {"an ad ready", 1, true, 3.5f, AdBreak::kWaitedText},
    };
    for (const Case& c : cases)
    {
        m_Reachability = c.reachability;
        m_Loader.m_AdReady = c.ready;
        // A time left from the previous case would end RunBreak's loop before its first frame.
        m_Loader.m_ShowTimes.clear();
        LogCapture capture;
        float lowest = 1.0f;
        // The tolerance covers two frames of 0.05 seconds plus rounding; the -1 of a break that
        // never asks falls outside it in each row.
        EXPECT_NEAR(c.seconds, RunBreak(&lowest), 0.11f) << c.name;
        // The lowest alpha is tracked over the whole run because the element is opaque again when
        // the request comes.
        EXPECT_EQ(0.0f, lowest) << c.name << ": faded out";
        EXPECT_EQ(1.0f, m_Element->color().a) << c.name << ": and back in";
        EXPECT_TRUE(capture.Contains(c.logged)) << c.name;
        // The request is the break's last act, so one more frame lets the runner resume past its
        // yield and set m_Done.
        Step();
        EXPECT_TRUE(m_Runner->m_Done) << c.name;
        EXPECT_EQ(1u, m_Loader.m_ShowTimes.size()) << c.name;
        // Cleared so that the next case cannot pass on this one's result.
        m_Runner->m_Done = false;
    }
}

TEST_F(AdBreakTest, TheWaitIsLoggedWithItsSeconds)
{
    m_Loader.m_AdReady = true;
    LogCapture capture;
    float lowest = 1.0f;
    RunBreak(&lowest);
    // The wait of 3.0f is expected as "3", without decimals.
    EXPECT_TRUE(capture.Contains("AdBreak: waiting 3 seconds before the ad"));
}
} // namespace
