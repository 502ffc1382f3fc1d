/*
 * Builds cameras, graphics settings and occlusion data and stores them as seeds, each kind in a
 * stream and a type-tree form. Objects are reused and changed between seeds, so what a seed holds
 * depends on the setters called before it.
 */
#include "Runtime/Camera/CameraFuzzSeeds.h"

#include <cstdint>
#include <filesystem>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/OcclusionCullingSettings.h"
#include "Runtime/Camera/OcclusionKitGlue.h"
#include "Runtime/Serialization/SerializationFuzzSeeds.h"

namespace
{
// The camera target's first byte picks the form (see CameraSerializationFuzz.cpp); the
// rest is the object as its writer stores it.
void WriteCameraSeeds(const std::filesystem::path& root, const FuzzSeedBytes& occlusionKitBlock)
{
    const FuzzSeedFolder seeds(root, "Runtime/Camera", "CameraSerializationFuzz");
    // The mode selects class and form together: 0 and 2 are a camera, 4 and 6 graphics settings, 8
    // and 10 occlusion data, the lower of each pair being the stream form.
    auto add = [&](const char* name, uint8_t mode, Object& object) { AddStoredObjectSeed(seeds, name, mode, object); };
    Camera* camera = NewObject<Camera>();
    camera->ResetToDefaults();
    add("camera-stream", 0, *camera);
    add("camera-type-tree", 2, *camera);
    camera->SetPhysicalMode(true);
    camera->SetOrthographic(true);
    add("camera-physical-orthographic", 2, *camera);
    GraphicsSettings* settings = NewObject<GraphicsSettings>();
    settings->ResetToDefaults();
    settings->SetLightsUseLinearIntensity(true);
    add("settings-stream", 4, *settings);
    add("settings-type-tree", 6, *settings);
    Object::DestroyPersistentAware(camera);
    Object::DestroyPersistentAware(settings);

    // The occlusion data asset with a kit block of two objects, a portal and an occluder.
    InitializeUmbraModule();
    // Created, loaded and destroyed between the module's start and its cleanup, so the kit data
    // never outlives the module.
    OcclusionCullingData* data = NewObject<OcclusionCullingData>();
    const FuzzSeedBytes& block = occlusionKitBlock;
    data->LoadKitData(block.data(), block.size());
    data->GetScenes().push_back(OcclusionScene{0, 2, 0, 1, GUID(1, 2, 3, 4)});
    add("occlusion-data-stream", 8, *data);
    add("occlusion-data-type-tree", 10, *data);
    Object::DestroyPersistentAware(data);
    CleanupUmbraModule();
}
}  // namespace

void WriteCameraFuzzSeeds(const std::filesystem::path& root, const FuzzSeedBytes& occlusionKitBlock)
{
    WriteCameraSeeds(root, occlusionKitBlock);
}
