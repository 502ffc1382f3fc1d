/*
 * Fills a tooltip's title and description from a stat bar. SetStatBar stores a new bar first, then
 * sends its stat name through upper-casing into the title and uses its stat type to pick a
 * settings key, whose localised text becomes the description. The registration at the end offers
 * the same setter as a method and as the property's setter.
 */
#include "Game/Collection/StatTooltip.h"

#include <string>

#include <unicode/ustring.h>

#include "Game/Core/Localization/LocalizationService.h"
#include "Game/App/AssetRegistry.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::Collection
{
using ScriptRuntime::Ref;

namespace
{
// The text in upper case by the root locale's rules, so names in every language change.
std::string UpperCase(const std::string& text)
{
    UErrorCode status = U_ZERO_ERROR;
    // UTF-8 text never has more UTF-16 units than bytes, so this size is enough, with one unit
    // left for the terminator.
    std::u16string source(text.size() + 1, u'\0');
    int32_t sourceLength = 0;
    u_strFromUTF8(reinterpret_cast<UChar*>(source.data()), static_cast<int32_t>(source.size()), &sourceLength, text.data(), static_cast<int32_t>(text.size()), &status);
    // Upper-casing can lengthen text, as when ß becomes SS; one unit grows to three at most.
    std::u16string upper(static_cast<size_t>(sourceLength) * 3 + 1, u'\0');
    const int32_t upperLength = u_strToUpper(reinterpret_cast<UChar*>(upper.data()), static_cast<int32_t>(upper.size()), reinterpret_cast<const UChar*>(source.data()), sourceLength, "", &status);
    std::string result(static_cast<size_t>(upperLength) * 3 + 1, '\0');
    int32_t resultLength = 0;
    u_strToUTF8(result.data(), static_cast<int32_t>(result.size()), &resultLength, reinterpret_cast<const UChar*>(upper.data()), upperLength, &status);
    // ICU calls do nothing once status holds a failure, so this one check covers all three
    // conversions.
    if (U_FAILURE(status))
        return text;
    result.resize(static_cast<size_t>(resultLength));
    return result;
}

// The settings hold the description keys of stat types 0, 1, 3 and 4 in their first,
// third, fifth and seventh screen texts.
Ref<System::String> StatDescriptionKey(int32_t statType)
{
    Ref<Game::Core::GameSettings> settings = Game::Core::AssetRegistry::Instance()->GameSettings();
    switch (statType)
    {
    case Game::Figures::kStatHealth:
        return settings->ScreenText0();
    case Game::Figures::kStatStrength:
        return settings->ScreenText2();
    case Game::Figures::kStatCritical:
        return settings->ScreenText4();
    case Game::Figures::kStatDodge:
        return settings->ScreenText6();
    default:
        return nullptr;
    }
}
} // namespace

void StatTooltip::SetStatBar(Ref<StatBar> bar)
{
    // Bars are compared by identity, so a bound bar whose stat type has changed since does not
    // refresh the texts.
    if (bar.Get() == m_StatBar.Get())
        return;
    // Stored before the null check, so passing none still drops the old bar.
    m_StatBar = bar;
    if (bar == nullptr)
        return;
    m_Title->SetText(UpperCase(bar->GetStatName()->ToUtf8()));
    Ref<System::String> key = StatDescriptionKey(bar->StatType());
    if (key != nullptr)
        m_Description->SetText(Game::Core::LocalizationService::GetText(key->ToUtf8()));
}
} // namespace Game::Collection

NUVRO_SCRIPT_CLASS(Game::Collection::StatTooltip, NuvroEngine::NovaBehaviour, "Game.Collection.dll", "Game.Collection", "StatTooltip")
{
    using Game::Collection::StatTooltip;
    c.Field("statBar", &StatTooltip::m_StatBar);
    c.Method("SetStatBar", &StatTooltip::SetStatBar);
    c.Method("get_StatBar", &StatTooltip::GetStatBar);
    c.Method("set_StatBar", &StatTooltip::SetStatBar);
}
