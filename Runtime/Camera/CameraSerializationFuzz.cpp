// Feeds arbitrary bytes to the stored forms of the camera, the graphics settings and the
// occlusion data asset (whose kit bytes come from asset bundles): any input must give a
// partial read or refused kit data, never a crash or an unbounded allocation.
// The first byte chooses: bit 0 swapped byte order, bit 1 the type-tree read (against the
// current layout) instead of the plain stream, bit 2 the settings instead of the camera,
// bit 3 the occlusion data asset instead of either.

#include <cstddef>
#include <cstdint>

#include "Runtime/BaseClasses/ObjectModelFuzzSupport.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/OcclusionCullingSettings.h"
#include "Runtime/Camera/OcclusionKitGlue.h"
#include "Runtime/Serialization/StreamTransfer.h"

namespace
{
void RegisterCameraClasses()
{
    RegisterCameraClass();
    RegisterGraphicsSettingsClass();
    RegisterOcclusionCullingClasses();
    InitializeUmbraModule();
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    InitializeObjectModelForFuzzing(&RegisterCameraClasses);
    if (size == 0)
        return 0;
    const uint8_t mode = data[0];
    ++data;
    --size;

    Object* object = (mode & 8)   ? static_cast<Object*>(NewObject<OcclusionCullingData>())
                     : (mode & 4) ? static_cast<Object*>(NewObject<GraphicsSettings>())
                                  : static_cast<Object*>(NewObject<Camera>());
    object->ResetToDefaults();
    ReadFuzzInputIntoObject(*object, mode, data, size);
    object->CheckConsistency();
    StreamWriteTransfer writer;
    object->WriteToStream(writer);
    Object::DestroyPersistentAware(object);
    return 0;
}
