// The colour block, the colour and float tweens and the runner that drives them.

#include "ScriptApi/UI/ColorTween.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/ScriptRuntime/ScriptMetadata.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/CoreModule/FakeEngineObjects.h"
#include "ScriptApi/CoreModule/SerializationAttributes.h"
#include "ScriptApi/UI/ColorBlock.h"
#include "ScriptApi/UI/FakeUIHost.h"
#include "ScriptApi/UI/TweenRunner.h"

namespace UIColorTweenTests
{
// Keeps the values it is handed in order of arrival, so a test can check both how many deliveries
// a tween made and what each one was.
class Receiver : public ScriptRuntime::Object
{
public:
    void TakeColor(NuvroEngine::Color value) { colors.push_back(value); }
    void TakeFloat(float value) { floats.push_back(value); }
    std::vector<NuvroEngine::Color> colors;
    std::vector<float> floats;
};
} // namespace UIColorTweenTests

// The tests create the receiver through the script runtime, and this registers the class and the
// two methods that the tween callbacks are bound to.
NUVRO_SCRIPT_CLASS(UIColorTweenTests::Receiver, ScriptRuntime::Object, "Tests.dll", "Tests", "UITweenReceiver")
{
    c.Method("TakeColor", &UIColorTweenTests::Receiver::TakeColor);
    c.Method("TakeFloat", &UIColorTweenTests::Receiver::TakeFloat);
}

namespace
{
using NuvroEngine::Color;
using NuvroEngine::UI::ColorBlock;
using NuvroEngine::UI::ColorTween;
using NuvroEngine::UI::ColorTweenMode;
using NuvroEngine::UI::FakeUIHost;
using NuvroEngine::UI::FloatTween;
using NuvroEngine::UI::TweenRunner;
using ScriptRuntime::Ref;
using UIColorTweenTests::Receiver;

class UIColorTweenTest : public ::testing::Test
{
protected:
    // The domain comes up first because the receiver is a script object and is allocated in it.
    void SetUp() override
    {
        ScriptRuntime::InitializeDomain("UI tween tests");
        m_Host = std::make_unique<FakeUIHost>();
        m_Receiver = ScriptRuntime::New<Receiver>();
    }
    void TearDown() override
    {
        // Teardown runs in the opposite direction: the receiver reference is dropped and the host
        // destroyed while the domain still exists, and the runtime shuts down last.
        m_Receiver = nullptr;
        m_Host.reset();
        ScriptRuntime::Shutdown();
    }

    // Start and target differ in red, blue and alpha, so a mode that leaves a channel alone shows
    // up in the result. Halfway through, a full tween gives 0.5, 0, 0.5 and alpha 0.75. The
    // callback is bound to the shared receiver, so deliveries of several tweens land in one list.
    ColorTween RedToBlue(ColorTweenMode mode)
    {
        ColorTween tween{};
        tween.m_StartColor = Color{1, 0, 0, 0.5f};
        tween.m_TargetColor = Color{0, 0, 1, 1};
        tween.m_TweenMode = mode;
        tween.m_Duration = 1.0f;
        tween.AddOnChangedCallback(NuvroEngine::Events::NuvroAction<Color>(m_Receiver, &Receiver::TakeColor));
        return tween;
    }
    // With a range of 0 to 10 the delivered value is ten times the fraction of the way, which
    // makes the expected numbers easy to read: a quarter of the way is 2.5.
    FloatTween ZeroToTen(float duration, bool ignoreTimeScale)
    {
        FloatTween tween{};
        tween.m_StartValue = 0;
        tween.m_TargetValue = 10;
        tween.m_Duration = duration;
        tween.m_IgnoreTimeScale = ignoreTimeScale;
        tween.AddOnChangedCallback(NuvroEngine::Events::NuvroAction<float>(m_Receiver, &Receiver::TakeFloat));
        return tween;
    }

