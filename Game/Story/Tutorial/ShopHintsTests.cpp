// The shop's two hints on the player loop over a shop screen built in code: the wait for
// the dialogue and for the screen's content, the screen's buttons switched off and on in
// their orders, the captions tapped through, the label beside the hint anchor, and the keys
// added at the end of each branch.

#include "Game/Story/Tutorial/ShopHints.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/Core/Localization/TestLocalizationHost.h"
#include "Game/Core/SceneState/TestSceneFlowState.h"
#include "Game/Figures/PlayerData.h"
#include "Game/Figures/Shop/BlindBoxMachine.h"
#include "Game/Figures/Shop/BlindBoxShelves.h"
#include "Game/Figures/Shop/ShopScreen.h"
#include "Game/Figures/TestSaveSystem.h"
#include "Game/FrontEnd/SceneLoading/RecordingSceneLoader.h"
#include "Game/Items/TraitItem.h"
#include "Game/Story/Tutorial/TutorialOverlayTestFixture.h"
#include "Game/Story/Tutorial/TutorialStepBehaviour.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/Nova/ScriptableObjectCreation.h"

namespace
{
using namespace TutorialOverlayTestFixture;
using Game::Figures::PlayerData;
using Game::Figures::Shop::ShopScreen;

// A file-level flag, because the fake input call is a plain function with no access to the
// fixture.
bool s_ShopTapDown = false;
// The button index is ignored, so every button reads as pressed while the flag is up.
bool ShopTapDown(int32_t)
{
    return s_ShopTapDown;
}

// One log shared by all the recording buttons. It outlives a test, so the fixture clears it before
// and after each one.
std::vector<std::string>& SwitchLog()
{
    static std::vector<std::string> log;
    return log;
}

// A button item that writes "<object> on|off" each time it is switched.
class RecordingButtonItem : public Sprite2DToolkit::UIItemComponent
{
public:
    // The base runs first, so the entry is written once the item has handled the switch. This also
    // runs when a button is first built, not only when a hint switches it back on.
    void OnEnable()
    {
        UIItemComponent::OnEnable();
        SwitchLog().push_back(gameObject()->name()->ToUtf8() + " on");
    }
    void OnDisable()
    {
        UIItemComponent::OnDisable();
        SwitchLog().push_back(gameObject()->name()->ToUtf8() + " off");
    }
};

// Sets up a machine and a complete shop screen for each test; the test itself adds the items, the
// figures and the hint. Hints advance only while frames of the loop are run, so each step can be
// checked between frames.
class ShopHintTest : public TutorialOverlayTest
{
protected:
    void SetUp() override
    {
        // Added ahead of the base set-up, so that the list is complete when that runs.
        m_MoreImages.push_back("Game.Story.dll");
        m_MoreImages.push_back("Game.Shop.dll");
        m_MoreImages.push_back("Game.Toolkits.dll");
        m_MoreImages.push_back("Game.Items.dll");
        TutorialOverlayTest::SetUp();
        RegisterScriptableObjectInternalCalls();
        PlayerData::ResetStatics();
        // Replaces the engine's mouse query, so a tap happens only when a test raises the flag.
        m_Fakes->Add<bool(int32_t)>("NuvroEngine.Input::GetMouseButtonDown(System.Int32)", &ShopTapDown);
        s_ShopTapDown = false;
        m_Texts.m_Settings.tables = {"Common", kTutorialSheet};
        m_Texts.AddTable("EN", "Common", "<texts/>");
        // Each key's text is the word "text" followed by the key itself, so an expected caption
        // such as "text B1" shows which key was looked up.
        std::string entries;
        for (const char* key : kTutorialSheetKeys)
            entries += std::string("<entry key='") + key + "'>text " + key + "</entry>";
        entries += std::string("<entry key='") + ShopTapHint::kLabelKey + "'>text tap label</entry>";
        m_Texts.AddTable("EN", kTutorialSheet, "<texts>" + entries + "</texts>");
        m_Texts.Install();
        // The recording text goes on the pool's prefab, so that labels taken from the pool carry
        // it and their text can be read back.
        for (Game::Core::ObjectPool::Pool& pool : Game::Core::ObjectPool::Instance()->m_Pools)
            if (pool.name == TutorialOverlay::kLabelPoolName)
                pool.prefab->GetComponent<TutorialLabel>()->Text = pool.prefab->AddComponent<RichText::RecordingRichText>();
        // The active hint is static state and would otherwise carry over from an earlier test.
        TutorialStepBehaviour::ResetStatics();
        // The first flag is the loading one. It starts false, so the strong-figure branch keeps
        // waiting until a test raises it.
        Game::FrontEnd::RecordingSceneLoader::SetFlags(false, true, true);
        SwitchLog().clear();

        GameObjectRef machine = Made("machine");
        machine->SetActive(false);
        m_Machine = machine->AddComponent<Game::Figures::Shop::BlindBoxMachine>();
        machine->SetActive(true);
        GameObjectRef screen = Made("shop");
        // Inactive until the buttons, content and anchor are assigned, so the screen does not
        // start up with empty fields.
        screen->SetActive(false);
        m_Screen = screen->AddComponent<ShopScreen>();
        m_Screen->FirstButton = Button("first");
        m_Screen->SecondButton = Button("second");
        m_Screen->ThirdButton = Button("third");
        m_Screen->ContentRoot = Made("content");
        // The anchor at (4, 6) on the scaling camera's layer shows at (70, 55).
        m_Screen->HintAnchor = Target("anchor", kScalingLayer, Vector3{4, 6, 0});
        screen->SetActive(true);
        // One frame lets the new objects start. The log is cleared after it, which drops the "on"
        // entries from building the buttons and leaves only what a hint does.
        m_Loop.Frame(0.02);
        SwitchLog().clear();
    }
    void TearDown() override
    {
        TutorialStepBehaviour::ResetStatics();
        Game::FrontEnd::RecordingSceneLoader::SetFlags(false, false, false);
        SwitchLog().clear();
        // The item is a scriptable object and belongs to no scene object, so it has to be
        // destroyed by hand. It is null in tests that never gave one.
        if (m_Item != nullptr)
            NuvroEngine::Object::DestroyImmediate(m_Item.Get(), true);
        m_Item = nullptr;
        m_Screen = nullptr;
        m_Machine = nullptr;
        ShopScreen::ResetStatics();
        Game::Figures::Shop::BlindBoxMachine::ResetStatics();
        Game::Figures::Shop::BlindBoxShelves::ResetStatics();
        PlayerData::ResetStatics();
        TutorialOverlayTest::TearDown();
    }

