#pragma once
// The one in-memory model of the player's progress: the owned figures with the team (at
// most 6) and the battle team (at most 3, from the team), currencies and counters, items,
// missions, keys and dated records, and the versus profile. Every change that other code
// must see raises one of 31 events, synchronously and after the change; changing and
// saving are separate steps: Save builds a PlayerSaveRecord and stores it through the
// save system, which writes the save file. The instance is made on first use, kept, and
// only then initialised from the prepared profile, the stored record or the defaults.
//
// The other names the game gives the lists: get_CollectionA is the team, CollectionB the
// owned figures. Beside the model stands the map's ticket counter (get_Currency), kept in
// the save data under its own key with the change notification Changed.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Game/Core/Helpers/TypedLists/ExactTypeLookups.h"
#include "Game/Figures/FigureInstance.h"
#include "Game/Figures/PendingReward.h"
#include "Game/Figures/PlayerRecords.h"
#include "Game/Figures/PlayerSaveRecord.h"
#include "Game/Figures/PresetProfile.h"
#include "Game/Items/ItemDefinition.h"
#include "Game/Missions/MissionRecords.h"
#include "Game/Tower/TowerEntry.h"
#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptDelegate.h"
#include "Platform/ScriptRuntime/ScriptInterlockedEvent.h"
#include "Platform/ScriptRuntime/ScriptObject.h"
#include "ScriptApi/CoreModule/EngineObjects.h"

namespace Game::Online
{
class MatchSession;
}

namespace Game::Figures
{
// An item stack of the inventory: the item and how many.
class ItemStack : public ScriptRuntime::Object
{
public:
    void ctor() { Count = 1; }
    void ctor(ScriptRuntime::Ref<Game::Items::ItemDefinition> item, int32_t count)
    {
        Item = std::move(item);
        Count = count;
    }
    // The item of the record's id (from the item catalog) with the record's count.
    void ctor(ScriptRuntime::Ref<ItemRecord> record);
    ScriptRuntime::Ref<ItemRecord> ToRecord() const;

    ScriptRuntime::Ref<Game::Items::ItemDefinition> Item;
    int32_t Count;
};

// The event fields, in slot order: name and argument types.
#define NUVRO_PLAYER_DATA_EVENTS(X)                                   \
    X(FigureAdded, ScriptRuntime::Ref<FigureInstance>)                \
    X(FigureRemoved, ScriptRuntime::Ref<FigureInstance>)              \
    X(CollectionChanged)                                              \
    X(TeamChanged)                                                    \
    X(BattleTeamChanged)                                              \
    X(EquippedItemsChanged)                                           \
    X(FigureDiscovered, int32_t)                                      \
    X(CoinsChanged, int32_t)                                          \
    X(SecondCurrencyChanged, int32_t)                                 \
    X(CurrencyChanged, int32_t, int32_t)                              \
    X(BattleCounterRaised, int32_t)                                   \
    X(BattleCounterLowered, int32_t)                                  \
    X(MissionStarted, int32_t, bool)                                  \
    X(MissionUpdated, int32_t)                                        \
    X(MissionReady, int32_t)                                          \
    X(MissionCompleted, int32_t)                                      \
    X(MissionAcknowledged, int32_t)                                   \
    X(TrackedMissionChanged, int32_t)                                 \
    X(DailyMissionCompleted, int32_t)                                 \
    X(DailyMissionCounted, int32_t)                                   \
    X(InventoryChanged)                                               \
    X(SavedCounterChanged)                                            \
    X(KeyUnlocked, ScriptRuntime::Ref<System::String>)                \
    X(KeyLocked, ScriptRuntime::Ref<System::String>)                  \
    X(KeyMarked, ScriptRuntime::Ref<System::String>)                  \
    X(ConversationSeen, ScriptRuntime::Ref<NuvroEngine::Object>)      \
    X(ItemCreditAdded, int32_t)                                       \
    X(ItemCreditUsed, int32_t)                                        \
    X(DistrictEntryAdded, int32_t)                                    \
    X(DistrictEntryMarked, int32_t)                                   \
    X(DataReset)

class PlayerData : public ScriptRuntime::Object
{
public:
    template<typename T>
    using List = System::Collections::Generic::List<T>;
    using FigureList = List<ScriptRuntime::Ref<FigureInstance>>;
    using IntList = List<int32_t>;
    using StringList = List<ScriptRuntime::Ref<System::String>>;
    using StringRef = ScriptRuntime::Ref<System::String>;
    using ChangeHandler = ScriptRuntime::Delegate<void()>;

