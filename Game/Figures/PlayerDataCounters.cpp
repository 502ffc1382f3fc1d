// The player data's numbers: the two currencies with their change events, the run tally,
// the battle interface's counter, the statistics by key, the ints kept straight in the
// save data, the item credits, and the versus level and skill rating of the session.

#include <algorithm>
#include <cstdint>
#include <string>

#include "Game/Figures/PlayerData.h"
#include "Game/Figures/PlayerDataLists.h"
#include "Game/Figures/PlayerDataSources.h"
#include "Game/Figures/SaveSystem.h"
#include "Game/Online/OnlineSession.h"
#include "ScriptApi/CoreModule/Debug.h"

namespace Game::Figures
{
using ScriptRuntime::Ref;

namespace
{
// These two codes go out with m_CurrencyChanged and select the balance in the OfType methods and
// CanAfford.
constexpr int32_t kCoinsType = 0;
constexpr int32_t kSecondCurrencyType = 1;

// The balance less the amount, never below 0 (the difference is taken wide).
int32_t Spent(int32_t balance, int32_t amount)
{
    // Spending 50 from 30 gives 0, not -20. A negative amount raises the balance instead: 30 less
    // -50 is 80, capped at INT32_MAX.
    return static_cast<int32_t>(std::clamp<int64_t>(static_cast<int64_t>(balance) - amount, 0, INT32_MAX));
}
} // namespace

// Raised after Coins has changed, so both events carry the new balance, first the coins' own event
// and then the one shared by both currencies.
void PlayerData::RaiseCoinsChanged()
{
    m_CoinsChanged.Invoke(Coins);
    m_CurrencyChanged.Invoke(kCoinsType, Coins);
}

void PlayerData::RaiseSecondCurrencyChanged()
{
    m_SecondCurrencyChanged.Invoke(SecondCurrency);
    m_CurrencyChanged.Invoke(kSecondCurrencyType, SecondCurrency);
}

void PlayerData::AddCurrency(int32_t amount)
{
    Coins += amount;
    RaiseCoinsChanged();
}

void PlayerData::SpendCoins(int32_t amount)
{
    Coins = Spent(Coins, amount);
    RaiseCoinsChanged();
}

void PlayerData::SpendCurrency(int32_t amount)
{
    Coins = Spent(Coins, amount);
    // The save comes before the events, so handlers run with the spending already stored.
    // SpendCoins makes the same deduction without saving.
    Save();
    RaiseCoinsChanged();
}

void PlayerData::AddSecondCurrency(int32_t amount)
{
    SecondCurrency += amount;
    RaiseSecondCurrencyChanged();
}

void PlayerData::SpendSecondCurrency(int32_t amount)
{
    SecondCurrency = Spent(SecondCurrency, amount);
    RaiseSecondCurrencyChanged();
}

// A type other than the two known codes changes no balance and raises no event.
void PlayerData::AddCurrencyOfType(int32_t currencyType, int32_t amount)
{
    if (currencyType == kSecondCurrencyType)
        AddSecondCurrency(amount);
    else if (currencyType == kCoinsType)
        AddCurrency(amount);
}

// Coins go through SpendCoins, not SpendCurrency, so this path does not save.
void PlayerData::SpendCurrencyOfType(int32_t currencyType, int32_t amount)
{
    if (currencyType == kSecondCurrencyType)
        SpendSecondCurrency(amount);
    else if (currencyType == kCoinsType)
        SpendCoins(amount);
}

bool PlayerData::CanAfford(int32_t currencyType, int32_t amount) const
{
    if (currencyType == kCoinsType)
        return Coins >= amount;
    if (currencyType == kSecondCurrencyType)
        return SecondCurrency >= amount;
    // An unknown type is never affordable, even for an amount of 0.
    return false;
}

int32_t PlayerData::SpendRunTally(int32_t amount)
{
    RunTally = Spent(RunTally, amount);
    return RunTally;
}

void PlayerData::IncrementBattleCounter()
{
    ++BattleCounter;
    m_BattleCounterRaised.Invoke(BattleCounter);
}

void PlayerData::DecrementBattleCounter(int32_t amount)
{
    // Stops at 0, and the event goes out even when the counter was already there.
    BattleCounter = Spent(BattleCounter, amount);
    m_BattleCounterLowered.Invoke(BattleCounter);
}

// Keeps one pair per key: an existing key has its pair replaced by a new object at the same index,
// and a new key is appended.
void PlayerData::SetStat(int32_t key, int32_t value)
{
    for (int32_t i = 0; i < Stats->Count(); ++i)
        if ((*Stats.Get())[i]->Key == key)
        {
            (*Stats.Get())[i] = ScriptRuntime::New<StatPair>(key, value);
            return;
        }
    Stats->Add(ScriptRuntime::New<StatPair>(key, value));
}

// Merges into the present statistics: keys absent from the dictionary keep their values, and null
// changes nothing.
void PlayerData::SetStats(const Ref<System::Collections::Generic::Dictionary<int32_t, int32_t>>& stats)
{
    if (stats.Get() == nullptr)
        return;
    for (const auto& entry : stats->Entries())
        SetStat(entry.key, entry.value);
}

int32_t PlayerData::GetStat(int32_t key)
{
    for (const Ref<StatPair>& pair : *Stats.Get())
        if (pair->Key == key)
            return pair->Value;
    // Reading an unknown key also stores it with value 0, which is why this getter is not const
    // and why the key then shows up in GetStatsSnapshot.
    Stats->Add(ScriptRuntime::New<StatPair>(key, 0));
    return (*Stats.Get())[Stats->Count() - 1]->Value;
}

// Builds a new dictionary on each call, so later SetStat calls do not reach a snapshot already
// taken.
Ref<System::Collections::Generic::Dictionary<int32_t, int32_t>> PlayerData::GetStatsSnapshot() const
{
    Ref<System::Collections::Generic::Dictionary<int32_t, int32_t>> snapshot = ScriptRuntime::New<System::Collections::Generic::Dictionary<int32_t, int32_t>>();
    for (const Ref<StatPair>& pair : *Stats.Get())
        snapshot->Set(pair->Key, pair->Value);
    return snapshot;
}

void PlayerData::SetSavedInt(const std::string& key, int32_t value)
{
    SaveSystem::SetInt(key, value);
}

int32_t PlayerData::GetSavedInt(const std::string& key) const
{
    return SaveSystem::GetInt(key);
}

bool PlayerData::HasSavedInt(const std::string& key) const
{
    // The default of -1 marks a missing key, so a stored 0 counts as present while a stored
    // negative value reads as absent.
    return SaveSystem::GetIntOrDefault(key, -1) >= 0;
}

void PlayerData::IncrementSavedInt(const std::string& key)
{
    // Widened before adding 1, so a value at INT32_MAX stays there instead of overflowing.
    SaveSystem::SetInt(key, static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(SaveSystem::GetInt(key)) + 1, INT32_MAX)));
    m_SavedCounterChanged.Invoke();
}

