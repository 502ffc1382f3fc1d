/*
 * Holds the process-wide state behind the plug-in interfaces: a GUID-to-pointer map, the current
 * renderer id, an event-id counter and the lists of registered extensions. Plug-ins reach it
 * through static tables of function pointers, while the engine calls the free functions below. The
 * map has to exist before an interface can be added, so start-up creates it first and
 * GetPluginInterfaces creates it on demand. Device events update the renderer id and then reach
 * the registered callbacks; extension events and queries walk the extension list in registration
 * order.
 */
#include "Runtime/GfxDevice/PluginInterface.h"

#include <atomic>
#include <map>
#include <vector>

#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Utilities/StaticInit.h"

namespace
{
// Null means there is no registry: before InitRegistry and after CleanupRegistry. Lookups then
// return null and additions are dropped.
std::map<PluginInterfaceGUID, void*>* s_Interfaces = nullptr;
std::atomic<int32_t> s_RendererId{kGfxRendererNull};
std::atomic<int32_t> s_EventIdCounter{11};
std::vector<RenderingExtensionEntry> s_RenderingExtensions;
std::vector<ShaderCompilerExtensionEntry> s_ShaderCompilerExtensions;
std::vector<NativePluginRenderEventFunc> s_NativeRenderPlugins;
NuvroShaderCompilerExtPluginConfigure* s_Configure = nullptr;
ShaderKeywordLookup s_KeywordLookup = nullptr;

// Null is the answer both for a missing registry and for an unknown GUID; a caller cannot tell the
// two apart.
void* FindByHalves(uint64_t high, uint64_t low)
{
    if (s_Interfaces == nullptr)
        return nullptr;
    auto it = s_Interfaces->find(PluginInterfaceGUID{high, low});
    return it != s_Interfaces->end() ? it->second : nullptr;
}
void AddByHalves(uint64_t high, uint64_t low, void* pointer)
{
    if (s_Interfaces == nullptr)
        return;
    // A second registration of a GUID never replaces the first.
    s_Interfaces->emplace(PluginInterfaceGUID{high, low}, pointer);
}
void* Find(const PluginInterfaceGUID* guid) { return guid != nullptr ? FindByHalves(guid->high, guid->low) : nullptr; }
void Add(const PluginInterfaceGUID* guid, void* pointer)
{
    if (guid != nullptr)
        AddByHalves(guid->high, guid->low, pointer);
}

// Filled by position, so the order must match the fields of PluginInterfaceRegistry. The functions
// look at s_Interfaces on each call, which keeps this table's address usable after the map is
// deleted and rebuilt.
PluginInterfaceRegistry s_Registry = {&Find, &Add, &FindByHalves, &AddByHalves};

int32_t GetRendererId() { return s_RendererId.load(); }
void AddDeviceEventCallback(PluginDeviceEventCallback callback) { GetGlobalCallbacks().graphicsDeviceEvent.Register(callback); }
void RemoveDeviceEventCallback(PluginDeviceEventCallback callback) { GetGlobalCallbacks().graphicsDeviceEvent.Unregister(callback); }
// Returns the counter after the addition: from the starting 11, a request for 5 yields 16 and a
// following request for 1 yields 17. The atomic add keeps concurrent requests from claiming the
// same step.
int32_t ReservePluginEventIds(int32_t count) { return s_EventIdCounter.fetch_add(count, std::memory_order_seq_cst) + count; }

PluginGraphicsInterface s_GraphicsInterface = {&GetRendererId, &AddDeviceEventCallback, &RemoveDeviceEventCallback, &ReservePluginEventIds};

// No profiler and no thread registry exist in this program, so every operation of the
// profiler-callbacks interface reports failure.
int32_t NoProfilerCategory(PluginCategoryCallback, void*) { return -1; }
int32_t NoProfilerMarker(PluginMarkerCallback, void*) { return -1; }
int32_t NoProfilerMarkerEvent(const void*, PluginMarkerEventCallback, void*) { return -1; }
int32_t NoProfilerFrame(PluginFrameCallback, void*) { return -1; }
int32_t NoThreadRegistry(PluginThreadCallback, void*) { return -1; }

// Each add and remove pair has the same signature, so one stub fills both slots.
PluginProfilerCallbacks s_ProfilerCallbacks = {
    &NoProfilerCategory, &NoProfilerCategory, &NoProfilerMarker, &NoProfilerMarker,
    &NoProfilerMarkerEvent, &NoProfilerMarkerEvent, &NoProfilerFrame, &NoProfilerFrame,
    &NoThreadRegistry, &NoThreadRegistry,
};

void InitRegistry(void*)
{
    if (s_Interfaces == nullptr)
        s_Interfaces = new std::map<PluginInterfaceGUID, void*>();
}
void InitProfilerCallbacks(void*) { s_Registry.AddInterface(&kPluginProfilerCallbacksGUID, &s_ProfilerCallbacks); }
void InitGraphicsInterface(void*) { s_Registry.AddInterface(&kPluginGraphicsInterfaceGUID, &s_GraphicsInterface); }
void CleanupRegistry(void*)
{
    delete s_Interfaces;
    // Clearing the pointer lets InitRegistry build a new map later and makes a repeated cleanup
    // harmless.
    s_Interfaces = nullptr;
}
void CleanupNothing(void*) {}
void CleanupLists(void*)
{
    delete s_Configure;
    s_Configure = nullptr;
    s_RenderingExtensions.clear();
    s_ShaderCompilerExtensions.clear();
}

// InitRegistry has to run before the two steps below, since AddByHalves discards an entry while
// the map is null.
StaticInitRegistration s_RegistryInit(&InitRegistry, &CleanupRegistry, -10);
StaticInitRegistration s_ProfilerInit(&InitProfilerCallbacks, &CleanupNothing, -9);
StaticInitRegistration s_GraphicsInit(&InitGraphicsInterface, &CleanupLists, 0);
}