    static constexpr const char* kDefaultName = "Player";
    static constexpr const char* kAlreadyUnlockedText = "PlayerData: key already unlocked: ";
    // The save key of the map's ticket counter.
    static constexpr const char* kCurrencyKey = "Currency";
    static constexpr int32_t kTeamLimit = 6;
    static constexpr int32_t kBattleTeamLimit = 3;
    static constexpr int32_t kEquippedLimit = 6;
    // Unlocked keys the player data sets itself.
    static constexpr const char* kFigureLevel5Key = "FigureLevel5";
    static constexpr const char* kFigureLevel10Key = "FigureLevel10";
    static constexpr const char* kFullTeamKey = "FullTeam";
    static constexpr const char* kFigure80Key = "Figure80";
    static constexpr const char* kFigure81Key = "Figure81";
    // Achievements the discoveries advance, and the tag of a set's figures.
    static constexpr const char* kCollectionCompleteAchievement = "CollectionComplete";
    static constexpr const char* kCollectionCountAchievement = "CollectionCount";
    static constexpr const char* kSetCompleteAchievement = "SetComplete";
    static constexpr const char* kMissionCollectionAchievement = "MissionCollection";
    static constexpr const char* kSetTag = "Set";
    // The saved ints of the tutorial stages the load repairs.
    static constexpr const char* kTutorialStage20Key = "TutorialStage20";
    static constexpr const char* kTutorialStage21Key = "TutorialStage21";
    // The kind of an online battle that costs rating when the app closes during it.
    static constexpr int32_t kLeftBattleKind = 3;

    // Lifecycle.
    // The player data, made on first use, kept, and only then initialised.
    static ScriptRuntime::Ref<PlayerData> Instance();
    static ScriptRuntime::Ref<PlayerData> get_Instance() { return Instance(); }
    // Initialises the instance again after the save data was read or replaced.
    static bool Reload();
    // Puts a given player data in place (null forgets it; the next Instance makes one).
    static void SetInstance(ScriptRuntime::Ref<PlayerData> data);
    // Whether the player data has been made.
    static bool HasInstance();
    // Forgets the instance (the script runtime's restart).
    static void ResetStatics();

    void ctor();
    ~PlayerData() override;
    // Fills the data from the prepared profile, the stored record, or leaves the defaults;
    // false only when a stored record exists but does not decode (the data is then as it
    // was and nothing is saved).
    bool Initialise();
    void ResetToDefaults();
    void Save();
    bool get_SaveEnabled() const { return SaveEnabled; }
    bool IsLoading() const { return Loading; }
    static constexpr const char* kSaveWhileLoadingText = "still loading: nothing is saved";
    void set_SaveEnabled(bool value) { SaveEnabled = value; }
    virtual void OnConversationSeen(ScriptRuntime::Ref<NuvroEngine::Object> object);
    void IntroDone() {}
    // The record Save stores: the data as the save record carries it.
    ScriptRuntime::Ref<PlayerSaveRecord> MakeSaveRecord();
    // Fills the data from a stored record, with the repairs a load makes.
    void LoadFromRecord(const ScriptRuntime::Ref<PlayerSaveRecord>& record);

