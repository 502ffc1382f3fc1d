// Feeds arbitrary bytes as a language's text table to the localization service (read on
// the load of that language, as an English table and as an Arabic one, which is shaped
// on every look-up and by the Arabic log): any input must load or be refused with an
// error, never crash.

#include <cstddef>
#include <cstdint>
#include <string>

#include "Game/Core/Localization/TestLocalizationHost.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using Game::Core::GameLanguage;
    using Game::Core::LocalizationService;
    const std::string table(reinterpret_cast<const char*>(data), size);
    Game::Core::TestLocalizationHost host;
    host.m_Settings.tables = {"Common"};
    host.m_Settings.useSystemLanguage = false;
    host.AddTable("EN", "Common", table);
    host.AddTable("AR", "Common", table);
    host.AddTable("FR", "Common", "<texts><entry key='a'>b</entry></texts>");
    host.Install();
    for (const char* key : {"a", "key", ""})
    {
        LocalizationService::GetText(key, "Common");
        LocalizationService::HasText(key, "Common");
    }
    LocalizationService::SetLanguage(GameLanguage::FR);
    LocalizationService::LogArabicTexts();
    for (const char* key : {"a", "key", ""})
        LocalizationService::GetText(key, "Common");
    return 0;
}
