/*
 * Turns three application notifications into analytics reports. A static object registers the
 * observer while the plug-in's statics are initialised, and each notification looks up the
 * collector installed at that moment, so a collector may be installed after registration or
 * replaced later.
 */
#include "Plugins/iOS/AnalyticsLifecycleHelper.h"

#include "Platform/Foundation/NSBundle.h"
#include "Platform/Foundation/NSNotificationCenter.h"
#include "Platform/UIKit/UIDevice.h"

namespace
{
AnalyticsCollector* s_Collector = nullptr;
// Only its address is used: it identifies this helper's registrations to the notification centre.
const int s_Observer = 0;

std::string InfoText(const char* key)
{
    FoundationObjectRef value = NSBundle::mainBundle().objectForInfoDictionaryKey(key);
    // A missing or non-string entry becomes an empty part and the colons stay: version 7.1 with no
    // build and short version 2.0 gives "7.1::2.0".
    return value != nullptr && value->IsString() ? value->UTF8String() : std::string();
}

struct LoadWithThePlugIn
{
    LoadWithThePlugIn() { AnalyticsLifecycleHelper::load(); }
};
const LoadWithThePlugIn s_LoadWithThePlugIn;
} // namespace

void AnalyticsCollector::Install(AnalyticsCollector* collector)
{
    s_Collector = collector;
}

AnalyticsCollector* AnalyticsCollector::Installed()
{
    return s_Collector;
}

void AnalyticsLifecycleHelper::load()
{
    NSNotificationCenter& centre = NSNotificationCenter::defaultCenter();
    // Dropping the earlier registrations first keeps a repeated load from sending every report
    // twice.
    centre.removeObserver(&s_Observer);
    for (const char* name : {UIApplicationDidFinishLaunchingNotification, UIApplicationWillEnterForegroundNotification, UIApplicationDidEnterBackgroundNotification})
        centre.addObserver(&s_Observer, name, [](const NSNotification&) { sendLifecycleData(); });
}

void AnalyticsLifecycleHelper::sendLifecycleData()
{
    if (s_Collector == nullptr)
        return;
    const std::string version = s_Collector->Version() + ":" + InfoText("CFBundleVersion") + ":" + InfoText("CFBundleShortVersionString");
    s_Collector->CollectLifecycleData({{kVersionKey, version}, {kAppNameKey, kAppName}});
}
