// The battle emotes: the draining count that locks and unlocks the panel, the pause that
// keeps it locked and keeps an open panel open, the raised panel on the tall screens, the
// lookup of sent and received ids (an unknown id pops an empty bubble), the buttons built
// from the config, the opening battle that turns the panel off, and the development
// shortcuts that exist only in development builds.

#include "Game/Abilities/Emotes/EmoteWidgets.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Game/Abilities/Emotes/TestEmoteBattleLink.h"
#include "Game/Core/Services/RecordingSoundPlayer.h"
#include "Game/Online/TestOnlineSession.h"
#include "Game/Toolkits/Sprite2D/Sprite2DHost.h"
#include "Game/Toolkits/Tween/TweenHost.h"
#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "PlatformBindings/Core/MathBindings.h"
#include "Runtime/Animation/Animator/AnimatorTestClasses.h"
#include "Runtime/Nova/ScriptableObjectCreation.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "ScriptApi/AnimationModule/TestAnimatorCalls.h"

namespace
{
using Game::Abilities::EmoteBubble;
using Game::Abilities::EmoteButton;
using Game::Abilities::EmoteConfig;
using Game::Abilities::EmoteDef;
using Game::Abilities::EmotePanel;
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;
using GameObjectRef = Ref<NuvroEngine::GameObject>;

// A quarter second is exact in binary, so repeated frames add up without rounding: twenty of them
// make exactly the 5 s cooldown, and one covers the 0.25 s pop or slide.
constexpr double kEmoteFrame = 0.25;

// Holds the doubles a test reads its results from (sounds, sent emotes, animator calls) and the
// switches it drives (battle link, screen height, pointer, keys). A test builds its widgets
// itself, after setting whatever they read at start.
class EmoteTest : public ScriptLoopTest
{
protected:
    void RegisterMoreTestClasses() override
    {
        ScriptLoopTest::RegisterMoreTestClasses();
        RegisterAnimatorTestClasses();
    }
    void SetUp() override
    {
        // The images are listed before the base SetUp is called, so that the list is complete when
        // it runs.
        m_MoreImages.push_back("Game.Core.dll");
        m_MoreImages.push_back("Game.Toolkits.dll");
        m_MoreImages.push_back("Game.Abilities.dll");
        m_MoreImages.push_back("NuvroEngine.AnimationModule.dll");
        ScriptLoopTest::SetUp();
        RegisterScriptableObjectInternalCalls();
        RegisterMathBindingsInternalCalls();
        m_Animators = std::make_unique<NuvroEngine::TestAnimatorCalls>();
        m_Fakes = std::make_unique<ScriptRuntime::FakeInternalCalls>();
        // The fakes capture the fixture and read its members at each call, so a test can change
        // the screen height, pointer or keys between frames without registering anything again.
        m_Fakes->Add<int32_t()>("NuvroEngine.Screen::get_height()", [this] { return m_ScreenHeight; });
        m_Fakes->Add<bool(int32_t)>("NuvroEngine.Input::GetMouseButtonUp(System.Int32)", [this](int32_t button) { return button == 0 && m_PointerUp; });
        m_Fakes->Add<bool(int32_t)>("NuvroEngine.Input::GetKeyDownInt(NuvroEngine.KeyCode)", [this](int32_t key) { return m_KeysDown.count(key) != 0; });
        // The tween host is static and outlives a fixture, so it is reset here and again in
        // TearDown to keep one test's tweens out of the next.
        Tweening::TweenHost::Reset();
        m_Config = NuvroEngine::ScriptableObject::CreateInstance<EmoteConfig>();
        // The entries go in as 3, 5, 6. The gaps matter: an id can't be mistaken for an index, and
        // ids such as 8, 42 and 99 have no entry.
        for (int32_t id : {3, 5, 6})
        {
            Ref<EmoteDef> entry = ScriptRuntime::New<EmoteDef>();
            entry->Id = id;
            entry->SpriteName = System::String::New("emote" + std::to_string(id));
            entry->SoundName = System::String::New("Sounds/Emote" + std::to_string(id));
            entry->AnimState = System::String::New(id == 6 ? "" : "Wave");
            m_Config->Entries->Add(entry);
        }
        // A frame before each test, so that the first measured frame has its own length.
        Step(kEmoteFrame);
    }
    // Order matters: the widgets are destroyed first, while the config, tween host and fakes they
    // may still call exist. The fakes and animator calls go last, after the base has torn down.
    void TearDown() override
    {
        m_Panel = nullptr;
        m_Bubble = nullptr;
        // A test may have destroyed its panel already. The reference is then still in the list but
        // converts to false, so it is skipped instead of being destroyed twice.
        for (const GameObjectRef& made : m_Made)
            if (NuvroEngine::Object::op_Implicit(made.Get()))
                NuvroEngine::Object::DestroyImmediate(made.Get());
        m_Made.clear();
        // The config is not a GameObject and so not in m_Made; it needs its own destroy call, with
        // the flag that also permits destroying assets.
        NuvroEngine::Object::DestroyImmediate(m_Config.Get(), true);
        m_Config = nullptr;
        Tweening::TweenHost::Reset();
        Sprite2DToolkit::Sprite2DHost::Reset();
        ScriptLoopTest::TearDown();
        m_Fakes.reset();
        m_Animators.reset();
    }

