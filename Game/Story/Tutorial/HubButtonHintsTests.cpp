// The hub button's three map hints on the player loop over a map scene built in code:
// the readiness checks each hint waits out (in its own order, each once), the map lock
// and unlock, the captions tapped through, the label beside the hub button, the keys
// added at the end, and a hint cut short with the map locked.

#include "Game/Story/Tutorial/HubButtonHints.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/Core/Localization/TestLocalizationHost.h"
#include "Game/Core/SceneState/TestSceneFlowState.h"
#include "Game/Core/Services/PersistentAppManager.h"
#include "Game/Figures/PlayerData.h"
#include "Game/Figures/TestSaveSystem.h"
#include "Game/FrontEnd/SceneLoading/RecordingSceneLoader.h"
#include "Game/Map/Camera/TouchCameraController.h"
#include "Game/Map/GameEvents.h"
#include "Game/Map/GameHud.h"
#include "Game/Map/TestMapScene.h"
#include "Game/Story/Tutorial/TutorialMapTestFixture.h"
#include "Game/Story/Tutorial/TutorialMapProcedures.h"
#include "Game/Story/Tutorial/TutorialStepBehaviour.h"
#include "ScriptApi/AnimationModule/TestAnimatorCalls.h"
#include "ScriptApi/CoreModule/FakeEngineObjects.h"

namespace
{
using namespace TutorialOverlayTestFixture;
using Game::Figures::PlayerData;

// Stands for the mouse button in the faked GetMouseButtonDown; it is static because the fake is a
// plain function, which has no fixture to read from.
bool s_HintTapDown = false;
bool HintTapDown(int32_t)
{
    return s_HintTapDown;
}

class HubButtonHintTest : public TutorialMapTest
{
protected:
    void SetUp() override
    {
        m_MoreImages.push_back("Game.Story.dll");
        TutorialMapTest::SetUp();
        m_Fakes->Add<bool(int32_t)>("NuvroEngine.Input::GetMouseButtonDown(System.Int32)", &HintTapDown);
        s_HintTapDown = false;
        m_Texts.m_Settings.tables = {"Common", kTutorialSheet};
        m_Texts.AddTable("EN", "Common", "<texts/>");
        std::string entries;
        // Gives each key a text made from its own name, so key B1 reads as "text B1" and a caption
        // shows which key it came from.
        for (const char* key : kTutorialSheetKeys)
            entries += std::string("<entry key='") + key + "'>text " + key + "</entry>";
        m_Texts.AddTable("EN", kTutorialSheet, "<texts>" + entries + "</texts>");
        m_Texts.Install();
        // The active hint is static and would outlast a test, so it is reset both before and
        // after.
        TutorialStepBehaviour::ResetStatics();
        Game::FrontEnd::RecordingSceneLoader::SetFlags(false, true, true);
    }
    void TearDown() override
    {
        TutorialStepBehaviour::ResetStatics();
        Game::FrontEnd::RecordingSceneLoader::SetFlags(false, false, false);
        TutorialMapTest::TearDown();
    }

