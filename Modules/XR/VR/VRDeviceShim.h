#pragma once
// The VR device shim: XR subsystems that take over parts of the legacy VR path answer
// some device operations themselves while the rest still reach the real device. The shim
// keeps one (function, user data) entry per operation; while any entry is replaced it puts
// VRDeviceShim, whose every operation calls its entry, into the current-device slot, and
// the default entries forward to the device that was there. Replacements take effect at
// the next Update (run from the renderSync list once the render thread is idle) through a
// double-buffered table, so an operation never sees the table change within a frame.

#include <cstdint>

#include "Runtime/Interfaces/ModuleInterfaces.h"

typedef void (*VRDeviceShimFunction)();

// An entry: the function is called with the user data in place of the device, then the
// operation's own arguments, and returns the operation's result.
struct VRDeviceShimEntry
{
    VRDeviceShimFunction function;
    void* userData;
};

class VRDeviceShim;

class IVRDeviceShim
{
public:
    IVRDeviceShim() = default;
    IVRDeviceShim(const IVRDeviceShim&) = delete;
    IVRDeviceShim& operator=(const IVRDeviceShim&) = delete;
    // Frees the tables without touching the current-device slot (static clean-up at exit).
    virtual ~IVRDeviceShim();

    void SetEntry(uint32_t index, VRDeviceShimFunction function, void* userData);
    void ResetEntry(uint32_t index);
    void Update();
    bool IsInstalled() const { return m_Installed; }

    // The forwarding function of an entry.
    static VRDeviceShimFunction GetDefaultFunction(uint32_t index);

private:
    struct TableBlock
    {
        VRDeviceShimEntry tables[2][kVRDeviceShimEntryCount];
        uint32_t backIndex;
        VRDeviceShimEntry* front;
        VRDeviceShimEntry* back;
    };
    static void FillDefaults(VRDeviceShimEntry* table);
    static bool IsDefaultTable(const VRDeviceShimEntry* table);
    static void UpdateFromRenderSync(const void* shim);
    void Deactivate();

    TableBlock* m_Block = nullptr;
    VRDeviceShimEntry** m_BackTableReference = nullptr;
    VRDeviceShimEntry* m_Pending = nullptr;
    VRDeviceShim* m_Device = nullptr;
    bool m_Installed = false;
};

// Made on first use.
IVRDeviceShim& GetIVRDeviceShim();
// Destroys the shim (static clean-up, tests); the next use makes a new one.
void DestroyIVRDeviceShim();

// The real current device beneath the shim: the wrapped device while the shim is
// installed in the slot, else the slot's content.
IVRDevice* GetCurrentVRDevice();
