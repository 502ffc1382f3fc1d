#pragma once
// The district map screen's hub: the scene singleton reached through Current (null
// between scenes), the five events the map raises about the day cycle, the selected map
// item and map actions, the screen's interface objects, its sliding panel, its badge of
// pending matches and the cycle position that the player data keeps.
//
// When the map starts the hub reads its clock back from the player data (the day, the
// time of day and the days each district has seen; the scene's values stay when the
// player data keeps none), turns the dial, shows the half of the day the time lies in at
// once and raises that half's event, ScreenEvent for the day half, StateEvent for the
// night half; the day read back counts as begun. The clock moves on one unit per second
// of play while ClockRunning is set (a frame of several seconds still adds one unit only;
// it stands still while a dialogue, the HUD's overlay, a paged pop-up or one of the HUD's
// panels holds the screen, while the hub is paused or the game is, and with a day of no
// length). Each new unit delivers the letters due and runs the timed tasks' unit. When the
// time reaches half of DayLength the night half begins: the scene's day-phase controller
// switches to night at once, and half a second later the night's task markers are built
// and StateEvent is raised. At DayLength the day counter and the current district's day
// count grow and the time starts again from 0; in the same frame the controller switches
// to day, the day's lists are cleared, the letters tested again and the clock saved with
// the save file, and half a second later the day's tasks are built and ScreenEvent is
// raised. The dial turns smoothly, a share of a turn each frame. While enabled the hub
// refreshes its badge as the match session's pending count changes and as an invite or a
// friend request leaves the session's pending lists, counts the session's pending items
// as its invites and friend requests change, and follows the game's pause. A title
// transition running at the start holds the start's lists until it has finished.
//
// The whole HUD slides in and out on its animator; as it goes, its open panels are put to
// rest and the tracker's contents hidden once the slide has played. It slides out while
// the head-up display's figure panel shows. Each page switch puts the panels to rest too;
// the extra page opens the extra panel, whose closing the hub hears from its start on.
//
// While enabled the hub also hears eight of the player data's changes and answers them on
// its panels (the letters' side through DistrictHudPanels): a progress entry made or
// completed (MissionStarted) rebuilds the missions panel or opens it at the completed
// mission, and offers that mission's tasks; an entry completed (MissionReady) refreshes
// every list, an entry's progress (MissionUpdated) the mission list, an entry claimed
// (MissionCompleted) the messages and the mission counter; a letter added
// (DistrictEntryAdded) becomes unread, refreshes the messages, writes the save record and
// the mission counter; a letter read (DistrictEntryMarked) refreshes the messages and,
// when it opens a progress entry, makes that entry and asks for the mission to open; a
// figure added tests the messages again and an unlocked key also delivers those due.
//
// The missions panel lists the player's open missions of the shown district under the
// main mission's entry, with the daily entry below them, and scrolls to the entry that
// needs the player; the whole HUD counts the open missions or those to claim.
//
// The hub runs the timed map tasks of the mission list: each day it lists those that can
// still run (their mission completed in the current district long enough ago, their
// window still open, their record allowing another run) and marks their starts on the
// dial; a task whose window holds the time is offered and starts at once when no other
// runs, else waits in a queue served last in, first out after the settings' pause. A
// started task makes or renews its record, plays its intro (held while a panel holds the
// screen) and raises TaskStarted; it finishes when its days and window have passed, when
// the map is left or when map code completes it, marking its record done and raising
// TaskFinished.
//
// Two statics live beside the hub for one run of the script runtime, hub or no hub: the
// bonus counter the map's pickups raise, and PendingConversation, the name of the
// resource the district map plays when it next opens (the leave sequence sets it, other
// screens empty it).

#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>

#include "Game/Figures/Hub/FigurePanel.h"
#include "Game/FrontEnd/Popups/AnimatedPanel.h"
#include "Game/Map/GameContext.h"
#include "Game/Map/MapEvent.h"
#include "Game/Map/MapTimedEvent.h"
#include "Game/Map/NewsTicker.h"
#include "Game/Missions/MissionDistrictHeader.h"
#include "Game/Missions/MissionEntryWidget.h"
#include "Game/Missions/MissionRecords.h"
#include "Game/Missions/TimedEventDefinition.h"
#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "Game/Toolkits/Sprite2D/ToolkitPartComponents.h"
#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Platform/ScriptRuntime/ScriptCoroutine.h"
#include "ScriptApi/AnimationModule/Animator.h"
#include "ScriptApi/CoreModule/Coroutines.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"
#include "ScriptApi/RichText/RichTextBase.h"

namespace Game::Figures
{
class FigureInstance;
class PlayerData;
} // namespace Game::Figures

namespace Game::Missions
{
class MissionDefinition;
} // namespace Game::Missions

namespace Game::Map
{
class MapMessage;

class GameEvents : public NuvroEngine::NovaBehaviour
{
public:
    using ItemHandler = MapEvent<ScriptRuntime::Ref<ScriptRuntime::Object>>::Handler;
    using Handler = MapEvent<>::Handler;

