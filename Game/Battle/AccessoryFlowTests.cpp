// The first side's accessory over a seeded timeline of presses on the gauge's button, of
// taps and holds, and of charge from drops, on the engine's clock: the charge fills to full,
// a tap then starts the accessory, which drains to its end; a hold raises the long press
// and starts nothing, and a tap starts it only when the gauge is full and idle.

#include "Game/Battle/AccessoryGauge.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Game/Battle/BattleVisualsTestSupport.h"
#include "Game/Figures/TestPlayerDataSources.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace
{
using Game::Battle::AccessoryGauge;

constexpr int32_t kFlowItemId = 3;
constexpr double kFlowFrame = 1.0 / 60.0;

class AccessoryFlowCounter : public ScriptRuntime::Object
{
public:
    void OnLongPress() { ++longPresses; }
    void OnEnded() { ++ended; }
    int longPresses;
    int ended;
};

class AccessoryFlowTest : public BattleVisualsTest
{
protected:
    void SetUp() override
    {
        BattleVisualsTest::SetUp();
        m_Sources = std::make_unique<Game::Figures::TestPlayerDataSources>();
        BuildVisualBattle();
        // Full at 100, capped at 150; idle +10 % every 0.5 s, running -20 % every 0.25 s.
        Ref<Game::Core::AccessoryItem> item = NuvroEngine::ScriptableObject::CreateInstance<Game::Core::AccessoryItem>();
        item->m_MaxCharge = 100;
        item->m_ChargeCap = 150;
        item->m_VisualResourcePath = Text("Accessories/Lantern");
        item->m_PassiveInterval = 0.5f;
        item->m_PassivePercent = 10.0f;
        item->m_DrainInterval = 0.25f;
        item->m_DrainPercent = 20.0f;
        m_Sources->items[kFlowItemId] = item;
        GameObjectRef visual = Made("Lantern");
        visual->SetActive(false);
        visual->AddComponent<Game::Battle::AccessoryVisual>();
        Game::Core::ObjectPool::Instance()->CreatePool(visual, 1);
        m_Tuning->m_LongPressDuration = 0.5f;
        m_Gauge = m_FirstGauge;
        m_Gauge->m_Button = m_Gauge->gameObject()->AddComponent<Sprite2DToolkit::UIItemComponent>();
        m_Gauge->Setup(kFlowItemId, true);
        m_Counter = ScriptRuntime::New<AccessoryFlowCounter>();
        m_Gauge->add_LongPressed(Game::Battle::BattleEvent<>::Handler(m_Counter, &AccessoryFlowCounter::OnLongPress));
        m_Gauge->add_AccessoryEnded(Game::Battle::BattleEvent<>::Handler(m_Counter, &AccessoryFlowCounter::OnEnded));
        m_Battle->m_IsStarted = true;
        m_Battle->RaiseBattleStarted();
    }
    void TearDown() override
    {
        if (m_Gauge != nullptr && m_Gauge->Visual() != nullptr)
            NuvroEngine::Object::DestroyImmediate(m_Gauge->Visual()->gameObject().Get());
        m_Gauge = nullptr;
        m_Counter = nullptr;
        m_Sources.reset();
        BattleVisualsTest::TearDown();
    }

    // One press of the button held for some frames, or one drop's charge.
    struct Input
    {
        int frame;
        int holdFrames;  // 0: a drop's charge instead of a press
        float percent;
    };
    // Plays the inputs frame by frame and checks what each release did; answers the
    // accessory's starts.
    // A hold counts from its press, and the first frame's step with it: one of 35 frames or
    // more passes the long-press time, one of 25 or fewer does not.
    static bool IsLongHold(int frames) { return frames >= 35; }

    int Run(const std::vector<Input>& inputs, int frames)
    {
        int starts = 0;
        int releaseFrame = -1;
        int heldFrames = 0;
        int longPressesAtPress = 0;
        for (int frame = 0; frame < frames; ++frame)
        {
            for (const Input& input : inputs)
            {
                if (input.frame != frame)
                    continue;
                if (input.holdFrames == 0)
                {
                    m_Gauge->AddChargePercent(true, false, input.percent);
                }
                else if (releaseFrame < 0)
                {
                    m_Gauge->m_Button->Item().OnPress.Raise();
                    releaseFrame = frame + input.holdFrames;
                    heldFrames = input.holdFrames;
                    longPressesAtPress = m_Counter->longPresses;
                }
            }
            if (frame == releaseFrame)
            {
                const bool startable = m_Gauge->ChargeFraction() >= 1.0f && !m_Gauge->IsActive();
                const bool wasActive = m_Gauge->IsActive();
                m_Gauge->m_Button->Item().OnRelease.Raise();
                const bool longPress = IsLongHold(heldFrames);
                EXPECT_EQ(longPress ? 1 : 0, m_Counter->longPresses - longPressesAtPress) << "release at frame " << frame;
                EXPECT_EQ(wasActive || (startable && !longPress), m_Gauge->IsActive()) << "release at frame " << frame;
                starts += !wasActive && m_Gauge->IsActive() ? 1 : 0;
                releaseFrame = -1;
            }
            Step(kFlowFrame);
            EXPECT_GE(m_Gauge->Charge(), 0.0f) << "frame " << frame;
            EXPECT_LE(m_Gauge->Charge(), 150.0f) << "frame " << frame;
            EXPECT_EQ(m_Gauge->IsActive(), m_Gauge->Effect()->IsRunning()) << "frame " << frame;
        }
        return starts;
    }

    std::unique_ptr<Game::Figures::TestPlayerDataSources> m_Sources;
    Ref<Game::Battle::RecordingAccessoryGauge> m_Gauge;
    Ref<AccessoryFlowCounter> m_Counter;
};

TEST_F(AccessoryFlowTest, TheChargeFillsATapStartsTheAccessoryAndItDrainsToItsEnd)
{
    // Idle, 100 needs ten passive ticks: five seconds.
    Run({}, 290);
    EXPECT_NEAR(90.0f, m_Gauge->Charge(), 1e-3f);
    EXPECT_EQ(0, Run({{0, 0, 5.0f}, {1, 0, 5.0f}}, 2)) << "drops fill it";
    EXPECT_NEAR(100.0f, m_Gauge->Charge(), 1e-3f);
    // From here the drain alone moves the charge.
    m_Gauge->set_PassiveChargeEnabled(false);
    EXPECT_EQ(1, Run({{0, 6, 0}}, 8)) << "a tap of a tenth of a second";
    EXPECT_TRUE(m_Gauge->Visual()->gameObject()->activeSelf());
    // 20 every quarter second: five steps, the last at 1.25 s after the start.
    Run({}, 70);
    EXPECT_TRUE(m_Gauge->IsActive());
    Run({}, 10);
    EXPECT_FALSE(m_Gauge->IsActive());
    EXPECT_EQ(0.0f, m_Gauge->Charge());
    EXPECT_EQ(1, m_Counter->ended);
}

TEST_F(AccessoryFlowTest, ASeededTimelineOfTapsHoldsAndDropsStartsTheAccessoryOnlyWhenFullAndIdle)
{
    std::mt19937 random(2027);
    std::uniform_int_distribution<int> gap(5, 40);
    std::uniform_int_distribution<int> hold(1, 60);
    std::uniform_int_distribution<int> kind(0, 2);
    std::uniform_real_distribution<float> drop(5.0f, 40.0f);
    std::vector<Input> inputs;
    int holds = 0;
    for (int frame = 0; frame < 3000;)
    {
        frame += gap(random);
        if (kind(random) == 0)
        {
            inputs.push_back({frame, 0, drop(random)});
            continue;
        }
        int frames = hold(random);
        if (frames > 25 && frames < 35)
            frames += 10;
        inputs.push_back({frame, frames, 0.0f});
        holds += IsLongHold(frames) ? 1 : 0;
        frame += frames + 1;
    }
    const int starts = Run(inputs, 3100);
    EXPECT_GT(starts, 2) << "the timeline starts the accessory several times";
    EXPECT_GT(holds, 2) << "and holds past the long press";
    EXPECT_EQ(holds, m_Counter->longPresses) << "one long press a hold";
    Run({}, 600);
    EXPECT_FALSE(m_Gauge->IsActive());
    EXPECT_EQ(starts, m_Counter->ended) << "every start drained to its end";
}
} // namespace

NUVRO_SCRIPT_CLASS(AccessoryFlowCounter, ScriptRuntime::Object, "ScriptLoop.Tests.dll", "Game.Battle.Tests", "AccessoryFlowCounter") {}
