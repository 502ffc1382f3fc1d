#pragma once
// The record the XR module hands with its engine analytics events ("xrSubsystemInfo",
// "xrSubsystemStart", "xrSubsystemStop"): named texts, in the order added.

#include <string>
#include <utility>
#include <vector>

struct XRAnalyticsRecord
{
    std::vector<std::pair<std::string, std::string>> values;
    // The text under the key, null when there is none.
    const std::string* Find(const char* key) const
    {
        for (const std::pair<std::string, std::string>& value : values)
            if (value.first == key)
                return &value.second;
        return nullptr;
    }
};
