/*
 * Connects the engine's VR device registry to the Vuforia plug-in's function table. Registration
 * hands over a definition whose initialise entry loads the plug-in and fills the device
 * configuration with callbacks, through which the engine then asks for poses, projections, culling
 * matrices and distortion meshes. Those callbacks are plain functions, so they share one
 * heap-allocated state and refuse their work until initialisation has succeeded. Distortion takes
 * two steps: the material callback fetches new meshes when the plug-in reports a change, and the
 * mesh callback copies them into the engine's arrays. Shutdown, a shutdown event or a fresh
 * initialisation frees the state.
 */
#include "Modules/XR/VR/Vuforia/VRVuforia.h"

#include <cmath>
#include <cstring>

#include "Modules/XR/XRPluginLoading.h"
#include "Runtime/GfxDevice/PluginInterface.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Modules/XR/VR/VRDeviceRecords.h"
#include "Modules/XR/VR/VRDeviceRegistry.h"
#include "Modules/XR/VR/VRInputState.h"

namespace
{
constexpr float kPi = 3.1415927f;
constexpr int32_t kShutdownEvent = 16;
constexpr int32_t kPluginRenderEvent = 9;
constexpr uint32_t kPositionAndRotation = 3;

// Lives from InitializeVuforia until FreeState. It owns both mesh objects, which stay null until
// DistortionMaterial first sees a change.
struct VuforiaState
{
    VRDeviceConfiguration* configuration = nullptr;
    // Optional entries may be null, so the callbacks test them before calling.
    VRVuforiaPluginTable plugin{};
    bool loading = false;
    // Set last in InitializeVuforia, once the table is loaded and the configuration filled; the
    // callbacks test it through Initialised.
    bool initialised = false;
    VRVuforiaDistortionMesh* leftMesh = nullptr;
    VRVuforiaDistortionMesh* rightMesh = nullptr;
};

VuforiaState* s_Vuforia = nullptr;

// False while the plug-in is still loading, because the state already exists then but its flag is
// not yet set.
bool Initialised()
{
    return s_Vuforia != nullptr && s_Vuforia->initialised;
}

// Clears the pointers after deleting, so a repeated call does nothing and DistortionMesh sees null
// rather than a freed mesh.
void FreeMeshes(VuforiaState& state)
{
    if (state.leftMesh != nullptr)
        NuvroDelete(state.leftMesh, kMemVR);
    if (state.rightMesh != nullptr)
        NuvroDelete(state.rightMesh, kMemVR);
    state.leftMesh = nullptr;
    state.rightMesh = nullptr;
}

// Frees the meshes before the state that holds their only pointers. Clearing the global makes a
// second call harmless and turns away callbacks the engine still holds in its configuration.
void FreeState()
{
    if (s_Vuforia == nullptr)
        return;
    FreeMeshes(*s_Vuforia);
    NuvroDelete(s_Vuforia, kMemVR);
    s_Vuforia = nullptr;
}

// Answers 0, meaning nobody present, when the device is not initialised or the plug-in lacks the
// entry.
uint8_t UserPresent(void* device)
{
    return Initialised() && s_Vuforia->plugin.isUserPresent != nullptr ? s_Vuforia->plugin.isUserPresent(device) : 0;
}

void DeviceEvent(int32_t event, intptr_t)
{
    if (event == kShutdownEvent)
        FreeState();
}

// The untyped third argument must point to a VRRenderThreadHooks; either hook in it may be null
// and is then skipped.
void RenderThreadEvent(int32_t event, intptr_t, void* hooks)
{
    if (event != kPluginRenderEvent || hooks == nullptr)
        return;
    const VRRenderThreadHooks& around = *static_cast<const VRRenderThreadHooks*>(hooks);
    if (around.beforePluginRendering != nullptr)
        around.beforePluginRendering();
    if (around.afterPluginRendering != nullptr)
        around.afterPluginRendering();
}

// Copies at most size - 1 characters and writes no terminator for a longer name, so the record
// must already be zeroed, as FillEye does.
void SetName(VRNodeState& record, const char* name)
{
    std::strncpy(record.name, name, sizeof(record.name) - 1);
}

// Fills one record for index 0 (left), 1 (right) or 2 (centre); other values would read past the
// name table. Returns false with the record untouched when the plug-in can't deliver poses.
bool FillEye(int32_t index, VRNodeState& record)
{
    if (!Initialised() || s_Vuforia->plugin.getEyePoses == nullptr)
        return false;
    std::memset(&record, 0, sizeof(record));
    // Starts both eyes at the origin with an identity rotation, so values the plug-in leaves
    // unwritten still form a valid pose.
    float leftPosition[3] = {}, leftRotation[4] = {0, 0, 0, 1}, rightPosition[3] = {}, rightRotation[4] = {0, 0, 0, 1};
    s_Vuforia->plugin.getEyePoses(leftPosition, leftRotation, rightPosition, rightRotation);
    static const char* const kNames[] = {"Left Eye", "Right Eye", "Center Eye"};
    SetName(record, kNames[index]);
    record.nodeKind = index;
    const float* position = index == 0 ? leftPosition : rightPosition;
    const float* rotation = index == 0 ? leftRotation : rightRotation;
    // The centre eye takes neither plug-in pose: its position stays zero from the memset, and w =
    // 1 makes its rotation the identity.
    if (index == 2)
    {
        record.rotation[3] = 1.0f;
    }
    else
    {
        std::memcpy(record.position, position, sizeof(record.position));
        std::memcpy(record.rotation, rotation, sizeof(record.rotation));
    }
    record.uniqueId = index;
    record.availableFields = kPositionAndRotation;
    record.tracked = 1;
    return true;
}

// Writes at most three records, fewer when count is smaller. The first failure logs one error and
// stops, so the same message isn't repeated for the remaining eyes.
void UpdateNodeStates(VRNodeState* records, int32_t count)
{
    for (int32_t index = 0; index < 3 && index < count; ++index)
        if (!FillEye(index, records[index]))
        {
            ErrorString("VRVuforia: Update tracking failed, can't update tracking from VRVuforia.");
            return;
        }
}

// Names the six entries RefreshConfiguration calls, so that it can check them once up front and
// then call them without further tests.
bool HasDeviceInfoEntries(const VRVuforiaPluginTable& plugin)
{
    return plugin.beginUpdate != nullptr && plugin.endUpdate != nullptr && plugin.getFieldOfView != nullptr && plugin.getScreenSize != nullptr &&
           plugin.getDistortionGridSize != nullptr && plugin.endDeviceInfo != nullptr;
}

// Replaces the defaults from FillConfiguration with the plug-in's screen size, field of view and
// grid size. The queries run between beginUpdate and endUpdate, so an early return added between
// them would leave the update open.
void RefreshConfiguration(VRDeviceConfiguration* configuration)
{
    if (!Initialised() || configuration == nullptr || !HasDeviceInfoEntries(s_Vuforia->plugin))
    {
        ErrorString("VRVuforia: Update device info failed, can't update device info from VRVuforia.");
        return;
    }
    const VRVuforiaPluginTable& plugin = s_Vuforia->plugin;
    std::memset(configuration->modelName, 0, sizeof(configuration->modelName));
    std::strcpy(configuration->modelName, kVuforiaDeviceName);
    plugin.beginUpdate();
    int32_t size[2] = {0, 0};
    plugin.getScreenSize(size);
    // A screen without height has no aspect: the values stay as they were.
    if (size[1] > 0)
    {
        const float aspect = static_cast<float>(size[0]) / static_cast<float>(size[1]);
        configuration->aspectRatio = aspect;
        float angles[2] = {0.0f, 0.0f};
        plugin.getFieldOfView(angles);
        // Turns the horizontal half angle, in radians, into the vertical one. With a half angle of
        // 45 degrees and an aspect of 2, atan(1 / 2) gives about 0.464.
        const float theta = std::atan(std::tan((angles[0] + angles[1]) / 2.0f) / aspect);
        // Doubles the half angle and converts it to degrees in one step: 0.464 * 360 / pi is about
        // 53.1.
        configuration->fieldOfView = theta * 360.0f / kPi;
    }
    plugin.getDistortionGridSize(&configuration->distortionColumns, &configuration->distortionRows);
    configuration->eyeTextureLayoutMask = 1;
    // Clamps before the cast, since a negative size would wrap to a huge unsigned width.
    configuration->eyeTextureWidth = static_cast<uint32_t>(size[0] > 0 ? size[0] : 0);
    configuration->eyeTextureHeight = static_cast<uint32_t>(size[1] > 0 ? size[1] : 0);
    plugin.endUpdate();
    plugin.endDeviceInfo(1);
    configuration->eyeTextureBufferCount = 1;
    configuration->eyeTextureFlags = 0;
}

// Accepts only eyes 0 and 1 and ignores the last two arguments. The plug-in writes into a local
// matrix, so the caller's sixteen floats change only on success.
bool EyeProjection(int32_t eye, float* matrix, float, float)
{
    if ((eye != 0 && eye != 1) || !Initialised() || s_Vuforia->plugin.getEyeProjection == nullptr || matrix == nullptr)
        return false;
    Matrix4x4f projection = Matrix4x4f::identity;
    if (!s_Vuforia->plugin.getEyeProjection(eye, projection.GetPtr()))
        return false;
    std::memcpy(matrix, projection.GetPtr(), sizeof(float) * 16);
    return true;
}

// Both arrays hold sixteen floats and are read and written in place: the view is combined with the
// plug-in's transform, the projection is replaced. When the plug-in declines, both stay as passed.
bool CullingOverride(float* view, float* projection, float*)
{
    if (!Initialised() || view == nullptr || projection == nullptr)
        return false;
    Matrix4x4f pluginProjection = Matrix4x4f::identity;
    Matrix4x4f transform = Matrix4x4f::identity;
    if (s_Vuforia->plugin.getCullingOverride != nullptr && !s_Vuforia->plugin.getCullingOverride(pluginProjection.GetPtr(), transform.GetPtr()))
        return false;
    Matrix4x4f engineView;
    std::memcpy(engineView.GetPtr(), view, sizeof(float) * 16);
    Matrix4x4f combined;
    MultiplyMatrices4x4(transform, engineView, combined);
    std::memcpy(view, combined.GetPtr(), sizeof(float) * 16);
    std::memcpy(projection, pluginProjection.GetPtr(), sizeof(float) * 16);
    return true;
}

// Copies the mesh DistortionMaterial last fetched for this eye; any eye other than 0 gets the
// right mesh. The outputs must have room for columns * rows vertices, two floats each for position
// and UV. Without a fetched mesh nothing is written.
void DistortionMesh(int32_t eye, uint32_t columns, uint32_t rows, void* positions, void* uvs, void* indices)
{
    if (!Initialised() || positions == nullptr || uvs == nullptr || indices == nullptr)
    {
        ErrorString("VRVuforia: Get distortion mesh failed, can't get distortion mesh from VRVuforia.");
        return;
    }
    const VRVuforiaDistortionMesh* mesh = eye == 0 ? s_Vuforia->leftMesh : s_Vuforia->rightMesh;
    if (mesh == nullptr || mesh->positions == nullptr || mesh->uvs == nullptr)
        return;
    float* outPositions = static_cast<float*>(positions);
    float* outUVs = static_cast<float*>(uvs);
    const uint32_t vertexCount = columns * rows;
    for (uint32_t vertex = 0; vertex < vertexCount; ++vertex)
    {
        outUVs[vertex * 2] = mesh->uvs[vertex * 2];
        outUVs[vertex * 2 + 1] = mesh->uvs[vertex * 2 + 1];
        // Maps -1..1 to 0..1: -1 becomes 0, 0 becomes 0.5 and 1 stays 1. Source positions have
        // three floats per vertex, and the third is dropped.
        outPositions[vertex * 2] = mesh->positions[vertex * 3] * 0.5f + 0.5f;
        outPositions[vertex * 2 + 1] = mesh->positions[vertex * 3 + 1] * 0.5f + 0.5f;
    }
    if (mesh->indexCount > 5 && mesh->indices != nullptr && columns > 1 && rows > 1)
    {
        // The engine's index array holds two triangles per grid cell; a plug-in reporting
        // more indices than that must not write past it.
        const uint32_t capacityGroups = (columns - 1) * (rows - 1);
        // Six indices make one cell, so an indexCount of 13 gives 2 groups and drops the odd
        // index. A 20 by 20 grid caps this at 19 * 19 = 361 groups, or 2166 indices.
        uint32_t groups = static_cast<uint32_t>(mesh->indexCount) / 6;
        if (groups > capacityGroups)
            groups = capacityGroups;
        uint32_t* outIndices = static_cast<uint32_t*>(indices);
        for (uint32_t index = 0; index < groups * 6; ++index)
            outIndices[index] = mesh->indices[index];
    }
    if (s_Vuforia->plugin.distortionMeshCopied != nullptr)
        s_Vuforia->plugin.distortionMeshCopied();
}

// Returns true only when the plug-in reports changed distortion and the meshes were replaced; the
// material argument is unused. The old meshes are deleted first, so no pointer to them may be kept
// across this call.
bool DistortionMaterial(void*)
{
    if (!Initialised())
        return false;
    const VRVuforiaPluginTable& plugin = s_Vuforia->plugin;
    if (plugin.hasDistortionChanged == nullptr || !plugin.hasDistortionChanged())
        return false;
    if (plugin.beginUpdate != nullptr)
        plugin.beginUpdate();
    FreeMeshes(*s_Vuforia);
    s_Vuforia->leftMesh = NuvroNew<VRVuforiaDistortionMesh>(kMemVR);
    s_Vuforia->rightMesh = NuvroNew<VRVuforiaDistortionMesh>(kMemVR);
    // Zeroed so that DistortionMesh finds null arrays and copies nothing if the plug-in fills in
    // no mesh.
    std::memset(s_Vuforia->leftMesh, 0, sizeof(VRVuforiaDistortionMesh));
    std::memset(s_Vuforia->rightMesh, 0, sizeof(VRVuforiaDistortionMesh));
    if (plugin.getDistortionMeshes != nullptr)
        plugin.getDistortionMeshes(s_Vuforia->leftMesh, s_Vuforia->rightMesh);
    if (plugin.endUpdate != nullptr)
        plugin.endUpdate();
    return true;
}

// Sets starting values and installs the callbacks. The grid and eye texture sizes are provisional:
// RefreshConfiguration overwrites them with what the plug-in reports.
void FillConfiguration(VRDeviceConfiguration& configuration)
{
    configuration.distortionColumns = 20;
    configuration.distortionRows = 20;
    configuration.eyeTextureLayoutMask = 1;
    configuration.eyeTextureWidth = 1024;
    configuration.eyeTextureHeight = 1024;
    configuration.eyeTextureBufferCount = 1;
    configuration.eyeTextureFlags = 0;
    configuration.mirrorBlitMode = 5;
    configuration.mirrorBlitModeLocked = 1;
    configuration.renderThreadSyncMode = 2;
    configuration.flag176 = 1;
    configuration.invertFallbackEyeOffset = 0;
    configuration.eyePosesFromInputTracking = 1;
    configuration.hasDeviceFieldOfView = 1;
    configuration.stereoAspectIsAspectRatio = 1;
    configuration.hasDeviceStereoSeparation = 1;
    configuration.hasEyeViewportRects = 0;
    configuration.pauseWhileUnfocused = 0;
    configuration.unloadBlocked = 0;
    configuration.nativeDevicePointer = nullptr;
    configuration.deviceEvent = &DeviceEvent;
    configuration.renderThreadEvent = &RenderThreadEvent;
    configuration.updateNodeStates = &UpdateNodeStates;
    configuration.refreshConfiguration = &RefreshConfiguration;
    configuration.overrideEyeProjection = &EyeProjection;
    configuration.overrideCullingMatrices = &CullingOverride;
    configuration.distortionMesh = &DistortionMesh;
    configuration.distortionMaterial = &DistortionMaterial;
}
} // namespace

