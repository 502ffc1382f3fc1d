// The script crash-report list over the engine's two report calls: read once per run,
// oldest first.

#include "ScriptApi/CoreModule/CrashReport.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Runtime/Scripting/ScriptHostTestFixture.h"

namespace
{
using NuvroEngine::CrashReport;
using ScriptRuntime::Ref;

int s_ListCalls = 0;
std::map<std::string, double> s_Stored;

// The platform's reports, kept by the test.
Ref<ScriptRuntime::Array<Ref<System::String>>> ListReports()
{
    ++s_ListCalls;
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

class CrashReportScriptTest : public ScriptHostTest
{
protected:
    void SetUp() override
    {
        ScriptHostTest::SetUp();
        s_ListCalls = 0;
        s_Stored.clear();
        ScriptRuntime::AddInternalCall("NuvroEngine.CrashReport::GetReports", &ListReports);
        ScriptRuntime::AddInternalCall("NuvroEngine.CrashReport::GetReportData", &ReportData);
    }
};

TEST_F(CrashReportScriptTest, NoReportsGiveAnEmptyListAndThePlatformIsAskedOnce)
{
    EXPECT_EQ(0, CrashReport::reports()->Length());
    s_Stored["late"] = 5.0;
    EXPECT_EQ(0, CrashReport::reports()->Length()) << "the list of the run stays";
    EXPECT_EQ(1, s_ListCalls);
}

TEST_F(CrashReportScriptTest, ReportsComeOldestFirstWithTheirTextsAndTimes)
{
    s_Stored = {{"a-newest", 300.0}, {"b-oldest", 100.5}, {"c-middle", 200.0}};
    auto reports = CrashReport::reports();
    ASSERT_EQ(3, reports->Length());
    EXPECT_EQ("b-oldest", (*reports)[0]->id->ToUtf8());
    EXPECT_EQ("c-middle", (*reports)[1]->id->ToUtf8());
    EXPECT_EQ("a-newest", (*reports)[2]->id->ToUtf8());
    EXPECT_EQ("text of b-oldest", (*reports)[0]->text->ToUtf8());
    EXPECT_EQ(System::DateTime::kUnixEpochTicks + 1005000000, (*reports)[0]->time.Ticks()) << "100.5 s after 1970";
    EXPECT_EQ(1, CrashReport::Compare((*reports)[2].Get(), (*reports)[0].Get()));
    EXPECT_EQ(0, CrashReport::Compare((*reports)[1].Get(), (*reports)[1].Get()));
    EXPECT_NE(reports.Get(), CrashReport::reports().Get()) << "a new array each time";
}
} // namespace
