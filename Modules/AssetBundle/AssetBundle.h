#pragma once
// The table of contents of an asset bundle: which assets it offers under which paths,
// which objects load with each asset (slices of the preload table), its main asset,
// the bundles it depends on and, for a bundle of scenes, the file of each scene.
//
// Stream form (version 3), after the name: "m_PreloadTable" (vector of references,
// padded), "m_Container" (map of path to AssetInfo), "m_MainAsset" (AssetInfo),
// "m_RuntimeCompatibility" (unsigned int), "m_AssetBundleName" (string),
// "m_Dependencies" (vector of strings, padded), "m_IsStreamedSceneAssetBundle" (bool,
// padded), "m_ExplicitDataLayout" (int), "m_PathFlags" (int), "m_SceneHashes" (map of
// string to string). AssetInfo is "preloadIndex" int, "preloadSize" int, "asset"
// reference. Version 1 held only the container (path to reference) and the main
// asset (a reference); version 2 lacked m_RuntimeCompatibility.

#include <cstdint>
#include <functional>
#include <map>
#include <string_view>
#include <unordered_map>

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Utilities/CoreString.h"
#include "Runtime/Utilities/SharedConstString.h"
#include "Runtime/Utilities/dynamic_array.h"

class ArchiveStorageReader;

struct AssetInfo
{
    int32_t preloadIndex = 0;
    int32_t preloadSize = 0;
    PPtr<Object> asset;
};

// Paths compare by their bytes.
struct PathLess
{
    bool operator()(const core::string& a, const core::string& b) const
    {
        return std::string_view(a.data(), a.size()) < std::string_view(b.data(), b.size());
    }
};

struct PathHash
{
    size_t operator()(const core::string& key) const { return std::hash<std::string_view>()(std::string_view(key.data(), key.size())); }
};

class AssetBundle : public NamedObject
{
public:
    typedef NamedObject Super;
    typedef std::multimap<core::string, AssetInfo, PathLess> AssetMap;

    // m_PathFlags bits.
    static constexpr int32_t kIndexByName = 0x1;      // last component without its extension
    static constexpr int32_t kIndexByFileName = 0x2;  // last component
    static constexpr int32_t kLowerCaseLookup = 0x4;  // container lookups lower-case the name

    AssetBundle(MemLabelId label, int creationMode);
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }

    // Every transfer ends by completing m_PathFlags and rebuilding the lookups.
    NUVRO_DECLARE_FIELD_TRANSFERS;

    // The container entries of a name: its exact path (lower-cased under
    // kLowerCaseLookup, backslashes as slashes); a name without "/" also through the
    // name index, then the file-name index.
    void FindAssets(core::string_ref name, dynamic_array<const AssetInfo*>& found) const;
    // Appends the instance IDs of the entry's preload slice; a slice that does not lie
    // inside m_PreloadTable is refused with an error and appends nothing.
    bool AppendPreloadSlice(const AssetInfo& info, dynamic_array<int32_t>& instanceIDs) const;
    // The container entry of an asset (the first in path order), or null.
    const AssetInfo* FindPreloadInfo(int32_t assetInstanceID) const;
    const TypeRecord* FindAssetType(int32_t assetInstanceID) const;

    // The container and lookups change only through a transfer or RebuildLookups.
    AssetMap& GetContainer() { return m_Container; }
    dynamic_array<PPtr<Object>>& GetPreloadTable() { return m_PreloadTable; }
    void RebuildLookups();

    uint32_t m_RuntimeCompatibility = 1;
    AssetInfo m_MainAsset;
    SharedConstString m_AssetBundleName;
    dynamic_array<SharedConstString> m_Dependencies;
    bool m_IsStreamedSceneAssetBundle = false;
    bool m_ExplicitDataLayout = false;
    int32_t m_PathFlags = 7;
    std::unordered_map<core::string, core::string, PathHash> m_SceneHashes;
    // The archive the bundle was read from; nothing in the player loads bundles, so it
    // stays null unless a caller sets it.
    ArchiveStorageReader* m_Archive = nullptr;

private:
    template<typename Fields>
    void TransferVersionOne(Fields& fields);
    void CompleteTransfer();

    dynamic_array<PPtr<Object>> m_PreloadTable;
    AssetMap m_Container;
    AssetMap m_NameIndex;
    AssetMap m_FileNameIndex;
    std::unordered_map<int32_t, AssetInfo> m_PreloadLookup;
    std::unordered_map<int32_t, const TypeRecord*> m_TypeLookup;
};

// Registers AssetBundle (ID 142) and AssetBundleManifest (ID 290) under the module
// name "AssetBundle".
void RegisterAssetBundleClasses();
