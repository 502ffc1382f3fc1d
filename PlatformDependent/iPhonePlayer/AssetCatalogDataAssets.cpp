/*
 * Looks up data assets by name and lends their bytes to the asset-catalog file system, with a
 * heap-held reference in the owner field keeping each asset alive from the find to the matching
 * release.
 */
#include "PlatformDependent/iPhonePlayer/AssetCatalogDataAssets.h"

#include <memory>

#include "Platform/Foundation/FoundationObject.h"
#include "Platform/Foundation/NSDataAsset.h"
#include "Runtime/Memory/MemoryManager.h"

namespace
{
typedef std::shared_ptr<const NSDataAsset> DataAssetRef;

DataAssetCatalogSource s_DataAssets;
// Stands in for the bytes of an empty asset, whose vector may give a null pointer; the length
// stays 0.
const char kNoBytes[1] = {0};
} // namespace

bool DataAssetCatalogSource::FindDataAsset(const char* name, AssetCatalogData& outData)
{
    DataAssetRef asset = NSDataAsset::initWithName(name != nullptr ? name : "");
    if (asset == nullptr)
        return false;
    const std::vector<char>& data = asset->data();
    outData.bytes = data.empty() ? kNoBytes : data.data();
    outData.length = data.size();
    // Moving the reference leaves the asset where it is, so the bytes pointer taken above stays
    // valid.
    outData.owner = NuvroNew<DataAssetRef>(kMemFile, std::move(asset));
    return true;
}

void DataAssetCatalogSource::ReleaseDataAsset(AssetCatalogData& data)
{
    if (data.owner != nullptr)
        NuvroDelete(static_cast<DataAssetRef*>(data.owner), kMemFile);
    // Clearing the record makes a second release find a null owner and do nothing.
    data = AssetCatalogData();
}

AssetCatalogFileSystemHandler* CreateAssetCatalogFileSystemHandler()
{
    AssetCatalogDataSource* source = NSClassFromString("NSDataAsset") ? &s_DataAssets : nullptr;
    return NuvroNew<AssetCatalogFileSystemHandler>(kMemFile, "res:", source);
}

void DestroyAssetCatalogFileSystemHandler(AssetCatalogFileSystemHandler* handler)
{
    if (handler != nullptr)
        NuvroDelete(handler, kMemFile);
}
