// A local battle's drops over a seeded timeline of inputs on the engine's clock: a token
// pops out for each side, the player taps the own one, which flies to the roster and
// becomes a capsule; the player stops the roulette and opens the capsule, whose settled
// type is one the settings weigh and whose reward lands on the player's figure; the
// computer's token collects itself and its drop lands on the computer's figure.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Game/Battle/Drops/DropCollectedEvent.h"
#include "Game/Battle/Drops/DropsTestSupport.h"
#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"

namespace
{
using Game::Battle::DropCapsule;
using Game::Battle::DropToken;
using ScriptRuntime::Ref;

std::vector<int32_t> s_FlowCollectedTypes;
void HeardFlowDrop(Ref<Game::Battle::DropCollectedEvent> message)
{
    s_FlowCollectedTypes.push_back(message->type);
}

class DropFlowTest : public DropsTest
{
protected:
    enum class Input
    {
        kSpawnPlayerToken,
        kSpawnComputerToken,
        kTapToken,
        kTapCapsule,
    };
    struct Step_
    {
        int frame;
        Input input;
    };

    void SetUp() override
    {
        DropsTest::SetUp();
        s_FlowCollectedTypes.clear();
        AddWeight(0, 10);
        AddWeight(2, 30);
        AddWeight(5, 500);
        m_Settings->minimumAmount = 25;
        m_Settings->healFraction = 0.2f;
        AddPooled<DropToken>("DropToken", 2, [](const Ref<DropToken>& token) { token->touchBehaviour = token->gameObject()->AddComponent<Game::Core::TapInput>(); });
        AddPooled<DropCapsule>("DropCapsule", 1);
        m_FirstActions->m_MeterBar = m_FirstActions->gameObject()->AddComponent<Sprite2DToolkit::ProgressBarComponent>();
        m_FirstActions->m_MaxMeter = 100.0f;
        Game::Core::TypeKeyedRegistry::Instance()->TryGet<Game::Battle::DropCollectedEvent>(Game::Core::GameAction<Game::Battle::DropCollectedEvent>(&HeardFlowDrop));
    }
    void TearDown() override
    {
        Game::Core::TypeKeyedRegistry::Instance()->TryRemove<Game::Battle::DropCollectedEvent>(Game::Core::GameAction<Game::Battle::DropCollectedEvent>(&HeardFlowDrop));
        DropsTest::TearDown();
    }

    // Plays the inputs at their frames; the rewards made on the way are kept by figure.
    void Run(const std::vector<Step_>& inputs, int frames)
    {
        for (int frame = 0; frame < frames; ++frame)
        {
            for (const Step_& input : inputs)
                if (input.frame == frame)
                    Apply(input.input);
            for (const Ref<Game::Battle::DropReward>& reward : Live<Game::Battle::DropReward>())
                if (std::find(m_Rewards.begin(), m_Rewards.end(), reward) == m_Rewards.end())
                    m_Rewards.push_back(reward);
            const float before = m_FirstActions->MeterFraction();
            Step(1.0 / 60.0);
            m_LargestMeterRise = std::max(m_LargestMeterRise, m_FirstActions->MeterFraction() - before);
        }
    }
    void Apply(Input input)
    {
        Ref<Game::Battle::TokenSpawner> spawner = Game::Battle::TokenSpawner::Instance();
        switch (input)
        {
        case Input::kSpawnPlayerToken: m_PlayerToken = spawner->SpawnDropToken(true, -1, 0.0f, 0.0f)->GetComponent<DropToken>(); break;
        case Input::kSpawnComputerToken: m_ComputerToken = spawner->SpawnDropToken(false, 1, 0.0f, 0.0f)->GetComponent<DropToken>(); break;
        case Input::kTapToken: m_PlayerToken->touchBehaviour->RaiseTapped(); break;
        case Input::kTapCapsule:
            for (const Ref<DropCapsule>& capsule : Live<DropCapsule>())
            {
                m_Capsule = capsule;
                capsule->Tap();
            }
            break;
        }
    }

    Ref<DropToken> m_PlayerToken;
    Ref<DropToken> m_ComputerToken;
    Ref<DropCapsule> m_Capsule;
    std::vector<Ref<Game::Battle::DropReward>> m_Rewards;
    float m_LargestMeterRise = 0.0f;
};

TEST_F(DropFlowTest, ATokenBecomesACapsuleWhoseDropLandsOnThePlayersFigure)
{
    for (int32_t seed : {3, 11, 29})
    {
        NuvroEngine::Random::InitState(seed);
        m_Rewards.clear();
        s_FlowCollectedTypes.clear();
        m_Missions.calls.clear();
        const Ref<Game::Figures::FigureStats> record = m_Battle->m_FirstFigure->Stats();
        record->CurrentHealth = 1;
        m_FirstActions->SetMeterFraction(0.0f);
        m_LargestMeterRise = 0.0f;
        // The token flies in under a second and a half; the roulette runs while the
        // player waits, the stop and the opening come half a second apart.
        Run({{0, Input::kSpawnPlayerToken}, {0, Input::kSpawnComputerToken}, {20, Input::kTapToken}, {150, Input::kTapCapsule}, {180, Input::kTapCapsule}}, 400);

        ASSERT_NE(nullptr, m_Capsule.Get()) << seed;
        EXPECT_TRUE(m_Capsule->IsCollected()) << seed;
        ASSERT_EQ(1u, s_FlowCollectedTypes.size()) << seed;
        const int32_t type = s_FlowCollectedTypes[0];
        EXPECT_TRUE(type == 0 || type == 2) << "the settings weigh " << type << " not, or the player has no accessory";
        std::vector<std::string> progress;
        for (const std::string& call : m_Missions.calls)
            if (call.rfind("progress", 0) == 0)
                progress.push_back(call);
        EXPECT_EQ(std::vector<std::string>{"progress " + std::string(DropCapsule::kDropMissionKey) + " 1"}, progress);

        int32_t playerRewards = 0;
        int32_t computerRewards = 0;
        for (const Ref<Game::Battle::DropReward>& reward : m_Rewards)
        {
            if (reward->figure.Get() == m_Battle->m_FirstFigure.Get())
            {
                ++playerRewards;
                EXPECT_EQ(type, reward->type);
            }
            else if (reward->figure.Get() == m_Battle->m_SecondFigure.Get())
                ++computerRewards;
        }
        EXPECT_EQ(1, playerRewards) << seed;
        EXPECT_EQ(1, computerRewards) << "the computer's token collected itself, seed " << seed;
        const int32_t heal = std::max(25, static_cast<int32_t>(std::floor(0.2f * static_cast<float>(record->MaxHealth()))));
        EXPECT_EQ(type == 0 ? std::min(record->MaxHealth(), 1 + heal) : 1, record->CurrentHealth) << seed;
        // The meter's own fill moves it a little each frame; the drop raises it by 0.3 at once.
        EXPECT_EQ(type == 2, m_LargestMeterRise > 0.29f) << seed;
        EXPECT_TRUE(Live<DropCapsule>().empty()) << "the opened capsule is released";
        EXPECT_TRUE(Live<Game::Battle::DropReward>().empty());
        m_Capsule = nullptr;
        StepFor(6.0);
    }
}
} // namespace
