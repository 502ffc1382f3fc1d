#pragma once
// A row of currency pickups in the map scene. It remembers in the save data which of them
// were collected (under keys made of the first six characters of its id, which the saved
// keys depend on), gives them back when a new day of the map's clock has begun, and at
// every day or night change shows the row by day only, by night only or always, each
// time with a chance (a failed draw leaves the row as it was).

#include <cstdint>
#include <string>

#include "Game/Collection/CurrencyPickup.h"
#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Collection
{
class PickupSpawner : public NuvroEngine::NovaBehaviour
{
public:
    using PickupList = System::Collections::Generic::List<ScriptRuntime::Ref<CurrencyPickup>>;

    static constexpr const char* kFirstPickupPath = "Prefabs/Map/CoinPickup";
    static constexpr const char* kSecondPickupPath = "Prefabs/Map/GemPickup";
    static constexpr const char* kKeySeparator = "_";
    static constexpr const char* kDayKeySuffix = "_day";
    static constexpr size_t kPrefixLength = 6;
    // The owned record without which the conversation's map shows no pickups.
    static constexpr int32_t kShownAfterRecord = 4;

    void ctor();
    void OnEnable();
    ScriptRuntime::IEnumerator Start();
    void OnDisable();
    void OnDestroy();

    void Refresh();
    void SpawnOrShow();
    void HideAll();
    void ResetForNewDay();
    void MarkCollected(int32_t index);
    bool IsCollected(int32_t index) const;
    std::string SaveKeyPrefix() const;
    std::string CollectedKey(int32_t index) const;
    std::string DayKey() const;

    void OnDayStarted();
    void OnNightStarted();

    ScriptRuntime::Ref<System::String> Id;
    int32_t Number;
    int32_t Kind;
    int32_t Count;
    float Spacing;
    float Chance;
    int32_t Mode;
    bool NoDailyReset;
    bool IsDay;
    ScriptRuntime::Ref<PickupList> Items;
    bool Subscribed;

private:
    void Subscribe();
    void Unsubscribe();
};
} // namespace Game::Collection