    std::unique_ptr<FakeUIHost> m_Host;
    Ref<Receiver> m_Receiver;
};

// Compares channel by channel within the few float steps that EXPECT_FLOAT_EQ allows, because
// interpolated values may be rounded. The text names the table row or step in a failure.
void ExpectColor(Color expected, Color actual, const std::string& what)
{
    EXPECT_FLOAT_EQ(expected.r, actual.r) << what;
    EXPECT_FLOAT_EQ(expected.g, actual.g) << what;
    EXPECT_FLOAT_EQ(expected.b, actual.b) << what;
    EXPECT_FLOAT_EQ(expected.a, actual.a) << what;
}

TEST_F(UIColorTweenTest, TheDefaultBlockIsMadeOfByteColours)
{
    const ColorBlock block = ColorBlock::defaultColorBlock();
    EXPECT_EQ(1.0f, block.normalColor().r);
    // The expected decimals are bytes divided by 255: 245 gives 0.9607843, 200 gives 0.78431374
    // and 128 gives 0.5019608. They are compared exactly, so a block built from rounded decimals
    // such as 0.96 would fail.
    EXPECT_EQ(0.9607843f, block.highlightedColor().g);
    EXPECT_EQ(1.0f, block.highlightedColor().a);
    EXPECT_EQ(0.78431374f, block.pressedColor().b);
    EXPECT_EQ(0.78431374f, block.disabledColor().r);
    EXPECT_EQ(0.5019608f, block.disabledColor().a);
    EXPECT_EQ(1.0f, block.colorMultiplier());
    EXPECT_EQ(0.1f, block.fadeDuration());

    ColorBlock other = ColorBlock::defaultColorBlock();
    EXPECT_TRUE(ColorBlock::op_Equality(block, other));
    // This is the next float above 0.1, so the smallest possible change of the fade duration
    // already makes two blocks unequal.
    other.set_fadeDuration(0.10000001f);
    EXPECT_TRUE(ColorBlock::op_Inequality(block, other));
    // Copying the block back undoes the changed fade duration, leaving the multiplier as the one
    // difference under test. It too moves by a single float step and must be noticed.
    other = block;
    other.set_colorMultiplier(1.0000001f);
    EXPECT_FALSE(block.Equals(other));
    // The colours compare under the engine's approximate colour equality.
    other = block;
    // A shift of 1e-6 just below 1 spans more than a dozen float steps, so an exact comparison
    // would tell the colours apart.
    other.m_NormalColor.r -= 1e-6f;
    EXPECT_TRUE(block.Equals(other));

    // The cast gives the null an object pointer type, so the overload that takes a boxed object is
    // the one under test; null compares unequal.
    EXPECT_FALSE(block.Equals(static_cast<ScriptRuntime::Object*>(nullptr)));
    // The boxed copy still carries the 1e-6 shift in its normal colour, so this also shows that
    // the boxed comparison has the same tolerance as the typed one.
    Ref<ScriptRuntime::Object> boxed(ScriptRuntime::Box(ScriptRuntime::ClassOf<ColorBlock>(), &other));
    EXPECT_TRUE(block.Equals(boxed.Get()));
    Color colour = Color::white();
    // A boxed value of another type has to be turned down by its class before its contents are
    // read as a block.
    Ref<ScriptRuntime::Object> boxedColour(ScriptRuntime::Box(ScriptRuntime::ClassOf<Color>(), &colour));
    EXPECT_FALSE(block.Equals(boxedColour.Get()));
}

TEST_F(UIColorTweenTest, TheBlockFieldsAlsoReadTheirFormerNames)
{
    // The lists are compared as vectors, so the order of the former names counts as well as their
    // presence. The multiplier row expects none at all.
    const struct
    {
        const char* field;
        std::vector<std::string> formerNames;
    } cases[] = {
        {"m_NormalColor", {"normalColor"}},
        {"m_HighlightedColor", {"highlightedColor", "m_SelectedColor"}},
        {"m_PressedColor", {"pressedColor"}},
        {"m_DisabledColor", {"disabledColor"}},
        {"m_ColorMultiplier", {}},
        {"m_FadeDuration", {"fadeDuration"}},
    };
    for (const auto& c : cases)
    {
        const ScriptRuntime::Field* field = ScriptRuntime::FindField(ScriptRuntime::ClassOf<ColorBlock>(), c.field);
        // A fatal check, because the attributes are read through this pointer on the next lines.
        ASSERT_NE(nullptr, field) << c.field;
        std::vector<std::string> names;
        for (const Ref<ScriptRuntime::Object>& attribute :
             ScriptRuntime::GetFieldCustomAttributes(field, ScriptRuntime::ClassOf<NuvroEngine::Serialization::FormerlySerializedAsAttribute>()))
            names.push_back(static_cast<NuvroEngine::Serialization::FormerlySerializedAsAttribute*>(attribute.Get())->oldName()->ToUtf8());
        EXPECT_EQ(c.formerNames, names) << c.field;
    }
}

TEST_F(UIColorTweenTest, TweenModesKeepTheStartsOtherChannels)
{
    // The percentage is clamped to the range 0 to 1 before blending, so 1.5 gives the target and
    // -1 the start. RGB keeps the start's alpha of 0.5 even at the end, and Alpha keeps the
    // start's red.
    const struct
    {
        ColorTweenMode mode;
        float percentage;
        Color delivered;
    } cases[] = {
        {ColorTweenMode::RGB, 0.5f, {0.5f, 0, 0.5f, 0.5f}},
        {ColorTweenMode::Alpha, 0.5f, {1, 0, 0, 0.75f}},
        {ColorTweenMode::All, 0.5f, {0.5f, 0, 0.5f, 0.75f}},
        {ColorTweenMode::All, 1.5f, {0, 0, 1, 1}},
        {ColorTweenMode::All, -1.0f, {1, 0, 0, 0.5f}},
        {ColorTweenMode::RGB, 1.5f, {0, 0, 1, 0.5f}},
    };
    for (const auto& c : cases)
    {
        m_Receiver->colors.clear();
        // The callback runs inside TweenValue, so the colour is already in the list on the next
        // line, with no host frame needed.
        RedToBlue(c.mode).TweenValue(c.percentage);
        ASSERT_EQ(1u, m_Receiver->colors.size());
        ExpectColor(c.delivered, m_Receiver->colors[0], std::to_string(static_cast<int>(c.mode)) + " at " + std::to_string(c.percentage));
    }

    FloatTween numbers = ZeroToTen(1.0f, false);
    // A quarter of the way gives 2.5; 2 and -2 are clamped to 1 and 0 and give 10 and 0.
    numbers.TweenValue(0.25f);
    numbers.TweenValue(2.0f);
    numbers.TweenValue(-2.0f);
    EXPECT_EQ((std::vector<float>{2.5f, 10.0f, 0.0f}), m_Receiver->floats);

    // Without a callback a tween is not valid and delivers nothing.
    ColorTween silent{};
    EXPECT_FALSE(silent.ValidTarget());
    silent.TweenValue(0.5f);
    FloatTween silentFloat{};
    EXPECT_FALSE(silentFloat.ValidTarget());
    silentFloat.TweenValue(0.5f);
    // The one colour is left from the last table row and the three floats from the numeric tween
    // above, so the silent tweens added nothing.
    EXPECT_EQ(1u, m_Receiver->colors.size());
    EXPECT_EQ(3u, m_Receiver->floats.size());
}

TEST_F(UIColorTweenTest, TheRunnerAdvancesByScaledOrUnscaledTimeAndEndsAtOne)
{
    // A run delivers once inside StartTween and then once a step. With 0.125 s frames over 0.375 s
    // the fractions are 1/3, 2/3 and 1, and the closing delivery repeats 1. A duration of zero or
    // less skips straight to that closing delivery.
    const struct
    {
        const char* what;
        float duration;
        bool ignoreTimeScale;
        std::vector<float> delivered;
    } cases[] = {
        // Scaled frames of 0.125 s over 0.375 s, then the step that finds it covered gives 1.
        {"scaled", 0.375f, false, {10.0f / 3.0f, 20.0f / 3.0f, 10.0f, 10.0f}},
        // Unscaled frames of 0.25 s over 0.5 s.
        {"unscaled", 0.5f, true, {5.0f, 10.0f, 10.0f}},
        {"zero duration", 0.0f, false, {10.0f}},
        {"negative duration", -1.0f, false, {10.0f}},
    };
    for (const auto& c : cases)
    {
        m_Receiver->floats.clear();
        TweenRunner<FloatTween> runner;
        // Each row has a runner and a behaviour of its own, so no tween held from the row before
        // can be stopped by this start.
        runner.Init(m_Host->NewBehaviour());
        runner.StartTween(ZeroToTen(c.duration, c.ignoreTimeScale));
        // The cap of ten frames turns a tween that never ends into a failed check instead of a
        // hang; the longest row needs three steps after its start.
        for (int frame = 0; frame < 10 && m_Host->RunningCoroutineCount() > 0; ++frame)
            m_Host->StepCoroutines();
        EXPECT_EQ(0, m_Host->RunningCoroutineCount()) << c.what;
        // The sizes must match before the loop below indexes both lists.
        ASSERT_EQ(c.delivered.size(), m_Receiver->floats.size()) << c.what;
        for (size_t i = 0; i < c.delivered.size(); ++i)
            EXPECT_FLOAT_EQ(c.delivered[i], m_Receiver->floats[i]) << c.what << " step " << i;
    }
}

TEST_F(UIColorTweenTest, AnInactiveHostJumpsToTheEndAndAnInvalidTargetIsNeverCalled)
{
    Ref<NuvroEngine::NovaBehaviour> host = m_Host->NewBehaviour();
    // On an inactive host the runner starts no coroutine and delivers the final value from within
    // StartTween.
    m_Host->SetActive(host.Get(), false);
    TweenRunner<FloatTween> runner;
    runner.Init(host);
    runner.StartTween(ZeroToTen(1.0f, false));
    EXPECT_EQ((std::vector<float>{10.0f}), m_Receiver->floats);
    EXPECT_EQ(0, m_Host->StartedCoroutineCount());

    m_Host->SetActive(host.Get(), true);
    FloatTween invalid{};
    // The duration is set so that the early end can be put down to the absent callback and not to
    // a zero duration.
    invalid.m_Duration = 1.0f;
    runner.StartTween(invalid);
    // The coroutine is started but finishes in its first run, which is why one is counted as
    // started and none as running. The float count stays at the one from the inactive start.
    EXPECT_EQ(1, m_Host->StartedCoroutineCount());
    EXPECT_EQ(0, m_Host->RunningCoroutineCount());
    EXPECT_EQ(1u, m_Receiver->floats.size());
}

TEST_F(UIColorTweenTest, ASecondTweenStopsTheFirstShortOfItsEnd)
{
    TweenRunner<ColorTween> runner;
    runner.Init(m_Host->NewBehaviour());
    runner.StartTween(RedToBlue(ColorTweenMode::All));
    m_Host->StepCoroutines();
    // One colour came from StartTween itself and one from the step, at 0.125 and 0.25 of the way.
    ASSERT_EQ(2u, m_Receiver->colors.size());

    ColorTween second = RedToBlue(ColorTweenMode::All);
    // Start and target are the same green, so any progress of the second tween delivers exactly
    // this colour, while the first tween's colours have no green at all.
    second.m_StartColor = Color{0, 1, 0, 1};
    second.m_TargetColor = Color{0, 1, 0, 1};
    runner.StartTween(second);
    EXPECT_EQ(1, m_Host->StoppedCoroutineCount());
    EXPECT_EQ(1, m_Host->RunningCoroutineCount());
    // One second in frames of 0.125 s is covered well within the cap of twenty.
    for (int frame = 0; frame < 20 && m_Host->RunningCoroutineCount() > 0; ++frame)
        m_Host->StepCoroutines();
    // The first tween delivered an eighth and a quarter of its way and never its target.
    for (size_t i = 0; i < 2; ++i)
        EXPECT_LT(m_Receiver->colors[i].b, 0.5f) << i;
    // Index 2 is the first delivery after the second start; a blue or red value from there on
    // would mean the first tween was still running.
    for (size_t i = 2; i < m_Receiver->colors.size(); ++i)
        ExpectColor(Color{0, 1, 0, 1}, m_Receiver->colors[i], "second " + std::to_string(i));
    // The runner still holds the finished tween and hands it to the host to stop.
    runner.StopTween();
    EXPECT_EQ(2, m_Host->StoppedCoroutineCount());
    // The previous call let go of the tween, so a repeated stop finds nothing to hand over and the
    // count stays at 2.
    runner.StopTween();
    EXPECT_EQ(2, m_Host->StoppedCoroutineCount());
}

TEST_F(UIColorTweenTest, AMissingOrDestroyedHostWarnsAndLeavesTheValueAlone)
{
    TweenRunner<FloatTween> runner;
    // Started before Init, the runner has no host at all; it logs and returns without touching the
    // value.
    runner.StartTween(ZeroToTen(1.0f, false));
    Ref<NuvroEngine::NovaBehaviour> host = m_Host->NewBehaviour();
    // The reference to the destroyed behaviour is still not null, so the runner has to ask whether
    // the engine object is alive and cannot rely on a null check of the reference.
    NuvroEngine::DestroyFakeEngineObject(host.Get());
    runner.Init(host);
    runner.StartTween(ZeroToTen(1.0f, false));
    EXPECT_TRUE(m_Receiver->floats.empty());
    ASSERT_EQ(2u, m_Host->log.size());
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test on the log entry.
    EXPECT_EQ(0u, m_Host->log[0].rfind("2: ", 0)) << m_Host->log[0];
    EXPECT_EQ(0, m_Host->StartedCoroutineCount());
}
} // namespace