    // Read accessors: the fields themselves.
    const StringRef& get_Name() const { return Name; }
    const ScriptRuntime::Ref<FigureList>& get_Figures() const { return Figures; }
    const ScriptRuntime::Ref<FigureList>& get_Team() const { return Team; }
    const ScriptRuntime::Ref<FigureList>& get_BattleTeam() const { return BattleTeam; }
    // The team the player fights with: the battle team.
    const ScriptRuntime::Ref<FigureList>& get_CurrentTeam() const { return BattleTeam; }
    const ScriptRuntime::Ref<IntList>& get_LoadoutItemIds() const { return LoadoutItemIds; }
    const ScriptRuntime::Ref<IntList>& get_EquippedItemIds() const { return EquippedItemIds; }
    const ScriptRuntime::Ref<IntList>& get_DiscoveredFigureIds() const { return DiscoveredFigureIds; }
    const ScriptRuntime::Ref<StringList>& get_MarkedKeys() const { return MarkedKeys; }
    const ScriptRuntime::Ref<StringList>& get_UnlockedKeys() const { return m_UnlockedKeys; }
    const ScriptRuntime::Ref<IntList>& get_AcquiredItemIds() const { return AcquiredItemIds; }
    // The items as the loadout hub and the versus screen mark them: the owned ones are the
    // ids available for equipping, the new ones those equipped since the marks were last
    // cleared; clearing takes each one out with its own change event.
    const ScriptRuntime::Ref<IntList>& get_OwnedItems() const { return LoadoutItemIds; }
    const ScriptRuntime::Ref<IntList>& get_NewItems() const { return EquippedItemIds; }
    void ClearNewItems();
    const ScriptRuntime::Ref<List<ScriptRuntime::Ref<ItemCredit>>>& get_ItemCredits() const { return ItemCredits; }
    const ScriptRuntime::Ref<List<ScriptRuntime::Ref<PendingReward>>>& get_RewardQueue() const { return RewardQueue; }
    const ScriptRuntime::Ref<List<ScriptRuntime::Ref<ItemStack>>>& get_Inventory() const { return Inventory; }
    const ScriptRuntime::Ref<List<ScriptRuntime::Ref<DistrictEntry>>>& get_DistrictEntries() const { return DistrictEntries; }
    const ScriptRuntime::Ref<List<ScriptRuntime::Ref<Game::Missions::MissionEntry>>>& get_ActiveMissions() const { return ActiveMissions; }
    const ScriptRuntime::Ref<List<ScriptRuntime::Ref<Game::Missions::CompletedMission>>>& get_CompletedMissions() const { return CompletedMissions; }
    const ScriptRuntime::Ref<List<ScriptRuntime::Ref<DatedKey>>>& get_DatedKeys() const { return DatedKeys; }
    const ScriptRuntime::Ref<Game::Missions::DailyMission>& get_CurrentDailyMission() const { return CurrentDailyMission; }
    const ScriptRuntime::Ref<Game::Missions::DailyMission>& get_LastDailyMission() const { return LastDailyMission; }
    const ScriptRuntime::Ref<PlayerTallies>& get_Tallies() const { return Tallies; }
    int32_t get_Coins() const { return Coins; }
    int32_t get_SecondCurrency() const { return SecondCurrency; }
    int32_t get_RunTally() const { return RunTally; }
    int32_t get_DayIndex() const { return DayIndex; }
    void set_DayIndex(int32_t value) { DayIndex = value; }
    int32_t get_TimeOfDay() const { return TimeOfDay; }
    void set_TimeOfDay(int32_t value) { TimeOfDay = value; }
    int32_t get_BattleCounter() const { return BattleCounter; }
    // The player's online session: made with the player data, kept across loads (its
    // subscribers stay), saved as a MatchSessionRecord, and the online layer's current one
    // while this player data is the instance (unless other code installed a session).
    Online::MatchSession* get_Session() const { return m_Session.get(); }

    // Figures and teams.
    void AddFigure(const ScriptRuntime::Ref<FigureDefinition>& definition);
    void AddFigureAtLevel(const ScriptRuntime::Ref<FigureDefinition>& definition, int32_t level);
    void AddFigureFromRecord(const ScriptRuntime::Ref<FigureSaveData>& record);
    void RemoveFigure(const ScriptRuntime::Ref<FigureInstance>& figure);
    void ReleaseFigure(const ScriptRuntime::Ref<FigureInstance>& figure);
    void ReleaseLowestOfDefinition(int32_t definitionId);
    void AddToTeam(const ScriptRuntime::Ref<FigureInstance>& figure);
    void RemoveFromTeam(const ScriptRuntime::Ref<FigureInstance>& figure);
    void AddToBattleTeam(const ScriptRuntime::Ref<FigureInstance>& figure);
    void RemoveFromBattleTeam(const ScriptRuntime::Ref<FigureInstance>& figure);
    bool IsInTeam(const ScriptRuntime::Ref<FigureInstance>& figure) const;
    bool IsInBattleTeam(const ScriptRuntime::Ref<FigureInstance>& figure) const;
    bool IsSerialInTeam(int32_t serial) const;
    bool IsSerialInBattleTeam(int32_t serial) const;
    bool IsTeamFull() const { return Team->Count() > kTeamLimit - 1; }
    // Skins: the one a figure wears (0, the default look, for none or an unknown serial),
    // its choice (-1 or 0 the default look), the unlocking of one for a figure, and the
    // inventory's skin items (of the skin's id), one of which an unlock uses up.
    int32_t GetSelectedSkin(int32_t serial) const;
    void SelectSkin(const ScriptRuntime::Ref<FigureInstance>& figure, int32_t skinId);
    void UnlockSkin(const ScriptRuntime::Ref<FigureInstance>& figure, int32_t skinId);
    bool HasSkinItem(int32_t skinId) const { return CountItems(skinId) > 0; }
    void ConsumeSkinItem(int32_t skinId);
    // The paints the player has come across; a special paint stays hidden until then.
    bool IsPaintDiscovered(int32_t paintId) const { return DiscoveredPaintIds->Contains(paintId); }
    void MarkPaintDiscovered(int32_t paintId)
    {
        if (!DiscoveredPaintIds->Contains(paintId))
            DiscoveredPaintIds->Add(paintId);
    }
    bool IsTeamUndefeated() const;
    void HealTeam();
    int32_t GetTeamMaxLevel() const;
    int32_t GetTeamAverageLevel() const;
    bool HasFigure(int32_t definitionId) const;
    ScriptRuntime::Ref<FigureInstance> FindFigureBySerial(int32_t serial) const;
    int32_t GetEquippedItemBySerial(int32_t serial) const;
    bool HasFigureOfLevel(int32_t level) const;
    bool HasFigureOfLevelOtherThan(int32_t level, int32_t value) const;
    bool HasFlaggedFigureOfLevel(int32_t level) const;
    int32_t CountUnplacedFigures() const;
    void RegisterDiscovery(int32_t definitionId);
    bool IsDiscovered(int32_t definitionId) const;
    bool IsDefinitionDiscovered(const ScriptRuntime::Ref<FigureDefinition>& definition) const;
    // Whether the player has collected (discovered) the figure.
    bool HasCollected(const ScriptRuntime::Ref<FigureDefinition>& definition) const { return IsDefinitionDiscovered(definition); }
    void ForgetDiscovery(int32_t definitionId);
    // Each awards its achievement when the collection is whole: every listed figure of a
    // set discovered, and every mission of the list (one at least) owned.
    void CheckFigureCollection();
    void CheckMissionCollection();