    GameObjectRef Made(const char* name, const GameObjectRef& parent = nullptr)
    {
        GameObjectRef made = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New(name));
        // Only roots are recorded for TearDown, because destroying a root takes its children
        // along. Passing false keeps the child's local position instead of its world position.
        if (parent != nullptr)
            made->transform()->SetParent(parent->transform(), false);
        else
            m_Made.push_back(made);
        return made;
    }
    void Step(double seconds)
    {
        // Scripts run before the tweens, so an animation started by a script in this frame is
        // already there when the tweens step.
        m_Loop.Frame(seconds);
        Tweening::TweenHost::Step();
        Tweening::TweenHost::LateStep();
    }
    void StepFor(double seconds)
    {
        // Time advances in whole frames: 2.5 s is ten frames, while 0.3 s would run two and so
        // last 0.5 s. The small tolerance keeps a rounding remainder from adding a frame.
        for (double left = seconds; left > 1e-9; left -= kEmoteFrame)
            Step(kEmoteFrame);
    }

    // The panel with its main button, overlay, bubble and template button, built inactive
    // as a prefab loads and woken; its start has run when this returns.
    void MakePanel()
    {
        GameObjectRef root = Made("emotePanel");
        // While the root is inactive its components don't wake, so all references below are
        // assigned before any start code reads them.
        root->SetActive(false);
        m_Panel = root->AddComponent<EmotePanel>();
        m_Panel->m_Config = m_Config;
        GameObjectRef main = Made("mainButton", root);
        m_Panel->m_MainButton = main->AddComponent<Sprite2DToolkit::UIItemComponent>();
        m_Panel->m_MainButtonSprite = main->AddComponent<Sprite2DToolkit::SpriteComponent>();
        // The starting positions differ between button and panel, so the raise test can tell which
        // home it reads: y 10 here against y 0 for the panel, x 100 against x 50.
        main->transform()->set_localPosition(Vector3{100, 10, 0});
        m_Panel->m_CooldownOverlay = Made("overlay", root)->AddComponent<Sprite2DToolkit::ClippedSpriteComponent>();
        GameObjectRef panel = Made("panel", root);
        panel->transform()->set_localPosition(Vector3{50, 0, 0});
        m_Panel->m_Panel = panel->transform();
        m_Panel->m_ButtonsParent = panel->transform();
        GameObjectRef templateButton = Made("emoteButton", panel);
        // The first button stays at this height and the others step down by the spacing, which the
        // fixture leaves at its default of 30: 90, 60, 30.
        templateButton->transform()->set_localPosition(Vector3{0, 90, 0});
        Ref<EmoteButton> button = templateButton->AddComponent<EmoteButton>();
        button->m_Item = templateButton->AddComponent<Sprite2DToolkit::UIItemComponent>();
        button->m_Icon = templateButton->AddComponent<Sprite2DToolkit::SpriteComponent>();
        m_Panel->m_TemplateButton = button;
        GameObjectRef bubble = Made("bubble", root);
        m_Panel->m_Bubble = bubble->AddComponent<NuvroEngine::Animator>();
        m_Panel->m_BubbleSprite = bubble->AddComponent<Sprite2DToolkit::SpriteComponent>();
        root->SetActive(true);
        // The panel's Start is a coroutine, so it gets two frames; the opponent bubble's Start is
        // a plain method and MakeBubble runs one.
        Step(kEmoteFrame);
        Step(kEmoteFrame);
    }
    void MakeBubble()
    {
        GameObjectRef root = Made("opponentBubble");
        root->SetActive(false);
        m_Bubble = root->AddComponent<EmoteBubble>();
        m_Bubble->m_Config = m_Config;
        m_Bubble->m_Bubble = root->AddComponent<NuvroEngine::Animator>();
        m_Bubble->m_BubbleSprite = root->AddComponent<Sprite2DToolkit::SpriteComponent>();
        root->SetActive(true);
        Step(kEmoteFrame);
    }
    // Indices run against the config order: 0 is id 6, 1 is id 5 and 2 is id 3.
    Ref<EmoteButton> Button(int32_t index) { return (*m_Panel->m_Buttons.Get())[index]; }
    bool MainButtonEnabled() { return m_Panel->m_MainButton->Item().Enabled(); }
    // The click goes through the UI item, not straight to Send, so an item that is disabled
    // refuses it. Tests of locking depend on that.
    void ClickEmote(int32_t index) { Button(index)->m_Item->Item().SimulateClick(); }
    void OpenPanel() { m_Panel->m_MainButton->Item().SimulateClick(); }
    std::vector<std::string> PlayedSounds() const
    {
        std::vector<std::string> names;
        for (const Game::Core::SoundPlayRequest& request : m_Sounds.m_Requests)
            names.push_back(request.name);
        return names;
    }
    float PanelBubbleScale() { return m_Panel->m_Bubble->transform()->localScale().x; }

