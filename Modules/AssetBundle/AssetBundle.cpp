/*
 * Streams an asset bundle's table of contents and answers lookups from it. A transfer handles the
 * current fields, or the shorter version 1 form, and ends in CompleteTransfer, which settles the
 * path flags and then rebuilds four maps derived from m_Container. The lookups answer from the
 * container and those maps, and AppendPreloadSlice turns an entry into instance IDs. The derived
 * maps hold copies, so they do not see a direct change to the container until RebuildLookups runs.
 */
#include "Modules/AssetBundle/AssetBundle.h"

#include <algorithm>
#include <string>

#include "Modules/AssetBundle/AssetBundleManifest.h"
#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/File/PathNameUtility.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Serialization/FieldTransfer.h"
#include "Runtime/Utilities/StringUtilities.h"
#include "Runtime/Utilities/Word.h"

// The address of this record is the type's identity: GetTypeStatic hands it out and registration
// passes it on.
TypeRecord AssetBundle::s_Type;

namespace
{
// Hide and do not save: bundles are never written back or shown.
constexpr uint32_t kAssetBundleHideFlags = 61;

template<typename Fields>
void TransferAssetInfo(Fields& fields, const char* name, AssetInfo& info)
{
    fields.Record(name, "AssetInfo", &info, [&] {
        fields.Basic("preloadIndex", info.preloadIndex);
        fields.Basic("preloadSize", info.preloadSize);
        fields.Reference("asset", info.asset);
    });
}

template<typename Fields>
void TransferSharedString(Fields& fields, const char* name, SharedConstString& value)
{
    // The transfer works on a copy of the text; only a read assigns it back, so a write leaves the
    // shared string as it was.
    core::string text(value.c_str());
    fields.String(name, text);
    if constexpr (Fields::kReading)
        value.Assign(text.c_str(), kMemString);
}
} // namespace

AssetBundle::AssetBundle(MemLabelId label, int creationMode)
    : NamedObject(label, creationMode), m_Dependencies(kMemManager), m_PreloadTable(kMemManager)
{
    SetHideFlags(kAssetBundleHideFlags);
}

// Version 1 has bare references where later versions have an AssetInfo. Its entries therefore get
// the slice 0+0, which AppendPreloadSlice accepts and which adds nothing.
template<typename Fields>
void AssetBundle::TransferVersionOne(Fields& fields)
{
    fields.Map("m_Container", m_Container, [&](std::pair<core::string, AssetInfo>& entry) {
        fields.Record("data", "pair", &entry, [&] {
            fields.String("first", entry.first);
            entry.second = AssetInfo();
            fields.Reference("second", entry.second.asset);
        });
    });
    // The local keeps the reference while the reset below clears any preload slice left in
    // m_MainAsset.
    PPtr<Object> mainAsset = m_MainAsset.asset;
    fields.Reference("m_MainAsset", mainAsset);
    m_MainAsset = AssetInfo();
    m_MainAsset.asset = mainAsset;
}

template<typename Fields>
void AssetBundle::TransferFields(Fields& fields)
{
    fields.Version(3);
    if constexpr (Fields::kReading)
    {
        // Values for records without these fields: a version 2 record ends with compatibility 0,
        // not the constructor's 1, and a version 1 record with 7, all three path flags.
        m_RuntimeCompatibility = 0;
        m_PathFlags = 7;
    }
    if constexpr (Fields::kChecked)
    {
        if (fields.GetTransfer().IsStoredVersionAtMost(1))
        {
            TransferVersionOne(fields);
            CompleteTransfer();
            return;
        }
    }
    fields.Array("m_PreloadTable", m_PreloadTable, [&](PPtr<Object>& object) { fields.Reference("data", object); });
    fields.Align();
    fields.Map("m_Container", m_Container, [&](std::pair<core::string, AssetInfo>& entry) {
        fields.Record("data", "pair", &entry, [&] {
            fields.String("first", entry.first);
            TransferAssetInfo(fields, "second", entry.second);
        });
    });
    TransferAssetInfo(fields, "m_MainAsset", m_MainAsset);
    bool readCompatibility = true;
    if constexpr (Fields::kChecked)
        readCompatibility = !fields.GetTransfer().IsStoredVersionAtMost(2);
    if (readCompatibility)
        fields.Basic("m_RuntimeCompatibility", m_RuntimeCompatibility);
    TransferSharedString(fields, "m_AssetBundleName", m_AssetBundleName);
    fields.Array("m_Dependencies", m_Dependencies, [&](SharedConstString& name) { TransferSharedString(fields, "data", name); });
    fields.Align();
    fields.Basic("m_IsStreamedSceneAssetBundle", m_IsStreamedSceneAssetBundle);
    fields.Align();
    // Stored as an int: a read takes any non-zero value as true, so a stored 2 would be written
    // later as 1.
    int32_t explicitDataLayout = m_ExplicitDataLayout ? 1 : 0;
    fields.Basic("m_ExplicitDataLayout", explicitDataLayout);
    m_ExplicitDataLayout = explicitDataLayout != 0;
    fields.Basic("m_PathFlags", m_PathFlags);
    fields.Map("m_SceneHashes", m_SceneHashes, [&](std::pair<core::string, core::string>& entry) {
        fields.Record("data", "pair", &entry, [&] {
            fields.String("first", entry.first);
            fields.String("second", entry.second);
        });
    });
    CompleteTransfer();
}