    // Currencies, counters, statistics and saved ints.
    void AddCurrency(int32_t amount);
    void AddCoinsQuietly(int32_t amount) { Coins += amount; }
    void SpendCoins(int32_t amount);
    // Spends coins (never below 0), saves, then announces the new balance.
    void SpendCurrency(int32_t amount);
    void AddSecondCurrency(int32_t amount);
    void AddSecondCurrencyQuietly(int32_t amount) { SecondCurrency += amount; }
    void SpendSecondCurrency(int32_t amount);
    void AddCurrencyOfType(int32_t currencyType, int32_t amount);
    void SpendCurrencyOfType(int32_t currencyType, int32_t amount);
    bool CanAfford(int32_t currencyType, int32_t amount) const;
    void RaiseCoinsChanged();
    void RaiseSecondCurrencyChanged();
    void AddRunTally(int32_t amount) { RunTally += amount; }
    int32_t SpendRunTally(int32_t amount);
    void IncrementBattleCounter();
    void DecrementBattleCounter(int32_t amount);
    void SetStat(int32_t key, int32_t value);
    void SetStats(const ScriptRuntime::Ref<System::Collections::Generic::Dictionary<int32_t, int32_t>>& stats);
    int32_t GetStat(int32_t key);
    ScriptRuntime::Ref<System::Collections::Generic::Dictionary<int32_t, int32_t>> GetStatsSnapshot() const;
    const ScriptRuntime::Ref<List<ScriptRuntime::Ref<StatPair>>>& get_Stats() const { return Stats; }
    void SetSavedInt(const std::string& key, int32_t value);
    int32_t GetSavedInt(const std::string& key) const;
    int32_t ReadSavedInt(const std::string& key) const { return GetSavedInt(key); }
    bool HasSavedInt(const std::string& key) const;
    void ClearSavedInt(const std::string& key) { SetSavedInt(key, -1); }
    void IncrementSavedInt(const std::string& key);
    void DecrementSavedInt(const std::string& key);

    // Inventory: stacks of up to an item's StackMode items (1: a stack per unit). None of
    // these saves; the caller saves when its change is complete.
    static constexpr const char* kFirstKindItemKey = "FirstKindItem";
    static constexpr const char* kLoadoutKey = "Loadout";
    static constexpr const char* kNoStackOfItemError = "PlayerData: no stack holds the item ";
    static constexpr const char* kTooFewItemsError = "PlayerData: too few items to remove of item ";
    static constexpr const char* kBadStackModeError = "PlayerData: stack mode below 1 read as 1 for item ";
    void AddItem(const ScriptRuntime::Ref<Game::Items::ItemDefinition>& item, int32_t count);
    void AddOneItem(const ScriptRuntime::Ref<Game::Items::ItemDefinition>& item) { AddItem(item, 1); }
    void AddItemById(int32_t itemId, int32_t count);
    void RemoveItem(const ScriptRuntime::Ref<Game::Items::ItemDefinition>& item, int32_t count);
    void RemoveOneItem(const ScriptRuntime::Ref<Game::Items::ItemDefinition>& item) { RemoveItem(item, 1); }
    void RemoveItemById(int32_t itemId, int32_t count);
    int32_t CountItem(int32_t itemId) const { return CountItems(itemId); }
    // New lists of the stacks of figure items, loadout items and batteries.
    ScriptRuntime::Ref<List<ScriptRuntime::Ref<ItemStack>>> GetItemStacksOfKindA() const;
    ScriptRuntime::Ref<List<ScriptRuntime::Ref<ItemStack>>> GetItemStacksOfKindB() const;
    ScriptRuntime::Ref<List<ScriptRuntime::Ref<ItemStack>>> GetItemStacksOfKindC() const;

