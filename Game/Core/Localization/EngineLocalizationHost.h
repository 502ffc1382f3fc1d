#pragma once
// The localization service's host over the engine: the settings asset and the language
// tables from the resources, the language preference in the player preferences, the
// device's language from the application and the culture from the C library's locale
// through ICU, the player's pause, and the broadcast to the scene's root objects.

#include "Game/Core/Localization/LocalizationHost.h"

namespace Game::Core
{
class EngineLocalizationHost : public ILocalizationHost
{
public:
    static constexpr const char* kSettingsPath = "Localization/LocalizationSettings";
    // A table's resource path: prefix + language code + separator + table name.
    static constexpr const char* kTablePrefix = "Localization/";
    static constexpr const char* kTableSeparator = "_";

    std::optional<LocalizationSettingsValues> LoadSettings() override;
    std::optional<std::string> LoadTableText(const std::string& languageCode, const std::string& table) override;
    ScriptRuntime::Ref<NuvroEngine::Object> LoadResource(const std::string& path) override;
    void UnloadUnusedAssets() override;
    std::string StoredLanguage() override;
    void StoreLanguage(const std::string& code) override;
    int32_t SystemLanguage() override;
    std::string CultureLanguageCode() override;
    std::string CultureLocale() override;
    void Break() override;
    void BroadcastToRoots(const std::string& message, std::optional<int32_t> argument) override;
    void RefreshLocalizedTextures() override;
    void LogError(const std::string& message) override;
    void Log(const std::string& message) override;
};
} // namespace Game::Core
