/*
 * Stands in for the map's scene components and for the sources the map code asks, so that a test
 * can set the answers and read back the calls. A call comes in through the base class's virtual
 * method; the override appends it to a public list or counter, or answers from a public field the
 * test wrote. The components are script classes that live on game objects. The sources are plain
 * objects that take the installed place in their constructor, remember the one before and put it
 * back in their destructor. Sources of one kind therefore have to end in the reverse order of
 * their construction.
 */
#pragma once
// Test support: the district map's scene pieces as recorders (the fader's restores, the
// path finder's stops, the panels' shows and hides), the player's progress as a table a
// test fills in, the story's link counting its requests and recording the dialogues it
// starts, the district HUD's panels recording their calls, the configuration with a map
// scene name of its own, and a hub whose panel refreshes answer what the test sets and
// are counted. The sources install themselves for their lifetime. The hunt's 3-2-1
// display records what it shows and when; the hunt's placement hands out the objects a
// test gives it.

#include <algorithm>
#include <map>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Game/Map/DistrictHudPanels.h"
#include "Game/Map/GameContext.h"
#include "Game/Map/GameEvents.h"
#include "Game/Map/HuntCountdownDisplay.h"
#include "Game/Map/MapMessage.h"
#include "Game/Map/MapPlaceCatalog.h"
#include "Game/Map/MapPlayerProgress.h"
#include "Game/Map/MapRequests.h"
#include "Game/Map/MapSceneParts.h"
#include "Game/Map/MapStoryLink.h"
#include "Game/Map/MapTuning.h"
#include "Game/Map/TicketHuntController.h"
#include "ScriptApi/CoreModule/TimeAndSystemInfo.h"

namespace Game::Map
{
// Counts the restores without fading anything. Entry i of suspendedAtRestore belongs to restore i
// + 1, so its size equals the counter.
class TestOccluderFader : public OccluderFader
{
public:
    void RestoreAll() override
    {
        ++restores;
        // Read at the moment of the call, so that a test can tell whether the fader was suspended
        // before or after the restore was asked for.
        suspendedAtRestore.push_back(Suspended);
    }

    int restores = 0;
    std::vector<bool> suspendedAtRestore;
};

// A node of the map's graph with the temporary flag the test sets.
class TestMapNode : public MapNodeBase
{
public:
    bool IsTemporaryNode() const override { return temporary; }
    // Writes the flag the test reads. It starts true, so a false there shows that the code under
    // test cleared it.
    void set_IsStop(bool value) override { isStop = value; }

    bool temporary;
    bool isStop = true;
};

// The avatar without a graph: it stands on the node it is given, answers reachability
// as the test sets it (through open nodes, and with closed ones counted), records its
// walks (each walk's arrival is the test's to run), voice lines and flips.
class TestMapPathfinderBase : public MapPathfinderBase
{
public:
    // Notes the two flags but leaves walking as it is; a test that wants the avatar to stand still
    // afterwards clears that field itself.
    void StopWalk(bool playIdle, bool savePosition) override { stops.push_back({playIdle, savePosition}); }
    ScriptRuntime::Ref<MapNodeBase> AvatarNode() override { return standsOn; }
    void SetAvatarNode(ScriptRuntime::Ref<MapNodeBase> node) override { standsOn = std::move(node); }
    // Accepts every walk and moves nothing: standsOn keeps its node and the arrival waits in walks
    // until Arrive runs it. A test that needs the avatar at the goal sets standsOn as well.
    bool WalkTo(ScriptRuntime::Ref<MapNodeBase> node, ArrivalAction onArrived) override
    {
        walks.push_back({node.Get(), onArrived});
        return true;
    }
    bool CanReach(ScriptRuntime::Ref<MapNodeBase> node, bool includeClosed) override
    {
        (void)node;
        // The node plays no part, only the kind of question. With reachesThroughOpen false and
        // reachesThroughClosed true, each node answers as one that lies behind a closed node.
        return includeClosed ? reachesThroughClosed : reachesThroughOpen;
    }
    void TurnTowards(ScriptRuntime::Ref<NuvroEngine::Transform> target) override { facings.push_back(target.Get()); }
    void SpeakVoiceLine(int32_t category) override { voiceLines.push_back(category); }
    bool AcceptsInput() override { return inputEnabled; }
    void SetAcceptsInput(bool accepts) override { inputEnabled = accepts; }
    bool HasAvatarAnimation() override { return hasAnimation; }
    bool IsWalking() override { return walking; }
    void SetAvatarFlipped(bool flipped) override { flips.push_back(flipped); }
    void SnapToNearestNode() override { ++snaps; }
    float MoveSpeedNow() override { return moveSpeed; }
    void SetMoveSpeed(float speed) override { moveSpeed = speed; }
    // Sets the same moveSpeed as SetMoveSpeed and also lists the value, which tells the end of an
    // effect from a plain change: SetMoveSpeed(4) and then EndSpeedEffect(2) leave moveSpeed at 2
    // and endedEffects with the single entry 2.
    void EndSpeedEffect(float speed) override
    {
        moveSpeed = speed;
        endedEffects.push_back(speed);
    }
    // Runs the arrival of the last walk.
    void Arrive()
    {
        // Needs at least one recorded walk, since back() on an empty list is undefined. The action
        // is copied out before it runs: an arrival that starts another walk appends to walks,
        // which may move the stored actions while one of them is running. The walk stays listed,
        // so a second Arrive runs the same action again.
        ArrivalAction arrival = walks.back().second;
        if (arrival)
            arrival();
    }