// Only announces the device; the plug-in library isn't loaded until the definition's initialize
// entry runs.
const char* RegisterVuforiaDevice()
{
    VRDeviceDefinition definition;
    // Leaves the fields not assigned below at zero.
    std::memset(&definition, 0, sizeof(definition));
    std::strcpy(definition.name, kVuforiaDeviceName);
    std::strcpy(definition.secondName, kVuforiaDeviceName);
    definition.byte784 = 1;
    definition.byte785 = 1;
    definition.initialize = &InitializeVuforia;
    definition.isUserPresent = &UserPresent;
    PluginInterfaceRegistry* registry = GetPluginInterfaces();
    // Publishes the registration interface if nobody has yet, then looks it up again, so
    // registering doesn't depend on who came first.
    if (registry->FindInterface(&kVRDeviceRegistrationGUID) == nullptr)
        PublishVRDeviceRegistrationInterface();
    auto* registration = static_cast<VRDeviceRegistrationInterface*>(registry->FindInterface(&kVRDeviceRegistrationGUID));
    registration->RegisterVRDeviceDefinition(&definition);
    return kVuforiaDeviceName;
}

// The state is created before loading because the table is loaded straight into it. If loading
// fails or the configuration is null, the state is freed again, the configuration is left
// unwritten and the result is false.
bool InitializeVuforia(VRDeviceConfiguration* configuration)
{
    // A second initialisation starts over with a fresh table.
    FreeState();
    s_Vuforia = NuvroNew<VuforiaState>(kMemVR);
    s_Vuforia->configuration = configuration;
    s_Vuforia->loading = true;
    const bool loaded = LoadVuforiaPlugin(&s_Vuforia->plugin, kVuforiaPluginLibrary);
    if (!loaded)
        ErrorString("VRVuforia: Loading Vuforia Plugin failed.");
    if (!loaded || configuration == nullptr)
    {
        ErrorString("VRVuforia: Initialization failed, can't initialize VRVuforia.");
        FreeState();
        return false;
    }
    FillConfiguration(*configuration);
    s_Vuforia->initialised = true;
    return true;
}

bool IsVuforiaInitialized()
{
    return Initialised();
}

// Points into the shared state, so it becomes invalid at shutdown or the next InitializeVuforia;
// fetch it again rather than storing it. It can be non-null during loading, before
// IsVuforiaInitialized answers true.
const VRVuforiaPluginTable* GetVuforiaPluginTable()
{
    return s_Vuforia != nullptr ? &s_Vuforia->plugin : nullptr;
}

void ShutdownVuforia()
{
    FreeState();
}
