// The package log: level flags, outputs, the saved levels and the log file.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "Platform/ScriptRuntime/ScriptExceptionTestSupport.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/CoreModule/FakeCoreCalls.h"
#include "ScriptApi/MeshBuilding/Helpers/PackageLog.h"

namespace
{
using namespace Nuvro::MeshBuilding;
using ScriptRuntime::Ref;

// Runs each test in a new script domain with a temporary folder of its own, and catches engine log
// calls in m_Log as "type: text". The log's state is static and outlives a test, so TearDown has
// to put back the defaults the next test counts on.
class MeshBuildingPackageLogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ScriptRuntime::InitializeDomain("Package Log Tests");
        m_Fakes = std::make_unique<ScriptRuntime::FakeInternalCalls>();
        NuvroEngine::AddFakeLogCall(*m_Fakes, &m_Log);
        // A writable array, because mkdtemp replaces the X characters in place.
        char pattern[] = "/tmp/mesh-log-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(pattern));
        m_Folder = pattern;
    }
    void TearDown() override
    {
        // Undoes pushes left behind by a test that stopped early; the level at the bottom of the
        // stack is the default 255.
        while (PackageLog::logLevel() != PackageLog::kEverything)
            PackageLog::PopLogLevel();
        PackageLog::SetLogOutput(PackageLog::kConsole);
        PackageLog::SetLogFile(System::String::New(PackageLog::kDefaultLogFile));
        std::filesystem::remove_all(m_Folder);
        // Reverse order of SetUp: the fakes go while the domain is still up.
        m_Fakes.reset();
        ScriptRuntime::Shutdown();
    }
    static Ref<System::String> Text(const std::string& text) { return System::String::New(text); }
    static std::string Read(const std::filesystem::path& path)
    {
        // Binary, so newlines are compared byte for byte.
        std::ifstream file(path, std::ios::binary);
        std::stringstream content;
        content << file.rdbuf();
        return content.str();
    }

    std::unique_ptr<ScriptRuntime::FakeInternalCalls> m_Fakes;
    std::vector<std::string> m_Log;
    std::filesystem::path m_Folder;
};

TEST_F(MeshBuildingPackageLogTest, LevelsChooseWhatPasses)
{
    const struct
    {
        int32_t level;
        // Listed in the order of the calls below. Info and Print both log as type 3, so the text
        // tells them apart.
        std::vector<std::string> shown;
    } cases[] = {
        {0, {"3: print"}},
        {PackageLog::kWarning, {"2: warning", "3: print"}},
        {PackageLog::kEverything, {"3: info", "2: warning", "0: error", "3: print"}},
    };
    // At level 2, Info tests 2 & 4 and Error tests 2 & 1, both 0, so the warning and the
    // unconditional print remain. Each round pops what it pushed, so the next one starts from 255
    // again.
    for (const auto& c : cases)
    {
        m_Log.clear();
        PackageLog::PushLogLevel(c.level);
        PackageLog::Info(Text("info"));
        PackageLog::Warning(Text("warning"));
        PackageLog::Error(Text("error"));
        PackageLog::Print(Text("print"));
        PackageLog::PopLogLevel();
        EXPECT_EQ(c.shown, m_Log) << c.level;
    }
    m_Log.clear();
    // Write skips the level test, so the silence here comes from the type alone.
    PackageLog::Write(Text("assert"), 1);
    EXPECT_TRUE(m_Log.empty()) << "an assert is not shown";
    auto arguments = ScriptRuntime::NewArray<Ref<ScriptRuntime::Object>>(1);
    (*arguments.Get())[0] = Ref<ScriptRuntime::Object>(Text("x").Get());
    PackageLog::Warning(Text("formatted {0}"), arguments);
    EXPECT_EQ("2: formatted x", m_Log.back());
}

TEST_F(MeshBuildingPackageLogTest, SavedLevelsComeBackInOrder)
{
    PackageLog::PushLogLevel(0);
    PackageLog::PushLogLevel(4);
    EXPECT_EQ(4, PackageLog::logLevel());
    PackageLog::PopLogLevel();
    EXPECT_EQ(0, PackageLog::logLevel());
    PackageLog::PopLogLevel();
    EXPECT_EQ(255, PackageLog::logLevel());
    // The stack is empty after two pushes and two pops, so a third pop raises; the level is
    // checked again afterwards because the failure must not change it.
    EXPECT_EQ("System.InvalidOperationException", ScriptRuntime::ScriptExceptionRaisedBy([] { PackageLog::PopLogLevel(); }));
    EXPECT_EQ(255, PackageLog::logLevel());
}

TEST_F(MeshBuildingPackageLogTest, TheFileGrowsByOneLineAMessage)
{
    // Two folder levels are missing, so creating just the last one would not be enough.
    const std::filesystem::path file = m_Folder / "missing" / "folder" / "log.txt";
    PackageLog::SetLogFile(Text(file.string()));
    PackageLog::SetLogOutput(PackageLog::kConsole | PackageLog::kFile);
    PackageLog::Print(Text("first"));
    EXPECT_EQ("first\n", Read(file)) << "the folder is made";
    PackageLog::Warning(Text("second"));
    // The second message finds the file in place and puts a newline before its own line.
    EXPECT_EQ("first\n\nsecond\n", Read(file));
    EXPECT_EQ((std::vector<std::string>{"3: first", "2: second"}), m_Log) << "and both went to the console";

    // No path: nothing anywhere; a path the file system refuses: the error reaches the caller.
    PackageLog::WriteToFile(Text("ignored"), nullptr);
    // WriteToFile is called directly, so level and output flags play no part; an empty path
    // returns before any file is touched.
    PackageLog::WriteToFile(Text("ignored"), Text(""));
    // The temporary stream closes at the end of this statement, so the file is complete before it
    // is used as a parent folder.
    std::ofstream(m_Folder / "plain") << "a file, not a folder";
    // A plain file cannot hold log.txt, so the write fails and the failure arrives as a script
    // exception.
    EXPECT_EQ("System.SystemException",
              ScriptRuntime::ScriptExceptionRaisedBy([&] { PackageLog::WriteToFile(Text("x"), Text((m_Folder / "plain" / "log.txt").string())); }));
}
} // namespace
