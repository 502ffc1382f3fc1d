#pragma once
// The battle preparation screen every battle passes through before the battle scene: the
// one open screen (Instance, from its wake to its destruction; none while no screen is
// open) and the battle it prepares (Setup, written by whoever opens the screen and cleared
// when the screen leaves or hands the battle over). The tutorial reaches its change event,
// its figure picker, the behaviour that takes its input, the sprite it tints, its item
// picker, the line-up panel (action button, picker, stage), the slot bar and an extra
// widget. IsLeaving is set by the first leave and blocks every later one.
// The leave goes, by the battle's kind, back to the map, to the special battles or to the
// battle lobby (a tower battle asks first); the lock-in takes the stage's figures in team
// order into the battle team, offline hands the set-up to the battle at once, and online
// publishes the team and the lock-in; when the countdown runs out first, free slots take
// random allowed figures. Each frame the shared countdown's seconds left are shown; from
// ten down every new value ticks.
// The opening (Start) waits for the scene, binds the picker with its buttons off, starts
// the online machinery (the master makes the room's countdown; both listen for its expiry
// and for the opponent's lock-in), preloads each distinct figure model once, and after
// the header's departure starts the countdown on the master, shows the back button when
// the save allows it, wires the fight button and finally lets the player pick.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "Game/Abilities/Widgets/SmallWidgets.h"
#include "Game/Battle/BattleSetup.h"
#include "Game/Battle/SpecialBattleBanner.h"
#include "Game/Online/Screen/PvpTeamPicker.h"
#include "Game/Online/Screen/VersusHeader.h"
#include "Platform/ScriptRuntime/ScriptCoroutine.h"
#include "Platform/ScriptRuntime/ScriptDelegate.h"
#include "ScriptApi/AudioModule/AudioSource.h"
#include "ScriptApi/CoreModule/EngineCallbacks.h"
#include "ScriptApi/RichText/RichTextBase.h"

namespace Game::Online
{
class OnlinePlayerSync;

class PvpTeamPanel : public NuvroEngine::NovaBehaviour
{
public:
    using OpponentCardList = System::Collections::Generic::List<ScriptRuntime::Ref<Game::Abilities::FigureLevelLabel>>;

    void ctor();

    ScriptRuntime::Ref<Sprite2DToolkit::UIItemComponent> ActionButton;
    ScriptRuntime::Ref<PvpTeamPicker> Picker;
    int32_t Stage;
    // Shown when the opponent has locked in.
    ScriptRuntime::Ref<NuvroEngine::GameObject> OpponentReadyIndicator;
    // Shown after the own lock-in while the opponent's team is still missing.
    ScriptRuntime::Ref<NuvroEngine::GameObject> WaitingIndicator;
    // The cards that show the opponent's figures (picture and level).
    ScriptRuntime::Ref<OpponentCardList> OpponentCards;
    // Where the header's portraits come to rest, and the caption of the online opponent.
    ScriptRuntime::Ref<NuvroEngine::Transform> LeftPortraitAnchor;
    ScriptRuntime::Ref<NuvroEngine::Transform> RightPortraitAnchor;
    ScriptRuntime::Ref<RichText::RichTextBase> OpponentLabel;
    // What the closing animation moves away: the fight button's body, the title and the
    // online-only object.
    ScriptRuntime::Ref<NuvroEngine::Transform> FightButtonBody;
    ScriptRuntime::Ref<NuvroEngine::Transform> TitleLabel;
    ScriptRuntime::Ref<NuvroEngine::GameObject> OnlineOnlyObject;
};

class PvpBattleScreen : public NuvroEngine::NovaBehaviour
{
public:
    static constexpr const char* kBattleLobbyScene = "Lobby";
    static constexpr const char* kSpecialBattlesScene = "SpecialBattles";
    static constexpr const char* kLeaveLog = "PvpBattleScreen: leaving";
    static constexpr const char* kTimerExpiredLog = "PvpBattleScreen: time is up, filling the team";
    static constexpr const char* kOpponentTeamLog = "PvpBattleScreen: the opponent's team is here";
    static constexpr const char* kOpponentCardsLog = "PvpBattleScreen: showing the opponent's team";
    static constexpr const char* kTickSound = "Sfx_CountdownTick";
    static constexpr int32_t kTickFromSeconds = 10;
    static constexpr const char* kOpponentReadySound = "Sfx_OpponentReady";
    // The countdown label's pop on each tick: its scale out and back.
    static constexpr float kTickPopScale = 1.75f;
    static constexpr float kTickPopSeconds = 0.25f;
    static constexpr const char* kLockInSound = "Sfx_LockIn";
    static constexpr const char* kFightSound = "Sfx_Fight";
    // A battle against the computer moves the story on by this much.
    static constexpr int32_t kStoryAdvance = 20;
    // The closing animation: the camera's turn starts at 1.45 s and lasts 1 s; the music
    // fades over 0.9 s from then.
    static constexpr float kClosingCameraAt = 1.45f;
    static constexpr float kClosingCameraSeconds = 1.0f;
    static constexpr float kMusicFadeSeconds = 0.9f;
    // The waiting indicator slides in from this far right.
    static constexpr float kWaitingSlideDistance = 400.0f;
    static constexpr float kWaitingSlideSeconds = 0.25f;
    // The save flag that lets the back button show: the pattern filled with the slot.
    static constexpr const char* kBackButtonSavePattern = "BackButtonUnlocked_";
    static constexpr int32_t kBackButtonSaveSlot = 11;
    // The opening's waits: the header's stay, its departure's two steps, and the pause
    // before the player may pick.
    static constexpr float kHeaderStaySeconds = 3.0f;
    static constexpr float kHeaderLeaveSeconds = 0.35f;
    static constexpr float kPortraitLeaveSeconds = 0.25f;
    static constexpr float kPickDelaySeconds = 1.5f;
    // The header's departure: the names slide this far out, the portraits come to rest this
    // far from their anchors (the online opponent's a little further), and online the
    // opponent's details fade quicker.
    static constexpr float kNameSlideDistance = 400.0f;
    static constexpr float kPortraitAnchorX = 135.0f;
    static constexpr float kOnlinePortraitAnchorX = 146.2f;
    static constexpr float kOnlineDetailFadeSeconds = 0.15f;
    static constexpr const char* kOpponentCaptionKey = "PvpBattleScreen_Opponent";
    // The closing animation: the fight caption's fade, the panel's parts leaving this far
    // over this long, the camera's tilt, and the models' colour that fades in.
    static constexpr float kFightCaptionSeconds = 1.0f;
    static constexpr float kClosingPanelDistance = 200.0f;
    static constexpr float kClosingPanelSeconds = 0.45f;
    static constexpr float kClosingCameraTilt = 14.0f;
    static constexpr const char* kModelColourProperty = "_Color";
    // The opening's sound plays this long after the header has gone.
    static constexpr float kIntroClipDelay = 0.25f;

