/*
 * Keeps the two-way mapping between names and numbers for tags and layers, and the ordered list of
 * sorting layers. Both readers first reset to the built-in names and then register what the data
 * hold on top, so missing or damaged data still leave a usable set. Registration is first come,
 * first served, which is why the built-ins go in before stored names. A sorting layer is known by
 * its unique ID and sorted by its distance from the default layer, the one with ID 0, so whatever
 * replaces the list must make sure that layer exists and then find its index again.
 */
#include "Runtime/BaseClasses/TagManager/TagManager.h"

#include <cstring>

#include <cstdio>
#include <string>

#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Serialization/CheckedReadTransfer.h"
#include "Runtime/Serialization/StreamTransfer.h"

TypeRecord TagManager::s_Type;

namespace
{
struct BuiltinName
{
    int32_t number;
    const char* name;
};

// Registration order of the built-in tags and layers.
const BuiltinName kBuiltinTags[] = {{0, "Untagged"}, {1, "Respawn"}, {2, "Finish"}, {3, "EditorOnly"}, {5, "MainCamera"}, {7, "GameController"}, {6, "Player"}};
// Numbers 3, 6 and 7 are built-in layers without a name, so LayerToName gives an empty string for
// them.
const BuiltinName kBuiltinLayers[] = {{0, "Default"}, {1, "TransparentFX"}, {2, "Ignore Raycast"}, {4, "Water"}, {5, "UI"}};

// The smallest stream forms: a name is at least its length, an entry adds its ID.
constexpr size_t kMinimumNameBytes = 4;
constexpr size_t kMinimumSortingLayerBytes = 8;
} // namespace

TagManager::TagManager(MemLabelId label, int creationMode) : GlobalGameManager(label, creationMode), m_SortingLayers(kMemDefault)
{
    // The array's strings are built without a label, so each gets the string label before the
    // reset puts text into it.
    for (core::string& name : m_LayerNames)
        name.set_memory_label(kMemString);
    ResetToDefaults();
}

// Everything is emptied before the built-ins are registered; otherwise a second reset would find
// each name taken and log it as a duplicate.
void TagManager::ResetToDefaults()
{
    m_TagsByName.clear();
    m_TagNames.clear();
    m_LayersByName.clear();
    for (core::string& name : m_LayerNames)
        name.clear();
    m_SortingLayers.clear();
    SortingLayerEntry defaultLayer;
    defaultLayer.name = "Default";
    defaultLayer.uniqueID = 0;
    m_SortingLayers.push_back(defaultLayer);
    m_DefaultSortingLayerIndex = 0;
    for (const BuiltinName& tag : kBuiltinTags)
        RegisterTag(tag.number, tag.name);
    for (const BuiltinName& layer : kBuiltinLayers)
        RegisterLayer(layer.number, layer.name);
}

// Fills the two maps independently, and in each the first entry stays. If a stored tag 20000 is
// called "Player", the name still leads to the built-in 6, while 20000 is given the name "Player"
// as well. Repeated empty names are expected from gaps in the user tags, so they are not logged.
void TagManager::RegisterTag(int32_t tag, const core::string& name)
{
    if (!m_TagsByName.emplace(name, tag).second && !name.empty())
        DebugStringToFile(("Default GameObject Tag: " + std::string(name.c_str()) + " already registered").c_str(), __FILE__, __LINE__, kLogModeLog, GetInstanceID());
    if (!m_TagNames.emplace(tag, name).second)
        DebugStringToFile(("Default GameObject Tag for name: " + std::string(name.c_str()) + " already registered").c_str(), __FILE__, __LINE__, kLogModeLog, GetInstanceID());
}

// As with tags, an entry already present wins. The range check must come first, because the number
// indexes the fixed array of 32 names.
void TagManager::RegisterLayer(int layer, const core::string& name)
{
    if (layer < 0 || layer >= kLayerCount)
    {
        ErrorStringObject("Layer index out of bounds", GetInstanceID());
        return;
    }
    if (!m_LayersByName.emplace(name, layer).second && !name.empty())
        DebugStringToFile(("Default GameObject BitMask: " + std::string(name.c_str()) + " already registered").c_str(), __FILE__, __LINE__, kLogModeLog, GetInstanceID());
    if (!m_LayerNames[layer].empty())
        DebugStringToFile(("Default GameObject BitMask for name: " + std::string(name.c_str()) + " already registered").c_str(), __FILE__, __LINE__, kLogModeLog, GetInstanceID());
    else
        m_LayerNames[layer] = name;
}

