// The fuse bomb in a code-built battle: the bomb appears on the main camera and moves to a
// side before its fuse burns, its flash quickens as the fuse burns, full meters pass it
// (both in one frame bring it back), and the fuse's end knocks out the holder's figure with
// a fresh fuse drawn for the next bomb.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Game/Battle/Rules/RulesTestSupport.h"
#include "Game/Core/Ui/GameCamera.h"
#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"

namespace
{
using Game::Battle::BattleRuleDriver;
using ScriptRuntime::Ref;

// Drives the bomb routine frame by frame with fixed time steps and reads the driver's own fields.
// SetUp supplies what the routine looks for: a live game camera, an overlay anchor for each side,
// the two prefabs under their resource paths and working meters. StartBomb begins the rule and
// SettleBomb runs until the bomb has reached a side. That side is random, so the tests then put
// the bomb under the anchor they need and set meters or fuse by hand. The bomb's parent tells who
// holds it.
class BattleRuleBombTest : public RulesTest
{
protected:
    void SetUp() override
    {
        RulesTest::SetUp();
        GameObjectRef cameraObject = Made("gameCamera");
        m_MainCamera = cameraObject->AddComponent<NuvroEngine::Camera>();
        // The routine does nothing in a frame without a live GameCamera, so no bomb would appear
        // if this component were missing.
        cameraObject->AddComponent<Game::Core::GameCamera>();
        m_FirstAnchor = Made("firstOverlay")->transform();
        m_SecondAnchor = Made("secondOverlay")->transform();
        // Two different anchors are needed, since the driver tells the holder by comparing the
        // bomb's parent with them.
        m_FirstActions->m_OverlayAnchor = m_FirstAnchor;
        m_SecondActions->m_OverlayAnchor = m_SecondAnchor;
        GameObjectRef bomb = Made("bombPrefab");
        bomb->AddComponent<Sprite2DToolkit::SpriteComponent>();
        m_Graphics->AddResource(BattleRuleDriver::kBombPath, bomb);
        m_Graphics->AddResource(BattleRuleDriver::kExplosionPath, Made("explosionPrefab"));
        // The figures hold their records without their looks reacting to the hits: the
        // knock-out's presentation needs a model these figures lack.
        for (const Ref<Game::Battle::BattleFigure>& figure : {m_Battle->m_FirstFigure, m_Battle->m_SecondFigure})
        {
            Ref<Game::Figures::FigureStats> record = figure->Stats();
            // Setting null first lets the figure drop the record through its setter. The field is
            // then written directly, which bypasses that setter.
            figure->set_Stats(nullptr);
            figure->m_Stats = record;
        }
        for (const Ref<Game::Battle::RecordingActionManager>& side : {m_FirstActions, m_SecondActions})
        {
            // Gives the side a meter to fill, with 100 as its maximum, so that the tests can set
            // it by its fraction.
            side->m_MeterBar = side->gameObject()->AddComponent<Sprite2DToolkit::ProgressBarComponent>();
            side->m_MaxMeter = 100.0f;
        }
    }
    void TearDown() override
    {
        // The driver made this bomb, not Made, so it is added to m_Made by hand. A bomb already
        // destroyed is left out.
        if (m_Driver != nullptr && NuvroEngine::Object::op_Implicit(m_Driver->Bomb.Get()))
            m_Made.push_back(m_Driver->Bomb);
        m_MainCamera = nullptr;
        m_FirstAnchor = m_SecondAnchor = nullptr;
        RulesTest::TearDown();
    }

