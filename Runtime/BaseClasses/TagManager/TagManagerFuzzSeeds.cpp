/*
 * Produces two starting inputs for the tag manager's stream fuzzer by serializing a real manager,
 * once with the defaults alone and once with user tags, a user layer and a second sorting layer.
 * One manager serves both, so the default form has to be written before anything is registered.
 */
#include "Runtime/BaseClasses/TagManager/TagManagerFuzzSeeds.h"

#include <filesystem>
#include <vector>

#include "Platform/TestSupport/FuzzSeedFolder.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/TagManager/TagManager.h"
#include "Runtime/Serialization/StreamTransfer.h"
#include "Runtime/Serialization/TransferFwd.h"

namespace
{
void WriteTagManagerSeeds(const std::filesystem::path& root)
{
    const FuzzSeedFolder seeds(root, "Runtime/BaseClasses/TagManager", "TagManagerFuzz");
    TagManager* manager = NewObject<TagManager>();
    StreamWriteTransfer defaults(kSerializedFile);
    manager->WriteToStream(defaults);
    seeds.Add("defaults", FuzzSeedBytes(defaults.GetData().begin(), defaults.GetData().end()));
    // User tags begin at 20000 and user layers at 8; these are the first numbers that the reader
    // hands back to stored names.
    manager->RegisterTag(20000, "Enemy");
    manager->RegisterTag(20001, "Boss");
    manager->RegisterLayer(8, "Props");
    dynamic_array<SortingLayerEntry> layers;
    // Includes the entry with ID 0, so SetSortingLayers does not insert a default layer of its
    // own.
    layers.push_back(SortingLayerEntry{"Default", 0});
    layers.push_back(SortingLayerEntry{"Foreground", 7});
    manager->SetSortingLayers(layers);
    StreamWriteTransfer named(kSerializedFile);
    manager->WriteToStream(named);
    seeds.Add("user-tags-and-layers", FuzzSeedBytes(named.GetData().begin(), named.GetData().end()));
    Object::DestroyPersistentAware(manager);
}
}  // namespace

void WriteTagManagerFuzzSeeds(const std::filesystem::path& root)
{
    WriteTagManagerSeeds(root);
}
