// The title manager on the real player loop: the instance it takes, the panels and the
// back button, the language steps (wrapping, the label, the order of what a step
// raises, the unload a second after the last step), the web page when offline, the extra
// objects the watched source's click reveals once, and the external view's flag.

#include "Game/FrontEnd/Title/TitleTransitionManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/Core/Services/GameAction.h"
#include "Game/FrontEnd/Title/TestTitleHost.h"
#include "Game/FrontEnd/Title/TitleMessages.h"
#include "Game/FrontEnd/Title/TitleTestSupport.h"
#include "Game/Toolkits/Sprite2D/Sprite2DHost.h"
#include "Platform/Sprite2D/UIItem.h"
#include "PlatformBindings/Core/CoreBindings.h"

namespace
{
using Game::FrontEnd::ITitleTransitionManager;
using Game::FrontEnd::LanguageSelectedMessage;
using Game::FrontEnd::TitleTransitionManager;
using ScriptRuntime::Ref;
using TitlePanelRef = Ref<Game::FrontEnd::TitlePanel>;

// Writes what the title raised, in order, into a shared log.
class TitleListener : public ScriptRuntime::Object
{
public:
    // The label is read at the moment the event arrives, so the logged text shows whether the
    // title had refreshed it before raising the change; a refresh that came later would log the
    // previous language's name.
    void OnLanguageChanged() { log->push_back("changed with label " + System::String::Utf8Of(title->languageLabel->text())); }
    void OnLanguageSelected(Ref<LanguageSelectedMessage> message) { log->push_back("selected " + std::to_string(message->language)); }
    // Points at the fixture's m_Log and does not own it. Listen sets it before either handler is
    // subscribed, as both write through it without a check.
    std::vector<std::string>* log = nullptr;
    Ref<TitleTransitionManager> title;
};

// Adds to the base fixture a log of what a title raises. Only the tests that check the log call
// Listen, after waking their title; in the others m_Listener stays null and the log empty.
class TitleTransitionManagerTest : public TitleTest
{
protected:
    // Subscribes one listener to both the manager's event and the registry's message. Sharing a
    // single log is what lets a test compare the order of the two.
    void Listen(const Title& title)
    {
        m_Listener = ScriptRuntime::New<TitleListener>();
        m_Listener->log = &m_Log;
        m_Listener->title = title.manager;
        title.manager->AddLanguageChanged(Game::FrontEnd::LanguageChangedHandler(m_Listener, &TitleListener::OnLanguageChanged));
        // Despite its name, this call is what gets OnLanguageSelected called later: the language
        // steps below find a "selected" entry after each step.
        Game::Core::TypeKeyedRegistry::Instance()->TryGet<LanguageSelectedMessage>(
            Game::Core::GameAction<LanguageSelectedMessage>(m_Listener, &TitleListener::OnLanguageSelected));
    }
    void TearDown() override
    {
        // The listener holds a reference to the manager, so it is let go before the base fixture
        // tears down.
        m_Listener = nullptr;
        TitleTest::TearDown();
    }

