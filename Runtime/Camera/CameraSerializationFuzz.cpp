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
#include "Runtime/Serialization/CheckedReadTestSupport.h"
#include "Runtime/Serialization/ObjectSerialization.h"
#include "Runtime/Serialization/StreamTransfer.h"
#include "Runtime/Serialization/TypeTree.h"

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
    const int options = (mode & 1) ? kSwapEndianess : 0;

    Object* object = (mode & 8)   ? static_cast<Object*>(NewObject<OcclusionCullingData>())
                     : (mode & 4) ? static_cast<Object*>(NewObject<GraphicsSettings>())
                                  : static_cast<Object*>(NewObject<Camera>());
    object->ResetToDefaults();
    if (mode & 2)
    {
        TypeTree tree;
        BuildTypeTreeForObject(*object, tree, 0);
        dynamic_array<uint8_t> bytes(data, data + size);
        ReadObjectChecked(*object, tree, bytes, options);
    }
    else
    {
        StreamReadTransfer reader(data, size, options);
        object->ReadFromStream(reader);
    }
    object->CheckConsistency();
    StreamWriteTransfer writer;
    object->WriteToStream(writer);
    Object::DestroyPersistentAware(object);
    return 0;
}
