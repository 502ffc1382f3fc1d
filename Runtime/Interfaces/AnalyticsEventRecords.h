#pragma once
// Records that modules hand with their engine analytics events (AnalyticsForward), for the
// analytics module behind IAnalytics to read. They live on the sender's stack for the call.

#include <string>

// With "deviceStatus": one JSON object of one member.
struct VRDeviceStatusRecord
{
    std::string json;
};
