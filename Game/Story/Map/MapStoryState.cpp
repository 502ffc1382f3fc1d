/*
 * Builds the default story state and registers it and its condition records with the script
 * runtime. The labelled constructor runs the plain one first, so both start from the same
 * defaults. Each registration block marks its class serializable and ties field names to member
 * pointers; the defaults come from the constructors, not from these blocks. CompareStoryCount
 * keeps no state and touches none of the records: it works on the three integers it is given.
 */
#include "Game/Story/Map/MapStoryState.h"

#include <utility>

#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::Story
{
// The actual count is the left operand: actual 3 against value 2 passes with comparison 1 (3 > 2)
// and fails with 2 (3 < 2). At equality, 0, 3 and 4 pass while 1 and 2 fail.
bool CompareStoryCount(int32_t actual, int32_t comparison, int32_t value)
{
    switch (comparison)
    {
    case 0:
        return actual == value;
    case 1:
        return actual > value;
    case 2:
        return actual < value;
    case 3:
        return actual >= value;
    case 4:
        return actual <= value;
    // Negative codes land here too, and the counts are then ignored: (5, 9, 100) gives true.
    default:
        return true;
    }
}

// Sets just these four fields. The steps, entryKeys and doneKeys lists and the single records
// other than timedEvent are not created here, so a caller that turns on one of those groups has to
// supply its data as well.
void MapStoryState::ctor()
{
    enabled = true;
    owned = ScriptRuntime::New<List<OwnedCondition>>();
    figureCounts = ScriptRuntime::New<List<FigureCountCondition>>();
    // The record's own constructor sets its id to -1, so a new state starts with no timed event
    // chosen instead of with id 0.
    timedEvent = ScriptRuntime::New<TimedEventCondition>();
}

void MapStoryState::ctor(ScriptRuntime::Ref<System::String> stateLabel)
{
    // Without this call a labelled state would miss the enabled flag, the two lists and the timed
    // event record.
    ctor();
    // The parameter is held by value and moved from, so stateLabel must not be read after this
    // line.
    label = std::move(stateLabel);
}
} // namespace Game::Story

// The compiler checks the member pointer but not the quoted name beside it, so a misspelt name
// still builds. When a member is renamed, look at both.
NUVRO_SCRIPT_CLASS(Game::Story::StepCondition, ScriptRuntime::Object, "Game.Story.dll", "Game.Story", "StepCondition")
{
    c.Flags(ScriptRuntime::kClassSerializable);
    c.Field("step", &Game::Story::StepCondition::step);
    c.Field("mustNotBeDone", &Game::Story::StepCondition::mustNotBeDone);
}

NUVRO_SCRIPT_CLASS(Game::Story::OwnedCondition, ScriptRuntime::Object, "Game.Story.dll", "Game.Story", "OwnedCondition")
{
    c.Flags(ScriptRuntime::kClassSerializable);
    c.Field("key", &Game::Story::OwnedCondition::key);
    c.Field("flag", &Game::Story::OwnedCondition::flag);
    c.Field("mode", &Game::Story::OwnedCondition::mode);
    c.Field("minimumDays", &Game::Story::OwnedCondition::minimumDays);
}

NUVRO_SCRIPT_CLASS(Game::Story::EntryKeyCondition, ScriptRuntime::Object, "Game.Story.dll", "Game.Story", "EntryKeyCondition")
{
    c.Flags(ScriptRuntime::kClassSerializable);
    c.Field("entryId", &Game::Story::EntryKeyCondition::entryId);
    c.Field("mustBeAbsent", &Game::Story::EntryKeyCondition::mustBeAbsent);
}

// One record type serves two groups of MapStoryState, itemCount and currency; a change to its
// fields reaches both.
NUVRO_SCRIPT_CLASS(Game::Story::CountComparison, ScriptRuntime::Object, "Game.Story.dll", "Game.Story", "CountComparison")
{
    c.Flags(ScriptRuntime::kClassSerializable);
    c.Field("id", &Game::Story::CountComparison::id);
    c.Field("comparison", &Game::Story::CountComparison::comparison);
    c.Field("value", &Game::Story::CountComparison::value);
}

