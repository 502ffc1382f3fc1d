#pragma once
// Describes a whole set of asset bundles: their names, which of them have variants,
// and each one's hash and dependencies (as bundle indices).
//
// Stream form, after the name: "AssetBundleNames" (map of int to string),
// "AssetBundlesWithVariant" (set of int), "AssetBundleInfos" (map of int to
// AssetBundleInfo: "AssetBundleHash" Hash128 and "AssetBundleDependencies" set of int).

#include <cstdint>
#include <utility>

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Utilities/Hash128.h"
#include "Runtime/Utilities/SharedConstString.h"
#include "Runtime/Utilities/dynamic_array.h"

struct AssetBundleInfo
{
    Hash128 AssetBundleHash;
    dynamic_array<int32_t> AssetBundleDependencies;
};

class AssetBundleManifest : public NamedObject
{
public:
    typedef NamedObject Super;

    AssetBundleManifest(MemLabelId label, int creationMode);
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }

    NUVRO_DECLARE_FIELD_TRANSFERS;

    // Per bundle index, in stored order.
    dynamic_array<std::pair<int32_t, AssetBundleInfo>> AssetBundleInfos;
    dynamic_array<std::pair<int32_t, SharedConstString>> AssetBundleNames;
    dynamic_array<int32_t> AssetBundlesWithVariant;
};
