/*
 * Keeps one claim time and turns it, once a frame, into a ready or a waiting look. Claim sets
 * LastClaim and stores it through FormatClaimTime, LoadClaim brings it back through ReadClaimTime,
 * and Refresh, run by Update, compares it with the current time. LastClaim and DateTime::Now are
 * both in local ticks and so subtract directly; UTC appears only in the stored text. Until Claim
 * or LoadClaim has set a time, LastClaim stays at ticks 0 and the button counts as ready.
 */
#include "Game/AbilityEffects/DailyCooldownButton.h"

#include <charconv>
#include <cstdio>
#include <ctime>

#include "Game/Core/Services/SoundPlayerInterface.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/PlayerPrefs.h"

namespace Game::AbilityEffects
{
namespace
{
using System::DateTime;

constexpr int64_t kTicksPerSecond = DateTime::kTicksPerSecond;
constexpr int64_t kTicksPerDay = 86400 * kTicksPerSecond;

// Days since 0001-01-01 of a proleptic Gregorian date, and back.
int64_t DaysFromCivil(int64_t year, int64_t month, int64_t day)
{
    // January and February count as the last months of the year before, which puts the leap day at
    // the very end of a year. For 2026-12-20 the era is 5, the year of the era 26, the day of the
    // year 294 and the day of the era 9790, giving day 739969.
    year -= month <= 2 ? 1 : 0;
    // Integer division cuts towards zero, so 399 is taken off a negative year to round down
    // instead: year -1 falls in era -1, not 0.
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const int64_t yearOfEra = year - era * 400;
    // With March as month 0, (153 * m + 2) / 5 gives the days before the month: 0 for March, 31
    // for April, 61 for May.
    const int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // 719468 days from 0000-03-01 to 1970-01-01; 719162 from 0001-01-01 to 1970-01-01.
    return era * 146097 + dayOfEra - 719468 + 719162;
}

void CivilFromDays(int64_t days, int64_t& year, int64_t& month, int64_t& day)
{
    const int64_t z = days - 719162 + 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t dayOfEra = z - era * 146097;
    // Takes the leap days out before dividing by 365, so that the last day of a leap year stays in
    // its year: day 1460 gives 1459 / 365 = 3 and day 365 of that year, which is 29 February.
    const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // Inverts the month formula of DaysFromCivil: day 294 gives 1472 / 153 = 9, December, and 294
    // - 275 + 1 = 20.
    const int64_t monthIndex = (5 * dayOfYear + 2) / 153;
    day = dayOfYear - (153 * monthIndex + 2) / 5 + 1;
    month = monthIndex < 10 ? monthIndex + 3 : monthIndex - 9;
    year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
}

// The local zone's offset from UTC, in ticks, at the instant of the UTC ticks.
int64_t LocalOffsetTicksAt(int64_t utcTicks)
{
    const std::time_t seconds = static_cast<std::time_t>((utcTicks - DateTime::kUnixEpochTicks) / kTicksPerSecond);
    std::tm local{};
    // A time the C library can't convert gets offset 0, so local time is then taken as UTC.
    if (localtime_r(&seconds, &local) == nullptr)
        return 0;
    // tm_gmtoff is in seconds east of UTC and includes daylight saving time, so adding it to UTC
    // gives local time.
    return static_cast<int64_t>(local.tm_gmtoff) * kTicksPerSecond;
}

// Looks the offset up twice, as the first guess is made at the wrong instant. For 17:00 in a zone
// nine hours ahead, the inner call gives nine hours, the outer one asks again at 08:00, and the
// result is 08:00.
int64_t LocalToUtcTicks(int64_t localTicks)
{
    // The offset at the local time read as UTC is the offset of the instant except within
    // the hour of a switch of daylight saving time.
    return localTicks - LocalOffsetTicksAt(localTicks - LocalOffsetTicksAt(localTicks));
}

// A cursor over text of digits and separators.
struct TextCursor
{
    // A view, not a copy: the caller's characters must outlive the cursor.
    std::string_view text;
    size_t at = 0;

