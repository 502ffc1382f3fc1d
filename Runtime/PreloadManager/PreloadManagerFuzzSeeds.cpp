/*
 * Builds one preload data object and stores its bytes as PreloadDataFuzz seeds: once untouched,
 * then filled with a name, two asset references and two dependencies, in both byte orders.
 */
#include "Runtime/PreloadManager/PreloadManagerFuzzSeeds.h"

#include <filesystem>

#include "Platform/TestSupport/FuzzSeedFolder.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/PreloadManager/PreloadData.h"
#include "Runtime/Serialization/SerializationFuzzSeeds.h"

namespace
{
void WritePreloadDataSeeds(const std::filesystem::path& root)
{
    const FuzzSeedFolder seeds(root, "Runtime/PreloadManager", "PreloadDataFuzz");
    PreloadData* preload = NewObject<PreloadData>();
    // This seed has to be taken before the setters below run, because the same object is reused
    // for all three seeds.
    seeds.Add("empty", StoredObjectBytes(*preload, false));
    preload->SetName("sharedassets0.assets");
    preload->GetAssets().push_back(PPtr<Object>(20));
    preload->GetAssets().push_back(PPtr<Object>(22));
    preload->GetDependencies().emplace_back("characters");
    preload->GetDependencies().emplace_back("ui-atlas");
    preload->SetExplicitDataLayout(true);
    seeds.Add("assets-and-bundles", StoredObjectBytes(*preload, false));
    seeds.Add("assets-and-bundles-big-endian", StoredObjectBytes(*preload, true));
    Object::DestroyPersistentAware(preload);
}
}  // namespace

void WritePreloadManagerFuzzSeeds(const std::filesystem::path& root)
{
    WritePreloadDataSeeds(root);
}
