/*
 * Turns records that engine modules pass as untyped pointers into JSON parameter events. The event
 * name alone decides how a record is read: device status text is parsed, XR subsystem pairs are
 * added one by one, and the resulting object is submitted through IAnalytics.
 */
#include "PlatformBindings/NuvroAnalytics/AnalyticsEngineEvents.h"

#include <cstring>

#include <rapidjson/document.h>

#include "Modules/NuvroAnalytics/AnalyticsEventLimits.h"
#include "Modules/NuvroAnalytics/AnalyticsEvents.h"
#include "Modules/XR/XRAnalyticsRecord.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Interfaces/AnalyticsEventRecords.h"

namespace NuvroEngine::Analytics
{
namespace
{
const char kDeviceStatusEvent[] = "deviceStatus";
const char kSubsystemEventPrefix[] = "xrSubsystem";

bool IsSubsystemEvent(const char* name)
{
    // Leaves out the terminating zero, so 11 characters are compared and "xrSubsystemStart"
    // matches.
    return std::strncmp(name, kSubsystemEventPrefix, sizeof(kSubsystemEventPrefix) - 1) == 0;
}
} // namespace

int ForwardEngineEvent(IAnalytics& analytics, const char* eventName, const void* parameters)
{
    if (eventName == nullptr)
        return kAnalyticsLimitInvalidData;
    rapidjson::Document members(rapidjson::kObjectType);
    if (parameters != nullptr)
    {
        if (std::strcmp(eventName, kDeviceStatusEvent) == 0)
        {
            // The name is the only type information: pairing it with another record type would be
            // undefined behaviour.
            const std::string& json = static_cast<const VRDeviceStatusRecord*>(parameters)->json;
            rapidjson::Document status;
            status.Parse(json.data(), json.size());
            if (status.HasParseError() || !status.IsObject())
                return kAnalyticsLimitInvalidData;
            // Exchanges the allocators along with the members, so the members outlive status.
            members.Swap(status);
        }
        else if (IsSubsystemEvent(eventName))
        {
            AnalyticsJsonObject object(members, members.GetAllocator());
            for (const auto& [key, value] : static_cast<const XRAnalyticsRecord*>(parameters)->values)
                object.AddString(key.c_str(), value);
        }
        else
            return kAnalyticsLimitInvalidData;
    }
    return analytics.SendEventWithParamsV1(eventName, members);
}
} // namespace NuvroEngine::Analytics