    // Each pair holds playIdle first and savePosition second.
    std::vector<std::pair<bool, bool>> stops;
    float moveSpeed = 2.0f;
    std::vector<float> endedEffects;
    ScriptRuntime::Ref<MapNodeBase> standsOn;
    // The node is kept as an address to compare with; the action beside it may be empty, which
    // Arrive allows for.
    std::vector<std::pair<ScriptRuntime::Object*, ArrivalAction>> walks;
    // Both answers start true, so a test that says nothing about reachability has every node in
    // reach.
    bool reachesThroughOpen = true;
    bool reachesThroughClosed = true;
    std::vector<ScriptRuntime::Object*> facings;
    std::vector<int32_t> voiceLines;
    bool inputEnabled = true;
    bool hasAnimation = true;
    bool walking = false;
    std::vector<bool> flips;
    int snaps = 0;
};

// Records what the avatar's walk asks of the scene controller; it wakes without placing
// anything, as a scene context with none of the map's pieces.
class TestGameContext : public GameContext
{
public:
    void Awake() {}
    // The co_return makes this a coroutine that ends on its first run, without taking a frame.
    ScriptRuntime::IEnumerator Start() { co_return; }
    void PlayMusic(ScriptRuntime::Ref<NuvroEngine::AudioClip> clip, bool loop) override { music.push_back({clip, loop}); }
    // Conversation and delay go into two lists that grow together, so the same index belongs to
    // the same call. A default argument follows the static type of the call: this 0 applies to
    // calls made through the test class, while calls through GameContext take that class's own
    // default.
    void PlayConversation(ScriptRuntime::Ref<NuvroEngine::Object> conversation, float delay = 0.0f) override
    {
        conversations.push_back(conversation);
        conversationDelays.push_back(delay);
    }
    void TrackVoice(ScriptRuntime::Ref<NuvroEngine::AudioSource> source) override { voices.push_back(source); }
    bool IsVoicePlaying() override { return voicePlaying; }
    void RaiseLeaving() override
    {
        // The base's version runs too, so whatever it sets off still happens. The counter goes up
        // after it, so code reached from the base call still sees the old number.
        GameContext::RaiseLeaving();
        ++leavings;
    }
    void RefreshDistrict(int32_t display) override { districtRefreshes.push_back(display); }
    void StopCharacterVoices() override { ++voiceStops; }
    void StartBattle(ScriptRuntime::Ref<NuvroEngine::Component> character, ScriptRuntime::Ref<ScriptRuntime::Object> state) override
    {
        battles.push_back({character.Get(), state.Get()});
    }
    void OnCharacterTapped(ScriptRuntime::Ref<NuvroEngine::Component> character) override { tappedCharacters.push_back(character); }
    // Targets named in screenTargets belong to a screen, which opens (its name recorded).
    bool OpenOwningScreen(ScriptRuntime::Ref<NuvroEngine::GameObject> target) override
    {
        const std::string name = System::String::Utf8Of(target->name());
        // Compares the whole name. With screenTargets empty, as it starts, every target is turned
        // away and nothing is recorded.
        if (std::find(screenTargets.begin(), screenTargets.end(), name) == screenTargets.end())
            return false;
        openedScreens.push_back(name);
        return true;
    }
    // A sequence runs for sequenceFrames frames.
    ScriptRuntime::IEnumerator RunSequence(ScriptRuntime::Ref<System::String> name) override
    {
        // The name is logged before the first wait and again in sequencesEnded after the last, so
        // a name in the first list alone belongs to a sequence still running. With sequenceFrames
        // at 2 there are two waits between them; at 0 both entries come in one run without a wait.
        // The count is read once at the start, so a later change affects only sequences started
        // after it.
        sequences.push_back(name->ToUtf8());
        for (int32_t left = sequenceFrames; left > 0; --left)
            co_yield nullptr;
        sequencesEnded.push_back(name->ToUtf8());
    }
    // A reveal runs for revealFrames frames.
    ScriptRuntime::IEnumerator RevealSequence(ScriptRuntime::Ref<ScriptRuntime::Object> mapObject) override
    {
        // Works as RunSequence does, but the end is only counted: while reveals holds more entries
        // than revealsEnded says, a reveal is under way.
        reveals.push_back(mapObject);
        for (int32_t left = revealFrames; left > 0; --left)
            co_yield nullptr;
        ++revealsEnded;
    }

