#pragma once
// The player's data as the rest of the game reads it: for now the owned figures, the set
// of unlocked keys (claims and other one-time grants), the currency counter (the tickets
// the map's counter shows) and the change notification raised after every change. The
// one instance is made on first use and then reads the stored counter; writing goes
// through the save system.

#include <cstdint>
#include <string>
#include <vector>

#include "Game/Core/Helpers/TypedLists/ExactTypeLookups.h"
#include "Game/Figures/FigureInstance.h"
#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptDelegate.h"
#include "Platform/ScriptRuntime/ScriptObject.h"

namespace Game::Figures
{
class PlayerData : public ScriptRuntime::Object
{
public:
    using ChangeHandler = ScriptRuntime::Delegate<void()>;
    using FigureList = System::Collections::Generic::List<ScriptRuntime::Ref<FigureInstance>>;

    static constexpr const char* kAlreadyUnlockedText = "PlayerData: key already unlocked: ";
    // The save key of the currency counter.
    static constexpr const char* kCurrencyKey = "Currency";

    // The player data, made on first use; it then reads what the save store holds.
    static ScriptRuntime::Ref<PlayerData> Instance();
    // Puts a given player data in place (null forgets it; the next Instance makes one).
    static void SetInstance(ScriptRuntime::Ref<PlayerData> data);
    // Forgets the instance (the script runtime's restart).
    static void ResetStatics();

    // Reads the stored values (the currency counter; 0 when nothing is stored, a stored
    // value below 0 reads as 0). Neither saves nor notifies.
    void Initialise();

    // The owned figures.
    const ScriptRuntime::Ref<FigureList>& get_CollectionA() const { return m_CollectionA; }
    // True when an owned figure is of the definition (definitions compared by id).
    bool OwnsFigure(const ScriptRuntime::Ref<FigureDefinition>& definition) const;

    // Whether the typed entries hold one of exactly type T.
    template<typename T>
    bool Has() const { return Game::Core::TypedLookups::HasOfType<T>(m_Entries); }

    bool IsUnlocked(const std::string& key) const;
    // Adds the key (a key already there is logged and kept once), then saves and notifies.
    void AddUnlock(const std::string& key);
    const std::vector<std::string>& UnlockedKeys() const { return m_UnlockedKeys; }

    // The owned figures in the order they were acquired.
    ScriptRuntime::Ref<System::Collections::Generic::List<ScriptRuntime::Ref<FigureInstance>>> CollectionB();

    // The currency counter, never below 0.
    int32_t get_Currency() const { return m_Currency; }
    // Adds the amount (a negative amount is taken off as SpendCurrency does), stopping at
    // 0 and at the largest int; then saves and notifies.
    void AddCurrency(int32_t amount);
    // Takes the amount off, never below 0; then saves and notifies.
    void SpendCurrency(int32_t amount);

    void add_Changed(const ChangeHandler& handler) { m_Changed.Add(handler); }
    void remove_Changed(const ChangeHandler& handler) { m_Changed.Remove(handler); }
    void RaiseChanged() { m_Changed.Invoke(); }

    void ctor();

    ScriptRuntime::Ref<FigureList> m_CollectionA;
    // Entries of several kinds the player holds.
    ScriptRuntime::Ref<System::Collections::Generic::List<ScriptRuntime::Ref<ScriptRuntime::Object>>> m_Entries;
    ScriptRuntime::Event<> m_Changed;
    std::vector<std::string> m_UnlockedKeys;
    ScriptRuntime::Ref<System::Collections::Generic::List<ScriptRuntime::Ref<FigureInstance>>> m_CollectionB;
    int32_t m_Currency;

private:
    void StoreCurrency(int64_t value);
};
} // namespace Game::Figures