    static constexpr const char* kPanelClosedState = "PanelClosed";
    static constexpr const char* kPanelPeekState = "PanelPeek";
    static constexpr const char* kPanelOpenState = "PanelOpen";
    // The panel's slide that keeps the screen busy once it is nearly done.
    static constexpr const char* kPanelBusyState = "PanelSlide";
    static constexpr float kPanelBusyFrom = 0.9f;
    static constexpr const char* kBannerShownState = "BannerShown";
    // The badge label's texts in the default table: no pending match, one, several.
    static constexpr const char* kBadgeNoneKey = "map_badge_none";
    static constexpr const char* kBadgeOneKey = "map_badge_one";
    static constexpr const char* kBadgeManyKey = "map_badge_many";
    // The wait between a half of the day beginning and its event.
    static constexpr float kCycleEventDelay = 0.5f;
    static constexpr int32_t kSkipUnits = 25;
    static constexpr const char* kClockReadBackLog = "GameEvents: the clock read back: day ";
    // The letters' count label and the text the letters panel shows with no letter.
    static constexpr const char* kLetterCountKey = "map_letters_count";
    static constexpr const char* kNoLetterKey = "map_letters_none";
    static constexpr const char* kLetterDueLog = "GameEvents: a letter's condition holds: ";
    // The HUD's pages, in the order the page buttons cycle through them (the countdown is
    // reached only by the ticket hunt, the extra page only with its key).
    static constexpr int32_t kTaskPage = 0;
    static constexpr int32_t kMessagePage = 1;
    static constexpr int32_t kMissionPage = 2;
    static constexpr int32_t kTimerPage = 3;
    static constexpr int32_t kExtraPage = 4;
    static constexpr const char* kExtraPageKey = "map_extra_page";
    // The countdown's padding before a one-digit value and its separator.
    static constexpr const char* kCountdownPad = "0";
    static constexpr const char* kCountdownSeparator = ":";
    // The page buttons' sound and their sprites while held and released, the letters
    // page's sound with letters unread, and the extra panel's badge sprites and sounds.
    static constexpr const char* kPageTurnSound = "page_turn";
    static constexpr const char* kFirstButtonDownSprite = "page_back_down";
    static constexpr const char* kFirstButtonUpSprite = "page_back";
    static constexpr const char* kSecondButtonDownSprite = "page_next_down";
    static constexpr const char* kSecondButtonUpSprite = "page_next";
    static constexpr const char* kMessagePageSound = "letters_waiting";
    static constexpr const char* kExtraFrameSprite = "frame_extra";
    static constexpr const char* kExtraBadgeSprite = "badge_extra";
    static constexpr const char* kExtraOpenSound = "extra_open";
    static constexpr const char* kExtraCloseSound = "extra_close";
    static constexpr const char* kLettersOpenState = "LettersOpen";
    static constexpr const char* kLettersShownState = "LettersShown";
    static constexpr const char* kLettersClosingState = "LettersClose";
    static constexpr float kPanelFreeFrom = 0.9f;
    static constexpr float kPanelHiddenFrom = 0.96f;
    // The footer's gap under the body, and the scroll area's beyond it.
    static constexpr float kFooterGap = 20.0f;
    static constexpr float kLetterScrollGap = 40.0f;
    // The timed tasks: the dial marker's prefab, the badge's task sprite, the sounds, the
    // animator states of the HUD, the badge, the tracker and the task panel, the no-task
    // text and the log lines.
    static constexpr const char* kTaskMarkerPath = "Map/TaskMarker";
    static constexpr const char* kTaskBadgeSprite = "badge_task";
    static constexpr const char* kTaskStartSound = "task_start";
    static constexpr const char* kTaskShownSound = "task_shown";
    static constexpr const char* kTaskEndSound = "task_end";
    static constexpr const char* kTaskPanelSound = "task_panel";
    static constexpr const char* kHudNotifyState = "HudNotify";
    static constexpr const char* kHudShownState = "HudShown";
    static constexpr const char* kHudHiddenState = "HudHidden";
    // The session count's words: no pending item, one, several.
    static constexpr const char* kSessionNoneKey = "map_session_none";
    static constexpr const char* kSessionOneKey = "map_session_one";
    static constexpr const char* kSessionManyKey = "map_session_many";
    static constexpr const char* kBadgePulseState = "BadgePulse";
    static constexpr const char* kBadgeOpenPanelState = "BadgeOpenPanel";
    static constexpr const char* kTrackerShowState = "TrackerShow";
    static constexpr const char* kTrackerIdleState = "TrackerIdle";
    static constexpr const char* kTaskPanelOpenState = "TaskOpen";
    static constexpr const char* kTaskPanelShownState = "TaskShown";
    static constexpr const char* kTaskPanelClosingState = "TaskClose";
    // The task panel's closing state the intro waits past, and the point from which the
    // task button turns the panel round.
    static constexpr float kTaskPanelClosedFrom = 0.9f;
    static constexpr float kTaskPanelToggleFrom = 0.7f;
    static constexpr const char* kNoTaskKey = "map_task_none";
    static constexpr const char* kTaskRefusedLog = "GameEvents: the task has run already and does not repeat: ";
    static constexpr const char* kTaskPlaceMissingLog = "GameEvents: no place for the task ";
    // The missions panel: its animator states, the extra panel's closing state, the
    // badge's sprites, the sounds, the count's words and zero text, the list's layout in
    // list units, the conversations' resource folder and the mission whose completion
    // closes every open main mission.
    static constexpr const char* kMissionsOpenState = "MissionsOpen";
    static constexpr const char* kMissionsShownState = "MissionsShown";
    static constexpr const char* kMissionsClosingState = "MissionsClose";
    static constexpr const char* kMissionsBadgeSprite = "badge_missions";
    static constexpr const char* kMissionsFrameSprite = "frame_missions";
    static constexpr const char* kLetterBadgeSprite = "badge_letter";
    static constexpr const char* kMissionsOpenSound = "missions_open";
    static constexpr const char* kMissionsCloseSound = "missions_close";
    static constexpr const char* kMissionsManyKey = "map_missions_many";
    static constexpr const char* kMissionsOneKey = "map_missions_one";
    static constexpr const char* kMissionsDoneManyKey = "map_missions_done_many";
    static constexpr const char* kMissionsDoneOneKey = "map_missions_done_one";
    static constexpr const char* kMissionCountZero = "0";
    static constexpr float kFirstEntryY = -68.0f;
    static constexpr float kEntryStep = 102.0f;
    static constexpr float kDailyAboveNext = 22.0f;
    static constexpr float kEmptyListLength = 115.0f;
    static constexpr float kListBaseLength = 162.0f;
    static constexpr float kDailyLength = 58.0f;
    static constexpr float kMinimumThumbLength = 30.0f;
    static constexpr const char* kConversationFolder = "Conversations/";
    static constexpr int32_t kClosingMissionId = 129;
    // A side mission plays its own conversation from this id on, this long after it is
    // asked for.
    static constexpr int32_t kFirstSideConversationId = 80;
    static constexpr float kSideConversationDelay = 0.1f;
    // The save's flag of the fixed hint sequence, the key the guide saves once its first
    // look at the missions panel is seen: while 0 a new side mission starts the sequence
    // (a save key, so never changed).
    static constexpr const char* kHintShownKey = "GuideMissionPanelSeen";
    // The list's district for every district at once.
    static constexpr int32_t kAllDistricts = 3;
    // The tracked-mission widget: its animator's further state, the badge's sprite, the
    // requirement label's key and the description's placeholder of the count still to do.
    static constexpr const char* kTrackerFillState = "TrackerFill";
    static constexpr const char* kTrackerBadgeSprite = "badge_tracker";
    static constexpr const char* kTrackerRequirementKey = "map_tracker_needs";
    static constexpr const char* kTrackerCountPlaceholder = "{count}";
    static constexpr int32_t kTrackerSlotGroupCount = 5;

