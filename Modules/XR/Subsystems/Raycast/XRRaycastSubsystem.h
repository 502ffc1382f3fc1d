/*
 * Declares the contract between the engine and a raycast plug-in. The descriptor creates
 * subsystems and publishes the interface under its GUID; the plug-in registers a provider, and a
 * caller fetches it with GetProvider and passes its user data back to the function along with a
 * query and a hit array.
 */
#pragma once
// The raycast XR kind: it only keeps the plug-in's raycast function; hits are exchanged in
// an array of 56-byte records the engine owns, which the plug-in sizes through the
// interface's two entries.

#include <cstdint>
#include <vector>

#include "Modules/XR/XRSubsystem.h"
#include "Modules/XR/XRSubsystemDescriptor.h"

// The contents stay opaque here; only the size is agreed.
struct XRRaycastHitRecord
{
    uint8_t bytes[56];
};
static_assert(sizeof(XRRaycastHitRecord) == 56, "the hit records exchanged with the plug-in");

typedef std::vector<XRRaycastHitRecord> XRRaycastHits;
// Zero means success; the default provider answers 1.
typedef int32_t (*XRRaycastFunction)(XRSubsystem* subsystem, void* userData, const void* query, XRRaycastHits* hits);

// Plug-in record, 16 bytes: user data, raycast.
struct XRRaycastProvider
{
    void* userData;
    XRRaycastFunction raycast;
};
static_assert(sizeof(XRRaycastProvider) == 16, "the plug-in's raycast provider");

class XRRaycastSubsystemDescriptor final : public XRSubsystemDescriptor
{
public:
    XRSubsystem* CreateSubsystem() override;
    XRJsonObject* CreateJsonObject(const char* text) override;
    const char* GetManagedDescriptorClass() const override { return "XRRaycastSubsystemDescriptor"; }
    void RegisterProviderInterface() override;
    const char* GetListKey() const override { return "raycasts"; }
};

class XRRaycastSubsystem final : public XRSubsystem
{
public:
    XRRaycastSubsystem();
    const char* GetManagedClass() const override { return "XRRaycastSubsystem"; }

    static int32_t RegisterRaycastProvider(XRSubsystem* subsystem, const XRRaycastProvider* provider);
    // Either sizing entry may reallocate the array, so a pointer from an earlier call must not be
    // used after the next one.
    static XRRaycastHitRecord* SetHitCount(XRRaycastHits* hits, uint64_t count);
    static XRRaycastHitRecord* AddHits(XRRaycastHits* hits, uint64_t count);

    const XRRaycastProvider& GetProvider() const { return m_Provider; }

private:
    // Held by value, so the plug-in's own record need not outlive the registration.
    XRRaycastProvider m_Provider;
};

inline constexpr XRInterfaceGUID kXRRaycastInterfaceGUID = {0xDD8B50408AFB42FFull, 0x964BBBAE4AA9E383ull};

// Plug-ins reach the entries by position, so their order and signatures must not change.
struct XRRaycastInterface
{
    int32_t (*RegisterLifecycleProvider)(const char* pluginName, const char* id, const XRLifecycleProvider* provider);
    int32_t (*RegisterRaycastProvider)(XRSubsystem* subsystem, const XRRaycastProvider* provider);
    XRRaycastHitRecord* (*SetHitCount)(XRRaycastHits* hits, uint64_t count);
    XRRaycastHitRecord* (*AddHits)(XRRaycastHits* hits, uint64_t count);
};