    // Items of single figures.
    void GrantItemToFigure(const ScriptRuntime::Ref<FigureInstance>& figure, int32_t itemId);
    bool FigureHasItem(const ScriptRuntime::Ref<FigureInstance>& figure, int32_t itemId) const;
    void ApplyItemToFigure(const ScriptRuntime::Ref<FigureInstance>& figure, int32_t itemId);

    // Loadout items: ids available for equipping, of which at most six are equipped.
    void AddLoadoutItem(int32_t itemId);
    void RemoveLoadoutItem(int32_t itemId);
    bool HasLoadoutItem(int32_t itemId) const;
    void EquipItem(int32_t itemId);
    void UnequipItem(int32_t itemId);
    void UnequipAllItems();
    bool IsItemEquipped(int32_t itemId) const;

    // Item credits.
    bool HasAcquiredItem(int32_t itemId) const { return AcquiredItemIds->Contains(itemId); }
    void RegisterAcquiredItem(int32_t itemId);
    void AddItemCredit(int32_t itemId);
    void UseItemCredit(int32_t itemId);
    bool HasItemCredit(int32_t itemId) const;

    // Versus level and skill rating.
    void AddMatchXp(int32_t winXp, int32_t bonusXp);
    void AdjustRating(int32_t delta, bool commit);

    // Keys, marks and small records.
    void AddUnlock(const std::string& key);
    void RemoveUnlock(const std::string& key);
    bool IsUnlocked(const std::string& key) const;
    // The unlocked keys as texts (a copy).
    std::vector<std::string> UnlockedKeyTexts() const;
    std::vector<std::string> UnlockedKeys() const { return UnlockedKeyTexts(); }
    void MarkKey(const std::string& key);
    bool IsKeyMarked(const std::string& key) const;
    // The opponents the player has beaten are marked keys (the map's characters read them
    // so): a victory adds the opponent's key once, never an empty one, and raises KeyMarked.
    void AddDefeatedOpponent(const std::string& key) { MarkKey(key); }
    void ClearMarkedKeys() { MarkedKeys->Clear(); }
    void AddTutorialKey(const std::string& key);
    bool HasTutorialKey(const std::string& key) const;
    int32_t CountTutorialKeys() const { return TutorialKeys->Count(); }
    // The map's known landmarks are keys of the same saved list: added when missing,
    // without saving.
    bool HasLandmark(const std::string& key) const { return HasTutorialKey(key); }
    void AddLandmark(const std::string& key) { AddTutorialKey(key); }
    int32_t get_LandmarkCount() const { return CountTutorialKeys(); }
    void AddIdB(int32_t id);
    bool HasIdB(int32_t id) const;
    int32_t CountIdB() const { return IdListB->Count(); }
    // Dated keys by the key of an entry (a tower screen entry's key).
    void AddDatedKey(const std::string& key);
    bool HasDatedKey(const std::string& key) const;
    // Whether a dated key has the tower-screen entry's key; none for a missing entry.
    bool HasDatedKeyFor(const ScriptRuntime::Ref<Game::Tower::TowerEntry>& entry) const;
    ScriptRuntime::Ref<DatedKey> FindDatedKey(const std::string& key) const;
    void AddShopRecordValue(const std::string& key, const std::string& value);
    ScriptRuntime::Ref<ShopRecord> FindShopRecord(const std::string& key) const;
    bool HasShopRecordValue(const std::string& key, const std::string& value) const;
    void ClearShopRecords() { ShopRecords->Clear(); }
    void AddDistrictEntry(int32_t id);
    void MarkDistrictEntry(int32_t id);
    ScriptRuntime::Ref<DistrictEntry> FindDistrictEntry(int32_t id) const;
    int32_t IndexOfDistrictEntry(int32_t id) const;
    int32_t CountUnmarkedDistrictEntries() const;
    void MarkConversationSeen(const ScriptRuntime::Ref<NuvroEngine::Object>& object);
    bool WasConversationSeen(const ScriptRuntime::Ref<NuvroEngine::Object>& object) const;
    void QueueReward(const ScriptRuntime::Ref<PendingReward>& reward);
    void QueueRewards(const ScriptRuntime::Ref<List<ScriptRuntime::Ref<PendingReward>>>& rewards);

