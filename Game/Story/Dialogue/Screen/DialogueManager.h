#pragma once
// The dialogue screen. It opens over the district map for a tapped map character, with
// the character's options on two bubbles, or for a conversation another part of the game
// plays. It shows the two speakers' portraits, stacks the speech boxes of the lines
// upwards (newest at the bottom, at most maxShownBoxes), and plays a conversation line by
// line: speech (typed into a box, a tap to go on), rewards, a paid offer and actions; at
// its end it settles the conversation's missions and runs its end action. At most one
// screen is open: Instance. Everything runs as coroutines of the screen on the main thread.

#include <cstdint>
#include <map>
#include <string>

#include "Game/Core/Helpers/ScriptEvent.h"
#include "Game/Missions/MissionRecords.h"
#include "Game/Missions/MissionServices.h"
#include "Game/Story/Dialogue/CharacterDefinition.h"
#include "Game/Story/Dialogue/Conversation.h"
#include "Game/Story/Dialogue/DialogueBox.h"
#include "Game/Story/Dialogue/OptionBubble.h"
#include "Game/Story/Dialogue/SpeakerPortrait.h"
#include "Game/Story/Map/MapCharacter.h"
#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "ScriptApi/AnimationModule/Animator.h"
#include "ScriptApi/CoreModule/Camera.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Story
{
class DialogueManager : public NuvroEngine::NovaBehaviour
{
public:
    using BoxList = System::Collections::Generic::List<ScriptRuntime::Ref<DialogueBox>>;
    using LineList = RecordList<ConversationLine>;
    using TextList = System::Collections::Generic::List<ScriptRuntime::Ref<System::String>>;
    using AnchorList = System::Collections::Generic::List<ScriptRuntime::Ref<Sprite2DToolkit::CameraAnchorComponent>>;
    // The character, its state and the ids of the two missions the battle serves: the
    // ordinary one and the special one (-1 for none).
    using BattleRequestedEvent = Game::Core::ScriptEvent<ScriptRuntime::Ref<MapCharacter>, ScriptRuntime::Ref<MapCharacterState>, int32_t, int32_t>;

    static constexpr int32_t kNobody = SpeakerPortrait::kNobody;
    // The character shown on its own root instead of the character root.
    static constexpr int32_t kSpecialCharacterId = 74;
    static constexpr const char* kHiddenState = "DialogueHidden";
    static constexpr const char* kShownState = "DialogueShown";
    static constexpr const char* kChoiceState = "DialogueChoice";
    static constexpr const char* kPlayerNameToken = "{PlayerName}";
    static constexpr const char* kDialogueTable = "Story";
    static constexpr const char* kLeftTapSound = "Sfx_DialogueTapLeft";
    static constexpr const char* kRightTapSound = "Sfx_DialogueTapRight";
    static constexpr const char* kOptionTapSound = "Sfx_DialogueOption";
    static constexpr const char* kFarewellVoicePrefix = "Voice_Farewell_";
    static constexpr const char* kFarewellCloseMethod = "FarewellClose";
    static constexpr const char* kAcceptOfferCloseMethod = "AcceptOfferClose";
    static constexpr const char* kUnplayableLineText = "DialogueManager: a line of this kind cannot be played here; it is passed over: ";
    static constexpr const char* kUnknownAvatarText = "DialogueManager: the conversation has no lines for the avatar ";
    static constexpr const char* kFixedScreenA = "Screen.Collection";
    static constexpr const char* kFixedScreenB = "Screen.Tower";
    static constexpr const char* kModeScreens[] = {"Screen.ModeEasy", "Screen.ModeNormal", "Screen.ModeHard"};
    static constexpr const char* kModeScreenArgument = "FromDialogue";
    static constexpr const char* kModeNames[] = {"Easy", "Normal", "Hard"};
    static constexpr const char* kModeUnlockPrefix = "Mode";
    static constexpr const char* kModeLockedConversation = "Conversations/ModeLocked";
    static constexpr const char* kOfferPopupPath = "Popups/OfferPopup";
    static constexpr NuvroEngine::Vector3 kOfferPopupPosition{0.0f, 0.0f, -200.0f};
    // Shown on the battle bubble for opponents well above the player's best figure.
    static constexpr int32_t kWarningLevelGap = 3;
    static constexpr const char* kWarningKey = "dialogue_battle_warning";
    static constexpr const char* kWarningLevelText = " Lv ";
    static constexpr const char* kWarningEndText = "!";
    static constexpr const char* kBattleCheckFailedText = "DialogueManager: the battle's figure check failed and there is no conversation to explain it";
    static constexpr int32_t kVisitMissionType = 10;
    static constexpr int32_t kBattleMissionType = 4;
    // The conversations whose being seen is saved for the guide.
    static constexpr const char* kSeenConversations[] = {"Conversations/FirstMeeting", "Conversations/FirstShop", "Conversations/FirstBattle"};
    // The conversations that start a scripted sequence of the map before the screen shows;
    // the first only waits a little.
    static constexpr const char* kPausedConversation = "Conversations/Arrival";
    static constexpr const char* kSequenceConversations[] = {"Conversations/TourStart", "Conversations/TourHarbour", "Conversations/TourMarket",
                                                             "Conversations/TourTower"};
    static constexpr float kPortraitOut = 400.0f;
    static constexpr float kPortraitIn = 138.0f;
    static constexpr float kSwapSeconds = 0.3f;
    static constexpr float kBoxWait = 0.3f;
    static constexpr float kPushSeconds = 0.4f;
    static constexpr float kPushedScale = 0.92f;
    static constexpr float kNewestPushOut = 2.0f;
    static constexpr float kBoxGap = 5.0f;

    static ScriptRuntime::Ref<DialogueManager> Instance();
    // Forgets the open screen (the script runtime's restart).
    static void ResetStatics();
    // Saves 1 under the name when it is one of the guide's conversations.
    static void MarkConversationSeen(const std::string& conversationName);
    // Whether a mission's character requirement names the character.
    static bool RequirementNames(const Game::Missions::MissionCharacterRequirement& requirement, const CharacterDefinition& definition);
    // The player's avatar value as a character definition id; -1 for none.
    static int32_t DefaultSpeakerId(int32_t avatar);

    void ctor();
    void Awake();
    void OnEnable();
    void OnDisable();
    void OnDestroy();

    bool get_IsPlaying() const { return isPlaying; }
    const ScriptRuntime::Ref<Conversation>& get_CurrentConversation() const { return currentConversation; }
    void add_BattleRequested(const BattleRequestedEvent::Handler& handler) { battleRequested.Add(handler); }
    void remove_BattleRequested(const BattleRequestedEvent::Handler& handler) { battleRequested.Remove(handler); }

    void OpenForCharacter(ScriptRuntime::Ref<NuvroEngine::Camera> camera, ScriptRuntime::Ref<MapCharacter> tapped, ScriptRuntime::Ref<MapCharacterState> state);
    ScriptRuntime::Ref<NuvroEngine::Coroutine> Open(ScriptRuntime::Ref<NuvroEngine::Camera> camera, ScriptRuntime::Ref<Conversation> conversation,
                                                    ScriptRuntime::Ref<MapCharacter> tapped, ScriptRuntime::Ref<MapCharacterState> state, bool showCloseButton,
                                                    bool skipIntro);
    ScriptRuntime::IEnumerator ShowWithCamera(ScriptRuntime::Ref<Conversation> conversation, ScriptRuntime::Ref<NuvroEngine::Camera> camera);
    void ShowSpeakers(ScriptRuntime::Ref<Conversation> conversation);
    const Sprite2D::SpriteCollection* GetSpriteCollection(int32_t speakerId);
    void ShowPortraits();

    // Playback.
    ScriptRuntime::IEnumerator PlayConversation(ScriptRuntime::Ref<Conversation> conversation);
    ScriptRuntime::IEnumerator PlayLine(ScriptRuntime::Ref<ConversationLine> line);
    ScriptRuntime::IEnumerator PlaySpeechLine(ScriptRuntime::Ref<ConversationLine> line);
    ScriptRuntime::IEnumerator SwapSpeaker(ScriptRuntime::Ref<SpeakerPortrait> portrait, ScriptRuntime::Ref<ConversationLine> line, int32_t previousId);
    void PushShownBoxes(float height);
    ScriptRuntime::Ref<DialogueBox> TakeBox();
    ScriptRuntime::IEnumerator RemoveBox(ScriptRuntime::Ref<DialogueBox> box);
    // The line-end step; the open end action checks the player's figures only after speech.
    ScriptRuntime::IEnumerator FinishLine(ScriptRuntime::Ref<ConversationLine> line, bool afterSpeech);
    // The lines of the conversation for the player's avatar; null when it has none.
    ScriptRuntime::Ref<LineList> LinesOf(const ScriptRuntime::Ref<Conversation>& conversation) const;
    // The text a speech line shows: its own or its key's, with its arguments put in.
    std::string SpokenText(const ConversationLine& line) const;

    // Special lines and the conversation's missions.
    ScriptRuntime::IEnumerator PlayRewardLine(ScriptRuntime::Ref<ConversationLine> line);
    ScriptRuntime::IEnumerator PlayActionLine(ScriptRuntime::Ref<ConversationLine> line);
    // The paid offer: the pooled pop-up with the line's title, body and price, waited for;
    // an accepted offer is paid and completes the line's mission.
    ScriptRuntime::IEnumerator PlayOfferLine(ScriptRuntime::Ref<ConversationLine> line);
    void CompleteConversationMissions();
    bool HandleOffer();
    // The first end action of the current conversation that applies.
    void RunEndAction(bool checkFigures);

    // Options.
    void SetupOptionBubbles(ScriptRuntime::Ref<CharacterDefinition> definition);
    void SetupOptionBubble(ScriptRuntime::Ref<OptionBubble> bubble, ScriptRuntime::Ref<DialogueItem> item);
    void RefreshOptionBubble(ScriptRuntime::Ref<OptionBubble> bubble);
    void OnBubbleTapped(ScriptRuntime::Ref<OptionBubble> bubble);
    void Talk();
    // The checks before a battle: a character beaten before, the figures a mission of the
    // character or the battle's options ask for, the conversation played before it.
    void Battle();
    ScriptRuntime::IEnumerator BattleConversation(ScriptRuntime::Ref<Conversation> conversation);
    // Whether the player's figures meet a mission's figure requirement.
    static bool FigureRequirementMet(const Game::Missions::MissionFigureRequirement& requirement);
    // How many of the player's figures the battle options' requirements count, each figure
    // once, for the first requirement it meets.
    static int32_t CountBattleOptionFigures(const MapBattleOptions& options);
    // The kind-7 option of a visit mission: its conversation, the character marked visited.
    void DeliverMission(ScriptRuntime::Ref<Game::Missions::MissionEntry> entry, int32_t missionId);
    void OpenShop(ScriptRuntime::Ref<OptionBubble> bubble);
    // The paid choice of a map mode: the plain bubble offers the two other modes on both
    // bubbles; a mode's bubble opens its screen for the option price.
    void ChooseMode(ScriptRuntime::Ref<OptionBubble> bubble);
    static void RequestModeScreen0();
    static void RequestModeScreen1();
    static void RequestModeScreen2();
    // The two modes other than the current one; false for a mode outside 0 to 2.
    static bool OtherModes(int32_t mode, int32_t& first, int32_t& second);
    void OpenTarget(ScriptRuntime::Ref<OptionBubble> bubble);
    void RequestFixedScreenA();
    void RequestFixedScreenB();

    // Intro and closing.
    ScriptRuntime::IEnumerator Intro(int32_t mode, ScriptRuntime::Ref<Conversation> conversation, float delay);
    ScriptRuntime::IEnumerator RunScriptedSequences(ScriptRuntime::Ref<Conversation> conversation);
    void Close();
    void CloseForOffer();
    ScriptRuntime::IEnumerator FarewellClose();
    ScriptRuntime::IEnumerator AcceptOfferClose();
    // Closing: the hidden state played to its end, then the frame's end waited for.
    ScriptRuntime::IEnumerator PlayHiddenState();
    ScriptRuntime::IEnumerator HideAndDestroy();
    ScriptRuntime::IEnumerator HideAndDeactivate();

    ScriptRuntime::Ref<NuvroEngine::Animator> screenAnimator;
    ScriptRuntime::Ref<NuvroEngine::Transform> boxParent;
    int32_t maxShownBoxes;
    ScriptRuntime::Ref<SpeakerPortrait> leftPortrait;
    ScriptRuntime::Ref<SpeakerPortrait> rightPortrait;
    NuvroEngine::Vector3 leftBoxPosition;
    NuvroEngine::Vector3 rightBoxPosition;
    ScriptRuntime::Ref<NuvroEngine::GameObject> boxTemplate;
    ScriptRuntime::Ref<BoxList> boxPool;
    ScriptRuntime::Ref<ScriptRuntime::Object> spareList;
    ScriptRuntime::Ref<Conversation> currentConversation;
    int32_t lineIndex;
    ScriptRuntime::Ref<ConversationLine> currentLine;
    ScriptRuntime::Ref<BoxList> shownBoxes;
    ScriptRuntime::Ref<LineList> lineList;
    BattleRequestedEvent battleRequested;
    ScriptRuntime::Ref<NuvroEngine::Component> missionMarker;
    ScriptRuntime::Ref<NuvroEngine::Component> backPanel;
    ScriptRuntime::Ref<NuvroEngine::Transform> centrePiece;
    ScriptRuntime::Ref<OptionBubble> firstBubble;
    ScriptRuntime::Ref<OptionBubble> secondBubble;
    ScriptRuntime::Ref<NuvroEngine::GameObject> characterRoot;
    ScriptRuntime::Ref<NuvroEngine::GameObject> specialRoot;
    ScriptRuntime::Ref<Sprite2DToolkit::UIItemComponent> closeButton;
    ScriptRuntime::Ref<NuvroEngine::Component> currencyCounter;
    ScriptRuntime::Ref<TextList> farewellVoices17;
    ScriptRuntime::Ref<TextList> farewellVoices18;
    ScriptRuntime::Ref<TextList> farewellVoices19;
    ScriptRuntime::Ref<TextList> farewellVoices1;
    ScriptRuntime::Ref<AnchorList> cameraAnchors;
    NuvroEngine::Vector3 centrePiecePosition;
    NuvroEngine::Vector3 leftPortraitPosition;
    NuvroEngine::Vector3 rightPortraitPosition;
    NuvroEngine::Vector3 closeButtonPosition;
    ScriptRuntime::Ref<ScriptRuntime::Object> storyStepHolder;
    ScriptRuntime::Ref<MapCharacter> character;
    ScriptRuntime::Ref<MapCharacterState> characterState;
    bool isPlaying;
    bool isClosing;
    ScriptRuntime::Ref<Conversation> queuedConversation;
    // Speaker id to its portraits' collection and the resource path it was loaded from;
    // collections are the toolkit's own, and the toolkit may have freed them by the time
    // the screen goes (its reset at engine shutdown), so the path is asked again before a
    // collection is touched.
    struct HeldCollection
    {
        const Sprite2D::SpriteCollection* collection;
        std::string path;
    };
    std::map<int32_t, HeldCollection> spriteCollections;
    int32_t spareIndex;
    bool closeButtonHeld;

private:
    ScriptRuntime::IEnumerator OpenAndPlay(ScriptRuntime::Ref<Conversation> conversation, ScriptRuntime::Ref<MapCharacter> tapped,
                                           ScriptRuntime::Ref<MapCharacterState> state, bool skipIntro);
    void PointAnchorsAt(const ScriptRuntime::Ref<NuvroEngine::Camera>& camera);
    void ShowDefaultSpeaker(const ScriptRuntime::Ref<SpeakerPortrait>& portrait, bool right);
    void ShowCharacterOnRight();
    // Pose and face from the speaker's collection; the face shown only when it was found.
    void SetPortraitLook(const ScriptRuntime::Ref<SpeakerPortrait>& portrait, const std::string& pose, const std::string& face);
    void ScalePortrait(const ScriptRuntime::Ref<SpeakerPortrait>& portrait, bool emphasised);
    void SetCloseButtonEnabled(bool enabled);
    bool InHiddenState();
    void PlayState(const char* state, float normalizedTime);
    void RemoveAllShownBoxes();
    void DestroyShownBoxes();
    void StopTypingSound();
    void SetBubblesUnavailable();
    ScriptRuntime::Ref<Conversation> LoadConversation(const char* name) const;

    int m_FirstClickHandler = 0;
    int m_SecondClickHandler = 0;
    int m_CloseClickHandler = 0;
    int m_ClosePressHandler = 0;
    int m_CloseReleaseHandler = 0;
};

// The callback of a visit mission's option: delivers the mission on the screen.
class VisitDelivery : public ScriptRuntime::Object
{
public:
    void ctor(ScriptRuntime::Ref<DialogueManager> deliveringScreen, ScriptRuntime::Ref<Game::Missions::MissionEntry> visitEntry, int32_t visitMissionId)
    {
        screen = std::move(deliveringScreen);
        entry = std::move(visitEntry);
        missionId = visitMissionId;
    }
    void Deliver()
    {
        if (NuvroEngine::Object::op_Implicit(screen.Get()))
            screen->DeliverMission(entry, missionId);
    }

    ScriptRuntime::Ref<DialogueManager> screen;
    ScriptRuntime::Ref<Game::Missions::MissionEntry> entry;
    int32_t missionId;
};
} // namespace Game::Story
