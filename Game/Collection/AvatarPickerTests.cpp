// The avatar picker on the real player loop: the kinds and their stored names; the
// options locked until the intro's marker, the panel of a tapped option with its name and
// picture, confirm and back locked until the panel's opening animation ends, and a
// confirmation that saves the upper-case name once, raises Confirmed and completes the
// screen flow; idle lines that never repeat the one before (and a lone character that may);
// the language layout; and handlers that go with the disabled picker, whose voice host
// stays one.

#include "Game/Collection/AvatarPicker.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <set>
#include <string>

#include "Game/Core/Localization/TestLocalizationHost.h"
#include "Game/Core/Services/TestAvatarChoice.h"
#include "Game/FrontEnd/ScreenFlowHub.h"
#include "Game/Toolkits/Sprite2D/Sprite2DHost.h"
#include "Game/Toolkits/Sprite2D/TestSpriteCollectionSource.h"
#include "PlatformBindings/Core/MathBindings.h"
#include "Runtime/Animation/Animator/AnimatorTestClasses.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "Runtime/Transform/Bindings/RectTransformBindings.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/Transform/RectTransformRegistration.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "ScriptApi/AnimationModule/Animation.h"
#include "ScriptApi/AnimationModule/TestAnimatorCalls.h"
#include "ScriptApi/CoreModule/Random.h"

namespace AvatarPickerTests
{
// The two counters are plain globals because the delegates that raise them wrap free functions,
// which have no fixture to write to. SetUp zeroes both, so a test reads only the calls it caused
// itself.
int s_Confirmed = 0;
int s_FlowCompleted = 0;
void CountConfirmed()
{
    ++s_Confirmed;
}
void CountFlowCompleted()
{
    ++s_FlowCompleted;
}
} // namespace AvatarPickerTests

namespace
{
using Game::Collection::AvatarKind;
using Game::Collection::AvatarPicker;
using Game::Core::GameLanguage;
using ScriptRuntime::Ref;

class AvatarPickerTest : public ScriptLoopTest
{
protected:
    // One step of the loop at 60 frames a second: 5 frames are about 0.083 s and 120 frames are 2
    // s, the figures the timing checks below rest on.
    static constexpr double kFrame = 1.0 / 60.0;

