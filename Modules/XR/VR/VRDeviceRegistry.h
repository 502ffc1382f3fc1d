#pragma once
// The VR device registry: the process's list of device definitions that providers
// register by name, and the one registry object that picks a device by name (the
// "vrmode" argument first, then the build's enabled devices), creates, initialises and
// removes it, serves load requests once per frame and tells scripts of a new device.
//
// Providers register through the VR device registration interface, published in the
// native plug-in interface registry under kVRDeviceRegistrationGUID: three functions,
// register a definition, ask for eye-texture recreation, ask for subsystem kinds.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <utility>

#include "Runtime/GfxDevice/PluginInterface.h"
#include "Runtime/Utilities/CoreString.h"
#include "Runtime/Utilities/dynamic_array.h"
#include "Modules/XR/VR/VRDeviceRecords.h"

class VRDevice;

inline constexpr PluginInterfaceGUID kVRDeviceRegistrationGUID = {0x3c1feeff22f14e65ull, 0x80ccba4f19682df3ull};
inline constexpr const char* kVRNoDeviceName = "None";

struct VRDeviceRegistrationInterface
{
    void (*RegisterVRDeviceDefinition)(const VRDeviceDefinition* definition);
    void (*RequestEyeTextureRecreation)();
    bool (*HasSubsystemKinds)(int32_t mask);
};

// The definition list. A definition enters only when the build enables a device of its
// name (ASCII case-insensitive); a newer one of a name replaces the older and goes last.
void RegisterVRDeviceDefinition(const VRDeviceDefinition& definition);
const VRDeviceDefinition* FindVRDeviceDefinition(core::string_ref name);
size_t GetVRDeviceDefinitionCount();
const VRDeviceDefinition& GetVRDeviceDefinition(size_t index);
void ClearVRDeviceDefinitions();
// Publishes the registration interface in the plug-in interface registry.
void PublishVRDeviceRegistrationInterface();
// Registers the built-in providers' definitions, then the empty device "None", through
// the published interface.
void RegisterNoneDevice();
// Built-in providers that register with RegisterNoneDevice, in the order added.
typedef void (*VRBuiltinDeviceRegistration)();
void AddVRBuiltinDeviceRegistration(VRBuiltinDeviceRegistration registration);
void ClearVRBuiltinDeviceRegistrations();

// What the registry asks of the rest of the player; each null restores the default
// (the build settings' enabled VR devices; the script method "InvokeDeviceLoaded" of
// "XRDevice" is reached through a notifier the VR bindings install, none by default; the
// input manager's quit request with exit code 0).
typedef dynamic_array<core::string> (*VREnabledDeviceNamesSource)();
void SetVREnabledDeviceNamesSource(VREnabledDeviceNamesSource source);
typedef void (*VRDeviceLoadedNotifier)(const core::string& loadedDeviceName);
void SetVRDeviceLoadedNotifier(VRDeviceLoadedNotifier notifier);
typedef void (*VRQuitFunction)();
void SetVRQuitFunction(VRQuitFunction function);

class VRDeviceRegistry
{
public:
    VRDeviceRegistry();
    ~VRDeviceRegistry();
    VRDeviceRegistry(const VRDeviceRegistry&) = delete;
    VRDeviceRegistry& operator=(const VRDeviceRegistry&) = delete;

    // The start-up list: "vrmode"'s names, then the build's; exactly "None" when the build
    // enables no device.
    void BuildRequestedDeviceList(dynamic_array<core::string>& out) const;
    void LoadDevicesFromList(const dynamic_array<core::string>& names, bool initialize);
    void UnloadDevice();
    void RequestLoadDevices(const dynamic_array<core::string>& names, bool enableAfterLoad, bool warnIfAlreadyLoaded);
    void EnsureDeviceInitialized();
    // Once per frame (the XR early update's second list).
    void Update();
    void SyncQuitAndFocus();

    // Engine events.
    void OnBeforeGraphicsDeviceCreated();
    void OnExitPlayMode();

    VRDevice* GetDevice() const { return m_Device.get(); }
    const core::string& GetLoadedDeviceName() const { return m_LoadedDeviceName; }
    bool IsDeviceInitialized() const { return m_DeviceInitialized; }
    bool IsLoadRequested() const { return m_LoadRequested; }
    const dynamic_array<core::string>& GetRequestedDevices() const { return m_RequestedDevices; }

private:
    void DestroyDevice();
    bool InitializeDevice();

    bool m_LoadRequested = false;
    bool m_EnableAfterLoad = false;
    dynamic_array<core::string> m_RequestedDevices{kMemVR};
    core::string m_LoadedDeviceName;
    bool m_DeviceInitialized = false;
    bool m_DeviceCreated = false;
    std::map<core::string, std::pair<float, float>> m_SavedScales;
    bool m_WarnIfAlreadyLoaded = false;
    float m_SavedTargetFrameRate = 0.0f;
    // Whether m_SavedTargetFrameRate holds a rate taken from the application.
    bool m_TargetFrameRateSaved = false;
    // The device reads its definition for its whole life, so it gets its own copy: the
    // list may grow or replace records while the device lives.
    std::unique_ptr<VRDeviceDefinition> m_DeviceDefinition;
    std::unique_ptr<VRDevice> m_Device;
};

// The registry between the VR module's initialise and clean-up; null outside.
VRDeviceRegistry* GetVRDeviceRegistry();
// Creates the registry and registers its engine-event handlers (each once); a second
// call while it exists does nothing.
void CreateVRDeviceRegistry();
void DestroyVRDeviceRegistry();

// "NuvroEngine.XR.XRSettings::get_enabled": the current device's enabled flag, false
// without a device.
bool IsXREnabled();