// Searches the same table that ResetToDefaults registers, so both give the same numbers. The name
// goes to strcmp and must not be null.
int32_t BuiltinTagNumber(const char* name)
{
    for (const BuiltinName& tag : kBuiltinTags)
        if (std::strcmp(tag.name, name) == 0)
            return tag.number;
    return -1;
}

int32_t BuiltinLayerNumber(const char* name)
{
    for (const BuiltinName& layer : kBuiltinLayers)
        if (std::strcmp(layer.name, name) == 0)
            return layer.number;
    return -1;
}

int32_t TagManager::StringToTag(const core::string& name) const
{
    auto found = m_TagsByName.find(name);
    return found != m_TagsByName.end() ? found->second : -1;
}

// An empty result can mean an unknown number or a tag stored with an empty name.
core::string TagManager::TagToString(int32_t tag) const
{
    auto found = m_TagNames.find(tag);
    return found != m_TagNames.end() ? found->second : core::string();
}

int32_t TagManager::NameToLayer(const core::string& name) const
{
    auto found = m_LayersByName.find(name);
    return found != m_LayersByName.end() ? found->second : -1;
}

core::string TagManager::LayerToName(int layer) const
{
    if (layer < 0 || layer >= kLayerCount)
    {
        ErrorStringObject("Layer index out of bounds", GetInstanceID());
        return core::string();
    }
    return m_LayerNames[layer];
}

// Turns a sorting value, which counts from the default layer, into a list position. With Back
// (17), Default (0) and Front (42) the default index is 1, so value -1 gives position 0 and ID 17,
// and value 5 gives position 6, past the end, and falls back to 0, the default layer.
uint32_t TagManager::GetSortingLayerUniqueIDFromValue(int32_t value) const
{
    // The sum is made in 64 bits so that a value near the int32 limits cannot overflow before the
    // range check.
    const int64_t position = int64_t(value) + m_DefaultSortingLayerIndex;
    if (position < 0 || position >= int64_t(m_SortingLayers.size()))
        return 0;
    return m_SortingLayers[size_t(position)].uniqueID;
}

uint32_t TagManager::GetSortingLayerUniqueIDFromName(const core::string& name) const
{
    if (name.empty())
        return 0;
    for (const SortingLayerEntry& entry : m_SortingLayers)
        if (entry.name == name)
            return entry.uniqueID;
    return 0;
}

// The inverse of GetSortingLayerUniqueIDFromValue. An unknown ID gives 0, the same as the default
// layer, so a caller who must tell them apart asks IsValidSortingLayerUniqueID.
int32_t TagManager::GetSortingLayerValueFromUniqueID(uint32_t uniqueID) const
{
    if (uniqueID == 0)
        return 0;
    for (size_t i = 0; i < m_SortingLayers.size(); ++i)
        if (m_SortingLayers[i].uniqueID == uniqueID)
            return int32_t(i) - m_DefaultSortingLayerIndex;
    return 0;
}

bool TagManager::IsValidSortingLayerUniqueID(uint32_t uniqueID) const
{
    // ID 0 stands for the default layer, which the readers and SetSortingLayers guarantee, so no
    // search is needed.
    if (uniqueID == 0)
        return true;
    for (const SortingLayerEntry& entry : m_SortingLayers)
        if (entry.uniqueID == uniqueID)
            return true;
    return false;
}

// Recognises the default layer by ID 0 and not by its name. When one is already there the stored
// index is left alone, so callers that replaced the list run FindDefaultSortingLayer afterwards.
void TagManager::EnsureDefaultSortingLayer()
{
    for (const SortingLayerEntry& entry : m_SortingLayers)
        if (entry.uniqueID == 0)
            return;
    SortingLayerEntry defaultLayer;
    defaultLayer.name = "Default";
    defaultLayer.uniqueID = 0;
    m_SortingLayers.insert(m_SortingLayers.begin(), defaultLayer);
    m_DefaultSortingLayerIndex = 0;
}

// Takes the first entry with ID 0. Without one the old index would stay, possibly outside the new
// list, hence the call to EnsureDefaultSortingLayer before it.
void TagManager::FindDefaultSortingLayer()
{
    for (size_t i = 0; i < m_SortingLayers.size(); ++i)
    {
        if (m_SortingLayers[i].uniqueID == 0)
        {
            m_DefaultSortingLayerIndex = int32_t(i);
            return;
        }
    }
}