    // Equal bounds make the draw after an explosion predictable. The first bomb does not use them.
    void StartBomb(float shortest = 5.0f, float longest = 5.0f)
    {
        // The 5 equals BattleRuleKind::FuseBomb.
        Ref<Game::Battle::BattleRuleSettings> settings = UseRule(5);
        settings->ValueA = shortest;
        settings->ValueB = longest;
        BeginRule();
    }
    // Runs until the first bomb sits still at its side.
    void SettleBomb()
    {
        // The first bomb needs 0.15 seconds to appear and 1.36 to reach its side, about 91 frames.
        // The limit of 300 keeps a bomb that never settles from hanging the test, and the
        // assertions after the loop report it.
        for (int frame = 0; frame < 300 && (m_Driver->Bomb == nullptr || m_Driver->BombMoving); ++frame)
            Step(1.0 / 60.0);
        ASSERT_NE(nullptr, m_Driver->Bomb.Get());
        ASSERT_FALSE(m_Driver->BombMoving);
    }
    Ref<NuvroEngine::Transform> BombParent() const { return m_Driver->Bomb->transform()->parent(); }
    Sprite2D::Color BombColour() const { return m_Driver->Bomb->GetComponent<Sprite2DToolkit::SpriteComponent>()->Sprite().GetColor(); }
    // Exact comparison, as in the driver, which writes its red as a constant.
    bool BombRed() const
    {
        const Sprite2D::Color colour = BombColour();
        return colour.r == 1.0f && colour.g == 0.0f && colour.b == 0.0f && colour.a == 1.0f;
    }