    Ref<TitleListener> m_Listener;
    std::vector<std::string> m_Log;
};

TEST_F(TitleTransitionManagerTest, TheFirstManagerIsTheInstanceAndAnyManagerGoingClearsIt)
{
    Title first = WakeTitle({44});
    EXPECT_EQ(first.manager.Get(), TitleTransitionManager::get_Instance().Get());
    EXPECT_EQ(static_cast<ITitleTransitionManager*>(first.manager.Get()), ITitleTransitionManager::Instance());
    EXPECT_FLOAT_EQ(0.33f, first.manager->driftSpeed);
    EXPECT_FLOAT_EQ(22.0f, first.manager->driftTurnRate);
    EXPECT_FLOAT_EQ(3.0f, first.manager->driftInset);

    Title second = WakeTitle({44});
    EXPECT_EQ(first.manager.Get(), TitleTransitionManager::get_Instance().Get()) << "a second manager leaves the instance";
    // The second manager never was the instance, yet its end clears the instance while the first
    // is still alive. Code that asks for the instance after a manager has gone must be ready for
    // null.
    DestroyGameObject(second.object);
    EXPECT_EQ(nullptr, TitleTransitionManager::get_Instance().Get()) << "but its end clears it";
    EXPECT_EQ(nullptr, ITitleTransitionManager::Instance());
}

TEST_F(TitleTransitionManagerTest, TheTitleShowsWhenTheMapStartsWithTheFlagSetOrWhenAskedAndThenKeepsTheMapStill)
{
    for (bool flag : {false, true})
    {
        TitleTransitionManager::set_ShowTitleFlag(flag);
        Title title = WakeTitle({44});
        // Waking leaves the flag as it was set. The frame that follows acts on it: with true it
        // brings the title up and clears the flag, with false the title stays down.
        EXPECT_EQ(flag, ITitleTransitionManager::Instance()->ShowTitle()) << "flag " << flag;
        m_Loop.Frame(kFrame);
        EXPECT_EQ(flag, title.manager->get_IsShowing()) << "flag " << flag;
        EXPECT_EQ(flag, ITitleTransitionManager::Instance()->IsTransitioning()) << "flag " << flag;
        EXPECT_FALSE(ITitleTransitionManager::Instance()->ShowTitle()) << "the intro clears the flag";
        // Each pass ends its title so that the next pass's manager finds no instance and can take
        // its place.
        DestroyGameObject(title.object);
    }
    TitleTransitionManager::set_ShowTitleFlag(false);
    Title title = WakeTitle({44});
    m_Loop.Frame(kFrame);
    ASSERT_FALSE(title.manager->get_IsShowing());
    // A direct call needs neither the flag nor a frame: the flag is false here, and the title
    // already counts as showing when the call returns.
    ITitleTransitionManager::Instance()->ShowTitle(false, false);
    EXPECT_TRUE(title.manager->get_IsShowing());
}

TEST_F(TitleTransitionManagerTest, ThePanelsStartHiddenAndOneShowsAtATimeWithTheBackButtonLeadingBack)
{
    Title title = WakeTitle({44});
    TitleTransitionManager& manager = *title.manager;
    ASSERT_EQ(5, manager.panels->Count());
    // The managed order differs from the order of the manager's fields: the offline panel comes
    // third, before the extra and language panels.
    const std::vector<TitlePanelRef> order = {manager.mainPanel, manager.optionsPanel, manager.offlinePanel, manager.extraPanel, manager.languagePanel};
    for (int32_t i = 0; i < 5; ++i)
    {
        EXPECT_EQ(order[i].Get(), (*manager.panels)[i].Get()) << "panel " << i;
        EXPECT_FALSE(Shown(order[i])) << "panel " << i;
    }
    EXPECT_FALSE(BackShown(title));

    // One operation, the panel that must then be the only one up, and the back button's state. A
    // null backLeadsTo leaves the button's click method unchecked, as the button is hidden then.
    struct Step
    {
        void (TitleTransitionManager::*operation)();
        TitlePanelRef shown;
        bool back;
        const char* backLeadsTo;
    };
    // The rows run on one manager in turn, so each also shows that the panel before it was hidden:
    // ShowExtraPanel has to take down the options panel the first row brought up. The last row has
    // to hide a back button that the earlier rows left showing.
    const Step steps[] = {
        {&TitleTransitionManager::ShowOptions, manager.optionsPanel, true, "ShowMainPanel"},
        {&TitleTransitionManager::ShowExtraPanel, manager.extraPanel, true, "ShowOptions"},
        {&TitleTransitionManager::ShowLanguagePanel, manager.languagePanel, true, "ShowOptions"},
        {&TitleTransitionManager::ShowMainPanel, manager.mainPanel, false, nullptr},
    };
    for (const Step& step : steps)
    {
        (manager.*step.operation)();
        // Comparing the two truths checks both ways at once: the step's panel must show and the
        // other four must not.
        for (const TitlePanelRef& panel : order)
            EXPECT_EQ(panel.Get() == step.shown.Get(), Shown(panel));
        EXPECT_EQ(step.shown.Get(), manager.currentPanel.Get());
        EXPECT_EQ(step.back, BackShown(title));
        if (step.backLeadsTo != nullptr)
        {
            EXPECT_EQ(step.backLeadsTo, manager.backButton->Item().clickMethod);
        }
    }
}

TEST_F(TitleTransitionManagerTest, WithoutAMainPanelTheOtherFourAreManagedInOrder)
{
    // The second argument leaves the main panel out. The list then closes up rather than keeping
    // an empty place, so options moves to index 0 and language to index 3.
    Title title = MakeTitle({44}, false);
    title.object->Activate();
    TitleTransitionManager& manager = *title.manager;
    ASSERT_EQ(4, manager.panels->Count());
    EXPECT_EQ(manager.optionsPanel.Get(), (*manager.panels)[0].Get());
    EXPECT_EQ(manager.languagePanel.Get(), (*manager.panels)[3].Get());
}

TEST_F(TitleTransitionManagerTest, LanguageStepsWrapAndEachRaisesItsChangeAfterTheLabelThenItsMessage)
{
    Title title = WakeTitle({44, 57, 82});
    ASSERT_EQ(0, title.manager->languageIndex) << "the service starts in English, the first offered";
    // Listening starts only after the title is awake, so the log holds what the steps raise and
    // nothing from the start.
    Listen(title);

    struct Case
    {
        bool next;
        int32_t index;
        const char* label;
        int32_t code;
    };
    // The rows continue from one another, beginning at index 0: back goes to -1 and wraps to 2, on
    // goes to 3 and wraps to 0, on again gives 1, and back gives 0. Moving a row changes the
    // expected index of those after it.
    const Case cases[] = {
        {false, 2, "FR:LANGUAGE_NAME_FR", 82},  // below the first: the last
        {true, 0, "EN:LANGUAGE_NAME_EN", 44},   // past the last: the first
        {true, 1, "ES:LANGUAGE_NAME_ES", 57},
        {false, 0, "EN:LANGUAGE_NAME_EN", 44},
    };
    for (const Case& step : cases)
    {
        // An emptied log makes the comparison exact: two entries for each step, so a missing or
        // doubled one fails.
        m_Log.clear();
        if (step.next)
            title.manager->NextLanguage();
        else
            title.manager->PreviousLanguage();
        EXPECT_EQ(step.index, title.manager->languageIndex);
        EXPECT_EQ(step.code, static_cast<int32_t>(Game::Core::LocalizationService::Language()));
        // The label's prefix names the language the text was looked up in. For code 82 the log
        // must read "changed with label FR:LANGUAGE_NAME_FR" and then "selected 82", so the
        // service has switched before the label is written, and the label is written before the
        // event.
        const std::vector<std::string> expected = {std::string("changed with label ") + step.label, "selected " + std::to_string(step.code)};
        EXPECT_EQ(expected, m_Log);
    }
}

TEST_F(TitleTransitionManagerTest, ALanguageNotOfferedShowsAndSetsTheFirstOffered)
{
    Title title = WakeTitle({57, 82});
    // The service starts in English, code 44, which is not among the two offered, so there is no
    // index to hold.
    ASSERT_EQ(-1, title.manager->languageIndex);
    // Refreshing the label falls back to the first code offered, 57, and sets it in the service
    // too, so the language in force matches the name on screen.
    title.manager->ShowLanguagePanel();
    EXPECT_EQ("ES:LANGUAGE_NAME_ES", LabelOf(title));
    EXPECT_EQ(Game::Core::GameLanguage::ES, Game::Core::LocalizationService::Language());
    EXPECT_EQ(-1, title.manager->languageIndex) << "showing the label moves no index";

    // A step from -1 lands on 0, the language already shown. This first step therefore only brings
    // the index into line, and the label stays the same.
    title.manager->NextLanguage();
    EXPECT_EQ(0, title.manager->languageIndex);
    EXPECT_EQ("ES:LANGUAGE_NAME_ES", LabelOf(title));
}

TEST_F(TitleTransitionManagerTest, WithNoLanguageOfferedTheStepsChangeNothing)
{
    Title title = WakeTitle({});
    Listen(title);
    // A text that no language lookup gives: finding it afterwards proves that neither the steps
    // nor the panel wrote to the label.
    title.manager->languageLabel->set_text(System::String::New("kept"));
    title.manager->NextLanguage();
    title.manager->PreviousLanguage();
    title.manager->ShowLanguagePanel();
    EXPECT_EQ("kept", LabelOf(title));
    EXPECT_EQ(-1, title.manager->languageIndex);
    EXPECT_TRUE(m_Log.empty());
    // Longer than the one second of kUnloadDelay, so an unload started by either step would have
    // run by now.
    Frames(1.5);
    EXPECT_EQ(0u, m_Fakes->CountOf(kUnload));
}

TEST_F(TitleTransitionManagerTest, LanguageNamesForTheNineCodesAndAFallbackForAnyOther)
{
    // The names are looked up while the service is in English, so each carries "EN:" whatever
    // language its code names: 82 gives "EN:LANGUAGE_NAME_FR".
    WakeTitle({44});
    const std::pair<int32_t, const char*> named[] = {{44, "LANGUAGE_NAME_EN"},  {57, "LANGUAGE_NAME_ES"},  {82, "LANGUAGE_NAME_FR"},
                                                     {105, "LANGUAGE_NAME_IT"}, {109, "LANGUAGE_NAME_JA"}, {117, "LANGUAGE_NAME_KO"},
                                                     {147, "LANGUAGE_NAME_PT"}, {154, "LANGUAGE_NAME_RU"}, {184, "LANGUAGE_NAME_TR"}};
    for (const auto& [code, key] : named)
        EXPECT_EQ(std::string("EN:") + key, TitleTransitionManager::LanguageDisplayName(code)) << code;
    // The match is exact, with no ranges: 147 has a name while 148, right after it, falls back.
    // The fallback comes without the "EN:" prefix, as it is a fixed text and not a localized one.
    for (int32_t code : {0, 37, 51, 148, -1})
        EXPECT_EQ(TitleTransitionManager::kFallbackLanguageName, TitleTransitionManager::LanguageDisplayName(code)) << code;
}

// The steps fall at 0, 0.5 and 1.0 seconds. Waits left running would unload at 1.0 and 1.5, but at
// 1.9 there is still no unload; by 2.1 there is the one due at 2.0, a second after the last step.
TEST_F(TitleTransitionManagerTest, QuickLanguageStepsUnloadOnceASecondAfterTheLast)
{
    Title title = WakeTitle({44, 57, 82});
    title.manager->NextLanguage();
    Frames(0.5);
    title.manager->NextLanguage();
    Frames(0.5);
    title.manager->PreviousLanguage();
    Frames(0.9);
    EXPECT_EQ(0u, m_Fakes->CountOf(kUnload)) << "each step restarts the wait";
    Frames(0.2);
    EXPECT_EQ(1u, m_Fakes->CountOf(kUnload));
    // Two more seconds would bring out any wait that was still pending.
    Frames(2.0);
    EXPECT_EQ(1u, m_Fakes->CountOf(kUnload));
}

TEST_F(TitleTransitionManagerTest, TheWebPageOpensOnlineAndTheOfflinePanelShowsOffline)
{
    Title title = WakeTitle({44});
    // Gives the web page a panel to leave alone when online and to replace when offline.
    title.manager->ShowOptions();
    title.manager->OpenWebPage();
    ASSERT_EQ(1u, m_Fakes->CountOf(kOpenUrl));
    EXPECT_EQ(std::string(kOpenUrl) + " \"" + TitleTransitionManager::kWebPageUrl + "\"", m_Fakes->CallsOf(kOpenUrl)[0].Text());
    EXPECT_TRUE(Shown(title.manager->optionsPanel));

    // From here on the manager finds the device offline. The count of opened URLs stays at the one
    // from the online call.
    m_Reachability = 0;
    title.manager->OpenWebPage();
    EXPECT_EQ(1u, m_Fakes->CountOf(kOpenUrl)) << "no URL opens offline";
    EXPECT_TRUE(Shown(title.manager->offlinePanel));
    EXPECT_FALSE(Shown(title.manager->optionsPanel));
    EXPECT_TRUE(BackShown(title));
    EXPECT_EQ("ShowOptions", title.manager->backButton->Item().clickMethod);
}

// The display's widgets shown and hidden with its object: every camera anchor under the
// anchor root, inactive ones too, but the one at the lower centre, which keeps its state.
TEST_F(TitleTransitionManagerTest, TheHudWidgetsFollowTheDisplayButTheLowerCentreAnchor)
{
    RegisterCoreBindingsInternalCalls();
    // SetHudWidgetsVisible is static and reaches the display through the title host, so this test
    // wakes no title and gives the host an object and an anchor root instead.
    Game::FrontEnd::TestTitleHost host;
    using NuvroEngine::GameObject;
    Ref<GameObject> hud = ScriptRuntime::New<GameObject>(System::String::New("hud"));
    Ref<GameObject> root = ScriptRuntime::New<GameObject>(System::String::New("anchors"));
    using Sprite2D::Anchor;
    // Each row holds an anchor's place, its state before the first call, and whether it should
    // follow the display. The upper right one starts inactive, so it comes up only if inactive
    // anchors are searched as well.
    const struct
    {
        Anchor point;
        bool active;
        bool follows;
    } anchors[] = {{Anchor::kLowerLeft, true, true}, {Anchor::kLowerCenter, true, false}, {Anchor::kUpperRight, false, true}, {Anchor::kMiddleCenter, true, true}};
    std::vector<Ref<GameObject>> objects;
    for (const auto& row : anchors)
    {
        Ref<GameObject> object = ScriptRuntime::New<GameObject>(System::String::New("anchor"));
        object->transform()->SetParent(root->transform());
        object->AddComponent<Sprite2DToolkit::CameraAnchorComponent>()->SetAnchorPoint(row.point);
        object->SetActive(row.active);
        objects.push_back(object);
    }
    host.hudObject = hud;
    host.hudAnchorRoot = root->transform();
    // The first pass hides the anchors that follow, so the second can bring them back only by
    // finding inactive objects. The lower centre one stays active through all three passes.
    for (const bool visible : {false, true, false})
    {
        TitleTransitionManager::SetHudWidgetsVisible(visible);
        EXPECT_EQ(visible, hud->activeSelf());
        for (size_t i = 0; i < objects.size(); ++i)
            EXPECT_EQ(anchors[i].follows ? visible : anchors[i].active, objects[i]->activeSelf()) << i << " " << visible;
    }
    // The host lets go of the objects before they are destroyed, which also sets up the last call,
    // made with no display.
    host.hudObject = nullptr;
    host.hudAnchorRoot = nullptr;
    // Destroying the root takes the anchors parented to it along, so only the two top objects are
    // named.
    for (const Ref<GameObject>& object : {hud, root})
        NuvroEngine::Object::DestroyImmediate(object.Get());
    objects.clear();
    // Without a display nothing happens.
    TitleTransitionManager::SetHudWidgetsVisible(true);
}

TEST_F(TitleTransitionManagerTest, TheWatchedSourcesClickRevealsTheExtraObjectsOnce)
{
    // Clicks reach the message's target as the game's toolkit delivers them.
    Sprite2DToolkit::Sprite2DHost::Install();
    Title title = WakeTitle({44});
    Transform* parent = TransformOf(title.object);
    GameObject* first = MakeGameObject("revealA", parent);
    GameObject* second = MakeGameObject("revealB", parent);
    title.manager->revealObjectA = GameObjectRefOf(first);
    title.manager->revealObjectB = GameObjectRefOf(second);
    GameObject* sourceObject = MakeGameObject("source", parent);
    title.manager->watchedSource = AddScriptOn<Sprite2DToolkit::UIItemComponent>(sourceObject);
    sourceObject->Activate();
    Sprite2D::UIItem& source = title.manager->watchedSource->Item();
    // The click calls the method named by clickMethod on this target, so both must be set for it
    // to reach the manager's ShowExtraObjects.
    Sprite2DToolkit::Sprite2DHost::SetMessageTarget(source, title.manager->gameObject().Get());
    source.clickMethod = TitleTransitionManager::kExtraObjectsMethod;
    ASSERT_FALSE(BackShown(title));

    source.SimulateClick();
    EXPECT_TRUE(BackShown(title));
    EXPECT_TRUE(title.manager->revealObjectA->activeSelf());
    EXPECT_TRUE(title.manager->revealObjectB->activeSelf());
    EXPECT_EQ("", source.clickMethod) << "the source's click no longer reveals";

    // Hidden by hand so that the second click has something to show: if it still revealed, this
    // object would be active again.
    title.manager->revealObjectA->SetActive(false);
    source.SimulateClick();
    EXPECT_FALSE(title.manager->revealObjectA->activeSelf());

    // A source whose click leads elsewhere keeps it; without objects only the back button shows.
    source.clickMethod = "ShowOptions";
    title.manager->revealObjectA = nullptr;
    title.manager->revealObjectB = nullptr;
    title.manager->ShowExtraObjects();
    EXPECT_EQ("ShowOptions", source.clickMethod);
}

TEST_F(TitleTransitionManagerTest, TheExternalViewsHandlersFollowOnlyItsText)
{
    struct Case
    {
        bool before;
        bool opened;
        const char* text;
        bool after;
    };
    // With the view's own text, opening ends in true and closing in false from either state. The
    // rows with another text, none or an empty one start from the state the handler would change,
    // so a handler that ignored the text would turn the "Browser" opening from false to true and
    // fail.
    const Case cases[] = {
        {false, true, TitleTransitionManager::kExternalViewText, true},  {true, true, TitleTransitionManager::kExternalViewText, true},
        {true, false, TitleTransitionManager::kExternalViewText, false}, {false, false, TitleTransitionManager::kExternalViewText, false},
        {false, true, "Browser", false},                                 {true, false, "Browser", true},
        {false, true, nullptr, false},                                   {true, false, "", true},
    };
    Title title = WakeTitle({44});
    for (const Case& c : cases)
    {
        // The flag is set afresh for each row, so these rows do not depend on their order.
        title.manager->externalViewFlag = c.before;
        // The row without a text passes a null reference, not an empty string, so the handlers
        // have to compare against null as well.
        Ref<System::String> text = c.text != nullptr ? System::String::New(c.text) : nullptr;
        if (c.opened)
            title.manager->OnExternalViewOpened(text);
        else
            title.manager->OnExternalViewClosed(text);
        EXPECT_EQ(c.after, title.manager->externalViewFlag) << (c.opened ? "opened " : "closed ") << (c.text != nullptr ? c.text : "(none)") << " from " << c.before;
    }
}
} // namespace

// Describes the listener to the script runtime. Its reference to the manager is listed as a field;
// the log is a plain C++ pointer and is not.
NUVRO_SCRIPT_CLASS(TitleListener, ScriptRuntime::Object, "ScriptLoop.Tests.dll", "Game.FrontEnd.Tests", "TitleListener")
{
    c.Field("title", &TitleListener::title);
}