    static ScriptRuntime::Ref<GameEvents> Current();
    // Forgets the hub, the bonus counter and the pending conversation (the script
    // runtime's restart).
    static void ResetStatics();

    // The clock's half of the day: the current hub's day flag, the first half while no
    // hub lives.
    static bool FirstHalfOfDay();
    // Writes the clock through the current hub (SaveCycle); nothing without a hub.
    static void SaveClock(bool alsoProfile);
    // Slides the HUD in or out on HudAnimator, at once (the state's end) or playing:
    // shown only from its hidden or notify state, then the letter badge, the mission count
    // and the tracker refreshed; hidden only from its shown or notify state, then the badge
    // hidden, the panels put to rest and the tracker's contents hidden once the slide's
    // clip has played. Any other state changes nothing. A HUD without its animator shows or
    // hides the map's head-up display instead, when there is one.
    virtual void SetHudShown(bool shown, bool immediately);
    void ShowHud() { SetHudShown(true, false); }
    void HideHud() { SetHudShown(false, false); }
    // Lets the map's camera pan again and closes what is open: the missions, task and
    // letters panels play their closing states, the tracker its idle state, and the extra
    // panel closes without announcing it.
    void ResetPanelAnimators();
    void ResetPanelAnimatorsIf(bool reset)
    {
        if (reset)
            ResetPanelAnimators();
    }
    // The tracker's routine again while the mission page shows.
    void RestartTrackerIfShown();
    // The count of the online session's pending items with its word, the number hidden
    // while there are none; the session's changes refresh it.
    void RefreshSessionCounter();
    void OnSessionChanged() { RefreshSessionCounter(); }
    // Ends the timed map task that runs now; nothing while none runs.
    virtual void CompleteCurrentTask();
    // The timed map task that runs now, its id and the place it names; false while none
    // runs.
    virtual bool CurrentTask(int32_t& id, int32_t& place);
    // Whether one of the HUD's panels holds the screen, so that a tap on the map is not
    // taken: the missions panel, the letters panel or the extra panel, tested in that order.
    virtual bool get_IsBusy() { return get_IsMissionPanelOpen() || get_IsLettersPanelOpen() || get_IsExtraPanelOpen(); }
    // The missions and the letters panel hold the screen from their opening until their
    // closing state is past kPanelFreeFrom; each is put away past kPanelHiddenFrom.
    bool get_IsMissionPanelOpen();
    bool get_IsLettersPanelOpen();
    // The extra panel holds it while its object is active and its animator is not in its
    // closing state.
    bool get_IsExtraPanelOpen();

    static float BonusCounter();
    static void AddBonus(float amount);
    static std::string PendingConversation();
    static void SetPendingConversation(const std::string& name);

    void add_ScreenEvent(const Handler& handler) { m_ScreenEvent.Add(handler); }
    void remove_ScreenEvent(const Handler& handler) { m_ScreenEvent.Remove(handler); }
    void add_StateEvent(const Handler& handler) { m_StateEvent.Add(handler); }
    void remove_StateEvent(const Handler& handler) { m_StateEvent.Remove(handler); }
    void add_ItemSelectedEvent(const ItemHandler& handler) { m_ItemSelectedEvent.Add(handler); }
    void remove_ItemSelectedEvent(const ItemHandler& handler) { m_ItemSelectedEvent.Remove(handler); }
    void add_ItemClearedEvent(const ItemHandler& handler) { m_ItemClearedEvent.Add(handler); }
    void remove_ItemClearedEvent(const ItemHandler& handler) { m_ItemClearedEvent.Remove(handler); }
    void add_ActionStartedEvent(const Handler& handler) { m_ActionStartedEvent.Add(handler); }
    void remove_ActionStartedEvent(const Handler& handler) { m_ActionStartedEvent.Remove(handler); }
    // The timed event that starts or ends, as its record: a timed map task's start and
    // finish raise them after TaskStarted and TaskFinished.
    void add_TimedEventStarted(const ItemHandler& handler) { m_TimedEventStarted.Add(handler); }
    void remove_TimedEventStarted(const ItemHandler& handler) { m_TimedEventStarted.Remove(handler); }
    void add_TimedEventEnded(const ItemHandler& handler) { m_TimedEventEnded.Add(handler); }
    void remove_TimedEventEnded(const ItemHandler& handler) { m_TimedEventEnded.Remove(handler); }

