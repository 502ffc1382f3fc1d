/*
 * Writes the description texts of abilities, their extras and items by filling numbers into
 * localised templates. Apart from plain item text, each method fetches a template, counts its
 * placeholders, works out the values as strings and lets Format put them in. Ability numbers come
 * from the battle formulas with the figure's stats at a position in the ability's ranges; battery
 * numbers come from its effects. A value that cannot be worked out stays an empty string, so its
 * placeholder disappears from the text. Nothing is kept between calls except the compiled pattern.
 */
#include "Game/Collection/InfoPopup/AbilityInfoBuilder.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <regex>
#include <utility>

#include "Game/Abilities/AmountRounding.h"
#include "Game/Battle/Formulas/BattleFormulas.h"
#include "Game/Core/Localization/LocalizationService.h"

namespace Game::Abilities
{
using ScriptRuntime::Ref;

namespace
{
// One format item: an index, an optional width and an optional format.
const std::regex& PlaceholderPattern()
{
    // Matches {0}, {0,-5} and {1:N0}, but not {} or {name}. Being static, it is compiled once, on
    // first use.
    static const std::regex pattern(R"(\{[0-9]+(,-?[0-9]+)?(:[^{}]*)?\})");
    return pattern;
}

std::string Trimmed(const std::string& text)
{
    // Text made of nothing but these characters gives an empty string; past that check the last
    // kept character must exist, so the length cannot underflow.
    const char* const space = " \t\n\v\f\r";
    const size_t first = text.find_first_not_of(space);
    if (first == std::string::npos)
        return std::string();
    return text.substr(first, text.find_last_not_of(space) - first + 1);
}

// The localised text of the key, trimmed; the fallback when the key is empty.
std::string TemplateOf(const Ref<System::String>& key, const std::string& fallback)
{
    const std::string keyText = System::String::Utf8Of(key);
    if (keyText.empty())
        return fallback;
    return Trimmed(Game::Core::LocalizationService::GetText(keyText));
}

// The status record a status ability would apply, made from the ability's own fields.
Ref<StatusTimer> StatusRecordOf(const AbilityDefinition& ability)
{
    // A new record each time leaves the ability untouched. The ability's A value becomes the
    // duration and its B value the strength.
    Ref<StatusTimer> record = ScriptRuntime::New<StatusTimer>();
    record->Value = ability.m_StatusId;
    record->Mode = ability.m_StatusMode;
    record->Duration = ability.m_StatusValueA;
    record->Strength = ability.m_StatusValueB;
    record->ObjectA = ability.m_StatusObjectA;
    record->ObjectB = ability.m_StatusObjectB;
    record->AmountRange = ability.m_AmountRange;
    record->AltAmountRange = ability.m_AltAmountRange;
    record->Range1 = ability.m_StatusRange1;
    record->Range2 = ability.m_StatusRange2;
    record->Range3 = ability.m_StatusRange3;
    record->Range4 = ability.m_StatusRange4;
    record->Flag = ability.m_StatusFlag;
    return record;
}

int64_t Magnitude(int64_t value)
{
    return value < 0 ? -value : value;
}

// Widened before subtracting: the lowest and highest int32_t lie 4294967295 apart, which would
// overflow 32 bits.
int64_t Difference(int32_t a, int32_t b)
{
    return Magnitude(int64_t(b) - int64_t(a));
}

// How far the extra effect's ranges move the damage at the position.
std::string DamageChange(const Ref<AbilityDefinition>& ability, const Ref<AbilityInfoBuilder::Stats>& stats, int32_t position, bool addBonus)
{
    // The two calls differ only in the seventh argument, which brings in the extra's ranges. The
    // distance has no sign: 120 against 150 and 150 against 120 both give 30.
    const int32_t own = BattleFormulas::Damage(ability, stats, position, true, true, addBonus, false, false, 1);
    const int32_t extra = BattleFormulas::Damage(ability, stats, position, true, true, addBonus, true, false, 1);
    return AbilityInfoBuilder::Number(Difference(own, extra), false);
}

std::string FloatChange(float own, float extra)
{
    return AbilityInfoBuilder::Number(std::fabs(extra - own), false);
}

// The one value of every placeholder of the extra text.
std::string ExtraValue(const Ref<AbilityDefinition>& ability, const Ref<AbilityInfoBuilder::Stats>& stats, const Ref<Game::Figures::FigureAbilityEntry>& entry)
{
    // Without an extra, or when the figure has no entry for the ability, the placeholders are left
    // blank.
    const AbilityExtra* extra = ability->m_Extra.Get();
    if (extra == nullptr || entry == nullptr)
        return std::string();
    const int32_t position = entry->Power;
    if (extra->Kind == 1)
    {
        if (extra->StatusCode != 15 || extra->Status == nullptr)
            return std::string();
        // The range is read at the entry's power as a share of 100: from 0.1 to 0.3 at power 50 it
        // gives 0.2, shown as 20. The suffix is added by hand because Number with percent set
        // would multiply by 100 again.
        const int32_t percent = NearestAmount(extra->Status->Range1.Lerp(float(position) / 100.0f) * 100.0f);
        return AbilityInfoBuilder::Number(int64_t(percent), false) + AbilityInfoBuilder::kPercentSuffix;
    }
    if (extra->Kind != AbilityExtra::kReplacesRangesKind)
        return std::string();
    const AbilityDefinition& own = *ability.Get();
    switch (own.m_Kind)
    {
    case AbilityDefinition::kDamageKind:
        return DamageChange(ability, stats, position, true);
    case AbilityDefinition::kHealKind:
    {
        // As with damage, only the last argument differs between the two calls, and the text shows
        // the distance between them.
        const int32_t plain = BattleFormulas::Heal(ability, stats, position, true, false, true, false);
        const int32_t raised = BattleFormulas::Heal(ability, stats, position, true, false, true, true);
        return AbilityInfoBuilder::Number(Difference(plain, raised), false);
    }
    case AbilityDefinition::kStatusKind:
        if (own.m_StatusKind == 3)
            return own.m_AmountRange != extra->AmountRange ? DamageChange(ability, stats, position, false) : std::string();
        // The first field that differs decides, in the order A value, status id, B value; later
        // differences are not shown, and with none the value is empty.
        if (own.m_StatusKind == 5)
        {
            if (own.m_StatusValueA != extra->StatusValueA)
                return FloatChange(own.m_StatusValueA, extra->StatusValueA);
            if (own.m_StatusId != extra->StatusId)
                return DamageChange(ability, stats, position, false);
            if (own.m_StatusValueB != extra->StatusValueB)
                return FloatChange(own.m_StatusValueB, extra->StatusValueB);
        }
        return std::string();
    default:
        return std::string();
    }
}
} // namespace

// The text is used as it comes, neither trimmed nor filled. The item and its description key must
// both be set.
Ref<System::String> AbilityInfoBuilder::BuildItemText(Ref<Game::Items::ItemDefinition> item)
{
    return System::String::New(Game::Core::LocalizationService::GetText(item->DescriptionKey->ToUtf8()));
}

// A negative position means the power of the figure's own entry for the ability; zero or more is
// used as given, even without an entry.
Ref<System::String> AbilityInfoBuilder::Describe(const Ref<AbilityDefinition>& ability, const Ref<Stats>& stats, int32_t position)
{
    const std::string text = TemplateOf(ability->m_DescriptionKey, System::String::Utf8Of(ability->m_Description));
    const int32_t count = CountPlaceholders(text);
    if (count == 0)
        return System::String::New(text);
    std::vector<std::string> values(static_cast<size_t>(count));
    const Ref<Game::Figures::FigureAbilityEntry> entry = stats->FindAbilityEntry(ability);
    // With no position to calculate at, the text is still formatted, with every placeholder blank.
    if (position < 0 && entry == nullptr)
        return System::String::New(Format(text, values));
    // The check above guarantees an entry whenever the position is negative.
    const int32_t at = position >= 0 ? position : entry->Power;
    const AbilityDefinition& own = *ability.Get();
    switch (own.m_Kind)
    {
    case AbilityDefinition::kDamageKind:
    {
        const int32_t damage = BattleFormulas::Damage(ability, stats, at, true, true, true, false, false, 1);
        // Every placeholder starts with the damage, so a text may repeat it; only the second value
        // can be replaced below.
        for (std::string& value : values)
            value = Number(int64_t(damage), false);
        // The second number is a share of the damage with a lower bound: 0.25 of 120 is 30, shown
        // as 30 with a minimum of 10 and as 40 with a minimum of 40. The count check keeps
        // values[1] in range.
        if (count > 1 && own.m_SecondNumberKind == 4)
            values[1] = Number(std::max<int64_t>(own.m_SecondMinimum, int64_t(FloorAmount(own.m_StatusValueA * float(damage)))), false);
        break;
    }
    case AbilityDefinition::kStatusKind:
        // Other status kinds leave the values empty, as do other share kinds and ability kinds
        // below.
        if (own.m_StatusKind == 8)
            values.assign(values.size(), Number(int64_t(BattleFormulas::StatusAmount(StatusRecordOf(own), stats, at)), false));
        break;
    case AbilityDefinition::kShareKind:
        if (own.m_ShareKind == 2)
            values.assign(values.size(), Number(Magnitude(own.ComputeShareAmount(*stats.Get())), false));
        break;
    case AbilityDefinition::kHealKind:
        values.assign(values.size(), Number(int64_t(BattleFormulas::Heal(ability, stats, at, true, false, true, false)), false));
        break;
    default:
        break;
    }
    return System::String::New(Format(text, values));
}

// There is no fallback text here, so an ability without an upgrade key gives an empty string. One
// value is repeated for all placeholders.
Ref<System::String> AbilityInfoBuilder::DescribeExtra(const Ref<AbilityDefinition>& ability, const Ref<Stats>& stats)
{
    const std::string text = TemplateOf(ability->m_UpgradeDescriptionKey, std::string());
    const int32_t count = CountPlaceholders(text);
    if (count == 0)
        return System::String::New(text);
    const std::vector<std::string> values(static_cast<size_t>(count), ExtraValue(ability, stats, stats->FindAbilityEntry(ability)));
    return System::String::New(Format(text, values));
}

Ref<System::String> AbilityInfoBuilder::DescribeBattery(const Ref<Game::Items::BatteryItem>& battery)
{
    const std::string text = ItemTemplate(*battery.Get());
    ItemValues values(text);
    if (values.Capacity() < 1)
        return System::String::New(text);
    const Ref<Game::Items::BatteryItem::EffectList>& effects = battery->Effects;
    const int32_t effectCount = effects != nullptr ? effects->Count() : 0;
    // Slots are visited in ascending order and an empty one adds nothing, so values close up:
    // effects in slots 0 and 2 fill {0} and {1}.
    for (int32_t slot = 0; slot < effectCount; ++slot)
    {
        const Game::Items::BatteryEffect* effect = FirstInSlot(*effects.Get(), slot);
        if (effect == nullptr)
            continue;
        // A fraction takes precedence over the integer and float values and is shown as a
        // percentage, 0.25 as 25.
        if (effect->ShowsFraction)
        {
            values.Add(Number(effect->Fraction, true));
            continue;
        }
        const bool percent = effect->Type == 1 || effect->Type == 3 || effect->Type == 17 || effect->Type == 19;
        // Type 17 is shown without its sign, so -0.2 reads as 20 with the percent suffix.
        const bool absolute = effect->Type == 17;
        // The effect names the slot its integer belongs to; for any other slot the float value is
        // shown.
        if (effect->IntSlot == slot)
            values.Add(Number(absolute ? Magnitude(effect->IntValue) : int64_t(effect->IntValue), percent));
        else
            values.Add(Number(absolute ? std::fabs(effect->FloatValue) : effect->FloatValue, percent));
    }
    return System::String::New(values.Fill(text));
}

// Counts occurrences, not distinct indexes: "{0} of {0}" gives 2.
int32_t AbilityInfoBuilder::CountPlaceholders(const std::string& text)
{
    const auto begin = std::sregex_iterator(text.begin(), text.end(), PlaceholderPattern());
    return int32_t(std::distance(begin, std::sregex_iterator()));
}

// Goes through the text once from left to right and never rescans an inserted value, so braces
// inside a value are printed as they are.
std::string AbilityInfoBuilder::Format(const std::string& text, const std::vector<std::string>& values)
{
    std::string result;
    result.reserve(text.size());
    size_t at = 0;
    while (at < text.size())
    {
        const char c = text[at];
        // Doubled braces are tested before placeholders, so "{{0}}" comes out as "{0}" and is not
        // filled.
        if ((c == '{' || c == '}') && at + 1 < text.size() && text[at + 1] == c)
        {
            result += c;
            at += 2;
            continue;
        }
        std::smatch item;
        // match_continuous ties the match to this position; without it the search would find a
        // placeholder further on. A brace that starts no placeholder is copied as plain text.
        if (c != '{' || !std::regex_search(text.begin() + std::ptrdiff_t(at), text.end(), item, PlaceholderPattern(), std::regex_constants::match_continuous))
        {
            result += c;
            ++at;
            continue;
        }
        const std::string whole = item.str(0);
        const size_t digitsEnd = whole.find_first_not_of("0123456789", 1);
        // Nine digits stay within the range of stoul; a longer index is treated like one past the
        // end and prints nothing.
        const std::string digits = whole.substr(1, digitsEnd - 1);
        // An index too long to be any value's is none.
        const size_t index = digits.size() <= 9 ? size_t(std::stoul(digits)) : values.size();
        std::string value = index < values.size() ? values[index] : std::string();
        if (item[1].matched)
        {
            // The group includes the comma, hence the + 1. With the value 42, {0,5} puts three
            // spaces in front and {0,-5} puts them behind; the cap of 1024 limits the padding a
            // text can ask for.
            const long width = std::strtol(item.str(1).c_str() + 1, nullptr, 10);
            const size_t pad = size_t(std::min(std::labs(width), 1024L));
            if (value.size() < pad)
                value = width < 0 ? value + std::string(pad - value.size(), ' ') : std::string(pad - value.size(), ' ') + value;
        }
        // A format after the colon is skipped without effect, since the values arrive already
        // formatted.
        result += value;
        at += whole.size();
    }
    return result;
}

std::string AbilityInfoBuilder::Number(int64_t value, bool percent)
{
    // Integers are scaled too, so 2 as a percentage is shown as 200.
    if (percent)
        return Game::Core::LocalizationService::FormatInteger(value * 100) + kPercentSuffix;
    return Game::Core::LocalizationService::FormatInteger(value);
}

std::string AbilityInfoBuilder::Number(float value, bool percent)
{
    if (percent)
        return Game::Core::LocalizationService::FormatGeneral(double(value * 100.0f)) + kPercentSuffix;
    return Game::Core::LocalizationService::FormatGeneral(double(value));
}

std::string AbilityInfoBuilder::ItemTemplate(const Game::Items::ItemDefinition& item)
{
    return Trimmed(Game::Core::LocalizationService::GetText(System::String::Utf8Of(item.DescriptionKey)));
}

// Each placeholder has one opening brace, so this count is never below the number of placeholders,
// though other braces raise it.
AbilityInfoBuilder::ItemValues::ItemValues(const std::string& text)
    : m_Capacity(int32_t(std::count(text.begin(), text.end(), '{')))
{
}

void AbilityInfoBuilder::ItemValues::Add(std::string value)
{
    // Empty values take no place, so the next one moves up; values beyond the capacity are
    // dropped.
    if (value.empty() || int32_t(m_Values.size()) >= m_Capacity)
        return;
    m_Values.push_back(std::move(value));
}

std::string AbilityInfoBuilder::ItemValues::Fill(const std::string& text) const
{
    std::vector<std::string> values = m_Values;
    // Padding a copy with empty strings blanks the placeholders that got no value and leaves the
    // collected ones unchanged.
    values.resize(size_t(m_Capacity));
    return Format(text, values);
}
} // namespace Game::Abilities
