/*
 * Keeps one lazily created registry of plug-in callbacks, the device's bracket calls and the last
 * recorded device type, and passes events to the plug-ins in the order they were added. Both
 * structs are stored by value, so the caller's copy may go away, while the functions they point to
 * must stay callable until the registry is cleared.
 */
#include "Runtime/Misc/RenderingPlugins.h"

#include <vector>

#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Utilities/LazyStatic.h"

namespace
{
struct RenderingPluginList
{
    explicit RenderingPluginList(MemLabelId) {}
    std::vector<RenderingPlugin> plugins;
    RenderingPluginDevice device;
    int deviceType = -1;
};
LazyStaticObject<RenderingPluginList> s_Plugins(kMemManager, "Managers", "RenderingPlugins");
} // namespace

void SetRenderingPluginDevice(const RenderingPluginDevice& device)
{
    s_Plugins->device = device;
}

void AddRenderingPlugin(const RenderingPlugin& plugin)
{
    s_Plugins->plugins.push_back(plugin);
}

void ClearRenderingPlugins()
{
    s_Plugins->plugins.clear();
    s_Plugins->device = RenderingPluginDevice();
    s_Plugins->deviceType = -1;
}

void PluginDeviceEvent(int eventType, int deviceType)
{
    // Recorded before the callbacks run, so a plug-in that asks for the device type during event 0
    // already gets the new one.
    if (eventType == 0)
        s_Plugins->deviceType = deviceType;
    GetGlobalCallbacks().graphicsDeviceEvent.Invoke(eventType);
    for (const RenderingPlugin& plugin : s_Plugins->plugins)
        if (plugin.deviceEvent != nullptr)
            plugin.deviceEvent(eventType, deviceType);
}

void PluginRenderEvent(int eventId)
{
    const RenderingPluginDevice& device = s_Plugins->device;
    // A cleared registry has no query here, so render events are dropped until a device is set.
    if (device.supportsPluginEvents == nullptr || !device.supportsPluginEvents())
        return;
    for (const RenderingPlugin& plugin : s_Plugins->plugins)
    {
        if (plugin.renderEvent == nullptr)
            continue;
        // The bracket is opened per plug-in, after the null check, so a plug-in without a render
        // callback costs no begin and end.
        if (device.beginPluginEvent != nullptr)
            device.beginPluginEvent();
        plugin.renderEvent(eventId);
        if (device.endPluginEvent != nullptr)
            device.endPluginEvent();
    }
}

size_t GetPluginCount()
{
    return s_Plugins->plugins.size();
}

int GetPluginAudioEffectDefinitions(size_t pluginIndex, void*** definitions)
{
    if (pluginIndex >= s_Plugins->plugins.size() || s_Plugins->plugins[pluginIndex].getAudioEffectDefinitions == nullptr)
        return 0;
    return s_Plugins->plugins[pluginIndex].getAudioEffectDefinitions(definitions);
}

int GetPluginDeviceType()
{
    return s_Plugins->deviceType;
}
