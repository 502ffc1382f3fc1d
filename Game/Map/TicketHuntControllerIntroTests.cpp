// The hunt's way in and out: the intro stops the avatar, puts two corners of the
// interface camera away until the countdown ends, looks from above at its own lerp
// speed, reveals the placed tickets from left to right, counts 3-2-1 and starts the hunt
// only once the camera reports it has settled; intro and result objects without an
// animation show for their step only; the end gives the map back and takes the
// hunt's tickets off the counter; the entry is paid once and refunded once.

#include "Game/Map/TicketHuntController.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "Game/Core/Services/ObjectPool.h"
#include "Game/Core/Ui/GameCamera.h"
#include "Game/FrontEnd/Views/HudButton.h"
#include "Game/FrontEnd/Views/MenuPanel.h"
#include "Game/FrontEnd/Views/TestMarkerHost.h"
#include "Game/Map/TicketHuntControllerTestSupport.h"
#include "Game/Map/GameHud.h"
#include "Game/Map/MapHud.h"
#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"

namespace
{
using Game::Map::TicketHuntController;
using ScriptRuntime::Ref;

// Kept outside the fixture because the handlers are built from plain functions, which have no test
// object to write to. SetUp zeroes both counts for each test.
int s_Intros = 0;
int s_Starts = 0;
void CountIntro()
{
    ++s_Intros;
}
void CountStart()
{
    ++s_Starts;
}

class TicketHuntIntroTest : public Game::Map::TicketHuntControllerTestBase
{
protected:
    // Seconds per stepped frame, which makes 50 frames a second; waits in the routines can end
    // only on these steps, hence the tolerances below.
    static constexpr double kFrame = 0.02;
    // The camera's speed before the hunt. Tests tell by it whether the saved speed came back or
    // the intro's speed is still set.
    static constexpr float kCameraLerpSpeed = 7.0f;

    void SetUp() override
    {
        // The base comes first because the lines below already use its context.
        TicketHuntControllerTestBase::SetUp();
        Ref<NuvroEngine::GameObject> countdown = Make("HuntCountdown");
        // The template stays inactive. Registering it under the countdown's path lets the pool's
        // spawn in IntroRoutine find it.
        countdown->SetActive(false);
        countdown->AddComponent<Game::Map::TestHuntCountdownDisplay>();
        Game::Core::TestResourceTable::AddObject(TicketHuntController::kCountdownPath, countdown);
        m_Context->TouchCamera->LerpSpeed = kCameraLerpSpeed;
        m_Context->TouchCamera->PinchEnabled = true;
        m_Context->TouchCamera->DoubleTapEnabled = true;
        AddHunt();
        s_Intros = 0;
        s_Starts = 0;
        m_Hunt->add_IntroStarted(TicketHuntController::Handler(&CountIntro));
        m_Hunt->add_HuntStarted(TicketHuntController::Handler(&CountStart));
    }
    void TearDown() override
    {
        // The references go before the base tears its world down, and the camera's statics are
        // reset so that one test's interface camera cannot reach the next.
        m_Display = nullptr;
        m_Hunt = nullptr;
        Game::Core::GameCamera::ResetStatics();
        TicketHuntControllerTestBase::TearDown();
    }
    // Steps frames until the condition holds; false when the seconds run out first.
    bool RunUntil(const std::function<bool()>& condition, double seconds)
    {
        // The added half rounds to the nearest frame: 1.2 seconds gives 60 frames even if the
        // division lands just under 60, where plain truncation would give 59.
        for (int frames = static_cast<int>(seconds / kFrame + 0.5); frames > 0; --frames)
        {
            m_Loop.Frame(kFrame);
            // Picks the display up in the first frame it exists. The copy is needed because
            // EndHunt clears the controller's own reference.
            if (m_Display == nullptr && m_Hunt->CountdownDisplay != nullptr)
                m_Display = NuvroEngine::CastTo<Game::Map::TestHuntCountdownDisplay>(m_Hunt->CountdownDisplay.Get());
            // Tested after the frame, so at least one frame passes even if the condition already
            // held.
            if (condition())
                return true;
        }
        return false;
    }
    void RunFor(double seconds)
    {
        // The condition never holds, so the full time passes, and the display is still picked up
        // on the way.
        RunUntil([] { return false; }, seconds);
    }
    // Runs the intro to the end of its 3-2-1.
    void RunIntro()
    {
        m_Hunt->BeginHunt();
        // A failed assertion leaves only this helper, not the test that called it.
        ASSERT_TRUE(RunUntil([this] { return m_Display != nullptr && m_Display->counts.size() == 3; }, 10.0));
        // Longer than the step of about 1.05 seconds after the 1, so the intro has given the
        // camera back and subscribed to it by the end.
        RunFor(1.2);
    }
    // Raises the camera's event by hand, so a test decides exactly when the hunt may start.
    void SettleCamera() { m_Context->TouchCamera->m_CameraSettled.Invoke(); }
    // A ticket at the x whose name label's owner is what the reveal hides and shows.
    Ref<NuvroEngine::GameObject> MakeTicket(const std::string& name, float x)
    {
        Ref<NuvroEngine::GameObject> ticket = Make(name);
        ticket->transform()->set_position(NuvroEngine::Vector3{x, 0.0f, 0.0f});
        Ref<Game::FrontEnd::MenuPanel> panel = Make(name + " Label", ticket)->AddComponent<Game::FrontEnd::MenuPanel>();
        // The owner is a separate child, so the reveal can hide the look while the ticket itself
        // stays active.
        panel->Owner = Make(name + " Look", ticket);
        return ticket;
    }

