#pragma once
// One story state of a map object: an enabled flag, a label for the scene's authors and
// the conditions on the player's progress that must all hold for the state to apply.
// Every condition group is a use flag followed by its data; a group whose flag is off is
// not checked. The kinds of map objects derive their own state records from this one.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "ScriptApi/CoreModule/EngineObjects.h"

namespace Game::Story
{
// How a count is compared with a value: 0 equal, 1 greater, 2 less, 3 greater or equal,
// 4 less or equal; any other value lets the comparison pass.
bool CompareStoryCount(int32_t actual, int32_t comparison, int32_t value);

class StepCondition : public ScriptRuntime::Object
{
public:
    void ctor() {}

    // A conversation step of the guide.
    int32_t step;
    bool mustNotBeDone;
};

// A mission the player finished (owned) or has under way (recorded).
class OwnedCondition : public ScriptRuntime::Object
{
public:
    void ctor() {}

    int32_t key;
    bool flag;
    // 0, 1 or 2; the table in MapStoryObject::OwnedHolds.
    int32_t mode;
    int32_t minimumDays;
};

class EntryKeyCondition : public ScriptRuntime::Object
{
public:
    void ctor() {}

    int32_t entryId;
    bool mustBeAbsent;
};

class CountComparison : public ScriptRuntime::Object
{
public:
    void ctor() {}

    // The item id, or for a currency 0 for the first and any other value for the second.
    int32_t id;
    int32_t comparison;
    int32_t value;
};

class FlagCondition : public ScriptRuntime::Object
{
public:
    void ctor() {}

    ScriptRuntime::Ref<System::String> key;
    bool mustBeAbsent;
};

// How many of the player's figures match: kind 0 by definition id, 1 by tag, 2 by level
// at least the minimum, any other kind by the unlocked ability count at least the minimum.
class FigureCountCondition : public ScriptRuntime::Object
{
public:
    void ctor() {}

    int32_t kind;
    int32_t comparison;
    int32_t count;
    int32_t figureId;
    int32_t minimumValue;
    ScriptRuntime::Ref<System::String> tag;
    // The team when set, else every owned figure.
    bool useCollectionA;
};

class NamedEntryCondition : public ScriptRuntime::Object
{
public:
    void ctor() {}

    ScriptRuntime::Ref<System::String> key;
    bool mustBeAbsent;
};

class TimedEventCondition : public ScriptRuntime::Object
{
public:
    void ctor() { id = -1; }

    // -1 when not set.
    int32_t id;
    bool flag;
    int32_t mode;
};

class MapStoryState : public ScriptRuntime::Object
{
public:
    template<typename T>
    using List = System::Collections::Generic::List<ScriptRuntime::Ref<T>>;

    void ctor();
    void ctor(ScriptRuntime::Ref<System::String> stateLabel);

    bool enabled;
    ScriptRuntime::Ref<System::String> label;
    bool useTimeOfDay;
    // 1 only by day, 2 only by night, any other value always.
    int32_t timeOfDay;
    bool useUnlock;
    ScriptRuntime::Ref<System::String> unlockKey;
    bool useSteps;
    ScriptRuntime::Ref<List<StepCondition>> steps;
    bool useOwned;
    ScriptRuntime::Ref<List<OwnedCondition>> owned;
    bool useEntryKeys;
    ScriptRuntime::Ref<List<EntryKeyCondition>> entryKeys;
    bool useItemCount;
    ScriptRuntime::Ref<CountComparison> itemCount;
    bool useCurrency;
    ScriptRuntime::Ref<CountComparison> currency;
    bool useAvatar;
    // Avatar flag values (1, 2, 4, 8, 16) the state allows; 0 or -1 for any.
    int32_t avatarMask;
    bool useDoneKeys;
    ScriptRuntime::Ref<List<FlagCondition>> doneKeys;
    bool useFigureCounts;
    ScriptRuntime::Ref<List<FigureCountCondition>> figureCounts;
    bool useSavedObject;
    // Only its name is read: the saved int under it must not be 0.
    ScriptRuntime::Ref<NuvroEngine::Object> savedObject;
    bool useNamedEntry;
    ScriptRuntime::Ref<NamedEntryCondition> namedEntry;
    bool useTimedEvent;
    ScriptRuntime::Ref<TimedEventCondition> timedEvent;
};
} // namespace Game::Story