    // Takes at most maxDigits digits and fails on fewer than minDigits. A failure leaves the
    // cursor past the digits it took, so callers give up on false and don't try another form from
    // there.
    bool Number(int minDigits, int maxDigits, int64_t& value)
    {
        const size_t start = at;
        value = 0;
        while (at < text.size() && at - start < static_cast<size_t>(maxDigits) && text[at] >= '0' && text[at] <= '9')
            value = value * 10 + (text[at++] - '0');
        return at - start >= static_cast<size_t>(minDigits);
    }
    bool Char(char c)
    {
        if (at < text.size() && text[at] == c)
        {
            ++at;
            return true;
        }
        return false;
    }
    // Moves only on a match, so a second word can be tried at the same place. The position never
    // passes the end of the text, which substr requires.
    bool Word(std::string_view word)
    {
        if (text.substr(at, word.size()) != word)
            return false;
        at += word.size();
        return true;
    }
    bool AtEnd() const { return at == text.size(); }
};

// Leaves the length of the month to a round trip through the day count: 30 February 2026 comes
// back as 2 March, and 2 is not 30. Negative times need no test, because TextCursor::Number yields
// none.
bool DateIsValid(int64_t year, int64_t month, int64_t day, int64_t hour, int64_t minute, int64_t second)
{
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || hour > 23 || minute > 59 || second > 59)
        return false;
    int64_t y, m, d;
    CivilFromDays(DaysFromCivil(year, month, day), y, m, d);
    return d == day;
}

int64_t TicksOf(int64_t year, int64_t month, int64_t day, int64_t hour, int64_t minute, int64_t second)
{
    return DaysFromCivil(year, month, day) * kTicksPerDay + ((hour * 60 + minute) * 60 + second) * kTicksPerSecond;
}

bool ReadIsoUtc(std::string_view text, int64_t& utcTicks)
{
    TextCursor cursor{text};
    int64_t year, month, day, hour, minute, second;
    // The && chain reads the fields in text order and stops at the first mismatch; the variables
    // have no value until the whole chain has passed.
    if (!(cursor.Number(4, 4, year) && cursor.Char('-') && cursor.Number(2, 2, month) && cursor.Char('-') && cursor.Number(2, 2, day) && cursor.Char('T') &&
          cursor.Number(2, 2, hour) && cursor.Char(':') && cursor.Number(2, 2, minute) && cursor.Char(':') && cursor.Number(2, 2, second)))
        return false;
    int64_t fraction = 0;
    if (cursor.Char('.'))
    {
        const size_t start = cursor.at;
        if (!cursor.Number(1, 7, fraction))
            return false;
        // Pads the fraction to seven digits, which makes it a count of ticks: ".5" reads as 5 and
        // becomes 5000000.
        for (size_t digits = cursor.at - start; digits < 7; ++digits)
            fraction *= 10;
    }
    // An eighth fraction digit is left unread above and fails here, as does text without the
    // closing Z. The result is written only after all checks.
    if (!cursor.Char('Z') || !cursor.AtEnd() || !DateIsValid(year, month, day, hour, minute, second))
        return false;
    utcTicks = TicksOf(year, month, day, hour, minute, second) + fraction;
    return true;
}

bool ReadCultureLocal(std::string_view text, int64_t& localTicks)
{
    TextCursor cursor{text};
    int64_t year, month, day, hour, minute, second;
    if (!(cursor.Number(1, 2, month) && cursor.Char('/') && cursor.Number(1, 2, day) && cursor.Char('/') && cursor.Number(4, 4, year) && cursor.Char(' ') &&
          cursor.Number(1, 2, hour) && cursor.Char(':') && cursor.Number(2, 2, minute) && cursor.Char(':') && cursor.Number(2, 2, second)))
        return false;
    if (cursor.Char(' '))
    {
        const bool morning = cursor.Word("AM");
        if (!morning && !cursor.Word("PM"))
            return false;
        // With AM or PM the hour must be on the twelve-hour clock, so "17:00:00 PM" is refused.
        if (hour < 1 || hour > 12)
            return false;
        // The remainder turns 12 into 0 first: 12 AM becomes 0, 12 PM becomes 12 and 5 PM becomes
        // 17.
        hour = hour % 12 + (morning ? 0 : 12);
    }
    if (!cursor.AtEnd() || !DateIsValid(year, month, day, hour, minute, second))
        return false;
    localTicks = TicksOf(year, month, day, hour, minute, second);
    return true;
}
} // namespace

void DailyCooldownButton::Close()
{
    gameObject()->SetActive(false);
}

void DailyCooldownButton::Claim()
{
    // Only the time changes here; the button and its countdown follow at the next Refresh.
    LastClaim = DateTime::Now();
    NuvroEngine::PlayerPrefs::SetString(System::String::New(PrefsKey), System::String::New(FormatClaimTime(LastClaim)));
}

void DailyCooldownButton::LoadClaim()
{
    // Reset first, so that every early way out below leaves the button never claimed, even if it
    // held a claim before.
    LastClaim = DateTime::FromTicks(0, DateTime::kUnspecified);
    const ScriptRuntime::Ref<System::String> stored = NuvroEngine::PlayerPrefs::GetString(System::String::New(PrefsKey), System::String::New(""));
    const std::string text = System::String::Utf8Of(stored);
    if (text.empty())
        return;
    DateTime read{};
    if (ReadClaimTime(text, &read))
        LastClaim = read;
    else
        NuvroEngine::Debug::LogWarning(System::String::New(std::string(kUnreadableClaimWarning) + text));
}

