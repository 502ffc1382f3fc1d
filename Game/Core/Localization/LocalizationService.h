#pragma once
// The game's single source of display text. On first use it reads its settings, finds
// the languages whose first table exists (never Japanese or Korean), picks the stored
// choice, else the device's language, else the configured default, and reads all that
// language's tables. A load reads every table into new dictionaries before anything is
// committed: a malformed table leaves the current language, its tables and the stored
// preference as they were. Arabic text is shaped for display on every lookup.

#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "Game/Core/Localization/GameLanguage.h"
#include "Game/Core/Localization/LocalizationHost.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"

namespace Game::Core
{
class LocalizationService
{
public:
    // The table of the game's fixed texts (battle phrases, common labels).
    static constexpr const char* kFixedTextTable = "Common";
    static constexpr const char* kLanguageChangedMessage = "OnLanguageChanged";
    static constexpr const char* kLanguagePreferenceKey = "GameLanguage";
    static constexpr const char* kMissingKeyMarker = "#";
    static constexpr const char* kEntryElement = "entry";
    // The culture code of the invariant culture, which names no language.
    static constexpr const char* kIgnoredCultureCode = "iv";
    // A per-language resource's path: prefix + language code + separator + name.
    static constexpr const char* kResourcePrefix = "Localized/";
    static constexpr const char* kResourceSeparator = "/";
    // The tables the Arabic text log walks, in order, and the text it starts with.
    static constexpr const char* kArabicLogTables[] = {"Common", "Battle", "Story", "Map"};
    static constexpr const char* kArabicLogHeading = "Arabic texts: ";

    static std::string GetText(const std::string& key, const std::string& table);
    static std::string GetText(const std::string& key);
    static ScriptRuntime::Ref<System::String> GetText(ScriptRuntime::Ref<System::String> key, ScriptRuntime::Ref<System::String> table);
    static bool HasText(const std::string& key, const std::string& table);
    static bool HasText(const std::string& key);
    static GameLanguage Language();
    static bool SetLanguage(GameLanguage language);
    static void SetLanguageByCode(const std::string& code);
    static GameLanguage DetectSystemLanguage();
    static std::vector<std::string> GetAvailableLanguages();
    static bool IsSecondaryLanguage();
    // The current language's resource of the name, or none.
    static ScriptRuntime::Ref<NuvroEngine::Object> LoadLocalizedResource(const std::string& name);
    // Switches to Arabic and logs, in one message, every text of the Arabic log's tables
    // in each table's order, shaped for display (not upper-cased). Tables the settings do
    // not list are passed over.
    static void LogArabicTexts();
    // The upper-cased code's member; an unknown code logs an error and gives English.
    static GameLanguage ParseLanguage(const std::string& code);
    // The game value of an engine system-language value; 0 above 39.
    static GameLanguage MapSystemLanguage(int32_t systemLanguage);
    // Logs an error and goes on without arguments when given more than one.
    static void BroadcastToRoots(const std::string& message, const std::vector<int32_t>& arguments);
    static std::string ApplyReplacements(const std::string& text);
    // The text reversed by code point, shaped for display; upper-cased in the culture
    // when asked.
    static std::string ShapeArabic(const std::string& text, bool upperCase);
    // The text in upper or lower case by the current culture's rules.
    static std::string CultureUpper(const std::string& text);
    static std::string CultureLower(const std::string& text);
    // The locale whose rules the two above follow.
    static std::string CultureLocale();
    // The number as the current culture writes it in its general form: up to seven
    // significant digits, no trailing zeros or digit grouping, the culture's decimal
    // separator and signs ("1" for 1.0, "2,5" for 2.5 where the comma separates).
    static std::string FormatGeneral(double value);
    // The whole number as the current culture writes it: every digit, no grouping, the
    // culture's minus sign.
    static std::string FormatInteger(int64_t value);

    // The host the service reaches the engine through (the engine's by default); setting
    // one forgets all state, so that the next use initialises again. Null restores the
    // engine's host.
    static void SetHost(ILocalizationHost* host);

private:
    static void EnsureInitialized();
    static void Initialize();
    static void BuildAvailableLanguages();
    static bool IsAvailable(GameLanguage language);
    static bool LoadLanguage(GameLanguage language);
};
} // namespace Game::Core
