// The save file helper: a save replaces the file whole through a temporary beside it, the
// old file's bytes are never written over, and a failed save leaves the old file and no
// temporary behind.

#include "Game/Core/Services/SaveFile.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;
using Game::Core::SaveFileTemporaryPath;
using Game::Core::WriteSaveFile;

class SaveFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string folder = (fs::temp_directory_path() / "nuvro-save-file-XXXXXX").string();
        ASSERT_NE(nullptr, ::mkdtemp(folder.data()));
        m_Folder = folder;
    }
    void TearDown() override { fs::remove_all(m_Folder); }

    std::string PathOf(const char* name) const { return (m_Folder / name).string(); }
    static std::string Contents(const std::string& path)
    {
        std::ifstream file(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    static bool Save(const std::string& path, const std::string& text, std::string* error = nullptr)
    {
        std::vector<uint8_t> bytes(text.begin(), text.end());
        return WriteSaveFile(path, bytes, error);
    }
    std::vector<std::string> Files() const
    {
        std::vector<std::string> names;
        for (const fs::directory_entry& entry : fs::directory_iterator(m_Folder))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path m_Folder;
};

TEST_F(SaveFileTest, ASaveReplacesTheFileWithoutWritingOverItsBytes)
{
    const std::string path = PathOf("main.sav");
    ASSERT_TRUE(Save(path, "first save, the longer one"));
    EXPECT_EQ("first save, the longer one", Contents(path));

    // A second name for the old file sees its bytes as they were: the new save went to a
    // new file, so no instant of the save had the old one half written.
    const std::string oldName = PathOf("old-link");
    fs::create_hard_link(path, oldName);
    ASSERT_TRUE(Save(path, "second"));
    EXPECT_EQ("second", Contents(path));
    EXPECT_EQ("first save, the longer one", Contents(oldName));
    EXPECT_EQ((std::vector<std::string>{"main.sav", "old-link"}), Files()) << "no temporary is left";
}

TEST_F(SaveFileTest, ATemporaryLeftByACrashIsReplacedByTheNextSave)
{
    const std::string path = PathOf("main.sav");
    ASSERT_TRUE(Save(path, "whole"));
    std::ofstream(SaveFileTemporaryPath(path)) << "half a save written before the crash, longer than the next";
    EXPECT_EQ("whole", Contents(path)) << "the crash left the previous save as it was";
    ASSERT_TRUE(Save(path, "next"));
    EXPECT_EQ("next", Contents(path));
    EXPECT_EQ(std::vector<std::string>{"main.sav"}, Files());
}

TEST_F(SaveFileTest, ALinkAtTheTemporaryNameIsNeverWrittenThrough)
{
    // A link to a file elsewhere, and a link to a name that does not exist yet: a save
    // that followed either would write over the one or create the other.
    struct Case
    {
        const char* name;
        bool victimExists;
    };
    for (const Case& test : {Case{"to a file", true}, Case{"to nothing", false}})
    {
        SCOPED_TRACE(test.name);
        const std::string victim = PathOf("victim");
        const std::string path = PathOf("main.sav");
        if (test.victimExists)
            std::ofstream(victim) << "someone else's file";
        ASSERT_TRUE(Save(path, "old save"));
        fs::create_symlink(victim, SaveFileTemporaryPath(path));

        ASSERT_TRUE(Save(path, "new save"));
        EXPECT_EQ("new save", Contents(path));
        EXPECT_FALSE(fs::is_symlink(path)) << "the save is a file of its own";
        if (test.victimExists)
        {
            EXPECT_EQ("someone else's file", Contents(victim));
            EXPECT_EQ((std::vector<std::string>{"main.sav", "victim"}), Files());
        }
        else
        {
            EXPECT_EQ(std::vector<std::string>{"main.sav"}, Files()) << "nothing was created through the link";
        }
        fs::remove(victim);
        fs::remove(path);
    }
}

TEST_F(SaveFileTest, AFailedSaveKeepsTheOldFileAndLeavesNoTemporary)
{
    std::string error;
    EXPECT_FALSE(Save(PathOf("missing-folder/main.sav"), "x", &error));
    EXPECT_NE(std::string::npos, error.find("Cannot create the temporary save file")) << error;

    // The rename cannot replace a folder: the folder and what is in it stay.
    const std::string folderPath = PathOf("taken");
    fs::create_directory(folderPath);
    std::ofstream(folderPath + "/inside") << "kept";
    EXPECT_FALSE(Save(folderPath, "x", &error));
    EXPECT_NE(std::string::npos, error.find("Cannot move the temporary save file over")) << error;
    EXPECT_EQ("kept", Contents(folderPath + "/inside"));
    EXPECT_EQ(std::vector<std::string>{"taken"}, Files());
}
} // namespace