    std::vector<std::pair<ScriptRuntime::Ref<NuvroEngine::AudioClip>, bool>> music;
    std::vector<ScriptRuntime::Ref<NuvroEngine::Object>> conversations;
    std::vector<float> conversationDelays;
    std::vector<ScriptRuntime::Ref<NuvroEngine::AudioSource>> voices;
    bool voicePlaying = false;
    int leavings = 0;
    std::vector<int32_t> districtRefreshes;
    int voiceStops = 0;
    std::vector<std::pair<ScriptRuntime::Object*, ScriptRuntime::Object*>> battles;
    std::vector<ScriptRuntime::Ref<NuvroEngine::Component>> tappedCharacters;
    int32_t sequenceFrames = 0;
    std::vector<std::string> sequences;
    std::vector<std::string> sequencesEnded;
    int32_t revealFrames = 0;
    std::vector<ScriptRuntime::Ref<ScriptRuntime::Object>> reveals;
    int32_t revealsEnded = 0;
    std::vector<std::string> screenTargets;
    std::vector<std::string> openedScreens;
};

// Keeps shows and hides in one list, so that their order against each other can be checked:
// Show(0.5) followed by Hide(0) reads {true, 0.5}, {false, 0}. Nothing fades, and the panel keeps
// no shown state.
class TestHudPanel : public HudPanel
{
public:
    void Show(float fadeTime) override { calls.push_back({true, fadeTime}); }
    void Hide(float fadeTime) override { calls.push_back({false, fadeTime}); }

    std::vector<std::pair<bool, float>> calls;
};

// A day-phase controller that counts its switches, the scene's current one from its wake
// to its destroy.
class TestDayPhaseController : public DayPhaseController
{
public:
    // Each switch is one letter of a string, so a whole run can be compared at once: a switch to
    // day followed by night shown at once reads "dN".
    void SwitchToDay() override { switches.push_back('d'); }
    void SwitchToNight() override { switches.push_back('n'); }
    void ShowPhaseAtOnce(bool day) override { switches.push_back(day ? 'D' : 'N'); }
    void Awake() { BecomeCurrent(); }
    void OnDestroy() { LeaveCurrent(); }

    // 'd' for each switch to day, 'n' for each to night, 'D' and 'N' for a phase shown at
    // once, in order.
    std::string switches;
};

// Counts the refreshes and routines the base class asks its overrides for instead of running them,
// and answers the current task from fields. The rest of GameEvents stays as it is.
class TestGameEvents : public GameEvents
{
public:
    // The night half of a day of 24 positions: a hub not started yet keeps it at its start.
    void SetNightClock()
    {
        // Position 12 of 24 is where the second half begins. IsFirstHalf is a field of its own and
        // has to be written to agree with the position.
        DayLength = 24.0f;
        TimeOfDay = 12;
        IsFirstHalf = false;
    }
    void CompleteCurrentTask() override { ++completedTasks; }
    // The id and place are written even when there is no task, so the caller has to go by the
    // return value; by default it gets 0, 0 and false.
    bool CurrentTask(int32_t& id, int32_t& place) override
    {
        id = taskId;
        place = taskPlace;
        return hasTask;
    }
    void SetHudShown(bool shown, bool immediately) override { hudShows.push_back({shown, immediately}); }

    // Starts true; set it to false to see what the base does when the open refreshes report
    // failure.
    bool openRefreshResult = true;
    int completedTasks = 0;
    bool hasTask = false;
    int32_t taskId = 0;
    int32_t taskPlace = 0;
    std::vector<std::pair<bool, bool>> hudShows;
    int openRefreshes = 0;
    int closeRefreshes = 0;
    int closingRoutines = 0;

protected:
    bool RunOpenRefreshes() override
    {
        // Counted before the answer is given, so a refresh that reports false is counted as well.
        ++openRefreshes;
        return openRefreshResult;
    }
    void RunCloseRefresh() override { ++closeRefreshes; }
    // No routine is started, so whatever would follow from its end doesn't happen in a test.
    void StartClosingRoutine() override { ++closingRoutines; }
};

// The district HUD's letters side, installed while it lives: each call as a line
// ("messages 1", "deliver", "unread 4"), in order.
class TestDistrictHudPanels : public DistrictHudPanels
{
public:
    // The order matters: m_Previous is initialised from Installed() before the body puts this
    // object in its place. The other way round the object would remember itself and leave its own
    // address installed after its end.
    TestDistrictHudPanels() : m_Previous(Installed()) { Install(this); }
    ~TestDistrictHudPanels() override
    {
        // Puts the earlier source back only while this one is still the installed one. With A made
        // before B, the end of B brings A back and the end of A what was there before both. Had A
        // ended first, B would stay installed, as the check fails for A.
        if (Installed() == this)
            Install(m_Previous);
    }
    // The installed place holds this object's address, so a copy would be a second recorder that
    // receives no calls.
    TestDistrictHudPanels(const TestDistrictHudPanels&) = delete;
    TestDistrictHudPanels& operator=(const TestDistrictHudPanels&) = delete;

