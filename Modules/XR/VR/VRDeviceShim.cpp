/*
 * Puts a forwarding device into the current-device slot and routes its operations through a table
 * of functions that can be replaced one by one. SetEntry and ResetEntry edit a pending table
 * before installation and the back table afterwards; Update installs the device, flips the tables,
 * or removes everything once the back table holds nothing but defaults. The forwarding defaults
 * and the older operations both read the file-wide wrapped-device pointer, which Update and
 * Deactivate set together with the slot. The first SetEntry registers Update with the renderSync
 * list, and Deactivate unregisters it.
 */
#include "Modules/XR/VR/VRDeviceShim.h"

#include <cstring>

#include "Modules/XR/XRFrameCallbacks.h"
#include "Runtime/Logging/DebugAssert.h"

namespace
{
IVRDeviceShim* s_Shim = nullptr;
// The device that was current when the shim went into the slot.
IVRDevice* s_WrappedDevice = nullptr;

// Puts the user data in front of an operation's parenthesised parameter list: () becomes (void*
// userData), and (int32_t eye) becomes (void* userData, int32_t eye). __VA_OPT__ drops the comma
// for an empty list.
#define NUVRO_VR_WITH_USER_DATA(...) (void* userData __VA_OPT__(, ) __VA_ARGS__)

// One forwarding default per operation: the same call on the wrapped device, or the
// operation's answer without a device.
#define NUVRO_VR_DEFAULT(entry, Return, Name, Qualifier, NoDevice, Parameters, Arguments) \
    Return Default##Name NUVRO_VR_WITH_USER_DATA Parameters \
    { \
        (void)userData; \
        if (s_WrappedDevice != nullptr) \
            return s_WrappedDevice->Name Arguments; \
        return NoDevice; \
    }
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
NUVRO_VR_DEVICE_OPERATIONS(NUVRO_VR_DEFAULT)
#pragma GCC diagnostic pop
#undef NUVRO_VR_DEFAULT

struct DefaultFunctions
{
    VRDeviceShimFunction functions[kVRDeviceShimEntryCount] = {};
    DefaultFunctions()
    {
// Storing by entry number makes the table independent of the order in which the operations are
// listed. The cast drops the signature; VRDeviceShim casts back to the same one before calling, as
// the language requires.
#define NUVRO_VR_DEFAULT_ENTRY(entry, Return, Name, Qualifier, NoDevice, Parameters, Arguments) \
    functions[entry] = reinterpret_cast<VRDeviceShimFunction>(&Default##Name);
        NUVRO_VR_DEVICE_OPERATIONS(NUVRO_VR_DEFAULT_ENTRY)
#undef NUVRO_VR_DEFAULT_ENTRY
    }
};
const DefaultFunctions& Defaults()
{
    // Built on the first call, so the order of static initialisation between source files does not
    // matter.
    static const DefaultFunctions defaults;
    return defaults;
}
} // namespace

// Every operation loads the front table and calls its entry.
class VRDeviceShim final : public IVRDevice
{
public:
    // Takes the address of the block's front pointer, not of a table, so a flip in Update reaches
    // the device without changing it.
    explicit VRDeviceShim(VRDeviceShimEntry* const* front) : m_Front(front) {}

#define NUVRO_VR_CALL_ARGUMENTS(...) (entry.userData __VA_OPT__(, ) __VA_ARGS__)
#define NUVRO_VR_FORWARD(index, Return, Name, Qualifier, NoDevice, Parameters, Arguments) \
    Return Name Parameters Qualifier override \
    { \
        const VRDeviceShimEntry& entry = (*m_Front)[index]; \
        typedef Return(*Function) NUVRO_VR_WITH_USER_DATA Parameters; \
        return reinterpret_cast<Function>(entry.function) NUVRO_VR_CALL_ARGUMENTS Arguments; \
    }
    NUVRO_VR_DEVICE_OPERATIONS(NUVRO_VR_FORWARD)
#undef NUVRO_VR_FORWARD
#undef NUVRO_VR_CALL_ARGUMENTS

