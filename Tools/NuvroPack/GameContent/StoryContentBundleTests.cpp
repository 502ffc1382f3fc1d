// The story's assets in the default bundle the build writes: the map story's prefabs with
// the parts the game reaches; the dialogue screen the map pools, whose clone holds its own
// parts; the map dialogue's conversations with each kind of line, and a definition with
// its portraits and speech box sprites (and the map's people their models) for every
// speaker; the tutorial's lesson
// steps loaded as the tutorial manager loads them and put in its order (the bundle's, by
// path), each of its class with the scenes it runs in, the unlocks it needs and its
// pointers' offsets, and the game's tutorial start making the manager over those steps;
// and the English texts of the tutorial's sheet through the
// localization service.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/App/Controller/TutorialStartup.h"
#include "Game/Core/Localization/LocalizationService.h"
#include "Game/Map/GameContext.h"
#include "Game/Map/MapCharacterModel.h"
#include "Game/Story/Dialogue/CharacterDefinition.h"
#include "Game/Story/Dialogue/Conversation.h"
#include "Game/Story/Dialogue/DialogueBox.h"
#include "Game/Story/Dialogue/OptionBubble.h"
#include "Game/Story/Dialogue/SpeakerPortrait.h"
#include "Game/Story/Dialogue/Screen/DialogueManager.h"
#include "Game/Story/Guide/ConversationManager.h"
#include "Game/Story/Map/MapBuilding.h"
#include "Game/Story/Map/MapCharacter.h"
#include "Game/Story/Map/MapLandmark.h"
#include "Game/Story/Map/TimedEventCountdown.h"
#include "Game/Story/Map/StoryRequests.h"
#include "Game/Story/Tutorial/AbilityResultLessons.h"
#include "Game/Story/Tutorial/ChargeBarLessons.h"
#include "Game/Story/Tutorial/FirstBattleLessons.h"
#include "Game/Story/Tutorial/HubButtonLessons.h"
#include "Game/Story/Tutorial/HubPointerLessons.h"
#include "Game/Story/Tutorial/LoadoutAbilityLesson.h"
#include "Game/Story/Tutorial/MapMenuLesson.h"
#include "Game/Story/Tutorial/MapToHubLesson.h"
#include "Game/Story/Tutorial/SpecialMoveLessons.h"
#include "Game/Story/Tutorial/SwapLesson.h"
#include "Game/Story/Tutorial/TeamPickLessons.h"
#include "Game/Story/Tutorial/TutorialCallout.h"
#include "Game/Story/Tutorial/TutorialGestureHint.h"
#include "Game/Toolkits/Sprite2D/SpriteCollectionAsset.h"
#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "ScriptApi/AnimationModule/Animator.h"
#include "ScriptApi/AudioModule/AudioClip.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "Runtime/Scripting/ScriptingRunOnLoadMethods.h"
#include "ScriptApi/RichText/RichTextBase.h"
#include "Game/Story/Tutorial/TutorialManager.h"
#include "Game/Story/Tutorial/TutorialOverlay.h"
#include "ScriptApi/CoreModule/Resources.h"
#include "Tools/NuvroPack/GameContent/DefaultBundleTestFixture.h"

namespace
{
using ScriptRuntime::Ref;
using namespace Game::Story;

// Each instantiation has the same signature, so the lesson table can hold one as a plain function
// pointer per row. The cast also accepts classes derived from T, and a null step gives false.
template<typename T>
bool IsLesson(TutorialStep* step)
{
    return dynamic_cast<T*>(step) != nullptr;
}

// The helpers flatten a step's lists and vectors into short strings, so that one comparison covers
// a whole list and a failure prints both sides in full.
class StoryContentBundleTest : public DefaultBundleTest
{
protected:
    // The localization service keeps its host in static state that outlives a single test, so the
    // fixture drops it here.
    void ResetGameStatics() override { Game::Core::LocalizationService::SetHost(nullptr); }

