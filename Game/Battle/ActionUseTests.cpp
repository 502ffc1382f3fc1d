// What a use reads of its figure and ability before and while it charges: the battery it
// gives the side's accessory, the record's instant chance and charge factor, the bonus
// kinds of an unlocked ability (an uninterruptible charge, a free use, a charge by
// chance), the charge's sounds and unlock key, the record's interruptions, the white
// flashes of the consumed share's copy, and the value the record's power factor and
// fizzle chance give the use's behaviour.

#include "Game/Battle/ActionManager.h"

#include <cmath>

#include <gtest/gtest.h>

#include "Game/Abilities/AbilityExtra.h"
#include "Game/Battle/AccessoryGauge.h"
#include "Game/Battle/ActionMarkerTestSupport.h"
#include "Game/Battle/TestActionBehaviour.h"
#include "Game/Figures/FigureDefinition.h"
#include "Game/Figures/PlayerData.h"
#include "Game/Items/AccessoryItem.h"

namespace
{
using Game::Battle::ActionManager;

// Each test starts with a marker for ability 41 on the first side and with m_Record pointing at
// that figure's stats, so a test sets a value on the record and sees what the next Use() makes of
// it. The outcome is read from the meter, the gauge or m_Events->m_Log, where "started" stands for
// a charge begun and "ability 41" for the ability carried out.
class ActionUseTest : public ActionMarkerTest
{
protected:
    void SetUp() override
    {
        ActionMarkerTest::SetUp();
        SetUpFirstSideMarker(41);
        m_Record = m_Battle->m_FirstFigure->Stats();
        m_Manager->add_ActionStarted(ActionManager::ManagerEvent::Handler(m_Events, &Game::Battle::RecordingBattleEvents::OnStarted));
        // The side's own fill would refill the meter between the use's steps.
        m_Manager->set_enabled(false);
        Step(0.05);
    }
    void TearDown() override
    {
        // The factory and the two lists are static and outlive the test, so what the power test
        // leaves in them would otherwise reach the next one.
        Game::Battle::ActionBehaviour::InstallFactory(nullptr);
        Game::Battle::TestActionBehaviour::Draws().clear();
        Game::Battle::TestActionBehaviour::Powers().clear();
        NuvroEngine::Object::DestroyImmediate(m_Ability.Get(), true);
        // Only tests that call Unlock() have a definition, and a test that destroyed its own has
        // set the field to null, so nothing is destroyed twice.
        if (m_Definition != nullptr)
            NuvroEngine::Object::DestroyImmediate(m_Definition.Get(), true);
        m_Definition = nullptr;
        m_Record = nullptr;
        ActionMarkerTest::TearDown();
    }
    void Use()
    {
        m_Manager->UseAbility(m_Marker);
    }
    // The ability as the figure's first unlocked entry, with a bonus of the kind.
    void Unlock(int32_t bonusKind, float bonusValue = 1.0f)
    {
        // The entry carries the ability's own id, and an unlocked count of 1 covers just this
        // first entry. A new call replaces m_Definition without destroying the one before, so a
        // test that unlocks more than once has to destroy it in between.
        m_Definition = NuvroEngine::ScriptableObject::CreateInstance<Game::Figures::FigureDefinition>();
        m_Definition->Abilities->Add(ScriptRuntime::New<Game::Figures::FigureAbilityEntry>(m_Ability->Id(), 10));
        m_Record->Definition = m_Definition;
        m_Record->UnlockedAbilityCount = 1;
        SetBonus(bonusKind, bonusValue);
    }
    void SetBonus(int32_t kind, float value)
    {
        // Sets the bonus without touching the unlocked count, which lets a test give a bonus to an
        // ability that is still locked. Each call puts a new extra in place of the last one, so
        // bonuses do not add up.
        m_Ability->m_Extra = ScriptRuntime::New<Game::Abilities::AbilityExtra>();
        m_Ability->m_Extra->Kind = kind;
        m_Ability->m_Extra->Chance = value;
    }
    void Interrupt(bool keepPose)
    {
        // Raises the record's own event, so the interruption reaches the manager only if a use is
        // listening to this record at that moment.
        Ref<Game::Battle::InterruptInfo> info = ScriptRuntime::New<Game::Battle::InterruptInfo>();
        info->interrupted = true;
        info->keepPose = keepPose;
        m_Record->m_Interrupted.Invoke(info);
    }
    // The consumption played out, the battle's pause for the last use over, a full meter
    // and a clear log.
    void AfterUse()
    {
        StepFor(1.5);
        m_Battle->Resume();
        // Cleared after the stepping, so that entries written during those 1.5 seconds are dropped
        // as well.
        m_Events->m_Log.clear();
        // With the manager disabled nothing refills the meter, so it is set by hand for the next
        // use.
        m_Manager->SetMeterFraction(1.0f);
    }
    bool Executed() const
    {
        // Looks for the entry anywhere in the log, so it tells that the ability ran since the last
        // clear, not when or how often.
        return std::find(m_Events->m_Log.begin(), m_Events->m_Log.end(), "ability 41") != m_Events->m_Log.end();
    }