    // Missions: the active entries, the completions, the tracked mission, the daily
    // missions and the map's timed events. The operations that start or complete a
    // mission save; the others only change memory.
    static constexpr const char* kMissionStartedText = "PlayerData: mission started: ";
    static constexpr const char* kMissionCompletedNowText = "PlayerData: mission completed at once: ";
    static constexpr const char* kMissionRemovedText = "PlayerData: mission removed: ";
    static constexpr const char* kDailyCompletedText = "PlayerData: daily mission completed: ";
    static constexpr const char* kDayHeldByEventText = "PlayerData: the day is held by timed event ";
    static constexpr const char* kDayNotAdvancedText = "PlayerData: the time of day stays";
    static constexpr const char* kCategoryCompleteAchievement = "CategoryComplete";
    // Starts the mission unless it is active or completed, and saves; the first active
    // mission is tracked.
    enum class MissionStart
    {
        Ordinary,
        Daily,
    };
    void StartMission(int32_t missionId, MissionStart kind);
    // The same start of an ordinary mission for the story's sequences, which save only
    // with the last of several starts.
    void StartMission(int32_t missionId, bool save);
    void StartMissionAnnounced(int32_t missionId);
    void CompleteMissionNow(int32_t missionId, bool save);
    void CompleteEntry(int32_t missionId, bool close);
    void RemoveEntry(int32_t missionId);
    void NotifyEntryUpdated(int32_t missionId);
    void AcknowledgeEntry(int32_t missionId);
    void ToggleTrackedMission(int32_t missionId);
    // Makes the mission of the id the tracked one, as the toggle does, unless it is
    // tracked already (the only active mission is tracked whatever its id); nothing when
    // several missions are active and none has the id.
    void TrackMission(int32_t missionId);
    void TrackNextMission(int32_t avoidId);
    bool HasActiveMission(int32_t missionId) const { return HasRecord(missionId); }
    ScriptRuntime::Ref<Game::Missions::MissionEntry> FindEntryOfType(int32_t type) const { return FindEntryOfMissionType(type); }
    ScriptRuntime::Ref<List<ScriptRuntime::Ref<Game::Missions::MissionEntry>>> GetEntriesOfType(int32_t type) const;
    bool HasUnmetMissionOfType(int32_t type) const;
    ScriptRuntime::Ref<Game::Missions::MissionEntry> GetTrackedEntry() const;
    ScriptRuntime::Ref<Game::Missions::CompletedMission> FindCompletedMission(int32_t missionId) const { return FindOwned(missionId); }
    bool IsMissionCompleted(int32_t missionId) const { return HasOwned(missionId); }
    void ForgetCompletedMission(int32_t missionId);
    void CompleteDailyMission(const ScriptRuntime::Ref<Game::Missions::DailyMission>& daily);
    void SetCurrentDailyMission(const ScriptRuntime::Ref<Game::Missions::DailyMission>& daily);
    // Reports the category achievement when every kind-1 mission is completed.
    void CheckCategoryComplete();
    // The event's record, made at the first call; later calls return it unchanged.
    ScriptRuntime::Ref<Game::Missions::TimedEventRecord> StartTimedEvent(int32_t eventId);
    void FinishTimedEvent(int32_t eventId);
    bool IsTimedEventFinished(int32_t eventId) const;
    // The day advance: TimeOfDay moves on by the steps unless a due timed event's window
    // holds the target.
    void AdvanceTimeOfDay(int32_t steps);
    // What the map's story states read of the player's progress: finished missions
    // (owned, with the day they were finished), missions under way (recorded, with their
    // progress entries), item counts, done keys, named entries and finished timed events.
    bool HasOwned(int32_t missionId) const { return FindOwned(missionId).Get() != nullptr; }
    ScriptRuntime::Ref<Game::Missions::CompletedMission> FindOwned(int32_t missionId) const;
    bool HasRecord(int32_t missionId) const { return FindEntry(missionId).Get() != nullptr; }
    ScriptRuntime::Ref<Game::Missions::MissionEntry> FindEntry(int32_t missionId) const;
    // The active missions' entries whose mission has the type, in order.
    ScriptRuntime::Ref<Game::Missions::MissionEntry> FindEntryOfMissionType(int32_t type) const;
    // The player's record of the timed event, or none.
    ScriptRuntime::Ref<Game::Missions::TimedEventRecord> FindTimedEvent(int32_t eventId) const;
    std::vector<ScriptRuntime::Ref<Game::Missions::MissionEntry>> EntriesOfMissionType(int32_t type) const;
    int32_t CountItems(int32_t itemId) const;
    bool HasCollectedKey(const std::string& key) const { return IsKeyMarked(key); }
    bool HasNamedEntry(const std::string& name) const { return HasDatedKey(name); }
    bool IsTimedEventDone(int32_t eventId) const;
    // The progress entry of the mission, made (with the progress value) and added when
    // missing.
    ScriptRuntime::Ref<Game::Missions::MissionEntry> GetOrCreateEntry(int32_t missionId, int32_t progress);
    // With `complete` claims the mission first (as CompleteEntry with its update) and
    // announces it ready; then the first entry of the mission not yet met is marked met and
    // announced ready, tracking moving on from it when it was tracked. Saves.
    static constexpr const char* kMissionMetText = "PlayerData: mission objectives met: ";
    void SetEntryCompleted(int32_t missionId, bool complete);
    bool AnyFigureValueAtLeast(int32_t value) const;
    // Whether an owned figure of at least the value has its toggle flag set.
    bool HasFlaggedFigureWithValueA(int32_t value) const;
    // Whether some stack's item accepts the item; stacks are asked in order.
    bool HasItemMatching(const ScriptRuntime::Ref<Game::Items::ItemDefinition>& item) const;
    // Whether the inventory holds an item of the item class.
    template<typename T>
    bool HasItemOfType() const
    {
        for (int32_t i = 0; Inventory.Get() != nullptr && i < Inventory->Count(); ++i)
            if ((*Inventory)[i].Get() != nullptr && dynamic_cast<const T*>((*Inventory)[i]->Item.Get()) != nullptr)
                return true;
        return false;
    }
    bool HasMoreThanFiveFigures() const { return Figures.Get() != nullptr && Figures->Count() > 5; }

