// The localization service beside its anchors, in one run:
//   GetText of 2,000 keys of an English table
//       vs the same look-ups in a bare two-level map of the same texts
//   GetText of 2,000 keys of an Arabic table (reversed, shaped and upper-cased)
//       vs the same look-ups in a bare two-level map, each text handed to the shaper
//   a language load of one table of 2,000 entries (read, trimmed, replaced, stored)
//       vs pugixml parsing the same table text into a document
// The tables come from a test host in memory, so no file is read. After the usual
// table, a summary prints each pair's times and their ratio.

#include <benchmark/benchmark.h>

#include "Tools/Benchmarks/Common/PairReporter.h"

#include <pugixml.hpp>

#include <string>
#include <unordered_map>
#include <vector>

#include "Game/Core/Localization/TestLocalizationHost.h"
#include "Platform/ArabicShaping/ArabicShaping.h"

namespace LocalizationBench
{
using Game::Core::GameLanguage;
using Game::Core::LocalizationService;

constexpr int kEntries = 2000;
const char* const kTable = "Common";

std::string KeyOf(int i)
{
    return "text_key_" + std::to_string(i);
}

// A label of a few words; the Arabic one mixes letters that join on both sides, on one
// side only, and a digit, as the game's texts do.
std::string LatinText(int i)
{
    return "Collect " + std::to_string(i % 97) + " stars to open the next district";
}
std::string ArabicText(int i)
{
    return "اجمع " + std::to_string(i % 97) + " نجمة لفتح المنطقة التالية";
}

std::string TableText(std::string (*textOf)(int))
{
    std::string text = "<texts>\n";
    for (int i = 0; i < kEntries; ++i)
        text += "  <entry key=\"" + KeyOf(i) + "\">  " + textOf(i) + "  </entry>\n";
    return text + "</texts>\n";
}

using BareTables = std::unordered_map<std::string, std::unordered_map<std::string, std::string>>;

struct Fixture
{
    Fixture()
    {
        host.m_Settings.tables = {kTable};
        host.AddTable("EN", kTable, TableText(&LatinText));
        host.AddTable("AR", kTable, TableText(&ArabicText));
        host.Install();
        for (int i = 0; i < kEntries; ++i)
        {
            keys.push_back(KeyOf(i));
            latin[kTable][KeyOf(i)] = LatinText(i);
            arabic[kTable][KeyOf(i)] = ArabicText(i);
        }
        englishTableText = host.m_Tables[{"EN", kTable}];
    }

    Game::Core::TestLocalizationHost host;
    std::vector<std::string> keys;
    BareTables latin;
    BareTables arabic;
    std::string englishTableText;
};

Fixture* s_Fixture = nullptr;

void Use(GameLanguage language)
{
    if (LocalizationService::Language() != language)
        LocalizationService::SetLanguage(language);
    // Keep the test host's broadcast record from growing over the runs.
    s_Fixture->host.m_Broadcasts.clear();
}

void BM_GetTextLatin(benchmark::State& state)
{
    Use(GameLanguage::EN);
    const std::string table = kTable;
    for (auto _ : state)
        for (const std::string& key : s_Fixture->keys)
        {
            std::string text = LocalizationService::GetText(key, table);
            benchmark::DoNotOptimize(text);
        }
    state.SetItemsProcessed(state.iterations() * kEntries);
}

void BM_BareLookupLatin(benchmark::State& state)
{
    const std::string table = kTable;
    for (auto _ : state)
        for (const std::string& key : s_Fixture->keys)
        {
            std::string text = s_Fixture->latin.find(table)->second.find(key)->second;
            benchmark::DoNotOptimize(text);
        }
    state.SetItemsProcessed(state.iterations() * kEntries);
}

void BM_GetTextArabic(benchmark::State& state)
{
    Use(GameLanguage::AR);
    const std::string table = kTable;
    for (auto _ : state)
        for (const std::string& key : s_Fixture->keys)
        {
            std::string text = LocalizationService::GetText(key, table);
            benchmark::DoNotOptimize(text);
        }
    state.SetItemsProcessed(state.iterations() * kEntries);
}

void BM_BareLookupArabicShaped(benchmark::State& state)
{
    const std::string table = kTable;
    for (auto _ : state)
        for (const std::string& key : s_Fixture->keys)
        {
            std::string text = ArabicShaping::Fix(s_Fixture->arabic.find(table)->second.find(key)->second);
            benchmark::DoNotOptimize(text);
        }
    state.SetItemsProcessed(state.iterations() * kEntries);
}

void BM_LanguageLoad(benchmark::State& state)
{
    Use(GameLanguage::EN);
    for (auto _ : state)
    {
        // A load of the current language reads all of its tables again.
        benchmark::DoNotOptimize(LocalizationService::SetLanguage(GameLanguage::EN));
        s_Fixture->host.m_Broadcasts.clear();
    }
    state.SetItemsProcessed(state.iterations() * kEntries);
}

void BM_PugixmlParse(benchmark::State& state)
{
    const std::string& text = s_Fixture->englishTableText;
    for (auto _ : state)
    {
        pugi::xml_document document;
        benchmark::DoNotOptimize(document.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8));
    }
    state.SetItemsProcessed(state.iterations() * kEntries);
}
} // namespace LocalizationBench

int main(int argc, char** argv)
{
    using namespace LocalizationBench;
    Fixture fixture;
    s_Fixture = &fixture;
    RegisterAlternatingRounds({{"BM_GetTextLatin", &BM_GetTextLatin}, {"BM_BareLookupLatin", &BM_BareLookupLatin}});
    RegisterAlternatingRounds({{"BM_GetTextArabic", &BM_GetTextArabic}, {"BM_BareLookupArabicShaped", &BM_BareLookupArabicShaped}});
    RegisterAlternatingRounds({{"BM_LanguageLoad", &BM_LanguageLoad}, {"BM_PugixmlParse", &BM_PugixmlParse}});
    const int status = RunBenchmarks(argc, argv, [](const PairReporter& reporter) {
        PairReporter::PrintPairHeading();
        reporter.PrintPair("BM_GetTextLatin", "BM_BareLookupLatin");
        reporter.PrintPair("BM_GetTextArabic", "BM_BareLookupArabicShaped");
        reporter.PrintPair("BM_LanguageLoad", "BM_PugixmlParse");
    });
    s_Fixture = nullptr;
    return status;
}
