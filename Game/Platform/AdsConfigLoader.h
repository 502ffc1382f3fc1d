#pragma once
// Reads the downloaded ads configuration: a JSON object whose "adsConfig" member holds the
// apps ("apps", each with "key", "name", "scheme", "adUnit", "contentId", "displayKey",
// "runThresholds", "minuteThresholds", "thirdThresholds" and "extras") and "maxApps".
// The entry whose key is this app's configures the ads manager, which then asks for its
// banner and starts its play statistics.

#include <optional>
#include <string>

#include "Game/Platform/AdsManager.h"

namespace Game::Platform
{
class AdsConfigLoader
{
public:
    static constexpr const char* kConfigMember = "adsConfig";
    static constexpr const char* kParseErrorPrefix = "Ads configuration unreadable: ";
    // Device models with this in their name are tablets.
    static constexpr const char* kTabletMarker = "iPad";

    explicit AdsConfigLoader(std::string appKey) : m_AppKey(std::move(appKey)) {}

    void ParseConfig(const std::string* text);
    // Sets the manager's device class from the device model.
    static void DetectDeviceClass(const std::string& model);

    const std::optional<AdsConfig>& Config() const { return m_Config; }

private:
    std::string m_AppKey;
    std::optional<AdsConfig> m_Config;
};
} // namespace Game::Platform
