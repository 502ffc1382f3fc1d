// The hunt's countdown once the camera has settled: the last seconds shown from 13 s left
// and the whole seconds 10 down to 1, a ticket that lifts the time above 13 s taking the
// display away until the time falls again, the first five seconds, the ambient rhythm
// kept across hunts, and the end that gives the avatar its speed back and releases the
// hunt's objects.

#include "Game/Map/TicketHuntController.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Game/Core/Services/ObjectPool.h"
#include "Game/Core/Services/RecordingSoundPlayer.h"
#include "Game/Map/TicketHuntControllerTestSupport.h"
#include "ScriptApi/RichText/RecordingRichText.h"

namespace
{
using Game::Map::TicketHuntController;
using ScriptRuntime::Ref;

// The handler is a plain function, so the count is a static that outlives a test; a test that
// reads it sets it to zero first.
int s_Ended = 0;
void CountEnd()
{
    ++s_Ended;
}

class TicketHuntControllerTest : public Game::Map::TicketHuntControllerTestBase
{
protected:
    // The base's SetUp comes first because it wakes the map and installs the resource table the
    // display goes into; AddHunt comes last, when the hunt's display can already be loaded.
    void SetUp() override
    {
        TicketHuntControllerTestBase::SetUp();
        Ref<NuvroEngine::GameObject> display = Make("HuntLastSeconds");
        display->SetActive(false);
        Make(TicketHuntController::kLastSecondsTextName, display)->AddComponent<RichText::RecordingRichText>();
        Game::Core::TestResourceTable::AddObject(TicketHuntController::kLastSecondsPath, display);
        AddHunt();
    }
    // Frames of 0.1 s; the whole seconds the display shows, each time it changes.
    void RunFor(double seconds)
    {
        // Adding a half before the cut to int rounds to the nearest frame: 6.8 s gives 68.5, so 68
        // frames, and a product just under a whole number loses none.
        for (int frames = static_cast<int>(seconds * 10.0 + 0.5); frames > 0; --frames)
        {
            m_Loop.Frame(0.1);
            // The text is fetched anew each frame, since the display can come and go while the
            // hunt runs.
            if (Ref<RichText::RichTextBase> text = m_Hunt->LastSecondsText; NuvroEngine::Object::op_Implicit(text.Get()))
            {
                const std::string shown = System::String::Utf8Of(text->text());
                // At 0.1 s a frame a number stays for about ten frames, so a repeat of the last
                // entry is dropped; empty text is never listed.
                if (!shown.empty() && (m_Shown.empty() || m_Shown.back() != shown))
                    m_Shown.push_back(shown);
            }
        }
    }
    int AmbientPlays() const
    {
        int plays = 0;
        // rfind from position 0 can match only at the start of the name, which makes this a prefix
        // test.
        for (const Game::Core::SoundPlayRequest& request : m_Sounds.m_Requests)
            plays += request.name.rfind(TicketHuntController::kAmbientPrefix, 0) == 0 ? 1 : 0;
        return plays;
    }