void TagManager::SetSortingLayers(const dynamic_array<SortingLayerEntry>& layers)
{
    m_SortingLayers = layers;
    EnsureDefaultSortingLayer();
    FindDefaultSortingLayer();
}

void TagManager::WriteToStream(StreamWriteTransfer& transfer)
{
    GlobalGameManager::WriteToStream(transfer);

    // Every number from the first user tag to the highest one is written, empty names
    // and gaps included: a reader numbers the names by position, so leaving one out
    // would renumber every later tag.
    int32_t lastUserTag = kFirstUserTag - 1;
    // The map is ordered by number, so the last match is the highest user tag. With no user tag
    // the value stays 19999 and the count written below is 0.
    for (const auto& entry : m_TagNames)
        if (entry.first >= kFirstUserTag && entry.first <= kLastUserTag)
            lastUserTag = entry.first;
    // With tags 20000 and 20002 registered this writes 20002 - 20000 + 1 = 3, and the loop writes
    // an empty name for 20001.
    transfer.Write<int32_t>(lastUserTag - kFirstUserTag + 1);
    for (int32_t tag = kFirstUserTag; tag <= lastUserTag; ++tag)
    {
        auto found = m_TagNames.find(tag);
        transfer.WriteString(found != m_TagNames.end() ? std::string(found->second.c_str()) : std::string());
    }
    transfer.Align();

    transfer.Write<int32_t>(kLayerCount);
    for (const core::string& name : m_LayerNames)
        transfer.WriteString(name.c_str());
    transfer.Align();

    transfer.Write<int32_t>(int32_t(m_SortingLayers.size()));
    for (const SortingLayerEntry& entry : m_SortingLayers)
    {
        transfer.WriteString(entry.name.c_str());
        transfer.Write<uint32_t>(entry.uniqueID);
        transfer.Align();
    }
    transfer.Align();
}

void TagManager::ReadFromStream(StreamReadTransfer& transfer)
{
    GlobalGameManager::ReadFromStream(transfer);
    ResetToDefaults();

    int32_t count = 0;
    std::string name;
    // The smallest entry size lets the reader refuse a count that the remaining bytes cannot hold,
    // before anything is read or sized by it.
    if (transfer.ReadCount(count, kMinimumNameBytes))
    {
        for (int32_t i = 0; i < count && i <= kLastUserTag - kFirstUserTag; ++i)
        {
            if (!transfer.ReadString(name))
                break;
            RegisterTag(kFirstUserTag + i, name.c_str());
        }
    }
    transfer.Align();

    if (transfer.ReadCount(count, kMinimumNameBytes))
    {
        // Entries 0-7 never change the built-in layers; entries past 31 are ignored.
        for (int32_t j = 0; j < count; ++j)
        {
            // The name is read even when it will be ignored, because the stream position must move
            // past it to reach the sorting layers.
            if (!transfer.ReadString(name))
                break;
            if (j >= 8 && j < kLayerCount)
                RegisterLayer(j, name.c_str());
        }
    }
    transfer.Align();

    // Entries are gathered apart from the member, so the default layer set by the reset survives
    // when none can be read.
    dynamic_array<SortingLayerEntry> sortingLayers(kMemDefault);
    if (transfer.ReadCount(count, kMinimumSortingLayerBytes))
    {
        for (int32_t i = 0; i < count; ++i)
        {
            SortingLayerEntry entry;
            if (!transfer.ReadString(name))
                break;
            entry.name = name.c_str();
            entry.uniqueID = transfer.Read<uint32_t>();
            transfer.Align();
            // Read returns a value and no status, so the failure flag is checked before the entry
            // is kept; one cut off in its ID is dropped.
            if (transfer.HasFailed())
                break;
            sortingLayers.push_back(entry);
        }
    }
    transfer.Align();
    if (transfer.HasFailed())
        ErrorStringObject("The tag manager's data is truncated or corrupted; the entries read so far are kept.", GetInstanceID());
    if (!sortingLayers.empty())
        m_SortingLayers = sortingLayers;
    // The default layer may be missing or anywhere in the stored list, so it is first ensured and
    // then located.
    EnsureDefaultSortingLayer();
    FindDefaultSortingLayer();
}

TagManager* GetTagManager()
{
    return static_cast<TagManager*>(GetManagerFromContext(kTagManager));
}

