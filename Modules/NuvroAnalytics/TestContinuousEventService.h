#pragma once
// A test analytics service for the continuous event manager: it allows or refuses every
// event as it is set to, keeps the limit records it hands out, and notes every event it is
// asked to send with the statistics written as compact JSON.

#include <map>
#include <string>
#include <vector>

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "Modules/NuvroAnalytics/ContinuousEventManager.h"

namespace NuvroEngine::Analytics::ContinuousEvent
{
class TestContinuousEventService final : public IContinuousEventService
{
public:
    struct SentEvent
    {
        std::string prefix;
        std::string name;
        uint32_t version;
        bool custom;
        std::string statistics;
    };

    bool IsEventAllowed(const core::string& fullName) override
    {
        checked.push_back(fullName.c_str());
        return allowed;
    }
    LimitEventConfig& GetEventLimits(const core::string& fullName) override { return limits[fullName.c_str()]; }
    void SendContinuousEvent(const core::string& prefix, const core::string& eventName, uint32_t version, bool custom, const EventData& event) override
    {
        rapidjson::Document document(rapidjson::kObjectType);
        event.WriteStatistics(document, document.GetAllocator());
        rapidjson::StringBuffer buffer;
        rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
        document.Accept(writer);
        sent.push_back({prefix.c_str(), eventName.c_str(), version, custom, buffer.GetString()});
    }

    bool allowed = true;
    std::vector<std::string> checked;
    std::map<std::string, LimitEventConfig> limits;
    std::vector<SentEvent> sent;
};
} // namespace NuvroEngine::Analytics::ContinuousEvent
