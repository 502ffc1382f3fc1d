#pragma once
// The "res:" handler of the shell, served by the data assets of the application's
// asset catalog.

#include "Runtime/File/AssetCatalogFileSystem.h"

// Each lookup creates the data asset of the name; an open file keeps its asset until
// it is closed.
class DataAssetCatalogSource : public AssetCatalogDataSource
{
public:
    bool FindDataAsset(const char* name, AssetCatalogData& outData) override;
    void ReleaseDataAsset(AssetCatalogData& data) override;
};

// The handler of the prefix "res:"; without the system's data-asset class it has no
// source, so every lookup prints that the asset catalog is missing and finds nothing.
AssetCatalogFileSystemHandler* CreateAssetCatalogFileSystemHandler();
void DestroyAssetCatalogFileSystemHandler(AssetCatalogFileSystemHandler* handler);
