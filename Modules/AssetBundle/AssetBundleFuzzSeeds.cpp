/*
 * Writes four seeds, a newly created bundle and a newly created manifest in both byte orders, each
 * as one selector byte followed by the object's stored bytes.
 */
#include "Modules/AssetBundle/AssetBundleFuzzSeeds.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "Modules/AssetBundle/AssetBundle.h"
#include "Modules/AssetBundle/AssetBundleManifest.h"
#include "Platform/TestSupport/FuzzSeedFolder.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Serialization/SerializationFuzzSeeds.h"

namespace
{
void WriteAssetBundleSeeds(const std::filesystem::path& root)
{
    const FuzzSeedFolder seeds(root, "Modules/AssetBundle", "AssetBundleReadFuzz");
    // The first byte picks the record (bit 0: the manifest) and, with bit 7, the byte order.
    for (uint8_t record = 0; record < 2; ++record)
        for (bool bigEndian : {false, true})
        {
            // Both branches are cast to Object* because the conditional needs one common type for
            // the two unrelated class pointers.
            Object* object = record == 0 ? static_cast<Object*>(NewObject<AssetBundle>()) : static_cast<Object*>(NewObject<AssetBundleManifest>());
            // The selector is 0x00 or 0x80 for the bundle and 0x01 or 0x81 for the manifest,
            // little-endian first.
            FuzzSeedBytes bytes = {uint8_t(record | (bigEndian ? 0x80 : 0))};
            const FuzzSeedBytes stream = StoredObjectBytes(*object, bigEndian);
            bytes.insert(bytes.end(), stream.begin(), stream.end());
            seeds.Add(std::string(record == 0 ? "bundle" : "manifest") + (bigEndian ? "-big" : "-little"), bytes);
            // Each round creates its own object, so it is destroyed here once its bytes have been
            // copied.
            Object::DestroyPersistentAware(object);
        }
}
}  // namespace

void WriteAssetBundleFuzzSeeds(const std::filesystem::path& root)
{
    WriteAssetBundleSeeds(root);
}