    void RefreshMessages(bool evaluate) override { calls.push_back(evaluate ? "messages 1" : "messages 0"); }
    void DeliverPendingMessages() override { calls.push_back("deliver"); }
    void AddUnreadMessage(int32_t id) override { calls.push_back("unread " + std::to_string(id)); }
    // Walks the pairs in the order they were added, so the first of two entries for one message
    // wins. A message without an entry gives -1.
    int32_t AttachedEntryKeyOf(int32_t messageId) override
    {
        for (const auto& [message, entry] : attachedEntries)
            if (message == messageId)
                return entry;
        return -1;
    }

    std::vector<std::string> calls;
    // The progress entry each message opens; any other opens none.
    std::vector<std::pair<int32_t, int32_t>> attachedEntries;

private:
    // Not owned; may be null when nothing was installed before. The object it points to has to
    // outlive this one, since the destructor installs it again.
    DistrictHudPanels* m_Previous;
};

// The mission list's letters and the facts their conditions read, installed while it
// lives.
class TestMapLetterSource : public MapLetterSource
{
public:
    // The list is made by the test once the script runtime runs.
    TestMapLetterSource() : m_Previous(Installed()) { Install(this); }
    ~TestMapLetterSource() override
    {
        if (Installed() == this)
            Install(m_Previous);
    }
    TestMapLetterSource(const TestMapLetterSource&) = delete;
    TestMapLetterSource& operator=(const TestMapLetterSource&) = delete;

    // Gives null until the test assigns a list.
    ScriptRuntime::Ref<MessageList> Messages() override { return messages; }
    int32_t Counter() override { return counter; }
    int32_t SecondCollectionCount() override { return secondCollection; }
    // True only for names the test put into completedSteps, compared in full.
    bool TutorialStepCompleted(const std::string& stepName) override
    {
        return std::find(completedSteps.begin(), completedSteps.end(), stepName) != completedSteps.end();
    }

    ScriptRuntime::Ref<MessageList> messages;
    int32_t counter = 0;
    int32_t secondCollection = 0;
    std::vector<std::string> completedSteps;

private:
    MapLetterSource* m_Previous;
};

// Writes and reads are kept apart: what the map code writes lands in lists, what it reads comes
// from fields the test sets. A write therefore never changes a later answer.
class TestMapPlayerProgress : public MapPlayerProgress
{
public:
    TestMapPlayerProgress() : m_Previous(Installed()) { Install(this); }
    ~TestMapPlayerProgress() override
    {
        if (Installed() == this)
            Install(m_Previous);
    }
    TestMapPlayerProgress(const TestMapPlayerProgress&) = delete;
    TestMapPlayerProgress& operator=(const TestMapPlayerProgress&) = delete;

    // Either flag alone is enough to make the progress not ready, so a test can try a missing load
    // and a disabled save one at a time.
    bool IsReady() override { return loaded && saveEnabled; }
    // Appends to cycleWrites and leaves storedClock alone; to play a saved clock back, a test
    // copies it over and sets clockStored.
    void SetCycleValues(const MapClockRecord& clock) override { cycleWrites.push_back(clock); }
    void ClearDayLists() override { ++dayListClears; }
    bool ReadCycleValues(MapClockRecord& clock) override
    {
        // With no stored clock the caller's record is left untouched, so values it filled in
        // beforehand survive a false.
        if (clockStored)
            clock = storedClock;
        return clockStored;
    }
    ScriptRuntime::Ref<ScriptRuntime::Object> BuildProfileRecord() override
    {
        ++profileBuilds;
        return profileRecord;
    }
    // Appends on every call and looks for no earlier entry with the id, so asking twice for entry
    // 37 with value 0 leaves two equal pairs. Tests can count requests that way.
    void GetOrCreateEntry(int32_t id, int32_t value) override { entries.push_back({id, value}); }
    int32_t CompletedDailySetCount() override { return completedSets; }
    // The seconds are written whatever the answer is, so they mean something only when it is true.
    // By default there is no completed set.
    bool LastCompletedDailySetCreated(int64_t& seconds) override
    {
        seconds = lastCompletedCreated;
        return hasLastCompleted;
    }
    // Follows the same rule, but starts out true: a test that sets nothing has a current set
    // created at second 0.
    bool CurrentDailySetCreated(int64_t& seconds) override
    {
        seconds = currentCreated;
        return hasCurrent;
    }
    // Notes the units only; no clock moves.
    void AdvanceTimeOfDay(int32_t units) override { timeAdvances.push_back(units); }
    bool HasTaskRecord(int32_t taskId) override { return std::find(taskRecords.begin(), taskRecords.end(), taskId) != taskRecords.end(); }

