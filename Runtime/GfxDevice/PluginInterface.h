#pragma once
// Interfaces offered to native plug-ins: a registry of interface tables keyed by
// 128-bit GUIDs, the graphics interface and the profiler-callbacks interface, the
// rendering-extension list and the shader-compiler extension state. Every table is a
// fixed-order list of plain function pointers; status results are 0 or -1.

#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

struct PluginInterfaceGUID
{
    uint64_t high;
    uint64_t low;
};
inline bool operator<(const PluginInterfaceGUID& a, const PluginInterfaceGUID& b)
{
    return a.high != b.high ? a.high < b.high : a.low < b.low;
}

struct PluginInterfaceRegistry
{
    void* (*FindInterface)(const PluginInterfaceGUID* guid);
    void (*AddInterface)(const PluginInterfaceGUID* guid, void* pointer);
    void* (*FindInterfaceByHalves)(uint64_t high, uint64_t low);
    void (*AddInterfaceByHalves)(uint64_t high, uint64_t low, void* pointer);
};

inline constexpr PluginInterfaceGUID kPluginGraphicsInterfaceGUID = {0x7CBA0A9CA4DDB544ull, 0x8C5AD4926EB17B11ull};
inline constexpr PluginInterfaceGUID kPluginProfilerCallbacksGUID = {0x572FDB38CE3C4B1Full, 0xA6071A9A7C4F52D8ull};

typedef void (*PluginDeviceEventCallback)(int32_t eventType);
struct PluginGraphicsInterface
{
    int32_t (*GetRendererId)();
    void (*AddDeviceEventCallback)(PluginDeviceEventCallback callback);
    void (*RemoveDeviceEventCallback)(PluginDeviceEventCallback callback);
    int32_t (*ReservePluginEventIds)(int32_t count);
};

struct PluginCategoryDesc
{
    uint16_t id;
    uint16_t flags;
    uint32_t color;
    const char* name;
};
typedef void (*PluginCategoryCallback)(const PluginCategoryDesc* desc, void* userData);
typedef void (*PluginMarkerCallback)(const void* marker, void* userData);
typedef void (*PluginMarkerEventCallback)(const void* marker, int eventType, void* userData);
typedef void (*PluginFrameCallback)(void* userData);
typedef void (*PluginThreadCallback)(const void* threadDesc, void* userData);

struct PluginProfilerCallbacks
{
    int32_t (*AddCategoryCreatedCallback)(PluginCategoryCallback callback, void* userData);
    int32_t (*RemoveCategoryCreatedCallback)(PluginCategoryCallback callback, void* userData);
    int32_t (*AddMarkerCreatedCallback)(PluginMarkerCallback callback, void* userData);
    int32_t (*RemoveMarkerCreatedCallback)(PluginMarkerCallback callback, void* userData);
    int32_t (*AddMarkerEventCallback)(const void* marker, PluginMarkerEventCallback callback, void* userData);
    int32_t (*RemoveMarkerEventCallback)(const void* marker, PluginMarkerEventCallback callback, void* userData);
    int32_t (*AddFrameCallback)(PluginFrameCallback callback, void* userData);
    int32_t (*RemoveFrameCallback)(PluginFrameCallback callback, void* userData);
    int32_t (*AddThreadCreatedCallback)(PluginThreadCallback callback, void* userData);
    int32_t (*RemoveThreadCreatedCallback)(PluginThreadCallback callback, void* userData);
};

PluginInterfaceRegistry* GetPluginInterfaces();
PluginGraphicsInterface* GetPluginGraphicsInterface();
PluginProfilerCallbacks* GetPluginProfilerCallbacks();

// Creates the registry and registers the two interfaces (done by the static
// initialisation run; may be called again after ShutdownPluginInterfaces).
void InitializePluginInterfaces();
void ShutdownPluginInterfaces();
// Fresh counters and lists (tests).
void ResetPluginInterfaceState();

// The device-event dispatch of the backends: event 0 records the renderer id first.
inline constexpr int32_t kGfxDeviceEventCreated = 0;
inline constexpr int32_t kGfxDeviceEventDestroyed = 1;
void DispatchGfxDeviceEvent(void* nativeDevice, int32_t renderer, int32_t eventType);

// Rendering extensions.
typedef void (*RenderingExtensionEventFunc)(int32_t eventId, void* data);
typedef bool (*RenderingExtensionQueryFunc)(uint32_t query);
struct RenderingExtensionEntry
{
    void* plugin;
    RenderingExtensionEventFunc eventFunction;
    RenderingExtensionQueryFunc queryFunction;
};
void AddRenderingExtension(const RenderingExtensionEntry& entry);
void SendExtensionEvent(int32_t event, void* data);
void IssueExtensionEventAndData(void* parameters);
bool QueryExtensions(uint32_t query, int32_t mode);

// Render events a native plug-in claims: a rendering extension claims an event id when its
// query answers true for it, and the engine then leaves that work to the plug-in and issues
// the event with a parameter record instead. The record is read on the render thread when
// the device is threaded, so its owner keeps it alive until the frame has been rendered.
inline constexpr uint32_t kPluginRenderEventOcclusionMesh = 4;
inline constexpr uint32_t kPluginRenderEventMirrorBlit = 32;
bool IsPluginRenderEventClaimed(uint32_t eventId);
void IssuePluginRenderEvent(void* parameters);

// Native render plug-ins called by GfxDevice::IssuePluginEvent.
void RegisterNativeRenderPlugin(NativePluginRenderEventFunc callback);
int GetNativeRenderPluginCount();
NativePluginRenderEventFunc GetNativeRenderPluginEventFunction(int index);

// Shader-compiler extensions.
struct ShaderCompilerExtensionEntry
{
    void* reserved[2];
    uint32_t programTypeMask;
    uint32_t variantTypeMask;
};
void AddShaderCompilerExtension(const ShaderCompilerExtensionEntry& entry);
bool ExtensionsClaimProgramType(uint32_t type);
bool ExtensionsClaimVariantType(uint32_t type);
bool KeywordsTouchExtensionSet(const uint64_t keywordSet[4]);

class INuvroShaderCompilerExtPluginConfigure
{
public:
    virtual ~INuvroShaderCompilerExtPluginConfigure() = default;
    virtual void AddKeyword(const char* name) = 0;
    virtual void AddFlagsFirst(uint32_t bits) = 0;
    virtual void AddFlagsSecond(uint32_t bits) = 0;
};

// Returns the keyword index (0 to 255), or -1 when the registry is full.
typedef int (*ShaderKeywordLookup)(const char* name);
void SetShaderKeywordLookup(ShaderKeywordLookup lookup);

class NuvroShaderCompilerExtPluginConfigure : public INuvroShaderCompilerExtPluginConfigure
{
public:
    void AddKeyword(const char* name) override;
    void AddFlagsFirst(uint32_t bits) override { m_FlagsFirst |= bits; }
    void AddFlagsSecond(uint32_t bits) override { m_FlagsSecond |= bits; }

    uint64_t m_Keywords[4] = {};
    uint32_t m_FlagsFirst = 0;
    uint32_t m_FlagsSecond = 0;
};
NuvroShaderCompilerExtPluginConfigure& GetShaderCompilerExtPluginConfigure();
