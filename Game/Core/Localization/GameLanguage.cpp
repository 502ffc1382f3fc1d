/*
 * Converts between language values and their codes by searching one table of pairs from the front.
 * Both directions read the same table, so a language is added in one place, and neither reports an
 * error: a miss gives an empty code or None, which callers must test.
 */
#include "Game/Core/Localization/GameLanguage.h"

namespace Game::Core
{
// The order has an effect outside this table: the service probes languages in it, and the first
// one available is its fallback.
const GameLanguageName kGameLanguages[] = {
    {GameLanguage::AF, "AF"},
    {GameLanguage::AR, "AR"},
    {GameLanguage::EU, "EU"},
    {GameLanguage::BE, "BE"},
    {GameLanguage::BG, "BG"},
    {GameLanguage::CA, "CA"},
    {GameLanguage::CS, "CS"},
    {GameLanguage::DA, "DA"},
    {GameLanguage::DE, "DE"},
    {GameLanguage::EL, "EL"},
    {GameLanguage::EN, "EN"},
    {GameLanguage::EN_US, "EN_US"},
    {GameLanguage::ES, "ES"},
    {GameLanguage::ET, "ET"},
    {GameLanguage::FO, "FO"},
    {GameLanguage::FI, "FI"},
    {GameLanguage::FR, "FR"},
    {GameLanguage::HE, "HE"},
    {GameLanguage::HU, "HU"},
    {GameLanguage::ID, "ID"},
    {GameLanguage::IS, "IS"},
    {GameLanguage::IT, "IT"},
    {GameLanguage::JA, "JA"},
    {GameLanguage::KO, "KO"},
    {GameLanguage::LV, "LV"},
    {GameLanguage::LT, "LT"},
    {GameLanguage::NL, "NL"},
    {GameLanguage::NO, "NO"},
    {GameLanguage::PL, "PL"},
    {GameLanguage::PT, "PT"},
    {GameLanguage::PT_BR, "PT_BR"},
    {GameLanguage::RO, "RO"},
    {GameLanguage::RU, "RU"},
    {GameLanguage::SH, "SH"},
    {GameLanguage::SK, "SK"},
    {GameLanguage::SL, "SL"},
    {GameLanguage::SV, "SV"},
    {GameLanguage::TH, "TH"},
    {GameLanguage::TR, "TR"},
    {GameLanguage::UK, "UK"},
    {GameLanguage::VI, "VI"},
    {GameLanguage::ZH, "ZH"},
};
const int32_t kGameLanguageCount = static_cast<int32_t>(sizeof(kGameLanguages) / sizeof(kGameLanguages[0]));

std::string_view GameLanguageCode(GameLanguage language)
{
    for (const GameLanguageName& entry : kGameLanguages)
        if (entry.language == language)
            return entry.code;
    // None has no row, so it ends here too. The service's IsAvailable relies on the empty code to
    // reject it.
    return {};
}

GameLanguage GameLanguageFromCode(std::string_view code)
{
    for (const GameLanguageName& entry : kGameLanguages)
        if (code == entry.code)
            return entry.language;
    // Case counts: "en" ends here while "EN" is found, which is why ParseLanguage upper-cases its
    // input first.
    return GameLanguage::None;
}
} // namespace Game::Core
