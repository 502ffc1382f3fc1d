/*
 * Chooses a language on first use, loads its text tables through the host and answers text lookups
 * from them. The lookups start with EnsureInitialized, which runs Initialize once: it reads the
 * settings, probes which languages have a table, and picks the stored, system or default language.
 * Each choice goes through SetLanguage to LoadLanguage, which builds the new tables aside and
 * swaps them in only when none was malformed. All of this shares one file-level state, which
 * SetHost clears. Casing and number formatting depend on the host's locale instead and need no
 * loaded language.
 */
#include "Game/Core/Localization/LocalizationService.h"

#include <pugixml.hpp>
#include <unicode/uchar.h>
#include <unicode/unum.h>
#include <unicode/ustring.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <set>

#include "Game/Core/Localization/EngineLocalizationHost.h"
#include "Platform/ArabicShaping/ArabicShaping.h"

namespace Game::Core
{
namespace
{
// One table's texts by key, and its keys in the order they first appeared (a repeated
// key keeps its place and takes the later text), the order the table is walked in.
struct TextTable
{
    std::unordered_map<std::string, std::string> entries;
    std::vector<std::string> keys;
};
using TextTables = std::unordered_map<std::string, TextTable>;

// The current language and the tables change together in LoadLanguage, so the tables belong to the
// current language. The available list holds codes such as EN_US in the order of kGameLanguages.
// The settings stay empty when the asset is missing.
struct LocalizationState
{
    bool initialized = false;
    std::optional<LocalizationSettingsValues> settings;
    std::vector<std::string> available;
    GameLanguage current = GameLanguage::None;
    TextTables tables;
};

LocalizationState s_LocalizationState;
ILocalizationHost* s_LocalizationHost = nullptr;

// The installed host is borrowed, not owned, and must outlive its use here. Without one, the
// engine host answers.
ILocalizationHost& Host()
{
    static EngineLocalizationHost engineHost;
    return s_LocalizationHost != nullptr ? *s_LocalizationHost : engineHost;
}

// Never offered, even when their tables exist. A stored, default or system choice of one of them
// fails the availability test like a language without tables.
const GameLanguage kExcludedLanguages[] = {GameLanguage::JA, GameLanguage::KO};

// Indexed by the engine's system-language value: 0 is AF, 10 is EN, 28 is PT and 39 is VI. Moving
// an entry changes the language detected for that device setting.
const GameLanguage kSystemLanguageMap[40] = {
    GameLanguage::AF, GameLanguage::AR, GameLanguage::EU, GameLanguage::BE, GameLanguage::BG, GameLanguage::CA, GameLanguage::ZH, GameLanguage::CS,
    GameLanguage::DA, GameLanguage::NL, GameLanguage::EN, GameLanguage::ET, GameLanguage::FO, GameLanguage::FI, GameLanguage::FR, GameLanguage::DE,
    GameLanguage::EL, GameLanguage::HE, GameLanguage::HU, GameLanguage::IS, GameLanguage::ID, GameLanguage::IT, GameLanguage::JA, GameLanguage::KO,
    GameLanguage::LV, GameLanguage::LT, GameLanguage::NO, GameLanguage::PL, GameLanguage::PT, GameLanguage::RO, GameLanguage::RU, GameLanguage::SH,
    GameLanguage::SK, GameLanguage::SL, GameLanguage::ES, GameLanguage::SV, GameLanguage::TH, GameLanguage::TR, GameLanguage::UK, GameLanguage::VI,
};

// Replacements applied in this order to every table text: written escapes of a line
// break, a tab and quotes, and the marker of a non-breaking space.
const std::pair<const char*, const char*> kTextReplacements[] = {
    {"\\n", "\n"}, {"\\t", "\t"}, {"\\\"", "\""}, {"\\'", "'"}, {"[nbsp]", "\xC2\xA0"},
};

// Codes compare in the invariant culture: only ASCII letters change, so no culture's
// casing rules (a Turkish dotless i) can break a code.
std::string InvariantUpper(std::string text)
{
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}

// Uses Unicode's white space property, so the non-breaking space U+00A0 and the ideographic space
// U+3000 are trimmed as well as ASCII blanks.
bool IsTrimmedSpace(char32_t c)
{
    return u_isUWhiteSpace(static_cast<UChar32>(c)) != 0;
}

std::u32string ToUtf32(const std::string& text)
{
    std::u32string result;
    int32_t i = 0;
    const int32_t length = static_cast<int32_t>(text.size());
    while (i < length)
    {
        UChar32 c;
        U8_NEXT(reinterpret_cast<const uint8_t*>(text.data()), i, length, c);
        // U8_NEXT gives a negative value for a malformed sequence and still moves the index on, so
        // the loop ends and the bad bytes are left out.
        if (c >= 0)
            result.push_back(static_cast<char32_t>(c));
    }
    return result;
}

std::string ToUtf8(const std::u32string& text)
{
    std::string result;
    for (char32_t c : text)
    {
        uint8_t bytes[4];
        int32_t length = 0;
        UBool error = false;
        U8_APPEND(bytes, length, 4, static_cast<UChar32>(c), error);
        // U8_APPEND reports surrogates and values above U+10FFFF as errors; such points are left
        // out.
        if (!error)
            result.append(reinterpret_cast<const char*>(bytes), static_cast<size_t>(length));
    }
    return result;
}

// White space trimmed at both ends. Valid UTF-8 (every table the game ships) is trimmed
// in place; a text with a malformed sequence goes through code points, which drops the
// malformed bytes.
std::string Trimmed(const std::string& text)
{
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const int32_t length = static_cast<int32_t>(text.size());
    bool valid = true;
    // Checks the whole text before cutting, because a bad byte in the middle also sends it to the
    // slower path. The loop stops at the first one.
    for (int32_t i = 0; i < length && valid;)
    {
        UChar32 c;
        U8_NEXT(bytes, i, length, c);
        valid = c >= 0;
    }
    if (valid)
    {
        // Example: U+3000, "wide", U+00A0 takes 3 + 4 + 2 = 9 bytes. The first loop moves first to
        // 3, the second moves last from 9 to 7, and the 4 bytes between them remain.
        int32_t first = 0;
        while (first < length)
        {
            int32_t next = first;
            UChar32 c;
            U8_NEXT(bytes, next, length, c);
            if (!IsTrimmedSpace(static_cast<char32_t>(c)))
                break;
            first = next;
        }
        int32_t last = length;
        // Stopping at first keeps the two ends from crossing, so a text of white space alone
        // becomes empty.
        while (last > first)
        {
            int32_t previous = last;
            UChar32 c;
            // Steps back over a whole code point, so a space of several bytes is removed entirely
            // or not at all.
            U8_PREV(bytes, 0, previous, c);
            if (!IsTrimmedSpace(static_cast<char32_t>(c)))
                break;
            last = previous;
        }
        return text.substr(static_cast<size_t>(first), static_cast<size_t>(last - first));
    }
    std::u32string points = ToUtf32(text);
    size_t begin = 0;
    size_t end = points.size();
    while (begin < end && IsTrimmedSpace(points[begin]))
        ++begin;
    while (end > begin && IsTrimmedSpace(points[end - 1]))
        --end;
    return ToUtf8(points.substr(begin, end - begin));
}

// The text in upper or lower case by the locale's rules (ICU's), or as it was when it
// does not convert.
std::string CultureCase(const std::string& text, const std::string& locale, bool upperCase)
{
    UErrorCode status = U_ZERO_ERROR;
    // UTF-8 never has fewer bytes than UTF-16 has units for the same text, so the byte count plus
    // a terminator is enough room.
    std::u16string source(static_cast<size_t>(text.size()) + 1, u'\0');
    int32_t sourceLength = 0;
    u_strFromUTF8(reinterpret_cast<UChar*>(source.data()), static_cast<int32_t>(source.size()), &sourceLength, text.data(), static_cast<int32_t>(text.size()), &status);
    if (U_FAILURE(status))
        return text;
    // Casing can lengthen a text: the German sharp s becomes SS, and a few characters become three
    // units. Hence three times the source length.
    std::u16string cased(static_cast<size_t>(sourceLength) * 3 + 1, u'\0');
    const auto convert = upperCase ? &u_strToUpper : &u_strToLower;
    // The locale decides special cases: with a Turkish one, i becomes a dotted capital I.
    const int32_t casedLength = convert(reinterpret_cast<UChar*>(cased.data()), static_cast<int32_t>(cased.size()), reinterpret_cast<const UChar*>(source.data()), sourceLength, locale.c_str(), &status);
    if (U_FAILURE(status))
        return text;
    // One UTF-16 unit takes at most three bytes in UTF-8, which sets this size; the unused rest is
    // cut off below.
    std::string result(static_cast<size_t>(casedLength) * 3 + 1, '\0');
    int32_t resultLength = 0;
    u_strToUTF8(result.data(), static_cast<int32_t>(result.size()), &resultLength, reinterpret_cast<const UChar*>(cased.data()), casedLength, &status);
    if (U_FAILURE(status))
        return text;
    result.resize(static_cast<size_t>(resultLength));
    return result;
}

// The text of an element: its text and character-data descendants in document order.
void AppendElementText(const pugi::xml_node& node, std::string& text)
{
    for (pugi::xml_node child : node.children())
    {
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata)
            text += child.value();
        else if (child.type() == pugi::node_element)
            AppendElementText(child, text);
    }
}

// Reads one table document into the dictionary; false when the document is malformed.
bool ReadTable(const std::string& table, const std::string& text, TextTable& entries, ILocalizationHost& host)
{
    pugi::xml_document document;
    const pugi::xml_parse_result parsed = document.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8);
    // The parser can leave a partial tree after an error. Returning here keeps its entries out,
    // and LoadLanguage then drops the whole language change.
    if (!parsed)
    {
        host.LogError("Localization table '" + table + "' is malformed: " + parsed.description() + " at offset " + std::to_string(parsed.offset));
        return false;
    }
    // The leading // finds entries at any depth, so grouping elements in a table have no effect on
    // the lookup.
    const pugi::xpath_node_set found = document.select_nodes((std::string("//") + LocalizationService::kEntryElement).c_str());
    for (const pugi::xpath_node& selected : found)
    {
        const pugi::xml_node entry = selected.node();
        // The first attribute is the key, whatever it is called; an attribute placed before it
        // would take its role.
        const pugi::xml_attribute key = entry.first_attribute();
        if (!key)
        {
            host.LogError("Localization table '" + table + "' has an entry without a key; it is skipped");
            continue;
        }
        std::string value;
        AppendElementText(entry, value);
        // Trimming must come before the replacements: a line break or non-breaking space written
        // as an escape at the end of a text survives, while a literal one is trimmed away.
        auto [stored, added] = entries.entries.insert_or_assign(key.value(), LocalizationService::ApplyReplacements(Trimmed(value)));
        // Only a new key is listed, so each key stands in the list once, and every listed key has
        // an entry for LogArabicTexts to read.
        if (added)
            entries.keys.push_back(stored->first);
    }
    return true;
}
} // namespace

