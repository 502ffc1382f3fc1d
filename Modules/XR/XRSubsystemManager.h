#pragma once
// The XR module's manager. Before the graphics device exists every kind publishes its
// plug-in interface and the plug-in manifests of the data folder are read: one library
// record per manifest ("NuvroSubsystemsManifest.json" in each folder directly inside
// "NuvroSubsystems") and the descriptors it declares. A plug-in's library is loaded only
// when a subsystem of it is created. The manager owns the records, descriptors and
// instances, starts the subsystems that stand in for parts of the legacy VR device, and
// reports the installed providers to analytics.

#include <cstdint>
#include <memory>
#include <vector>

#include "Runtime/Utilities/CoreString.h"

class XRJsonObject;
class XRSubsystem;
class XRSubsystemDescriptor;
struct XRLifecycleProvider;

// A plug-in library: loaded through the platform by name. Names are plain names, never
// paths: a name with a path separator or ".." is refused before the platform sees it.
class XRLibrary
{
public:
    XRLibrary() = default;
    XRLibrary(const XRLibrary&) = delete;
    XRLibrary& operator=(const XRLibrary&) = delete;
    virtual ~XRLibrary() { Unload(); }

    bool Load(const core::string& name);
    void Unload()
    {
        m_Loaded = false;
        m_Handle = nullptr;
    }
    bool IsLoaded() const { return m_Loaded; }
    void* GetHandle() const { return m_Handle; }

private:
    bool m_Loaded = false;
    void* m_Handle = nullptr;
};

// One accepted manifest.
struct XRLibraryRecord
{
    core::string name;
    core::string version;
    core::string libraryName;
    core::string manifestPath;
    bool supportsManagedProviders = false;
    XRLibrary library;
};

class XRSubsystemManager
{
public:
    XRSubsystemManager() = default;
    XRSubsystemManager(const XRSubsystemManager&) = delete;
    XRSubsystemManager& operator=(const XRSubsystemManager&) = delete;
    // Destroys every instance, then the records and descriptors, then the prototypes.
    virtual ~XRSubsystemManager();

    // One default descriptor per kind, in registration order (owned).
    void AddPrototype(std::unique_ptr<XRSubsystemDescriptor> prototype);
    // Every prototype's RegisterProviderInterface, in order.
    void RegisterProviderInterfaces();

    // Reads the manifests below the data folder (the engine's when none is given),
    // releasing what an earlier reading built first, then reports them to analytics.
    void LoadManifests();
    void LoadManifests(const core::string& dataFolder);

    // The descriptor's one instance, made, its library loaded and initialised on first
    // use; null when the library, the kind or the plug-in's Initialize fails.
    XRSubsystem* CreateSubsystem(XRSubsystemDescriptor* descriptor);
    void DestroySubsystem(XRSubsystem* instance);
    void DestroyAllSubsystems();
    // The script side's descriptor objects made anew: one per creatable descriptor (the
    // support descriptors get none).
    void CreateManagedDescriptors();

    // Creates for each kind of the mask the first creatable descriptor that overrides the
    // legacy VR device and whose id contains the device name; the mask of kinds created.
    int32_t StartLegacyVRSubsystems(const char* deviceName, int32_t kindMask);
    bool StartVRSubsystems();
    void StopVRSubsystems();
    void DestroyVRSubsystems();

    // One "xrSubsystemInfo" per creatable descriptor (id, plugin_name, version, library_name).
    void ReportManifestAnalytics() const;
    // "xrSubsystemInfo" naming only the id.
    static void ReportSingleSubsystemAnalytics(const char* id);

    // What a plug-in's RegisterLifecycleProvider does: 2 for names of 128 characters or
    // more or an incomplete provider, 1 when no descriptor matches, else 0.
    int32_t RegisterLifecycleProvider(const char* pluginName, const char* id, const XRLifecycleProvider* provider);

    const std::vector<std::unique_ptr<XRLibraryRecord>>& GetLibraries() const { return m_Libraries; }
    const std::vector<XRSubsystemDescriptor*>& GetCreatableDescriptors() const { return m_CreatableDescriptors; }
    const std::vector<XRSubsystemDescriptor*>& GetSupportDescriptors() const { return m_SupportDescriptors; }
    const std::vector<XRSubsystem*>& GetInstances() const { return m_Instances; }
    const std::vector<XRSubsystem*>& GetLegacyVRInstances() const { return m_LegacyVRInstances; }

private:
    void ReleaseManifests();
    void ReadManifest(const core::string& manifestPath, const core::string& text);

    std::vector<std::unique_ptr<XRLibraryRecord>> m_Libraries;
    std::vector<std::unique_ptr<XRSubsystemDescriptor>> m_Prototypes;
    std::vector<std::unique_ptr<XRJsonObject>> m_DescriptorLists;
    std::vector<XRSubsystemDescriptor*> m_CreatableDescriptors;
    std::vector<XRSubsystemDescriptor*> m_SupportDescriptors;
    std::vector<XRSubsystem*> m_Instances;
    std::vector<XRSubsystem*> m_LegacyVRInstances;
};

// The manager, made on first use.
XRSubsystemManager& GetXRSubsystemManager();
// Null until first use.
XRSubsystemManager* GetXRSubsystemManagerPtr();
// Destroys the manager (engine shutdown clean-up, tests); the next use makes a new one.
void DestroyXRSubsystemManager();
