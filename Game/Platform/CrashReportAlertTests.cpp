// The crash report alert: with stored reports one terms alert listing them oldest first,
// each with its time and text; with none no alert, the first text cleared and the notice.

#include "Game/Platform/CrashReportAlert.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Game/Platform/SocialBindingBridge.h"
#include "Game/Platform/TestPluginEntries.h"
#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace
{
using Game::Platform::CrashReportAlert;
using ScriptRuntime::Ref;
using Sprite2DToolkit::TextMeshComponent;

// Report name to seconds since 1970.
std::map<std::string, double> s_Stored;

Ref<ScriptRuntime::Array<Ref<System::String>>> ListReports()
{
    auto names = ScriptRuntime::NewArray<Ref<System::String>>(int32_t(s_Stored.size()));
    int32_t i = 0;
    for (const auto& [name, seconds] : s_Stored)
        (*names)[i++] = System::String::New(name);
    return names;
}
Ref<System::String> ReportData(Ref<System::String> name, double* seconds)
{
    *seconds = s_Stored.at(name->ToUtf8());
    return System::String::New("text of " + name->ToUtf8());
}

class CrashReportAlertTest : public ScriptLoopTest
{
protected:
    void SetUp() override
    {
        m_MoreImages.push_back("Game.Core.dll");
        m_MoreImages.push_back("Game.Toolkits.dll");
        ScriptLoopTest::SetUp();
        s_Stored.clear();
        ScriptRuntime::AddInternalCall("NuvroEngine.CrashReport::GetReports", &ListReports);
        ScriptRuntime::AddInternalCall("NuvroEngine.CrashReport::GetReportData", &ReportData);
        m_Fakes = std::make_unique<ScriptRuntime::FakeInternalCalls>();
        m_Fakes->Add<int32_t()>("NuvroEngine.Application::get_platform()", [] { return Game::Platform::SocialBindingBridge::kDevicePlatform; }).Static();
        m_Entries = std::make_unique<Game::Platform::TestPluginEntries>();
    }
    void TearDown() override
    {
        DestroyCreatedGameObjects();
        m_Entries.reset();
        m_Fakes.reset();
        ScriptLoopTest::TearDown();
    }
    Ref<CrashReportAlert> MakeAlert()
    {
        Ref<CrashReportAlert> alert = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("alert"))->AddComponent<CrashReportAlert>();
        alert->reportText = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("report"))->AddComponent<TextMeshComponent>();
        alert->noticeText = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("notice"))->AddComponent<TextMeshComponent>();
        alert->reportText->Text().SetText("old report");
        alert->noticeText->Text().SetText("old notice");
        return alert;
    }

    std::unique_ptr<ScriptRuntime::FakeInternalCalls> m_Fakes;
    std::unique_ptr<Game::Platform::TestPluginEntries> m_Entries;
};

TEST_F(CrashReportAlertTest, WithoutReportsNoAlertShowsAndTheTwoTextsAreSet)
{
    Ref<CrashReportAlert> alert = MakeAlert();
    alert->Start();
    EXPECT_TRUE(m_Entries->Calls().empty());
    EXPECT_EQ("", alert->reportText->Text().Text());
    EXPECT_EQ(CrashReportAlert::kNoReportsNotice, alert->noticeText->Text().Text());
}

TEST_F(CrashReportAlertTest, StoredReportsShowOneTermsAlertListingThemOldestFirst)
{
    s_Stored["b"] = 951782400.0; // 2000-02-29 00:00:00
    s_Stored["a"] = 1798761599.0; // 2026-12-31 23:59:59
    Ref<CrashReportAlert> alert = MakeAlert();
    alert->Start();
    const std::string message = std::string(CrashReportAlert::kHeading) + "2000-02-29 00:00:00 | text of b | \n" + "2026-12-31 23:59:59 | text of a | \n";
    const std::vector<std::string> expected{std::string("SocialDisplayTermsOfServicePrivacyPolicy \"") + CrashReportAlert::kTitle + "\" \"" + message + "\" \"" +
                                            CrashReportAlert::kTermsButton + "\" \"" + CrashReportAlert::kPrivacyButton + "\" \"" +
                                            CrashReportAlert::kAcceptButton + "\""};
    EXPECT_EQ(expected, m_Entries->Calls());
    EXPECT_EQ("old report", alert->reportText->Text().Text()) << "the texts stay as they were";
    EXPECT_EQ("old notice", alert->noticeText->Text().Text());
}
} // namespace
