/*
 * Builds one small localization asset and stores its serialized bytes in both byte orders, as the
 * seeds "strings-little" and "strings-big" of the fuzz target LocalizationAssetFuzz.
 */
#include "Modules/Localization/LocalizationFuzzSeeds.h"

#include <filesystem>
#include <string>

#include "Modules/Localization/LocalizationAsset.h"
#include "Platform/TestSupport/FuzzSeedFolder.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Serialization/SerializationFuzzSeeds.h"

namespace
{
void WriteLocalizationSeeds(const std::filesystem::path& root)
{
    const FuzzSeedFolder seeds(root, "Modules/Localization", "LocalizationAssetFuzz");
    LocalizationAsset* asset = NewObject<LocalizationAsset>();
    asset->SetLocaleCode("fr-FR");
    asset->SetEditorAsset(false);
    asset->SetString("greeting", "bonjour");
    asset->SetString("farewell", "au revoir");
    // The target swaps the byte order when the first byte is odd.
    for (bool bigEndian : {false, true})
        seeds.Add(std::string("strings") + (bigEndian ? "-big" : "-little"), StoredObjectBytes(*asset, bigEndian));
    // The asset must outlive the loop, as both seeds are taken from it; nothing else here destroys
    // it.
    Object::DestroyPersistentAware(asset);
}
}  // namespace

void WriteLocalizationFuzzSeeds(const std::filesystem::path& root)
{
    WriteLocalizationSeeds(root);
}