void RegisterTagManagerClass()
{
    RegisterObjectClass({&TagManager::s_Type, GlobalGameManager::GetTypeStatic(), "TagManager", "", "Core", 78, sizeof(TagManager),
                         &ProduceObjectOfType<TagManager>});
}

namespace
{
// A "vector" of "string" field; false when the stored data lack it.
bool ReadStringArray(CheckedReadTransfer& transfer, const char* name, dynamic_array<core::string>& names)
{
    if (transfer.BeginField(name, "vector", nullptr, true) == kFieldAbsent)
        return false;
    // The current size goes into BeginArray, and the list is then resized to the count that comes
    // back. If the array does not open, the names stay as the caller passed them.
    int32_t count = static_cast<int32_t>(names.size());
    if (transfer.BeginArray("Array", "Array", count))
    {
        names.resize_initialized(static_cast<size_t>(count), core::string());
        for (core::string& entry : names)
            transfer.TransferString(entry, "data");
        transfer.EndArray();
    }
    transfer.EndField();
    return true;
}
} // namespace

// Reads by field name, so a field the stored data lack leaves the reset state in place. The stored
// version decides which of two layer layouts is looked for; both end in RegisterLayer for numbers
// 8 to 31 only.
void TagManager::ReadWithTypeTree(CheckedReadTransfer& transfer)
{
    GlobalGameManager::ReadWithTypeTree(transfer);
    transfer.SetVersion(2);
    ResetToDefaults();

    dynamic_array<core::string> tags(kMemDefault);
    if (ReadStringArray(transfer, "tags", tags))
    {
        // The bound is inclusive: index 10000 gives tag 30000, the last user tag, and further
        // names are dropped.
        for (size_t i = 0; i < tags.size() && i <= static_cast<size_t>(kLastUserTag - kFirstUserTag); ++i)
            RegisterTag(kFirstUserTag + static_cast<int32_t>(i), tags[i]);
    }

    if (transfer.IsStoredVersion(1))
    {
        for (int i = 0; i < kLayerCount; ++i)
        {
            core::string name = m_LayerNames[i];
            char field[32];
            // Numbers run on across the two spellings: 7 gives "Builtin Layer 7" and 8 gives "User
            // Layer 8".
            std::snprintf(field, sizeof(field), i < 8 ? "Builtin Layer %d" : "User Layer %d", i);
            transfer.TransferString(name, field);
            // Built-in fields are still asked for but not used. A user layer is registered only if
            // its field was really stored, since otherwise the name is just the current one.
            if (i >= 8 && transfer.DidReadLastField())
                RegisterLayer(i, name);
        }
    }
    else
    {
        dynamic_array<core::string> layers(kMemDefault);
        for (const core::string& name : m_LayerNames)
            layers.push_back(name);
        if (ReadStringArray(transfer, "layers", layers))
        {
            // Starts at 8 to leave the built-ins alone, and a shorter list is fine: with 10 names
            // only layers 8 and 9 are registered.
            for (size_t j = 8; j < layers.size() && j < static_cast<size_t>(kLayerCount); ++j)
                RegisterLayer(static_cast<int>(j), layers[j]);
        }
    }

    if (transfer.BeginField("m_SortingLayers", "vector", nullptr, true) != kFieldAbsent)
    {
        // Works on a copy that replaces the member only once the array has opened and been read.
        dynamic_array<SortingLayerEntry> sortingLayers(m_SortingLayers);
        int32_t count = static_cast<int32_t>(sortingLayers.size());
        if (transfer.BeginArray("Array", "Array", count))
        {
            // Entries added here start with an empty name and unique ID 1, so they are not taken
            // for the default layer, whose ID is 0.
            sortingLayers.resize_initialized(static_cast<size_t>(count), SortingLayerEntry());
            for (SortingLayerEntry& entry : sortingLayers)
            {
                // An entry without this field keeps the values it already has and still holds its
                // place, since position decides the sorting value.
                if (transfer.BeginField("data", "SortingLayerEntry", nullptr, true) == kFieldAbsent)
                    continue;
                transfer.TransferString(entry.name, "name");
                transfer.TransferBasic(entry.uniqueID, "uniqueID", "unsigned int");
                transfer.EndField();
            }
            transfer.EndArray();
            m_SortingLayers = sortingLayers;
        }
        transfer.EndField();
    }
    // Runs whether or not a list was stored, so the index always matches the final list.
    EnsureDefaultSortingLayer();
    FindDefaultSortingLayer();
}
