#include <gtest/gtest.h>

#include <atomic>
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "Platform/TestSupport/TestEnvironment.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
std::string s_Root;
std::atomic<int> s_DebugBreaks{0};
std::atomic<int> s_FolderCounter{0};

void CountDebugBreak()
{
    ++s_DebugBreaks;
}

class RootCleanup : public ::testing::Environment
{
public:
    void TearDown() override
    {
        std::error_code error;
        std::filesystem::remove_all(s_Root, error);
    }
};
}

namespace TestEnvironment
{
const std::string& RootFolder()
{
    return s_Root;
}

std::string MakeTempFolder(const char* prefix)
{
    std::string path = s_Root + "/" + prefix + "-" + std::to_string(++s_FolderCounter);
    std::filesystem::create_directories(path);
    return path;
}

int DebugBreakCount()
{
    return s_DebugBreaks;
}

void ResetDebugBreakCount()
{
    s_DebugBreaks = 0;
}
}

int main(int argc, char** argv)
{
    setenv("LC_ALL", "C", 1);
    setenv("TZ", "UTC", 1);
    std::setlocale(LC_ALL, "C");

    std::string pattern = (std::filesystem::temp_directory_path() / "nuvro-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
        return 2;
    s_Root = pattern;
    std::string home = s_Root + "/home";
    std::filesystem::create_directories(home);
    setenv("HOME", home.c_str(), 1);

    SetDebugBreakHook(CountDebugBreak);

    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new RootCleanup);
    return RUN_ALL_TESTS();
}