    static ScriptRuntime::Ref<PvpBattleScreen> Instance();
    // The battle being prepared, or none.
    static ScriptRuntime::Ref<Game::Battle::BattleSetup> Setup();
    static void SetSetup(ScriptRuntime::Ref<Game::Battle::BattleSetup> setup);
    static void ResetStatics();

    void ctor()
    {
        LastShownSeconds = -1;
        ModelFadeDuration = 1.45f;
        ModelFadeEase = 2;
    }
    void Awake();
    // The opening sequence.
    ScriptRuntime::IEnumerator Start();
    // Holds one pooled instance of the loaded model once its load is done.
    SCRIPT_STATIC_COROUTINE static ScriptRuntime::IEnumerator PreloadModel(ScriptRuntime::Ref<NuvroEngine::ResourceRequest> request);
    // Shows the opponent-ready indicator with a pop, then keeps it pulsing.
    void OnOpponentLockedIn();
    void PulseOpponentReady();
    // An invitation accepted elsewhere takes the player to the battle lobby, out of the
    // battle being prepared (nothing without one).
    void OnInviteAccepted();
    // Where the accepted invitation waits for the battle lobby; the lobby's layer installs
    // it.
    static void SetPendingInviteSink(std::function<void(ScriptRuntime::Ref<ScriptRuntime::Object>)> sink);
    // While enabled the screen takes one touch at a time: multi-touch is off.
    void OnEnable();
    void OnDisable();
    void OnDestroy();
    // The countdown display.
    void Update();

    void OnBackPressed();
    // Locks the team in, once per screen.
    void ConfirmTeam();
    void OnTimerExpired();
    // Run by the scene loader in the battle scene of an online battle: once both players
    // are ready there, the room's master stamps the battle's start on the room.
    SCRIPT_STATIC_COROUTINE static ScriptRuntime::IEnumerator WaitUntilBothReady();
    // Returns the slot's model to the pool and empties the slot.
    void ReleaseSlotModel(ScriptRuntime::Ref<TeamSlot> slot);
    // Shows the opponent team of the set-up on the opponent cards.
    void RefreshOpponentCards();

    bool get_IsLeaving() const { return IsLeaving; }
    void set_IsLeaving(bool value) { IsLeaving = value; }

    void add_IntroFinished(const ScriptRuntime::Event<>::Handler& handler) { IntroFinished.Add(handler); }
    void remove_IntroFinished(const ScriptRuntime::Event<>::Handler& handler) { IntroFinished.Remove(handler); }
    void add_Changed(const ScriptRuntime::Event<>::Handler& handler) { Changed.Add(handler); }
    void remove_Changed(const ScriptRuntime::Event<>::Handler& handler) { Changed.Remove(handler); }
    using ObjectHandler = ScriptRuntime::Event<ScriptRuntime::Ref<ScriptRuntime::Object>>::Handler;
    void add_ChangedWith(const ObjectHandler& handler) { ChangedWith.Add(handler); }
    void remove_ChangedWith(const ObjectHandler& handler) { ChangedWith.Remove(handler); }
    // Shows or hides the highlight object, when the screen has one.
    void ShowHighlight(bool shown);