void DailyCooldownButton::DetachButton()
{
    if (m_ClickHandler == 0 || !NuvroEngine::Object::op_Implicit(Button.Get()))
        return;
    Button->Item().OnClick.Remove(m_ClickHandler);
    // Clearing the handle makes a second call do nothing.
    m_ClickHandler = 0;
}

void DailyCooldownButton::Refresh()
{
    const int64_t waitSeconds = NuvroEngine::Debug::isDebugBuild() ? kDevelopmentWaitSeconds : kWaitSeconds;
    // For ticks 0 this lies at the very start of the calendar, so the time left is far below zero
    // and the button is ready.
    const int64_t readyAt = LastClaim.Ticks() + waitSeconds * kTicksPerSecond;
    const int64_t left = readyAt - DateTime::Now().Ticks();
    // The countdown drops fractions, so anything under a second would show as 00:00:00; the button
    // is made ready instead. Exactly one second left still waits.
    if (left < kTicksPerSecond)
    {
        // The button's own enabled flag remembers the last state, so this test must come before
        // set_enabled(true) or the sound would never play.
        if (!Button->enabled())
        {
            Core::SoundPlayRequest request;
            request.name = ReadySound;
            request.group = Core::SoundGroup::EffectsGroup;
            if (Core::ISoundPlayer* player = Core::ISoundPlayer::Instance())
                player->Play(request);
        }
        Button->set_enabled(true);
        Icon->Sprite().SetColor(Sprite2D::Color{1.0f, 1.0f, 1.0f, 1.0f});
        CountdownText->set_enabled(false);
        return;
    }
    Button->set_enabled(false);
    Icon->Sprite().SetColor(WaitingColor);
    CountdownText->set_enabled(true);
    CountdownText->set_text(System::String::New(std::string(kCountdownPrefix) + FormatTimeLeft(left)));
}

std::string DailyCooldownButton::FormatClaimTime(DateTime local)
{
    // Any kind but UTC, unspecified included, is converted as local time.
    const int64_t utc = local.GetKind() == DateTime::kUtc ? local.Ticks() : LocalToUtcTicks(local.Ticks());
    int64_t year, month, day;
    CivilFromDays(utc / kTicksPerDay, year, month, day);
    const int64_t inDay = utc % kTicksPerDay;
    const int64_t seconds = inDay / kTicksPerSecond;
    char text[40];
    std::snprintf(text, sizeof(text), "%04lld-%02lld-%02lldT%02lld:%02lld:%02lld.%07lldZ", static_cast<long long>(year), static_cast<long long>(month),
                  static_cast<long long>(day), static_cast<long long>(seconds / 3600), static_cast<long long>(seconds / 60 % 60),
                  static_cast<long long>(seconds % 60), static_cast<long long>(inDay % kTicksPerSecond));
    return text;
}

bool DailyCooldownButton::ReadClaimTime(std::string_view text, DateTime* local)
{
    int64_t ticks = 0;
    if (ReadIsoUtc(text, ticks))
    {
        *local = DateTime::FromTicks(ticks + LocalOffsetTicksAt(ticks), DateTime::kLocal);
        return true;
    }
    // This older text names no zone, so its digits are taken as local time in the zone the device
    // is in now. The two forms can't be confused: one starts with four digits and a dash, the
    // other with one or two digits and a slash.
    if (ReadCultureLocal(text, ticks))
    {
        *local = DateTime::FromTicks(ticks, DateTime::kLocal);
        return true;
    }
    return false;
}

// Rounds down to whole seconds: 82799.5 seconds left show as 22:59:59.
std::string DailyCooldownButton::FormatTimeLeft(int64_t ticks)
{
    const int64_t seconds = ticks / kTicksPerSecond;
    char text[32];
    std::snprintf(text, sizeof(text), "%02lld:%02lld:%02lld", static_cast<long long>(seconds / 3600), static_cast<long long>(seconds / 60 % 60),
                  static_cast<long long>(seconds % 60));
    return text;
}
} // namespace Game::AbilityEffects

NUVRO_SCRIPT_CLASS(Game::AbilityEffects::DailyCooldownButton, NuvroEngine::NovaBehaviour, "Game.AbilityEffects.dll", "Game.AbilityEffects", "DailyCooldownButton")
{
    c.Field("Button", &Game::AbilityEffects::DailyCooldownButton::Button);
    c.Field("Icon", &Game::AbilityEffects::DailyCooldownButton::Icon);
    c.Field("CountdownText", &Game::AbilityEffects::DailyCooldownButton::CountdownText);
    c.Method("Close", &Game::AbilityEffects::DailyCooldownButton::Close);
    c.Method("Claim", &Game::AbilityEffects::DailyCooldownButton::Claim);
    c.Method("DetachButton", &Game::AbilityEffects::DailyCooldownButton::DetachButton);
    c.Method("Update", &Game::AbilityEffects::DailyCooldownButton::Update);
}
