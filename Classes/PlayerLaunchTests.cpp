/*
 * Runs the launch's path helpers against the real environment and file system: variables for the
 * default home, a folder on disk for the bundle. Both tests walk a table of inputs and expected
 * texts. The environment and the working directory belong to the whole process, so what a test
 * changes there it puts back.
 */
#include "Classes/PlayerLaunch.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace
{
// Sets or clears an environment variable for the test's scope.
class ScopedVariable
{
public:
    ScopedVariable(const char* name, const char* value) : m_Name(name)
    {
        // Copied into a string, because the setenv or unsetenv below may invalidate the text
        // getenv points to.
        if (const char* previous = std::getenv(name))
            m_Previous = previous;
        if (value != nullptr)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedVariable()
    {
        // Without a value the variable was unset before, which is not the same as set but empty,
        // so it is removed again.
        if (m_Previous)
            setenv(m_Name, m_Previous->c_str(), 1);
        else
            unsetenv(m_Name);
    }

private:
    // Only the pointer is kept: the name must outlive the object, as the literals used here do.
    const char* m_Name;
    std::optional<std::string> m_Previous;
};

TEST(PlayerLaunch, TheDefaultHomeIsBelowTheDataFolder)
{
    const struct
    {
        // Null stands for an unset variable, "" for one that is set but empty.
        const char* dataHome;
        const char* home;
        const char* expected;
    } cases[] = {
        {"/data", "/home/player", "/data/nuvro"},
        {nullptr, "/home/player", "/home/player/.local/share/nuvro"},
        // A relative data folder is not one: the variable counts only as an absolute path.
        {"data", "/home/player", "/home/player/.local/share/nuvro"},
        {"", "/home/player", "/home/player/.local/share/nuvro"},
        {"/data", nullptr, "/data/nuvro"},
        {nullptr, "", ""},
        {nullptr, nullptr, ""},
    };
    for (const auto& c : cases)
    {
        // Both objects last for one pass of the loop, so no case sees the variables of the one
        // before.
        const ScopedVariable dataHome("XDG_DATA_HOME", c.dataHome);
        const ScopedVariable home("HOME", c.home);
        EXPECT_EQ(DefaultPlayerHome(), c.expected) << (c.dataHome ? c.dataHome : "(unset)") << ", " << (c.home ? c.home : "(unset)");
    }
}

TEST(PlayerLaunch, ABundleFolderIsMadeAbsoluteAndItsMissingDataIsNamed)
{
    // Below the test program's own home folder.
    const std::filesystem::path folder = std::filesystem::path(std::getenv("HOME")) / "launch-bundle";
    std::filesystem::create_directories(folder / "Game" / "Data");
    const std::filesystem::path previous = std::filesystem::current_path();
    // The relative options below resolve against this folder.
    std::filesystem::current_path(folder);
    const struct
    {
        const char* option;
        std::string expected;
    } cases[] = {
        {"Game", (folder / "Game").string()},
        {"./Game/", (folder / "Game").string()},
        {"Game/Data/..", (folder / "Game").string()},
        {"/elsewhere/Game", "/elsewhere/Game"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ResolvePlayerBundlePath(c.option), c.expected) << c.option;
    EXPECT_FALSE(ResolvePlayerBundlePath("").empty()) << "the build's bundle";
    std::filesystem::current_path(previous);

    const std::string game = (folder / "Game").string();
    EXPECT_EQ(DescribeMissingBundleData(game), "the bundle has no " + game + "/Data/globalgamemanagers");
    EXPECT_EQ(DescribeMissingBundleData(game + "/None"), "the bundle folder " + game + "/None does not exist");
    // Loose, or in the data archive.
    std::ofstream(folder / "Game" / "Data" / "data.nuvro3d") << "x";
    EXPECT_EQ(DescribeMissingBundleData(game), "");
    // Taken away first, so that the next check rests on the loose file alone.
    std::filesystem::remove(folder / "Game" / "Data" / "data.nuvro3d");
    std::ofstream(folder / "Game" / "Data" / "globalgamemanagers") << "x";
    EXPECT_EQ(DescribeMissingBundleData(game), "");
}
} // namespace