    void RegisterMoreTestClasses() override
    {
        ScriptLoopTest::RegisterMoreTestClasses();
        RegisterAnimatorTestClasses();
        RegisterRectTransformClasses();
    }
    void SetUp() override
    {
        // The images go into the list before the base SetUp runs, so that they are already there
        // when it does its work.
        for (const char* image : {"Game.Core.dll", "Game.Toolkits.dll", "Game.Collection.dll", "Nuvro.RichText.dll", "NuvroEngine.AnimationModule.dll"})
            m_MoreImages.push_back(image);
        ScriptLoopTest::SetUp();
        RegisterRandomInternalCalls();
        RegisterQuaternionInternalCalls();
        RegisterRectTransformInternalCalls();
        m_Animators = std::make_unique<NuvroEngine::TestAnimatorCalls>();
        m_Texts = std::make_unique<Game::Core::TestLocalizationHost>();
        // Each table's text begins with its own language code, so a name such as "EN Dex" shows
        // which table it was read from as well as which key was used. Only DEX has an entry, which
        // is why the panel's name is checked with that kind alone.
        for (const char* code : {"EN", "TR", "PT", "ES"})
        {
            m_Texts->AddTable(code, "Common", std::string("<texts><entry key='DEX'>") + code + " Dex</entry></texts>");
            m_Texts->AddTable(code, "Battle", "<texts></texts>");
        }
        m_Texts->Install();
        m_Sprites.Add("Avatars", {"AvatarPictureArlo", "AvatarPictureBea", "AvatarPictureCora", "AvatarPictureDex", "AvatarPictureEllis"});
        // The picker's instance and the screen flow's handlers are static and would carry over
        // from one test to the next, so they are cleared here and again in TearDown.
        AvatarPicker::ResetStatics();
        Game::FrontEnd::ScreenFlowHub::ResetStatics();
        AvatarPickerTests::s_Confirmed = 0;
        AvatarPickerTests::s_FlowCompleted = 0;
        // A fixed seed makes the random idle lines come out the same on each run, so the check
        // that all five characters spoke within 60 lines can't pass or fail by chance.
        NuvroEngine::Random::InitState(31);
    }
    void TearDown() override
    {
        DestroyCreatedGameObjects();
        AvatarPicker::ResetStatics();
        Game::FrontEnd::ScreenFlowHub::ResetStatics();
        Sprite2DToolkit::Sprite2DHost::Reset();
        ScriptLoopTest::TearDown();
        UnregisterRectTransformMessages();
        m_Animators.reset();
        m_Texts.reset();
    }
    static Ref<NuvroEngine::GameObject> GameObjectRefOf(GameObject* gameObject)
    {
        // The cast is unchecked: it relies on the wrapper of a native game object being a script
        // GameObject.
        return Ref<NuvroEngine::GameObject>(static_cast<NuvroEngine::GameObject*>(Scripting::GetScriptingWrapper(gameObject)));
    }
    Ref<Sprite2DToolkit::UIItemComponent> Button(const char* name)
    {
        // The button hangs under m_Root, so MakePicker has to create the root before it asks for
        // the first button.
        GameObject* object = MakeGameObject(name, TransformOf(m_Root));
        Ref<Sprite2DToolkit::UIItemComponent> button = AddScriptOn<Sprite2DToolkit::UIItemComponent>(object);
        object->Activate();
        return button;
    }
    // The picker as its scene holds it, woken with the voices of the kinds given.
    Ref<AvatarPicker> MakePicker(std::vector<int32_t> voices = {1, 2, 4, 8, 16})
    {
        // Each call builds a whole new scene and points m_Root at it. Earlier pickers are not
        // destroyed here; they stay until TearDown, so a test that calls this several times has
        // several pickers alive.
        m_Root = MakeGameObject("AvatarPicker");
        Ref<AvatarPicker> picker = AddScriptOn<AvatarPicker>(m_Root);
        // The position in this array decides the kind: index i stands for 1 << i, so index 0 is
        // kind 1, index 3 is kind 8 and index 4 is kind 16.
        picker->optionButtons = ScriptRuntime::NewArray<AvatarPicker::ButtonRef>(5);
        for (int32_t i = 0; i < 5; ++i)
            (*picker->optionButtons)[i] = Button("Option");
        picker->confirmButton = Button("Confirm");
        picker->backButton = Button("Back");
        picker->closeButton = Button("Close");
        picker->secondCloseButton = Button("CloseOutside");
        picker->languageObjects = ScriptRuntime::NewArray<Ref<NuvroEngine::GameObject>>(3);
        // Object i starts at (12 + i, 30, 2), which puts the second one at (13, 30, 2). The values
        // are all different from the ones the layout writes, so a moved coordinate can be told
        // from a kept one.
        for (int32_t i = 0; i < 3; ++i)
        {
            GameObject* object = i == 1 && m_SecondLanguageSize.has_value() ? MakeRectObject("Language", TransformOf(m_Root), *m_SecondLanguageSize)
                                                                           : MakeGameObject("Language", TransformOf(m_Root));
            object->Activate();
            (*picker->languageObjects)[i] = GameObjectRefOf(object);
            (*picker->languageObjects)[i]->transform()->set_localPosition(NuvroEngine::Vector3{12.0f + static_cast<float>(i), 30.0f, 2.0f});
        }
        // The panel gets no Activate call here, unlike the window inside it, so a test that finds
        // it active after a tap knows the selection opened it.
        GameObject* panel = MakeGameObject("Panel", TransformOf(m_Root));
        GameObject* window = MakeGameObject("Window", TransformOf(panel));
        // The animator sits on the window below the panel, and the picker's panelAnimator is not
        // filled in here: the picker has to find it by itself.
        m_PanelAnimator = GameObjectRefOf(window)->AddComponent<NuvroEngine::Animator>();
        window->Activate();
        picker->selectionPanel = GameObjectRefOf(panel);
        picker->panelName = AddSceneScript<RichText::RichTextBase>("Name", true, TransformOf(panel));
        picker->panelPicture = AddSceneScript<Sprite2DToolkit::SpriteComponent>("Picture", true, TransformOf(panel));
        // The picture starts on the first sprite of the collection, so reading another character's
        // sprite name later proves that the selection changed it.
        picker->panelPicture->Sprite().SetSprite(Sprite2DToolkit::LoadSpriteCollection("Avatars"), 0);
        picker->introEvents = AddScriptOn<Game::Core::AnimatorHelper>(m_Root);
        // Only the kind of each entry is set below, with no character, idle clip or selection
        // clips. The tests therefore follow lastPlayed and never listen for a sound or an
        // animation.
        picker->VoiceEntries = ScriptRuntime::NewArray<AvatarPicker::VoiceEntryRef>(static_cast<int32_t>(voices.size()));
        for (size_t i = 0; i < voices.size(); ++i)
        {
            AvatarPicker::VoiceEntryRef entry = ScriptRuntime::New<Game::Collection::AvatarVoiceEntry>();
            entry->kind = voices[i];
            (*picker->VoiceEntries)[static_cast<int32_t>(i)] = entry;
        }
        picker->add_Confirmed(ScriptRuntime::Delegate<void()>(&AvatarPickerTests::CountConfirmed));
        // The root is activated last, after every field above is filled, because waking the picker
        // is what makes it read them. A field assigned after this point would come too late for
        // the locks, handlers and layout set up then.
        m_Root->Activate();
        return picker;
    }
    void RaiseIntroEvent(const Ref<AvatarPicker>& picker, const char* text)
    {
        // The event goes in through the AnimatorHelper, not straight to the picker, so the
        // subscription of the picker to introEvents is tested too.
        Ref<NuvroEngine::AnimationEvent> animationEvent = ScriptRuntime::New<NuvroEngine::AnimationEvent>();
        animationEvent->set_stringParameter(System::String::New(text));
        picker->introEvents->ForwardEvent(animationEvent);
    }
    // A game object whose transform is a rect transform of the size given, under the parent.
    GameObject* MakeRectObject(const char* name, Transform* parent, Vector2f sizeDelta)
    {
        // The object is put together by hand because it needs a RectTransform as its transform.
        // That component goes in before OnLoaded, so the object is complete when it loads; the
        // parent and the size follow once it has.
        GameObject* gameObject = NewObject<GameObject>();
        gameObject->ResetToDefaults();
        gameObject->SetName(name);
        UI::RectTransform* rect = NewObject<UI::RectTransform>();
        rect->ResetToDefaults();
        gameObject->InsertComponentFirst(rect);
        gameObject->OnLoaded(kInstantiateOrCreateFromCodeAwakeFromLoad);
        rect->SetParent(parent, Transform::kLocalPositionStays);
        rect->SetSizeDelta(sizeDelta);
        // The object and its id are entered in the fixture's lists by hand, since it was not made
        // through MakeGameObject; the cleanup in TearDown works from what the fixture has
        // recorded.
        m_Created.push_back(gameObject);
        m_CreatedIDs.push_back(gameObject->GetInstanceID());
        return gameObject;
    }
    static bool Locked(const AvatarPicker::ButtonRef& button) { return !button->Item().Enabled(); }
    static void Tap(const AvatarPicker::ButtonRef& button) { button->Item().SimulateClick(); }

