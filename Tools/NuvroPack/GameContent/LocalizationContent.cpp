// The localization's assets: its settings (the table names of the manifest, the
// settings' defaults otherwise) and one text table per language and table name, at
// "Localization/<CODE>_<table>", each a document of "entry" elements keyed by their
// "key" attribute. The manifest lists the languages and their texts; one more language
// gets its first table well formed (so that it is offered) and its second table from
// the manifest as it stands, a document that does not parse.

#include <algorithm>
#include <map>
#include <utility>

#include "Game/Core/Localization/EngineLocalizationHost.h"
#include "Game/Core/Localization/GameLanguage.h"
#include "Game/Core/Localization/LocalizationSettings.h"
#include "Tools/NuvroPack/GameContent/GameContentWriter.h"

namespace
{
std::string EscapedMarkup(const std::string& text)
{
    std::string escaped;
    for (char c : text)
    {
        switch (c)
        {
            case '&': escaped += "&amp;"; break;
            case '<': escaped += "&lt;"; break;
            case '>': escaped += "&gt;"; break;
            case '"': escaped += "&quot;"; break;
            default: escaped += c; break;
        }
    }
    return escaped;
}

struct TableText
{
    std::string key;
    std::string text;
};

std::string TableDocument(const std::vector<TableText>& entries)
{
    std::string document = "<table>\n";
    for (const TableText& entry : entries)
        document += "  <entry key=\"" + EscapedMarkup(entry.key) + "\">" + EscapedMarkup(entry.text) + "</entry>\n";
    document += "</table>\n";
    return document;
}

std::string TablePath(const std::string& code, const std::string& table)
{
    return std::string(Game::Core::EngineLocalizationHost::kTablePrefix) + code + Game::Core::EngineLocalizationHost::kTableSeparator + table;
}

bool CheckLanguageCode(GameContentWriter& writer, const std::string& key, const std::string& code)
{
    if (Game::Core::GameLanguageFromCode(code) != Game::Core::GameLanguage::None)
        return true;
    writer.Fail("the manifest's " + key + " " + code + " is no language code");
    return false;
}
} // namespace

void WriteLocalizationContent(GameContentWriter& writer)
{
    ContentManifest& manifest = writer.Manifest();
    const std::vector<std::string> tables = manifest.List("localization.table");
    const std::vector<std::string> languages = manifest.List("localization.language");
    const std::string malformedLanguage = manifest.Text("localization.malformed-language");
    const std::string malformedTable = manifest.Text("localization.malformed-table");
    if (tables.size() < 2)
    {
        writer.Fail("the manifest names " + std::to_string(tables.size()) + " localization.table; the malformed language needs a second one");
        return;
    }

    // "CODE table key text": the text runs to the end of the line.
    std::map<std::pair<std::string, std::string>, std::vector<TableText>> texts;
    for (const std::string& line : manifest.List("localization.text"))
    {
        const size_t first = line.find(' ');
        const size_t second = first == std::string::npos ? first : line.find(' ', first + 1);
        const size_t third = second == std::string::npos ? second : line.find(' ', second + 1);
        if (third == std::string::npos)
        {
            writer.Fail("the manifest's localization.text '" + line + "' is not CODE table key text");
            continue;
        }
        const std::string code = line.substr(0, first);
        const std::string table = line.substr(first + 1, second - first - 1);
        if (!CheckLanguageCode(writer, "localization.text", code))
            continue;
        if (std::find(tables.begin(), tables.end(), table) == tables.end())
        {
            writer.Fail("the manifest's localization.text '" + line + "' names no localization.table");
            continue;
        }
        texts[{code, table}].push_back({line.substr(second + 1, third - second - 1), line.substr(third + 1)});
    }

    ScriptRuntime::Ref<Game::Core::LocalizationSettings> settings =
        writer.NewAsset<Game::Core::LocalizationSettings>(Game::Core::EngineLocalizationHost::kSettingsPath);
    if (settings.Get() != nullptr)
    {
        settings->Tables = ScriptRuntime::NewArray<ScriptRuntime::Ref<System::String>>(int32_t(tables.size()));
        for (size_t i = 0; i < tables.size(); ++i)
            (*settings->Tables.Get())[int32_t(i)] = System::String::New(tables[i]);
    }

    for (const std::string& code : languages)
    {
        if (!CheckLanguageCode(writer, "localization.language", code))
            continue;
        for (const std::string& table : tables)
            writer.AddText(TablePath(code, table), TableDocument(texts[{code, table}]));
    }
    if (CheckLanguageCode(writer, "localization.malformed-language", malformedLanguage))
    {
        writer.AddText(TablePath(malformedLanguage, tables[0]), TableDocument(texts[{malformedLanguage, tables[0]}]));
        writer.AddText(TablePath(malformedLanguage, tables[1]), malformedTable);
    }
}