    Ref<NuvroEngine::Camera> m_MainCamera;
    Ref<NuvroEngine::Transform> m_FirstAnchor;
    Ref<NuvroEngine::Transform> m_SecondAnchor;
};

TEST_F(BattleRuleBombTest, TheFirstBombAppearsOnTheMainCameraAndBurnsOnlyOnceItSitsAtItsSide)
{
    StartBomb();
    // The routine gives up its first frame before it does anything, so one frame is not enough to
    // rely on.
    Frames(2);
    ASSERT_NE(nullptr, m_Driver->Bomb.Get());
    EXPECT_EQ(m_MainCamera->transform().Get(), BombParent().Get());
    EXPECT_TRUE(m_Driver->BombMoving);
    // The settings say 5 to 5, yet the first fuse is 20: the settings are drawn from in Explode
    // alone.
    EXPECT_EQ(20.0f, m_Driver->FuseLength);
    // Brings the total to 14 frames, about 0.23 seconds, which is past the 0.15 of the appearance.
    Frames(12);
    // The appearance is over; the move to the side takes its delay and its own time.
    const Ref<NuvroEngine::Transform> side = BombParent();
    EXPECT_TRUE(side.Get() == m_FirstAnchor.Get() || side.Get() == m_SecondAnchor.Get());
    // Now 84 frames, or 1.4 seconds, have passed, just short of the 1.51 the bomb needs. The fuse
    // must still be whole.
    Frames(70);
    EXPECT_TRUE(m_Driver->BombMoving);
    EXPECT_EQ(20.0f, m_Driver->FuseLeft);
    SettleBomb();
    const NuvroEngine::Vector3 at = m_Driver->Bomb->transform()->localPosition();
    EXPECT_NEAR(0.0f, std::fabs(at.x) + std::fabs(at.y) + std::fabs(at.z), 1e-4f);
    // One second at 60 frames a second takes the fuse from 20 to 19. The tolerance of 0.05 is
    // about three frames, room for what burns around the settling.
    Frames(60);
    EXPECT_NEAR(19.0f, m_Driver->FuseLeft, 0.05f);
    EXPECT_NEAR(1.0f, m_Driver->FuseElapsed, 0.05f);
}

TEST_F(BattleRuleBombTest, BothMetersFullInOneFrameBringTheBombBackToTheFirstSide)
{
    StartBomb();
    SettleBomb();
    m_Driver->Bomb->transform()->SetParent(m_FirstAnchor);
    // Moves the bomb off its resting place, so that the check at the end proves it travelled back
    // to local zero.
    m_Driver->Bomb->transform()->set_localPosition({30.0f, 0.0f, 0.0f});
    m_FirstActions->SetMeterFraction(1.0f);
    m_SecondActions->SetMeterFraction(1.0f);
    Step(1.0 / 60.0);
    // The meters are emptied right after the step. Left full, they would pass the bomb again as
    // soon as it sat still.
    m_FirstActions->SetMeterFraction(0.0f);
    m_SecondActions->SetMeterFraction(0.0f);
    EXPECT_EQ(m_FirstAnchor.Get(), BombParent().Get());
    const NuvroEngine::Vector3 scale = m_Driver->Bomb->transform()->localScale();
    EXPECT_EQ(1.0f, scale.x);
    EXPECT_EQ(1.0f, scale.y);
    EXPECT_EQ(1.0f, scale.z);
    // The parent alone would look the same for a bomb that was never passed. This flag shows that
    // the two passes took place.
    EXPECT_TRUE(m_Driver->BombMoving);
    EXPECT_FALSE(BombRed());
    // Half a second, enough for the 0.4 of the move.
    Frames(30);
    EXPECT_FALSE(m_Driver->BombMoving);
    EXPECT_EQ(m_FirstAnchor.Get(), BombParent().Get());
    EXPECT_NEAR(0.0f, m_Driver->Bomb->transform()->localPosition().x, 1e-4f);
}

TEST_F(BattleRuleBombTest, AFullMeterPassesTheBombToTheOtherSide)
{
    StartBomb();
    SettleBomb();
    m_Driver->Bomb->transform()->SetParent(m_SecondAnchor);
    m_SecondActions->SetMeterFraction(1.0f);
    Step(1.0 / 60.0);
    m_SecondActions->SetMeterFraction(0.0f);
    EXPECT_EQ(m_FirstAnchor.Get(), BombParent().Get());
    // The first side's full meter leaves a bomb at the second side alone.
    Frames(30);
    // By now the move has ended. That matters because the routine skips the meter checks for a
    // moving bomb, and the check below would then prove nothing.
    m_Driver->Bomb->transform()->SetParent(m_SecondAnchor);
    m_FirstActions->SetMeterFraction(1.0f);
    Frames(2);
    EXPECT_EQ(m_SecondAnchor.Get(), BombParent().Get());
    m_FirstActions->SetMeterFraction(0.0f);
}

TEST_F(BattleRuleBombTest, TheFlashPeriodShortensAsTheFuseBurnsWithRedForItsFirstSixteenHundredths)
{
    struct Case
    {
        float burnt;
        int period;
        // Frames seen red, counting the one that turns the bomb red at phase 0. At 0.01 a frame
        // the 17th step is the first above 0.16; at 0.045 it is the 4th, with 0.18.
        int red;
    };
    // Frames of 1/100 s: the period at rate 1.0 is 100 frames, at 4.5 23 frames; red lasts
    // until the phase passes 0.16.
    for (const Case c : {Case{0.0f, 100, 17}, Case{1.0f, 23, 4}})
    {
        SCOPED_TRACE(c.burnt);
        StartBomb();
        SettleBomb();
        // Held still so that only the flash runs.
        m_Driver->BombMoving = true;
        // The rate depends on FuseElapsed over FuseLength and the fuse is held, so the share, and
        // with it the rate, stays the same for the whole run.
        m_Driver->FuseElapsed = c.burnt * m_Driver->FuseLength;
        m_Driver->FlashPhase = 0.0f;
        // The flash turns red from exact white alone, so the first red starts after one full
        // period.
        m_Driver->Bomb->GetComponent<Sprite2DToolkit::SpriteComponent>()->Sprite().SetColor({1, 1, 1, 1});
        std::vector<int> redStarts;
        std::vector<int> redLengths;
        bool wasRed = false;
        // 2.6 seconds cover two periods of 100 frames and the whole of the second red at the slow
        // rate.
        for (int frame = 0; frame < 260; ++frame)
        {
            Step(0.01);
            const bool red = BombRed();
            if (red && !wasRed)
            {
                redStarts.push_back(frame);
                redLengths.push_back(0);
            }
            if (red)
                ++redLengths.back();
            wasRed = red;
        }
        // Stops before redStarts[1] is read if there were fewer than two flashes.
        ASSERT_GE(redStarts.size(), 2u);
        // One frame of slack, since the summed phase can land just under or just over a limit.
        EXPECT_NEAR(c.period, redStarts[1] - redStarts[0], 1);
        EXPECT_NEAR(c.red, redLengths[0], 1);
        EXPECT_NEAR(1.0f + 3.5f * c.burnt, m_Driver->FlashRate, 1e-4f);
        // The next case starts a driver of its own, so this bomb is handed over for clean-up
        // before its driver is destroyed.
        m_Made.push_back(m_Driver->Bomb);
        NuvroEngine::Object::DestroyImmediate(m_Driver->gameObject().Get());
    }
}

TEST_F(BattleRuleBombTest, TheFuseEndKnocksOutTheHoldersFigureAndTheNextBombGetsAFreshFuse)
{
    // This range excludes the first fuse of 20, so a length between 6 and 8 can just come from a
    // new draw.
    StartBomb(6.0f, 8.0f);
    SettleBomb();
    m_Driver->Bomb->transform()->SetParent(m_SecondAnchor);
    // Less than one step of 1/60 second, so the next step ends the fuse.
    m_Driver->FuseLeft = 0.001f;
    Step(1.0 / 60.0);
    EXPECT_EQ(0, Member(false, 0)->Health());
    EXPECT_EQ(100, Member(true, 0)->Health());
    EXPECT_GE(m_Driver->FuseLength, 6.0f);
    EXPECT_LE(m_Driver->FuseLength, 8.0f);
    // The new fuse is whole and unburnt, although the step that ended the old one ran past zero.
    EXPECT_EQ(m_Driver->FuseLength, m_Driver->FuseLeft);
    EXPECT_EQ(0.0f, m_Driver->FuseElapsed);
    Ref<NuvroEngine::Transform> blast;
    // The instance's name begins with the prefab's name followed by a suffix, so the search
    // compares the start of the name.
    for (int32_t i = 0; i < m_SecondAnchor->childCount(); ++i)
        if (System::String::Utf8Of(m_SecondAnchor->GetChild(i)->gameObject()->name()).rfind("explosionPrefab", 0) == 0)
            blast = m_SecondAnchor->GetChild(i);
    ASSERT_NE(nullptr, blast.Get());
    EXPECT_EQ(50.0f, blast->localScale().x);
    EXPECT_EQ(50.0f, blast->localScale().z);
    // The driver sets -90 degrees, and the angle reads back in the range from 0 to 360 as 270.
    EXPECT_NEAR(270.0f, blast->localEulerAngles().x, 1e-3f);

    // The destroyed bomb is made anew; its fresh fuse waits for its move.
    const float fuse = m_Driver->FuseLength;
    Frames(3);
    ASSERT_TRUE(NuvroEngine::Object::op_Implicit(m_Driver->Bomb.Get()));
    EXPECT_TRUE(m_Driver->BombMoving);
    Frames(30);
    // The new bomb is still on its way after these 33 frames, so nothing may have burnt yet.
    EXPECT_EQ(fuse, m_Driver->FuseLeft);
    // The driver made the blast too, so it needs the same clean-up by hand.
    m_Made.push_back(blast->gameObject());
}

TEST_F(BattleRuleBombTest, AnExplosionAtASideWithoutAFigureDamagesNobody)
{
    StartBomb();
    SettleBomb();
    for (const bool first : {true, false})
    {
        SCOPED_TRACE(first);
        m_Driver->Bomb->transform()->SetParent(first ? m_FirstAnchor : m_SecondAnchor);
        (first ? m_Battle->m_FirstFigure : m_Battle->m_SecondFigure) = nullptr;
        m_Driver->FuseLeft = 0.001f;
        Step(1.0 / 60.0);
        // The record stays in its team when the figure is gone, so its health can still be read
        // and must be untouched.
        EXPECT_EQ(100, Member(first, 0)->Health());
        SettleBomb();
    }
}
} // namespace
