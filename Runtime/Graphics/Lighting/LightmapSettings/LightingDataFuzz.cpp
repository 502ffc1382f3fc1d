// Feeds arbitrary bytes to the stored forms of the lightmap settings and the light probes
// (scene lighting data that may come from downloaded bundles): any input must give a
// partial read, never a crash or an unbounded allocation.
// The first byte chooses: bit 0 swapped byte order, bit 1 the type-tree read (against the
// current layout) instead of the plain stream, bit 2 the light probes instead of the
// lightmap settings.

#include <cstddef>
#include <cstdint>

#include "Runtime/BaseClasses/ObjectModelFuzzSupport.h"
#include "Runtime/Graphics/Lighting/LightProbes/LightProbes.h"
#include "Runtime/Graphics/Lighting/LightmapSettings/LightmapSettingsManager.h"
#include "Runtime/Serialization/StreamTransfer.h"

namespace
{
void RegisterLightingDataClasses()
{
    RegisterLightProbesClass();
    RegisterLightmapSettingsClass();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    InitializeObjectModelForFuzzing(&RegisterLightingDataClasses);
    if (size == 0)
        return 0;
    const uint8_t mode = data[0];
    ++data;
    --size;
    Object* object = (mode & 4) ? static_cast<Object*>(NewObject<LightProbes>()) : static_cast<Object*>(NewObject<LightmapSettingsManager>());
    object->ResetToDefaults();
    ReadFuzzInputIntoObject(*object, mode, data, size);
    StreamWriteTransfer writer;
    object->WriteToStream(writer);
    Object::DestroyPersistentAware(object);
    return 0;
}