    std::unique_ptr<NuvroEngine::TestAnimatorCalls> m_Animators;
    std::unique_ptr<ScriptRuntime::FakeInternalCalls> m_Fakes;
    Game::Abilities::TestEmoteBattleLink m_Link;
    Game::Core::RecordingSoundPlayer m_Sounds;
    Game::Online::TestOnlineConnectionManager m_Connection;
    Ref<EmoteConfig> m_Config;
    Ref<EmotePanel> m_Panel;
    Ref<EmoteBubble> m_Bubble;
    std::vector<GameObjectRef> m_Made;
    // The default is not one of the raised heights, so panels keep their built positions unless a
    // test changes it before MakePanel.
    int32_t m_ScreenHeight = 1334;
    // Stays set until a test clears it, so each frame in between sees another release.
    bool m_PointerUp = false;
    std::set<int32_t> m_KeysDown;
};

TEST_F(EmoteTest, TheConfigDefaultsToFourEmotesAndFiveSeconds)
{
    // A new instance is needed because SetUp has already filled m_Config with entries.
    Ref<EmoteConfig> fresh = NuvroEngine::ScriptableObject::CreateInstance<EmoteConfig>();
    EXPECT_EQ(4, fresh->MaxSent);
    EXPECT_EQ(5.0f, fresh->Cooldown);
    EXPECT_EQ(0, fresh->Entries->Count());
    NuvroEngine::Object::DestroyImmediate(fresh.Get(), true);
}

TEST_F(EmoteTest, TheButtonsStackDownFromTheTemplateWithTheFirstEntryLowest)
{
    MakePanel();
    ASSERT_EQ(3, m_Panel->m_Buttons->Length());
    // The template itself serves as the first button, so three entries need just two copies.
    EXPECT_EQ(m_Panel->m_TemplateButton.Get(), Button(0).Get());
    const int32_t ids[] = {6, 5, 3};
    const float heights[] = {90, 60, 30};
    for (int32_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(ids[i], Button(i)->Id()) << i;
        EXPECT_EQ(heights[i], Button(i)->transform()->localPosition().y) << i;
        EXPECT_EQ(m_Panel->m_ButtonsParent.Get(), Button(i)->transform()->parent().Get()) << i;
        EXPECT_FALSE(Button(i)->m_Item->Item().Enabled()) << i << ": closed panels take no clicks";
    }
    EXPECT_EQ(0.0f, PanelBubbleScale());
    EXPECT_EQ(0.0f, m_Panel->m_CooldownOverlay->Sprite().Alpha());
}

