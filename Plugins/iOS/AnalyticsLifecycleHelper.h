#pragma once
// Reports the app's launch and its moves between foreground and background to the
// analytics collector: each report holds "sdkversion" (the collector's version, the
// bundle's build and its short version, joined by ":") and "appname". No identifier of the
// device or the player is sent. The helper registers itself when the plug-in is loaded.

#include <map>
#include <string>

class AnalyticsCollector
{
public:
    virtual ~AnalyticsCollector() = default;
    virtual std::string Version() const = 0;
    virtual void CollectLifecycleData(const std::map<std::string, std::string>& additionalData) = 0;

    // Null: reports go nowhere.
    static void Install(AnalyticsCollector* collector);
    static AnalyticsCollector* Installed();
};

class AnalyticsLifecycleHelper
{
public:
    static constexpr const char* kVersionKey = "sdkversion";
    static constexpr const char* kAppNameKey = "appname";
    static constexpr const char* kAppName = "Varoklings 2";

    // Observes the launch, foreground and background notifications of the default centre.
    static void load();
    static void sendLifecycleData();
};
