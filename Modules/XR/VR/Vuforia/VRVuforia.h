#pragma once
// The built-in VR device provider for the Vuforia stereo viewer. It registers the device
// "Vuforia"; when the registry initialises that device, the shell's Vuforia integration
// fills the plug-in's function table for the library "VuforiaWrapper", and the adapter
// fills the device's configuration with fixed settings and callbacks that forward the
// plug-in's eye poses, projections, culling matrices, distortion meshes and device
// information. One adapter per process, on the main thread (render-thread event 9 only
// calls the rendering hooks).

#include <cstdint>

struct VRDeviceConfiguration;

// A distortion mesh record the plug-in fills (48 bytes; the adapter reads only these).
struct VRVuforiaDistortionMesh
{
    const float* positions; // x, y, z per vertex, x and y in -1..1
    uint8_t pluginBytes8[8];
    const float* uvs; // u, v per vertex
    const uint16_t* indices;
    uint8_t pluginBytes32[12];
    int32_t indexCount;
};
static_assert(sizeof(VRVuforiaDistortionMesh) == 48, "plug-in record");

// The functions the integration fills, in table order.
struct VRVuforiaPluginTable
{
    uint8_t (*isUserPresent)(void* device);
    void (*beginUpdate)();
    void (*endUpdate)();
    bool (*hasDistortionChanged)();
    void (*distortionMeshCopied)();
    void (*getFieldOfView)(float* angles);
    void (*getScreenSize)(int32_t* size);
    void (*getDistortionGridSize)(uint32_t* columns, uint32_t* rows);
    void (*getDistortionMeshes)(VRVuforiaDistortionMesh* left, VRVuforiaDistortionMesh* right);
    void (*getEyePoses)(float* leftPosition, float* leftRotation, float* rightPosition, float* rightRotation);
    bool (*getEyeProjection)(int32_t eye, float* matrix);
    bool (*getCullingOverride)(float* projection, float* transform);
    void (*endDeviceInfo)(int32_t one);
    void* reserved13;
};
static_assert(sizeof(VRVuforiaPluginTable) == 14 * 8, "fourteen entries");

inline constexpr const char* kVuforiaDeviceName = "Vuforia";
inline constexpr const char* kVuforiaPluginLibrary = "VuforiaWrapper";

// Registers the definition through the registration interface; answers the device name.
const char* RegisterVuforiaDevice();
// The definition's initialise callback: false, after logging why, when the plug-in cannot
// be loaded.
bool InitializeVuforia(VRDeviceConfiguration* configuration);
bool IsVuforiaInitialized();
// The adapter's plug-in table (null without an adapter).
const VRVuforiaPluginTable* GetVuforiaPluginTable();
// Frees the adapter as the device's shutdown event does (tests, engine clean-up).
void ShutdownVuforia();
