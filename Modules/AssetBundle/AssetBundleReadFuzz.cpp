// Feeds arbitrary bytes to the asset bundle's and the manifest's stream readers and to
// their checked reads against their own type trees: any input must give an error or a
// partial read, never a crash or an unbounded allocation. The first byte picks the
// record and the byte order; afterwards every name of the bundle is looked up.

#include <cstddef>
#include <cstdint>

#include "Modules/AssetBundle/AssetBundle.h"
#include "Modules/AssetBundle/AssetBundleInterface.h"
#include "Modules/AssetBundle/AssetBundleManifest.h"
#include "Runtime/BaseClasses/ObjectModelFuzzSupport.h"
#include "Runtime/Serialization/CheckedReadTransfer.h"
#include "Runtime/Serialization/MemoryCacheReader.h"
#include "Runtime/Serialization/ObjectSerialization.h"
#include "Runtime/Serialization/StreamTransfer.h"
#include "Runtime/Serialization/TypeTree.h"

namespace
{
void ReadChecked(Object& record, const uint8_t* data, size_t size, int options)
{
    TypeTree tree;
    BuildTypeTreeForObject(record, tree, 0);
    const dynamic_array<uint8_t> bytes(data, data + size);
    MemoryCacheReader provider(bytes);
    CheckedReadTransfer transfer;
    transfer.Init(provider, tree.Root(), 0, bytes.size(), options);
    transfer.BeginField("Base", record.GetTypeInfo()->className, nullptr, false);
    record.ReadWithTypeTree(transfer);
    transfer.EndField();
    transfer.GetCachedReader().End();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    InitializeObjectModelForFuzzing(&RegisterAssetBundleClasses);
    if (size == 0)
        return 0;
    const uint8_t selector = data[0];
    const int options = (selector & 0x80) ? kSwapEndianess : 0;
    ++data;
    --size;

    Object* record = (selector & 1) ? static_cast<Object*>(NewObject<AssetBundleManifest>()) : NewObject<AssetBundle>();
    StreamReadTransfer reader(data, size, options);
    record->ReadFromStream(reader);
    ReadChecked(*record, data, size, options);
    if (record->Is<AssetBundle>())
    {
        AssetBundle* bundle = static_cast<AssetBundle*>(record);
        dynamic_array<int32_t> preload;
        for (const auto& entry : bundle->GetContainer())
            GetAssetBundleInterface().GetAssetPreloadData(bundle, entry.first.c_str(), preload);
    }
    StreamWriteTransfer writer;
    record->WriteToStream(writer);
    Object::DestroyPersistentAware(record);
    return 0;
}