    // Raised just before the missions panel opens.
    void add_MissionPanelOpening(const Handler& handler) { m_MissionPanelOpening.Add(handler); }
    void remove_MissionPanelOpening(const Handler& handler) { m_MissionPanelOpening.Remove(handler); }
    // The timed map task that starts or finishes, as its definition.
    void add_TaskStarted(const ItemHandler& handler) { m_TaskStarted.Add(handler); }
    void remove_TaskStarted(const ItemHandler& handler) { m_TaskStarted.Remove(handler); }
    void add_TaskFinished(const ItemHandler& handler) { m_TaskFinished.Add(handler); }
    void remove_TaskFinished(const ItemHandler& handler) { m_TaskFinished.Remove(handler); }

    // The world clock the district HUD keeps: the day half of the cycle, the days
    // counted, and the timed event running now (-1 for none).
    bool IsDay() const { return IsFirstHalf; }
    void SetDay(bool day) { IsFirstHalf = day; }
    int32_t DayCounter() const { return Day; }
    int32_t get_Day() const { return Day; }
    int32_t get_DayNumber() const { return Day; }
    int32_t get_TimeOfDay() const { return TimeOfDay; }
    // The clock's value that timed events are measured on: its position in the cycle.
    int32_t ClockValue() const { return TimeOfDay; }
    bool IsActiveTimedEvent(int32_t eventId) const { return RunningTimedEventId >= 0 && RunningTimedEventId == eventId; }

    // The scene context: the cached one while it lives, else the current one (cached),
    // else the stale cache.
    ScriptRuntime::Ref<GameContext> Context();
    // Writes the three cycle values to the player data; with alsoProfile also builds the
    // profile record and answers it (else null).
    ScriptRuntime::Ref<ScriptRuntime::Object> SaveCycle(bool alsoProfile);
    // Sets the time of day and turns the dial to its angle, -360 / (DayLength / t) degrees
    // about z (0 degrees at 0).
    void SetTimeOfDay(int32_t time);
    // Moves the clock on by kSkipUnits, into the next day when that reaches DayLength (the
    // day-change work follows in the next tick), turns the dial and delivers the letters due.
    void SkipTimeForward();
    // Moves the clock back by kSkipUnits, with no lower bound, and turns the dial.
    void SkipTimeBack();
    // The days the clock has counted while the district was current; 0 for one it has not.
    int32_t DaysInDistrict(int32_t district) const;
    // Opens or closes the sliding panel; false when it is already there.
    bool SetPanelOpen(bool open, bool animate);
    void UpdateBadge();
    // Whether the screen cannot take a pop-up: its object is inactive, or its panel is in
    // the slide at or past 0.9 of it.
    bool IsScreenBusy();

    // Set while a sequence holds the map still.
    bool get_Paused() const { return Paused; }
    void set_Paused(bool paused) { Paused = paused; }

    bool GetTag() const { return Tag; }
    void SetTag(bool tag) { Tag = tag; }
    ScriptRuntime::Ref<ScriptRuntime::Object> GetLinkedObject() const { return LinkedObject; }

    // The player data's changes the hub hears while enabled. A mission's progress: a
    // completed main or side mission opens the panel at it, a completed mission of another
    // kind starts the story's fixed hint sequence, as does a new side mission while the
    // save's hint flag is 0.
    void OnMissionProgress(int32_t missionId, bool completed);
    void OnEntryCompleted(int32_t missionId);
    void OnEntryProgress(int32_t missionId);
    void OnEntryClaimed(int32_t missionId);
    void OnMessageUnlocked(int32_t id);
    void OnMessageRead(int32_t id);
    void OnFigureAdded(ScriptRuntime::Ref<Game::Figures::FigureInstance> figure);
    void OnUnlockAdded(ScriptRuntime::Ref<System::String> key);
    // The match session's two changes with a player's id the hub hears while enabled: an
    // invite or a friend request taken off the pending lists the badge counts; each
    // refreshes the badge.
    void OnSessionInviteRemoved(ScriptRuntime::Ref<System::String> senderId);
    void OnSessionRequestRemoved(ScriptRuntime::Ref<System::String> senderId);
    // The refreshes those handlers run, over the district HUD's panels: every list (the
    // missions of all districts, the messages with their conditions, the day's tasks),
    // the mission list of all districts, the messages with their conditions, the same
    // then the due deliveries, the same then the mission counter.
    void RefreshAllLists();
    void RebuildMissionList();
    void EvaluateMessages();
    void RefreshAndDeliverMessages();
    void RefreshMessagesAndCounter();

    // The letters' comparison: 0 equal, 1 greater, 2 less, 3 greater or equal, 4 less or
    // equal; any other never holds.
    static bool CompareValues(int32_t actual, int32_t comparison, int32_t target);
    // The letters' counts; with evaluate also every letter not delivered yet is tested
    // (kind 0 without its earliest time) and those that hold become pending, and the
    // unread ones are announced. The HUD's panels hear it after.
    void RefreshMessages(bool evaluate);
    // Delivers the pending letters whose whole condition holds now, newest first.
    void DeliverPendingMessages();
    // The letter badge: pulsing with the letter sprite while a letter is unread, else
    // hidden with its frame.
    void RefreshMessageBadge();
    // Announces a delivered letter not read yet: once in UnreadMessages.
    void AddUnreadMessage(int32_t id);
    // Fills the letters panel with the letter of the id, marks it read (without the
    // event) and makes it the shown one; a letter the mission list lacks leaves the texts.
    void ShowLetter(int32_t id);
    // Opens the letters panel at the oldest unread letter (read now), else at the shown
    // one, else with the no-letter text; closes it when it is open.
    void OpenLettersPanel();
    void CloseLettersPanel();
    // The letter after or before the shown one, wrapping round.
    void NextLetter();
    void PreviousLetter();