NUVRO_DEFINE_FIELD_TRANSFERS(AssetBundle)

void AssetBundle::CompleteTransfer()
{
    // With an index bit set, flags 1 become 5. Flags 0 become 4, unless m_ExplicitDataLayout is
    // set, when they stay 0.
    if ((m_PathFlags & (kIndexByName | kIndexByFileName)) != 0 || !m_ExplicitDataLayout)
        m_PathFlags |= kLowerCaseLookup;
    RebuildLookups();
}

void AssetBundle::RebuildLookups()
{
    // Clearing ends the life of pointers that FindPreloadInfo, or FindAssets through an index,
    // handed out earlier.
    m_NameIndex.clear();
    m_FileNameIndex.clear();
    m_PreloadLookup.clear();
    m_TypeLookup.clear();
    for (const auto& entry : m_Container)
    {
        const int32_t instanceID = entry.second.asset.GetInstanceID();
        const core::string fileName = GetLastPathNameComponent(entry.first);
        // For "assets/ui/icon.png" the name index gets "icon" and the file-name index "icon.png".
        // Both are multimaps, so assets in different folders may share a key.
        if (m_PathFlags & kIndexByName)
            m_NameIndex.emplace(DeletePathNameExtension(fileName), entry.second);
        if (m_PathFlags & kIndexByFileName)
            m_FileNameIndex.emplace(fileName, entry.second);
        // emplace keeps an entry already there, so of several paths to one asset the first in byte
        // order supplies the slice.
        m_PreloadLookup.emplace(instanceID, entry.second);
        // Only loaded assets tell their type here: the persistent manager offers no
        // type query for objects it has not read.
        if (const Object* asset = Object::IDToPointer(instanceID))
            m_TypeLookup.emplace(instanceID, asset->GetType());
    }
}

void AssetBundle::FindAssets(core::string_ref name, dynamic_array<const AssetInfo*>& found) const
{
    // Only the asked name is converted, not the stored keys: under kLowerCaseLookup "UI\Icon.png"
    // is looked up as "ui/icon.png".
    core::string key(name);
    ConvertBackslashesToSlashes(key);
    if (m_PathFlags & kLowerCaseLookup)
        key = ToLower(key);
    auto range = m_Container.equal_range(key);
    for (auto it = range.first; it != range.second; ++it)
        found.push_back(&it->second);
    if (range.first != range.second || key.find('/') != core::string::npos)
        return;
    // The first index with a match ends the search, so file names are tried only when no name
    // matched.
    for (const AssetMap* index : {&m_NameIndex, &m_FileNameIndex})
    {
        auto indexed = index->equal_range(key);
        for (auto it = indexed.first; it != indexed.second; ++it)
            found.push_back(&it->second);
        if (indexed.first != indexed.second)
            return;
    }
}

bool AssetBundle::AppendPreloadSlice(const AssetInfo& info, dynamic_array<int32_t>& instanceIDs) const
{
    // The sum is made in 64 bits because two large int32 values from a stream could overflow. With
    // a table of 10 entries, 8+2 and the empty 10+0 pass, while 8+3 is refused.
    const int64_t first = info.preloadIndex;
    const int64_t end = first + info.preloadSize;
    if (first < 0 || info.preloadSize < 0 || end > static_cast<int64_t>(m_PreloadTable.size()))
    {
        ErrorStringObject(FormatString("The preload slice %d+%d of an asset lies outside the asset bundle's preload table of %d entries.",
                                       info.preloadIndex, info.preloadSize, static_cast<int>(m_PreloadTable.size()))
                              .c_str(),
                          GetInstanceID());
        return false;
    }
    for (int64_t i = first; i < end; ++i)
        instanceIDs.push_back(m_PreloadTable[static_cast<size_t>(i)].GetInstanceID());
    return true;
}

const AssetInfo* AssetBundle::FindPreloadInfo(int32_t assetInstanceID) const
{
    auto found = m_PreloadLookup.find(assetInstanceID);
    return found != m_PreloadLookup.end() ? &found->second : nullptr;
}

// Null means either an unknown asset or one that was not loaded at the last RebuildLookups;
// loading it later does not add it here.
const TypeRecord* AssetBundle::FindAssetType(int32_t assetInstanceID) const
{
    auto found = m_TypeLookup.find(assetInstanceID);
    return found != m_TypeLookup.end() ? found->second : nullptr;
}

void RegisterAssetBundleClasses()
{
    RegisterObjectClass({&AssetBundle::s_Type, NamedObject::GetTypeStatic(), "AssetBundle", "", "AssetBundle", 142, sizeof(AssetBundle),
                         &ProduceObjectOfType<AssetBundle>});
    RegisterObjectClass({&AssetBundleManifest::s_Type, NamedObject::GetTypeStatic(), "AssetBundleManifest", "", "AssetBundle", 290,
                         sizeof(AssetBundleManifest), &ProduceObjectOfType<AssetBundleManifest>});
}
