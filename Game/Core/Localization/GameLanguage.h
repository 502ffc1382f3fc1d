#pragma once
// The game's languages. Each member's name is its language code in upper case: the
// code the language preference stores, resource paths hold and the settings name as
// their default. 0 means that no language is loaded.

#include <cstdint>
#include <string>
#include <string_view>

namespace Game::Core
{
enum class GameLanguage : int32_t
{
    None = 0,
    AF = 3,
    AR = 5,
    EU = 24,
    BE = 25,
    BG = 26,
    CA = 32,
    CS = 34,
    DA = 36,
    DE = 37,
    EL = 43,
    EN = 44,
    // The English variant preferred when the device reports English.
    EN_US = 51,
    ES = 57,
    ET = 76,
    FO = 78,
    FI = 79,
    FR = 82,
    HE = 95,
    HU = 97,
    ID = 100,
    IS = 104,
    IT = 105,
    JA = 109,
    KO = 117,
    LV = 121,
    LT = 124,
    NL = 138,
    NO = 140,
    PL = 145,
    PT = 147,
    // The Portuguese variant preferred when the device reports Portuguese.
    PT_BR = 148,
    RO = 152,
    RU = 154,
    SH = 160,
    SK = 162,
    SL = 163,
    SV = 174,
    TH = 178,
    TR = 184,
    UK = 189,
    VI = 192,
    ZH = 199,
};

struct GameLanguageName
{
    GameLanguage language;
    const char* code;
};

// Every member but None, in ascending value order.
extern const GameLanguageName kGameLanguages[];
extern const int32_t kGameLanguageCount;

// The member's code, "" for a value that is no member.
std::string_view GameLanguageCode(GameLanguage language);
// The member whose code equals the text exactly, or None.
GameLanguage GameLanguageFromCode(std::string_view code);
} // namespace Game::Core