    GameObject* m_Root = nullptr;
    // When set, the second language object is a rect transform of this size.
    std::optional<Vector2f> m_SecondLanguageSize;
    // Replaced by each MakePicker call, so after several calls it belongs to the newest picker
    // only.
    Ref<NuvroEngine::Animator> m_PanelAnimator;
    std::unique_ptr<NuvroEngine::TestAnimatorCalls> m_Animators;
    std::unique_ptr<Game::Core::TestLocalizationHost> m_Texts;
    Sprite2DToolkit::TestSpriteCollectionSource m_Sprites;
    Game::Core::TestAvatarChoice m_Choice;
};

TEST(AvatarKindTest, TheFiveKindsAreFlagsStoredByTheirUpperCaseNames)
{
    const std::pair<AvatarKind, int32_t> values[] = {{AvatarKind::Arlo, 1}, {AvatarKind::Bea, 2}, {AvatarKind::Cora, 4}, {AvatarKind::Dex, 8}, {AvatarKind::Ellis, 16}};
    std::set<std::string> names;
    for (const auto& [kind, value] : values)
    {
        EXPECT_EQ(value, static_cast<int32_t>(kind));
        const std::string name = Game::Collection::AvatarKindName(value);
        EXPECT_FALSE(name.empty()) << value;
        // Each character has to be a letter from A to Z, so a digit, a space or an underscore in a
        // stored name would fail as well as a lower-case letter.
        for (char letter : name)
            EXPECT_TRUE(letter >= 'A' && letter <= 'Z') << name;
        EXPECT_EQ(value, Game::Collection::AvatarKindOfName(name));
        names.insert(name);
    }
    EXPECT_EQ(5u, names.size()) << "one name a kind";
    // Only a single known flag has a name: 0 is no flag, 3 is two flags together (1 | 2), 32 is
    // the next bit after 16, and -1 has all bits set.
    for (int32_t other : {0, 3, 32, -1})
        EXPECT_EQ("", Game::Collection::AvatarKindName(other)) << other;
    // The lookup answers 0, which is no kind, for text it does not know, so callers can tell a
    // missing name from a real choice.
    EXPECT_EQ(0, Game::Collection::AvatarKindOfName("dex")) << "names are upper case";
    EXPECT_EQ(0, Game::Collection::AvatarKindOfName(""));
}

TEST_F(AvatarPickerTest, AChoiceOpensOnceTheIntroIsDoneAndItsConfirmationSavesTheNameOnceAndCompletesTheScreen)
{
    Ref<AvatarPicker> picker = MakePicker();
    EXPECT_EQ(picker.Get(), AvatarPicker::get_Instance().Get());
    Game::FrontEnd::ScreenFlowHub::add_Completed(Game::FrontEnd::ScreenFlowHub::CompletedHandler(&AvatarPickerTests::CountFlowCompleted));
    const AvatarPicker::ButtonRef dex = (*picker->optionButtons)[3];
    for (int32_t i = 0; i < 5; ++i)
        EXPECT_TRUE(Locked((*picker->optionButtons)[i])) << i;
    EXPECT_TRUE(Locked(picker->confirmButton));
    EXPECT_TRUE(Locked(picker->backButton));
    EXPECT_FALSE(Locked(picker->closeButton)) << "the close buttons are never locked";

    // The picker compares the event's text, so other events of the same intro animation must leave
    // the options locked.
    RaiseIntroEvent(picker, "SomethingElse");
    EXPECT_TRUE(Locked(dex)) << "another event text";
    RaiseIntroEvent(picker, AvatarPicker::kIntroMarker);
    for (int32_t i = 0; i < 5; ++i)
        EXPECT_FALSE(Locked((*picker->optionButtons)[i])) << i;

    // The panel's opening animation plays for a while.
    m_Animators->SetCurrent(m_PanelAnimator.Get(), AvatarPicker::kOpenState, 0.2f);
    // The animator was put at 0.2 of the opening state before the tap and stays there until the
    // test moves it to 1.0. Confirm and back are thus held by the animation's progress, and
    // running frames alone does not free them.
    Tap(dex);
    EXPECT_EQ(8, picker->selected) << "the fourth option is kind 8";
    EXPECT_TRUE(picker->selectionPanel->activeSelf());
    ASSERT_FALSE(m_Animators->Of(m_PanelAnimator.Get()).plays.empty());
    EXPECT_EQ(AvatarPicker::kOpenState, m_Animators->Of(m_PanelAnimator.Get()).plays.back().stateName);
    // The stored name DEX serves as the key in the Common table, here the English one.
    EXPECT_EQ("EN Dex", System::String::Utf8Of(picker->panelName->text()));
    EXPECT_EQ("AvatarPictureDex", picker->panelPicture->Sprite().CurrentDefinition()->name);
    for (int frame = 0; frame < 5; ++frame)
        m_Loop.Frame(kFrame);
    EXPECT_TRUE(Locked(picker->confirmButton)) << "while the panel opens";
    EXPECT_TRUE(Locked(picker->backButton));
    Tap(picker->confirmButton);
    EXPECT_TRUE(m_Choice.Choices().empty()) << "a locked confirm does nothing";

    m_Animators->SetCurrent(m_PanelAnimator.Get(), AvatarPicker::kOpenState, 1.0f);
    // One frame is enough for the coroutine that is already waiting to see the finished state and
    // unlock both buttons.
    m_Loop.Frame(kFrame);
    EXPECT_FALSE(Locked(picker->confirmButton)) << "once the panel is open";
    EXPECT_FALSE(Locked(picker->backButton));

    Tap(picker->confirmButton);
    EXPECT_EQ(std::vector<std::string>{"DEX"}, m_Choice.Choices());
    EXPECT_EQ(1, AvatarPickerTests::s_Confirmed);
    EXPECT_EQ(1, AvatarPickerTests::s_FlowCompleted) << "the screen the opening waits for is done";
    EXPECT_EQ(AvatarPicker::kCloseState, m_Animators->Of(m_PanelAnimator.Get()).plays.back().stateName);
    EXPECT_TRUE(Locked(picker->confirmButton)) << "closing locks confirm and back again";
    EXPECT_TRUE(Locked(picker->backButton));
    Tap(picker->confirmButton);
    EXPECT_EQ(1u, m_Choice.Choices().size()) << "no second save from the locked button";
    // The handler is taken out through a newly made delegate, which matches the one added because
    // both wrap the same function.
    Game::FrontEnd::ScreenFlowHub::remove_Completed(Game::FrontEnd::ScreenFlowHub::CompletedHandler(&AvatarPickerTests::CountFlowCompleted));
}

TEST_F(AvatarPickerTest, BackAndCloseShutThePanelWithoutAChoice)
{
    Ref<AvatarPicker> picker = MakePicker();
    RaiseIntroEvent(picker, AvatarPicker::kIntroMarker);
    // The opening state is at its end for the whole test, so each pass of the loop needs no
    // waiting for the animation. The same picker is reused, which also shows that the panel can be
    // opened again after being shut.
    m_Animators->SetCurrent(m_PanelAnimator.Get(), AvatarPicker::kOpenState, 1.0f);
    for (const AvatarPicker::ButtonRef& shut : {picker->backButton, picker->closeButton, picker->secondCloseButton})
    {
        Tap((*picker->optionButtons)[0]);
        // Two frames give the unlocking coroutine time to start after the tap and to find the
        // animation ended.
        m_Loop.Frame(kFrame);
        m_Loop.Frame(kFrame);
        // Without this check the locks expected after the shut could simply be the ones left from
        // before the panel opened.
        ASSERT_FALSE(Locked(picker->backButton));
        Tap(shut);
        EXPECT_EQ(AvatarPicker::kCloseState, m_Animators->Of(m_PanelAnimator.Get()).plays.back().stateName);
        EXPECT_TRUE(Locked(picker->confirmButton));
        EXPECT_TRUE(Locked(picker->backButton));
    }
    EXPECT_TRUE(m_Choice.Choices().empty());
    EXPECT_EQ(0, AvatarPickerTests::s_Confirmed);
}

TEST_F(AvatarPickerTest, NoIdleLineRepeatsTheOneBeforeButALoneCharacterSpeaksAgain)
{
    Ref<AvatarPicker> picker = MakePicker();
    std::set<const Game::Collection::AvatarVoiceEntry*> spoke;
    const Game::Collection::AvatarVoiceEntry* before = nullptr;
    // The lines are asked for directly and no frame runs, so the idle countdown plays no part
    // here.
    for (int line = 0; line < 60; ++line)
    {
        picker->PlayRandomIdle();
        ASSERT_NE(nullptr, picker->lastPlayed.Get());
        EXPECT_NE(before, picker->lastPlayed.Get()) << "line " << line;
        before = picker->lastPlayed.Get();
        spoke.insert(before);
    }
    EXPECT_EQ(5u, spoke.size()) << "every character gets its turn";

    // With one entry the rule against repeats has to give way, or the picker would have nobody
    // left to choose.
    Ref<AvatarPicker> lone = MakePicker({4});
    lone->PlayRandomIdle();
    const Game::Collection::AvatarVoiceEntry* only = lone->lastPlayed.Get();
    lone->PlayRandomIdle();
    EXPECT_EQ(only, lone->lastPlayed.Get()) << "the only character, again";
    Ref<AvatarPicker> silent = MakePicker({});
    silent->PlayRandomIdle();
    EXPECT_EQ(nullptr, silent->lastPlayed.Get()) << "no voices, no line";
}

TEST_F(AvatarPickerTest, TheIdleLinesComeAtIntervalsOfTheRange)
{
    Ref<AvatarPicker> picker = MakePicker();
    // Equal bounds take the randomness out of the interval. The countdown is set as well, because
    // the one running since the picker woke was drawn from the earlier range.
    picker->IdleInterval = NuvroEngine::Vector2{0.5f, 0.5f};
    picker->idleCountdown = 0.5f;
    int lines = 0;
    const Game::Collection::AvatarVoiceEntry* last = nullptr;
    for (int frame = 0; frame < 120; ++frame)
    {
        m_Loop.Frame(kFrame);
        // A line is counted when lastPlayed changes, which works only because no character speaks
        // twice in a row. Lines fall due at about 0.5, 1.0, 1.5 and 2.0 s; rounding may push the
        // fourth past the last frame, hence three or four.
        if (picker->lastPlayed.Get() != last)
        {
            ++lines;
            last = picker->lastPlayed.Get();
        }
    }
    EXPECT_GE(lines, 3) << "about four lines in two seconds";
    EXPECT_LE(lines, 4);
}

TEST_F(AvatarPickerTest, TheLanguageLaysOutTheThreeLanguageObjects)
{
    const struct
    {
        GameLanguage language;
        bool shown[3];
        bool secondMoved;
    } cases[] = {
        {GameLanguage::EN, {true, true, false}, false},
        {GameLanguage::TR, {false, false, true}, false},
        {GameLanguage::PT, {true, true, false}, true},
        {GameLanguage::ES, {true, true, false}, true},
    };
    for (const auto& each : cases)
    {
        SCOPED_TRACE(static_cast<int32_t>(each.language));
        // The language is set before the picker is made, since the layout is checked straight
        // after waking with no frame in between.
        ASSERT_TRUE(Game::Core::LocalizationService::SetLanguage(each.language));
        Ref<AvatarPicker> picker = MakePicker();
        for (int32_t i = 0; i < 3; ++i)
            EXPECT_EQ(each.shown[i], (*picker->languageObjects)[i]->activeSelf()) << i;
        // For PT and ES the second object goes from (13, 30, 2) to (13, -20, 0): y and z are
        // written and x is kept. For EN and TR it stays where it was, even though TR hides it.
        const NuvroEngine::Vector3 second = (*picker->languageObjects)[1]->transform()->localPosition();
        EXPECT_EQ(13.0f, second.x) << "x kept";
        EXPECT_EQ(each.secondMoved ? AvatarPicker::kLongTextY : 30.0f, second.y);
        EXPECT_EQ(each.secondMoved ? 0.0f : 2.0f, second.z);
    }
}

TEST_F(AvatarPickerTest, TheLongTextLanguagesGiveTheSecondObjectAHeightOf40AndKeepItsWidth)
{
    // Set before MakePicker, which reads it to decide whether the second language object gets a
    // RectTransform. Left empty, as in the other tests, that object has a plain transform and the
    // picker must cope with it.
    m_SecondLanguageSize = Vector2f(70.0f, 25.0f);
    const struct
    {
        GameLanguage language;
        float height;
    } cases[] = {
        {GameLanguage::EN, 25.0f},
        {GameLanguage::TR, 25.0f},
        {GameLanguage::PT, AvatarPicker::kLongTextHeight},
        {GameLanguage::ES, AvatarPicker::kLongTextHeight},
    };
    for (const auto& each : cases)
    {
        SCOPED_TRACE(static_cast<int32_t>(each.language));
        ASSERT_TRUE(Game::Core::LocalizationService::SetLanguage(each.language));
        Ref<AvatarPicker> picker = MakePicker();
        // PT and ES turn the size from 70 x 25 into 70 x 40, while EN and TR leave it at 70 x 25.
        Ref<NuvroEngine::RectTransform> rect = (*picker->languageObjects)[1]->GetComponent<NuvroEngine::RectTransform>();
        ASSERT_TRUE(rect != nullptr);
        EXPECT_EQ(70.0f, rect->sizeDelta().x) << "width kept";
        EXPECT_EQ(each.height, rect->sizeDelta().y);
    }
}

TEST_F(AvatarPickerTest, ADisabledPickerHearsNoTapsAndReleasesItsVoiceHost)
{
    Ref<AvatarPicker> picker = MakePicker();
    RaiseIntroEvent(picker, AvatarPicker::kIntroMarker);
    // Held in a local because the picker clears its own reference when disabled, and the test
    // still has to ask what became of the object.
    const Ref<NuvroEngine::GameObject> host = picker->voiceHost;
    ASSERT_NE(nullptr, host.Get());
    EXPECT_EQ(AvatarPicker::kVoiceHostName, System::String::Utf8Of(host->name()));
    m_Root->SetActive(false);
    EXPECT_EQ(nullptr, picker->voiceHost.Get());
    EXPECT_EQ(nullptr, picker->voiceSource.Get());
    // A frame runs before the check so that a destruction put off to the end of the frame has
    // taken place. The reference itself is still not null afterwards; op_Implicit tells whether
    // the object behind it is alive.
    m_Loop.Frame(kFrame);
    EXPECT_FALSE(NuvroEngine::Object::op_Implicit(host.Get())) << "the disable released the voice host";
    (*picker->optionButtons)[1]->Item().SetEnabled(true);
    // The option was enabled by hand just before, so its lock can't be what stops this tap; only
    // the removed click handler keeps selected at 0.
    Tap((*picker->optionButtons)[1]);
    EXPECT_EQ(0, picker->selected) << "no handler left on the option";
    // The marker also reaches the disabled picker's helper, and the options must still be found
    // locked after the next enable.
    RaiseIntroEvent(picker, AvatarPicker::kIntroMarker);

    m_Root->SetActive(true);
    ASSERT_NE(nullptr, picker->voiceHost.Get()) << "enabling again makes a voice host of its own";
    EXPECT_NE(host.Get(), picker->voiceHost.Get());
    EXPECT_TRUE(Locked((*picker->optionButtons)[1])) << "locked again until the intro's marker";
    RaiseIntroEvent(picker, AvatarPicker::kIntroMarker);
    // Index 1 is kind 2, so this tap shows that the click handlers were put back on when the
    // picker was enabled again.
    Tap((*picker->optionButtons)[1]);
    EXPECT_EQ(2, picker->selected) << "one handler, heard again";
}
} // namespace