void PlayerData::DecrementSavedInt(const std::string& key)
{
    SaveSystem::SetInt(key, Spent(SaveSystem::GetInt(key), 1));
    m_SavedCounterChanged.Invoke();
}

// Holds each id once. UseItemCredit leaves this list alone, so an item stays acquired after its
// last credit is gone.
void PlayerData::RegisterAcquiredItem(int32_t itemId)
{
    if (!AcquiredItemIds->Contains(itemId))
        AcquiredItemIds->Add(itemId);
}

void PlayerData::ClearNewItems()
{
    // Empties EquippedItemIds from the front with one event per removed id, raised after the
    // removal so handlers see the shortened list. The count is read again each pass, so ids added
    // by a handler are removed too.
    while (EquippedItemIds->Count() > 0)
    {
        EquippedItemIds->RemoveAt(0);
        m_EquippedItemsChanged.Invoke();
    }
}

void PlayerData::AddItemCredit(int32_t itemId)
{
    RegisterAcquiredItem(itemId);
    const int32_t at = PlayerDataLists::IndexOfId(*ItemCredits.Get(), itemId);
    if (at >= 0)
        ++(*ItemCredits.Get())[at]->Count;
    else
        ItemCredits->Add(ScriptRuntime::New<ItemCredit>(itemId, 1));
    m_ItemCreditAdded.Invoke(itemId);
}