    GameObjectRef Button(const char* name)
    {
        GameObjectRef button = Made(name);
        button->AddComponent<RecordingButtonItem>();
        return button;
    }
    // Asked for on each call, so the fixture keeps no reference across a reset of the statics.
    static Ref<PlayerData> Player() { return PlayerData::Instance(); }
    // The item the caption hint's own condition looks for.
    void GiveLoadoutItem()
    {
        // Call this once per test: m_Item holds a single item, and that is the one TearDown
        // destroys.
        m_Item = NuvroEngine::ScriptableObject::CreateInstance<Game::Items::LoadoutItem>();
        Player()->Inventory->Add(ScriptRuntime::New<Game::Figures::ItemStack>(m_Item, 1));
    }
    void GiveFigureOfValue(int32_t value)
    {
        // Numbered by the current count plus one, so the first figure gets 1 and the second 2.
        Ref<Game::Figures::FigureInstance> figure = ScriptRuntime::New<Game::Figures::FigureInstance>(Player()->Figures->Count() + 1);
        // Level is what decides the strong-figure check in these tests: 4 falls short and 5
        // passes.
        figure->Level = value;
        Player()->Figures->Add(figure);
    }
    template<typename T>
    Ref<T> MakeHint(const char* unlockKey)
    {
        // The holder stays inactive until the key is set, so the hint never starts without it.
        // Nothing calls Play here: activating the holder lets the hint begin, and the frames that
        // follow carry it on.
        GameObjectRef holder = Made("hint");
        holder->SetActive(false);
        Ref<T> hint = holder->AddComponent<T>();
        hint->UnlockKey = System::String::New(unlockKey);
        holder->SetActive(true);
        return hint;
    }
    void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
            m_Loop.Frame(0.02);
    }
    // Down for one frame and up for the next, so each call is a single press and two calls in a
    // row count as two.
    void Tap()
    {
        s_ShopTapDown = true;
        m_Loop.Frame(0.02);
        s_ShopTapDown = false;
        m_Loop.Frame(0.02);
    }
    // Holds the button down in every frame up to the one in which the overlay shows
    // something, then lets it go.
    void HoldDownUntilShown()
    {
        s_ShopTapDown = true;
        // Stops after 10 frames, so a hint that never shows fails the next check and does not hang
        // the test.
        for (int frame = 0; frame < 10 && !Showing(); ++frame)
            m_Loop.Frame(0.02);
        s_ShopTapDown = false;
        m_Loop.Frame(0.02);
    }
    // The dimmer alone does not count as showing; it takes a caption or a label.
    bool Showing() { return m_Overlay->caption != nullptr || !m_Overlay->Labels().empty(); }
    std::string CaptionText() { return m_Overlay->caption != nullptr ? m_Overlay->caption->Text->text()->ToUtf8() : std::string("(none)"); }
    // Gives "(none)" unless there is exactly one label, so a duplicate fails the comparison as
    // well.
    std::string LabelText() { return m_Overlay->Labels().size() == 1 ? m_Overlay->Labels()[0]->Text->text()->ToUtf8() : std::string("(none)"); }
    std::vector<bool> ButtonsEnabled()
    {
        // Listed first, second, third, whatever order the hint switches them in.
        std::vector<bool> enabled;
        for (const GameObjectRef& button : {m_Screen->FirstButton, m_Screen->SecondButton, m_Screen->ThirdButton})
            enabled.push_back(button->GetComponent<Sprite2DToolkit::UIItemComponent>()->enabled());
        return enabled;
    }