    // The component is added while the holder is inactive, so UnlockKey is already set when
    // activation wakes the hint.
    template<typename T>
    Ref<T> MakeHint(const char* unlockKey)
    {
        GameObjectRef holder = Made("hint");
        holder->SetActive(false);
        Ref<T> hint = holder->AddComponent<T>();
        hint->UnlockKey = System::String::New(unlockKey);
        holder->SetActive(true);
        return hint;
    }
    static Ref<PlayerData> Player() { return PlayerData::Instance(); }
    // The Level set here is what AnyFigureValueAtLeast compares: 5 passes the hints' threshold and
    // 4 does not.
    void GiveFigureOfValue(int32_t value)
    {
        Ref<Game::Figures::FigureInstance> figure = ScriptRuntime::New<Game::Figures::FigureInstance>(Player()->Figures->Count() + 1);
        figure->Level = value;
        Player()->Figures->Add(figure);
    }
    // The button is down for one frame and up for the next, so two calls in a row are two separate
    // presses.
    void Tap()
    {
        s_HintTapDown = true;
        m_Loop.Frame(0.02);
        s_HintTapDown = false;
        m_Loop.Frame(0.02);
    }
    // Makes SceneLoader::IsLoading true and leaves it so; the two frames let the polling hint see
    // it and finish.
    void StartLoad()
    {
        Game::FrontEnd::RecordingSceneLoader::SetFlags(true, false, false);
        Frames(2);
    }
    std::string CaptionText()
    {
        return m_Overlay->caption != nullptr ? m_Overlay->caption->Text->text()->ToUtf8() : std::string("(none)");
    }
    Game::Core::TestLocalizationHost m_Texts;
};

TEST_F(HubButtonHintTest, TheSceneHintLocksTheMapUntilASceneLoadAndAddsItsOwnKeyAfterTheUnlock)
{
    // Value 5 is the least that lets this hint's CanBegin pass.
    GiveFigureOfValue(5);
    Game::Core::PersistentAppManager::Instance()->SetActiveState(true);
    MakeHint<HubButtonSceneHint>("scene_hint_done");
    Frames(3);
    EXPECT_EQ(AllSwitches(false), Switches());
    EXPECT_EQ((std::vector<std::pair<bool, bool>>{{true, true}}), m_PathFinder->stops);
    ASSERT_EQ(1u, m_Overlay->Labels().size());
    // The hub button at (4, 6) shows at (70, 55); the label sits 10 left and 25 below.
    EXPECT_EQ((Vector3{60, 30, kCameraBZ + 200}), m_Overlay->Labels()[0]->transform()->position());
    EXPECT_EQ(1, m_Overlay->Labels()[0]->get_Layout());
    Tap();
    Frames(10);
    EXPECT_TRUE(MapLocked()) << "only a scene load ends it";

    StartLoad();
    EXPECT_EQ(AllSwitches(true), Switches());
    EXPECT_TRUE(m_Overlay->Labels().empty());
    EXPECT_TRUE(Player()->IsUnlocked(HubButtonSceneHint::kPressedKey));
    EXPECT_TRUE(Player()->IsUnlocked("scene_hint_done"));
    EXPECT_EQ(nullptr, TutorialStepBehaviour::get_Active());
}

// Puts at most one obstacle in the way of a hint and looks at whether the map got locked. The
// scene hint's order string is one check shorter than the other two, and the pop-up is the
// obstacle in its rows that does not hold it back.
TEST_F(HubButtonHintTest, EachHintWaitsOutItsOwnChecks)
{
    enum Hint { kScene, kCaption, kTap };
    const struct
    {
        const char* what;
        Hint hint;
        bool popupUp, hudShown, mapInputOff, dialogue, transition;
        bool waits;
    } cases[] = {
        {"scene hint, nothing in the way", kScene, false, false, false, false, false, false},
        {"scene hint, pop-up up", kScene, true, false, false, false, false, false},
        {"caption hint, pop-up up", kCaption, true, false, false, false, false, true},
        {"tap hint, pop-up up", kTap, true, false, false, false, false, true},
        {"scene hint, HUD shown", kScene, false, true, false, false, false, true},
        {"tap hint, HUD shown", kTap, false, true, false, false, false, true},
        {"scene hint, map input off", kScene, false, false, true, false, false, true},
        {"caption hint, map input off", kCaption, false, false, true, false, false, true},
        {"tap hint, a dialogue shows", kTap, false, false, false, true, false, true},
        {"caption hint, a transition runs", kCaption, false, false, false, false, true, true},
    };
    // Needed by the scene hint's CanBegin; without it those rows would never lock the map, and the
    // ones expected to wait would pass for the wrong reason.
    GiveFigureOfValue(5);
    for (const auto& c : cases)
    {
        TutorialStepBehaviour::ResetStatics();
        m_Hud->popup->SetActive(c.popupUp);
        m_Hud->IsShown = c.hudShown;
        m_PathFinder->inputEnabled = !c.mapInputOff;
        m_Flow.dialogueActive = c.dialogue;
        m_Flow.transitioning = c.transition;
        Ref<HubButtonHint> hint;
        if (c.hint == kScene)
            hint = MakeHint<HubButtonSceneHint>("");
        else if (c.hint == kCaption)
        {
            hint = MakeHint<HubButtonCaptionHint>("");
            // The caption hint's own condition wants an item; its sequence is what is tested.
            Frames(1);
            hint->StartCoroutine(hint->RunSequence());
        }
        else
            hint = MakeHint<HubButtonTapHint>("");
        Frames(4);
        // A map still unlocked after four frames means the hint is held at its checks, so waits is
        // compared with the negation.
        EXPECT_EQ(c.waits, !MapLocked()) << c.what;
        // Cuts the hint short, which gives back the app's state but not the scene's switches; the
        // UnlockMap at the end of the row restores those for the next one.
        NuvroEngine::Object::DestroyImmediate(hint->gameObject().Get());
        m_Hud->popup->SetActive(false);
        m_Hud->IsShown = false;
        m_Flow.dialogueActive = m_Flow.transitioning = false;
        Game::Story::TutorialMapProcedures::UnlockMap(m_Context);
    }
}

TEST_F(HubButtonHintTest, ACheckPassedIsNotTestedAgain)
{
    // The caption hint tests a dialogue and the pop-up before the HUD: either coming up
    // while it waits for the HUD does not hold it back.
    m_Hud->IsShown = true;
    Ref<HubButtonCaptionHint> hint = MakeHint<HubButtonCaptionHint>("");
    Frames(1);
    hint->StartCoroutine(hint->RunSequence());
    Frames(3);
    // Makes sure the hint is standing at the HUD check before the two earlier obstacles come up.
    EXPECT_FALSE(MapLocked());
    m_Hud->popup->SetActive(true);
    m_Flow.dialogueActive = true;
    m_Hud->IsShown = false;
    Frames(3);
    EXPECT_TRUE(MapLocked());
}

TEST_F(HubButtonHintTest, WithoutAStrongFigureTheCaptionHintShowsThreeCaptionsAndNeverLabelsTheButton)
{
    // One below the threshold of 5, so the caption hint takes its second branch.
    GiveFigureOfValue(4);
    Ref<HubButtonCaptionHint> hint = MakeHint<HubButtonCaptionHint>("caption_hint_done");
    Frames(1);
    hint->StartCoroutine(hint->RunSequence());
    Frames(4);
    ASSERT_TRUE(MapLocked());
    EXPECT_EQ("text B1", CaptionText());
    // The caption is raised by kCaptionHeight from a y of 11: 11 + 234 gives 245.
    EXPECT_EQ((Vector3{7, 11 + HubButtonCaptionHint::kCaptionHeight, 0}), m_Overlay->caption->transform()->position());
    StepFor(0.3);
    EXPECT_NEAR(HubButtonCaptionHint::kDimAlpha, DimmerAlpha(), 1e-4f);
    std::vector<std::string> captions;
    for (int tap = 0; tap < 3; ++tap)
    {
        // Read before the tap, so the first entry is the caption already showing. The collected
        // list has no "text B2", which is the label's text.
        captions.push_back(CaptionText());
        EXPECT_TRUE(m_Overlay->Labels().empty());
        Tap();
    }
    EXPECT_EQ((std::vector<std::string>{"text B1", "text B3", "text B4"}), captions);
    // The third tap ends the sequence by itself; no scene load is started in this test.
    EXPECT_EQ(nullptr, m_Overlay->caption);
    EXPECT_EQ(AllSwitches(true), Switches());
    EXPECT_TRUE(Player()->IsUnlocked(HubButtonCaptionHint::kDoneKey));
}

TEST_F(HubButtonHintTest, WithAStrongFigureTheCaptionHintLabelsTheButtonUntilASceneLoad)
{
    GiveFigureOfValue(5);
    Ref<HubButtonCaptionHint> hint = MakeHint<HubButtonCaptionHint>("");
    Frames(1);
    hint->StartCoroutine(hint->RunSequence());
    // The button is down in every frame up to the one in which the caption shows.
    s_HintTapDown = true;
    // Stops at the first frame with a caption. The limit of ten frames keeps a hint that shows
    // none from hanging the test.
    for (int frame = 0; frame < 10 && m_Overlay->caption == nullptr; ++frame)
        m_Loop.Frame(0.02);
    s_HintTapDown = false;
    // The button is up in this frame, so the first caption would be gone after it if the held
    // press had counted.
    m_Loop.Frame(0.02);
    EXPECT_EQ("text B1", CaptionText()) << "a tap in the frame the caption shows does not count";
    Tap();
    EXPECT_EQ(nullptr, m_Overlay->caption);
    ASSERT_EQ(1u, m_Overlay->Labels().size());
    Frames(10);
    EXPECT_TRUE(MapLocked());
    StartLoad();
    EXPECT_TRUE(m_Overlay->Labels().empty());
    EXPECT_EQ(AllSwitches(true), Switches());
    EXPECT_TRUE(Player()->IsUnlocked(HubButtonCaptionHint::kDoneKey));
}

TEST_F(HubButtonHintTest, TheTapHintEndsOnATapAnywhereWithoutAKeyOfItsOwn)
{
    // The tap hint has no condition of its own, so no figure is given first. The key passed here
    // becomes its UnlockKey, which gets added although the hint's Play adds no key.
    MakeHint<HubButtonTapHint>("tap_hint_done");
    Frames(3);
    ASSERT_EQ(1u, m_Overlay->Labels().size());
    Tap();
    EXPECT_TRUE(m_Overlay->Labels().empty());
    EXPECT_EQ(AllSwitches(true), Switches());
    EXPECT_TRUE(Player()->IsUnlocked("tap_hint_done"));
    EXPECT_FALSE(Player()->IsUnlocked(HubButtonSceneHint::kPressedKey));
}

TEST_F(HubButtonHintTest, AHintThatGoesWithTheMapLockedGivesBackTheAppsStateAndSaving)
{
    Ref<HubButtonTapHint> hint = MakeHint<HubButtonTapHint>("tap_hint_done");
    Frames(3);
    ASSERT_TRUE(MapLocked());
    // Shows that the lock really took the app's state; otherwise finding it active after the
    // destroy would prove nothing.
    ASSERT_FALSE(Game::Core::PersistentAppManager::Instance()->ActiveState());
    NuvroEngine::Object::DestroyImmediate(hint->gameObject().Get());
    EXPECT_TRUE(Game::Core::PersistentAppManager::Instance()->ActiveState());
    EXPECT_TRUE(Player()->get_SaveEnabled());
    EXPECT_EQ(nullptr, TutorialStepBehaviour::get_Active());
    // The sequence never reached its end, so the hint does not count as done.
    EXPECT_FALSE(Player()->IsUnlocked("tap_hint_done"));
}
} // namespace