// Clearing the state makes the next lookup initialize again through the new host, so no settings
// or tables of the former host remain. Null brings back the engine host.
void LocalizationService::SetHost(ILocalizationHost* host)
{
    s_LocalizationHost = host;
    s_LocalizationState = LocalizationState{};
}

void LocalizationService::EnsureInitialized()
{
    if (s_LocalizationState.initialized)
        return;
    // Set before the call because Initialize reaches SetLanguage, which calls EnsureInitialized
    // again; setting it afterwards would recurse without end. It also means a failed start is not
    // repeated by later lookups.
    s_LocalizationState.initialized = true;
    Initialize();
}

void LocalizationService::Initialize()
{
    ILocalizationHost& host = Host();
    s_LocalizationState.settings = host.LoadSettings();
    BuildAvailableLanguages();
    // Without the asset the defaults apply: no tables, and the system language is consulted.
    const LocalizationSettingsValues settings = s_LocalizationState.settings.value_or(LocalizationSettingsValues{});
    GameLanguage chosen = ParseLanguage(settings.defaultLanguage);
    const std::string stored = host.StoredLanguage();
    // The player's stored choice comes before the system language and the default. It must equal
    // an available code exactly; otherwise it is passed over without an error.
    if (!stored.empty() && std::find(s_LocalizationState.available.begin(), s_LocalizationState.available.end(), stored) != s_LocalizationState.available.end())
    {
        SetLanguageByCode(stored);
        return;
    }
    if (settings.useSystemLanguage)
    {
        const GameLanguage system = DetectSystemLanguage();
        // The plain language is tried before its variant. A device reporting English gets EN if
        // that is available, EN_US if only the variant is, and the settings' default if neither
        // is.
        if (system != GameLanguage::None && IsAvailable(system))
            chosen = system;
        else if (system == GameLanguage::EN && IsAvailable(GameLanguage::EN_US))
            chosen = GameLanguage::EN_US;
        else if (system == GameLanguage::PT && IsAvailable(GameLanguage::PT_BR))
            chosen = GameLanguage::PT_BR;
    }
    SetLanguage(chosen);
}

