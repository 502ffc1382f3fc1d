#pragma once
// Native rendering plug-ins: each may answer graphics-device events, render events
// and a list of audio-effect definitions. The list starts empty.

#include <cstddef>

struct RenderingPlugin
{
    int (*getAudioEffectDefinitions)(void*** definitions) = nullptr;
    void (*deviceEvent)(int eventType, int deviceType) = nullptr;
    void (*renderEvent)(int eventId) = nullptr;
};

// Whether the graphics device brackets plug-in events, and its bracket calls; the
// graphics module fills it when its device starts.
struct RenderingPluginDevice
{
    bool (*supportsPluginEvents)() = nullptr;
    void (*beginPluginEvent)() = nullptr;
    void (*endPluginEvent)() = nullptr;
};
void SetRenderingPluginDevice(const RenderingPluginDevice& device);

void AddRenderingPlugin(const RenderingPlugin& plugin);
void ClearRenderingPlugins();

// Event type 0 (initialise) records the device type.
void PluginDeviceEvent(int eventType, int deviceType);
void PluginRenderEvent(int eventId);
size_t GetPluginCount();
// The count the plug-in's query returns, 0 for a bad index or no query.
int GetPluginAudioEffectDefinitions(size_t pluginIndex, void*** definitions);
int GetPluginDeviceType();
