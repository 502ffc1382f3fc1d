#pragma once
// Reads the downloaded ads configuration: a JSON object whose "adsConfig" member holds the
// apps ("apps", each with "key", "name", "scheme", "adUnit", "contentId", "displayKey",
// "runThresholds", "minuteThresholds", "thirdThresholds" and "extras") and "maxApps".
// The entry whose key is this app's configures the ads manager, which then asks for its
// banner and starts its play statistics.
//
// The loader lives across scenes: when it starts it sets the manager's device class and
// build tag and, unless the manager is configured already, downloads the configuration,
// trying at most three times half a second apart.

#include <cstdint>
#include <optional>
#include <string>

#include "Game/Platform/AdsManager.h"
#include "Platform/ScriptRuntime/ScriptCoroutine.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Platform
{
class AdsConfigLoader : public NuvroEngine::NovaBehaviour
{
public:
    static constexpr const char* kConfigMember = "adsConfig";
    static constexpr const char* kParseErrorPrefix = "Ads configuration unreadable: ";
    // Device models with this in their name are tablets.
    static constexpr const char* kTabletMarker = "iPad";
    static constexpr const char* kDefaultConfigUrl = "https://ads.nuvro.example/config.json";
    static constexpr int32_t kAttempts = 3;
    static constexpr float kRetrySeconds = 0.5f;
    static constexpr const char* kReleaseBuildTag = "release";
    static constexpr const char* kDebugBuildTag = "debug";
    static constexpr const char* kGiveUpLog = "Ads configuration: no more attempts, running without ads";
    static constexpr const char* kRetryLog = "Ads configuration: trying again";

    // The running loader, or none.
    static ScriptRuntime::Ref<AdsConfigLoader> Instance();
    static void ResetStatics();

    void ctor();
    void Awake();
    void Start();
    void OnDestroy();
    // The play statistics are saved when the game leaves the foreground and when it ends.
    void OnApplicationPause(bool paused);
    void OnApplicationQuit();

    ScriptRuntime::IEnumerator FetchConfig();
    void ParseConfig(const std::string* text);
    // Sets the manager's device class from the device model.
    static void DetectDeviceClass(const std::string& model);
    // Saves the manager's play statistics: minutes, runs, then the third counter. Before
    // the statistics were started (no configuration yet) there is nothing to save.
    static void SaveStats();

    const std::optional<AdsConfig>& Config() const { return m_Config; }

    ScriptRuntime::Ref<System::String> appKey;
    ScriptRuntime::Ref<System::String> configUrl;
    int32_t attemptsLeft;

private:
    std::optional<AdsConfig> m_Config;
};
} // namespace Game::Platform