void LocalizationService::BuildAvailableLanguages()
{
    ILocalizationHost& host = Host();
    s_LocalizationState.available.clear();
    if (!s_LocalizationState.settings || s_LocalizationState.settings->tables.empty())
    {
        host.LogError("Localization settings list no text tables");
        return;
    }
    // The first table stands for the whole language: if it exists the language is offered, even
    // when its other tables are missing.
    const std::string& probe = s_LocalizationState.settings->tables.front();
    for (int32_t i = 0; i < kGameLanguageCount; ++i)
    {
        const GameLanguageName& entry = kGameLanguages[i];
        if (!host.LoadTableText(entry.code, probe))
            continue;
        if (std::find(std::begin(kExcludedLanguages), std::end(kExcludedLanguages), entry.language) != std::end(kExcludedLanguages))
            continue;
        s_LocalizationState.available.emplace_back(entry.code);
    }
    // The probe has loaded one text asset for every language that has the table, and none of them
    // is needed now.
    host.UnloadUnusedAssets();
}

bool LocalizationService::IsAvailable(GameLanguage language)
{
    const std::string_view code = GameLanguageCode(language);
    return !code.empty() && std::find(s_LocalizationState.available.begin(), s_LocalizationState.available.end(), code) != s_LocalizationState.available.end();
}

