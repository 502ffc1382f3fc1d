/*
 * Drives the registry with callbacks that append to one shared trace string, so a single
 * comparison checks which calls ran, with what arguments and in what order. The registry outlives
 * a test, so both tests clear it on entry and again at the end.
 */
#include "Runtime/Misc/RenderingPlugins.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
std::string s_Trace;
void DeviceEvent(int eventType, int deviceType) { s_Trace += "device " + std::to_string(eventType) + "/" + std::to_string(deviceType) + ";"; }
void RenderEvent(int eventId) { s_Trace += "render " + std::to_string(eventId) + ";"; }
bool Supports() { return true; }
void Begin() { s_Trace += "begin;"; }
void End() { s_Trace += "end;"; }
// Answers 3 so that a forwarded count can be told from the 0 given for a missing query.
int Definitions(void*** definitions)
{
    *definitions = nullptr;
    return 3;
}
} // namespace

TEST(RenderingPlugins, AnEmptyRegistryAnswersNothing)
{
    ClearRenderingPlugins();
    EXPECT_EQ(0u, GetPluginCount());
    void** definitions = nullptr;
    EXPECT_EQ(0, GetPluginAudioEffectDefinitions(0, &definitions));
    PluginDeviceEvent(0, 8);
    EXPECT_EQ(8, GetPluginDeviceType());
    PluginDeviceEvent(1, 9);
    EXPECT_EQ(8, GetPluginDeviceType()) << "only the initialise event records the device";
    PluginRenderEvent(1);
    ClearRenderingPlugins();
}

TEST(RenderingPlugins, EventsReachPluginsInsideTheDeviceBracket)
{
    ClearRenderingPlugins();
    s_Trace.clear();
    AddRenderingPlugin({&Definitions, &DeviceEvent, &RenderEvent});
    // All callbacks are null: it must be skipped by both events, yet it still takes index 1.
    AddRenderingPlugin({nullptr, nullptr, nullptr});
    PluginRenderEvent(4);
    EXPECT_EQ("", s_Trace) << "a device without plug-in events gets none";
    SetRenderingPluginDevice({&Supports, &Begin, &End});
    PluginDeviceEvent(0, 2);
    PluginRenderEvent(4);
    EXPECT_EQ("device 0/2;begin;render 4;end;", s_Trace);
    void** definitions = nullptr;
    EXPECT_EQ(3, GetPluginAudioEffectDefinitions(0, &definitions));
    // Index 1 is in range but has no query, index 2 is past the end.
    EXPECT_EQ(0, GetPluginAudioEffectDefinitions(1, &definitions));
    EXPECT_EQ(0, GetPluginAudioEffectDefinitions(2, &definitions));
    ClearRenderingPlugins();
}
