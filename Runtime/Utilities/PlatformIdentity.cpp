/*
 * Answers platform queries with fixed values and turns a system-language number into its code by
 * direct table lookup.
 */
#include "Runtime/Utilities/PlatformIdentity.h"

namespace
{
// The position is the language number, so order matters: "af" is 0, "zh-hans" 40 and "zh-hant" 41.
// The assertion below checks the count, not the order.
const char* const kLanguageCodes[] = {
    "af", "ar", "eu", "be", "bg", "ca", "zh", "cs", "da", "nl", "en", "et", "fo", "fi",
    "fr", "de", "el", "he", "hu", "is", "id", "it", "ja", "ko", "lv", "lt", "no", "pl",
    "pt", "ro", "ru", "hr", "sk", "sl", "es", "sv", "th", "tr", "uk", "vi", "zh-hans", "zh-hant",
};
static_assert(sizeof(kLanguageCodes) / sizeof(kLanguageCodes[0]) == kSystemLanguageUnknown, "one code per known language");
}

core::string GetSystemLanguageCode(int language)
{
    // The unknown value 42 is one past the last entry and is caught here too.
    if (language < 0 || language >= kSystemLanguageUnknown)
        return core::string(kMemString);
    return core::string(kLanguageCodes[language], kMemString);
}

int GetRuntimePlatform()
{
    return 8;
}

const char* GetPlatformName()
{
    return "iPhonePlayer";
}

int GetOperatingSystemFamily()
{
    return 0;
}

bool SupportsDeviceCapabilityBit1()
{
    return true;
}

bool SupportsDeviceCapabilityBit2()
{
    return true;
}