// Never returns None: an unknown code is logged and becomes EN, whether or not EN is available.
// "pt_br" is upper-cased to PT_BR and found.
GameLanguage LocalizationService::ParseLanguage(const std::string& code)
{
    const std::string upper = InvariantUpper(code);
    const GameLanguage language = GameLanguageFromCode(upper);
    if (language != GameLanguage::None)
        return language;
    Host().LogError("Unknown language code '" + upper + "'; English is used");
    return GameLanguage::EN;
}

GameLanguage LocalizationService::MapSystemLanguage(int32_t systemLanguage)
{
    // The host's values run to 42 but the map ends at 39, so 40 to 42 give None and
    // DetectSystemLanguage asks the culture instead.
    return systemLanguage >= 0 && systemLanguage < 40 ? kSystemLanguageMap[systemLanguage] : GameLanguage::None;
}

GameLanguage LocalizationService::DetectSystemLanguage()
{
    ILocalizationHost& host = Host();
    GameLanguage system = MapSystemLanguage(host.SystemLanguage());
    if (system == GameLanguage::None)
    {
        const std::string culture = host.CultureLanguageCode();
        // For the ignored code the result stays None, and Initialize keeps the default. Any other
        // unknown culture becomes EN through ParseLanguage.
        if (culture != kIgnoredCultureCode)
            system = ParseLanguage(culture);
    }
    return system;
}

