// A district's overlay and its reveal: the overlay fades in with the overview and out,
// hidden after, with the close view; the reveal waits for the dialogue to close and then
// for the missions panel, returns from the overview through the HUD's item first, fades
// nothing in on overview events while it plays, moves the camera target to the district
// in 2 s, gives the input it took back only at its end, and only district 9 plays its
// conversation.

#include "Game/Map/Objects/DistrictRevealSequence.h"

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "Game/Core/Services/ObjectPool.h"
#include "Game/Core/Services/RecordingSoundPlayer.h"
#include "Game/Map/MapControllerTestSupport.h"
#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "Game/Toolkits/Sprite2D/ToolkitPartComponents.h"
#include "Game/Toolkits/Tween/TweenHost.h"

namespace
{
using Game::Map::DistrictRevealSequence;
using ScriptRuntime::Ref;

// Builds a HUD, a hub and one district on top of the map controller's scene. The tests then step
// simulated time with RunUntil and RunFor and read the results from the scene objects, the story
// link and the click counter.
class DistrictRevealSequenceTest : public Game::Map::MapControllerTest
{
protected:
    static constexpr double kFrame = 0.05;

    void SetUp() override
    {
        MapControllerTest::SetUp();
        InstallDialoguePlayer();
        Tweening::TweenHost::EnsureDriver();
        Wake();
        Ref<NuvroEngine::GameObject> hudObject = Make("HUD");
        // The HUD stays inactive until its panels, parent and buttons are set, so that whatever
        // runs on enabling finds them filled in.
        hudObject->SetActive(false);
        m_Hud = hudObject->AddComponent<Game::Map::GameHud>();
        m_Hud->panelA = Make("Panel A", hudObject)->AddComponent<Game::Map::TestHudPanel>();
        m_Hud->panelB = Make("Panel B", hudObject)->AddComponent<Game::Map::TestHudPanel>();
        m_Hud->dialogueParent = Make("Dialogue Parent", hudObject)->transform();
        m_Hud->primaryButton = Make("Map Button", hudObject);
        m_Item = m_Hud->primaryButton->AddComponent<Sprite2DToolkit::UIItemComponent>();
        m_ItemBehaviour = m_Hud->primaryButton->AddComponent<Game::Map::TestHudPanel>();
        m_Hud->secondaryButton = Make("Second Button", hudObject);
        m_Hud->tertiaryButton = Make("Third Button", hudObject);
        hudObject->SetActive(true);
        // The HUD's item switches the view, as the map's button does.
        m_Item->Item().OnClick.Add([this] {
            // Counting here lets a test tell a return through the HUD's item from code that writes
            // IsOverview itself.
            ++m_Clicks;
            m_Context->TouchCamera->IsOverview = !m_Context->TouchCamera->IsOverview;
        });
        m_Hub = MakeInactiveHub();
        m_Hub->MissionsPanel = Make("Missions Panel", m_Hub->gameObject());
        // Hidden by default, because an open missions panel holds the reveal back and would stall
        // the tests that are not about it.
        m_Hub->MissionsPanel->SetActive(false);
        m_Hub->gameObject()->SetActive(true);
        m_Context->CameraTarget->set_position(NuvroEngine::Vector3{});
        m_Avatar->transform()->set_position(NuvroEngine::Vector3{1.0f, 0.0f, 1.0f});

        Ref<NuvroEngine::GameObject> districtObject = Make("District");
        districtObject->SetActive(false);
        m_District = districtObject->AddComponent<DistrictRevealSequence>();
        m_District->OverlayRoot = Make("Overlay", districtObject);
        for (const char* name : {"Outline", "Name"})
            m_Sprites.push_back(Make(name, m_District->OverlayRoot)->AddComponent<Sprite2DToolkit::SpriteAnimatorComponent>());
        m_District->CameraPoint = Make("District Point")->transform();
        m_District->CameraPoint->set_position(NuvroEngine::Vector3{20.0f, 0.0f, -10.0f});
        // An id other than kConversationDistrict, so the reveal ends without a conversation unless
        // a test changes it.
        m_District->DistrictId = 4;
        districtObject->SetActive(true);
        // One frame lets the district's start run and hide the overlay before a test looks at it;
        // it also adds 0.05 s to later time checks.
        m_Loop.Frame(kFrame);
    }
    void TearDown() override
    {
        m_District = nullptr;
        m_Sprites.clear();
        m_Item = nullptr;
        m_ItemBehaviour = nullptr;
        m_Hud = nullptr;
        m_Hub = nullptr;
        // The pool is reached through statics that outlast a test; destroying its object and
        // resetting them keeps one test's pool out of the next.
        if (Ref<Game::Core::ObjectPool> pool = Game::Core::ObjectPool::Instance(); pool != nullptr)
            NuvroEngine::Object::DestroyImmediate(pool->gameObject().Get());
        Game::Core::ObjectPool::ResetStatics();
        MapControllerTest::TearDown();
    }
    // Steps whole frames and tests the condition after each one, so at least one frame passes
    // before it can return true, and a duration of zero returns false at once.
    bool RunUntil(const std::function<bool()>& condition, double seconds)
    {
        // Adding 0.5 rounds to the nearest frame: 0.15 / 0.05 can come out just under 3, and a
        // bare cast would then run 2 frames instead of 3.
        for (int frames = static_cast<int>(seconds / kFrame + 0.5); frames > 0; --frames)
        {
            m_Loop.Frame(kFrame);
            if (condition())
                return true;
        }
        return false;
    }
    void RunFor(double seconds) { RunUntil([] { return false; }, seconds); }
    // The coroutine runs up to its first yield inside this call, which is why a test can check the
    // blocked input with no frame in between.
    void StartReveal() { m_District->StartCoroutine(m_District->PlayReveal()); }
    // Both parts are needed: an overview shows the overlay without a reveal, and a reveal that is
    // still waiting has not shown it yet.
    bool Revealing() { return m_District->OverlayRoot->activeSelf() && m_District->Playing; }
    float Alpha(size_t i) { return m_Sprites[i]->Sprite().Alpha(); }

