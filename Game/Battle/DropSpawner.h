#pragma once
// The battle's drops: a scene service, made on first use, that rolls what a hit throws
// onto the battle's overlay (the bonus, coins, and extras for the side's accessory)
// against its chances, spawns the pickups from the object pool, keeps the live ones and
// tells its listeners after each part of a roll.

#include <cstdint>

#include "Game/Battle/BattleEvent.h"
#include "Game/Battle/BattlePickup.h"
#include "Game/Core/Services/ObjectPool.h"
#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Battle
{
class DropSpawner : public NuvroEngine::NovaBehaviour
{
public:
    using GameObjectRef = ScriptRuntime::Ref<NuvroEngine::GameObject>;
    using PickupList = System::Collections::Generic::List<GameObjectRef>;
    using PickupEvent = BattleEvent<GameObjectRef>;

    static constexpr const char* kObjectName = "DropSpawner";
    static constexpr const char* kBonusPickupPath = "Pickups/BonusPickup";
    static constexpr const char* kCoinPickupPath = "Pickups/CoinPickup";
    // The extra for a side's accessory is the battery pickup.
    static constexpr const char* kExtraPickupPath = "Pickups/BatteryPickup";
    // The script class of the bonus the battle pools at the bonus path (the drop token,
    // whose library lies above this one); with the coins it keeps a battle from counting
    // as cleared.
    static constexpr const char* kBonusTokenClass = "DropToken";
    static constexpr const char* kBonusSeenKey = "BonusPickupSeen";
    static constexpr const char* kNoAccessoryText = "DropSpawner: the side has no accessory, no extra is dropped";
    static constexpr const char* kNoPickupText = "DropSpawner: the pool delivered no pickup for ";
    // Pickups sit on the overlay at this depth.
    static constexpr float kPickupDepth = -175.0f;

    virtual ~DropSpawner() = default;

    // The scene's spawner, made on its own object (and read from the settings) when there
    // is none.
    static ScriptRuntime::Ref<DropSpawner> Instance();
    static ScriptRuntime::Ref<DropSpawner> Existing();
    static void ResetStatics();

    void ctor();
    void Awake();
    void Start();
    void OnDestroy();
    void InitFromSettings();

    // The drop roll of a hit at the point.
    void SpawnDrops(bool allowBonus, float x, float y, float z);
    void SpawnBonus(bool firstSide, float x, float y, float z);
    // The bonus the battle pools at the bonus path: a bonus pickup, set up for the side and
    // the direction, or a drop token, which the token spawner starts and lists.
    void SpawnBonusAt(bool firstSide, int32_t direction, float x, float y);
    // A coin where the roll puts it, shown and tappable but not launched: it does not drift.
    void SpawnCoin(float x, float y, float z);
    void SpawnAccessoryPickup(bool firstSide, float x, float y, float z);
    // A pooled pickup of the path, launched for the side at (x, y) on the overlay; none
    // (logged) when the pool has no such pickup.
    template<typename T>
    ScriptRuntime::Ref<T> SpawnPickup(ScriptRuntime::Ref<System::String> path, bool firstSide, float x, float y)
    {
        ScriptRuntime::Ref<BattlePickup> pickup = SpawnLaunched(std::move(path), firstSide, NuvroEngine::Vector3{x, y, kPickupDepth});
        return pickup != nullptr ? NuvroEngine::AsCast<T>(pickup.Get()) : nullptr;
    }

    void Register(GameObjectRef pickup);
    void Unregister(GameObjectRef pickup);
    // Whether no bonus token or coin is still out.
    bool AllClear() const;

    float BonusChance() const { return m_BonusChance; }
    float CoinChance() const { return m_CoinChance; }
    float ExtraChance() const { return m_ExtraChance; }
    void set_BonusChance(float value);
    void set_CoinChance(float value);
    void set_ExtraChance(float value);
    float CoinChanceBonus() const { return m_CoinChanceBonus; }
    float BonusChanceBonus() const { return m_BonusChanceBonus; }
    float ExtraChanceBonus() const { return m_ExtraChanceBonus; }
    void set_CoinChanceBonus(float value) { m_CoinChanceBonus = value; }
    void set_BonusChanceBonus(float value) { m_BonusChanceBonus = value; }
    void set_ExtraChanceBonus(float value) { m_ExtraChanceBonus = value; }

    void add_ExtrasSpawned(const BattleEvent<>::Handler& handler) { m_ExtrasSpawned.Add(handler); }
    void remove_ExtrasSpawned(const BattleEvent<>::Handler& handler) { m_ExtrasSpawned.Remove(handler); }
    void add_CoinsSpawned(const BattleEvent<>::Handler& handler) { m_CoinsSpawned.Add(handler); }
    void remove_CoinsSpawned(const BattleEvent<>::Handler& handler) { m_CoinsSpawned.Remove(handler); }
    void add_BonusSpawned(const BattleEvent<>::Handler& handler) { m_BonusSpawned.Add(handler); }
    void remove_BonusSpawned(const BattleEvent<>::Handler& handler) { m_BonusSpawned.Remove(handler); }
    void add_PickupRegistered(const PickupEvent::Handler& handler) { m_PickupRegistered.Add(handler); }
    void remove_PickupRegistered(const PickupEvent::Handler& handler) { m_PickupRegistered.Remove(handler); }

    BattleEvent<> m_ExtrasSpawned;
    BattleEvent<> m_CoinsSpawned;
    BattleEvent<> m_BonusSpawned;
    PickupEvent m_PickupRegistered;
    ScriptRuntime::Ref<PickupList> Pickups;
    int32_t MaxCoins;
    int32_t MaxExtras;
    float m_BonusChance;
    float m_CoinChance;
    float m_ExtraChance;
    float m_CoinChanceBonus;
    float m_BonusChanceBonus;
    float m_ExtraChanceBonus;
    int32_t ExtraMisses;

    // The script strings of one of the spawner's own pickup paths and of its warning, made
    // on first use and kept, so that a spawn makes neither.
    struct PathTexts
    {
        ScriptRuntime::Ref<System::String> path;
        ScriptRuntime::Ref<System::String> warning;
    };
    PathTexts m_BonusTexts;
    PathTexts m_CoinTexts;
    PathTexts m_ExtraTexts;
    // The log line of a side without an accessory, made once.
    ScriptRuntime::Ref<System::String> m_NoAccessoryText;

private:
    ScriptRuntime::Ref<BattlePickup> SpawnLaunched(ScriptRuntime::Ref<System::String> path, bool firstSide, NuvroEngine::Vector3 position);
    ScriptRuntime::Ref<BattlePickup> SpawnFromPool(PathTexts& texts, const char* path, NuvroEngine::Vector3 position);
    static ScriptRuntime::Ref<BattlePickup> TakeFromPool(ScriptRuntime::Ref<System::String> path, NuvroEngine::Vector3 position);
};
} // namespace Game::Battle