    // The comma goes in only once something has been written, so {"Battle"} gives "Battle",
    // {"DistrictMap", "LoadoutHub"} gives "DistrictMap,LoadoutHub" and no texts at all give an
    // empty string.
    static std::string Joined(const std::vector<std::string>& texts)
    {
        std::string joined;
        for (const std::string& text : texts)
            joined += (joined.empty() ? "" : ",") + text;
        return joined;
    }
    // The scenes keep the order they have in the asset, so a step that lists the same scenes in
    // another order does not match the table.
    static std::string ScenesOf(const Ref<TutorialStep>& step)
    {
        std::vector<std::string> scenes;
        for (int32_t i = 0; i < step->Scenes->Count(); ++i)
            scenes.push_back((*step->Scenes.Get())[i]->ToUtf8());
        return Joined(scenes);
    }
    // RequiredUnlocks is an array read by Length, where Scenes is a list read by Count. It is read
    // without a null check, so a step that needs no unlock must still hold an empty array, which
    // comes out as "".
    static std::string UnlocksOf(const Ref<TutorialStep>& step)
    {
        std::vector<std::string> unlocks;
        for (int64_t i = 0; i < step->RequiredUnlocks->Length(); ++i)
            unlocks.push_back((*step->RequiredUnlocks)[i]->ToUtf8());
        return Joined(unlocks);
    }
    // The casts cut each coordinate toward zero, so the offsets are compared in whole units: (0,
    // -15.5, 0) reads as "0 -15 0", just as (0, -15, 0) does.
    static std::string Text(NuvroEngine::Vector3 v) { return std::to_string(int(v.x)) + " " + std::to_string(int(v.y)) + " " + std::to_string(int(v.z)); }
};

// Rows and steps are compared index by index, so the test pins the order as well as the content.
// The offsets are read afterwards through fixed indexes into that same order.
TEST_F(StoryContentBundleTest, TheLessonStepsLoadInTheManagersOrderWithTheirScenesUnlocksAndOffsets)
{
    // The folder is loaded and ordered through the manager's own constant and OrderSteps, so the
    // test follows the game when either of them changes.
    Ref<TutorialManager::StepArray> steps =
        TutorialManager::OrderSteps(NuvroEngine::Resources::LoadAll<TutorialStep>(System::String::New(TutorialManager::kStepsFolder)));
    ASSERT_NE(steps.Get(), nullptr);
    // The rows stand in alphabetical order of id, which is not the order the lessons unlock in.
    // ChargeBar at index 1 waits for Swap_Done, although Swap stands at index 12, and
    // AbilityResult at index 0 waits for ChargeBar_Done. A new lesson has to be inserted at its
    // sorted place, and an empty unlocks text means that the step waits for nothing.
    const struct
    {
        const char* id;
        bool (*isOfClass)(TutorialStep*);
        const char* scenes;
        const char* unlocks;
        int64_t parts;
    } expected[] = {
        {"AbilityResult", &IsLesson<AbilityResultLesson>, "Battle", "ChargeBar_Done", 1},
        {"ChargeBar", &IsLesson<ChargeBarLesson>, "Battle", "Swap_Done", 1},
        {"FirstBattle", &IsLesson<FirstBattleLessons>, "DistrictMap,LoadoutHub,VersusLobby,Battle", "", 4},
        {"HubButtonGuide", &IsLesson<HubButtonGuideLesson>, "DistrictMap", "FirstBattle_Done", 1},
        {"HubButtonPointer", &IsLesson<HubButtonPointerLesson>, "DistrictMap", "HubButtonGuide_Done,FigureLevel5", 1},
        {"HubGiftPointer", &IsLesson<HubGiftPointerLesson>, "DistrictMap,LoadoutHub", "FirstBattle_Done,FigureLevel5", 1},
        {"HubSlotPointer", &IsLesson<HubSlotPointerLesson>, "LoadoutHub", "HubGiftPointer_Done", 1},
        {"LoadoutAbility", &IsLesson<LoadoutAbilityLesson>, "DistrictMap,LoadoutHub", "HubSlotPointer_Done,FigureLevel10", 1},
        {"MapMenu", &IsLesson<MapMenuLesson>, "DistrictMap", "HubButtonPointer_Done", 1},
        {"PickupTap", &IsLesson<PickupTapLesson>, "Battle", "AbilityResult_Done", 1},
        {"SpecialMeter", &IsLesson<SpecialMeterLesson>, "Battle", "PickupTap_Done", 1},
        {"SpecialTap", &IsLesson<SpecialTapLesson>, "Battle", "SpecialMeter_Done", 1},
        {"Swap", &IsLesson<SwapLesson>, "Battle", "HubGiftPointer_Done", 1},
        {"TeamPickConfirm", &IsLesson<TeamPickConfirmLesson>, "VersusLobby", "", 1},
        {"TeamPickPair", &IsLesson<TeamPickPairLesson>, "VersusLobby", "", 1},
    };
    // This has to be fatal: the loop below runs over the table's length, and with fewer steps than
    // rows it would index past the end of the array.
    ASSERT_EQ(std::size(expected), size_t(steps->Length()));
    for (size_t i = 0; i < std::size(expected); ++i)
    {
        Ref<TutorialStep> step = (*steps)[int64_t(i)];
        EXPECT_EQ(expected[i].id, step->Id->ToUtf8()) << i;
        // The id alone would not show that the asset came back as the right class, so the row's
        // cast is run on the loaded object.
        EXPECT_TRUE(expected[i].isOfClass(step.Get())) << expected[i].id;
        // The row holds a const char* but ScenesOf returns a std::string, so the comparison is of
        // the characters and not of the pointers.
        EXPECT_EQ(expected[i].scenes, ScenesOf(step)) << expected[i].id;
        EXPECT_EQ(expected[i].unlocks, UnlocksOf(step)) << expected[i].id;
        // FirstBattle is the one row with four parts; every other lesson in the table has a single
        // part.
        EXPECT_EQ(expected[i].parts, step->get_Parts()->Length()) << expected[i].id;
    }
    // Index 2 is the FirstBattle row. The static_cast checks nothing at run time and relies on the
    // class check in the loop, so a row added or moved above means renumbering the indexes from
    // here to the end of the test.
    auto* first = static_cast<FirstBattleLessons*>((*steps)[2].Get());
    EXPECT_EQ("0 20 0", Text(first->HubButtonOffset));
    EXPECT_EQ("0 -15 0", Text(first->GateOffset));
    // Indexes 3 and 4 are HubButtonGuide and HubButtonPointer, both read through
    // HubButtonMapLesson, where their pointer offset lives.
    for (int64_t hubButton : {3, 4})
        EXPECT_EQ("0 20 0", Text(static_cast<HubButtonMapLesson*>((*steps)[hubButton].Get())->PointerOffset)) << hubButton;
    auto* gift = static_cast<HubGiftPointerLesson*>((*steps)[5].Get());
    // The three offsets are joined into one text so that a single failure shows them together, in
    // the order map, hub, display.
    EXPECT_EQ("0 20 0 | 0 25 0 | 0 -20 0", Text(gift->MapOffset) + " | " + Text(gift->HubOffset) + " | " + Text(gift->DisplayOffset));
    EXPECT_EQ("0 25 0", Text(static_cast<HubSlotPointerLesson*>((*steps)[6].Get())->HubOffset));
    auto* ability = static_cast<LoadoutAbilityLesson*>((*steps)[7].Get());
    EXPECT_EQ("0 20 0 | 0 25 0", Text(ability->HubButtonOffset) + " | " + Text(ability->FigureOffset));
    auto* menu = static_cast<MapMenuLesson*>((*steps)[8].Get());
    EXPECT_EQ("0 20 0 | 0 -25 0 | 0 25 0", Text(menu->OpenButtonOffset) + " | " + Text(menu->MenuPanelOffset) + " | " + Text(menu->DetailPanelOffset));
}

// The manager is made by the game's own start method, and its steps are then compared with a
// separate load of the same folder put in the same order.
TEST_F(StoryContentBundleTest, TheGamesTutorialStartMakesTheManagerOverTheBundlesSteps)
{
    // Clearing the statics first makes sure that the instance found below comes from this start
    // and was not left by an earlier one.
    TutorialManager::ResetStatics();
    // The start method is named by assembly, namespace, class and method instead of being called
    // directly, so the test also covers its being reachable under those names.
    Scripting::InvokeRunOnLoadMethod(Game::Core::TutorialStartup::kAssemblyName, Game::Core::TutorialStartup::kNamespaceName, Game::Core::TutorialStartup::kClassName,
                                     Game::Core::TutorialStartup::kMethodName);
    Ref<TutorialManager> manager = TutorialManager::Instance();
    ASSERT_TRUE(NuvroEngine::Object::op_Implicit(manager.Get()));
    Ref<TutorialManager::StepArray> expected =
        TutorialManager::OrderSteps(NuvroEngine::Resources::LoadAll<TutorialStep>(System::String::New(TutorialManager::kStepsFolder)));
    ASSERT_NE(nullptr, manager->Steps.Get());
    ASSERT_EQ(expected->Length(), manager->Steps->Length());
    // Two empty arrays would pass both the length check and the loop, so the manager must also be
    // shown to hold at least one step.
    EXPECT_GT(manager->Steps->Length(), 0);
    // The pointers are compared, not the contents: the manager must hold the very objects that the
    // second load returns, in the same places.
    for (int64_t i = 0; i < expected->Length(); ++i)
        EXPECT_EQ((*expected)[i].Get(), (*manager->Steps)[i].Get()) << i;
    // The manager's object is destroyed at once and the statics are cleared after it, so that
    // neither carries over into the next test.
    NuvroEngine::Object::DestroyImmediate(manager->gameObject().Get());
    TutorialManager::ResetStatics();
}

TEST_F(StoryContentBundleTest, TheLessonsPromptsReadInEnglishFromTheTutorialsSheet)
{
    // The language is chosen before any lookup because the checks below are about the English
    // texts, and the test stops here if it cannot be set.
    ASSERT_TRUE(Game::Core::LocalizationService::SetLanguage(Game::Core::GameLanguage::EN));
    for (const char* key : {MapToHubLesson::kHubButtonPromptKey, MapToHubLesson::kLastItemPromptKey, "A1", "HA4"})
    {
        EXPECT_TRUE(Game::Core::LocalizationService::HasText(key, kTutorialSheet)) << key;
        // A lookup that merely echoes its key would look like a text, so the result must also
        // differ from the key.
        EXPECT_NE(key, Game::Core::LocalizationService::GetText(key, kTutorialSheet)) << key;
    }
}

// Conversations the game names by constant are checked for their ending, then three loaded by path
// are read field by field, so that a rewards line, an offer line and an action line are each
// covered.
TEST_F(StoryContentBundleTest, TheDialoguesConversationsReadBackWithTheirKindsOfLines)
{
    using Game::Story::Conversation;
    using Game::Story::ConversationLine;
    auto load = [](const char* path) { return NuvroEngine::Resources::Load<Conversation>(System::String::New(path)); };
    for (const char* path : {Game::Story::kFewFiguresConversation, Game::Story::DialogueManager::kModeLockedConversation,
                             Game::Story::DialogueManager::kSequenceConversations[3]})
    {
        Ref<Conversation> conversation = load(path);
        ASSERT_NE(conversation.Get(), nullptr) << path;
        // The check below takes the line at Count() - 1, which for an empty list would be index
        // -1, so an empty conversation has to stop the test here.
        ASSERT_GT(conversation->lines->Count(), 0) << path;
        EXPECT_TRUE((*conversation->lines.Get())[conversation->lines->Count() - 1]->endsConversation) << path;
    }
    Ref<Conversation> meeting = load("Conversations/FirstMeeting");
    ASSERT_NE(meeting.Get(), nullptr);
    ASSERT_EQ(2, meeting->lines->Count());
    // The exact count of two lines asserted above makes index 1 both valid and the last line. It
    // carries two rewards: the first is checked by its count of 100, the second by its kind.
    Ref<ConversationLine> rewards = (*meeting->lines.Get())[1];
    EXPECT_EQ(ConversationLine::kRewards, rewards->kind);
    ASSERT_EQ(2, rewards->rewards->Length());
    EXPECT_EQ(100, (*rewards->rewards)[0]->count);
    EXPECT_EQ(1, (*rewards->rewards)[1]->kind);
    // The opening line must not end the conversation, or the rewards line after it would not be
    // reached.
    EXPECT_FALSE((*meeting->lines.Get())[0]->endsConversation);
    Ref<Conversation> shop = load("Conversations/FirstShop");
    ASSERT_NE(shop.Get(), nullptr);
    // The offer is looked for on the last line, wherever that falls, so lines can be added before
    // it without changing the test.
    Ref<ConversationLine> offer = (*shop->lines.Get())[shop->lines->Count() - 1];
    EXPECT_EQ(ConversationLine::kOffer, offer->kind);
    EXPECT_EQ(3, offer->missionId);
    EXPECT_EQ(50, offer->price);
    Ref<Conversation> battle = load("Conversations/FirstBattle");
    ASSERT_NE(battle.Get(), nullptr);
    EXPECT_EQ(9, battle->leftSpeakerId);
    // The closing line carries the action: its type and unlock key are read from the nested action
    // object, while the spoken text belongs to the line itself.
    Ref<ConversationLine> action = (*battle->lines.Get())[battle->lines->Count() - 1];
    EXPECT_EQ(ConversationLine::kAction, action->kind);
    EXPECT_EQ(5, action->action->type);
    EXPECT_EQ("FirstBattleTalk", System::String::Utf8Of(action->action->unlockKey));
    EXPECT_EQ("Then show me what you have.", action->text->ToUtf8());
}
// The prefabs are inspected as loaded, without making clones, since only their components and
// references matter here. The paths come from the constants of the game's code, so a path that no
// longer matches an asset fails on the load.
TEST_F(StoryContentBundleTest, TheMapStorysPrefabsLoadWithThePartsTheGameReaches)
{
    auto load = [](const char* path) { return NuvroEngine::Resources::Load<NuvroEngine::GameObject>(System::String::New(path)); };
    Ref<NuvroEngine::GameObject> callout = load(Game::Story::MapLandmark::kCalloutPath);
    ASSERT_NE(callout.Get(), nullptr);
    Ref<TutorialCallout> behaviour = callout->GetComponent<TutorialCallout>();
    ASSERT_NE(behaviour.Get(), nullptr);
    EXPECT_NE(behaviour->Text.Get(), nullptr);
    EXPECT_NE(behaviour->Animator.Get(), nullptr);
    Ref<NuvroEngine::GameObject> badge = load(Game::Story::MapLandmark::kBadgePath);
    ASSERT_NE(badge.Get(), nullptr);
    EXPECT_NE(badge->GetComponent<Sprite2DToolkit::SpriteComponent>().Get(), nullptr);
    Ref<NuvroEngine::GameObject> highlight = load(Game::Story::kHighlightPath);
    ASSERT_NE(highlight.Get(), nullptr);
    EXPECT_NE(highlight->GetComponent<Sprite2DToolkit::SpriteComponent>().Get(), nullptr);
    // The label is searched for among the children too, while the sprite above must sit on the
    // highlight's own object.
    EXPECT_NE(highlight->GetComponentInChildren<RichText::RichTextBase>(true).Get(), nullptr) << "the countdown's label";
}
// Covers what the guide needs from the bundle: the prompt icon with its parts switched off, the
// animator controller it shares with the gesture hint, both callouts, and a text for each key
// listed.
TEST_F(StoryContentBundleTest, TheGuidesWidgetsLoadWithTheirPartsAndItsTextsAreThere)
{
    auto load = [](const char* path) { return NuvroEngine::Resources::Load<NuvroEngine::GameObject>(System::String::New(path)); };
    Ref<NuvroEngine::GameObject> icon = load(ConversationManager::kPromptIconPath);
    ASSERT_NE(icon.Get(), nullptr);
    Ref<TutorialPromptIcon> prompt = icon->GetComponent<TutorialPromptIcon>();
    ASSERT_NE(prompt.Get(), nullptr);
    ASSERT_NE(prompt->Hand.Get(), nullptr);
    EXPECT_FALSE(prompt->Hand->gameObject()->activeSelf()) << "the hand shows once asked";
    ASSERT_NE(prompt->Marker.Get(), nullptr);
    EXPECT_FALSE(prompt->Marker->gameObject()->activeSelf()) << "the marker shows once asked";
    ASSERT_NE(prompt->Arrow.Get(), nullptr) << "the tour points with the icon's arrow";
    EXPECT_FALSE(prompt->Arrow->gameObject()->activeSelf()) << "the arrow shows once asked";
    // The icon plays the hand's tap and the markers by name: its hand and marker play the
    // controller of the overlay's gesture hint.
    Ref<NuvroEngine::GameObject> hintPrefab = load(TutorialOverlay::kHintPrefabPath);
    ASSERT_NE(hintPrefab.Get(), nullptr);
    Ref<TutorialGestureHint> hint = hintPrefab->GetComponent<TutorialGestureHint>();
    ASSERT_NE(hint.Get(), nullptr);
    ASSERT_NE(hint->HandAnimator.Get(), nullptr);
    // The hint's hand supplies the reference controller, and the other three animators are
    // compared with it by pointer. A copy of the controller with the same clips would not pass.
    const Ref<NuvroEngine::RuntimeAnimatorController> gestures = hint->HandAnimator->runtimeAnimatorController();
    ASSERT_NE(gestures.Get(), nullptr);
    for (const Ref<NuvroEngine::Animator>& animator : {prompt->Hand, prompt->Marker, hint->MarkerAnimator})
        EXPECT_EQ(gestures.Get(), animator->runtimeAnimatorController().Get());
    for (const char* path : {ConversationManager::kCalloutPath, ConversationManager::kShopCalloutPath})
    {
        Ref<NuvroEngine::GameObject> callout = load(path);
        ASSERT_NE(callout.Get(), nullptr) << path;
        Ref<TutorialCallout> behaviour = callout->GetComponent<TutorialCallout>();
        ASSERT_NE(behaviour.Get(), nullptr) << path;
        EXPECT_NE(behaviour->Text.Get(), nullptr) << path;
        EXPECT_NE(behaviour->TailB.Get(), nullptr) << path;
        EXPECT_NE(behaviour->TailC.Get(), nullptr) << path;
    }
    // GetText is called without a sheet here, and a missing key is recognised by the marker inside
    // the returned text, so finding no marker (npos) is the passing result.
    for (const char* key : {ConversationManager::kLocationTapTextKey, ConversationManager::kLocationPanelTextKey, ConversationManager::kLocationTabTextKey,
                            ConversationManager::kMissionTabTextKey, ConversationManager::kMissionPageTextKey, ConversationManager::kMissionPageShownTextKey,
                            ConversationManager::kMissionRowTextKey, ConversationManager::kTourZoomTextKey, ConversationManager::kTourStopTextKey,
                            ConversationManager::kTourShopTextKey, ConversationManager::kTourLastTextKey, ConversationManager::kMenuStopTextKey,
                            ConversationManager::kMenuPressTextKey, ConversationManager::kMenuZoomOutTextKey, ConversationManager::kMenuAvatarTextKey,
                            ConversationManager::kCapsulePickTextKey, ConversationManager::kLeverFirstTextKey, ConversationManager::kLeverSecondTextKey})
        EXPECT_EQ(std::string::npos, Game::Core::LocalizationService::GetText(key).find(Game::Core::LocalizationService::kMissingKeyMarker)) << key;
}
// Works on a clone because the point is where its references lead: after cloning they must point
// into the clone and not back into the prefab.
TEST_F(StoryContentBundleTest, TheDialogueScreenClonesWithItsOwnPartsAndTheBoxTemplateOff)
{
    Ref<NuvroEngine::GameObject> prefab = NuvroEngine::Resources::Load<NuvroEngine::GameObject>(System::String::New(Game::Map::GameContext::kDialoguePlayerPath));
    ASSERT_NE(prefab.Get(), nullptr);
    Ref<NuvroEngine::GameObject> clone = NuvroEngine::Object::Instantiate(prefab);
    ASSERT_NE(clone.Get(), nullptr);
    Ref<DialogueManager> screen = clone->GetComponent<DialogueManager>();
    ASSERT_NE(screen.Get(), nullptr);
    // Climbs from the part through its parents until it meets the clone's root. A portrait's face
    // reaches it by way of its ancestors and the root itself counts too, while an object of the
    // prefab climbs to the prefab's root and gives false. A null part skips the loop and also
    // gives false, so no separate null check is needed.
    auto isPart = [&clone](const Ref<NuvroEngine::GameObject>& part) {
        for (Ref<NuvroEngine::Transform> at = part.Get() != nullptr ? part->transform() : nullptr; at != nullptr; at = at->parent())
            if (at.Get() == clone->transform().Get())
                return true;
        return false;
    };
    ASSERT_NE(screen->screenAnimator.Get(), nullptr);
    EXPECT_NE(screen->screenAnimator->runtimeAnimatorController().Get(), nullptr);
    EXPECT_EQ(2, screen->maxShownBoxes);
    for (const Ref<SpeakerPortrait>& portrait : {screen->leftPortrait, screen->rightPortrait})
    {
        ASSERT_NE(portrait.Get(), nullptr);
        EXPECT_TRUE(isPart(portrait->gameObject()));
        ASSERT_NE(portrait->pose.Get(), nullptr);
        EXPECT_TRUE(isPart(portrait->face->gameObject()));
    }
    // The two portraits are saved at mirrored local positions, the same distance from the centre,
    // with the left one negative.
    EXPECT_FLOAT_EQ(-DialogueManager::kPortraitIn, screen->leftPortrait->transform()->localPosition().x);
    EXPECT_FLOAT_EQ(DialogueManager::kPortraitIn, screen->rightPortrait->transform()->localPosition().x);
    for (const Ref<OptionBubble>& bubble : {screen->firstBubble, screen->secondBubble})
    {
        ASSERT_NE(bubble.Get(), nullptr);
        ASSERT_NE(bubble->tapTarget.Get(), nullptr);
        EXPECT_TRUE(isPart(bubble->tapTarget->gameObject()));
        EXPECT_NE(bubble->caption.Get(), nullptr);
        EXPECT_NE(bubble->secondaryLabel.Get(), nullptr) << "the paid mode's price";
        EXPECT_EQ(bubble->get_Entry().Get(), nullptr) << "no action until the screen offers one";
    }
    ASSERT_NE(screen->closeButton.Get(), nullptr);
    EXPECT_TRUE(isPart(screen->closeButton->gameObject()));
    EXPECT_TRUE(isPart(screen->characterRoot));
    EXPECT_TRUE(isPart(screen->specialRoot));
    ASSERT_NE(screen->boxParent.Get(), nullptr);
    // Fatal, unlike the part checks above it, because the template is dereferenced by the lines
    // that follow.
    ASSERT_TRUE(isPart(screen->boxTemplate));
    EXPECT_FALSE(screen->boxTemplate->activeSelf()) << "the screen copies it for each line";
    Ref<DialogueBox> box = screen->boxTemplate->GetComponent<DialogueBox>();
    ASSERT_NE(box.Get(), nullptr);
    EXPECT_NE(box->background.Get(), nullptr);
    ASSERT_NE(box->body.Get(), nullptr);
    // The text's local depth in the template must agree with the constant in the code, so changing
    // one means changing the other.
    EXPECT_FLOAT_EQ(DialogueBox::kBodyDepth, box->body->transform()->localPosition().z);
    EXPECT_NE(box->cornerMarker.Get(), nullptr);
    EXPECT_NE(box->typingSound.Get(), nullptr);
    EXPECT_FLOAT_EQ(0.03f, box->typingDelay);
    // The screen, its portraits and its box all belong to the clone, so nothing read from them may
    // be used below this line.
    NuvroEngine::Object::DestroyImmediate(clone.Get());
    // The sounds it and the map's story objects play by name.
    for (const char* sound : {Game::Map::GameContext::kDialogueOpenSound, Game::Map::GameContext::kDialogueCloseSound, DialogueManager::kLeftTapSound,
                              DialogueManager::kRightTapSound, DialogueManager::kOptionTapSound, MapBuilding::kTapSound, MapCharacter::kTapSound,
                              MapLandmark::kFirstOpenSound, MapLandmark::kOpenSound})
    {
        Ref<NuvroEngine::AudioClip> clip = NuvroEngine::Resources::Load<NuvroEngine::AudioClip>(System::String::New(sound));
        ASSERT_NE(clip.Get(), nullptr) << sound;
        // The same string serves as resource path and as clip name, so each of these sounds has to
        // be saved under exactly the name the code plays.
        EXPECT_EQ(sound, clip->name()->ToUtf8());
    }
}
// Gathers the speaker ids from the conversations and the avatars first, then checks each id's
// definition, portraits, speech box, options and, where it has one, map model.
TEST_F(StoryContentBundleTest, EverySpeakerOfTheDialoguesConversationsHasADefinitionWithItsPortraits)
{
    using Game::Story::Conversation;
    // Three conversations are named singly and the rest come from the manager's two arrays, so an
    // entry added to either array is covered without touching this test.
    std::vector<const char*> paths = {Game::Story::kFewFiguresConversation, DialogueManager::kModeLockedConversation, DialogueManager::kPausedConversation};
    paths.insert(paths.end(), std::begin(DialogueManager::kSequenceConversations), std::end(DialogueManager::kSequenceConversations));
    paths.insert(paths.end(), std::begin(DialogueManager::kSeenConversations), std::end(DialogueManager::kSeenConversations));
    // Ids are not made unique: a speaker who appears in several conversations is checked again
    // each time, which costs time but does not change the result.
    std::vector<int32_t> speakers;
    for (const char* path : paths)
    {
        Ref<Conversation> conversation = NuvroEngine::Resources::Load<Conversation>(System::String::New(path));
        ASSERT_NE(conversation.Get(), nullptr) << path;
        speakers.push_back(conversation->leftSpeakerId);
        speakers.push_back(conversation->rightSpeakerId);
        for (int32_t i = 0; i < conversation->lines->Count(); ++i)
        {
            const Game::Story::ConversationLine& line = *(*conversation->lines.Get())[i].Get();
            // Side 0 is the left speaker and any other value the right. Since every line must name
            // the speaker of its side, collecting the two ids per conversation covers all of its
            // lines.
            EXPECT_EQ(line.side == 0 ? conversation->leftSpeakerId : conversation->rightSpeakerId, line.speakerId) << path << " line " << i;
        }
    }
    // The player's avatars speak through their own definitions.
    for (int32_t avatar : {1, 2, 4, 8, 16})
        speakers.push_back(DialogueManager::DefaultSpeakerId(avatar));
    // The sprite source is shared static state. It is set before the first collection is loaded
    // and taken out again at the end of the test.
    Sprite2DToolkit::SetSpriteCollectionSource(&Sprite2DToolkit::PlayerSpriteCollections());
    // The speech boxes draw every speaker's box and tail from the collection their template's
    // background and tail name.
    Ref<NuvroEngine::GameObject> screenPrefab = NuvroEngine::Resources::Load<NuvroEngine::GameObject>(System::String::New(Game::Map::GameContext::kDialoguePlayerPath));
    ASSERT_NE(screenPrefab.Get(), nullptr);
    // The box is read straight from the prefab's template. Only its saved collection paths are
    // needed, so no clone is made.
    Ref<DialogueBox> box = screenPrefab->GetComponent<DialogueManager>()->boxTemplate->GetComponent<DialogueBox>();
    ASSERT_NE(box.Get(), nullptr);
    const std::string boxPath = System::String::Utf8Of(box->background->m_CollectionPath);
    // Background and tail must name the same collection, which is why the single one loaded below
    // can answer for both sprites.
    EXPECT_EQ(boxPath, System::String::Utf8Of(box->tail->m_CollectionPath));
    const Sprite2D::SpriteCollection* boxes = Sprite2DToolkit::LoadSpriteCollection(boxPath);
    ASSERT_NE(boxes, nullptr) << "no collection at \"" << boxPath << "\"";
    int32_t models = 0;
    for (int32_t id : speakers)
    {
        Ref<CharacterDefinition> definition = CharacterCatalog::Find(id);
        ASSERT_NE(definition.Get(), nullptr) << "speaker " << id;
        EXPECT_EQ(id, definition->id);
        // Looking the definition up by its id and by its text key must lead to the same object, so
        // two definitions cannot share a key unnoticed.
        EXPECT_EQ(definition.Get(), CharacterCatalog::Installed()->FindByKey(System::String::Utf8Of(definition->idText)).Get()) << "speaker " << id;
        const Sprite2D::SpriteCollection* portraits = definition->SpriteCollection();
        ASSERT_NE(portraits, nullptr) << "speaker " << id;
        // FindId gives a negative number for a name the collection lacks. Each speaker needs a
        // pose and a first face for both sides, since a speaker may stand on either.
        for (const std::string& sprite : {definition->LeftPose(), definition->RightPose(), definition->FirstLeftFace(), definition->FirstRightFace()})
            EXPECT_GE(portraits->FindId(sprite), 0) << "speaker " << id << " sprite " << sprite;
        std::string boxSprite = System::String::Utf8Of(definition->boxSprite);
        EXPECT_GE(boxes->FindId(boxSprite), 0) << "speaker " << id << " box " << boxSprite;
        // The tail's name is derived from the box's by swapping the background part for the tail
        // part and leaving the text before and after it as it was. The box sprite's name therefore
        // has to contain the background part.
        boxSprite.replace(boxSprite.find(DialogueBox::kBackgroundSpritePart), std::char_traits<char>::length(DialogueBox::kBackgroundSpritePart),
                          DialogueBox::kTailSpritePart);
        EXPECT_GE(boxes->FindId(boxSprite), 0) << "speaker " << id << " tail " << boxSprite;
        ASSERT_NE(definition->options.Get(), nullptr);
        EXPECT_GT(definition->options->Length(), 0) << "speaker " << id;
        const std::string modelPath = System::String::Utf8Of(definition->modelPath);
        // A speaker without a model path is allowed and is done at this point; the model checks
        // below apply only to those who have one.
        if (modelPath.empty())
            continue;
        ++models;
        Ref<NuvroEngine::GameObject> prefab = NuvroEngine::Resources::Load<NuvroEngine::GameObject>(System::String::New(modelPath));
        ASSERT_NE(prefab.Get(), nullptr) << modelPath;
        Ref<Game::Map::MapCharacterModel> model = prefab->GetComponent<Game::Map::MapCharacterModel>();
        ASSERT_NE(model.Get(), nullptr) << modelPath;
        ASSERT_NE(model->ModelAnimator.Get(), nullptr) << modelPath;
        EXPECT_NE(model->ModelAnimator->runtimeAnimatorController().Get(), nullptr) << modelPath;
        EXPECT_NE(model->Box.Get(), nullptr) << modelPath << ": the character's tap area takes its size";
        ASSERT_NE(model->Label.Get(), nullptr) << modelPath;
        // The label saved in the model prefab must show the definition's own key, which catches a
        // model path that leads to another character's prefab.
        EXPECT_EQ(System::String::Utf8Of(definition->idText), System::String::Utf8Of(model->Label->get_Text())) << modelPath;
        ASSERT_NE(model->Indicator.Get(), nullptr) << modelPath;
        EXPECT_FALSE(model->Indicator->activeSelf()) << modelPath;
    }
    // If every path were empty, the loop would skip all the model checks and still pass, so at
    // least one model must have been seen.
    EXPECT_GT(models, 0) << "the map's people have models";
    // The source is unhooked before the collections are emptied. The raw collection pointers taken
    // above are not used after this.
    Sprite2DToolkit::SetSpriteCollectionSource(nullptr);
    Sprite2DToolkit::PlayerSpriteCollections().Clear();
    // The id for nobody must have no definition. The same lookup is fatal in the loop above, so a
    // conversation that named this id as a speaker would fail there.
    EXPECT_EQ(nullptr, CharacterCatalog::Find(DialogueManager::kNobody).Get());
}
} // namespace
