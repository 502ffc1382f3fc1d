// The companion beside a side's figure: its place by variant and side, the hits that owe a
// strike and the one strike they owe on the next resume, the strike's pause, hit and
// resume (or the defeat handed on), a strike without an opponent, the projectile's flight,
// and the hit watch that follows the side's figure. Beside it the two placement parts: the
// position by the screen's shape and the ad slot.

#include "Game/AbilityEffects/DamageStatuses/CompanionStrikeStatus.h"
#include "Game/AbilityEffects/DamageStatuses/AdSlot.h"
#include "Game/AbilityEffects/DamageStatuses/AspectPosition.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Game/AbilityEffects/DamageStatuses/DamageStatusesTestSupport.h"
#include "Game/Core/Services/RecordingAdLoader.h"
#include "Platform/ScriptRuntime/FakeInternalCalls.h"

namespace
{
using Game::AbilityEffects::CompanionStrikeStatus;
using Game::Battle::CompanionVisual;
using ScriptRuntime::Ref;
using Stats = Game::Figures::FigureStats;

// Passed as the companion's duration. At frames of 0.25 s it lasts 400 frames, while the longest
// test here runs 11 (2.75 s), so no companion runs out in the middle of a test.
constexpr float kLong = 100.0f;

// Adds to the family's scene what a strike needs: an opponent on the second side, a prefab under
// each companion path, and a separate log for the opponent's hits. The tests play the battle's
// part by hand: they deal a hit, pause and resume, raise the companion's hit event and run frames
// in between.
class CompanionStrikeStatusTest : public DamageStatusTest
{
protected:
    void SetUp() override
    {
        DamageStatusTest::SetUp();
        // Both paths get a prefab because the tests create variants 0, 1 and 2, and each of them
        // must end up with a companion to read a place or a hit event from.
        for (const char* path : {CompanionStrikeStatus::kMeleePrefab, CompanionStrikeStatus::kProjectilePrefab})
        {
            Ref<NuvroEngine::GameObject> prefab = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New(path));
            prefab->SetActive(false);
            Ref<CompanionVisual> visual = prefab->AddComponent<CompanionVisual>();
            Ref<NuvroEngine::GameObject> projectile = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("projectile"));
            projectile->transform()->SetParent(prefab->transform());
            // Inactive at rest, so that activeSelf tells the flight test whether the projectile is
            // under way.
            projectile->SetActive(false);
            visual->m_Projectile = projectile;
            visual->m_LaunchPoint = prefab->transform();
            Game::Core::TestResourceTable::AddObject(path, prefab);
        }
        m_Opponent = AddSceneScript<Game::Battle::BattleFigure>("opponent");
        // A record without the figure's own hit handlers, as the side's figures have.
        m_Opponent->m_Stats = (*MakeTeam(1, 301).Get())[0];
        SetRating(m_Opponent->Stats(), Game::Figures::kStatHealth, kFullHealth);
        // The opponent is entered twice, in the battle and in the second side's action manager.
        // The test without an opponent clears only the second entry.
        m_Battle->m_SecondFigure = m_Opponent;
        m_Opponent->transform()->set_position(NuvroEngine::Vector3{4.0f, 0.0f, 6.0f});
        m_SecondActions->SetFigure(m_Opponent);
        // Defeats go to m_Log, which also records hits on the side's own figure. A log holding
        // nothing but the defeat therefore shows as well that the own figure took no hit.
        m_Battle->add_DefeatDue(Game::Battle::BattleManager::RecordEvent::Handler(m_Log.Get(), &Game::AbilityEffects::DamageStatusLog::OnDefeatDue));
        m_OpponentLog = Listen(m_Opponent->Stats());
    }
    void TearDown() override
    {
        // Only the fixture's own references go here. The base still holds the opponent's stats and
        // log in its list of listened figures, and needs both to detach the handler.
        m_Opponent = nullptr;
        m_OpponentLog = nullptr;
        DamageStatusTest::TearDown();
    }
    Ref<CompanionStrikeStatus> Companion(int32_t variant, const Ref<Game::Battle::ActionManager>& side, int32_t damage = 7)
    {
        // The anchor is m_FigureA whichever side is passed; the side decides the mirroring and who
        // the opponent is. Applying through m_Statuses makes the effect one that GetStatus finds
        // on the side, which the defeat test relies on.
        Ref<CompanionStrikeStatus> effect = ScriptRuntime::New<CompanionStrikeStatus>();
        effect->ctor(variant, m_FigureA, side, damage, nullptr, kLong);
        m_Statuses->ApplyToBattler(side, effect);
        return effect;
    }
    // A hit the side's figure deals, as the figure reports it on its way out.
    void Deal(const Ref<Stats>& attacker, Ref<Game::Battle::HitResult> hit)
    {
        hit->attacker = attacker;
        hit->target = m_Opponent->Stats();
        // Only the attacker's outgoing event is raised and the opponent loses nothing by it, so
        // whatever m_OpponentLog holds comes from the companion's strike.
        attacker->m_DamageDealing.Invoke(hit);
    }
    // The battle pausing for an ability and resuming after it.
    void PauseAndResume()
    {
        m_Battle->Pause(true);
        // The resume turns an owed strike into a running one, so a test has to deal its hits, or
        // set StrikePending, before calling this.
        m_Battle->Resume();
    }

    Ref<Game::Battle::BattleFigure> m_Opponent;
    Ref<Game::AbilityEffects::DamageStatusLog> m_OpponentLog;
};