void PlayerData::UseItemCredit(int32_t itemId)
{
    const int32_t at = PlayerDataLists::IndexOfId(*ItemCredits.Get(), itemId);
    if (at < 0)
        return;
    // The entry goes with its last credit, which lets HasItemCredit test only that an entry
    // exists.
    if (--(*ItemCredits.Get())[at]->Count <= 0)
        ItemCredits->RemoveAt(at);
    m_ItemCreditUsed.Invoke(at);
}

bool PlayerData::HasItemCredit(int32_t itemId) const
{
    return PlayerDataLists::IndexOfId(*ItemCredits.Get(), itemId) >= 0;
}

void PlayerData::AddMatchXp(int32_t winXp, int32_t bonusXp)
{
    Ref<VersusSettings> versus = PlayerDataSources::Current().Versus();
    Ref<VersusLevelTable> levels = PlayerDataSources::Current().VersusLevels();
    int64_t streakBonus = 0;
    // The streak bonus starts at two wins and grows up to the cap: with 10 per win and a cap of 5,
    // a streak of 1 gives 0, 3 gives 30 and 7 gives 50.
    if (m_Session->WinStreak >= 2 && versus.Get() != nullptr)
        streakBonus = static_cast<int64_t>(versus->StreakXpPerWin) * std::min(versus->StreakCap, m_Session->WinStreak);
    m_Session->TotalBaseXp += winXp;
    m_Session->TotalBonusXp += bonusXp;
    m_Session->TotalStreakXp += static_cast<int32_t>(streakBonus);
    int64_t gained = static_cast<int64_t>(winXp) + bonusXp + streakBonus;
    Ref<VersusLevelRow> row = levels.Get() != nullptr ? levels->GetLevel(m_Session->Level) : nullptr;
    if (row.Get() == nullptr || row->XpToNext <= 0)
    {
        // No row to leave the level by: the experience waits on this level.
        NuvroEngine::Debug::LogError(System::String::New("PlayerData: the versus level table has no usable row for level " + std::to_string(m_Session->Level)));
        m_Session->LevelXp = static_cast<int32_t>(std::clamp<int64_t>(m_Session->LevelXp + std::max<int64_t>(gained, 0), INT32_MIN, INT32_MAX));
        return;
    }
    // Surplus is what remains after filling the current level; below 0 the level is not left.
    // Example: 40 held, 250 gained, levels asking 100, 150 and 200. Surplus is 190, so the first
    // level is left; 190 less 150 is 40, so the second is left too; 40 less 200 ends the loop with
    // 40 on the third.
    int64_t surplus = gained + m_Session->LevelXp - row->XpToNext;
    // Each pass leaves one level; the loop stops at the table's last row and before a row
    // that asks for no experience, keeping the level reached.
    while (surplus >= 0)
    {
        Ref<VersusLevelRow> next = levels->GetLevel(m_Session->Level + 1);
        if (next.Get() == nullptr || next->XpToNext <= 0)
        {
            NuvroEngine::Debug::LogError(System::String::New("PlayerData: the versus level table has no usable row after level " + std::to_string(m_Session->Level)));
            break;
        }
        m_Session->LevelXp = 0;
        ++m_Session->Level;
        // What was left over becomes the gain on the new level, whose LevelXp was just set to 0.
        // If the loop stops here for want of a next row, this amount is still credited below.
        gained = surplus;
        surplus -= next->XpToNext;
    }
    if (gained > 0)
        m_Session->LevelXp = static_cast<int32_t>(std::clamp<int64_t>(m_Session->LevelXp + gained, INT32_MIN, INT32_MAX));
}

void PlayerData::AdjustRating(int32_t delta, bool commit)
{
    Ref<VersusSettings> versus = PlayerDataSources::Current().Versus();
    const int64_t low = versus.Get() != nullptr ? versus->MinRating : 0;
    // The upper bound is lifted to at least MinRating because std::clamp needs its low bound not
    // above its high one. Without settings the range is 0 to INT32_MAX.
    const int64_t high = versus.Get() != nullptr ? std::max(versus->MaxRating, versus->MinRating) : INT32_MAX;
    m_Session->Rating = static_cast<int32_t>(std::clamp<int64_t>(static_cast<int64_t>(m_Session->Rating) + delta, low, high));
    // Without commit, PresentedRating keeps its earlier value while Rating moves on; a later
    // committed call brings them level, even with a delta of 0.
    if (commit)
        m_Session->PresentedRating = m_Session->Rating;
}
} // namespace Game::Figures