    bool loaded = true;
    bool saveEnabled = true;
    std::vector<MapClockRecord> cycleWrites;
    int dayListClears = 0;
    // The clock the source answers when it keeps one.
    bool clockStored = false;
    MapClockRecord storedClock;
    int profileBuilds = 0;
    ScriptRuntime::Ref<ScriptRuntime::Object> profileRecord;
    std::vector<std::pair<int32_t, int32_t>> entries;
    int32_t completedSets = 0;
    bool hasLastCompleted = false;
    int64_t lastCompletedCreated = 0;
    bool hasCurrent = true;
    int64_t currentCreated = 0;
    std::vector<int32_t> timeAdvances;
    std::vector<int32_t> taskRecords;

private:
    MapPlayerProgress* m_Previous;
};
// A usable map object that counts its uses.
class TestMapUsable : public MapUsable
{
public:
    void Use() override { ++uses; }
    int32_t uses;
};

// The item scene's hand-over, installed while it lives: the object and flag last handed
// over.
class TestItemSceneHandOver : public ItemSceneHandOver
{
public:
    // SceneName answers this, so a test can compare a requested load with the constant.
    static constexpr const char* kSceneName = "ItemScene";

    TestItemSceneHandOver() : m_Previous(Installed()) { Install(this); }
    ~TestItemSceneHandOver() override
    {
        if (Installed() == this)
            Install(m_Previous);
    }
    TestItemSceneHandOver(const TestItemSceneHandOver&) = delete;
    TestItemSceneHandOver& operator=(const TestItemSceneHandOver&) = delete;

    std::string SceneName() override { return kSceneName; }
    // The counter tells a null handed over from no call at all, which the item field alone can't
    // show.
    void SetItem(ScriptRuntime::Ref<NuvroEngine::Object> handed) override
    {
        item = std::move(handed);
        ++itemWrites;
    }
    void SetOpenedFromMap(bool opened) override { openedFromMap = opened; }

    ScriptRuntime::Ref<NuvroEngine::Object> item;
    int itemWrites = 0;
    bool openedFromMap = false;

private:
    ItemSceneHandOver* m_Previous;
};

// The battle scene's hand-over, installed while it lives: each hand-over in order.
class TestBattleSceneHandOver : public BattleSceneHandOver
{
public:
    // The definition is an address to compare with; the reference itself goes to kept.
    struct Encounter
    {
        MapEncounterDefinition* definition;
        bool cleared;
        int32_t taskId;
    };

    TestBattleSceneHandOver() : m_Previous(Installed()) { Install(this); }
    ~TestBattleSceneHandOver() override
    {
        if (Installed() == this)
            Install(m_Previous);
    }
    TestBattleSceneHandOver(const TestBattleSceneHandOver&) = delete;
    TestBattleSceneHandOver& operator=(const TestBattleSceneHandOver&) = delete;

    void SetArena(ScriptRuntime::Ref<NuvroEngine::GameObject> arena) override { arenas.push_back(std::move(arena)); }
    void SetEncounter(ScriptRuntime::Ref<MapEncounterDefinition> definition, bool cleared, int32_t taskId) override
    {
        // The address is read here, before the next line moves the reference away; the other way
        // round it would be read from a reference already given up.
        encounters.push_back({definition.Get(), cleared, taskId});
        kept.push_back(std::move(definition));
    }

    std::vector<ScriptRuntime::Ref<NuvroEngine::GameObject>> arenas;
    std::vector<Encounter> encounters;
    // Runs index for index with encounters and holds the references whose addresses are listed
    // there.
    std::vector<ScriptRuntime::Ref<MapEncounterDefinition>> kept;

private:
    BattleSceneHandOver* m_Previous;
};

// Questions are answered from flags and pair lists, requests are counted or listed, and no request
// changes a later answer. A test that starts a dialogue and wants it to count as shown or playing
// sets those flags itself.
class TestMapStoryLink : public MapStoryLink
{
public:
    TestMapStoryLink() : m_Previous(Installed()) { Install(this); }
    ~TestMapStoryLink() override
    {
        if (Installed() == this)
            Install(m_Previous);
    }
    TestMapStoryLink(const TestMapStoryLink&) = delete;
    TestMapStoryLink& operator=(const TestMapStoryLink&) = delete;

