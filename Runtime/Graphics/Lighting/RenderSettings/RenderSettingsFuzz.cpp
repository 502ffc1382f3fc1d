// Feeds arbitrary bytes to the stored form of the render settings (a scene's manager, which
// may come from a downloaded bundle): any input must give a partial read, never a crash.
// The first byte chooses: bit 0 swapped byte order, bit 1 the type-tree read (against the
// current layout, with the older versions' conversions) instead of the plain stream.

#include <cstddef>
#include <cstdint>

#include "Runtime/BaseClasses/ObjectModelFuzzSupport.h"
#include "Runtime/Graphics/Lighting/RenderSettings/RenderSettings.h"
#include "Runtime/Serialization/StreamTransfer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    InitializeObjectModelForFuzzing(&RegisterRenderSettingsClass);
    if (size == 0)
        return 0;
    const uint8_t mode = data[0];
    ++data;
    --size;
    RenderSettings* settings = NewObject<RenderSettings>();
    settings->ResetToDefaults();
    ReadFuzzInputIntoObject(*settings, mode, data, size);
    settings->CheckConsistency();
    settings->UpdateFinalAmbientProbe();
    StreamWriteTransfer writer;
    settings->WriteToStream(writer);
    Object::DestroyPersistentAware(settings);
    return 0;
}