    Game::Core::RecordingSoundPlayer m_Sounds;
    std::vector<std::string> m_Shown;
};

TEST_F(TicketHuntControllerTest, TheLastSecondsShowFromThirteenAndCountDownToTheEnd)
{
    s_Ended = 0;
    m_Hunt->add_HuntEnded(TicketHuntController::Handler(&CountEnd));
    m_Hunt->OnCameraSettled();
    EXPECT_TRUE(m_Hunt->get_IsRunning());
    EXPECT_EQ(m_Avatar->moveSpeed, 2.5f);
    EXPECT_TRUE(m_Avatar->inputEnabled);
    // Of the 20 s, 13.2 are left here and 12.9 after the next 0.3 s, so neither check hangs on the
    // rounding of summed frames.
    RunFor(6.8);
    EXPECT_FALSE(m_Hunt->LastSecondsShown);
    RunFor(0.3);
    EXPECT_TRUE(m_Hunt->LastSecondsShown) << "at 13 s left";
    ASSERT_NE(m_Hunt->LastSecondsObject, nullptr);
    // 19.8 s have run and 0.2 are left; the 0.3 s after that carry the hunt past its end.
    RunFor(12.7);
    EXPECT_TRUE(m_Hunt->get_IsRunning());
    EXPECT_EQ(s_Ended, 0);
    RunFor(0.3);
    EXPECT_FALSE(m_Hunt->get_IsRunning());
    EXPECT_EQ(s_Ended, 1);
    // The display is up from 13 s, yet the list starts at 10: no number was seen before that.
    EXPECT_EQ(m_Shown, (std::vector<std::string>{"10", "9", "8", "7", "6", "5", "4", "3", "2", "1"}));
    EXPECT_EQ(m_Avatar->endedEffects, (std::vector<float>{1.5f})) << "the avatar's own speed from before the hunt";
}

TEST_F(TicketHuntControllerTest, ATicketAboveThirteenSecondsTakesTheDisplayAwayUntilTheTimeFallsAgain)
{
    m_Hunt->OnCameraSettled();
    // 12 s are left, so the ticket's 5 s make 17; the tolerance allows about a frame of drift.
    RunFor(8.0);
    ASSERT_TRUE(m_Hunt->LastSecondsShown);
    m_Hunt->AddTicketTime();
    EXPECT_NEAR(m_Hunt->TimeLeft, 17.0f, 0.15f);
    RunFor(0.1);
    EXPECT_FALSE(m_Hunt->LastSecondsShown);
    EXPECT_EQ(m_Hunt->LastSecondsObject, nullptr);
    // With the frame above, 3.9 s have run since the ticket and 13.1 are left; 0.3 s more bring
    // the time to 12.8.
    RunFor(3.8);
    EXPECT_FALSE(m_Hunt->LastSecondsShown);
    RunFor(0.3);
    EXPECT_TRUE(m_Hunt->LastSecondsShown);
}

TEST_F(TicketHuntControllerTest, JustStartedHoldsForTheFirstFiveSeconds)
{
    EXPECT_FALSE(m_Hunt->get_JustStarted());
    m_Hunt->OnCameraSettled();
    RunFor(4.8);
    EXPECT_TRUE(m_Hunt->get_JustStarted());
    RunFor(0.4);
    EXPECT_FALSE(m_Hunt->get_JustStarted());
}

TEST_F(TicketHuntControllerTest, TheAmbientRhythmStartsAtOnceAndGoesOnAcrossHunts)
{
    m_Hunt->OnCameraSettled();
    RunFor(0.1);
    EXPECT_EQ(AmbientPlays(), 1) << "the first running frame";
    RunFor(3.0);
    m_Hunt->EndHunt();
    RunFor(2.0);
    m_Hunt->OnCameraSettled();
    // The first hunt ran 3.1 s of the 5 s rhythm, and the 2 s between the hunts do not count.
    // After 1.8 s of the second hunt 0.1 s is left, so the next 0.3 s bring the second play. A
    // rhythm that restarted, or ran on between hunts, would have played sooner.
    RunFor(1.8);
    EXPECT_EQ(AmbientPlays(), 1) << "1.9 s of the 5 s are left from the first hunt";
    RunFor(0.3);
    EXPECT_EQ(AmbientPlays(), 2);
}

TEST_F(TicketHuntControllerTest, TheEndReleasesTheHuntsTicketsAndPickups)
{
    Ref<NuvroEngine::GameObject> prefab = Make("Ticket");
    prefab->SetActive(false);
    Game::Core::TestResourceTable::AddObject("Test/Ticket", prefab);
    m_Hunt->Tickets = ScriptRuntime::New<TicketHuntController::ObjectList>();
    m_Hunt->Pickups = ScriptRuntime::New<TicketHuntController::ObjectList>();
    // The test keeps its own references, because the hunt's two lists are gone by the time the
    // objects are checked.
    std::vector<Ref<NuvroEngine::GameObject>> spawned;
    for (int i = 0; i < 3; ++i)
    {
        spawned.push_back(Game::Core::ObjectPool::Spawn(System::String::New("Test/Ticket"), NuvroEngine::Vector3{}));
        (i < 2 ? m_Hunt->Tickets : m_Hunt->Pickups)->Add(spawned.back());
    }
    m_Hunt->OnCameraSettled();
    m_Hunt->EndHunt();
    m_Loop.Frame(0.1);
    for (const Ref<NuvroEngine::GameObject>& object : spawned)
        EXPECT_FALSE(object->activeSelf());
    EXPECT_EQ(m_Hunt->Tickets, nullptr);
    EXPECT_EQ(m_Hunt->Pickups, nullptr);
}
} // namespace