    void MarkAllConversationsPlayed() override { ++markings; }
    void StartFixedHintSequence() override { ++hintSequences; }
    void AvatarArrived(ScriptRuntime::Ref<NuvroEngine::NovaBehaviour> node) override { arrivals.push_back(node); }
    void SideMissionPanelOpened() override { ++sideMissionPanels; }
    bool GuideAllowsMapTaps() override { return guideAllowsMapTaps; }
    bool DialogueShown() override { return dialogueShown; }
    bool DialoguePlaying() override { return dialoguePlaying; }
    // Compares identity, not content. A null asset is never playable, even if the list holds a
    // null.
    bool IsPlayableConversation(ScriptRuntime::Ref<NuvroEngine::Object> asset) override
    {
        for (const ScriptRuntime::Ref<NuvroEngine::Object>& playable : playableConversations)
            if (asset.Get() != nullptr && playable.Get() == asset.Get())
                return true;
        return false;
    }
    // The first pair for the speaker wins; a null or unlisted speaker has no data. What it returns
    // can be handed to ConversationOf, so a character with a conversation needs an entry in
    // speakerData and, under the same data object, one in heldConversations.
    ScriptRuntime::Ref<ScriptRuntime::Object> SpeakerDataOf(ScriptRuntime::Ref<NuvroEngine::Component> speaker) override
    {
        for (const auto& [character, data] : speakerData)
            if (speaker.Get() != nullptr && character.Get() == speaker.Get())
                return data;
        return nullptr;
    }
    ScriptRuntime::Ref<NuvroEngine::Object> ConversationOf(ScriptRuntime::Ref<ScriptRuntime::Object> speakerData) override
    {
        for (const auto& [data, conversation] : heldConversations)
            if (speakerData.Get() != nullptr && data.Get() == speakerData.Get())
                return conversation;
        return nullptr;
    }
    // Recorded before the answer, so an attempt refused with startsDialogue false is in the list
    // too. The size of dialogues counts attempts, not started dialogues.
    bool PlayDialogue(ScriptRuntime::Ref<NuvroEngine::GameObject> dialogue, ScriptRuntime::Ref<NuvroEngine::Object> conversation,
                      ScriptRuntime::Ref<NuvroEngine::Component> speaker, ScriptRuntime::Ref<ScriptRuntime::Object> speakerData, bool display) override
    {
        dialogues.push_back({dialogue, conversation, speaker, speakerData, display, false});
        return startsDialogue;
    }
    // Goes into the same list as PlayDialogue, marked by freeLine and with a null conversation, so
    // that the order of both kinds is kept. There is no display argument here, and false is stored
    // in its place.
    bool PlayCharacterLine(ScriptRuntime::Ref<NuvroEngine::GameObject> dialogue, ScriptRuntime::Ref<NuvroEngine::Component> speaker,
                           ScriptRuntime::Ref<ScriptRuntime::Object> speakerData) override
    {
        dialogues.push_back({dialogue, nullptr, speaker, speakerData, false, true});
        return startsDialogue;
    }
    // A character can be listed with a null entry, which to the caller looks the same as one not
    // listed.
    ScriptRuntime::Ref<Game::Missions::MissionEntry> MissionEntryAt(ScriptRuntime::Ref<NuvroEngine::Component> character) override
    {
        for (const auto& [at, entry] : missionEntries)
            if (character.Get() != nullptr && at.Get() == character.Get())
                return entry;
        return nullptr;
    }
    // Noted whether or not the battle is ready; with battleReady false a test sees both the
    // request and what the caller does after a refusal.
    bool PrepareBattle(ScriptRuntime::Ref<NuvroEngine::Component> character, ScriptRuntime::Ref<ScriptRuntime::Object> state, int32_t arenaId) override
    {
        preparedBattles.push_back({character.Get(), state.Get(), arenaId});
        return battleReady;
    }
    void FaceCharacterTowards(ScriptRuntime::Ref<NuvroEngine::Component> character, ScriptRuntime::Ref<NuvroEngine::Transform> target) override
    {
        characterFacings.push_back({character.Get(), target.Get()});
    }
    void CloseDialogueForLeaving() override { ++dialogueClosings; }
    void CompleteTutorialMarks() override { ++tutorialMarkCompletions; }
    // Only the direction is kept, in order: a context that starts listening and later stops leaves
    // true, false.
    void ListenToRequests(ScriptRuntime::Ref<NuvroEngine::NovaBehaviour> context, bool listen) override
    {
        (void)context;
        listening.push_back(listen);
    }
    void SetDialogueExtraShown(ScriptRuntime::Ref<NuvroEngine::GameObject> dialogue, bool shown) override
    {
        (void)dialogue;
        extraShown.push_back(shown);
    }

    // One dialogue started on a spawned dialogue object: a conversation, or the speaker's
    // free line.
    struct Dialogue
    {
        ScriptRuntime::Ref<NuvroEngine::GameObject> object;
        ScriptRuntime::Ref<NuvroEngine::Object> conversation;
        ScriptRuntime::Ref<NuvroEngine::Component> speaker;
        ScriptRuntime::Ref<ScriptRuntime::Object> speakerData;
        bool display;
        bool freeLine;
    };

    // Character and state are addresses to compare with; nothing here holds the objects.
    struct PreparedBattle
    {
        ScriptRuntime::Object* character;
        ScriptRuntime::Object* state;
        int32_t arenaId;
    };

