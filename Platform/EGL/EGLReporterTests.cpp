// The stand-in's reports reach whichever reporter is installed; null brings back the
// default one.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/EGL/EAGLContext.h"
#include "Platform/EGL/EGLReporter.h"

namespace
{
struct RecordedEGLReport
{
    EGLReportKind kind;
    std::string message;
    std::string file;
};
std::vector<RecordedEGLReport> s_RecordedEGLReports;

void RecordEGLReport(EGLReportKind kind, const char* message, const char* file, int)
{
    s_RecordedEGLReports.push_back({kind, message, file});
}
} // namespace

TEST(EGLReporterTest, ReportsGoToTheInstalledReporterAndNullRestoresTheDefault)
{
    const EGLReporter installed = GetEGLReporter();
    ASSERT_NE(installed, nullptr);
    s_RecordedEGLReports.clear();
    SetEGLReporter(&RecordEGLReport);
    EXPECT_EQ(EAGLContext::initWithAPI(4), nullptr);
    SetEGLReporter(nullptr);
    const EGLReporter fallback = GetEGLReporter();
    SetEGLReporter(installed);

    ASSERT_EQ(s_RecordedEGLReports.size(), 1u);
    EXPECT_EQ(s_RecordedEGLReports[0].kind, EGLReportKind::kError);
    EXPECT_EQ(s_RecordedEGLReports[0].message, "No OpenGL ES context of API 4 can be made");
    EXPECT_TRUE(s_RecordedEGLReports[0].file.ends_with("EAGLContext.cpp")) << s_RecordedEGLReports[0].file;
    EXPECT_NE(fallback, nullptr);
    EXPECT_NE(fallback, &RecordEGLReport);
    // This program links the engine's GLES device, which installed the engine's log.
    EXPECT_NE(installed, fallback);
}