    // The names earlier code reads.
    // The team.
    const ScriptRuntime::Ref<FigureList>& get_CollectionA() const { return Team; }
    // The owned figures.
    ScriptRuntime::Ref<FigureList> CollectionB() { return Figures; }
    // True when an owned (or team) figure is of the definition (compared by id).
    bool OwnsFigure(const ScriptRuntime::Ref<FigureDefinition>& definition) const;
    // Whether the typed entries hold one of exactly type T.
    template<typename T>
    bool Has() const { return Game::Core::TypedLookups::HasOfType<T>(m_Entries); }
    // The map's ticket counter, never below 0: adding (a negative amount takes off) and
    // spending stop at 0 and at the largest int, store it and raise Changed.
    int32_t get_Currency() const { return m_Currency; }
    void AddTickets(int32_t amount);
    void SpendTickets(int32_t amount);
    void add_Changed(const ChangeHandler& handler) { m_Changed.Add(handler); }
    void remove_Changed(const ChangeHandler& handler) { m_Changed.Remove(handler); }
    void RaiseChanged() { m_Changed.Invoke(); }

#define NUVRO_PLAYER_DATA_EVENT_ACCESSORS(Name, ...)                                                                  \
    using Name##Handler = typename ScriptRuntime::InterlockedEvent<__VA_ARGS__>::Handler;                             \
    void add_##Name(const Name##Handler& handler) { m_##Name.Add(handler); }                                          \
    void remove_##Name(const Name##Handler& handler) { m_##Name.Remove(handler); }
    NUVRO_PLAYER_DATA_EVENTS(NUVRO_PLAYER_DATA_EVENT_ACCESSORS)
#undef NUVRO_PLAYER_DATA_EVENT_ACCESSORS

#define NUVRO_PLAYER_DATA_EVENT_FIELD(Name, ...) ScriptRuntime::InterlockedEvent<__VA_ARGS__> m_##Name;
    NUVRO_PLAYER_DATA_EVENTS(NUVRO_PLAYER_DATA_EVENT_FIELD)
#undef NUVRO_PLAYER_DATA_EVENT_FIELD