    int markings = 0;
    int hintSequences = 0;
    int sideMissionPanels = 0;
    int tutorialMarkCompletions = 0;
    std::vector<std::pair<ScriptRuntime::Ref<NuvroEngine::Component>, ScriptRuntime::Ref<Game::Missions::MissionEntry>>> missionEntries;
    bool battleReady = true;
    std::vector<PreparedBattle> preparedBattles;
    int dialogueClosings = 0;
    // Each character turned, with what it was turned to.
    std::vector<std::pair<ScriptRuntime::Object*, ScriptRuntime::Object*>> characterFacings;
    std::vector<bool> listening;
    // Starts false, so a test of map taps while a guide is up has to allow them first.
    bool guideAllowsMapTaps = false;
    bool dialogueShown = false;
    bool dialoguePlaying = false;
    std::vector<ScriptRuntime::Ref<NuvroEngine::NovaBehaviour>> arrivals;
    std::vector<ScriptRuntime::Ref<NuvroEngine::Object>> playableConversations;
    std::vector<std::pair<ScriptRuntime::Ref<NuvroEngine::Component>, ScriptRuntime::Ref<ScriptRuntime::Object>>> speakerData;
    std::vector<std::pair<ScriptRuntime::Ref<ScriptRuntime::Object>, ScriptRuntime::Ref<NuvroEngine::Object>>> heldConversations;
    bool startsDialogue = true;
    std::vector<Dialogue> dialogues;
    std::vector<bool> extraShown;

private:
    MapStoryLink* m_Previous;
};

// Puts back the source installed before it when it goes.
class TestMapTuning : public MapTuning
{
public:
    TestMapTuning() : m_Previous(Installed()) { Install(this); }
    ~TestMapTuning() override
    {
        if (Installed() == this)
            Install(m_Previous);
    }
    TestMapTuning(const TestMapTuning&) = delete;
    TestMapTuning& operator=(const TestMapTuning&) = delete;

    // Makes a new string on each call, so a change to defaultMapSceneName shows in the next
    // answer. Making it needs a running script runtime, which building the source does not.
    ScriptRuntime::Ref<System::String> DefaultMapSceneName() override { return System::String::New(defaultMapSceneName); }
    // Writes the amount even when it returns false, so a caller that skips the check reads 0 by
    // default.
    bool PickupBonusAmount(float& amount) override
    {
        amount = pickupBonus;
        return hasPickupBonus;
    }

    ScriptRuntime::Ref<Game::Core::DailyRewardConfig> DailyRewards() override { return dailyRewards; }
    ScriptRuntime::Ref<ZoneMusicTable> ZoneMusic() override { return zoneMusic; }
    ScriptRuntime::Ref<Game::Core::RandomChoiceAsset> ScoreTiers() override { return scoreTiers; }
    ScriptRuntime::Ref<Game::Core::FigureCatalog> FigureCatalog() override { return figureCatalog; }
    ScriptRuntime::Ref<Game::Core::ItemCatalog> ItemCatalog() override { return itemCatalog; }
    std::vector<std::string> SwipeSounds() override { return swipeSounds; }
    float VoiceLineChance() override { return voiceLineChance; }
    // Unlike the bonus, a missing id leaves the caller's path as it was. LocationSeenKey,
    // PlaceName and RequirementSprite keep to the same rule.
    bool LocationPrefabPath(int32_t locationId, std::string& path) override
    {
        const auto found = locationPrefabs.find(locationId);
        if (found == locationPrefabs.end())
            return false;
        path = found->second;
        return true;
    }
    bool LocationSeenKey(int32_t locationId, std::string& key) override
    {
        const auto found = locationSeenKeys.find(locationId);
        if (found == locationSeenKeys.end())
            return false;
        key = found->second;
        return true;
    }
    // A location without a stage gives null; so does one listed with a null stage.
    ScriptRuntime::Ref<MapLocationStage> LocationStage(int32_t locationId) override
    {
        const auto found = locationStages.find(locationId);
        return found != locationStages.end() ? found->second : nullptr;
    }

    float TaskPauseSeconds() override { return taskPause; }
    ScriptRuntime::Ref<TicketHuntSettings> HuntSettings() override { return huntSettings; }
    // Follows PickupBonusAmount: the cost is written in both cases, and the return value says
    // whether it counts.
    bool RestCost(int32_t& cost) override
    {
        cost = restCost;
        return hasRestCost;
    }
    bool PlaceName(int32_t placeId, std::string& name) override
    {
        const auto found = placeNames.find(placeId);
        if (found == placeNames.end())
            return false;
        name = found->second;
        return true;
    }

    bool RequirementSprite(int32_t itemId, std::string& sprite) override
    {
        const auto found = requirementSprites.find(itemId);
        if (found == requirementSprites.end())
            return false;
        sprite = found->second;
        return true;
    }