    // The page switches: each makes its page the one shown (the one before kept in
    // PreviousPage), puts the panels to rest and hides the badge while the letters panel
    // (or, but for the missions page, the missions panel) is open. The task page then
    // shows the running task's badge and panel (turning a closing panel round once past
    // kTaskPanelToggleFrom), or with no task the letter badge and the mission count; the
    // letters page the same two, with a sound while letters are unread; the missions page
    // runs the tracker and refreshes the same two; the countdown page shows the seconds as
    // minutes and seconds.
    void ShowTaskPage() { ShowPage(kTaskPage); }
    void ShowMessagePage() { ShowPage(kMessagePage); }
    void ShowMissionPage() { ShowPage(kMissionPage); }
    void ShowTimerPage(float seconds);
    void ShowExtraPage() { ShowPage(kExtraPage); }
    // The page buttons: they stop the avatar, then, unless the pages are locked, turn to
    // the next or the previous page of the one shown (the extra page only once unlocked).
    void GoToNextPage();
    void GoToPreviousPage();
    void LockPages() { PagesLocked = true; }
    // Back to the page shown before the countdown.
    void UnlockPages();
    // The page buttons held and released: their sprites, unless the pages are locked.
    void OnFirstButtonDown();
    void OnFirstButtonUp();
    void OnSecondButtonDown();
    void OnSecondButtonUp();
    // The badge's click: while it pulses with the missions sprite the missions page and
    // panel, then while it pulses with the letter sprite the letters page and panel.
    void OnBadgeClicked();
    // After map code changed a mission: the tracker again on the missions page, the task
    // panel on the task page.
    void RefreshCurrentPage();
    // On the missions page: the tracker at rest with no progress entry, else run again.
    void RefreshTracker();
    // The tracker's animator at the end of its idle state.
    void ResetTrackerAnimator();
    // The extra page, then the extra panel turned round.
    void OpenExtraPanel();
    // Stops the avatar; closes an open extra panel with its closing event, else opens it
    // with its badge, sound and the camera's panning off.
    void ToggleExtraPanel();
    // The extra panel's closing start: the badge hidden, the sound and the panning back.
    void OnExtraPanelClosing();
    void StartChallengeTimer(float seconds) { ShowTimerPage(seconds); }
    void AddChallengeTime(float seconds) { ChallengeTime += seconds; }
    // The countdown's text: minutes (padded below 600 whole seconds), the separator and the
    // whole seconds of the minute (padded below 10).
    static std::string CountdownText(float seconds);

    // The missions panel. A progress entry is active (IsStarted), complete (IsMet), claimed
    // (IsCompleted), seen (IsAcknowledged), of priority (IsTracked) and listed in every
    // district (IsDaily); its mission is a main mission of category 0 or a side mission of
    // category 1, of a district (3 for all), whose daily entry takes the alternative
    // template.
    //
    // The HUD's mission count: the open entries, or the completed ones still to claim.
    void RefreshMissionCounter();
    // Rebuilds the panel for the district (kAllDistricts for all): the main mission's
    // entry, an entry cloned for each open side mission of the district in the list's
    // order, the daily entry below them, the content's length, the pending conversation;
    // once the closing mission is completed every open main mission is completed.
    void BuildMissionList(int32_t district);
    // The list's order: main missions first, then the entries of priority, then those of
    // one district before those of all; missing missions compare equal.
    static int32_t CompareMissionEntries(ScriptRuntime::Ref<Game::Missions::MissionEntry> a, ScriptRuntime::Ref<Game::Missions::MissionEntry> b);
    // Opens the panel for the current district scrolled to the first entry to claim; an
    // open panel is closed instead.
    void OpenMissionPanel();
    // Opens the panel for the district (kAllDistricts: the current one) scrolled to the
    // mission's entry (a negative id: the first to claim); nothing on an open panel. The
    // story hears of an opening at a side mission.
    void OpenMissionPanelAt(int32_t district, int32_t missionId);
    void CloseMissionPanel();
    // Plays the mission's own conversation once while the HUD lives and while the save
    // does not mark it seen: a main mission's, or a side mission's from id 80 on when both
    // its conversation flags (announceCompletion, revealMapObject) are set; a main
    // mission's starts at once, a side mission's after kSideConversationDelay.
    void PlayMissionConversation(int32_t missionId);
    // Opens the panel at the first side mission whose entry has not been seen, and tells
    // the story.
    void FocusNewSideMission();
    // Once no dialogue shows, a second later, opens the panel at the first entry to claim.
    ScriptRuntime::IEnumerator FocusClaimableAfterDialogue();
    // The entry's first appearance once it and the HUD show.
    ScriptRuntime::IEnumerator RevealEntry(ScriptRuntime::Ref<Game::Missions::MissionEntryWidget> entry);
    const ScriptRuntime::Ref<System::Collections::Generic::List<ScriptRuntime::Ref<Game::Missions::MissionEntryWidget>>>& get_MissionEntries() const
    {
        return MissionEntries;
    }

    // The tracked-mission widget: (re)starts its routine, which waits for the missions
    // panel's opening and the widget's animator to settle, then shows the tracked
    // mission's title and, by its kind, its description with the count still to do, its
    // icon with that count, or the slots of the figures or things it asks for with a tick
    // on each done. No entries hide the widget; no tracked entry keeps its contents.
    void RunTracker();
    ScriptRuntime::IEnumerator RunTrackerRoutine();
    // After the HUD's slide: waits for its current clip's length (a frame without a clip),
    // then hides the tracker's description and slot groups.
    ScriptRuntime::IEnumerator HideTrackerAfterClip();

