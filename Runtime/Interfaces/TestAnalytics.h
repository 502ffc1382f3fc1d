#pragma once
// Test support: an analytics module for the forward of engine events. It notes the last
// event's name and record, answers with the result it is set to, and hands every event to
// an optional inspector while the record is still alive (records usually live on the
// sender's stack).

#include <functional>
#include <string>
#include <vector>

#include "Runtime/Interfaces/ModuleInterfaces.h"

class TestAnalytics : public IAnalytics
{
public:
    int SendApiUsage(core::string_ref apiName) override { return Note(apiName); }
    int SendEventWithParams(core::string_ref name, const rapidjson::Value&, uint32_t, core::string_ref) override { return Note(name); }
    int SendEventWithParamsV1(core::string_ref name, const rapidjson::Value&) override { return Note(name); }
    int RegisterEventLimits(core::string_ref name, uint32_t, uint32_t, core::string_ref, uint32_t, core::string_ref) override { return Note(name); }
    int ForwardEvent(const char* eventName, const void* parameters) override
    {
        lastName = eventName;
        lastParameters = parameters;
        names.push_back(eventName != nullptr ? eventName : "(null)");
        if (inspect)
            inspect(eventName, parameters);
        return result;
    }
    const char* lastName = nullptr;
    const void* lastParameters = nullptr;
    std::vector<std::string> names;
    std::function<void(const char* eventName, const void* parameters)> inspect;
    int result = 7;

private:
    int Note(core::string_ref name)
    {
        names.emplace_back(name);
        return result;
    }
};
