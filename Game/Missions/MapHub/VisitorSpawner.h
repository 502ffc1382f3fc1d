#pragma once
// Characters visiting fixed spots of the district map by the player's mission progress, the
// missions finished, the days passed and the half of the day. A spawner owns its spots;
// for each slot of each spot it picks at most one appearance of the slot's character from
// the character catalogue (first the priority appearances in list order, then the others
// shuffled), creates the character's object or moves the one already standing elsewhere,
// configures it and records it in the scene's visitor registry. A character stands in one
// place at a time, except the character of id 5, unless a planned visitor's replace key
// yields its place. Mission starts, completions and claims and the day's halves clear the
// spawner's visitors (Refresh); Spawn places them again.

#include <cstdint>
#include <vector>

#include "Game/Map/MapSceneParts.h"
#include "Game/Missions/Model/MissionDefinition.h"
#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptCoroutine.h"
#include "ScriptApi/CoreModule/EngineObjects.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Missions
{
// What an appearance asks of the player before it shows, and the references it hands the
// visitor's interaction.
class VisitorTrigger : public ScriptRuntime::Object
{
public:
    void ctor();

    int32_t requiredFinishedId;
    int32_t requiredEntryId;
    int32_t excludedFinishedId;
    int32_t finishedDelayDays;
    int32_t keyedDelayDays;
    bool priority;
    // A keyed record under this object's key (with its day) is the condition; the gate is
    // set only together with it.
    ScriptRuntime::Ref<ProgressTarget> keyObject;
    ScriptRuntime::Ref<NuvroEngine::Object> gateObject;
    bool passFlag;
    ScriptRuntime::Ref<NuvroEngine::Object> objectA;
    ScriptRuntime::Ref<NuvroEngine::Object> objectB;
};

class VisitorAppearance : public ScriptRuntime::Object
{
public:
    static constexpr int32_t kAnyTime = 0;
    static constexpr int32_t kFirstHalf = 1;
    static constexpr int32_t kSecondHalf = 2;

    void ctor();

    int32_t slotKey;
    ScriptRuntime::Ref<System::String> appearanceKey;
    bool passObjectA;
    bool disabled;
    bool passObjectB;
    ScriptRuntime::Ref<System::String> replaceKey;
    int32_t dayHalf;
    ScriptRuntime::Ref<VisitorTrigger> trigger;
};

class CharacterEntry : public ScriptRuntime::Object
{
public:
    using AppearanceList = System::Collections::Generic::List<ScriptRuntime::Ref<VisitorAppearance>>;

    void ctor();

    int32_t characterId;
    ScriptRuntime::Ref<AppearanceList> appearances;
    int32_t entryId;
    ScriptRuntime::Ref<System::String> objectName;
};

class CharacterCatalog : public NuvroEngine::ScriptableObject
{
public:
    using EntryList = System::Collections::Generic::List<ScriptRuntime::Ref<CharacterEntry>>;

    void ctor();
    // The first entry of the id, or none.
    ScriptRuntime::Ref<CharacterEntry> FindByEntryId(int32_t entryId) const;

    ScriptRuntime::Ref<EntryList> entries;
};

// The component of a visitor's object: the slot's value, the character, the interaction
// of its appearance and the appearance's key.
class VisitorCharacter : public NuvroEngine::NovaBehaviour
{
public:
    using TriggerList = System::Collections::Generic::List<ScriptRuntime::Ref<VisitorTrigger>>;

    void ctor();

    int32_t slotValue;
    int32_t characterId;
    ScriptRuntime::Ref<TriggerList> triggers;
    ScriptRuntime::Ref<System::String> appearanceKey;
    ScriptRuntime::Ref<CharacterEntry> characterEntry;
};

class VisitorSlot : public ScriptRuntime::Object
{
public:
    void ctor() {}

    int32_t entryId;
    int32_t slotKey;
    ScriptRuntime::Ref<NuvroEngine::Object> objectA;
    ScriptRuntime::Ref<NuvroEngine::Object> objectB;
    int32_t slotValue;
};

class VisitorSpot : public NuvroEngine::NovaBehaviour
{
public:
    using SlotList = System::Collections::Generic::List<ScriptRuntime::Ref<VisitorSlot>>;

    void ctor();

    ScriptRuntime::Ref<SlotList> slots;
    ScriptRuntime::Ref<Game::Map::MapNodeBase> node;
};

class VisitorSpawner;

class VisitorRegistryEntry : public ScriptRuntime::Object
{
public:
    void ctor() { kept = true; }

    ScriptRuntime::Ref<NuvroEngine::GameObject> visitorObject;
    ScriptRuntime::Ref<CharacterEntry> character;
    ScriptRuntime::Ref<Game::Map::MapNodeBase> node;
    bool kept;
    bool removed;
    ScriptRuntime::Ref<VisitorSpawner> owner;
    // The visitor's component, kept so that a spawn need not look it up again.
    ScriptRuntime::Ref<VisitorCharacter> component;
};

// The scene's visitors of every spawner, on the map's scene context.
class VisitorRegistry : public NuvroEngine::NovaBehaviour
{
public:
    using EntryList = System::Collections::Generic::List<ScriptRuntime::Ref<VisitorRegistryEntry>>;

    void ctor();
    // The registry on the map's scene context, made there on first use; none without one.
    static ScriptRuntime::Ref<VisitorRegistry> OfContext();

    ScriptRuntime::Ref<EntryList> entries;
};

class VisitorSpawner : public NuvroEngine::NovaBehaviour
{
public:
    using ObjectList = System::Collections::Generic::List<ScriptRuntime::Ref<NuvroEngine::GameObject>>;
    using SpotList = System::Collections::Generic::List<ScriptRuntime::Ref<VisitorSpot>>;
    using CharacterList = System::Collections::Generic::List<ScriptRuntime::Ref<CharacterEntry>>;

    // The character that may stand in several places at once.
    static constexpr int32_t kEverywhereCharacter = 5;
    static constexpr const char* kSpawnerMarker = "[Inverted]";
    static constexpr const char* kChildMarker = "[Keep]";
    static constexpr const char* kPreviousDaySuffix = ".PreviousDay";
    static constexpr const char* kCatalogPath = "Map/VisitorCatalog";
    static constexpr const char* kNoContextLog = "VisitorSpawner: no map scene context; no visitors placed";

    struct SpawnRecord
    {
        ScriptRuntime::Ref<CharacterEntry> character;
        NuvroEngine::Vector3 position;
        ScriptRuntime::Ref<VisitorAppearance> appearance;
        ScriptRuntime::Ref<VisitorSlot> slot;
        ScriptRuntime::Ref<Game::Map::MapNodeBase> node;
    };

    void ctor();
    ScriptRuntime::IEnumerator Start() { return StartUp(); }
    void OnDestroy() { Unsubscribe(); }

    ScriptRuntime::IEnumerator StartUp();
    void Unsubscribe();
    void Spawn();
    void Refresh();
    void RemoveVisitors(bool removeAll);
    ScriptRuntime::Ref<VisitorRegistryEntry> FindVisitor(const ScriptRuntime::Ref<CharacterEntry>& character) const;
    static bool MayPick(const ScriptRuntime::Ref<CharacterEntry>& character, const ScriptRuntime::Ref<VisitorAppearance>& appearance,
                        const std::vector<ScriptRuntime::Ref<CharacterEntry>>& chosen, std::vector<SpawnRecord>& plan);

    void OnMissionStarted(int32_t id, bool announced) { (void)id, (void)announced, Refresh(); }
    void OnMissionCompleted(int32_t id) { (void)id, Refresh(); }
    void OnMissionClaimed(int32_t id) { (void)id, Refresh(); }
    void OnDayHalfChanged();

    ScriptRuntime::Ref<ObjectList> hiddenChildren;
    ScriptRuntime::Ref<SpotList> spots;
    bool firstHalf;
    ScriptRuntime::Ref<NuvroEngine::Transform> visitorParent;
    bool inverted;
    ScriptRuntime::Ref<VisitorRegistry> registry;
    ScriptRuntime::Ref<CharacterCatalog> catalog;

private:
    bool FitsDayHalf(const VisitorAppearance& appearance) const;
    ScriptRuntime::Ref<VisitorAppearance> Choose(const ScriptRuntime::Ref<CharacterEntry>& entry, const VisitorSlot& slot, int32_t day,
                                                 std::vector<ScriptRuntime::Ref<CharacterEntry>>& chosen, std::vector<SpawnRecord>& plan);
    void Configure(const ScriptRuntime::Ref<NuvroEngine::GameObject>& visitor, const ScriptRuntime::Ref<VisitorCharacter>& character, const SpawnRecord& record);
    void Listen(bool listen);

    bool m_Listening = false;
    std::vector<ScriptRuntime::Ref<CharacterEntry>> m_Chosen;
    std::vector<SpawnRecord> m_Plan;

public:
    // The hub listened to, so that the same one is left.
    ScriptRuntime::Ref<NuvroEngine::Object> m_ListenedHub;
};
} // namespace Game::Missions