    Game::Core::TestLocalizationHost m_Texts;
    // Its dialogueActive is what the hints' wait reads as the current scene state.
    Game::Core::TestSceneFlowState m_Flow;
    Game::Figures::TestSaveSystem m_Saves;
    Ref<Game::Figures::Shop::BlindBoxMachine> m_Machine;
    Ref<ShopScreen> m_Screen;
    Ref<Game::Items::LoadoutItem> m_Item;
};

TEST_F(ShopHintTest, BothHintsWaitForTheDialogueOnceAndThenForTheShopsContent)
{
    enum Hint { kCaption, kTap };
    // The last two rows differ only in the dialogue at the start. Closed, it lets the hint go on
    // to wait for the content, so a dialogue opened later is not noticed and the hint shows. Open
    // throughout, it keeps the hint in its first wait, and the content coming on changes nothing.
    const struct
    {
        const char* what;
        bool dialogueAtStart, contentAtStart;
        // What changes after the first frames, and whether the hint shows then.
        bool dialogueLater, contentLater;
        bool showsAtFirst, showsLater;
    } cases[] = {
        {"nothing in the way", false, true, false, true, true, true},
        {"a dialogue open at the start delays it until it closes", true, true, false, true, false, true},
        {"the content off delays it until it is on", false, false, false, true, false, true},
        {"a dialogue opened while it waits for the content does not stop it", false, false, true, true, false, true},
        {"a dialogue open at the start with the content coming on", true, false, true, true, false, false},
    };
    // Needed by the caption hint alone; the tap hint runs with or without it.
    GiveLoadoutItem();
    for (Hint kind : {kCaption, kTap})
        for (const auto& c : cases)
        {
            const std::string what = std::string(kind == kCaption ? "caption hint, " : "tap hint, ") + c.what;
            // Every round makes a new hint, so the previous round's must no longer be the active
            // one.
            TutorialStepBehaviour::ResetStatics();
            m_Flow.dialogueActive = c.dialogueAtStart;
            m_Screen->ContentRoot->SetActive(c.contentAtStart);
            Ref<ShopHint> hint;
            if (kind == kCaption)
                hint = MakeHint<ShopCaptionHint>("");
            else
                hint = MakeHint<ShopTapHint>("");
            // Four frames under the starting conditions, then three under the later ones, with a
            // check after each stretch.
            Frames(4);
            EXPECT_EQ(c.showsAtFirst, Showing()) << what;
            m_Flow.dialogueActive = c.dialogueLater;
            m_Screen->ContentRoot->SetActive(c.contentLater);
            Frames(3);
            EXPECT_EQ(c.showsLater, Showing()) << what;
            // Either reference was empty and is the scene's own.
            EXPECT_EQ(m_Screen.Get(), hint->Shop.Get()) << what;
            EXPECT_EQ(m_Machine.Get(), hint->Machine.Get()) << what;
            // No tap or scene load has finished the hint, so it is cut off in the middle. The
            // overlay outlives it, which is why the caption, dimmer and labels are removed
            // separately before the next round.
            NuvroEngine::Object::DestroyImmediate(hint->gameObject().Get());
            TutorialOverlay::HideCaption();
            TutorialOverlay::HideDimmer();
            TutorialOverlay::ClearLabels();
            m_Flow.dialogueActive = false;
        }
}

