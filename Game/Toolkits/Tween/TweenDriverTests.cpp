// The tweens on the real player loop: the driver's Update steps them once a frame on the
// engine's clock, scaled or not, and the host makes one driver that survives.

#include "Game/Toolkits/Tween/TweenDriver.h"

#include "Game/Toolkits/Tween/TweenHost.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "ScriptApi/CoreModule/TimeAndSystemInfo.h"

namespace
{
class TweenDriverTest : public ScriptLoopTest
{
protected:
    void TearDown() override
    {
        Tweening::TweenHost::Reset();
        ScriptLoopTest::TearDown();
    }
    std::shared_ptr<Tween::Tweener<float>> Timer(float* value, bool unscaled)
    {
        auto tween = Tweening::TweenHost::Manager().To<float>([value] { return *value; },
                                                              [value](float v) { *value = v; }, 100.0f, 100.0f);
        tween->SetEase(Tween::Ease::kLinear).SetUnscaled(unscaled);
        return tween;
    }
};

TEST_F(TweenDriverTest, EachFrameStepsTheTweensByTheFramesTime)
{
    AddScript<Tweening::TweenDriver>("driver");
    float scaled = 0, unscaled = 0;
    Timer(&scaled, false);
    Timer(&unscaled, true);
    float scaledTime = 0, unscaledTime = 0;
    for (int frame = 0; frame < 4; ++frame)
    {
        m_Loop.Frame(0.125);
        scaledTime += NuvroEngine::Time::deltaTime();
        unscaledTime += NuvroEngine::Time::unscaledDeltaTime();
    }
    NuvroEngine::Time::set_timeScale(0);
    for (int frame = 0; frame < 2; ++frame)
    {
        m_Loop.Frame(0.125);
        unscaledTime += NuvroEngine::Time::unscaledDeltaTime();
    }
    NuvroEngine::Time::set_timeScale(1);
    EXPECT_GT(scaledTime, 0.0f);
    EXPECT_NEAR(scaled, scaledTime, 1e-4f);
    EXPECT_NEAR(unscaled, unscaledTime, 1e-4f);
    EXPECT_GT(unscaled, scaled);
}

TEST_F(TweenDriverTest, TheHostMakesOneDriver)
{
    Tweening::TweenHost::EnsureDriver();
    Tweening::TweenHost::EnsureDriver();
    float value = 0;
    Timer(&value, false);
    m_Loop.Frame(0.125);
    m_Loop.Frame(0.125);
    float once = NuvroEngine::Time::deltaTime();
    m_Loop.Frame(0.125);
    EXPECT_GT(once, 0.0f);
    float before = value;
    m_Loop.Frame(0.125);
    // One driver: the value grows by one frame's time per frame, not two.
    EXPECT_NEAR(value - before, NuvroEngine::Time::deltaTime(), 1e-4f);
}
}
