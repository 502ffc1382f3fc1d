#pragma once
// Test support: a localization host over tables in memory. Installs itself on the
// service (which forgets its state) and removes itself when it goes; records the
// stored language, the breaks, the broadcasts and the logged errors.

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Game/Core/Localization/LocalizationService.h"

namespace Game::Core
{
class TestLocalizationHost : public ILocalizationHost
{
public:
    struct Broadcast
    {
        std::string message;
        std::optional<int32_t> argument;
    };

    TestLocalizationHost()
    {
        m_Settings.tables = {"Common", "Battle"};
        m_Settings.defaultLanguage = "EN";
    }
    ~TestLocalizationHost() override { LocalizationService::SetHost(nullptr); }
    // Installs the host; the service initialises on its next use.
    void Install() { LocalizationService::SetHost(this); }

    void AddTable(const std::string& code, const std::string& table, const std::string& text) { m_Tables[{code, table}] = text; }

    std::optional<LocalizationSettingsValues> LoadSettings() override { return m_HasSettings ? std::optional(m_Settings) : std::nullopt; }
    std::optional<std::string> LoadTableText(const std::string& code, const std::string& table) override
    {
        auto found = m_Tables.find({code, table});
        return found != m_Tables.end() ? std::optional(found->second) : std::nullopt;
    }
    ScriptRuntime::Ref<NuvroEngine::Object> LoadResource(const std::string& path) override
    {
        m_ResourceLoads.push_back(path);
        return nullptr;
    }
    void UnloadUnusedAssets() override { ++m_Unloads; }
    std::string StoredLanguage() override { return m_Stored; }
    void StoreLanguage(const std::string& code) override { m_Stored = code; }
    int32_t SystemLanguage() override { return m_SystemLanguage; }
    std::string CultureLanguageCode() override { return m_CultureCode; }
    std::string CultureLocale() override { return m_CultureLocale; }
    void Break() override { ++m_Breaks; }
    void BroadcastToRoots(const std::string& message, std::optional<int32_t> argument) override { m_Broadcasts.push_back({message, argument}); }
    // Records the language the textures would be refreshed to.
    void RefreshLocalizedTextures() override { m_TextureRefreshes.push_back(LocalizationService::Language()); }
    void LogError(const std::string& message) override { m_Errors.push_back(message); }
    void Log(const std::string& message) override { m_Messages.push_back(message); }

    bool m_HasSettings = true;
    LocalizationSettingsValues m_Settings;
    std::map<std::pair<std::string, std::string>, std::string> m_Tables;
    std::string m_Stored;
    int32_t m_SystemLanguage = 10;
    std::string m_CultureCode = "en";
    std::string m_CultureLocale = "en_GB";
    int m_Unloads = 0;
    int m_Breaks = 0;
    std::vector<GameLanguage> m_TextureRefreshes;
    std::vector<Broadcast> m_Broadcasts;
    std::vector<std::string> m_Errors;
    std::vector<std::string> m_Messages;
    std::vector<std::string> m_ResourceLoads;
};
} // namespace Game::Core