    // The engine's older operations have no entries: they reach the wrapped device.
    bool GetCullingMatrices(const Camera& camera, Matrix4x4f& view, Matrix4x4f& projection, float& stereoValue) override
    {
        // Without a wrapped device the answer is false and the output arguments stay as the caller
        // left them.
        return s_WrappedDevice != nullptr && s_WrappedDevice->GetCullingMatrices(camera, view, projection, stereoValue);
    }
    void AddCamera(Camera& camera) override
    {
        if (s_WrappedDevice != nullptr)
            s_WrappedDevice->AddCamera(camera);
    }
    void RemoveCamera(Camera& camera) override
    {
        if (s_WrappedDevice != nullptr)
            s_WrappedDevice->RemoveCamera(camera);
    }
    bool GetEyeViewMatrix(const Camera& camera, int eye, Matrix4x4f& out) override
    {
        return s_WrappedDevice != nullptr && s_WrappedDevice->GetEyeViewMatrix(camera, eye, out);
    }
    bool GetEyeProjectionMatrix(const Camera& camera, int eye, Matrix4x4f& out) override
    {
        return s_WrappedDevice != nullptr && s_WrappedDevice->GetEyeProjectionMatrix(camera, eye, out);
    }
    bool GetStereoSeparation(float& separation) const override { return s_WrappedDevice != nullptr && s_WrappedDevice->GetStereoSeparation(separation); }
    bool GetEyeTextureSize(int& width, int& height) const override { return s_WrappedDevice != nullptr && s_WrappedDevice->GetEyeTextureSize(width, height); }
    bool WantsPlainShadowMapDepth() const override { return s_WrappedDevice != nullptr && s_WrappedDevice->WantsPlainShadowMapDepth(); }
    bool HasOwnFrameRate() const override { return s_WrappedDevice != nullptr && s_WrappedDevice->HasOwnFrameRate(); }
    bool CreateSurfaceTexture(unsigned int& glTextureName, RenderSurfaceBase& surface) override
    {
        return s_WrappedDevice != nullptr && s_WrappedDevice->CreateSurfaceTexture(glTextureName, surface);
    }
    bool ReleaseSurfaceTexture(RenderSurfaceBase& surface) override { return s_WrappedDevice != nullptr && s_WrappedDevice->ReleaseSurfaceTexture(surface); }

private:
    VRDeviceShimEntry* const* m_Front;
};

IVRDeviceShim::~IVRDeviceShim()
{
    if (m_Installed)
        GetXRFrameCallbacks().renderSync.Unregister(&UpdateFromRenderSync, this);
    delete m_Device;
    delete m_Block;
    delete[] m_Pending;
}

VRDeviceShimFunction IVRDeviceShim::GetDefaultFunction(uint32_t index)
{
    return index < uint32_t(kVRDeviceShimEntryCount) ? Defaults().functions[index] : nullptr;
}

void IVRDeviceShim::FillDefaults(VRDeviceShimEntry* table)
{
    for (int i = 0; i < kVRDeviceShimEntryCount; ++i)
        table[i] = {Defaults().functions[i], nullptr};
}

bool IVRDeviceShim::IsDefaultTable(const VRDeviceShimEntry* table)
{
    // User data counts too: a default function with non-null user data is a replacement and keeps
    // the shim installed.
    for (int i = 0; i < kVRDeviceShimEntryCount; ++i)
        if (table[i].function != Defaults().functions[i] || table[i].userData != nullptr)
            return false;
    return true;
}

void IVRDeviceShim::UpdateFromRenderSync(const void* shim)
{
    static_cast<IVRDeviceShim*>(const_cast<void*>(shim))->Update();
}

void IVRDeviceShim::SetEntry(uint32_t index, VRDeviceShimFunction function, void* userData)
{
    DebugAssertMsg(index < uint32_t(kVRDeviceShimEntryCount), "shim entry index out of range");
    // Tested again after the assertion so that an index out of range writes nothing if execution
    // goes on past it.
    if (index >= uint32_t(kVRDeviceShimEntryCount))
        return;
    if (m_Installed)
    {
        (*m_BackTableReference)[index] = {function, userData};
        return;
    }
    // The first replacement allocates the pending table and registers Update; later ones find the
    // table and skip both, so one registration lasts until Deactivate.
    if (m_Pending == nullptr)
    {
        m_Pending = new VRDeviceShimEntry[kVRDeviceShimEntryCount];
        FillDefaults(m_Pending);
        GetXRFrameCallbacks().renderSync.Register(&UpdateFromRenderSync, this);
    }
    m_Pending[index] = {function, userData};
}

void IVRDeviceShim::ResetEntry(uint32_t index)
{
    DebugAssertMsg(index < uint32_t(kVRDeviceShimEntryCount), "shim entry index out of range");
    if (index >= uint32_t(kVRDeviceShimEntryCount))
        return;
    const VRDeviceShimEntry defaultEntry = {Defaults().functions[index], nullptr};
    if (m_Installed)
        (*m_BackTableReference)[index] = defaultEntry;
    else if (m_Pending != nullptr)
        m_Pending[index] = defaultEntry;
}

void IVRDeviceShim::Update()
{
    if (m_Pending != nullptr && !m_Installed)
    {
        m_Block = new TableBlock();
        m_Block->front = m_Block->tables[0];
        m_Block->back = m_Block->tables[1];
        m_Block->backIndex = 1;
        // Points at the back pointer itself, so SetEntry and ResetEntry follow it to the other
        // table after a flip.
        m_BackTableReference = &m_Block->back;
        std::memcpy(m_Block->back, m_Pending, sizeof(m_Block->tables[1]));
        FillDefaults(m_Pending);
        m_Device = new VRDeviceShim(&m_Block->front);
        s_WrappedDevice = GetIVRDevice();
        SetIVRDevice(m_Device);
        m_Installed = true;
    }
    if (!m_Installed)
        return;
    // A replacement that was set and reset before the first Update gets here straight after
    // installation, so the shim goes in and out within one call.
    if (IsDefaultTable(m_Block->back))
    {
        Deactivate();
        return;
    }
    // On the first pass a is 1: table 1, holding the former pending entries, becomes the front,
    // table 0 the back, and backIndex turns 0. The next pass swaps them again.
    const uint32_t a = m_Block->backIndex;
    m_Block->front = m_Block->tables[a];
    m_Block->back = m_Block->tables[1 - a];
    m_Block->backIndex = 1 - a;
    // Edits change single entries of the back table, so it must start as a copy of the new front;
    // otherwise the next flip would lose replacements already in force.
    std::memcpy(m_Block->tables[1 - a], m_Block->tables[a], sizeof(m_Block->tables[a]));
    // Another device was made current meanwhile: wrap it instead.
    if (GetIVRDevice() != m_Device)
    {
        s_WrappedDevice = GetIVRDevice();
        SetIVRDevice(m_Device);
    }
}

void IVRDeviceShim::Deactivate()
{
    if (!m_Installed)
        return;
    m_Installed = false;
    // The slot gets the wrapped device back before the shim device and its tables are deleted, so
    // it is not left pointing at freed memory.
    SetIVRDevice(s_WrappedDevice);
    s_WrappedDevice = nullptr;
    delete m_Device;
    m_Device = nullptr;
    delete m_Block;
    m_Block = nullptr;
    m_BackTableReference = nullptr;
    delete[] m_Pending;
    m_Pending = nullptr;
    GetXRFrameCallbacks().renderSync.Unregister(&UpdateFromRenderSync, this);
}

IVRDeviceShim& GetIVRDeviceShim()
{
    if (s_Shim == nullptr)
        s_Shim = new IVRDeviceShim();
    return *s_Shim;
}

// Leaves the slot alone: if the shim was installed, the caller must set the slot before the
// current device is used again.
void DestroyIVRDeviceShim()
{
    delete s_Shim;
    s_Shim = nullptr;
    s_WrappedDevice = nullptr;
}

IVRDevice* GetCurrentVRDevice()
{
    IVRDevice* current = GetIVRDevice();
    // An installed shim may wrap no device at all, in which case the result is null although the
    // slot holds the shim.
    if (current != nullptr && s_Shim != nullptr && s_Shim->IsInstalled())
        return s_WrappedDevice;
    return current;
}