PluginInterfaceRegistry* GetPluginInterfaces()
{
    // Valid from the first step of start-up, whether or not the static run has happened.
    if (s_Interfaces == nullptr)
        InitializePluginInterfaces();
    return &s_Registry;
}
PluginGraphicsInterface* GetPluginGraphicsInterface() { return &s_GraphicsInterface; }
PluginProfilerCallbacks* GetPluginProfilerCallbacks() { return &s_ProfilerCallbacks; }

// Repeating this on a live registry changes nothing: the map is kept, and emplace ignores GUIDs
// that are already present.
void InitializePluginInterfaces()
{
    InitRegistry(nullptr);
    InitProfilerCallbacks(nullptr);
    InitGraphicsInterface(nullptr);
}

void ShutdownPluginInterfaces()
{
    CleanupLists(nullptr);
    CleanupRegistry(nullptr);
}

// Leaves the interface map, the device-event callbacks and the keyword lookup as they are. A
// reference obtained earlier from GetShaderCompilerExtPluginConfigure dangles afterwards.
void ResetPluginInterfaceState()
{
    s_RendererId.store(kGfxRendererNull);
    s_EventIdCounter.store(11);
    s_RenderingExtensions.clear();
    s_ShaderCompilerExtensions.clear();
    s_NativeRenderPlugins.clear();
    delete s_Configure;
    s_Configure = nullptr;
}

void DispatchGfxDeviceEvent(void*, int32_t renderer, int32_t eventType)
{
    // Stored before the callbacks run, so one that calls GetRendererId sees the new renderer.
    // Other event types leave the id unchanged.
    if (eventType == 0)
        s_RendererId.store(renderer);
    GetGlobalCallbacks().graphicsDeviceEvent.Invoke(eventType);
}

void AddRenderingExtension(const RenderingExtensionEntry& entry) { s_RenderingExtensions.push_back(entry); }

void SendExtensionEvent(int32_t event, void* data)
{
    for (const RenderingExtensionEntry& entry : s_RenderingExtensions)
        if (entry.eventFunction != nullptr)
            entry.eventFunction(event, data);
}