    // The timed map tasks. A task is a timed event definition of the mission list: its
    // name and title key, description and key, required mission, prerequisite task,
    // the days after the mission (DelayDays), the window's start and length in clock
    // units (StartDay, WindowDays), the district days after its start that it runs at
    // least (RunLength), whether mission progress offers it (TriggerFlag), whether the
    // mission's completion starts it (StartOnCompletion), the district (Track), whether
    // its description names its place (RewardMode not 0) and the place (ShopKind), and
    // whether and after how many district days it repeats (Repeatable, RepeatLength).
    //
    // Rebuilds the tasks that can still run today (only with refresh), then the dial's
    // markers.
    void RefreshAvailableTasks(bool refresh);
    // The dial's markers of the available tasks, each turned to its start; the night's
    // form only of those starting after half of the day.
    void BuildTaskMarkers();
    void BuildNightMarkers();
    // Starts the task now when none runs and none waits, else queues it; nothing for a
    // task started today.
    void OfferTask(ScriptRuntime::Ref<Game::Missions::TimedEventDefinition> task, bool announce);
    // Starts the task with its record (made at the first start; a record of a task that
    // does not repeat refuses it with an error line) and its intro, and raises TaskStarted.
    void StartTask(ScriptRuntime::Ref<Game::Missions::TimedEventDefinition> task, bool announce);
    // Offers every task that mission progress offers whose required mission is the id.
    void OfferTasksForMission(int32_t missionId);
    // While the HUD is active: offers, unannounced, every task that its mission's
    // completion starts, not done, with its mission completed, neither running nor queued.
    void StartUnlockedTasks();
    // Raises TaskFinished, marks the task's record done and forgets the running task.
    void FinishCurrentTask();
    bool IsTaskRunning(int32_t id) const;
    // The task page's button: stops the avatar and shows the task panel, turning it round
    // once it is past most of its opening or closing.
    void OpenTaskPanel();
    // The task's start on the HUD: the notify state and the badge, the wait while a panel
    // holds the screen, the task page, then the task panel with the texts.
    ScriptRuntime::IEnumerator PlayTaskIntro(ScriptRuntime::Ref<Game::Missions::TimedEventDefinition> task, bool announce);
    // The tasks' work of a new clock unit: the running task ends once it is over, the last
    // queued one starts after the settings' pause, and the available ones whose window
    // holds the time are offered.
    void RunTaskUnit();
    // The task's description as the task panel shows it, with the place's name when the
    // task names its place.
    static ScriptRuntime::Ref<System::String> TaskDescriptionText(const Game::Missions::TimedEventDefinition& task);

    // One frame of the clock, `deltaTime` seconds of play long.
    void TickClock(float deltaTime);
    // Half a second after a day begins: the day's tasks, then ScreenEvent.
    ScriptRuntime::IEnumerator BeginNewDay();
    // Half a second after the night half begins: the night's task markers, then StateEvent.
    ScriptRuntime::IEnumerator BeginNight();

    void ctor();
    void Awake();
    void OnEnable();
    void Start();
    void Update();
    void OnDisable();
    void OnDestroy();