    Ref<Game::Figures::FigureStats> m_Record;
    Ref<Game::Figures::FigureDefinition> m_Definition;
};

TEST_F(ActionUseTest, AUseChargesAnIdleAccessoryByItsPositionAndAtLeastOnePercent)
{
    struct Case
    {
        float position;
        bool active;
        bool setUp;
        float expected;
    };
    // The item's full charge is 200, so 1 % is 2 units; the cap is 300.
    const Case cases[] = {
        {50.0f, false, true, 20.0f},  // 0.2 per point: 10 %
        {2.0f, false, true, 2.0f},    // 0.4 % is raised to 1 %
        {50.0f, true, true, 0.0f},    // a running accessory is not charged by uses
        {50.0f, false, false, 0.0f},  // nor a gauge without an accessory
    };
    Ref<Game::Core::AccessoryItem> item = NuvroEngine::ScriptableObject::CreateInstance<Game::Core::AccessoryItem>();
    item->m_MaxCharge = 200;
    item->m_ChargeCap = 300;
    const auto& gauge = m_Battle->m_FirstGauge;
    gauge->m_Item = item;
    for (const Case& c : cases)
    {
        // Charge adds up from use to use: without this reset the second case would read 22, the 20
        // of the first plus its own 2.
        gauge->m_Charge = 0.0f;
        gauge->set_IsActive(c.active);
        gauge->set_IsSetUp(c.setUp);
        m_Marker->set_Position(c.position);
        Use();
        EXPECT_FLOAT_EQ(c.expected, gauge->Charge()) << "position " << c.position << (c.active ? " active" : "") << (c.setUp ? "" : " not set up");
        EXPECT_EQ(0.0f, m_Battle->m_SecondGauge->Charge()) << "the other side's gauge is not this side's";
        AfterUse();
    }
}

TEST_F(ActionUseTest, TheRecordsGaugeFactorScalesTheChargeAUseGives)
{
    struct Case
    {
        float position;
        float factor;
        float expected;
    };
    // The item's full charge is 200, so 1 % is 2 units.
    const Case cases[] = {
        {50.0f, 1.5f, 30.0f},  // 10 % times 1.5
        {50.0f, 0.5f, 10.0f},
        {2.0f, 0.5f, 1.0f},    // the 1 % floor comes before the factor
        {50.0f, 0.0f, 0.0f},
        {50.0f, -0.5f, 0.0f},  // a factor taken below 0 gives nothing, it takes nothing away
    };
    Ref<Game::Core::AccessoryItem> item = NuvroEngine::ScriptableObject::CreateInstance<Game::Core::AccessoryItem>();
    item->m_MaxCharge = 200;
    item->m_ChargeCap = 300;
    const auto& gauge = m_Battle->m_FirstGauge;
    gauge->m_Item = item;
    gauge->set_IsSetUp(true);
    for (const Case& c : cases)
    {
        // Starts from empty so that the gauge shows this use's share alone. For position 2 and
        // factor 0.5 that is 0.4 % raised to 1 %, then halved to 0.5 % of 200, which is 1 unit.
        // With the factor applied first, 0.2 % would be raised to 1 % and give 2.
        gauge->m_Charge = 0.0f;
        m_Record->GaugeFactor = c.factor;
        m_Marker->set_Position(c.position);
        Use();
        EXPECT_FLOAT_EQ(c.expected, gauge->Charge()) << "position " << c.position << " factor " << c.factor;
        AfterUse();
    }
}

TEST_F(ActionUseTest, TheRecordsPowerFactorScalesTheUsesValueAndItsFizzleChanceTakesItToNothing)
{
    using Game::Battle::TestActionBehaviour;
    // From here on a use runs the test behaviour, which notes the power it is given and the random
    // number it draws.
    Game::Battle::ActionBehaviour::InstallFactory(&TestActionBehaviour::Make);
    m_Ability->set_WaitForBehaviour(false);
    // The plain power equals the position, so 40 is the base of the table: times 1.5 it is 60, and
    // times -1 it is held at 0.
    m_Marker->set_Position(40.0f);
    constexpr int32_t kSeed = 977;
    NuvroEngine::Random::InitState(kSeed);
    // The first two numbers of the seed are taken in advance. Every case starts again from this
    // seed, so its draws come in the same order and can be compared exactly.
    const float first = NuvroEngine::Random::value();
    const float second = NuvroEngine::Random::value();
    struct Case
    {
        const char* name;
        float powerFactor;
        float fizzleChance;
        float power;
        float runDraw;  // the behaviour's first draw shows whether the fizzle drew one before it
    };
    // With a chance of 0 the use draws nothing, and the behaviour gets the first number. With a
    // chance above 0 the fizzle takes the first and leaves the second. A draw equal to the chance
    // still fizzles, while the next smaller float as chance lets the full 60 through.
    const Case cases[] = {
        {"plain", 1.0f, 0.0f, 40.0f, first},
        {"power factor 1.5", 1.5f, 0.0f, 60.0f, first},
        {"power factor below 0", -1.0f, 0.0f, 0.0f, first},
        {"fizzle chance equal to the draw", 1.5f, first, 0.0f, second},
        {"fizzle chance just below the draw", 1.5f, std::nextafter(first, 0.0f), 60.0f, second},
        {"fizzle chance 1", 1.0f, 1.0f, 0.0f, second},
    };
    for (const Case& c : cases)
    {
        TestActionBehaviour::Draws().clear();
        TestActionBehaviour::Powers().clear();
        m_Record->PowerFactor = c.powerFactor;
        m_Record->FizzleChance = c.fizzleChance;
        // Seeded directly before the use, so that no number drawn while the previous case played
        // out can shift the order.
        NuvroEngine::Random::InitState(kSeed);
        Use();
        Step(0.05);
        // Checked with ASSERT because the next line reads element 0, which does not exist if the
        // behaviour never ran.
        ASSERT_EQ(1u, TestActionBehaviour::Powers().size()) << c.name;
        EXPECT_FLOAT_EQ(c.power, TestActionBehaviour::Powers()[0]) << c.name;
        ASSERT_EQ(1u, TestActionBehaviour::Draws().size()) << c.name;
        EXPECT_EQ(c.runDraw, TestActionBehaviour::Draws()[0]) << c.name;
        AfterUse();
    }
}

TEST_F(ActionUseTest, TheGaugeKeepsItsChargeWithinZeroAndItsCapAndMayShowMoreThanFull)
{
    Ref<Game::Core::AccessoryItem> item = NuvroEngine::ScriptableObject::CreateInstance<Game::Core::AccessoryItem>();
    item->m_MaxCharge = 100;
    item->m_ChargeCap = 150;
    Ref<Game::Battle::AccessoryGauge> gauge = m_Battle->m_FirstGauge;
    gauge->m_Item = item;
    EXPECT_EQ(0.0f, gauge->ChargeFraction());
    gauge->AddChargePercent(false, false, 40.0f);
    EXPECT_EQ(0.0f, gauge->Charge()) << "nothing before the gauge is set up";
    gauge->set_IsSetUp(true);
    // This local type hides the fixture's Step function inside the test, which needs no time to
    // pass.
    struct Step
    {
        float percent;
        float charge;
    };
    // The steps build on each other: 40, then 120, which is above the full charge of 100 but under
    // the cap of 150. Another 50 would make 170 and stops at 150, and taking away 200 would make
    // -50 and stops at 0.
    const Step steps[] = {{40.0f, 40.0f}, {80.0f, 120.0f}, {50.0f, 150.0f}, {-200.0f, 0.0f}};
    for (const Step& step : steps)
    {
        // The table marks a removal by its sign, but RemoveChargePercent takes the amount as a
        // positive number.
        if (step.percent >= 0.0f)
            gauge->AddChargePercent(true, true, step.percent);
        else
            gauge->RemoveChargePercent(-step.percent);
        EXPECT_EQ(step.charge, gauge->Charge()) << "after " << step.percent << " %";
    }
    // The last step left the gauge at 0, so this gives 120 units, and 120 of a full 100 reads as
    // 1.2.
    gauge->AddChargePercent(false, false, 120.0f);
    EXPECT_FLOAT_EQ(1.2f, gauge->ChargeFraction()) << "over full below the cap stays there";
}

TEST_F(ActionUseTest, TheRecordsInstantChanceSkipsTheChargeAndItsFactorLengthensIt)
{
    m_Ability->m_CastTime = 0.5f;
    // A chance of 1 makes the outcome certain, so no seed is needed. The half second of cast time
    // set above is what the use has to skip.
    m_Record->InstantChance = 1.0f;
    Use();
    EXPECT_EQ(std::vector<std::string>{"ability 41"}, m_Events->m_Log) << "consumed at once, no charge";
    EXPECT_LT(m_Manager->MeterFraction(), 1.0f);
    EXPECT_TRUE(m_Manager->IsConsuming());

    AfterUse();
    // The instant chance has to go first, or the second use would skip its charge and the factor
    // could not be seen.
    m_Record->InstantChance = 0.0f;
    m_Record->ChargeTimeFactor = 2.0f;
    Use();
    // The charge now lasts 0.5 times 2, so 1 second. At 0.75 the plain half second is over but the
    // charge is not, and 0.35 more brings it to 1.1, past the end.
    StepFor(0.75);
    EXPECT_EQ(std::vector<std::string>{"started"}, m_Events->m_Log) << "twice the half second";
    EXPECT_TRUE(m_Manager->IsActing());
    StepFor(0.35);
    EXPECT_EQ((std::vector<std::string>{"started", "ability 41"}), m_Events->m_Log);
}

TEST_F(ActionUseTest, AFreeUseBonusConsumesNoMeterOnlyWhileTheAbilityIsUnlocked)
{
    // The bonus is there but the ability is not unlocked, so this use has to pay like any other.
    SetBonus(ActionManager::kFreeUseBonus, 1.0f);
    Use();
    EXPECT_TRUE(Executed());
    EXPECT_TRUE(m_Manager->IsConsuming()) << "a locked ability's bonus does nothing";
    AfterUse();
    Unlock(ActionManager::kFreeUseBonus);
    Use();
    EXPECT_TRUE(Executed());
    // AfterUse() filled the meter to exactly 1, so any share taken by the use would show here.
    EXPECT_EQ(1.0f, m_Manager->MeterFraction());
    EXPECT_FALSE(m_Manager->IsConsuming()) << "no consumption animation";
    // The copy of the bar made for a consumption carries this name. The one from the first use is
    // gone by now because AfterUse() let it play out.
    EXPECT_EQ(nullptr, NuvroEngine::GameObject::Find(Text("meterBar(Clone)")).Get());
}

TEST_F(ActionUseTest, TheRecordsInterruptionEndsTheChargeUnlessTheBonusMakesItUninterruptible)
{
    m_Ability->m_CastTime = 0.5f;
    m_Ability->m_AnimationState = Text("Blast");
    Use();
    StepFor(0.1);
    Interrupt(false);
    // A second interruption of the same charge must change nothing: the charge has already ended
    // and the log still holds a single entry.
    Interrupt(false);
    StepFor(0.1);
    EXPECT_FALSE(m_Manager->IsActing());
    EXPECT_EQ(std::vector<std::string>{"started"}, m_Events->m_Log) << "no AbilityExecuting";
    EXPECT_LT(m_Manager->MeterFraction(), 0.51f) << "the charged share is lost";
    AfterUse();
    Unlock(ActionManager::kUninterruptibleBonus);
    Use();
    StepFor(0.1);
    Interrupt(false);
    // With the 0.1 before it this makes 0.6 seconds, enough for the half second charge to finish
    // if the interruption was ignored.
    StepFor(0.5);
    EXPECT_EQ((std::vector<std::string>{"started", "ability 41"}), m_Events->m_Log);

    // After the action the record is no longer heard.
    AfterUse();
    // Takes the uninterruptible bonus away again. With it in place the next charge would survive
    // in any case, and the test could not tell whether the interruption sent between the uses was
    // heard.
    SetBonus(0, 0.0f);
    Interrupt(false);
    Use();
    StepFor(0.6);
    EXPECT_EQ((std::vector<std::string>{"started", "ability 41"}), m_Events->m_Log);
}

TEST_F(ActionUseTest, AChanceChargeBonusChargesOnlyWhenADrawExceedsItsValue)
{
    m_Ability->m_CastTime = 0.5f;
    struct Case
    {
        float value;
        bool unlocked;
        bool charges;
    };
    const Case cases[] = {
        {1.0f, true, false},   // no draw is above 1
        {0.0f, true, true},    // every draw is
        {1.0f, false, true},   // a locked ability charges as usual
    };
    for (const Case& c : cases)
    {
        if (c.unlocked)
            Unlock(ActionManager::kChanceChargeBonus, c.value);
        else
        {
            // An earlier case left the count at 1, so it has to be set back for the ability to
            // count as locked.
            m_Record->UnlockedAbilityCount = 0;
            SetBonus(ActionManager::kChanceChargeBonus, c.value);
        }
        Use();
        // Read before any time passes: a use that charges is acting now, while one that skips the
        // charge has already carried out the ability.
        EXPECT_EQ(c.charges, m_Manager->IsActing()) << "value " << c.value << (c.unlocked ? "" : " locked");
        // Longer than the half second charge, so the ability has run in every case, charged or
        // not.
        StepFor(0.6);
        EXPECT_TRUE(Executed());
        AfterUse();
        // Destroyed here because the next Unlock() replaces the reference. The field is then set
        // to null so that TearDown() does not destroy it again.
        if (m_Definition != nullptr)
            NuvroEngine::Object::DestroyImmediate(m_Definition.Get(), true);
        m_Definition = nullptr;
    }
}

TEST_F(ActionUseTest, TheChargePlaysItsSoundAndAVoiceLineAndHoldsTheChargingKey)
{
    m_Ability->m_CastTime = 0.5f;
    m_Ability->m_SoundA = Text("Whirr");
    m_Ability->m_SoundADelay = 0.2f;
    // The lines and their delays are parallel lists, so VoiceA belongs to 0.3 and VoiceB to 0.4.
    // The pick is random, so the check below accepts either pair, but not a line with the other's
    // delay.
    m_Ability->m_RandomSoundsA->Add(Text("VoiceA"));
    m_Ability->m_RandomSoundsA->Add(Text("VoiceB"));
    m_Ability->m_RandomSoundsADelays->Add(0.3f);
    m_Ability->m_RandomSoundsADelays->Add(0.4f);
    Ref<Game::Figures::PlayerData> player = Game::Figures::PlayerData::Instance();
    // Drops requests made before the use, so that the indices below start with the charge's own
    // sound.
    m_Sounds->m_Requests.clear();
    Use();
    ASSERT_EQ(2u, m_Sounds->m_Requests.size());
    EXPECT_EQ("Whirr", m_Sounds->m_Requests[0].name);
    EXPECT_EQ(Game::Core::SoundGroup::EffectsGroup, m_Sounds->m_Requests[0].group);
    EXPECT_EQ(0.2f, m_Sounds->m_Requests[0].delay);
    const Game::Core::SoundPlayRequest& voice = m_Sounds->m_Requests[1];
    EXPECT_EQ(Game::Core::SoundGroup::VoiceGroup, voice.group);
    EXPECT_TRUE((voice.name == "VoiceA" && voice.delay == 0.3f) || (voice.name == "VoiceB" && voice.delay == 0.4f)) << voice.name << " after " << voice.delay;
    EXPECT_TRUE(player->IsUnlocked(ActionManager::kChargingKey));
    // Runs past the end of the half second charge, which has to release the key again.
    StepFor(0.6);
    EXPECT_FALSE(player->IsUnlocked(ActionManager::kChargingKey));

    // No voice line when the chance is 0.
    m_Ability->m_RandomSoundsAChance = 0.0f;
    AfterUse();
    m_Sounds->m_Requests.clear();
    Use();
    EXPECT_EQ(std::vector<std::string>{"Whirr"}, PlayedSounds());
    // Lets the second charge finish, so that the test does not end with the charging key still
    // held on PlayerData's instance.
    StepFor(0.6);
}

TEST_F(ActionUseTest, TheConsumedSharesCopyFlashesWhiteBeforeItFades)
{
    // The bar needs a sprite before the use, because the copy is made from the bar and the flash
    // is read from the copy's sprite.
    Ref<Sprite2DToolkit::SpriteComponent> sprite = m_Manager->m_MeterBar->gameObject()->AddComponent<Sprite2DToolkit::SpriteComponent>();
    sprite->Sprite().SetColor(Sprite2D::Color{0.2f, 0.4f, 0.6f, 1.0f});
    Use();
    Ref<NuvroEngine::GameObject> copy = NuvroEngine::GameObject::Find(Text("meterBar(Clone)"));
    ASSERT_NE(nullptr, copy.Get());
    Ref<Sprite2DToolkit::SpriteComponent> copySprite = copy->GetComponent<Sprite2DToolkit::SpriteComponent>();
    ASSERT_NE(nullptr, copySprite.Get());
    // The flash starts from the copy's colour as it is at the next frame.
    copySprite->Sprite().SetColor(Sprite2D::Color{0.2f, 0.4f, 0.6f, 1.0f});
    // One frame of a thirtieth of a second takes the colour to white, and the next one takes it
    // back. Red starts at 0.2, far enough from 1 for the 0.05 tolerance to tell the two ends
    // apart.
    Step(1.0 / 30.0);
    const Sprite2D::Color white = copySprite->Sprite().GetColor();
    EXPECT_NEAR(1.0f, white.r, 0.05f);
    EXPECT_NEAR(1.0f, white.b, 0.05f);
    Step(1.0 / 30.0);
    EXPECT_NEAR(0.2f, copySprite->Sprite().GetColor().r, 0.05f) << "back again: the flash goes back and forth";
    EXPECT_TRUE(m_Manager->IsConsuming());
    EXPECT_EQ(0.2f, sprite->Sprite().GetColor().r) << "the bar itself keeps its colour";
    StepFor(1.5);
    EXPECT_FALSE(m_Manager->IsConsuming());
}
TEST_F(ActionUseTest, AChargePutBackToIdlePlaysItsChargeStateAgainAndAnInterruptionEndsInIdle)
{
    m_Ability->m_CastTime = 0.5f;
    m_Ability->m_AnimationState = Text("Blast");
    Ref<NuvroEngine::Animator> animator = m_Battle->m_FirstFigure->gameObject()->AddComponent<NuvroEngine::Animator>();
    // The ability's state name "Blast" gives the charge state "Blast_Charge". Both states are made
    // known under their full path with the layer name in front.
    for (const char* state : {"Blast_Charge", "Idle"})
        m_Animators->AddKnownState(animator.Get(), 0, std::string("Base Layer.") + state);
    m_Battle->m_FirstFigure->m_Animator = animator;
    // Collects the names afresh at each call, so that every check sees all plays since the start
    // of the test, in order.
    auto played = [&] {
        std::vector<std::string> names;
        for (const NuvroEngine::TestAnimatorCalls::PlayCall& play : m_Animators->Of(animator.Get()).plays)
            names.push_back(play.stateName);
        return names;
    };
    Use();
    // The test sets by hand which state the animator reports. While that is the charge state,
    // further frames must not play it again.
    m_Animators->SetCurrent(animator.Get(), "Blast_Charge", 0.1f);
    StepFor(0.1);
    EXPECT_EQ(std::vector<std::string>{"Blast_Charge"}, played());
    // A reaction put the figure back to idle: the charge's pose comes back.
    m_Animators->SetCurrent(animator.Get(), "Idle", 0.0f);
    Step(1.0 / 60.0);
    EXPECT_EQ((std::vector<std::string>{"Blast_Charge", "Blast_Charge"}), played());
    // Reports the charge pose as running again, so the count must stay at 2. Left on "Idle", the
    // animator would ask for another replay.
    m_Animators->SetCurrent(animator.Get(), "Blast_Charge", 0.0f);
    StepFor(0.1);
    EXPECT_EQ(2u, played().size());
    Interrupt(false);
    Step(1.0 / 60.0);
    EXPECT_EQ((std::vector<std::string>{"Blast_Charge", "Blast_Charge", "Idle"}), played());
}

} // namespace
