#include <gtest/gtest.h>

#include <atomic>
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <unistd.h>

#include "Platform/TestSupport/TestEnvironment.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Memory/MemoryManager.h"

namespace
{
constexpr const char* kRootVariable = "NUVRO_TEST_ROOT";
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
    // The memory manager takes the thread that builds it for the main one. Without the
    // global operator new (the sanitizer builds) nothing builds it before the tests, and
    // the first test thread would: a later thread given that thread's id would then tear
    // the allocators down as it ends, while other threads still use them.
    GetMemoryManager();
    setenv("LC_ALL", "C", 1);
    setenv("TZ", "UTC", 1);
    std::setlocale(LC_ALL, "C");

    // A death test of the thread-safe style runs this program again as a child, which dies
    // before any clean-up: it works in a folder inside its parent's, which the parent removes.
    bool deathTestChild = false;
    for (int i = 1; i < argc; ++i)
        deathTestChild = deathTestChild || std::string_view(argv[i]).starts_with("--gtest_internal_run_death_test");
    const char* inherited = std::getenv(kRootVariable);
    if (deathTestChild && inherited != nullptr && *inherited != '\0')
    {
        s_Root = std::string(inherited) + "/death-test-" + std::to_string(getpid());
    }
    else
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "nuvro-test-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            return 2;
        s_Root = pattern;
        setenv(kRootVariable, s_Root.c_str(), 1);
    }
    std::string home = s_Root + "/home";
    std::filesystem::create_directories(home);
    setenv("HOME", home.c_str(), 1);

    SetDebugBreakHook(CountDebugBreak);

    ::testing::InitGoogleTest(&argc, argv);
    if (!deathTestChild)
        ::testing::AddGlobalTestEnvironment(new RootCleanup);
    return RUN_ALL_TESTS();
}
