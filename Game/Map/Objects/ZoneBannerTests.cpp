// The zone banner: a new zone shows its icon and name for one run of the animation, half
// a second after the scene's loading transition has ended; no zone hides a shown banner,
// a queued map sequence hides instead of showing, and zones outside 1 to 9 show nothing.

#include "Game/Map/Objects/ZoneBanner.h"

#include <gtest/gtest.h>

#include "Game/FrontEnd/SceneLoading/RecordingSceneLoader.h"
#include "Game/Map/MapControllerTestSupport.h"
#include "Game/Map/Objects/TestMapSequence.h"
#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "Runtime/Animation/Animator/AnimatorTestClasses.h"
#include "ScriptApi/RichText/RecordingRichText.h"

namespace
{
using Game::Map::ZoneBanner;
using ScriptRuntime::Ref;

// Builds a banner whose visible part is a separate child object, so the component stays active and
// subscribed while the child is switched on and off.
class ZoneBannerTest : public Game::Map::MapControllerTest
{
protected:
    void RegisterMoreTestClasses() override
    {
        MapControllerTest::RegisterMoreTestClasses();
        RegisterAnimatorTestClasses();
    }
    void SetUp() override
    {
        m_MoreImages.push_back("NuvroEngine.AnimationModule.dll");
        MapControllerTest::SetUp();
        Game::Map::MapSequence::ResetStatics();
        // With these flags the banner's wait for the loading transition ends at once; the last
        // test uses the opposite ones to hold it back.
        Game::FrontEnd::RecordingSceneLoader::SetFlags(false, true, true);
        // Only zone 3's key gets a text, so that is the zone whose label is checked.
        m_Host.AddTable("EN", "Common", "<texts><entry key='zone_name_market'>Market Street</entry></texts>");
        Wake();
        Ref<NuvroEngine::GameObject> bannerObject = Make("Zone Banner");
        // Kept inactive while the parts are assigned, so that OnEnable runs only when the object
        // is activated below.
        bannerObject->SetActive(false);
        m_Banner = bannerObject->AddComponent<ZoneBanner>();
        Ref<NuvroEngine::GameObject> shown = Make("Banner", bannerObject);
        shown->SetActive(false);
        m_Banner->BannerAnimator = shown->AddComponent<NuvroEngine::Animator>();
        m_Banner->IconSprite = Make("Icon", shown)->AddComponent<Sprite2DToolkit::SpriteComponent>();
        m_Banner->NameLabel = Make("Name", shown)->AddComponent<RichText::RecordingRichText>();
        bannerObject->SetActive(true);
        // The animation stands at its start and does not advance with the frames, so it counts as
        // playing until a test sets its time to 1.
        m_Animators->SetCurrent(m_Banner->BannerAnimator.Get(), "Show", 0.0f);
    }
    void TearDown() override
    {
        m_Banner = nullptr;
        Game::FrontEnd::RecordingSceneLoader::SetFlags(false, false, false);
        Game::Map::MapSequence::ResetStatics();
        MapControllerTest::TearDown();
    }
    // Reads the child's own switch, the one the banner flips, and not the state of its parents.
    bool Shown() { return m_Banner->BannerAnimator->gameObject()->activeSelf(); }
    // Raises the context's event directly, so no avatar has to move.
    void EnterZone(int32_t zone) { m_Context->m_ZoneChanged.Invoke(zone); }
    void RunFor(double seconds)
    {
        // The small tolerance absorbs the rounding of the summed steps: 0.45 seconds is nine
        // frames and 0.1 is two, never one more.
        for (double t = 0.0; t < seconds - 1e-9; t += 0.05)
            m_Loop.Frame(0.05);
    }

    Ref<ZoneBanner> m_Banner;
};

// Nine frames (0.45 s) stay below the half second delay; two more make 0.55 s and the banner is
// up.
TEST_F(ZoneBannerTest, ANewZoneShowsItsNameForOneRunOfTheAnimation)
{
    EnterZone(3);
    // The label is filled by the zone change itself, before a single frame has run.
    EXPECT_EQ(System::String::Utf8Of(m_Banner->NameLabel->text()), "Market Street");
    RunFor(0.45);
    EXPECT_FALSE(Shown());
    RunFor(0.1);
    EXPECT_TRUE(Shown());
    RunFor(2.0);
    EXPECT_TRUE(Shown()) << "the animation plays on";
    // Time 1 is the end of the animation, which the waiting coroutine notices in one of the next
    // frames.
    m_Animators->SetCurrent(m_Banner->BannerAnimator.Get(), "Show", 1.0f);
    RunFor(0.1);
    EXPECT_FALSE(Shown());
}

TEST_F(ZoneBannerTest, NoZoneHidesAShownBannerAndZonesWithoutAnEntryShowNothing)
{
    EnterZone(3);
    RunFor(0.6);
    ASSERT_TRUE(Shown());
    // Checked without running a frame: hiding happens inside the event.
    EnterZone(0);
    EXPECT_FALSE(Shown());
    // One zone just above the table and one below zero; a second each is twice the delay, so a
    // late banner would be seen.
    for (const int32_t zone : {10, -1})
    {
        EnterZone(zone);
        RunFor(1.0);
        EXPECT_FALSE(Shown()) << zone;
    }
}

// Zone 4 has an entry of its own, so only the queued sequence can be what hides the banner. Its
// body of 5 seconds outlasts the second that is checked.
TEST_F(ZoneBannerTest, AZoneChangeDuringAQueuedSequenceHidesTheBanner)
{
    EnterZone(3);
    RunFor(0.6);
    ASSERT_TRUE(Shown());
    Ref<Game::Map::TestMapSequence> sequence = Make("Sequence")->AddComponent<Game::Map::TestMapSequence>();
    sequence->bodySeconds = 5.0f;
    sequence->Play();
    EnterZone(4);
    EXPECT_FALSE(Shown());
    RunFor(1.0);
    EXPECT_FALSE(Shown());
}

// The two seconds spent in the transition must not count towards the delay. After the flags change
// the first frame only ends the wait for the transition, so the check at 0.6 s leaves some room
// beyond the half second.
TEST_F(ZoneBannerTest, AZoneEnteredDuringTheLoadingTransitionShowsHalfASecondAfterItEnds)
{
    Game::FrontEnd::RecordingSceneLoader::SetFlags(true, false, false);
    EnterZone(3);
    RunFor(2.0);
    EXPECT_FALSE(Shown());
    Game::FrontEnd::RecordingSceneLoader::SetFlags(false, true, true);
    RunFor(0.45);
    EXPECT_FALSE(Shown());
    RunFor(0.15);
    EXPECT_TRUE(Shown());
}
} // namespace
