#include "Game/Platform/CrashReportAlert.h"

#include <cstdio>

#include "Game/Platform/SocialBindingBridge.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/CrashReport.h"

namespace Game::Platform
{
namespace
{
// "yyyy-mm-dd hh:mm:ss" of a date's ticks (days since 0001-01-01 in the proleptic calendar).
std::string TimeText(System::DateTime time)
{
    const int64_t seconds = time.Ticks() / System::DateTime::kTicksPerSecond;
    const int64_t daysSinceEpoch = seconds / 86400 - 719162; // 0001-01-01 to 1970-01-01
    const int64_t secondOfDay = seconds % 86400;
    // Civil date of a count of days since 1970-01-01.
    const int64_t z = daysSinceEpoch + 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t dayOfEra = z - era * 146097;
    const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const int64_t monthIndex = (5 * dayOfYear + 2) / 153;
    const int64_t day = dayOfYear - (153 * monthIndex + 2) / 5 + 1;
    const int64_t month = monthIndex < 10 ? monthIndex + 3 : monthIndex - 9;
    const int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
    char text[96];
    std::snprintf(text, sizeof text, "%04lld-%02lld-%02lld %02lld:%02lld:%02lld", static_cast<long long>(year), static_cast<long long>(month),
                  static_cast<long long>(day), static_cast<long long>(secondOfDay / 3600), static_cast<long long>(secondOfDay / 60 % 60),
                  static_cast<long long>(secondOfDay % 60));
    return text;
}

void SetText(Sprite2DToolkit::TextMeshComponent* component, const char* text)
{
    if (component != nullptr)
        component->Text().SetText(text);
}
} // namespace

std::string CrashReportAlert::ReportsText()
{
    const ScriptRuntime::Ref<ScriptRuntime::Array<ScriptRuntime::Ref<NuvroEngine::CrashReport>>> reports = NuvroEngine::CrashReport::reports();
    std::string text = kHeading;
    for (int32_t i = 0; i < reports->Length(); ++i)
    {
        const NuvroEngine::CrashReport* report = (*reports)[i].Get();
        text += TimeText(report->time) + kSeparator + System::String::Utf8Of(report->text.Get()) + kSeparator + "\n";
    }
    return text;
}

void CrashReportAlert::Start()
{
    if (NuvroEngine::CrashReport::reports()->Length() > 0)
    {
        SocialBindingBridge::ShowTermsAlert(System::String::New(kTitle).Get(), System::String::New(ReportsText()).Get(),
                                            System::String::New(kTermsButton).Get(), System::String::New(kPrivacyButton).Get(),
                                            System::String::New(kAcceptButton).Get());
        return;
    }
    SetText(reportText.Get(), "");
    SetText(noticeText.Get(), kNoReportsNotice);
}
} // namespace Game::Platform

NUVRO_SCRIPT_CLASS(Game::Platform::CrashReportAlert, NuvroEngine::NovaBehaviour, "Game.Core.dll", "Game.Platform", "CrashReportAlert")
{
    c.Field("reportText", &Game::Platform::CrashReportAlert::reportText);
    c.Field("noticeText", &Game::Platform::CrashReportAlert::noticeText);
    c.Method("Start", &Game::Platform::CrashReportAlert::Start);
}
