/*
 * Sets up a new manifest and walks its three tables in one template, so the stored layout is
 * written down once for each kind of transfer. The order of the calls is the order in the stream:
 * names, variants, then infos.
 */
#include "Modules/AssetBundle/AssetBundleManifest.h"

#include "Runtime/Serialization/FieldTransfer.h"
#include "Runtime/SerializedValues/ValueTypeTransfers.h"

TypeRecord AssetBundleManifest::s_Type;

namespace
{
// Hide and do not save, as for the bundles themselves.
constexpr uint32_t kManifestHideFlags = 61;
} // namespace

// The caller's label goes to the base class, while the three tables use kMemManager whatever that
// label is.
AssetBundleManifest::AssetBundleManifest(MemLabelId label, int creationMode)
    : NamedObject(label, creationMode), AssetBundleInfos(kMemManager), AssetBundleNames(kMemManager), AssetBundlesWithVariant(kMemManager)
{
    SetHideFlags(kManifestHideFlags);
}

template<typename Fields>
void AssetBundleManifest::TransferFields(Fields& fields)
{
    fields.Array("AssetBundleNames", AssetBundleNames, [&](std::pair<int32_t, SharedConstString>& entry) {
        fields.Record("data", "pair", &entry, [&] {
            fields.Basic("first", entry.first);
            // The shared string is not filled in place: the transfer works on a temporary copy,
            // and a reading transfer then assigns the result back under kMemString.
            core::string name(entry.second.c_str());
            fields.String("second", name);
            if constexpr (Fields::kReading)
                entry.second.Assign(name.c_str(), kMemString);
        });
    }, "map");
    TransferBasicArray(fields, "AssetBundlesWithVariant", AssetBundlesWithVariant, "set");
    fields.Array("AssetBundleInfos", AssetBundleInfos, [&](std::pair<int32_t, AssetBundleInfo>& entry) {
        fields.Record("data", "pair", &entry, [&] {
            fields.Basic("first", entry.first);
            fields.Record("second", "AssetBundleInfo", &entry.second, [&] {
                fields.Value("AssetBundleHash", entry.second.AssetBundleHash);
                TransferBasicArray(fields, "AssetBundleDependencies", entry.second.AssetBundleDependencies, "set");
            });
        });
    }, "map");
}

NUVRO_DEFINE_FIELD_TRANSFERS(AssetBundleManifest)
