// Taps on a side's markers on the code-built battle: the taps the side ignores, the
// quiet refusals and the refusal with the roster text's shake, the heal item mode, the
// battle's use limit, the accepted local use, and the remote side's taps, which only
// need a marker of the side whose ability the figure has.

#include "Game/Battle/ActionManager.h"

#include <gtest/gtest.h>

#include "Game/Abilities/Status/TestStatusEffect.h"
#include "Game/Battle/ActionMarkerTestSupport.h"

namespace
{
using Game::Abilities::RecordingAbilityBar;
using Game::Battle::ActionManager;

class ActionTapsTest : public ActionMarkerTest
{
protected:
    void SetUp() override
    {
        ActionMarkerTest::SetUp();
        SetUpFirstSideMarker(31);
        m_CostText = Made("costText");
        m_FirstRoster->m_CostText = m_CostText->transform();
        m_Sounds->m_Requests.clear();
    }
    void TearDown() override
    {
        ActionManager::SetTapRefusingTest(nullptr);
        ActionManager::SetHealthCostFactorTest(nullptr);
        Game::Battle::BattleManager::SetCurrentSetup(nullptr);
        ActionMarkerTest::TearDown();
    }
    void GoOnline()
    {
        Ref<Game::Battle::BattleSetup> setup = ScriptRuntime::New<Game::Battle::BattleSetup>();
        setup->m_Mode = 2;
        Game::Battle::BattleManager::SetCurrentSetup(setup);
    }
    bool Shaking() { return Tweening::TweenHost::Manager().ActiveCount() > 0; }