    MapEvent<> m_ScreenEvent;
    MapEvent<> m_StateEvent;
    MapEvent<ScriptRuntime::Ref<ScriptRuntime::Object>> m_ItemSelectedEvent;
    MapEvent<ScriptRuntime::Ref<ScriptRuntime::Object>> m_ItemClearedEvent;
    MapEvent<> m_ActionStartedEvent;
    MapEvent<ScriptRuntime::Ref<ScriptRuntime::Object>> m_TimedEventStarted;
    MapEvent<ScriptRuntime::Ref<ScriptRuntime::Object>> m_TimedEventEnded;
    MapEvent<ScriptRuntime::Ref<ScriptRuntime::Object>> m_TaskStarted;
    MapEvent<ScriptRuntime::Ref<ScriptRuntime::Object>> m_TaskFinished;
    MapEvent<> m_MissionPanelOpening;
    // The id of the running task (-1 for none), kept with RunningTask.
    int32_t RunningTimedEventId;
    float DayLength;
    bool IsFirstHalf;
    ScriptRuntime::Ref<NuvroEngine::Component> ClockDial;
    ScriptRuntime::Ref<NuvroEngine::GameObject> HiddenA;
    ScriptRuntime::Ref<NuvroEngine::GameObject> HiddenB;
    ScriptRuntime::Ref<NuvroEngine::GameObject> PanelC;
    ScriptRuntime::Ref<NuvroEngine::GameObject> PanelD;
    ScriptRuntime::Ref<NuvroEngine::Animator> PanelAnimator;
    ScriptRuntime::Ref<NuvroEngine::Animator> BannerAnimator;
    ScriptRuntime::Ref<NuvroEngine::Component> ContextSource;
    ScriptRuntime::Ref<NuvroEngine::GameObject> PanelA;
    ScriptRuntime::Ref<NuvroEngine::GameObject> PanelB;
    ScriptRuntime::Ref<ScriptRuntime::Object> LinkedObject;
    ScriptRuntime::Ref<TouchCameraController> TouchSource;
    ScriptRuntime::Ref<RichText::RichTextBase> BadgeText;
    ScriptRuntime::Ref<RichText::RichTextBase> BadgeLabel;
    ScriptRuntime::Ref<GameContext> ContextLink;
    // The panel's two mission tabs, each with its collider, and whether the panel has
    // something for the player to look at.
    ScriptRuntime::Ref<NuvroEngine::GameObject> TabA;
    ScriptRuntime::Ref<NuvroEngine::GameObject> TabB;
    bool PanelFlag;
    // The hub's menu: the button that opens it, its panel, the detail panel an entry of the
    // menu opens, and the hub's three entries beside it.
    ScriptRuntime::Ref<NuvroEngine::Component> OpenButton;
    ScriptRuntime::Ref<NuvroEngine::GameObject> MenuPanel;
    ScriptRuntime::Ref<NuvroEngine::GameObject> DetailPanel;
    ScriptRuntime::Ref<NuvroEngine::GameObject> EntryA;
    ScriptRuntime::Ref<NuvroEngine::GameObject> EntryB;
    ScriptRuntime::Ref<NuvroEngine::GameObject> EntryC;
    // The day counter.
    int32_t Day;
    int32_t TimeOfDay;
    int32_t PreviousTimeOfDay;
    // The days counted while each district was current, by district.
    std::map<int32_t, int32_t> DaysPerDistrict;
    bool ClockRunning;
    // The dial's turn in the last frame.
    float DialDegreesPerFrame;
    bool Tag;
    ScriptRuntime::Ref<GameContext> CachedContext;
    bool Saving;
    bool Paused;
    // The day cycle's run state: the play time gathered towards the next position, the day
    // whose start was last handled, and whether the game is paused.
    float SecondAccumulator;
    int32_t LastProcessedDay;
    bool GamePaused;
    // A read letter asked for the missions panel to open at MissionToOpen when it closes.
    bool OpenMissionAfterLetter;
    int32_t MissionToOpen;
    // The HUD's pages and the countdown's label (its parent is the countdown page).
    ScriptRuntime::Ref<NuvroEngine::GameObject> TaskPage;
    ScriptRuntime::Ref<NuvroEngine::GameObject> MessagePage;
    ScriptRuntime::Ref<NuvroEngine::GameObject> MissionPage;
    ScriptRuntime::Ref<NuvroEngine::GameObject> ExtraPage;
    ScriptRuntime::Ref<RichText::RichTextBase> TimerLabel;
    int32_t Page;
    int32_t PreviousPage;
    bool PagesLocked;
    float ChallengeTime;
    // The letters: those whose condition held, waiting for their time; the delivered
    // unread ones' ids, oldest first; the shown letter's index in the player's letters;
    // the letters panel with its texts, and the unread count.
    ScriptRuntime::Ref<System::Collections::Generic::List<ScriptRuntime::Ref<MapMessage>>> PendingMessages;
    ScriptRuntime::Ref<System::Collections::Generic::List<int32_t>> UnreadMessages;
    int32_t LetterIndex;
    ScriptRuntime::Ref<NuvroEngine::GameObject> LettersPanel;
    ScriptRuntime::Ref<NuvroEngine::Animator> LettersPanelAnimator;
    ScriptRuntime::Ref<RichText::RichTextBase> LetterTitle;
    ScriptRuntime::Ref<RichText::RichTextBase> LetterBody;
    ScriptRuntime::Ref<RichText::RichTextBase> LetterFooter;
    ScriptRuntime::Ref<RichText::RichTextBase> LetterCountText;
    ScriptRuntime::Ref<NuvroEngine::GameObject> MessageCountGroup;
    ScriptRuntime::Ref<RichText::RichTextBase> MessageCountValue;
    // The timed tasks: the running one and the one that finished last, those that can still
    // run today, those started today and those waiting, oldest first; the dial's markers;
    // the real time of the last finish; whether an intro plays; the task panel and what
    // the intro plays.
    using TaskList = System::Collections::Generic::List<ScriptRuntime::Ref<Game::Missions::TimedEventDefinition>>;
    ScriptRuntime::Ref<Game::Missions::TimedEventDefinition> RunningTask;
    // The running task as the timed event the map's places hear of.
    ScriptRuntime::Ref<MapTimedEvent> RunningTimedEvent;
    ScriptRuntime::Ref<Game::Missions::TimedEventDefinition> LastTask;
    ScriptRuntime::Ref<TaskList> AvailableTasks;
    ScriptRuntime::Ref<TaskList> StartedToday;
    ScriptRuntime::Ref<TaskList> QueuedTasks;
    ScriptRuntime::Ref<System::Collections::Generic::List<ScriptRuntime::Ref<NuvroEngine::GameObject>>> TaskMarkers;
    float LastTaskDoneAt;
    bool TaskIntroPlaying;
    ScriptRuntime::Ref<NuvroEngine::GameObject> TaskPanel;
    ScriptRuntime::Ref<NuvroEngine::Animator> TaskPanelAnimator;
    ScriptRuntime::Ref<RichText::RichTextBase> TaskTitle;
    ScriptRuntime::Ref<RichText::RichTextBase> TaskDescription;
    ScriptRuntime::Ref<NewsTicker> TaskTicker;
    ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> Badge;
    ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> BadgeFrame;
    ScriptRuntime::Ref<NuvroEngine::Animator> HudAnimator;
    ScriptRuntime::Ref<NuvroEngine::Animator> TrackerAnimator;
    // The missions panel: its object, animator and scroll area, the main mission's entry,
    // the two templates the side entries are cloned from, the daily entry, the list's frame,
    // the cloned entries, the count's label and value, and the extra panel with its animator.
    ScriptRuntime::Ref<NuvroEngine::GameObject> MissionsPanel;
    ScriptRuntime::Ref<NuvroEngine::Animator> MissionsPanelAnimator;
    ScriptRuntime::Ref<Sprite2DToolkit::ScrollAreaComponent> MissionScroll;
    // The list's scrollbar, whose thumb (a sliced sprite with a box collider) shows the
    // visible share of the list, and the header above the list, found on MissionScroll's
    // object when the hub wakes.
    ScriptRuntime::Ref<Sprite2DToolkit::ScrollbarComponent> MissionScrollbar;
    ScriptRuntime::Ref<Game::Missions::MissionDistrictHeader> MissionDistrictHeader;
    ScriptRuntime::Ref<Game::Missions::MissionEntryWidget> MainMissionEntry;
    ScriptRuntime::Ref<NuvroEngine::GameObject> EntryTemplate;
    ScriptRuntime::Ref<NuvroEngine::GameObject> AltEntryTemplate;
    ScriptRuntime::Ref<NuvroEngine::GameObject> DailyEntry;
    ScriptRuntime::Ref<NuvroEngine::GameObject> MissionListFrame;
    ScriptRuntime::Ref<System::Collections::Generic::List<ScriptRuntime::Ref<Game::Missions::MissionEntryWidget>>> MissionEntries;
    ScriptRuntime::Ref<RichText::RichTextBase> MissionCountLabel;
    ScriptRuntime::Ref<RichText::RichTextBase> MissionCountValue;
    ScriptRuntime::Ref<Game::FrontEnd::AnimatedPanel> ExtraPanel;
    // The page buttons' sprites.
    ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> FirstPageButtonSprite;
    ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> SecondPageButtonSprite;
    // The head-up display's figure panel whose opening slides the HUD out and whose
    // closing slides it back, heard from the start until the hub goes.
    ScriptRuntime::Ref<Game::Collection::FigurePanel> HeardFigurePanel;
    // The mission conversations started from the HUD while it lives, by name.
    ScriptRuntime::Ref<System::Collections::Generic::List<ScriptRuntime::Ref<System::String>>> PlayedConversations;
    // The tracked-mission widget: its root, texts, sprites, icon group and the five slot
    // groups of one to five slots.
    ScriptRuntime::Ref<NuvroEngine::GameObject> TrackerRoot;
    ScriptRuntime::Ref<RichText::RichTextBase> TrackerTitle;
    ScriptRuntime::Ref<RichText::RichTextBase> TrackerCountLabel;
    ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> TrackerCountBackground;
    ScriptRuntime::Ref<RichText::RichTextBase> TrackerCountValue;
    ScriptRuntime::Ref<RichText::RichTextBase> TrackerDescription;
    ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> TrackerBadge;
    ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> TrackerIcon;
    ScriptRuntime::Ref<NuvroEngine::GameObject> TrackerIconGroup;
    ScriptRuntime::Ref<ScriptRuntime::Array<ScriptRuntime::Ref<NuvroEngine::GameObject>>> TrackerSlotGroups;
    // The count of the online session's pending items and its word.
    ScriptRuntime::Ref<RichText::RichTextBase> SessionCountValue;
    ScriptRuntime::Ref<RichText::RichTextBase> SessionCountLabel;
    // The player data the enabled hub listens to, so that it stops listening to the same.
    ScriptRuntime::Ref<ScriptRuntime::Object> ListenedPlayerData;

protected:
    // The district map's refreshes that opening and closing the panel run; the map
    // screen fills them in. The open-time ones answer whether all of them succeeded.
    virtual bool RunOpenRefreshes() { return true; }
    virtual void RunCloseRefresh() {}
    virtual void StartClosingRoutine() {}

private:
    void PlayPanelState(const char* state, bool animate);
    void OnGamePauseChanged(bool paused) { GamePaused = paused; }
    // Adds (or removes) the eight handlers of the player data's changes.
    void ListenToPlayerData(Game::Figures::PlayerData& player, bool listen);
    // The start's reading back of the clock, its dial, phase and first event.
    void ReadClockBack();
    void ShowPage(int32_t page);
    // The start's lists, at the end of its frame; while a title transition runs, once it
    // has finished (OnTransitionFinished).
    ScriptRuntime::IEnumerator BuildListsAtFrameEnd();
    // The lists after the title's transition: the letters tested, the missions of every
    // district, the day's tasks, and the focus on a mission to claim while the HUD shows.
    void OnTransitionFinished();
    // The page whose object is active, tested in the order given; -1 for none.
    int32_t ActivePage(std::initializer_list<int32_t> order);
    ScriptRuntime::Ref<NuvroEngine::GameObject> PageObject(int32_t page);
    // The extra panel's two closing events, heard from the start until the hub goes.
    void HearExtraPanel(bool hear);
    void SetPageButtonSprite(const ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent>& button, const char* sprite);
    bool ExtraPageUnlocked();
    // The letter shown at LetterIndex, read now when it was not; the counts only when the
    // index points at no letter.
    void ShowLetterAtIndex();
    // Adds a day to the current district's count.
    void CountDayInCurrentDistrict();
    // Whether a dialogue, the HUD's overlay, a paged pop-up, the pause or a panel holds the
    // clock and the panels still this frame.
    bool IsHeld();
    // The dial's markers of the available tasks; with nightOnly only of those starting
    // after half of the day.
    void BuildMarkers(bool nightOnly);
    // The tracked mission's fill by its kind, and the slot group for a count of slots
    // (2 to 5 their own group, any other count the one-slot group), shown.
    void FillTracker(const Game::Missions::MissionDefinition& mission, const Game::Missions::MissionEntry& entry);
    ScriptRuntime::Ref<NuvroEngine::GameObject> ShowSlotGroup(int32_t count);
    // Shows the badge with its pulse and the sprite.
    void PulseBadge(const char* sprite);
    // Plays one of the HUD's sounds, when the game's sound player is there.
    static void PlayHudSound(const char* name);
    // The scrollbar's thumb for the list's lengths: at least kMinimumThumbLength, else the
    // bar's share that the view is of the content; its collider fits it, hanging down from
    // the thumb's place; the bar's value is set again to place it.
    void FitScrollbarThumb();
    // Scrolls the missions panel to the entry's place; content no longer than the view
    // stays at the top.
    void ScrollToEntry(const ScriptRuntime::Ref<Game::Missions::MissionEntryWidget>& entry);
    // The first live entry whose mission is the id, or (negative id) whose progress entry
    // is active, complete and not claimed; none when no entry matches.
    ScriptRuntime::Ref<Game::Missions::MissionEntryWidget> FindListedEntry(int32_t missionId);
    // Tells the story that the panel opened at a side mission; nothing for another.
    void AnnounceSideMissionPanel(int32_t missionId);
    // The panel's opening after its list is built: shown with the badge, the states, the
    // sound and the camera's panning off.
    void ShowMissionsPanel();
    // Whether the task panel's animator is in its opening or its shown state.
    bool TaskPanelOpen();
    void ShowTaskText(const ScriptRuntime::Ref<Game::Missions::TimedEventDefinition>& task);
};
} // namespace Game::Map