    // Never empty unless a test makes it so, which gives code that falls back to the settings'
    // scene a name to load.
    std::string defaultMapSceneName = "District";
    std::map<int32_t, std::string> requirementSprites;
    std::map<int32_t, std::string> locationPrefabs;
    std::map<int32_t, std::string> locationSeenKeys;
    std::map<int32_t, std::string> placeNames;
    float taskPause = 0.0f;
    bool hasRestCost = false;
    ScriptRuntime::Ref<TicketHuntSettings> huntSettings;
    int32_t restCost = 0;
    std::map<int32_t, ScriptRuntime::Ref<MapLocationStage>> locationStages;
    std::vector<std::string> swipeSounds;
    float voiceLineChance = 1.0f;
    ScriptRuntime::Ref<Game::Core::DailyRewardConfig> dailyRewards;
    ScriptRuntime::Ref<ZoneMusicTable> zoneMusic;
    ScriptRuntime::Ref<Game::Core::RandomChoiceAsset> scoreTiers;
    ScriptRuntime::Ref<Game::Core::FigureCatalog> figureCatalog;
    ScriptRuntime::Ref<Game::Core::ItemCatalog> itemCatalog;
    bool hasPickupBonus = false;
    float pickupBonus = 0.0f;

private:
    MapTuning* m_Previous;
};
class TestHuntCountdownDisplay : public HuntCountdownDisplay
{
public:
    void ShowCount(int32_t count) override { counts.push_back({count, NuvroEngine::Time::time()}); }
    void ShowStart() override { ++starts; }

    // Each number with the game time it was shown at.
    std::vector<std::pair<int32_t, float>> counts;
    int starts = 0;
};

class TestHuntPlacement : public TicketHuntPlacement
{
public:
    TestHuntPlacement() : m_Previous(Installed()) { Install(this); }
    ~TestHuntPlacement() override
    {
        if (Installed() == this)
            Install(m_Previous);
    }
    TestHuntPlacement(const TestHuntPlacement&) = delete;
    TestHuntPlacement& operator=(const TestHuntPlacement&) = delete;

    // Both references are replaced with new lists, so what the caller held in them before is
    // dropped and a later change to its lists doesn't reach the tickets field. Each call hands out
    // the same ticket objects again; the pickups list is made but stays empty.
    void Place(ScriptRuntime::Ref<ObjectList>& placedTickets, ScriptRuntime::Ref<ObjectList>& placedPickups) override
    {
        ++places;
        placedTickets = ScriptRuntime::New<ObjectList>();
        placedPickups = ScriptRuntime::New<ObjectList>();
        for (const ScriptRuntime::Ref<NuvroEngine::GameObject>& ticket : tickets)
            placedTickets->Add(ticket);
    }

    std::vector<ScriptRuntime::Ref<NuvroEngine::GameObject>> tickets;
    int places = 0;

private:
    TicketHuntPlacement* m_Previous;
};
// The place catalogue, installed while it lives: the places a test adds, by id.
class TestMapPlaceCatalog : public MapPlaceCatalog
{
public:
    TestMapPlaceCatalog() : m_Previous(Installed()) { Install(this); }
    ~TestMapPlaceCatalog() override
    {
        if (Installed() == this)
            Install(m_Previous);
    }
    TestMapPlaceCatalog(const TestMapPlaceCatalog&) = delete;
    TestMapPlaceCatalog& operator=(const TestMapPlaceCatalog&) = delete;

    ScriptRuntime::Ref<MapPlace> GetPlace(int32_t id) override
    {
        // Looks the id up with find, as operator[] would add an empty entry for each unknown id
        // and change the table a test may inspect. An id without a place gives null.
        const auto found = places.find(id);
        return found != places.end() ? found->second : nullptr;
    }

    std::map<int32_t, ScriptRuntime::Ref<MapPlace>> places;

private:
    MapPlaceCatalog* m_Previous;
};

// The shop scene's hand-over, installed while it lives: what was last handed over.
class TestShopSceneHandOver : public ShopSceneHandOver
{
public:
    static constexpr const char* kSceneName = "Shop";

    TestShopSceneHandOver() : m_Previous(Installed()) { Install(this); }
    ~TestShopSceneHandOver() override
    {
        if (Installed() == this)
            Install(m_Previous);
    }
    TestShopSceneHandOver(const TestShopSceneHandOver&) = delete;
    TestShopSceneHandOver& operator=(const TestShopSceneHandOver&) = delete;

    std::string SceneName() override { return kSceneName; }
    // Content, place and task arrive in separate calls and each keeps only its last value, so
    // neither their order nor a repeated call can be seen here.
    void SetContent(ScriptRuntime::Ref<NuvroEngine::Object> handed) override { content = std::move(handed); }
    void SetPlace(ScriptRuntime::Ref<MapPlace> handed) override { place = std::move(handed); }
    void SetRunningTask(int32_t taskId) override { runningTask = taskId; }

    ScriptRuntime::Ref<NuvroEngine::Object> content;
    ScriptRuntime::Ref<MapPlace> place;
    // Stays at -2 until a task id is handed over, so a test can tell that no call came.
    int32_t runningTask = -2;

private:
    ShopSceneHandOver* m_Previous;
};
} // namespace Game::Map