TEST_F(CompanionStrikeStatusTest, TheCompanionStandsInThePlaceOfItsVariantMirroredForTheSecondSide)
{
    // Variants 0 and 2 share one place and variant 1 has its own. The second side keeps the x and
    // turns the sign of z: 1.04 becomes -1.04.
    struct Case
    {
        int32_t variant;
        bool firstSide;
        NuvroEngine::Vector3 expected;
    } cases[] = {
        {1, true, {-1.49f, 0.0f, 1.04f}},
        {1, false, {-1.49f, 0.0f, -1.04f}},
        {0, true, {-1.18f, 0.0f, 0.18f}},
        {2, false, {-1.18f, 0.0f, -0.18f}},
    };
    for (const Case& c : cases)
    {
        Ref<CompanionStrikeStatus> effect = Companion(c.variant, c.firstSide ? m_FirstActions : m_SecondActions);
        ASSERT_NE(nullptr, effect->Companion) << c.variant;
        const NuvroEngine::Vector3 at = effect->CompanionPosition();
        EXPECT_NEAR(c.expected.x, at.x, 1e-5f) << c.variant << (c.firstSide ? " first" : " second");
        EXPECT_NEAR(c.expected.z, at.z, 1e-5f) << c.variant << (c.firstSide ? " first" : " second");
        // The opponent is taken as the action manager of the other side, not as a figure, so it
        // can be checked without looking at who stands there.
        EXPECT_EQ(c.firstSide ? m_SecondActions.Get() : m_FirstActions.Get(), effect->OpponentBattler.Get());
        // Ended before the next case, so that each case finds no other companion standing and gets
        // the first place.
        effect->End();
    }
    Ref<CompanionStrikeStatus> second = Companion(1, m_FirstActions);
    // Two at once on the same side: the first holds the place at x -1.49, so this one moves to
    // 0.96.
    Ref<CompanionStrikeStatus> third = Companion(1, m_FirstActions);
    EXPECT_NEAR(0.96f, third->CompanionPosition().x, 1e-5f) << "the second place";
    second->End();
    third->End();
}