NUVRO_SCRIPT_CLASS(Game::Story::FlagCondition, ScriptRuntime::Object, "Game.Story.dll", "Game.Story", "FlagCondition")
{
    c.Flags(ScriptRuntime::kClassSerializable);
    c.Field("key", &Game::Story::FlagCondition::key);
    c.Field("mustBeAbsent", &Game::Story::FlagCondition::mustBeAbsent);
}

// The kind decides which of figureId, tag and minimumValue matters. For example, kind 2 with
// minimumValue 10, comparison 3 and count 2 asks for at least two figures of level 10 or higher.
NUVRO_SCRIPT_CLASS(Game::Story::FigureCountCondition, ScriptRuntime::Object, "Game.Story.dll", "Game.Story", "FigureCountCondition")
{
    using Game::Story::FigureCountCondition;
    c.Flags(ScriptRuntime::kClassSerializable);
    c.Field("kind", &FigureCountCondition::kind);
    c.Field("comparison", &FigureCountCondition::comparison);
    c.Field("count", &FigureCountCondition::count);
    c.Field("figureId", &FigureCountCondition::figureId);
    c.Field("minimumValue", &FigureCountCondition::minimumValue);
    c.Field("tag", &FigureCountCondition::tag);
    c.Field("useCollectionA", &FigureCountCondition::useCollectionA);
}

NUVRO_SCRIPT_CLASS(Game::Story::NamedEntryCondition, ScriptRuntime::Object, "Game.Story.dll", "Game.Story", "NamedEntryCondition")
{
    c.Flags(ScriptRuntime::kClassSerializable);
    c.Field("key", &Game::Story::NamedEntryCondition::key);
    c.Field("mustBeAbsent", &Game::Story::NamedEntryCondition::mustBeAbsent);
}

NUVRO_SCRIPT_CLASS(Game::Story::TimedEventCondition, ScriptRuntime::Object, "Game.Story.dll", "Game.Story", "TimedEventCondition")
{
    c.Flags(ScriptRuntime::kClassSerializable);
    c.Field("id", &Game::Story::TimedEventCondition::id);
    c.Field("flag", &Game::Story::TimedEventCondition::flag);
    c.Field("mode", &Game::Story::TimedEventCondition::mode);
}

NUVRO_SCRIPT_CLASS(Game::Story::MapStoryState, ScriptRuntime::Object, "Game.Story.dll", "Game.Story", "MapStoryState")
{
    using Game::Story::MapStoryState;
    c.Flags(ScriptRuntime::kClassSerializable);
    c.Field("enabled", &MapStoryState::enabled);
    c.Field("label", &MapStoryState::label);
    c.Field("useTimeOfDay", &MapStoryState::useTimeOfDay);
    c.Field("timeOfDay", &MapStoryState::timeOfDay);
    c.Field("useUnlock", &MapStoryState::useUnlock);
    c.Field("unlockKey", &MapStoryState::unlockKey);
    c.Field("useSteps", &MapStoryState::useSteps);
    c.Field("steps", &MapStoryState::steps);
    c.Field("useOwned", &MapStoryState::useOwned);
    c.Field("owned", &MapStoryState::owned);
    c.Field("useEntryKeys", &MapStoryState::useEntryKeys);
    c.Field("entryKeys", &MapStoryState::entryKeys);
    c.Field("useItemCount", &MapStoryState::useItemCount);
    c.Field("itemCount", &MapStoryState::itemCount);
    c.Field("useCurrency", &MapStoryState::useCurrency);
    c.Field("currency", &MapStoryState::currency);
    c.Field("useAvatar", &MapStoryState::useAvatar);
    // A mask is a sum of flag values: 5 is 1 + 4 and allows those two avatars.
    c.Field("avatarMask", &MapStoryState::avatarMask);
    c.Field("useDoneKeys", &MapStoryState::useDoneKeys);
    c.Field("doneKeys", &MapStoryState::doneKeys);
    c.Field("useFigureCounts", &MapStoryState::useFigureCounts);
    c.Field("figureCounts", &MapStoryState::figureCounts);
    c.Field("useSavedObject", &MapStoryState::useSavedObject);
    c.Field("savedObject", &MapStoryState::savedObject);
    c.Field("useNamedEntry", &MapStoryState::useNamedEntry);
    c.Field("namedEntry", &MapStoryState::namedEntry);
    c.Field("useTimedEvent", &MapStoryState::useTimedEvent);
    c.Field("timedEvent", &MapStoryState::timedEvent);
}