// True only when the requested language itself was loaded. A language loaded in its place still
// gives false.
bool LocalizationService::SetLanguage(GameLanguage language)
{
    EnsureInitialized();
    if (IsAvailable(language))
        return LoadLanguage(language);
    ILocalizationHost& host = Host();
    host.LogError("Language " + std::to_string(static_cast<int32_t>(language)) + " is not available; the current language is " +
                  std::to_string(static_cast<int32_t>(s_LocalizationState.current)));
    // A language that is already loaded stays in use; the fallback below is only for a start with
    // nothing loaded.
    if (s_LocalizationState.current != GameLanguage::None)
        return false;
    if (s_LocalizationState.available.empty())
    {
        host.LogError("No language is available, not even " + std::to_string(static_cast<int32_t>(language)));
        host.Break();
        return false;
    }
    // Takes the first available language in the order of kGameLanguages. Its code came from that
    // table, so parsing it cannot fail.
    LoadLanguage(ParseLanguage(s_LocalizationState.available.front()));
    host.LogError("Language " + std::to_string(static_cast<int32_t>(s_LocalizationState.current)) + " was loaded in its place");
    return false;
}

void LocalizationService::SetLanguageByCode(const std::string& code)
{
    SetLanguage(ParseLanguage(code));
}

// Needs the settings to be present. SetLanguage ensures this by calling it only for available
// languages, and that list is filled only from settings with tables.
bool LocalizationService::LoadLanguage(GameLanguage language)
{
    ILocalizationHost& host = Host();
    const std::string code(GameLanguageCode(language));
    // Filled aside, so a malformed table leaves the previous language, its texts and the stored
    // preference as they were.
    TextTables tables;
    for (const std::string& table : s_LocalizationState.settings->tables)
    {
        // Creates the table even when its text is missing. Lookups then return the marked key
        // instead of reporting an unknown table.
        TextTable& entries = tables[table];
        const std::string text = host.LoadTableText(code, table).value_or(std::string());
        if (!text.empty() && !ReadTable(table, text, entries, host))
            return false;
    }
    host.StoreLanguage(code);
    // The language and tables must be in place before the textures refresh and the message goes
    // out, because receivers may ask for texts at once. The message carries the language's number,
    // for example 44 for EN.
    s_LocalizationState.current = language;
    s_LocalizationState.tables = std::move(tables);
    host.RefreshLocalizedTextures();
    BroadcastToRoots(kLanguageChangedMessage, {static_cast<int32_t>(language)});
    return true;
}

void LocalizationService::BroadcastToRoots(const std::string& message, const std::vector<int32_t>& arguments)
{
    ILocalizationHost& host = Host();
    if (arguments.size() > 1)
        host.LogError("A broadcast to the root objects takes at most one argument; it is sent without one");
    // With two or more arguments the message still goes out, but without any of them.
    host.BroadcastToRoots(message, arguments.size() == 1 ? std::optional<int32_t>(arguments.front()) : std::nullopt);
}

std::string LocalizationService::GetText(const std::string& key, const std::string& table)
{
    EnsureInitialized();
    auto found = s_LocalizationState.tables.find(table);
    if (found == s_LocalizationState.tables.end())
    {
        Host().LogError("Unknown text table '" + table + "'");
        return std::string();
    }
    auto text = found->second.entries.find(key);
    // A missing key comes back between markers so that it shows on screen; unlike an unknown
    // table, it is not logged.
    if (text == found->second.entries.end())
        return std::string(kMissingKeyMarker) + key + kMissingKeyMarker;
    // The tables keep Arabic as it was written. Shaping and upper-casing are done again at each
    // lookup.
    if (s_LocalizationState.current == GameLanguage::AR)
        return ShapeArabic(text->second, true);
    return text->second;
}

std::string LocalizationService::CultureUpper(const std::string& text)
{
    return CultureCase(text, Host().CultureLocale(), true);
}

