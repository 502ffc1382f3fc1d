#pragma once
// Player preferences held in memory for the session tests: strings by key, with a count
// of the synchronisations asked for.

#include <map>

#include "Modules/NuvroAnalytics/AnalyticsSessionService.h"

class TestAnalyticsSessionPreferences final : public IAnalyticsSessionPreferences
{
public:
    core::string GetString(const core::string& key, const core::string& defaultValue) override
    {
        auto found = values.find(key);
        return found != values.end() ? found->second : defaultValue;
    }
    void SetString(const core::string& key, const core::string& value) override { values[key] = value; }
    void Sync() override { ++syncCount; }

    std::map<core::string, core::string> values;
    int syncCount = 0;
};