TEST_F(CompanionStrikeStatusTest, OnlyADamagingUnevadedHitOfAnAbilityWithoutStagesOwesAStrike)
{
    // The first row meets all the conditions with the least damage, 1. Each later row breaks a
    // single one, so a failure names the condition that is no longer checked.
    struct Case
    {
        const char* what;
        int32_t damage;
        bool dodged;
        bool withAbility;
        float stageTime;
        bool owes;
    } cases[] = {
        {"a damaging ability hit", 1, false, true, 0.0f, true},
        {"no damage", 0, false, true, 0.0f, false},
        {"evaded", 5, true, true, 0.0f, false},
        {"no ability", 5, false, false, 0.0f, false},
        {"a staged ability", 5, false, true, 1.5f, false},
    };
    Ref<CompanionStrikeStatus> effect = Companion(1, m_FirstActions);
    for (const Case& c : cases)
    {
        // No resume runs between the rows to use up the flag, so it is cleared by hand; otherwise
        // the true of the first row would carry over into the rows that expect false.
        effect->StrikePending = false;
        Ref<Game::Battle::HitResult> hit = Hit(c.damage, 2, c.withAbility ? 0 : -1);
        hit->dodged = c.dodged;
        // A row without an ability passes -1 to Hit and skips this step, as there would be no
        // ability of its own at the back of the list.
        if (c.withAbility)
            m_Abilities.back()->m_Stages->StageTime = c.stageTime;
        Deal(Target(), hit);
        EXPECT_EQ(c.owes, effect->StrikePending) << c.what;
    }
}

TEST_F(CompanionStrikeStatusTest, TwoQualifyingHitsBeforeTheResumeGiveOneStrikeThatPausesHitsAndResumes)
{
    Ref<CompanionStrikeStatus> effect = Companion(1, m_FirstActions, 7);
    Deal(Target(), Hit(3, 2));
    // The debt is a flag and not a count, so a second hit before the resume adds nothing to it.
    Deal(Target(), Hit(3, 2));
    PauseAndResume();
    // The flag is already used up by the resume itself, before any frame has run.
    EXPECT_FALSE(effect->StrikePending);
    Run(1);
    EXPECT_TRUE(m_Battle->IsPaused()) << "the strike holds the battle while the companion attacks";
    Run(2);
    EXPECT_TRUE(m_OpponentLog->entries.empty()) << "the hit waits for the companion's hit event";
    // Raised by the test in place of the attack's animation. Until then the strike only waits,
    // with the battle paused.
    effect->Companion->OnHitEvent();
    Run(1);
    // The stamp counts the frames so far: 1 + 2 + 1 = 4, at 0.25 s each, is 1.00. The damage is
    // the 7 given to the companion, with no critical or element bonus.
    EXPECT_EQ(std::vector<std::string>{"1.00 hit 7+0+0"}, m_OpponentLog->entries);
    // The hit is credited to the side's figure, not to the companion.
    EXPECT_EQ(Target().Get(), m_OpponentLog->last->attacker.Get());
    Run(3);
    EXPECT_FALSE(m_Battle->IsPaused()) << "resumed once the attack has played";
    PauseAndResume();
    Run(4);
    EXPECT_EQ(1u, m_OpponentLog->entries.size()) << "a resume without a qualifying hit strikes nothing";
}

TEST_F(CompanionStrikeStatusTest, AStrikeThatDefeatsTheOpponentHandsItToTheDefeatHandlingAndKeepsThePause)
{
    // The flag is set directly, as this test is about the end of the strike and not about the hit
    // that owes it.
    Companion(1, m_FirstActions, 7)->StrikePending = true;
    // Less than the strike's 7, so the one hit is enough to defeat the opponent.
    m_Opponent->Stats()->CurrentHealth = 5;
    PauseAndResume();
    Run(1);
    m_FirstActions->GetStatus<CompanionStrikeStatus>()->Companion->OnHitEvent();
    Run(2);
    EXPECT_TRUE(m_Opponent->Stats()->IsDefeated());
    // One frame before the hit event and two after it make 0.75 s, and 301 is the serial SetUp
    // gave the opponent's record.
    EXPECT_EQ(std::vector<std::string>{"0.75 defeat due 301"}, m_Log->entries);
    // Unlike a strike the opponent survives, this one does not resume the battle; that is left to
    // whoever handles the defeat.
    EXPECT_TRUE(m_Battle->IsPaused());
}

