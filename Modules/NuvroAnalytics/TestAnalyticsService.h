#pragma once
// A test analytics service for code that sends custom events: it exists, notes every
// event name and event record it is handed, and answers each with the result it is set
// to, and hands out the remote settings store it is given. Constructing one installs it;
// the destructor restores the null service.

#include <string>
#include <vector>

#include "Modules/NuvroAnalytics/AnalyticsService.h"

class TestAnalyticsService final : public IAnalyticsService
{
public:
    TestAnalyticsService() { SetAnalyticsService(this); }
    ~TestAnalyticsService() override { SetAnalyticsService(nullptr); }
    TestAnalyticsService(const TestAnalyticsService&) = delete;
    TestAnalyticsService& operator=(const TestAnalyticsService&) = delete;

    bool IsInitialized() const override { return true; }
    AnalyticsResult SendCustomEventName(const char* name) override
    {
        names.push_back(name != nullptr ? name : "(null)");
        return result;
    }
    AnalyticsResult SendCustomEvent(const UserCustomEvent& data) override
    {
        events.push_back(&data);
        return result;
    }

    RemoteSettingsBinding* GetRemoteSettings() override { return remoteSettings; }

    AnalyticsResult result = kAnalyticsResultOk;
    RemoteSettingsBinding* remoteSettings = nullptr;
    std::vector<std::string> names;
    std::vector<const UserCustomEvent*> events;
};