TEST_F(EmoteTest, FourQuickEmotesLockThePanelUntilTheCountDrains)
{
    MakePanel();
    OpenPanel();
    ASSERT_TRUE(m_Panel->IsOpen());
    // No frame runs between the clicks, so nothing drains and the count lands exactly on the
    // maximum of 4.
    for (int i = 0; i < 4; ++i)
        ClickEmote(1);
    EXPECT_EQ(4.0f, m_Panel->Count());
    EXPECT_FALSE(MainButtonEnabled());
    EXPECT_FALSE(Button(1)->m_Item->Item().Enabled());
    EXPECT_EQ(1.0f, m_Panel->m_CooldownOverlay->Sprite().Alpha());
    EXPECT_EQ((std::vector<std::string>(4, "Sounds/Emote5")), PlayedSounds());
    EXPECT_EQ((std::vector<int32_t>(4, 5)), m_Connection.sentEmotes);
    ClickEmote(1);
    EXPECT_EQ(4.0f, m_Panel->Count()) << "a locked button takes no click";

    // Half of the 5 s period has passed, so the clip height is 1 - 2.5 / 5 = 0.5.
    StepFor(2.5);
    EXPECT_NEAR(0.5f, m_Panel->m_CooldownOverlay->Sprite().ClipRect().height, 1e-5f) << "the overlay shrinks with the period";
    // This completes the first period: the count drops from 4 to 3, and being below the maximum is
    // enough to unlock. It need not reach 0.
    StepFor(2.5);
    EXPECT_EQ(3.0f, m_Panel->Count());
    EXPECT_TRUE(MainButtonEnabled());
    EXPECT_TRUE(Button(1)->m_Item->Item().Enabled());
    EXPECT_EQ(0.0f, m_Panel->m_CooldownOverlay->Sprite().Alpha());
    // Three more periods take the remaining 3 away; the further 5 s below would bring the count to
    // -1 if it were not held at 0.
    StepFor(15.0);
    EXPECT_EQ(0.0f, m_Panel->Count());
    StepFor(5.0);
    EXPECT_EQ(0.0f, m_Panel->Count()) << "the count stops at 0";
}

TEST_F(EmoteTest, APauseKeepsThePanelLockedAndAnOpenPanelOpen)
{
    MakePanel();
    OpenPanel();
    for (int i = 0; i < 4; ++i)
        ClickEmote(0);
    // The pause doesn't stop the draining: the count still falls to 3 in one period. What keeps
    // the panel locked from then on is the pause itself.
    m_Link.Pause();
    StepFor(5.0);
    EXPECT_EQ(3.0f, m_Panel->Count());
    EXPECT_FALSE(MainButtonEnabled()) << "paused: locked below the maximum";
    EXPECT_EQ(EmotePanel::kGreyed.r, m_Panel->m_MainButtonSprite->Sprite().GetColor().r);

    m_PointerUp = true;
    Step(kEmoteFrame);
    EXPECT_TRUE(m_Panel->IsOpen()) << "a release while paused keeps it open";
    m_Link.Resume();
    // Checked before any frame runs: resuming unlocks at once, since the count of 3 is below 4.
    // The pointer is still up, so the next frame closes the panel.
    EXPECT_TRUE(MainButtonEnabled());
    Step(kEmoteFrame);
    EXPECT_FALSE(m_Panel->IsOpen()) << "a release while running closes it";
    EXPECT_FALSE(Button(0)->m_Item->Item().Enabled());
}

TEST_F(EmoteTest, TallScreensRaiseThePanelBeforeItsHomesAreSaved)
{
    struct Case
    {
        int32_t height;
        float raise;
    };
    // 2435 is one pixel short of a raised height and must not raise, which shows that heights are
    // matched exactly and not by a threshold.
    for (const Case& c : {Case{2436, 20}, Case{609, 20}, Case{1334, 0}, Case{2435, 0}})
    {
        m_ScreenHeight = c.height;
        MakePanel();
        EXPECT_EQ(c.raise, m_Panel->m_PanelHome.y) << c.height;
        EXPECT_EQ(10 + c.raise, m_Panel->m_MainButtonHome.y) << c.height;
        EXPECT_EQ(50.0f, m_Panel->m_PanelHome.x) << c.height;
        // Removes this case's panel before the next is built, so that two panels don't answer to
        // the same battle link.
        NuvroEngine::Object::DestroyImmediate(m_Panel->gameObject().Get());
    }
}