    ScriptRuntime::Event<> Changed;
    // The change that carries what changed.
    ScriptRuntime::Event<ScriptRuntime::Ref<ScriptRuntime::Object>> ChangedWith;
    ScriptRuntime::Ref<NuvroEngine::GameObject> Highlight;
    // Raised once at the end of the opening.
    ScriptRuntime::Event<> IntroFinished;
    ScriptRuntime::Ref<Sprite2DToolkit::UIItemComponent> BackButton;
    // The opponent's name in the versus header.
    ScriptRuntime::Ref<RichText::RichTextBase> OpponentNameLabel;
    // Shown while the player picks; hidden at the lock-in and the closing animation.
    ScriptRuntime::Ref<NuvroEngine::Component> SelectionHint;
    // The screen's music, started by the opening and faded out by the closing animation,
    // and the sound the opening plays when the header has gone.
    ScriptRuntime::Ref<NuvroEngine::AudioSource> Music;
    ScriptRuntime::Ref<System::String> IntroClip;
    // What the closing animation fades in and tilts.
    ScriptRuntime::Ref<Sprite2DToolkit::TextMeshComponent> FightLabel;
    ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> FightBackdrop;
    ScriptRuntime::Ref<Sprite2DToolkit::ToolkitCameraComponent> VersusCamera;
    // Slid in by the closing animation of a special battle.
    ScriptRuntime::Ref<Game::Battle::SpecialBattleBanner> SpecialBattleBanner;
    // When, how long and with which ease the figures' models fade in during the closing
    // animation; its sequence lasts until the later of that fade and the camera's turn.
    float ModelFadeDelay;
    float ModelFadeDuration;
    int32_t ModelFadeEase;
    ScriptRuntime::Ref<PvpTeamPicker> Picker;
    ScriptRuntime::Ref<NuvroEngine::Behaviour> InputBehaviour;
    ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> TintedSprite;
    ScriptRuntime::Ref<ItemPickerWidget> ItemPicker;
    ScriptRuntime::Ref<PvpTeamPanel> TeamPanel;
    ScriptRuntime::Ref<PvpSlotBar> SlotBar;
    ScriptRuntime::Ref<NuvroEngine::Component> ExtraWidget;
    ScriptRuntime::Ref<TeamStage> Stage;
    ScriptRuntime::Ref<RichText::RichTextBase> CountdownLabel;
    // The versus header, and the opponent's online-only parts beside it.
    ScriptRuntime::Ref<VersusHeader> Header;
    ScriptRuntime::Ref<NuvroEngine::Component> OpponentRatingGroup;
    ScriptRuntime::Ref<NuvroEngine::Component> OpponentExtraGroup;
    ScriptRuntime::Ref<RichText::RichTextBase> OpponentRatingLabel;
    // The last countdown value shown; -1 before the first.
    int32_t LastShownSeconds;
    bool IsLeaving;
    // What the tower's leave confirmation answers (true: leave); none declines.
    std::function<bool()> ConfirmTowerLeave;

private:
    // The screen's stage, else its picker's.
    const ScriptRuntime::Ref<TeamStage>& StageOrPickers() const;
    void PublishTeam(const std::vector<ScriptRuntime::Ref<Game::Figures::FigureInstance>>& team, const Game::Battle::BattleSetup& setup);
    void HandOver(bool online);
    // A special battle against the player's own mirror takes copies of the battle team as
    // its opponent; every special battle slides its banner in.
    void MirrorOwnTeamForSpecialBattle();
    // The closing animation, then the hand-over.
    void StartBattleTransition(bool online);
    ScriptRuntime::IEnumerator BattleTransition(bool online);
    // After the own online lock-in: the waiting indicator unless the opponent's team is here.
    void WaitForOpponentTeam();
    // Online, after the lock-in: hands over once the controller is in battle and the
    // opponent's team has arrived.
    void HandOverOnceOpponentReady();

    void StopListening();
    // The header by the battle's kind, its departure after the stay, and its last step.
    void FillHeader(const Game::Battle::BattleSetup& setup);
    void PlayHeaderDeparture(bool online);
    void SendLeftPortraitAway();
    void PlayClosingTweens(bool online);
    // Card i shows figure i of the list; cards past the list are hidden.
    void BindOpponentCards(Game::Battle::BattleSetup::TeamList figures);

    bool m_TeamConfirmed = false;
    bool m_WaitingForOpponent = false;
    // What the opening subscribed: the countdown's expiry, the opponent's lock-in on that
    // sync (looked up again before it is left), the fight button's tap.
    bool m_ListensToCountdown = false;
    OnlinePlayerSync* m_WatchedOpponent = nullptr;
    std::shared_ptr<const bool> m_FightButtonAlive;
    Sprite2D::UIItem* m_FightButton = nullptr;
    int m_FightButtonHook = 0;
    // The back button's tap and the session's accepted invitation, while enabled.
    std::shared_ptr<const bool> m_BackButtonAlive;
    Sprite2D::UIItem* m_BackButton = nullptr;
    int m_BackButtonHook = 0;
    bool m_ListensToInvites = false;
};
} // namespace Game::Online