    Game::Map::TestMapStoryLink m_Story;
    Game::Core::RecordingSoundPlayer m_Sounds;
    Ref<DistrictRevealSequence> m_District;
    std::vector<Ref<Sprite2DToolkit::SpriteAnimatorComponent>> m_Sprites;
    Ref<Game::Map::GameHud> m_Hud;
    Ref<Sprite2DToolkit::UIItemComponent> m_Item;
    Ref<Game::Map::TestHudPanel> m_ItemBehaviour;
    Ref<Game::Map::TestGameEvents> m_Hub;
    int m_Clicks = 0;
};

TEST_F(DistrictRevealSequenceTest, TheOverlayFadesInWithTheOverviewAndOutAndAwayWithTheCloseView)
{
    EXPECT_FALSE(m_District->OverlayRoot->activeSelf()) << "hidden after its start";
    ASSERT_EQ(m_District->Sprites->Count(), 2);
    // The alpha is cleared by hand so that reaching 1 proves a fade, not a value left from the
    // sprites' creation.
    for (size_t i = 0; i < 2; ++i)
        m_Sprites[i]->Sprite().SetAlpha(0.0f);
    m_Context->TouchCamera->m_OverviewStarted.Invoke();
    EXPECT_TRUE(m_District->OverlayRoot->activeSelf());
    RunFor(0.4);
    EXPECT_FLOAT_EQ(Alpha(0), 1.0f);
    EXPECT_FLOAT_EQ(Alpha(1), 1.0f);
    m_Context->TouchCamera->m_CloseViewStarted.Invoke();
    // Three frames into the fade-out the root must still be active, or the sprites would vanish at
    // once; after 0.4 s in total it is hidden.
    RunFor(0.15);
    EXPECT_TRUE(m_District->OverlayRoot->activeSelf()) << "while it fades";
    RunFor(0.25);
    EXPECT_FLOAT_EQ(Alpha(0), 0.0f);
    EXPECT_FALSE(m_District->OverlayRoot->activeSelf());
}

TEST_F(DistrictRevealSequenceTest, TheRevealWaitsForTheDialogueThenTheMissionsPanelAndKeepsTheInputUntilItsEnd)
{
    // Both obstacles stand at the start; the dialogue is lifted first, so the second wait shows
    // that the missions panel holds the reveal by itself.
    m_Story.dialogueShown = true;
    m_Hub->MissionsPanel->SetActive(true);
    m_Avatar->inputEnabled = true;
    StartReveal();
    EXPECT_FALSE(m_Avatar->inputEnabled);
    EXPECT_TRUE(m_Context->TapsBlocked);
    RunFor(2.0);
    EXPECT_FALSE(m_Hub->get_Paused()) << "held by the dialogue";
    m_Story.dialogueShown = false;
    RunFor(2.0);
    EXPECT_FALSE(m_Hub->get_Paused()) << "held by the missions panel";
    m_Hub->MissionsPanel->SetActive(false);
    ASSERT_TRUE(RunUntil([this] { return m_Hub->get_Paused(); }, 2.0));
    // The 4.05 s is the 0.05 s frame from SetUp plus the two waits of 2 s; the margin of 0.15 s
    // allows three frames.
    EXPECT_NEAR(NuvroEngine::Time::time(), 4.05f + DistrictRevealSequence::kHudFade, 0.15f) << "the HUD's fade first";
    EXPECT_FALSE(m_ItemBehaviour->enabled());
    EXPECT_FALSE(m_Context->TouchCamera->get_PanEnabled());
    EXPECT_FALSE(m_Hub->gameObject()->activeSelf());

    ASSERT_TRUE(RunUntil([this] { return m_District->OverlayRoot->activeSelf(); }, 1.0));
    const NuvroEngine::Vector3 from = m_Context->CameraTarget->position();
    RunFor(1.0);
    const NuvroEngine::Vector3 halfway = m_Context->CameraTarget->position();
    EXPECT_GT(halfway.x, from.x);
    EXPECT_LT(halfway.x, 20.0f);
    // With the 1 s before it this makes 2.05 s, one frame past the 2 s move, so the last step has
    // run.
    RunFor(1.05);
    EXPECT_NEAR(m_Context->CameraTarget->position().x, 20.0f, 1e-3f) << "at the district after 2 s";
    EXPECT_FALSE(m_Avatar->inputEnabled);

    // The returned input marks the end of the reveal, so everything checked below must already be
    // restored on that same frame.
    ASSERT_TRUE(RunUntil([this] { return m_Avatar->inputEnabled; }, 10.0));
    EXPECT_FALSE(m_District->Playing);
    EXPECT_FALSE(m_District->OverlayRoot->activeSelf());
    EXPECT_TRUE(m_ItemBehaviour->enabled());
    EXPECT_TRUE(m_Context->TouchCamera->get_PanEnabled());
    EXPECT_FALSE(m_Hub->get_Paused());
    EXPECT_TRUE(m_Hub->gameObject()->activeSelf());
    EXPECT_TRUE(m_Story.dialogues.empty()) << "district 4 plays no conversation";
}

TEST_F(DistrictRevealSequenceTest, StartedInTheOverviewItReturnsThroughTheHudItemAndOverviewEventsFadeNothingIn)
{
    m_Context->TouchCamera->IsOverview = true;
    StartReveal();
    ASSERT_TRUE(RunUntil([this] { return m_Clicks > 0; }, 2.0));
    EXPECT_FALSE(m_Context->TouchCamera->IsOverview);
    ASSERT_TRUE(RunUntil([this] { return Revealing(); }, 3.0));
    // With the overlay hidden by hand in mid-reveal, finding it active after the event would mean
    // that the event had shown it.
    m_District->HideOverlay();
    m_Context->TouchCamera->m_OverviewStarted.Invoke();
    EXPECT_FALSE(m_District->OverlayRoot->activeSelf()) << "the reveal's own steps show the overlay";
}

TEST_F(DistrictRevealSequenceTest, OnlyDistrictNinePlaysItsConversation)
{
    Ref<NuvroEngine::Object> talk = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("District Nine"));
    Game::Core::TestResourceTable::AddObject(std::string(Game::Map::GameContext::kConversationFolder) + DistrictRevealSequence::kConversationName, talk);
    m_Story.playableConversations.push_back(talk);
    m_District->DistrictId = DistrictRevealSequence::kConversationDistrict;
    StartReveal();
    ASSERT_TRUE(RunUntil([this] { return !m_Story.dialogues.empty(); }, 15.0));
    EXPECT_EQ(m_Story.dialogues[0].conversation.Get(), talk.Get());
    RunFor(1.0);
    EXPECT_FALSE(m_Avatar->inputEnabled) << "the input waits for the conversation";
    // Deactivating the conversation's object is how the test ends it; the input must then return
    // within 2 s.
    m_Story.dialogues.back().object->SetActive(false);
    EXPECT_TRUE(RunUntil([this] { return m_Avatar->inputEnabled; }, 2.0));
}
} // namespace
