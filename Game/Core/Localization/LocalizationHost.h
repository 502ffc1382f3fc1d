#pragma once
// What the localization service asks of the engine: its settings asset, the language
// tables' texts, the stored language preference, the device's language and culture,
// the player's pause, the broadcast of a message to every root object, and its error
// log. The engine's host is the product; tests install their own.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ScriptApi/CoreModule/EngineObjects.h"

namespace Game::Core
{
struct LocalizationSettingsValues
{
    std::vector<std::string> tables;
    bool useSystemLanguage = true;
    std::string defaultLanguage;
};

class ILocalizationHost
{
public:
    virtual ~ILocalizationHost() = default;
    // None when the settings asset is missing.
    virtual std::optional<LocalizationSettingsValues> LoadSettings() = 0;
    // The text of the language's table asset; none when it is missing.
    virtual std::optional<std::string> LoadTableText(const std::string& languageCode, const std::string& table) = 0;
    // Any asset at the resource path, or none.
    virtual ScriptRuntime::Ref<NuvroEngine::Object> LoadResource(const std::string& path) = 0;
    // Called once a language probe has read its candidates.
    virtual void UnloadUnusedAssets() = 0;
    virtual std::string StoredLanguage() = 0;
    virtual void StoreLanguage(const std::string& code) = 0;
    // The engine's system-language value (0 to 42).
    virtual int32_t SystemLanguage() = 0;
    // The current culture's two-letter language code and its locale name (for casing).
    virtual std::string CultureLanguageCode() = 0;
    virtual std::string CultureLocale() = 0;
    virtual void Break() = 0;
    // Sends the message to every root object and its children; with the argument when
    // one is given; receivers are not required.
    virtual void BroadcastToRoots(const std::string& message, std::optional<int32_t> argument) = 0;
    // Puts every localized texture of the scene in the newly loaded language.
    virtual void RefreshLocalizedTextures() = 0;
    virtual void LogError(const std::string& message) = 0;
    virtual void Log(const std::string& message) = 0;
};
} // namespace Game::Core
