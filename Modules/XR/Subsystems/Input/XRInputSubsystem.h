#pragma once
// The input XR kind: a plug-in announces devices by a 32-bit id (from any thread), fills
// each one's definition once when the engine connects it, and writes every device's state
// at each update through the setter entries. Connect and disconnect events wait on a
// lock-free queue until the next dynamic update takes them, in the order they came.

#include <cstdint>

#include "Modules/XR/Subsystems/Input/XRInputDevice.h"
#include "Modules/XR/Subsystems/Input/XRInputSubsystemRegistry.h"
#include "Modules/XR/XRSubsystem.h"
#include "Modules/XR/XRSubsystemDescriptor.h"
#include "Runtime/Utilities/dynamic_array.h"

class AtomicQueue;

typedef void (*XRInputTickFunction)(XRSubsystem* subsystem, void* userData);
typedef int32_t (*XRInputFillDeviceDefinitionFunction)(XRSubsystem* subsystem, void* userData, uint32_t deviceId, INuvroXRInputDeviceDefinition* definition);
typedef int32_t (*XRInputUpdateDeviceStateFunction)(XRSubsystem* subsystem, void* userData, uint32_t deviceId, int32_t updateType, XRInputDeviceState* state);
typedef int32_t (*XRInputHandleDeviceCommandFunction)(XRSubsystem* subsystem, void* userData, uint32_t commandCode, uint64_t deviceHandle, void* buffer, uint32_t size);

// Plug-in record, 40 bytes: 0 user data, 8 tick (optional), 16 fill definition,
// 24 update state, 32 device command.
struct XRInputProvider
{
    void* userData;
    XRInputTickFunction Tick;
    XRInputFillDeviceDefinitionFunction FillDeviceDefinition;
    XRInputUpdateDeviceStateFunction UpdateDeviceState;
    XRInputHandleDeviceCommandFunction HandleDeviceCommand;
};
static_assert(sizeof(XRInputProvider) == 40, "the plug-in's input provider");

inline constexpr uint32_t kXRInputInvalidDeviceId = 0xFFFFFFFFu;

class XRInputSubsystemDescriptor final : public XRSubsystemDescriptor
{
public:
    XRSubsystem* CreateSubsystem() override;
    XRJsonObject* CreateJsonObject(const char* text) override;
    const char* GetManagedDescriptorClass() const override { return "XRInputSubsystemDescriptor"; }
    void RegisterProviderInterface() override;
    const char* GetListKey() const override { return "inputs"; }
    void ReadKindFields(const XRJsonElement& element) override { element.ReadBool("disablesLegacyInput", disablesLegacyInput); }

    bool disablesLegacyInput = false;
};

class XRInputSubsystem final : public XRSubsystem, public IXRInputSubsystem
{
public:
    // Registers with the process's registry unless another one is given.
    XRInputSubsystem();
    explicit XRInputSubsystem(XRInputSubsystemRegistry& registry);
    ~XRInputSubsystem() override;
    const char* GetManagedClass() const override { return "XRInputSubsystem"; }

    int32_t Initialize() override;
    int32_t Start() override;
    void Stop() override;
    void Shutdown() override;

    void Update(int32_t updateType) override;
    bool SendDeviceCommand(uint32_t commandCode, uint64_t deviceHandle, void* buffer, uint32_t size) override;
    XRInputDevice* GetDevice(uint64_t deviceHandle) override;
    XRInputDevice* GetDeviceById(uint32_t deviceId) override;

    int32_t GetRegistrySlot() const { return m_RegistrySlot; }
    const dynamic_array<XRInputDevice*>& GetDevices() const { return m_Devices; }
    const XRInputProvider& GetProvider() const { return m_Provider; }

    // Interface entries 1 to 4 (the subsystem is the plug-in's first argument).
    static int32_t RegisterInputProvider(XRSubsystem* subsystem, const XRInputProvider* provider);
    static int32_t DeviceConnected(XRSubsystem* subsystem, uint32_t deviceId);
    static int32_t DeviceDisconnected(XRSubsystem* subsystem, uint32_t deviceId);
    static int32_t GetNativeDevicePointer(XRSubsystem* subsystem, void** outPointer);

private:
    enum EventKind : uintptr_t
    {
        kEventConnect = 0,
        kEventDisconnect = 1,
    };
    void QueueEvent(uint32_t deviceId, EventKind kind);
    void ConnectDevice(uint32_t deviceId);
    void DisconnectDevice(uint32_t deviceId);
    bool DisablesLegacyInput() const;

    XRInputSubsystemRegistry& m_Registry;
    XRInputProvider m_Provider;
    int32_t m_RegistrySlot = -1;
    dynamic_array<XRInputDevice*> m_Devices;
    AtomicQueue* m_PendingEvents;
    AtomicQueue* m_SpentEvents;
};

inline constexpr XRInterfaceGUID kXRInputInterfaceGUID = {0x4F420C21716B48C0ull, 0xA99D839EBBF644ADull};

// The input kind's interface table, 20 entries.
struct XRInputInterface
{
    int32_t (*RegisterLifecycleProvider)(const char* pluginName, const char* id, const XRLifecycleProvider* provider);
    int32_t (*RegisterInputProvider)(XRSubsystem* subsystem, const XRInputProvider* provider);
    int32_t (*DeviceConnected)(XRSubsystem* subsystem, uint32_t deviceId);
    int32_t (*DeviceDisconnected)(XRSubsystem* subsystem, uint32_t deviceId);
    int32_t (*GetNativeDevicePointer)(XRSubsystem* subsystem, void** outPointer);
    int32_t (*SetName)(INuvroXRInputDeviceDefinition* definition, const char* name);
    int32_t (*SetRole)(INuvroXRInputDeviceDefinition* definition, int32_t role);
    int32_t (*SetManufacturer)(INuvroXRInputDeviceDefinition* definition, const char* manufacturer);
    int32_t (*SetSerialNumber)(INuvroXRInputDeviceDefinition* definition, const char* serialNumber);
    uint32_t (*AddFeature)(INuvroXRInputDeviceDefinition* definition, const char* name, int32_t type);
    uint32_t (*AddCustomFeature)(INuvroXRInputDeviceDefinition* definition, const char* name, uint32_t size);
    uint32_t (*AddFeatureAndUsage)(INuvroXRInputDeviceDefinition* definition, const char* name, int32_t type, const char* usage);
    int32_t (*AddFeatureUsage)(INuvroXRInputDeviceDefinition* definition, uint32_t featureIndex, const char* usage);
    int32_t (*SetFeatureBytes)(XRInputDeviceState* state, uint32_t featureIndex, const void* data, uint32_t size);
    int32_t (*SetBinary)(XRInputDeviceState* state, uint32_t featureIndex, bool value);
    int32_t (*SetDiscreteState)(XRInputDeviceState* state, uint32_t featureIndex, uint32_t value);
    int32_t (*SetAxis)(XRInputDeviceState* state, uint32_t featureIndex, float value);
    int32_t (*SetAxis2D)(XRInputDeviceState* state, uint32_t featureIndex, float x, float y);
    int32_t (*SetAxis3D)(XRInputDeviceState* state, uint32_t featureIndex, float x, float y, float z);
    int32_t (*SetRotation)(XRInputDeviceState* state, uint32_t featureIndex, float x, float y, float z, float w);
};
static_assert(sizeof(XRInputInterface) == 20 * sizeof(void*), "the input interface has 20 entries");

// The published table (the one a plug-in finds under the input GUID).
const XRInputInterface& GetXRInputInterface();