TEST_F(CompanionStrikeStatusTest, WithoutAnOpponentFigureTheStrikeEndsWithoutPausing)
{
    Ref<CompanionStrikeStatus> effect = Companion(1, m_FirstActions);
    // Cleared after the companion was applied, so the opposing action manager is still known and
    // only its figure is missing. The hit below still owes a strike, because it is the resume that
    // finds nobody to strike.
    m_SecondActions->SetFigure(nullptr);
    Deal(Target(), Hit(3, 2));
    PauseAndResume();
    Run(2);
    EXPECT_FALSE(m_Battle->IsPaused());
    EXPECT_TRUE(m_OpponentLog->entries.empty());
}

TEST_F(CompanionStrikeStatusTest, TheProjectileFliesToTheTargetBeforeTheHitAndIsPutBackAfterIt)
{
    // Variant 0 sends a projectile. With variant 1 the hit lands in the first frame after the hit
    // event; here that frame is spent in flight and the hit has landed by the third.
    Ref<CompanionStrikeStatus> effect = Companion(0, m_FirstActions);
    Ref<NuvroEngine::GameObject> projectile = effect->Companion->Projectile();
    ASSERT_NE(nullptr, projectile);
    Deal(Target(), Hit(3, 2));
    PauseAndResume();
    Run(1);
    effect->Companion->OnHitEvent();
    Run(1);
    EXPECT_TRUE(projectile->activeSelf()) << "in flight";
    EXPECT_TRUE(m_OpponentLog->entries.empty());
    Run(2);
    EXPECT_EQ(1u, m_OpponentLog->entries.size());
    EXPECT_FALSE(projectile->activeSelf());
    // Back at the local zero it had under the prefab, so that the next flight starts from the
    // companion again.
    const NuvroEngine::Vector3 rest = projectile->transform()->localPosition();
    EXPECT_EQ(0.0f, rest.x);
    EXPECT_EQ(0.0f, rest.z);
}

TEST_F(CompanionStrikeStatusTest, TheHitWatchFollowsTheSidesFigure)
{
    Ref<CompanionStrikeStatus> effect = Companion(1, m_FirstActions);
    // Changing the figure has to move the watch from A to B: a handler left on A would let the
    // next hit owe a strike.
    m_FirstActions->SetFigure(m_FigureB);
    Deal(m_FigureA->Stats(), Hit(3, 2));
    EXPECT_FALSE(effect->StrikePending) << "the figure that left";
    Deal(m_FigureB->Stats(), Hit(3, 2));
    EXPECT_TRUE(effect->StrikePending);
    effect->End();
    // Still true from the hit before, so it is cleared to let the last check see only what happens
    // after the end.
    effect->StrikePending = false;
    Deal(m_FigureB->Stats(), Hit(3, 2));
    EXPECT_FALSE(effect->StrikePending) << "an ended companion watches nothing";
}

// The screen's size answered from the test.
class PlacementPartsTest : public DamageStatusTest
{
protected:
    void SetUp() override
    {
        DamageStatusTest::SetUp();
        m_Fakes = std::make_unique<ScriptRuntime::FakeInternalCalls>();
        // The answers read the members at the time of the call, so a test changes the screen
        // simply by assigning m_Width and m_Height.
        m_Fakes->Add<int32_t()>("NuvroEngine.Screen::get_width()", [this] { return m_Width; });
        m_Fakes->Add<int32_t()>("NuvroEngine.Screen::get_height()", [this] { return m_Height; });
        // The ad slot test starts by expecting that no ads manager exists, so one left by an
        // earlier test must not be found.
        Game::Core::AdsManager::ResetStatics();
    }
    void TearDown() override
    {
        m_Fakes.reset();
        Game::Core::AdsManager::ResetStatics();
        DamageStatusTest::TearDown();
    }

    std::unique_ptr<ScriptRuntime::FakeInternalCalls> m_Fakes;
    // 1024 / 768 is 1.333, a normal screen, which the test of Apply relies on without setting a
    // size.
    int32_t m_Width = 768;
    int32_t m_Height = 1024;
};