TEST_F(ShopHintTest, TheCaptionHintBeginsOnlyForAPlayerWithALoadoutItemAndTheTapHintAlways)
{
    // No loadout item has been given, so CanBegin returns false.
    MakeHint<ShopCaptionHint>("caption_done");
    Frames(4);
    EXPECT_FALSE(Showing()) << "no item, no caption hint";
    // Clears what the first hint left in the static state, so that the second is judged by its own
    // condition.
    TutorialStepBehaviour::ResetStatics();
    MakeHint<ShopTapHint>("tap_done");
    Frames(4);
    EXPECT_EQ(1u, m_Overlay->Labels().size());
}

TEST_F(ShopHintTest, WithoutAStrongFigureTheCaptionHintTapsThroughThreeCaptionsAndGivesTheButtonsBack)
{
    GiveLoadoutItem();
    // One below the threshold of 5, the highest value that still leads to all three captions.
    GiveFigureOfValue(4);
    MakeHint<ShopCaptionHint>("caption_done");
    HoldDownUntilShown();
    EXPECT_EQ("text B1", CaptionText()) << "a tap in the frame the caption shows does not count";
    EXPECT_EQ((std::vector<std::string>{"second off", "first off", "third off"}), SwitchLog());
    // The expected height is 11 + 234 = 245, the caption height added to the base position.
    EXPECT_EQ((Vector3{7, 11 + ShopCaptionHint::kCaptionHeight, 0}), m_Overlay->caption->transform()->position());
    // The dimmer fades in, so its alpha is read only after 0.3 seconds.
    StepFor(0.3);
    EXPECT_NEAR(ShopCaptionHint::kDimAlpha, DimmerAlpha(), 1e-4f);
    std::vector<std::string> captions;
    // Each caption is read before the tap that ends it, and the done key must still be absent
    // before the third tap.
    for (int tap = 0; tap < 3; ++tap)
    {
        captions.push_back(CaptionText());
        EXPECT_TRUE(m_Overlay->Labels().empty());
        EXPECT_FALSE(Player()->IsUnlocked(ShopCaptionHint::kDoneKey));
        Tap();
    }
    EXPECT_EQ((std::vector<std::string>{"text B1", "text B3", "text B4"}), captions);
    EXPECT_EQ(nullptr, m_Overlay->caption);
    StepFor(0.3);
    EXPECT_NEAR(0.0f, DimmerAlpha(), 1e-4f);
    // Comparing the whole log proves the order and also that no button was switched more than once
    // each way.
    EXPECT_EQ((std::vector<std::string>{"second off", "first off", "third off", "second on", "third on", "first on"}), SwitchLog());
    EXPECT_TRUE(Player()->IsUnlocked(ShopCaptionHint::kDoneKey));
    // A separate key from the one Play adds: this is the UnlockKey given to the hint, added when
    // its sequence has finished.
    EXPECT_TRUE(Player()->IsUnlocked("caption_done"));
    EXPECT_EQ(nullptr, TutorialStepBehaviour::get_Active());
}

