#pragma once
// The early-game guide of the current scene, one in the map scene and one in the shop
// scene. Its saved steps: the key of each step, the test whether a step is done, marking
// one done and the event that announces it, the first step still open, and the scene's
// manager; keys are only ever written with 1, so a done step stays done. Its state: the
// current step or one of a step's sub-states, set through SetState, which (re)starts the
// scene of the state when this instance plays that kind of scene; on start the state is
// taken from the save once any title transition has ended. The machine, the counter and
// the shop screen move the state through their hooks and ask the gates which of their
// inputs the guide holds back.

#include <cstdint>
#include <string>

#include "Game/Figures/FigureDefinition.h"
#include "Game/Figures/Shop/BlindBoxMachine.h"
#include "Game/Map/MapSceneParts.h"
#include "Game/Story/Guide/ConversationStep.h"
#include "Game/Story/Tutorial/TutorialCallout.h"
#include "Game/Story/Tutorial/TutorialGestureHint.h"
#include "Platform/ScriptRuntime/ScriptCoroutine.h"
#include "Platform/ScriptRuntime/ScriptInterlockedEvent.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Story
{
class ConversationManager : public NuvroEngine::NovaBehaviour
{
public:
    using StepHandler = ScriptRuntime::Delegate<void(int32_t)>;

    // Follows a step's name in its save key; a save key, so never changed.
    static constexpr const char* kStepKeySuffix = "_GuideStepDone";
    // The owned record that counts as the first purchase made.
    static constexpr int32_t kStarterKeyRecord = 4;
    static constexpr float kResumeDelay = 0.3f;
    // The key texts of the machine's figures until the capsule scene picks the avatar's.
    static constexpr const char* kDefaultPickKey = "figure_capsule_pick";
    static constexpr const char* kDefaultSecondKey = "figure_capsule_second";
    static constexpr const char* kDefaultThirdKey = "figure_capsule_third";
    static constexpr const char* kFirstWalkScene = "FirstWalkScene";
    // The prompt icon's turn while it marks the first walk.
    static constexpr NuvroEngine::Vector3 kFirstWalkIconTurn{0.0f, 0.0f, 90.0f};
    static constexpr float kFirstWalkShowSeconds = 1.5f;
    static constexpr const char* kMapSequenceScene = "FirstMapSequenceScene";
    static constexpr const char* kShopHandScene = "ShopHandScene";
    // The widgets' resources; the hands on the map are copies of the prompt icon.
    static constexpr const char* kPromptIconPath = "Guide/PromptIcon";
    static constexpr const char* kCalloutPath = "Guide/Callout";
    static constexpr const char* kShopCalloutPath = "Guide/ShopCallout";
    static constexpr const char* kShopHandName = "GuideShopHand";
    // The layer of the hands the guide puts on the map.
    static constexpr const char* kHandLayer = "GuideHand";
    static constexpr NuvroEngine::Vector3 kShopHandOffset{0.092f, 1.3f, 0.0f};
    static constexpr float kShopHandScale = 0.003f;
    static constexpr const char* kMapSequenceName = "GuideFirstMapSequence";
    // The first visit to a story location: its scene, the saved key that marks it seen (a
    // save key, so never changed) and the player's progress entry it waits for.
    static constexpr const char* kFirstLocationScene = "FirstLocationScene";
    static constexpr const char* kFirstLocationKey = "GuideFirstLocationSeen";
    static constexpr int32_t kFirstLocationEntry = 7;
    // The visit's texts: the tap on the location, then the hub's panel and its tab.
    static constexpr const char* kLocationTapTextKey = "guide_location_tap";
    static constexpr const char* kLocationPanelTextKey = "guide_location_panel";
    static constexpr const char* kLocationTabTextKey = "guide_location_tab";
    // The mission the visit selects once the location's conversation has played.
    static constexpr int32_t kLocationMission = 43;
    // The camera follow's mode while it looks at the location.
    static constexpr int32_t kLocationFollowMode = 2;
    static constexpr NuvroEngine::Vector3 kLocationHandOffset{0.01f, 0.3f, 0.0f};
    static constexpr float kLocationHandScale = 0.004f;
    // The tap callout sits this far left of and below the hand as the HUD's camera sees it.
    static constexpr float kLocationCalloutLeft = 95.0f;
    static constexpr float kLocationCalloutDown = 240.0f;
    static constexpr float kLocationCalloutZ = -1200.0f;
    // The hub's callouts sit this far left of the first tab, above it and then below it.
    static constexpr float kTabCalloutLeft = 120.0f;
    static constexpr float kTabCalloutRise = 15.0f;
    static constexpr float kCalloutScale = 0.6f;
    static constexpr const char* kMapSequenceText = "Guide: the first map sequence";
    // The avatar's key check: the avatar whose key is its own character entry's, the entry
    // every other avatar is checked against, and the unlock added after every check (an
    // unlock key, so never changed).
    static constexpr const char* kKeyCheckScene = "AvatarKeyCheckScene";
    static constexpr const char* kKeyCheckText = "Guide: the avatar's key check";
    static constexpr int32_t kKeyCheckAvatar = 1;
    static constexpr int32_t kKeyCheckAvatarEntry = 17;
    static constexpr int32_t kKeyCheckOtherEntry = 0;
    static constexpr const char* kKeyCheckUnlock = "GuideAvatarKeyChecked";
    // The first look at the missions panel: its scene, the saved key that marks it seen (a
    // save key, so never changed), the pointer's layer and scale, its four texts (the tab,
    // the mission page, the page shown already, the list's first row) and the pointer's
    // places beside the mission page and the first row.
    static constexpr const char* kMissionPanelScene = "MissionPanelScene";
    static constexpr const char* kMissionPanelKey = "GuideMissionPanelSeen";
    static constexpr const char* kPointerLayer = "GuidePointer";
    static constexpr float kMissionPointerScale = 0.55f;
    static constexpr const char* kMissionTabTextKey = "guide_missions_tab";
    static constexpr const char* kMissionPageTextKey = "guide_missions_page";
    static constexpr const char* kMissionPageShownTextKey = "guide_missions_page_shown";
    static constexpr const char* kMissionRowTextKey = "guide_missions_row";
    static constexpr NuvroEngine::Vector3 kMissionPageOffset{-22.78f, 33.23f, 0.0f};
    static constexpr NuvroEngine::Vector3 kMissionRowOffset{-57.9f, 21.49f, 0.0f};
    // The shop's scenes: the capsule machine's and the lever's, the machine's three
    // sequences, the marker's two places and the time it swings at, the callout's place
    // under the screen's anchor and its scale, the machine camera's place while the picked
    // capsule shows, the lever's hint, its turn that counts as pulled (exclusive), the
    // texts, the player's statistic of opened capsules and the lever scene's state.
    static constexpr const char* kCapsuleMachineScene = "CapsuleMachineScene";
    static constexpr const char* kLeverScene = "LeverScene";
    static constexpr const char* kMachineSequenceA = "GuideMachineIntro";
    static constexpr const char* kMachineSequenceB = "GuideMachineDrop";
    static constexpr const char* kMachineSequenceC = "GuideMachineOpened";
    static constexpr float kAfterLeverSeconds = 0.33f;
    static constexpr NuvroEngine::Vector3 kMarkerRight{45.0f, -20.0f, 0.0f};
    static constexpr NuvroEngine::Vector3 kMarkerLeft{-45.0f, 75.0f, 0.0f};
    static constexpr float kMarkerSwingAt = 0.98f;
    static constexpr NuvroEngine::Vector3 kShopCalloutOffset{0.0f, -100.0f, 10.0f};
    static constexpr float kShopCalloutScale = 0.7f;
    static constexpr float kCapsulePanelSeconds = 1.0f;
    static constexpr float kMachineViewSeconds = 0.5f;
    static constexpr NuvroEngine::Vector3 kMachineCameraTarget{-1.223f, -1.111f, -10.0f};
    static constexpr NuvroEngine::Vector3 kLeverMarkerAt{51.0f, -80.0f, -20.0f};
    static constexpr float kLeverDoneFrom = 170.0f;
    static constexpr float kLeverDoneTo = 190.0f;
    static constexpr const char* kCapsulePickTextKey = "guide_capsule_pick";
    static constexpr const char* kLeverFirstTextKey = "guide_lever_first";
    static constexpr const char* kLeverSecondTextKey = "guide_lever_second";
    static constexpr const char* kLeverSceneText = "Guide: the first purchase at the lever";
    static constexpr int32_t kOpenedCapsulesStat = 0;
    static constexpr int32_t kLeverState = 18;
    // The tutorial capsule's figure by the avatar, with the key text the capsule scene
    // gives pickKey (none: the default key text); any other avatar gets the default
    // figure and keeps pickKey.
    struct AvatarFigure
    {
        int32_t avatar;
        int32_t figure;
        const char* key;
    };
    static constexpr int32_t kDefaultTutorialFigure = 94;
    static constexpr AvatarFigure kAvatarFigures[] = {
        {1, 93, "figure_capsule_avatar_1"}, {2, 94, nullptr}, {4, 98, "figure_capsule_avatar_4"},
        {8, 99, "figure_capsule_avatar_8"}, {16, 97, "figure_capsule_avatar_16"},
    };
    // The camera tour of the map and the menu guide: their scenes, the tour's sequence, the
    // saved key that marks the menu guide seen (a save key, so never changed), their texts
    // and the animator state of a pressed menu button.
    static constexpr const char* kTourScene = "MapTourScene";
    static constexpr const char* kMenuGuideScene = "MenuGuideScene";
    static constexpr const char* kTourSequenceName = "GuideMapTour";
    static constexpr const char* kMenuGuideKey = "GuideMenuGuideSeen";
    static constexpr const char* kTourZoomTextKey = "guide_tour_zoom";
    static constexpr const char* kTourStopTextKey = "guide_tour_stop";
    static constexpr const char* kTourShopTextKey = "guide_tour_shop";
    static constexpr const char* kTourLastTextKey = "guide_tour_last";
    static constexpr const char* kMenuStopTextKey = "guide_menu_stop";
    static constexpr const char* kMenuPressTextKey = "guide_menu_press";
    static constexpr const char* kMenuZoomOutTextKey = "guide_menu_zoom_out";
    static constexpr const char* kMenuAvatarTextKey = "guide_menu_avatar";
    static constexpr const char* kMenuPressedState = "Pressed";
    static constexpr float kCameraMoveSeconds = 0.6f;
    static constexpr float kTourCalloutScale = 0.8f;
    static constexpr float kTourTextSeconds = 0.8f;
    // The zoom button's arrow sits this far in front; its callout left of and below it.
    static constexpr float kZoomArrowZ = -100.0f;
    static constexpr float kZoomCalloutLeft = 120.0f;
    static constexpr float kZoomCalloutDown = 330.0f;
    static constexpr float kTourCalloutZ = -20.0f;
    static constexpr float kTourArrowZ = -30.0f;
    static constexpr NuvroEngine::Vector3 kArrowTurn{0.0f, 0.0f, 180.0f};
    // The hub button's tint while the tour holds it.
    static constexpr float kDimmedHubButton = 0.6f;

    // The manager of the current scene: set when it wakes, cleared when it is destroyed,
    // null when the scene has none.
    static ScriptRuntime::Ref<ConversationManager> Instance();
    // Forgets the instance (the script runtime's restart).
    static void ResetStatics();

    static std::string StepKey(ConversationStep step);
    // The step's saved int is 1.
    static bool IsStepDone(ConversationStep step);
    // The first step after "None" whose saved int is 0; 0 when every one is done.
    static int32_t FirstOpenStep();
    // The guide is over once its last step is saved done.
    static bool IsFinished() { return IsStepDone(ConversationStep::Finished); }

    // Saves 1 under the step's key, then announces the step.
    void MarkStepDone(ConversationStep step);
#if NUVRO_DEVELOPMENT_TOOLS
    // Development shortcuts that grant the whole guide: every step marked done and
    // announced, "None" included; or every key after "None" saved at once, announcing none.
    void CompleteAllSteps();
    void MarkAllStepsSaved();
#endif

    void add_StepCompleted(const StepHandler& handler) { m_StepCompleted.Add(handler); }
    void remove_StepCompleted(const StepHandler& handler) { m_StepCompleted.Remove(handler); }

    // The key text of a character entry of the shared configuration, "" for none. The
    // characters are the dialogue's: its screen's library installs the source when it
    // loads; without one no entry has a key.
    using CharacterKeySource = std::string (*)(int32_t entry);
    static void SetCharacterKeySource(CharacterKeySource source);
    static CharacterKeySource InstalledCharacterKeySource();
    static std::string CharacterKey(int32_t entry);

    // Whether the player owns the starter record; two entry points, one answer.
    static bool HasStarterKey();
    static bool HasStarterKeyB() { return HasStarterKey(); }

    // The widgets, made from their resources on first use and kept while they live.
    ScriptRuntime::Ref<TutorialPromptIcon> get_PromptIcon();
    ScriptRuntime::Ref<TutorialCallout> get_Callout();
    ScriptRuntime::Ref<TutorialCallout> get_ShopCallout();

    // Starts the first look at the missions panel afresh.
    void StartMissionPanelScene();
    // The hub opened its missions panel at a side mission: on the map, unless the first
    // look at the panel was seen or a scene holds the map, that look starts.
    void OnSideMissionPanelOpened();
    // The map's fixed hint: the first look at the missions panel, seen before or not, on
    // the map and not over another scene.
    void StartFixedSequence();

    int32_t get_State() const { return state; }
    bool get_IsSceneRunning() const { return sceneRunning; }
    // Sets the state and starts its scene afresh where this instance plays it.
    void SetState(int32_t newState);
    // With the starter record owned the purchase counts as made (steps 13 to 19); then
    // the state is the first open step.
    void ResumeFromSave();

    // The avatar arrived on a node of the map. Unless a dialogue shows or the first visit
    // to a story location was seen, reaching one of the location nodes while the player's
    // progress entry 7 is started and not yet met starts that visit's scene, once.
    void OnNodeReached(ScriptRuntime::Ref<NuvroEngine::NovaBehaviour> node);

    // The machine's, the counter's and the shop screen's hooks.
    void OnCapsuleShown(ScriptRuntime::Ref<System::String> key);
    void OnCounterFigure(ScriptRuntime::Ref<Game::Figures::FigureDefinition> figure);
    bool OnCapsuleTaken(ScriptRuntime::Ref<System::String> key);
    bool OnCapsuleOpened();
    void OnPurchaseFinished();
    bool IsCapsuleReserved(ScriptRuntime::Ref<System::String> key);
    bool IsCapsuleTarget(ScriptRuntime::Ref<System::String> key);
    // Removes every capsule's figure from the machine and makes its body kinematic.
    static void FreezeCapsules();
    // The tutorial capsule's figure for the avatar, pickKey set as the avatar's row says.
    void ChooseTutorialFigure(int32_t avatar, int32_t& figureId);
    // The gates, by number (1 to 8): whether the guide holds that input back now.
    bool MachineGate(int32_t gate) const;
    bool MachineGate1() const { return MachineGate(1); }
    bool MachineGate2() const { return MachineGate(2); }
    bool MachineGate3() const { return MachineGate(3); }
    bool MachineGate4() const { return MachineGate(4); }
    bool MachineGate5() const { return MachineGate(5); }
    bool MachineGate6() const { return MachineGate(6); }
    bool MachineGate7() const { return MachineGate(7); }
    bool MachineGate8() const { return MachineGate(8); }

    void ctor();
    void Awake();
    ScriptRuntime::IEnumerator Start();
    ScriptRuntime::IEnumerator WaitForTransition();
    void OnDestroy();

    // The first walk: once the scene loader's transition is over, the map's controller
    // ready and no dialogue shows, the hub held, the HUD's buttons away and only the shop
    // button shown, the prompt icon's marker turned on its side for a while; when the
    // avatar stands, step 1 is done and the way to the shop begins.
    ScriptRuntime::IEnumerator FirstWalkScene();
    // The first map sequence: the hub released, the HUD's buttons aside with the menu up,
    // only the mission button shown, the map's sequence played, then step 12 done and 13.
    ScriptRuntime::IEnumerator FirstMapSequenceScene();
    // A hand on the shop button, leaning like the map, that stays until the scene goes.
    ScriptRuntime::IEnumerator ShopHandScene();
    // The avatar's key check: the HUD's buttons and markers hidden and the hub held, the
    // avatar read again from the save; when the player holds the key of the avatar's
    // character entry (entry 17 for avatar 1, entry 0 for any other), step 11 is done and
    // the state moves to 12. The check's unlock is added either way; without the key the
    // state stays 11 with the HUD hidden.
    ScriptRuntime::IEnumerator AvatarKeyCheckScene();
    // The first visit to a story location: the map locked, the avatar sent to the location
    // with the camera on it, a hand and a callout on it until its dialogue opens, the
    // camera back on the avatar once the dialogue closes, the visit's mission selected and,
    // when the hub's panel has something to show, two callouts on its first tab, the
    // second tapped away; then the map given back and the visit saved as seen.
    ScriptRuntime::IEnumerator FirstLocationScene();
    // The camera tour: once the tour's sequence and any conversation have played, the
    // player zooms in with the zoom button, the camera visits the tour's stops (A, B, the
    // shop button, D when set) with a text at each, tapped on, and the map is given back
    // zoomed out; steps 20 and 21 are done and the state is 21.
    ScriptRuntime::IEnumerator MapTourScene();
    // The menu guide, once per save: the player zooms in, is shown the mission button and
    // presses it, zooms out and is shown the avatar's own button; the state stays 13. With
    // its key saved it only puts the zoom button in the hub button's place.
    ScriptRuntime::IEnumerator MenuGuideScene();
    // The first look at the missions panel, once the hub is free and no reward shows: the
    // HUD's buttons and markers away, the avatar stopped and the hub held with its entries
    // off; the pointer on the first tab until the mission page shows, then on the page
    // until the missions panel is open (the hub's menu input then off too), then, the list
    // scrolled to its start, on the first row until the player closes the panel; then
    // the map given back and the scene saved as seen.
    ScriptRuntime::IEnumerator MissionPanelScene();
    // The first capsule, in the shop: the buy buttons away and the machine's first
    // sequence; the lever's hint until the lever is down and let go; the machine's second
    // sequence; the avatar's tutorial figure given to the machine's tutorial capsule and
    // named by the shop callout while the marker swings until the machine shows a figure
    // and the counter the second; the panels in and the machine camera on the picked
    // capsule with a tapping hand until it is taken, then back until it is opened; the
    // capsule counted, the third sequence, steps 3 to 10 saved and the map loaded.
    ScriptRuntime::IEnumerator CapsuleMachineScene();
    // The first purchase, in the shop: the state 18, the buy buttons off and grey, the
    // machine held, the callout's two lever texts until the machine holds a ready capsule
    // and the lever is turned round with a capsule in it; then the result shown and, once
    // the purchase's result is up, the third buy button off and the first two back. The
    // shop screen's finished purchase saves the steps.
    ScriptRuntime::IEnumerator LeverScene();
    // The machine's first result: heard once; the callout away and the second buy button back.
    void OnMachineResult();

    ScriptRuntime::InterlockedEvent<int32_t> m_StepCompleted;
    int32_t state;
    ScriptRuntime::Ref<NuvroEngine::GameObject> tourStopD;
    ScriptRuntime::Ref<NuvroEngine::GameObject> locationObject;
    ScriptRuntime::Ref<NuvroEngine::GameObject> shopButton;
    ScriptRuntime::Ref<NuvroEngine::GameObject> missionButton;
    ScriptRuntime::Ref<NuvroEngine::GameObject> tourStopA;
    ScriptRuntime::Ref<NuvroEngine::GameObject> tourStopB;
    bool playMapScenes;
    bool playShopScenes;
    using NodeList = System::Collections::Generic::List<ScriptRuntime::Ref<NuvroEngine::NovaBehaviour>>;
    // Reaching one of these nodes starts the first visit's scene; where the avatar walks in it.
    ScriptRuntime::Ref<NodeList> locationNodes;
    ScriptRuntime::Ref<Game::Map::MapNodeBase> locationNode;
    bool locationSceneStarted;
    bool machineHoldA;
    bool machineHoldB;
    bool machineHoldC;
    ScriptRuntime::Ref<System::String> pickKey;
    ScriptRuntime::Ref<System::String> secondKey;
    ScriptRuntime::Ref<System::String> thirdKey;
    bool thirdKeySeen;
    ScriptRuntime::Ref<TutorialPromptIcon> promptIcon;
    ScriptRuntime::Ref<TutorialCallout> callout;
    ScriptRuntime::Ref<TutorialCallout> shopCallout;
    bool sceneRunning;
    // The machine whose first result the lever scene listens for, while it listens.
    ScriptRuntime::Ref<Game::Figures::Shop::BlindBoxMachine> resultMachine;

private:
    void StartScene(const char* scene);
};
} // namespace Game::Story