void IssueExtensionEventAndData(void* parameters)
{
    GfxDevice* device = GetUncheckedGfxDevice();
    if (device == nullptr)
        return;
    for (const RenderingExtensionEntry& entry : s_RenderingExtensions)
        if (entry.eventFunction != nullptr)
            device->IssuePluginEventAndData(entry.eventFunction, parameters);
}

// Mode 1 asks whether some extension answers true, mode 0 whether none does, and mode 2 runs the
// queries but returns false. With no extensions, mode 0 gives true and mode 1 false.
bool QueryExtensions(uint32_t query, int32_t mode)
{
    if (mode < 0 || mode > 2)
        return false;
    bool any = false;
    for (const RenderingExtensionEntry& entry : s_RenderingExtensions)
    {
        if (entry.queryFunction == nullptr)
            continue;
        // The loop does not stop at the first true, so later extensions still see the query.
        if (entry.queryFunction(query))
            any = true;
    }
    if (mode == 2)
        return false;
    return mode == 1 ? any : !any;
}

bool IsPluginRenderEventClaimed(uint32_t eventId) { return QueryExtensions(eventId, 1); }
void IssuePluginRenderEvent(void* parameters) { IssueExtensionEventAndData(parameters); }

void RegisterNativeRenderPlugin(NativePluginRenderEventFunc callback) { s_NativeRenderPlugins.push_back(callback); }
int GetNativeRenderPluginCount() { return int(s_NativeRenderPlugins.size()); }
// The index must be from 0 to GetNativeRenderPluginCount() - 1; operator[] does not check it.
NativePluginRenderEventFunc GetNativeRenderPluginEventFunction(int index) { return s_NativeRenderPlugins[size_t(index)]; }

void AddShaderCompilerExtension(const ShaderCompilerExtensionEntry& entry) { s_ShaderCompilerExtensions.push_back(entry); }

bool ExtensionsClaimProgramType(uint32_t type)
{
    // Masking with 31 keeps the shift inside 32 bits, so type 35 tests bit 3, just as type 3 does.
    for (const ShaderCompilerExtensionEntry& entry : s_ShaderCompilerExtensions)
        if ((entry.programTypeMask & (1u << (type & 31))) != 0)
            return true;
    return false;
}

bool ExtensionsClaimVariantType(uint32_t type)
{
    for (const ShaderCompilerExtensionEntry& entry : s_ShaderCompilerExtensions)
        if ((entry.variantTypeMask & (1u << (type & 31))) != 0)
            return true;
    return false;
}

// Compares two 256-bit sets word by word; one shared bit is enough. The first call may create the
// configuration, whose empty set matches nothing.
bool KeywordsTouchExtensionSet(const uint64_t keywordSet[4])
{
    const NuvroShaderCompilerExtPluginConfigure& configure = GetShaderCompilerExtPluginConfigure();
    for (int i = 0; i < 4; ++i)
        if ((keywordSet[i] & configure.m_Keywords[i]) != 0)
            return true;
    return false;
}

void SetShaderKeywordLookup(ShaderKeywordLookup lookup) { s_KeywordLookup = lookup; }

void NuvroShaderCompilerExtPluginConfigure::AddKeyword(const char* name)
{
    if (name == nullptr || s_KeywordLookup == nullptr)
        return;
    const int index = s_KeywordLookup(name);
    // Four words of 64 bits hold indices 0 to 255; anything else would fall outside m_Keywords.
    if (index < 0 || index > 255)
        return;
    // Index 70 sets bit 6 of word 1, as 70 / 64 is 1 and 70 % 64 is 6. The 64-bit one is needed
    // for shifts of 32 and more.
    m_Keywords[index / 64] |= uint64_t(1) << (index % 64);
}

NuvroShaderCompilerExtPluginConfigure& GetShaderCompilerExtPluginConfigure()
{
    if (s_Configure == nullptr)
        s_Configure = new NuvroShaderCompilerExtPluginConfigure();
    return *s_Configure;
}
