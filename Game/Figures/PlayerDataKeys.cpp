// The player data's single facts: unlocked, marked and tutorial keys, the id list B,
// dated keys, the shop's per-key records, the district map's entries, the conversations
// seen (ints in the save data under the object's name) and the reward queue.

#include <cstdint>
#include <string>

#include "Game/Figures/PlayerData.h"
#include "Game/Figures/PlayerDataLists.h"
#include "Game/Figures/SaveSystem.h"
#include "ScriptApi/CoreModule/Debug.h"

namespace Game::Figures
{
using ScriptRuntime::Ref;
using PlayerDataLists::HoldsText;
using PlayerDataLists::IndexOfText;

// The key is stored and announced only the first time; a repeat at most writes a log line. Callers
// may therefore add a key without checking for it.
void PlayerData::AddUnlock(const std::string& key)
{
    if (HoldsText(*m_UnlockedKeys.Get(), key))
    {
        // The message is made only for a logger that writes it: keys such as the bonus's
        // seen-key are added again on every drop.
        const Ref<NuvroEngine::Logger> logger = NuvroEngine::Debug::logger();
        if (logger->IsLogTypeAllowed(NuvroEngine::LogType::Log))
            logger->Log(NuvroEngine::LogType::Log, System::String::New(std::string(kAlreadyUnlockedText) + key));
        return;
    }
    Ref<System::String> text = System::String::New(key);
    m_UnlockedKeys->Add(text);
    m_KeyUnlocked.Invoke(text);
}

void PlayerData::RemoveUnlock(const std::string& key)
{
    const int32_t at = IndexOfText(*m_UnlockedKeys.Get(), key);
    if (at < 0)
        return;
    // The text is taken out before RemoveAt, because the event still needs it once the list has
    // let it go.
    Ref<System::String> text = (*m_UnlockedKeys.Get())[at];
    m_UnlockedKeys->RemoveAt(at);
    m_KeyLocked.Invoke(text);
}

bool PlayerData::IsUnlocked(const std::string& key) const
{
    return HoldsText(*m_UnlockedKeys.Get(), key);
}

// The texts are copied into a new vector, so changes to it do not reach the stored keys, nor do
// later unlocks show up in it.
std::vector<std::string> PlayerData::UnlockedKeyTexts() const
{
    std::vector<std::string> keys;
    for (const Ref<System::String>& key : *m_UnlockedKeys.Get())
        keys.push_back(System::String::Utf8Of(key));
    return keys;
}

// An empty key is ignored, and the event is raised only when the key is new.
void PlayerData::MarkKey(const std::string& key)
{
    if (key.empty() || HoldsText(*MarkedKeys.Get(), key))
        return;
    Ref<System::String> text = System::String::New(key);
    MarkedKeys->Add(text);
    m_KeyMarked.Invoke(text);
}

bool PlayerData::IsKeyMarked(const std::string& key) const
{
    return HoldsText(*MarkedKeys.Get(), key);
}

void PlayerData::AddTutorialKey(const std::string& key)
{
    if (!HoldsText(*TutorialKeys.Get(), key))
        TutorialKeys->Add(System::String::New(key));
}

bool PlayerData::HasTutorialKey(const std::string& key) const
{
    return HoldsText(*TutorialKeys.Get(), key);
}

void PlayerData::AddIdB(int32_t id)
{
    if (!IdListB->Contains(id))
        IdListB->Add(id);
}

bool PlayerData::HasIdB(int32_t id) const
{
    return IdListB->Contains(id);
}

// The first day is kept: a key that is already there is neither dated again nor saved again. Only
// a new key leads to a save.
void PlayerData::AddDatedKey(const std::string& key)
{
    if (HasDatedKey(key))
        return;
    Ref<DatedKey> dated = ScriptRuntime::New<DatedKey>();
    dated->Key = System::String::New(key);
    dated->Day = DayIndex;
    DatedKeys->Add(dated);
    Save();
}

bool PlayerData::HasDatedKey(const std::string& key) const
{
    return FindDatedKey(key).Get() != nullptr;
}

bool PlayerData::HasDatedKeyFor(const Ref<Game::Tower::TowerEntry>& entry) const
{
    // An entry without a key counts as not dated, which also guards the text conversion below.
    if (entry.Get() == nullptr || entry->Key.Get() == nullptr)
        return false;
    return HasDatedKey(entry->Key->ToUtf8());
}

// Returns the first record whose text equals the key; null records and records without a key are
// passed over.
Ref<DatedKey> PlayerData::FindDatedKey(const std::string& key) const
{
    for (const Ref<DatedKey>& dated : *DatedKeys.Get())
        if (dated.Get() != nullptr && dated->Key.Get() != nullptr && dated->Key->ToUtf8() == key)
            return dated;
    return nullptr;
}

// The first value for a key creates its record and dates it. Later values join the same record and
// leave that day as it was. Nothing is saved here, unlike in AddDatedKey.
void PlayerData::AddShopRecordValue(const std::string& key, const std::string& value)
{
    Ref<ShopRecord> record = FindShopRecord(key);
    if (record.Get() == nullptr)
    {
        record = ScriptRuntime::New<ShopRecord>();
        record->Key = System::String::New(key);
        record->Day = DayIndex;
        ShopRecords->Add(record);
    }
    // A record may have no value list yet, so it is made on demand, for new and found records
    // alike.
    if (record->Values.Get() == nullptr)
        record->Values = ScriptRuntime::New<ShopRecord::StringList>();
    if (!HoldsText(*record->Values.Get(), value))
        record->Values->Add(System::String::New(value));
}

Ref<ShopRecord> PlayerData::FindShopRecord(const std::string& key) const
{
    for (const Ref<ShopRecord>& record : *ShopRecords.Get())
        if (record.Get() != nullptr && record->Key.Get() != nullptr && record->Key->ToUtf8() == key)
            return record;
    return nullptr;
}

bool PlayerData::HasShopRecordValue(const std::string& key, const std::string& value) const
{
    // A missing record, a record without a list and a list without the value all give false.
    Ref<ShopRecord> record = FindShopRecord(key);
    return record.Get() != nullptr && record->Values.Get() != nullptr && HoldsText(*record->Values.Get(), value);
}

void PlayerData::AddDistrictEntry(int32_t id)
{
    if (FindDistrictEntry(id).Get() == nullptr)
    {
        Ref<DistrictEntry> entry = ScriptRuntime::New<DistrictEntry>();
        entry->Id = id;
        DistrictEntries->Add(entry);
    }
    // Raised on each call, also when the entry was already there, so handlers must cope with the
    // same id more than once.
    m_DistrictEntryAdded.Invoke(id);
}

void PlayerData::MarkDistrictEntry(int32_t id)
{
    for (const Ref<DistrictEntry>& entry : *DistrictEntries.Get())
        if (entry->Id == id)
            entry->Marked = true;
    // Raised whether or not an entry has the id.
    m_DistrictEntryMarked.Invoke(id);
}

Ref<DistrictEntry> PlayerData::FindDistrictEntry(int32_t id) const
{
    const int32_t at = IndexOfDistrictEntry(id);
    // A position of -1 becomes null, which AddDistrictEntry reads as not there yet.
    return at >= 0 ? (*DistrictEntries.Get())[at] : nullptr;
}

int32_t PlayerData::IndexOfDistrictEntry(int32_t id) const
{
    return PlayerDataLists::IndexOfId(*DistrictEntries.Get(), id);
}

int32_t PlayerData::CountUnmarkedDistrictEntries() const
{
    int32_t count = 0;
    for (const Ref<DistrictEntry>& entry : *DistrictEntries.Get())
        if (!entry->Marked)
            ++count;
    return count;
}

// The object's name is the save key, so objects that share a name also share the seen flag.
void PlayerData::MarkConversationSeen(const Ref<NuvroEngine::Object>& object)
{
    const std::string key = object->name()->ToUtf8();
    if (SaveSystem::GetIntOrDefault(key, 0) != 0)
        return;
    // Written before the notification, so anything that asks during OnConversationSeen already
    // finds the conversation seen.
    SaveSystem::SetInt(key, 1);
    OnConversationSeen(object);
}

bool PlayerData::WasConversationSeen(const Ref<NuvroEngine::Object>& object) const
{
    return SaveSystem::GetIntOrDefault(object->name()->ToUtf8(), 0) == 1;
}

// The queue gets a copy, so its entry and the caller's reward are separate objects.
void PlayerData::QueueReward(const Ref<PendingReward>& reward)
{
    if (reward.Get() != nullptr)
        RewardQueue->Add(reward->Copy());
}

// Passes the rewards on one by one, which keeps their order and leaves out null ones.
void PlayerData::QueueRewards(const Ref<List<Ref<PendingReward>>>& rewards)
{
    if (rewards.Get() == nullptr)
        return;
    for (const Ref<PendingReward>& reward : *rewards.Get())
        QueueReward(reward);
}
} // namespace Game::Figures