std::string LocalizationService::CultureLower(const std::string& text)
{
    return CultureCase(text, Host().CultureLocale(), false);
}

std::string LocalizationService::CultureLocale()
{
    return Host().CultureLocale();
}

std::string LocalizationService::GetText(const std::string& key)
{
    EnsureInitialized();
    const bool hasTable = s_LocalizationState.settings && !s_LocalizationState.settings->tables.empty();
    // Without settings or tables nothing was ever loaded, so the lookup logs an unknown table and
    // returns an empty text.
    return GetText(key, hasTable ? s_LocalizationState.settings->tables.front() : std::string());
}

ScriptRuntime::Ref<System::String> LocalizationService::GetText(ScriptRuntime::Ref<System::String> key, ScriptRuntime::Ref<System::String> table)
{
    const std::string keyText = System::String::Utf8Of(key);
    const std::string tableText = System::String::Utf8Of(table);
    return System::String::New(GetText(keyText, tableText));
}

// Unlike GetText it logs nothing for an unknown table, so it suits a test before a lookup.
bool LocalizationService::HasText(const std::string& key, const std::string& table)
{
    EnsureInitialized();
    auto found = s_LocalizationState.tables.find(table);
    return found != s_LocalizationState.tables.end() && found->second.entries.contains(key);
}

bool LocalizationService::HasText(const std::string& key)
{
    EnsureInitialized();
    const bool hasTable = s_LocalizationState.settings && !s_LocalizationState.settings->tables.empty();
    return hasTable && HasText(key, s_LocalizationState.settings->tables.front());
}

GameLanguage LocalizationService::Language()
{
    EnsureInitialized();
    return s_LocalizationState.current;
}

std::vector<std::string> LocalizationService::GetAvailableLanguages()
{
    EnsureInitialized();
    return s_LocalizationState.available;
}

bool LocalizationService::IsSecondaryLanguage()
{
    const GameLanguage current = Language();
    // Variants are separate values here: PT counts, PT_BR does not.
    return current == GameLanguage::FR || current == GameLanguage::IT || current == GameLanguage::ES || current == GameLanguage::PT || current == GameLanguage::RU;
}

void LocalizationService::LogArabicTexts()
{
    // This is a real language change: it stores the preference and notifies the scene. If Arabic
    // cannot be loaded, the loop below reads the tables of whatever language is current.
    SetLanguage(GameLanguage::AR);
    std::string log = kArabicLogHeading;
    for (const char* table : kArabicLogTables)
    {
        auto found = s_LocalizationState.tables.find(table);
        if (found == s_LocalizationState.tables.end())
            continue;
        // Walks the key list, not the map, so the output follows the order of the table document.
        for (const std::string& key : found->second.keys)
            log += ShapeArabic(found->second.entries.at(key), false);
    }
    Host().Log(log);
}

ScriptRuntime::Ref<NuvroEngine::Object> LocalizationService::LoadLocalizedResource(const std::string& name)
{
    const std::string code(GameLanguageCode(Language()));
    return Host().LoadResource(std::string(kResourcePrefix) + code + kResourceSeparator + name);
}

std::string LocalizationService::ApplyReplacements(const std::string& text)
{
    std::string result = text;
    for (const auto& [from, to] : kTextReplacements)
    {
        const std::string_view pattern(from);
        // The search resumes after the inserted text, so a replacement is not scanned again in its
        // own pass. In a\nb, written as four characters, the match at 1 becomes one line break and
        // the search goes on from 2.
        for (size_t at = result.find(pattern); at != std::string::npos; at = result.find(pattern, at + std::string_view(to).size()))
            result.replace(at, pattern.size(), to);
    }
    return result;
}