TEST_F(EmoteTest, SentIdsAreLookedUpAndAnUnknownOneStillPops)
{
    MakePanel();
    m_Panel->Send(3);
    EXPECT_EQ((std::vector<std::string>{"Sounds/Emote3"}), PlayedSounds());
    EXPECT_EQ(Game::Core::SoundGroup::EffectsGroup, m_Sounds.m_Requests[0].group);
    EXPECT_EQ(1.0f, m_Sounds.m_Requests[0].volume);
    EXPECT_EQ((std::vector<int32_t>{3}), m_Connection.sentEmotes);
    const std::vector<NuvroEngine::TestAnimatorCalls::PlayCall>& plays = m_Animators->Of(m_Panel->m_Bubble.Get()).plays;
    ASSERT_EQ(1u, plays.size());
    EXPECT_EQ("Wave", plays[0].stateName);

    m_Panel->Send(6);
    EXPECT_EQ(1u, plays.size()) << "an empty state plays nothing";

    // The two sounds and two sent ids counted below come from emotes 3 and 6, so this third send
    // has added none.
    m_Panel->Send(99);
    EXPECT_EQ(2u, PlayedSounds().size()) << "an unknown id plays nothing";
    EXPECT_EQ(2u, m_Connection.sentEmotes.size()) << "and sends nothing";
    // Popping sets the scale to zero immediately; growth begins with the first tween step. One
    // frame of 0.25 s then spans the whole pop-in.
    EXPECT_EQ(0.0f, PanelBubbleScale());
    Step(kEmoteFrame);
    EXPECT_GT(PanelBubbleScale(), 0.5f) << "but the bubble pops";
    // The hold of 1.5 s and the pop-out of 0.25 s end at 1.75 s, which leaves one frame to spare.
    StepFor(2.0);
    EXPECT_EQ(0.0f, PanelBubbleScale()) << "in, 1.5 s, out";

    m_Panel->SetEnabled(false);
    m_Panel->Send(3);
    EXPECT_EQ(2u, m_Connection.sentEmotes.size()) << "a disabled panel sends nothing";
    EXPECT_FALSE(m_Panel->gameObject()->activeSelf());
}

TEST_F(EmoteTest, TheOpponentBubbleShowsReceivedIdsThroughTheSameLookup)
{
    MakeBubble();
    EXPECT_EQ(0.0f, m_Bubble->m_Bubble->transform()->localScale().x);
    m_Bubble->Show(5);
    m_Bubble->Show(42);
    EXPECT_EQ((std::vector<std::string>{"Sounds/Emote5"}), PlayedSounds());
    EXPECT_TRUE(m_Connection.sentEmotes.empty()) << "a received emote goes back to no one";
    Step(kEmoteFrame);
    EXPECT_GT(m_Bubble->m_Bubble->transform()->localScale().x, 0.5f);
    // Only 0.75 s will have passed since the bubble popped, well inside its 1.5 s hold, so a zero
    // scale can come only from the pause.
    m_Link.Pause();
    StepFor(0.5);
    EXPECT_EQ(0.0f, m_Bubble->m_Bubble->transform()->localScale().x) << "a pause hides the bubble";

    m_Bubble->SetEnabled(false);
    m_Bubble->Show(5);
    EXPECT_EQ(1u, PlayedSounds().size());
}

TEST_F(EmoteTest, TheOpeningBattleAndATutorialStepTakeThePanelAway)
{
    // The flags must be set before MakePanel, because the panel consults the battle while
    // starting.
    m_Link.opening = true;
    MakePanel();
    EXPECT_FALSE(m_Panel->m_Enabled);
    EXPECT_FALSE(m_Panel->gameObject()->activeSelf());
    NuvroEngine::Object::DestroyImmediate(m_Panel->gameObject().Get());

    m_Link.opening = false;
    m_Link.tutorial = true;
    m_Link.tutorialStep = true;
    MakePanel();
    EXPECT_FALSE(m_Panel->gameObject()->activeSelf()) << "the step shown at start hides it";
    // The panel's object is inactive here and gets no updates, so it has to be the change
    // notification that brings it back.
    m_Link.ChangeTutorialStep(false);
    EXPECT_TRUE(m_Panel->gameObject()->activeSelf());
}

TEST_F(EmoteTest, TheKeypadShortcutsExistOnlyInDevelopmentBuilds)
{
    MakePanel();
    MakeBubble();
    // Both keys go down in the same frame, so one step exercises both widgets; clearing them
    // afterwards ends the press.
    m_KeysDown = {EmotePanel::kSendShortcutKey, EmoteBubble::kShowShortcutKey};
    Step(kEmoteFrame);
    m_KeysDown.clear();
#if NUVRO_DEVELOPMENT_TOOLS
    // A single id is expected although both shortcuts fired: the opponent bubble shows its emote
    // without sending it.
    EXPECT_EQ((std::vector<int32_t>{3}), m_Connection.sentEmotes);
    EXPECT_EQ(1u, PlayedSounds().size()) << "emote 8 has no entry: the bubble pops empty";
#else
    EXPECT_TRUE(m_Connection.sentEmotes.empty());
    EXPECT_TRUE(PlayedSounds().empty());
#endif
}
} // namespace