    StringRef Name;
    int32_t NextFigureSerial;
    ScriptRuntime::Ref<FigureList> Figures;
    // Saved figures that could not be rebuilt (their definition, level or upgrades are
    // unknown): kept as they were and written back with the next save.
    ScriptRuntime::Ref<System::Collections::Generic::List<ScriptRuntime::Ref<FigureSaveData>>> UnbuiltFigureRecords;
    ScriptRuntime::Ref<FigureList> Team;
    ScriptRuntime::Ref<FigureList> BattleTeam;
    ScriptRuntime::Ref<IntList> LoadoutItemIds;
    ScriptRuntime::Ref<IntList> EquippedItemIds;
    ScriptRuntime::Ref<IntList> DiscoveredFigureIds;
    ScriptRuntime::Ref<IntList> DiscoveredPaintIds;
    ScriptRuntime::Ref<StringList> MarkedKeys;
    ScriptRuntime::Ref<StringList> m_UnlockedKeys;
    ScriptRuntime::Ref<IntList> AcquiredItemIds;
    ScriptRuntime::Ref<List<ScriptRuntime::Ref<PendingReward>>> RewardQueue;
    ScriptRuntime::Ref<List<ScriptRuntime::Ref<ItemCredit>>> ItemCredits;
    ScriptRuntime::Ref<List<ScriptRuntime::Ref<ItemStack>>> Inventory;
    ScriptRuntime::Ref<List<ScriptRuntime::Ref<DistrictEntry>>> DistrictEntries;
    ScriptRuntime::Ref<List<ScriptRuntime::Ref<Game::Missions::MissionEntry>>> ActiveMissions;
    ScriptRuntime::Ref<List<ScriptRuntime::Ref<Game::Missions::TimedEventRecord>>> TimedEvents;
    ScriptRuntime::Ref<IntList> IdListA;
    ScriptRuntime::Ref<List<ScriptRuntime::Ref<Game::Missions::CompletedMission>>> CompletedMissions;
    ScriptRuntime::Ref<List<ScriptRuntime::Ref<DatedKey>>> DatedKeys;
    ScriptRuntime::Ref<Game::Missions::DailyMission> CurrentDailyMission;
    // What today's daily mission seeks on the map; none when it seeks nothing there.
    ScriptRuntime::Ref<Game::Missions::DailyTarget> CurrentDailyTarget;
    ScriptRuntime::Ref<Game::Missions::DailyMission> LastDailyMission;
    ScriptRuntime::Ref<StringList> TutorialKeys;
    ScriptRuntime::Ref<IntList> IdListB;
    ScriptRuntime::Ref<List<ScriptRuntime::Ref<ShopRecord>>> ShopRecords;
    ScriptRuntime::Ref<PlayerTallies> Tallies;
    int32_t Coins;
    int32_t RunTally;
    int32_t DayIndex;
    int32_t TimeOfDay;
    ScriptRuntime::Ref<List<ScriptRuntime::Ref<StatPair>>> Stats;
    int32_t SecondCurrency;
    int32_t BattleCounter;
    bool PresetLoaded;
    bool SaveEnabled;
    // Set while a stored record is read in: what the load starts (the story's missions) is
    // saved with the next save, never a half-read record.
    bool Loading = false;

    // Entries of several kinds the player holds.
    ScriptRuntime::Ref<List<ScriptRuntime::Ref<ScriptRuntime::Object>>> m_Entries;
    ScriptRuntime::Event<> m_Changed;
    int32_t m_Currency;

private:
    // A new active entry of the mission with its progress slots and, for type 13, the
    // met prerequisites credited (their number in credited).
    ScriptRuntime::Ref<Game::Missions::MissionEntry> MakeMissionEntry(int32_t missionId, bool daily, bool stamp, int32_t& credited);
    void StartMissionWith(int32_t missionId, bool daily, bool announced, bool save);
    void OnFigureAdded(const ScriptRuntime::Ref<FigureInstance>& figure);
    void AppendFigure(const ScriptRuntime::Ref<FigureInstance>& figure);
    void EmptyLists(bool withStatsAndLoadout);
    void LoadFromPreset(const ScriptRuntime::Ref<PresetProfile>& preset);
    void RepairSession();
    // Makes next's session the online layer's current one in place of previous's (either
    // may be null), unless another session is installed.
    static void InstallSession(const PlayerData* previous, PlayerData* next);
    std::unique_ptr<Online::MatchSession> m_Session;
    void StoreTickets(int64_t value);
};

// The figure a saved record describes (FigureInstance::LoadFrom), or none when it cannot be
// rebuilt.
ScriptRuntime::Ref<FigureInstance> FigureFromRecord(const ScriptRuntime::Ref<FigureSaveData>& record);
// The saved form of an owned figure.
ScriptRuntime::Ref<FigureSaveData> RecordOfFigure(const FigureInstance& figure);
} // namespace Game::Figures