TEST_F(ShopHintTest, WithAStrongFigureTheCaptionHintLabelsTheAnchorUntilASceneLoadAndLeavesTheButtonsOff)
{
    GiveLoadoutItem();
    // Exactly the threshold, which shows that the comparison includes it.
    GiveFigureOfValue(5);
    MakeHint<ShopCaptionHint>("caption_done");
    Frames(4);
    ASSERT_EQ("text B1", CaptionText());
    Tap();
    EXPECT_EQ(nullptr, m_Overlay->caption);
    ASSERT_EQ("text B2", LabelText());
    // The anchor shows at (70, 55); the label sits 25 above it.
    EXPECT_EQ((Vector3{70, 80, kCameraBZ + 200}), m_Overlay->Labels()[0]->transform()->position());
    EXPECT_EQ(0, m_Overlay->Labels()[0]->get_Layout());
    // The tap's 2 frames and 20 more come to 0.44 seconds, in which neither the press nor the
    // passing time may remove the label.
    Tap();
    Frames(20);
    EXPECT_EQ("text B2", LabelText()) << "only a scene load ends it";
    EXPECT_FALSE(Player()->IsUnlocked(ShopCaptionHint::kDoneKey));

    // Now the scene counts as loading; two frames let the waiting loop notice it and the sequence
    // run to its end.
    Game::FrontEnd::RecordingSceneLoader::SetFlags(true, false, false);
    Frames(2);
    EXPECT_TRUE(m_Overlay->Labels().empty());
    EXPECT_TRUE(Player()->IsUnlocked(ShopCaptionHint::kDoneKey));
    EXPECT_TRUE(Player()->IsUnlocked("caption_done"));
    EXPECT_EQ((std::vector<bool>{false, false, false}), ButtonsEnabled());
    EXPECT_EQ((std::vector<std::string>{"second off", "first off", "third off"}), SwitchLog());
}

TEST_F(ShopHintTest, TheTapHintLabelsTheAnchorUntilTheNextTapWithoutTheCaptionHintsKey)
{
    // No item and no figure are given, since this hint asks for neither.
    MakeHint<ShopTapHint>("tap_done");
    HoldDownUntilShown();
    ASSERT_EQ("text tap label", LabelText()) << "a tap in the frame the label shows does not count";
    // The anchor shows at y 55 and this hint's offset is 20, hence 75.
    EXPECT_EQ((Vector3{70, 75, kCameraBZ + 200}), m_Overlay->Labels()[0]->transform()->position());
    EXPECT_EQ(0, m_Overlay->Labels()[0]->get_Layout());
    EXPECT_EQ(nullptr, m_Overlay->caption);
    Tap();
    EXPECT_TRUE(m_Overlay->Labels().empty());
    EXPECT_TRUE(Player()->IsUnlocked("tap_done"));
    EXPECT_FALSE(Player()->IsUnlocked(ShopCaptionHint::kDoneKey));
    EXPECT_TRUE(SwitchLog().empty()) << "the tap hint leaves the buttons alone";
}
} // namespace

// Registers the test's own component with the script runtime, so it can be added to objects and
// its two switch methods are called by the engine.
NUVRO_SCRIPT_CLASS(RecordingButtonItem, Sprite2DToolkit::UIItemComponent, "ScriptLoop.Tests.dll", "", "RecordingButtonItem")
{
    c.Method("OnEnable", &RecordingButtonItem::OnEnable);
    c.Method("OnDisable", &RecordingButtonItem::OnDisable);
}
