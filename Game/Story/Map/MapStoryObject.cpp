/*
 * Picks which story state a map object shows and keeps that choice current. Initialise collects
 * the hub, camera controller and player data and then subscribes; nearly every event handler ends
 * in Refresh, which walks the state list from the end, asks ConditionsMet about each enabled state
 * and passes the result to SelectStateIn. That method updates currentIndex, currentState and
 * firstApplication before it calls the kind's virtual ApplyState or ApplyNoState, and raises
 * StateChanged last. Subscribe and Unsubscribe must be called in pairs and must list the same
 * handlers. The static helpers decide single conditions from plain values, so they can be tried
 * without a map.
 */
#include "Game/Story/Map/MapStoryObject.h"

#include <string>
#include <type_traits>

#include "Game/Figures/SaveSystem.h"
#include "Game/Map/GameContext.h"
#include "Game/Map/MapAvatar.h"
#include "Game/Story/Guide/ConversationManager.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::Story
{
namespace
{
using Game::Figures::PlayerData;
using ScriptRuntime::Ref;

// Compares whole strings as UTF-8 bytes, so case matters. A list that was never set holds nothing,
// which makes a condition that wants the text absent pass.
bool ListHolds(const Ref<System::Collections::Generic::List<Ref<System::String>>>& list, const std::string& text)
{
    if (list == nullptr)
        return false;
    for (int32_t i = 0; i < list->Count(); ++i)
        if (System::String::Utf8Of((*list)[i]) == text)
            return true;
    return false;
}

// An absent-or-present condition on one key: fails when it must be absent and is there,
// or must be there and is absent.
bool PresenceHolds(bool mustBeAbsent, bool present)
{
    return mustBeAbsent ? !present : present;
}

// Each value is both an avatar's number and its bit in a mask. AvatarAllowed refuses only numbers
// listed here, so an avatar left out of this list passes any non-zero mask.
constexpr int32_t kAvatarValues[] = {1, 2, 4, 8, 16};

// How many of the figures the test accepts; an empty entry counts as none. A figure is a
// plain script object, never an engine object's wrapper, so only a null entry is empty.
template<typename Accepts>
int32_t CountFigures(PlayerData::FigureList* figures, Accepts accepts)
{
    // Stops the build if figures become engine objects: a wrapper can outlive its destroyed object
    // and would then pass the plain null test below.
    static_assert(!std::is_base_of_v<NuvroEngine::Object, Game::Figures::FigureInstance>);
    // A missing list is a count of 0, not a failure, so a condition such as "equal to 0" can still
    // hold.
    if (figures == nullptr)
        return 0;
    int32_t matching = 0;
#pragma GCC unroll 4
    for (const Ref<Game::Figures::FigureInstance>& entry : *figures)
    {
        const Game::Figures::FigureInstance* figure = entry.Get();
        // The null test has to stay on the left of the &&, since the tests passed in take a
        // reference and never check it.
        matching += figure != nullptr && accepts(*figure) ? 1 : 0;
    }
    return matching;
}
} // namespace

void MapStoryObject::ctor()
{
    // No state is selected yet. Left at 0, the index would name the first state of the list.
    currentIndex = -1;
}

void MapStoryObject::Initialise()
{
    // A second call must not subscribe again, or each event would run its handler twice.
    if (initialised)
        return;
    hub = Game::Map::GameEvents::Current();
    Ref<Game::Map::GameContext> context = Game::Map::GameContext::Instance();
    // The context may be missing, for example in a scene without one; the object then simply has
    // no camera controller.
    cameraController = context != nullptr ? context->TouchCamera : nullptr;
    playerData = PlayerData::get_Instance();
    // Both flags have to be set before Subscribe. It returns at once while initialised is false,
    // and its closing Refresh may apply a state that reads firstApplication.
    initialised = true;
    firstApplication = true;
    Subscribe();
}

void MapStoryObject::SubscribePlayerData(bool subscribe)
{
    // Not checked here: Subscribe throws and Unsubscribe returns before this call when there is no
    // player data.
    PlayerData& data = *playerData.Get();
    // Twelve change events: three to the handlers a kind may replace, nine to Refresh.
    auto both = [subscribe](auto add, auto remove) { subscribe ? add() : remove(); };
    // Adding and removing each build a new handler from the same object and method, and removal
    // finds the old one by that pair. Change the method on one side only and the handler stays
    // attached after Unsubscribe.
    both([&] { data.add_CollectionChanged(PlayerData::CollectionChangedHandler(this, &MapStoryObject::OnChanged)); },
         [&] { data.remove_CollectionChanged(PlayerData::CollectionChangedHandler(this, &MapStoryObject::OnChanged)); });
    both([&] { data.add_TeamChanged(PlayerData::TeamChangedHandler(this, &MapStoryObject::OnChanged)); },
         [&] { data.remove_TeamChanged(PlayerData::TeamChangedHandler(this, &MapStoryObject::OnChanged)); });
    both([&] { data.add_CoinsChanged(PlayerData::CoinsChangedHandler(this, &MapStoryObject::OnAmountChanged)); },
         [&] { data.remove_CoinsChanged(PlayerData::CoinsChangedHandler(this, &MapStoryObject::OnAmountChanged)); });
    both([&] { data.add_SecondCurrencyChanged(PlayerData::SecondCurrencyChangedHandler(this, &MapStoryObject::OnAmountChanged)); },
         [&] { data.remove_SecondCurrencyChanged(PlayerData::SecondCurrencyChangedHandler(this, &MapStoryObject::OnAmountChanged)); });
    // This handler and the two for completed and updated missions are virtual, so the member
    // pointer reaches a kind's override even though it names the base.
    both([&] { data.add_ConversationSeen(PlayerData::ConversationSeenHandler(this, &MapStoryObject::OnConversationSeen)); },
         [&] { data.remove_ConversationSeen(PlayerData::ConversationSeenHandler(this, &MapStoryObject::OnConversationSeen)); });
    both([&] { data.add_MissionCompleted(PlayerData::MissionCompletedHandler(this, &MapStoryObject::OnEntryCompleted)); },
         [&] { data.remove_MissionCompleted(PlayerData::MissionCompletedHandler(this, &MapStoryObject::OnEntryCompleted)); });
    both([&] { data.add_MissionUpdated(PlayerData::MissionUpdatedHandler(this, &MapStoryObject::OnEntryChanged)); },
         [&] { data.remove_MissionUpdated(PlayerData::MissionUpdatedHandler(this, &MapStoryObject::OnEntryChanged)); });
    both([&] { data.add_InventoryChanged(PlayerData::InventoryChangedHandler(this, &MapStoryObject::OnChanged)); },
         [&] { data.remove_InventoryChanged(PlayerData::InventoryChangedHandler(this, &MapStoryObject::OnChanged)); });
    both([&] { data.add_KeyUnlocked(PlayerData::KeyUnlockedHandler(this, &MapStoryObject::OnKeyChanged)); },
         [&] { data.remove_KeyUnlocked(PlayerData::KeyUnlockedHandler(this, &MapStoryObject::OnKeyChanged)); });
    both([&] { data.add_KeyLocked(PlayerData::KeyLockedHandler(this, &MapStoryObject::OnKeyChanged)); },
         [&] { data.remove_KeyLocked(PlayerData::KeyLockedHandler(this, &MapStoryObject::OnKeyChanged)); });
    both([&] { data.add_KeyMarked(PlayerData::KeyMarkedHandler(this, &MapStoryObject::OnKeyChanged)); },
         [&] { data.remove_KeyMarked(PlayerData::KeyMarkedHandler(this, &MapStoryObject::OnKeyChanged)); });
    both([&] { data.add_MissionStarted(PlayerData::MissionStartedHandler(this, &MapStoryObject::OnMissionStarted)); },
         [&] { data.remove_MissionStarted(PlayerData::MissionStartedHandler(this, &MapStoryObject::OnMissionStarted)); });
}

void MapStoryObject::Subscribe()
{
    if (!initialised)
        return;
    // The hub is optional. Without it the object still follows the guide, the avatar and the
    // player data.
    if (hub != nullptr)
    {
        hub->add_ScreenEvent(Game::Map::GameEvents::Handler(this, &MapStoryObject::OnChanged));
        hub->add_StateEvent(Game::Map::GameEvents::Handler(this, &MapStoryObject::OnChanged));
        hub->add_TimedEventStarted(Game::Map::GameEvents::ItemHandler(this, &MapStoryObject::OnTimedEventStarted));
    }
    // The guide is looked up afresh here and in Unsubscribe rather than stored, so a map without
    // one is simply skipped.
    if (Ref<ConversationManager> guide = ConversationManager::Instance())
        guide->add_StepCompleted(ConversationManager::StepHandler(this, &MapStoryObject::OnStepCompleted));
    // A static event, belonging to no instance: the handler remains on it until Unsubscribe takes
    // it off.
    Game::Map::MapAvatar::add_Changed(Game::Map::MapAvatar::ChangedHandler(this, &MapStoryObject::OnChanged));
    if (playerData.Get() == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    SubscribePlayerData(true);
    // Catches up with whatever changed while the object was not listening, and makes the first
    // selection when called from Initialise.
    Refresh();
}

void MapStoryObject::Unsubscribe()
{
    if (!initialised)
        return;
    if (hub != nullptr)
    {
        hub->remove_ScreenEvent(Game::Map::GameEvents::Handler(this, &MapStoryObject::OnChanged));
        hub->remove_StateEvent(Game::Map::GameEvents::Handler(this, &MapStoryObject::OnChanged));
        hub->remove_TimedEventStarted(Game::Map::GameEvents::ItemHandler(this, &MapStoryObject::OnTimedEventStarted));
    }
    if (Ref<ConversationManager> guide = ConversationManager::Instance())
        guide->remove_StepCompleted(ConversationManager::StepHandler(this, &MapStoryObject::OnStepCompleted));
    Game::Map::MapAvatar::remove_Changed(Game::Map::MapAvatar::ChangedHandler(this, &MapStoryObject::OnChanged));
    // Unlike Subscribe, this end does not throw, so an object can be disabled or destroyed when
    // there is no player data.
    if (playerData.Get() == nullptr)
        return;
    SubscribePlayerData(false);
}

void MapStoryObject::OnStateChanged()
{
    // Passes the object itself, so one listener can serve several objects. It is raised after the
    // new state is in place, and also when a refresh finds the same state again, so listeners must
    // accept repeats.
    StateChanged.Invoke(Ref<MapStoryObject>(this));
}

void MapStoryObject::OnEntryCompleted(int32_t)
{
    Refresh();
}

void MapStoryObject::OnEntryChanged(int32_t)
{
    Refresh();
}

void MapStoryObject::OnConversationSeen(Ref<NuvroEngine::Object>)
{
    Refresh();
}

void MapStoryObject::Refresh()
{
    // Fetched once and used to the end: GetStates is virtual, and an index found in one list must
    // not be applied to another.
    Ref<StateList> states = GetStates();
    if (states.Get() == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    // Leaves before SelectStateIn, so an empty list keeps the current state and raises no event,
    // whereas a list without a match goes on to the no-state look.
    if (states->Count() == 0)
        return;
    // Later states take precedence: authors put the most advanced one last.
    for (int32_t index = states->Count() - 1; index >= 0; --index)
    {
        const Ref<MapStoryState>& state = (*states)[index];
        // Empty entries and disabled states are passed over without their conditions being read.
        if (state == nullptr || !state->enabled)
            continue;
        if (ConditionsMet(state))
        {
            SelectStateIn(index, states);
            return;
        }
    }
    // Reached when no enabled state holds. With three states the loop has tried 2, 1 and 0.
    SelectStateIn(-1, states);
}

void MapStoryObject::SelectState(int32_t index)
{
    SelectStateIn(index, GetStates());
}

void MapStoryObject::SelectStateIn(int32_t index, const Ref<StateList>& states)
{
    // A missing list counts as empty, so SelectState with an index of 0 or more then applies
    // nothing.
    const int32_t count = states != nullptr ? states->Count() : 0;
    if (index == -1)
    {
        // Both fields are cleared together, so the next match counts as a change even if it is the
        // state shown before. selectionCount is left alone: the no-state look does not use up the
        // first application.
        currentIndex = -1;
        currentState = nullptr;
        ApplyNoState();
    }
    else if (index >= 0 && index < count && (index != currentIndex || currentState == nullptr))
    {
        // Stored before ApplyState runs, so the kind already reads the new index and state there.
        // The branch is also taken for an unchanged index whose state was cleared through
        // set_CurrentState.
        currentIndex = index;
        currentState = (*states)[index];
        ++selectionCount;
        // The flag drops just before the second state is applied, not after the first: count 1
        // applies with it true, counts 2 and up with it false.
        if (selectionCount > 1)
            firstApplication = false;
        ApplyState(currentState);
    }
    OnStateChanged();
}

bool MapStoryObject::OwnedHolds(const OwnedCondition& condition, bool owned, bool recorded, int32_t dayCounter, int32_t ownedDay)
{
    // Unknown modes hold, so they never block a state.
    switch (condition.mode)
    {
    case 0:
        return condition.flag ? (owned || recorded) : (!owned && !recorded);
    case 1:
        return condition.flag ? !recorded : recorded;
    case 2:
        // The flag is not a plain negation here: true asks only that the mission is not owned,
        // false also needs the days to have passed. Owned on day 10 with a minimum of 3, it fails
        // on day 12 and holds on day 13.
        return condition.flag ? !owned : (owned && dayCounter >= ownedDay + condition.minimumDays);
    default:
        return true;
    }
}

bool MapStoryObject::AvatarAllowed(int32_t mask, int32_t avatar)
{
    // Must come before the avatar test, so that an unrestricted mask also admits avatar 0.
    if (mask == 0 || mask == -1)
        return true;
    if (avatar == 0)
        return false;
    // With mask 6 (2 and 4), avatar 8 is refused because its bit is missing, avatar 4 passes, and
    // 32 passes because it is not in the list.
    for (int32_t value : kAvatarValues)
        if ((mask & value) == 0 && avatar == value)
            return false;
    return true;
}

bool MapStoryObject::TimedEventHolds(const TimedEventCondition& condition, bool running, bool done)
{
    if (condition.id < 0)
        return true;
    // Modes 1 and 2 ask about running or done together; every other mode asks about running alone
    // with the flag set, and about neither without it.
    const bool eitherMode = condition.mode == 1 || condition.mode == 2;
    // In the other modes the two flag values are not opposites: an event that is done fails both.
    if (condition.flag)
        return eitherMode ? (!running && !done) : (running && !done);
    return eitherMode ? (running || done) : (!running && !done);
}

bool MapStoryObject::FigureCountHolds(const FigureCountCondition& condition)
{
    // Chosen once for the whole condition; CountFigures accepts a null list.
    PlayerData::FigureList* figures = (condition.useCollectionA ? playerData->get_CollectionA() : playerData->CollectionB()).Get();
    int32_t matching = 0;
    // One loop per kind with the condition's numbers held in locals: a refresh runs this
    // over every owned figure for every figure condition of every state it tries.
    switch (condition.kind)
    {
    case 0:
    {
        const int32_t id = condition.figureId;
        matching = CountFigures(figures, [id](const Game::Figures::FigureInstance& figure) { return figure.Definition != nullptr && figure.Definition->Id == id; });
        break;
    }
    case 1:
    {
        // Converted once, outside the loop, and captured by reference, which is fine because
        // CountFigures finishes before the string goes away.
        const std::string tag = System::String::Utf8Of(condition.tag);
        matching = CountFigures(figures, [&tag](const Game::Figures::FigureInstance& figure) {
            return figure.Definition != nullptr && ListHolds(figure.Definition->Tags, tag);
        });
        break;
    }
    case 2:
    {
        const int32_t minimum = condition.minimumValue;
        matching = CountFigures(figures, [minimum](const Game::Figures::FigureInstance& figure) { return figure.ValueA() >= minimum; });
        break;
    }
    // Takes kind 3 and any number without a case of its own, so an unknown kind still counts
    // figures instead of passing.
    default:
    {
        const int32_t minimum = condition.minimumValue;
        matching = CountFigures(figures, [minimum](const Game::Figures::FigureInstance& figure) { return figure.ValueC() >= minimum; });
        break;
    }
    }
    return CompareStoryCount(matching, condition.comparison, condition.count);
}

bool MapStoryObject::ConditionsMet(const Ref<MapStoryState>& state)
{
    // The groups are joined by "and": the first one that fails ends the check. A group whose use
    // flag is off, or whose data is not set, is skipped, so a state with no groups in use holds.
    // Needs playerData, hence a call to Initialise first.
    const MapStoryState& s = *state.Get();
    PlayerData& data = *playerData.Get();
    // Without a hub the time of day is ignored. 1 wants day, 2 wants night, and other values
    // accept both.
    if (s.useTimeOfDay && hub != nullptr)
    {
        if (s.timeOfDay == 1 && !hub->IsDay())
            return false;
        if (s.timeOfDay == 2 && hub->IsDay())
            return false;
    }
    if (s.useUnlock && !data.IsUnlocked(System::String::Utf8Of(s.unlockKey)))
        return false;
    if (s.useSteps && s.steps != nullptr)
        for (int32_t i = 0; i < s.steps->Count(); ++i)
        {
            const StepCondition& step = *(*s.steps)[i].Get();
            const bool done = ConversationManager::IsStepDone(static_cast<ConversationStep>(step.step));
            // Equal values mean failure: a step that must not be done (true) but is (true), or one
            // that must be done (false) but is not (false).
            if (step.mustNotBeDone == done)
                return false;
        }
    if (s.useOwned && s.owned != nullptr)
        for (int32_t i = 0; i < s.owned->Count(); ++i)
        {
            const OwnedCondition& owned = *(*s.owned)[i].Get();
            Ref<Game::Missions::CompletedMission> record = data.FindOwned(owned.key);
            // Only the finished-some-days-ago row reads the clock; the hub must be there.
            const bool needsDay = !owned.flag && owned.mode == 2 && record != nullptr;
            // Where the day is not needed 0 is passed, and OwnedHolds does not use it: those rows
            // either skip the comparison or stop at owned being false.
            const int32_t dayCounter = needsDay ? hub->DayCounter() : 0;
            if (!OwnedHolds(owned, record != nullptr, data.HasRecord(owned.key), dayCounter, record != nullptr ? record->Day : 0))
                return false;
        }
    if (s.useEntryKeys && s.entryKeys != nullptr)
        for (int32_t i = 0; i < s.entryKeys->Count(); ++i)
        {
            const EntryKeyCondition& condition = *(*s.entryKeys)[i].Get();
            Ref<Game::Missions::MissionEntry> entry = data.FindEntry(condition.entryId);
            // A missing entry fails the condition even when the key must be absent: the mission
            // has to have an entry before its keys count.
            if (entry == nullptr)
                return false;
            // The key looked for is this object's own objectKey, not one from the condition, so
            // the same condition means something different on each object.
            if (!PresenceHolds(condition.mustBeAbsent, ListHolds(entry->GetVisitedKeys(), System::String::Utf8Of(objectKey))))
                return false;
        }
    if (s.useItemCount && s.itemCount != nullptr && !CompareStoryCount(data.CountItems(s.itemCount->id), s.itemCount->comparison, s.itemCount->value))
        return false;
    if (s.useCurrency && s.currency != nullptr)
    {
        // Id 0 compares coins; any other id compares the second currency.
        const int32_t actual = s.currency->id == 0 ? data.get_Coins() : data.get_SecondCurrency();
        if (!CompareStoryCount(actual, s.currency->comparison, s.currency->value))
            return false;
    }
    if (s.useAvatar && !AvatarAllowed(s.avatarMask, Game::Map::MapAvatar::Current()))
        return false;
    if (s.useDoneKeys && s.doneKeys != nullptr)
        for (int32_t i = 0; i < s.doneKeys->Count(); ++i)
        {
            const FlagCondition& key = *(*s.doneKeys)[i].Get();
            if (!PresenceHolds(key.mustBeAbsent, data.HasCollectedKey(System::String::Utf8Of(key.key))))
                return false;
        }
    if (s.useFigureCounts && s.figureCounts != nullptr)
        for (int32_t i = 0; i < s.figureCounts->Count(); ++i)
            if (!FigureCountHolds(*(*s.figureCounts)[i].Get()))
                return false;
    // A destroyed object counts as unset.
    if (s.useSavedObject && s.savedObject != nullptr &&
        Game::Figures::SaveSystem::GetIntOrDefault(System::String::Utf8Of(s.savedObject->name()), 0) == 0)
        return false;
    if (s.useNamedEntry && s.namedEntry != nullptr && !System::String::Utf8Of(s.namedEntry->key).empty() &&
        !PresenceHolds(s.namedEntry->mustBeAbsent, data.HasNamedEntry(System::String::Utf8Of(s.namedEntry->key))))
        return false;
    // An unset or negative id skips the group, so neither the hub nor the player is asked about
    // it.
    if (s.useTimedEvent && s.timedEvent != nullptr && s.timedEvent->id >= 0)
    {
        // Without a hub the event counts as not running, while its done mark still comes from the
        // player data.
        const bool running = hub != nullptr && hub->IsActiveTimedEvent(s.timedEvent->id);
        if (!TimedEventHolds(*s.timedEvent.Get(), running, data.IsTimedEventDone(s.timedEvent->id)))
            return false;
    }
    return true;
}

// StateChanged is not among the fields registered below, so the references its handlers hold are
// reported to the visitor here instead.
void TraverseMapStoryObject(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor)
{
    static_cast<MapStoryObject*>(object)->StateChanged.VisitReferences(visitor);
}
} // namespace Game::Story

NUVRO_SCRIPT_CLASS(Game::Story::MapStoryObject, NuvroEngine::NovaBehaviour, "Game.Story.dll", "Game.Story", "MapStoryObject")
{
    using Game::Story::MapStoryObject;
    c.Traverse(&Game::Story::TraverseMapStoryObject);
    c.Field("objectKey", &MapStoryObject::objectKey);
    c.Field("initialised", &MapStoryObject::initialised);
    c.Field("hub", &MapStoryObject::hub);
    c.Field("cameraController", &MapStoryObject::cameraController);
    c.Field("playerData", &MapStoryObject::playerData);
    c.Field("selectionCount", &MapStoryObject::selectionCount);
    c.Field("currentState", &MapStoryObject::currentState);
    c.Field("currentIndex", &MapStoryObject::currentIndex);
    c.Field("firstApplication", &MapStoryObject::firstApplication);
    // The seven methods marked Virtual match the class's virtual functions one for one; keep the
    // two in step.
    c.Method("ApplyState", &MapStoryObject::ApplyState).Virtual();
    c.Method("ApplyNoState", &MapStoryObject::ApplyNoState).Virtual();
    c.Method("OnStateChanged", &MapStoryObject::OnStateChanged).Virtual();
    c.Method("OnEntryCompleted", &MapStoryObject::OnEntryCompleted).Virtual();
    c.Method("OnEntryChanged", &MapStoryObject::OnEntryChanged).Virtual();
    c.Method("OnConversationSeen", &MapStoryObject::OnConversationSeen).Virtual();
    c.Method("GetStates", &MapStoryObject::GetStates).Virtual();
    c.Method("Initialise", &MapStoryObject::Initialise);
    c.Method("Subscribe", &MapStoryObject::Subscribe);
    c.Method("Unsubscribe", &MapStoryObject::Unsubscribe);
    c.Method("Refresh", &MapStoryObject::Refresh);
    c.Method("SelectState", &MapStoryObject::SelectState);
    c.Method("ConditionsMet", &MapStoryObject::ConditionsMet);
    c.Method("get_CurrentIndex", &MapStoryObject::get_CurrentIndex);
    c.Method("get_FirstApplication", &MapStoryObject::get_FirstApplication);
}