    GameObjectRef m_CostText;
};

TEST_F(ActionTapsTest, AReadyMarkerIsUsedWithTheTapSoundAndConsumesItsShare)
{
    m_Manager->OnMarkerTapped(m_Marker);
    EXPECT_EQ((std::vector<std::string>{ActionManager::kTapSound}), PlayedSounds());
    EXPECT_EQ((std::vector<std::string>{"ability 31"}), m_Events->m_Log);
    EXPECT_EQ(102.0f, m_Manager->m_MeterBar->Value());
    EXPECT_EQ((std::vector<std::string>{"GreyOut", "Restore"}), m_Marker->m_Calls) << "the battle pauses for the execution and resumes after it; no refusal";
}

TEST_F(ActionTapsTest, AMarkerNotReadyIsRefusedQuietlyWithoutAShakeOrAnAction)
{
    m_Marker->set_IsReady(false);
    m_Manager->OnMarkerTapped(m_Marker);
    EXPECT_EQ((std::vector<std::string>{ActionManager::kRefusalSound}), PlayedSounds());
    EXPECT_EQ((std::vector<std::string>{"PlayRefusal"}), m_Marker->m_Calls);
    EXPECT_FALSE(Shaking());
    EXPECT_TRUE(m_Events->m_Log.empty());
}

TEST_F(ActionTapsTest, ACostTheFigureCannotPayIsRefusedWithTheRosterTextsShake)
{
    m_Marker->m_HealthCost = 100;
    m_Manager->OnMarkerTapped(m_Marker);
    EXPECT_EQ((std::vector<std::string>{"PlayRefusal"}), m_Marker->m_Calls);
    EXPECT_TRUE(Shaking());
    StepFor(0.075);
    EXPECT_GT(m_CostText->transform()->localScale().x, 1.0f);
    StepFor(0.6);
    EXPECT_FALSE(Shaking()) << "four loops of 0.15 s";
    EXPECT_FLOAT_EQ(1.0f, m_CostText->transform()->localScale().x) << "an even count of yoyo loops ends where it began";
    EXPECT_TRUE(m_Events->m_Log.empty());
}

TEST_F(ActionTapsTest, TheStatusFactorScalesTheCostAndRoundsHalvesToEven)
{
    ActionManager::SetHealthCostFactorTest([](const Game::Abilities::StatusEffect&, float& factor) {
        factor = 0.5f;
        return true;
    });
    m_Manager->m_ActiveStatuses->Add(ScriptRuntime::New<Game::Abilities::TestStatusEffect>());
    const struct
    {
        int32_t cost;
        int32_t scaled;
    } cases[] = {{5, 2}, {7, 4}, {3, 2}, {1, 0}, {200, 100}};
    for (const auto& entry : cases)
    {
        m_Marker->m_HealthCost = entry.cost;
        EXPECT_EQ(entry.scaled, m_Manager->HealthCostOf(m_Marker)) << entry.cost;
    }
    m_Marker->m_HealthCost = 200;
    m_Manager->OnMarkerTapped(m_Marker);
    EXPECT_EQ((std::vector<std::string>{"PlayRefusal"}), m_Marker->m_Calls) << "100 is the figure's whole health";
}

TEST_F(ActionTapsTest, TheConsumptionOfAUsedShareHoldsTapsBackUntilTheBarIsBackInPlace)
{
    const float y = m_Manager->m_MeterBar->transform()->localPosition().y;
    m_Manager->OnMarkerTapped(m_Marker);
    EXPECT_TRUE(m_Manager->IsConsuming());
    EXPECT_EQ(102.0f, m_Manager->m_MeterBar->transform()->localPosition().x) << "moved right by the used share";
    m_Battle->Resume();
    StepFor(0.5);
    m_Manager->OnMarkerTapped(m_Marker);
    EXPECT_EQ((std::vector<std::string>{"ability 31"}), m_Events->m_Log) << "a tap while consuming is ignored";
    StepFor(0.8);
    EXPECT_FALSE(m_Manager->IsConsuming());
    EXPECT_EQ((NuvroEngine::Vector3{0.0f, y, 0.0f}), m_Manager->m_MeterBar->transform()->localPosition());
    EXPECT_EQ(1, static_cast<int32_t>(NuvroEngine::Object::FindObjectsOfType<Sprite2DToolkit::ProgressBarComponent>()->Length())) << "the copy is gone";
}

TEST_F(ActionTapsTest, TheBattlesUseLimitRefusesTheThirdTapQuietly)
{
    m_Ability->m_BattleUseLimit = 2;
    Ref<Game::Figures::FigureStats> record = m_Battle->m_FirstFigure->Stats();
    for (int32_t use = 0; use < 2; ++use)
    {
        ASSERT_LT(m_Battle->GetUseCount(record, m_Ability), 2);
        m_Manager->OnMarkerTapped(m_Marker);
        m_Battle->Resume();
        // The used share's consumption plays before the side takes taps again.
        StepFor(1.3);
        m_Marker->m_Calls.clear();
    }
    m_Manager->OnMarkerTapped(m_Marker);
    EXPECT_EQ((std::vector<std::string>{"ability 31", "ability 31"}), m_Events->m_Log);
    EXPECT_EQ((std::vector<std::string>{"PlayRefusal"}), m_Marker->m_Calls);
    EXPECT_FALSE(Shaking());
}

TEST_F(ActionTapsTest, AnArmedHealButtonIsOnlyDisarmedByTheFirstFiguresTap)
{
    m_HealItemButton->ChangeStock(1);
    m_HealItemButton->Tap();
    ASSERT_TRUE(m_HealItemButton->IsArmed());
    m_Manager->Enable();
    m_Manager->OnMarkerTapped(m_Marker);
    EXPECT_FALSE(m_HealItemButton->IsArmed());
    EXPECT_TRUE(m_Events->m_Log.empty());
}

TEST_F(ActionTapsTest, ADisabledSideRefusesWithTheRefusingStatusAndOtherwiseIgnores)
{
    m_Manager->Disable(false);
    m_Manager->OnMarkerTapped(m_Marker);
    EXPECT_TRUE(PlayedSounds().empty());
    EXPECT_TRUE(m_Marker->m_Calls.empty());
    ActionManager::SetTapRefusingTest([](const Game::Abilities::StatusEffect&) { return true; });
    m_Manager->m_ActiveStatuses->Add(ScriptRuntime::New<Game::Abilities::TestStatusEffect>());
    m_Manager->OnMarkerTapped(m_Marker);
    EXPECT_EQ((std::vector<std::string>{"PlayRefusal"}), m_Marker->m_Calls);
    EXPECT_TRUE(m_Events->m_Log.empty());
}

TEST_F(ActionTapsTest, ActingSustainingConsumingOrNoInputIgnoreTheTap)
{
    const struct
    {
        const char* gate;
        void (*apply)(ActionManager&, bool);
    } gates[] = {
        {"acting", [](ActionManager& manager, bool on) { manager.set_IsActing(on); }},
        {"sustaining", [](ActionManager& manager, bool on) { manager.m_IsSustaining = on; }},
        {"consuming", [](ActionManager& manager, bool on) { manager.m_IsConsuming = on; }},
        {"input off", [](ActionManager& manager, bool on) { manager.set_InputEnabled(!on); }},
    };
    for (const auto& gate : gates)
    {
        gate.apply(*m_Manager, true);
        m_Manager->OnMarkerTapped(m_Marker);
        gate.apply(*m_Manager, false);
        EXPECT_TRUE(PlayedSounds().empty()) << gate.gate;
        EXPECT_TRUE(m_Marker->m_Calls.empty()) << gate.gate;
        EXPECT_TRUE(m_Events->m_Log.empty()) << gate.gate;
    }
}

TEST_F(ActionTapsTest, TheRemoteSidesTapNeedsItsOwnMarkerAndAnAbilityTheFigureHas)
{
    GoOnline();
    m_Manager->m_IsFirstSide = false;
    m_Marker->set_IsReady(false);
    m_Manager->OnMarkerTapped(m_Marker);
    EXPECT_EQ((std::vector<std::string>{"ability 31"}), m_Events->m_Log) << "readiness is the peer's rule";

    Ref<RecordingAbilityBar> stranger = Made("stranger")->AddComponent<RecordingAbilityBar>();
    stranger->Setup(m_Battle->m_FirstFigure->Stats(), m_Ability);
    m_Manager->OnMarkerTapped(stranger);
    Ref<Game::Abilities::AbilityDefinition> unknown = NuvroEngine::ScriptableObject::CreateInstance<Game::Abilities::AbilityDefinition>();
    m_Marker->Setup(m_Battle->m_FirstFigure->Stats(), unknown);
    m_Manager->OnMarkerTapped(m_Marker);
    EXPECT_EQ(1u, m_Events->m_Log.size()) << "refused and logged";
}

TEST_F(ActionTapsTest, MarkersAreFoundByAbilityAndByIdAndTheReadyOnesListed)
{
    Ref<RecordingAbilityBar> empty = Made("empty")->AddComponent<RecordingAbilityBar>();
    empty->set_IsReady(true);
    m_Manager->m_Markers->Add(empty);
    EXPECT_EQ(m_Marker.Get(), m_Manager->FindMarker(m_Ability).Get());
    EXPECT_EQ(m_Marker.Get(), m_Manager->FindMarkerById(31).Get());
    EXPECT_EQ(nullptr, m_Manager->FindMarkerById(32).Get());
    EXPECT_EQ(1, m_Manager->ReadyMarkers()->Count()) << "a marker without an ability is never ready to use";
}
} // namespace