    Game::Map::TestHuntPlacement m_Placement;
    // Null until a countdown has been spawned; tests wait on that before they read the counts.
    Ref<Game::Map::TestHuntCountdownDisplay> m_Display;
};

// Follows one hunt from BeginHunt to its start and checks that the end of the countdown alone is
// not enough.
TEST_F(TicketHuntIntroTest, TheIntroCountsThreeTwoOneAndTheHuntWaitsForTheSettledCamera)
{
    m_Hunt->BeginHunt();
    // Checked before any frame has run, as this much happens inside BeginHunt itself.
    EXPECT_EQ(s_Intros, 1);
    EXPECT_TRUE(m_Hunt->get_IsPreparing());
    ASSERT_FALSE(m_Avatar->stops.empty());
    EXPECT_EQ(m_Avatar->stops.back(), std::make_pair(true, true));
    EXPECT_FALSE(m_Avatar->inputEnabled);
    ASSERT_TRUE(RunUntil([this] { return m_Display != nullptr && m_Display->counts.size() == 3; }, 10.0));
    EXPECT_EQ(m_Placement.places, 1);
    EXPECT_TRUE(m_Display->get_Shown());
    ASSERT_EQ(m_Display->counts.size(), 3u);
    // Index 0 must hold 3, index 1 holds 2 and index 2 holds 1.
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(m_Display->counts[i].first, static_cast<int32_t>(3 - i));
    // The step is not a whole number of 0.02 second frames, so the gap may be a frame off; 0.03
    // allows for that.
    EXPECT_NEAR(m_Display->counts[1].second - m_Display->counts[0].second, 1.05f, 0.03f);
    EXPECT_NEAR(m_Display->counts[2].second - m_Display->counts[1].second, 1.05f, 0.03f);
    EXPECT_FALSE(m_Context->TouchCamera->get_PinchEnabled());
    EXPECT_FALSE(m_Context->TouchCamera->get_DoubleTapEnabled());

    // Well past the last step, so by now only the settled camera is still awaited.
    RunFor(3.0);
    EXPECT_FALSE(m_Hunt->get_IsRunning()) << "no hunt before the camera has settled";
    EXPECT_TRUE(m_Hunt->get_IsPreparing());
    EXPECT_FALSE(m_Avatar->inputEnabled);
    EXPECT_EQ(m_Display->starts, 0);

    SettleCamera();
    EXPECT_TRUE(m_Hunt->get_IsRunning());
    EXPECT_FALSE(m_Hunt->get_IsPreparing());
    EXPECT_TRUE(m_Avatar->inputEnabled);
    EXPECT_EQ(m_Avatar->moveSpeed, 2.5f);
    EXPECT_EQ(m_Display->starts, 1);
    EXPECT_EQ(s_Starts, 1);
    // A second report must change nothing, which shows that the subscription ends with the first.
    SettleCamera();
    EXPECT_EQ(s_Starts, 1) << "the hunt hears the settled camera once";
    EXPECT_EQ(m_Display->starts, 1);
}

TEST_F(TicketHuntIntroTest, TheInterfaceCamerasTwoCornersAreAwayFromTheIntroToTheCountdownsEnd)
{
    // The camera has to exist before the hunt begins, or the controller would find no anchors to
    // switch.
    Make("Game Camera")->AddComponent<Game::Core::GameCamera>();
    Ref<NuvroEngine::GameObject> upperLeft = Game::Core::GameCamera::Instance()->UpperLeftAnchor()->gameObject();
    Ref<NuvroEngine::GameObject> upperRight = Game::Core::GameCamera::Instance()->UpperRightAnchor()->gameObject();
    m_Hunt->BeginHunt();
    // No frame has run yet: the first corner goes before the routine's first yield, the other one
    // only after it.
    EXPECT_FALSE(upperLeft->activeSelf()) << "slot 6 at once";
    ASSERT_TRUE(RunUntil([this] { return m_Display != nullptr && !m_Display->counts.empty(); }, 10.0));
    EXPECT_FALSE(upperRight->activeSelf()) << "slot 8 from the second step";
    EXPECT_EQ(m_Hunt->CountdownObject->transform()->parent().Get(), Game::Core::GameCamera::Instance()->MiddleCenterAnchor().Get());
    // Counted from the first number, three steps of about 1.05 seconds make 3.15, so 3.3 seconds
    // reach just past the countdown.
    RunFor(3.3);
    EXPECT_TRUE(upperLeft->activeSelf());
    EXPECT_TRUE(upperRight->activeSelf());
}

TEST_F(TicketHuntIntroTest, TheIntroLooksFromAboveAtItsOwnLerpSpeedAndGivesTheCameraBackAfter)
{
    m_Hunt->BeginHunt();
    ASSERT_TRUE(RunUntil([this] { return m_Display != nullptr && !m_Display->counts.empty(); }, 10.0));
    EXPECT_EQ(m_Context->TouchCamera->LerpSpeed, TicketHuntController::kIntroLerpSpeed);
    EXPECT_TRUE(m_Context->TouchCamera->IsOverview);
    // The distance shows up as a negative z, since the camera stands back from the map by that
    // much.
    EXPECT_EQ(m_Context->TouchCamera->TargetLocalPosition.z, -TicketHuntController::kOverviewDistance);
    EXPECT_EQ(m_Context->get_Mode(), TicketHuntController::kHuntMode);
    RunFor(3.3);
    // The intro must have saved 7 before setting its own speed; saving afterwards would bring the
    // intro's speed back here.
    EXPECT_EQ(m_Context->TouchCamera->LerpSpeed, kCameraLerpSpeed);
    EXPECT_FALSE(m_Context->TouchCamera->IsOverview);
    EXPECT_EQ(m_Context->TouchCamera->TargetLocalPosition.z, -TicketHuntController::kCloseViewDistance);
}

TEST_F(TicketHuntIntroTest, TheRevealHidesTheTicketsAndShowsThemLeftToRightWithinASecond)
{
    // Listed out of order on purpose: with x at 3, -1 and 2, showing them in list order would fail
    // the checks below.
    const std::vector<std::pair<std::string, float>> placed = {{"Right", 3.0f}, {"Left", -1.0f}, {"Middle", 2.0f}};
    for (const auto& [name, x] : placed)
        m_Placement.tickets.push_back(MakeTicket(name, x));
    // The middle ticket's marker waits to be built again: the reveal rebuilds it first.
    Game::FrontEnd::TestMarkerHost host;
    Ref<Game::FrontEnd::MenuPanel> pending = m_Placement.tickets[2]->GetComponentInChildren<Game::FrontEnd::MenuPanel>(true);
    pending->MarkerPending = true;
    m_Hunt->BeginHunt();
    // Looks the owner up anew on each call, because rebuilding the marker gives the pending panel
    // a different one.
    auto look = [this](size_t i) { return m_Placement.tickets[i]->GetComponentInChildren<Game::FrontEnd::MenuPanel>(true)->get_Owner(); };
    // Waits for a frame in which all three are hidden together, so the times below start from a
    // common point.
    ASSERT_TRUE(RunUntil([&] { return !look(0)->activeSelf() && !look(1)->activeSelf() && !look(2)->activeSelf(); }, 5.0));
    const float hidden = NuvroEngine::Time::time();
    std::vector<std::pair<std::string, float>> shown;
    ASSERT_TRUE(RunUntil(
        [&] {
            for (size_t i = 0; i < placed.size(); ++i)
            {
                // Records a ticket only the first time it is seen active; later frames would
                // otherwise add it again.
                const bool seen = std::any_of(shown.begin(), shown.end(), [&](const auto& entry) { return entry.first == placed[i].first; });
                if (look(i)->activeSelf() && !seen)
                    shown.push_back({placed[i].first, NuvroEngine::Time::time() - hidden});
            }
            return shown.size() == placed.size();
        },
        5.0));
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_FALSE(pending->get_MarkerPending());
    ASSERT_EQ(host.parents.size(), 1u) << "the pending marker alone was rebuilt";
    // The rebuilt marker is the owner now, so the object that was hidden and shown is the new one,
    // not the look made in MakeTicket.
    EXPECT_EQ(pending->get_Owner().Get(), pending->Widget->gameObject().Get());
    EXPECT_EQ(shown[0].first, "Left");
    EXPECT_EQ(shown[1].first, "Middle");
    EXPECT_EQ(shown[2].first, "Right");
    EXPECT_NEAR(shown[0].second, TicketHuntController::kRevealDelay, 0.05f);
    // Between the first and the third ticket lie two gaps of 1/3 second, so 2/3 in all.
    EXPECT_NEAR(shown[2].second - shown[0].second, 2.0f / 3.0f, 0.05f) << "a third of a second apart";
    EXPECT_TRUE(m_Display == nullptr || m_Display->counts.empty()) << "the countdown waits for the reveal's hold";
}

// Runs two complete hunts on one controller, so it also shows that a second hunt works after the
// first has ended.
TEST_F(TicketHuntIntroTest, IntroAndResultObjectsWithoutAnAnimationShowForTheirStepOnly)
{
    // Each case: whether the hunt has the objects; the countdown's first number comes
    // right after the intro's half-second pause, either way.
    for (const bool withObjects : {false, true})
    {
        SCOPED_TRACE(withObjects ? "intro and result objects" : "none");
        // The counts are emptied because the pool may hand the same display out again, and old
        // entries would end the wait below too early.
        if (m_Display != nullptr)
            m_Display->counts.clear();
        m_Display = nullptr;
        // Neither object gets an animator, so the controller treats both animations as finished
        // straight away.
        m_Hunt->IntroObject = withObjects ? Make("Intro") : nullptr;
        m_Hunt->ResultObject = withObjects ? Make("Result") : nullptr;
        if (withObjects)
        {
            m_Hunt->IntroObject->SetActive(false);
            m_Hunt->ResultObject->SetActive(false);
        }
        const float began = NuvroEngine::Time::time();
        m_Hunt->BeginHunt();
        ASSERT_TRUE(RunUntil([this] { return m_Display != nullptr && !m_Display->counts.empty(); }, 10.0));
        // No tickets are placed, so the reveal adds only its delay and its hold. The 0.15 seconds
        // of tolerance cover about seven frames spent on single-frame yields.
        EXPECT_NEAR(m_Display->counts[0].second - began, TicketHuntController::kIntroPause + TicketHuntController::kRevealDelay + TicketHuntController::kRevealHold,
                    0.15f);
        if (withObjects)
        {
            EXPECT_FALSE(m_Hunt->IntroObject->activeSelf());
        }
        RunFor(3.3);
        SettleCamera();
        m_Hunt->EndHunt();
        // True before any frame runs, as the outro sets it ahead of its first yield.
        EXPECT_TRUE(m_Hunt->get_ResultShown());
        if (withObjects)
        {
            EXPECT_TRUE(m_Hunt->ResultObject->activeSelf());
        }
        // Five frames take the outro past its one-frame wait and into the final hold, where the
        // result is hidden but the camera still has the intro's speed.
        RunFor(0.1);
        EXPECT_FALSE(m_Hunt->get_ResultShown());
        if (withObjects)
        {
            EXPECT_FALSE(m_Hunt->ResultObject->activeSelf());
        }
        EXPECT_EQ(m_Context->TouchCamera->LerpSpeed, TicketHuntController::kIntroLerpSpeed);
        // Long enough for the hold to run out, with no view switch by the player to restore the
        // speed sooner.
        RunFor(2.1);
        EXPECT_EQ(m_Context->TouchCamera->LerpSpeed, kCameraLerpSpeed);
    }
}

TEST_F(TicketHuntIntroTest, TheEndGivesTheMapBackAndTakesTheHuntsTicketsOff)
{
    Ref<Game::Map::MapHud> hud = Make("Map Hud")->AddComponent<Game::Map::MapHud>();
    hud->ticketCounter = Make("Ticket Counter")->AddComponent<Game::Figures::CurrencyDisplay>();
    Ref<NuvroEngine::GameObject> displayObject = Make("Game Hud");
    // Kept inactive until the button and its sprite are in place, so the display is complete when
    // it is switched on.
    displayObject->SetActive(false);
    Ref<Game::Map::GameHud> display = displayObject->AddComponent<Game::Map::GameHud>();
    Ref<NuvroEngine::GameObject> buttonObject = Make("Hud Button", displayObject);
    display->hudButton = buttonObject->AddComponent<Game::FrontEnd::HudButton>();
    Ref<Sprite2DToolkit::SpriteComponent> buttonFace = buttonObject->AddComponent<Sprite2DToolkit::SpriteComponent>();
    displayObject->SetActive(true);
    RunIntro();
    EXPECT_FLOAT_EQ(Game::FrontEnd::HudButton::kInactiveGrey, buttonFace->Sprite().GetColor().r) << "the display's button looks disabled";
    SettleCamera();
    // Gives the player something to lose: EndHunt must take these 7 off and leave 0.
    Game::Figures::PlayerData::Instance()->AddTickets(7);
    RunFor(2.0);
    // Held separately, because EndHunt clears the controller's reference and the pooled object is
    // still to be checked.
    Ref<NuvroEngine::GameObject> countdown = m_Hunt->CountdownObject;
    ASSERT_NE(countdown, nullptr);

    m_Hunt->EndHunt();
    EXPECT_EQ(Game::Figures::PlayerData::Instance()->get_Currency(), 0);
    EXPECT_EQ(m_Context->get_Mode(), 0);
    EXPECT_TRUE(m_Context->TouchCamera->get_PinchEnabled());
    EXPECT_TRUE(m_Context->TouchCamera->get_DoubleTapEnabled());
    EXPECT_EQ(m_Hunt->CountdownObject, nullptr);
    EXPECT_FALSE(m_Display->get_Shown());
    // The release is judged a frame later and not in the same call.
    m_Loop.Frame(kFrame);
    EXPECT_FALSE(countdown->activeSelf()) << "back in the pool";
    // The avatar must get back 1.5, the speed from before the hunt, and not the 2.5 it has while
    // the hunt runs.
    EXPECT_EQ(m_Avatar->endedEffects, (std::vector<float>{1.5f}));
    // With no result object the outro has nothing to wait for after its first yield, so the
    // button's look is back by this frame.
    m_Loop.Frame(kFrame);
    EXPECT_FLOAT_EQ(1.0f, buttonFace->Sprite().GetColor().r) << "the outro gives the button its look back";
}

TEST_F(TicketHuntIntroTest, APlayersViewSwitchDuringTheOutroGivesTheCameraItsSpeedBackAtOnce)
{
    RunIntro();
    SettleCamera();
    m_Hunt->EndHunt();
    // Brings the outro into its hold, after its own two switches, which is when it listens for the
    // player's.
    RunFor(0.1);
    ASSERT_EQ(m_Context->TouchCamera->LerpSpeed, TicketHuntController::kIntroLerpSpeed);
    m_Context->TouchCamera->m_OverviewStarted.Invoke();
    EXPECT_EQ(m_Context->TouchCamera->LerpSpeed, kCameraLerpSpeed);
    // A value that is neither the saved nor the intro's speed: a handler still subscribed would
    // turn it back to 7.
    m_Context->TouchCamera->LerpSpeed = 5.0f;
    m_Context->TouchCamera->m_CloseViewStarted.Invoke();
    EXPECT_EQ(m_Context->TouchCamera->LerpSpeed, 5.0f) << "heard once";
}

TEST_F(TicketHuntIntroTest, TheEntryIsPaidOnceAndRefundedAtMostOnce)
{
    Ref<Game::Map::MapHud> hud = Make("Map Hud")->AddComponent<Game::Map::MapHud>();
    // Paying and refunding go through this counter, so without it the balance would not move.
    hud->ticketCounter = Make("Ticket Counter")->AddComponent<Game::Figures::CurrencyDisplay>();
    Ref<Game::Figures::PlayerData> player = Game::Figures::PlayerData::Instance();
    player->AddTickets(10);
    // Starting from 10, the payment leaves 7 and the first refund restores 10; a repeated refund
    // would show up as 13.
    m_Hunt->EntryCost = 3;
    m_Hunt->RefundEntry();
    EXPECT_EQ(player->get_Currency(), 10) << "nothing paid, nothing refunded";
    m_Hunt->PayEntry();
    EXPECT_EQ(player->get_Currency(), 7);
    m_Hunt->RefundEntry();
    m_Hunt->RefundEntry();
    EXPECT_EQ(player->get_Currency(), 10);
    // Called on the class and not on the hunt, since it needs only the player data.
    TicketHuntController::ResetTickets();
    EXPECT_EQ(player->get_Currency(), 0);
}
} // namespace
