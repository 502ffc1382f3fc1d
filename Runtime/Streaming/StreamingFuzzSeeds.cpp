/*
 * Serializes one streaming controller and stores the same bytes behind two different mode bytes,
 * giving the fuzz target one valid starting input for each of its two read paths.
 */
#include "Runtime/Streaming/StreamingFuzzSeeds.h"

#include <cstdint>
#include <filesystem>
#include <vector>

#include "Platform/TestSupport/FuzzSeedFolder.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Serialization/StreamTransfer.h"
#include "Runtime/Serialization/TransferFwd.h"
#include "Runtime/Streaming/StreamingController.h"

namespace
{
// The streaming controller target's first byte picks the form (see
// StreamingControllerFuzz.cpp); the rest is the controller as its writer stores it.
void WriteStreamingControllerSeeds(const std::filesystem::path& root)
{
    const FuzzSeedFolder seeds(root, "Runtime/Streaming", "StreamingControllerFuzz");
    StreamingController* controller = NewObject<StreamingController>();
    controller->ResetToDefaults();
    // A bias other than the default gives the stored float bytes that are not all zero.
    controller->SetStreamingMipmapBias(-0.5f);
    StreamWriteTransfer writer(kSerializedFile);
    controller->WriteToStream(writer);
    // Mode 0 leaves both bits clear and selects the plain stream; mode 2 sets only bit 1 and
    // selects the type-tree read. Neither asks for swapped byte order.
    for (const auto& [name, mode] : {std::pair<const char*, uint8_t>{"controller-stream", 0}, {"controller-type-tree", 2}})
    {
        FuzzSeedBytes bytes{mode};
        bytes.insert(bytes.end(), writer.GetData().begin(), writer.GetData().end());
        seeds.Add(name, bytes);
    }
    Object::DestroyPersistentAware(controller);
}
}  // namespace

void WriteStreamingFuzzSeeds(const std::filesystem::path& root)
{
    WriteStreamingControllerSeeds(root);
}