std::string LocalizationService::ShapeArabic(const std::string& text, bool upperCase)
{
    std::u32string points = ToUtf32(text);
    // Reverses code points, not bytes, so letters of several bytes stay whole.
    std::reverse(points.begin(), points.end());
    const std::u32string shaped = ArabicShaping::Fix(points, false, false);
    // Arabic letters have no case: a text without a letter that upper-casing changes is
    // its own upper case, and skips the culture's case mapping.
    const bool cased = upperCase && std::any_of(shaped.begin(), shaped.end(), [](char32_t c) {
        return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_CHANGES_WHEN_UPPERCASED) != 0;
    });
    // Casing comes after shaping, and only when some letter would change, such as a Latin name
    // inside an Arabic text.
    return cased ? CultureCase(ToUtf8(shaped), Host().CultureLocale(), true) : ToUtf8(shaped);
}

namespace
{
// A number in the culture's decimal format without grouping: `configure` sets the format's
// digits, `write` writes the number into a buffer of `capacity` units. Nothing when the
// culture has no format or the text does not fit.
template<typename Configure, typename Write>
std::optional<std::string> FormatInCulture(const std::string& locale, Configure configure, Write write)
{
    UErrorCode status = U_ZERO_ERROR;
    // Owns the format, so every return below closes it; a failed open gives null, which is not
    // closed.
    const std::unique_ptr<UNumberFormat, decltype(&unum_close)> format(unum_open(UNUM_DECIMAL, nullptr, 0, locale.c_str(), nullptr, &status),
                                                                        &unum_close);
    if (U_FAILURE(status))
        return std::nullopt;
    unum_setAttribute(format.get(), UNUM_GROUPING_USED, 0);
    configure(format.get());
    UChar text[64];
    const int32_t length = write(format.get(), text, 64, &status);
    // ICU returns the full length even when the text does not fit, and a length of exactly 64
    // leaves no room for the terminator.
    if (U_FAILURE(status) || length >= 64)
        return std::nullopt;
    // At most 63 units reach this point, and at three bytes each they need 189 bytes.
    char utf8[256];
    int32_t written = 0;
    u_strToUTF8(utf8, sizeof(utf8), &written, text, length, &status);
    if (U_FAILURE(status))
        return std::nullopt;
    return std::string(utf8, static_cast<size_t>(written));
}
}

std::string LocalizationService::FormatGeneral(double value)
{
    const std::optional<std::string> text = FormatInCulture(
        Host().CultureLocale(),
        [](UNumberFormat* format) {
            // Counting significant digits limits the whole number, not just its fraction:
            // 1234.5678 becomes 1234.568 in an English locale and 1234,568 in a German one, and
            // 12345678 becomes 12345680. The minimum of 1 adds no trailing zeros.
            unum_setAttribute(format, UNUM_SIGNIFICANT_DIGITS_USED, 1);
            unum_setAttribute(format, UNUM_MIN_SIGNIFICANT_DIGITS, 1);
            unum_setAttribute(format, UNUM_MAX_SIGNIFICANT_DIGITS, 7);
        },
        [value](const UNumberFormat* format, UChar* buffer, int32_t capacity, UErrorCode* status) {
            return unum_formatDouble(format, value, buffer, capacity, nullptr, status);
        });
    if (text)
        return *text;
    // Without the culture's symbols the invariant form stands in.
    char fallback[32];
    // Keeps the seven digits but changes to an exponent for large values: 1e10 prints as 1e+10,
    // where the culture's format writes all the digits.
    std::snprintf(fallback, sizeof(fallback), "%.7g", value);
    return fallback;
}

std::string LocalizationService::FormatInteger(int64_t value)
{
    const std::optional<std::string> text = FormatInCulture(
        Host().CultureLocale(), [](UNumberFormat* format) { unum_setAttribute(format, UNUM_MAX_FRACTION_DIGITS, 0); },
        [value](const UNumberFormat* format, UChar* buffer, int32_t capacity, UErrorCode* status) {
            // Formats the 64-bit value directly. Going through a double would lose digits above 2
            // to the power of 53.
            return unum_formatInt64(format, value, buffer, capacity, nullptr, status);
        });
    return text ? *text : std::to_string(value);
}
} // namespace Game::Core