TEST_F(PlacementPartsTest, TheObjectTakesThePositionOfTheScreensShape)
{
    struct Case
    {
        int32_t width;
        int32_t height;
        float expectedX;
    } cases[] = {
        {768, 1024, 1.0f},  // 1.333: normal
        {1125, 2436, 2.0f}, // 2.165: tall
        {1000, 1340, 1.0f}, // exactly 1.34 is not taller
    };
    for (const Case& c : cases)
    {
        m_Width = c.width;
        m_Height = c.height;
        // A new part for each size, so that no position applied for an earlier case can influence
        // the next.
        Ref<Game::AbilityEffects::AspectPosition> placed = AddSceneScript<Game::AbilityEffects::AspectPosition>("placed");
        placed->m_NormalPosition = {1.0f, 0.0f, 0.0f};
        placed->m_TallPosition = {2.0f, 0.0f, 0.0f};
        placed->Start();
        EXPECT_EQ(c.expectedX, placed->transform()->localPosition().x) << c.width << " x " << c.height;
    }
}

TEST_F(PlacementPartsTest, AnApplyWithoutForceWaitsForAChangedPosition)
{
    Ref<NuvroEngine::GameObject> target = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("target"));
    Ref<Game::AbilityEffects::AspectPosition> placed = AddSceneScript<Game::AbilityEffects::AspectPosition>("placed");
    placed->m_Target = target->transform();
    placed->m_NormalPosition = {1.0f, 0.0f, 0.0f};
    placed->Start();
    EXPECT_EQ(1.0f, target->transform()->localPosition().x) << "a set target is placed, not the part's own object";
    target->transform()->set_localPosition({9.0f, 0.0f, 0.0f});
    // Without force the wanted position is compared with the one applied last, not with where the
    // target is now. Both are 1, so the target stays at the 9 it was moved to; the change to 3
    // below is then applied.
    placed->Apply(false);
    EXPECT_EQ(9.0f, target->transform()->localPosition().x);
    placed->m_NormalPosition = {3.0f, 0.0f, 0.0f};
    placed->Apply(false);
    EXPECT_EQ(3.0f, target->transform()->localPosition().x);
    // The target was created directly rather than through AddSceneScript, so the test destroys it
    // itself.
    NuvroEngine::Object::DestroyImmediate(target.Get());
}

TEST_F(PlacementPartsTest, TheAdSlotLoadsIntoItsParentOnlyWithAParentAndAnAdsManager)
{
    Game::Core::RecordingAdLoader loader;
    Ref<NuvroEngine::GameObject> host = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("host"));
    Ref<Game::AbilityEffects::AdSlot> slot = AddSceneScript<Game::AbilityEffects::AdSlot>("slot");
    slot->m_UnitId = System::String::New("unit-7");
    slot->m_Keywords = ScriptRuntime::New<Game::Core::AdKeywordList>();
    slot->m_Keywords->Add(System::String::New("figures"));
    slot->m_Keywords->Add(System::String::New("battle"));
    slot->transform()->SetParent(host->transform());
    slot->Start();
    EXPECT_TRUE(loader.m_Loads.empty()) << "no ads manager";
    Ref<Game::Core::AdsManager> ads = AddSceneScript<Game::Core::AdsManager>("ads");
    // Called by hand, since the slot can only find the manager once it has awoken.
    ads->Awake();
    slot->Start();
    ASSERT_EQ(1u, loader.m_Loads.size());
    EXPECT_EQ(host.Get(), loader.m_Loads[0].host.Get());
    EXPECT_EQ("unit-7", loader.m_Loads[0].unitId);
    EXPECT_EQ((std::vector<std::string>{"figures", "battle"}), loader.m_Loads[0].keywords);
    // This also takes the slot out of the host, so destroying the host at the end does not take
    // the slot with it.
    slot->transform()->SetParent(nullptr);
    slot->Start();
    EXPECT_EQ(1u, loader.m_Loads.size()) << "no parent";
    NuvroEngine::Object::DestroyImmediate(host.Get());
}
} // namespace
