/*
 * Exercises the defaults store against real files in a home folder provided by
 * FoundationTestFolders. The tests share the static store, so they call resetStandardUserDefaults
 * whenever the next answer has to come from the file and not from memory. They cover the round
 * trip of values, entries the store cannot interpret, damaged files that are set aside, and a
 * store without changes that leaves no file.
 */
#include "Platform/Foundation/NSUserDefaults.h"

#include <gtest/gtest.h>

#include <dirent.h>

#include <string>

#include "Platform/Foundation/FoundationTestSupport.h"

namespace
{
// Lists the names in a folder except those starting with a dot, which drops "." and "..". readdir
// promises no order, so the names are sorted for comparison; a folder that cannot be opened gives
// an empty list.
std::vector<std::string> FolderEntries(const std::string& folder)
{
    std::vector<std::string> names;
    if (DIR* directory = opendir(folder.c_str()))
    {
        while (dirent* entry = readdir(directory))
            if (entry->d_name[0] != '.')
                names.push_back(entry->d_name);
        closedir(directory);
    }
    std::sort(names.begin(), names.end());
    return names;
}
} // namespace

TEST(NSUserDefaultsTest, ValuesSurviveAWriteAndAFreshRead)
{
    FoundationTestFolders folders;
    folders.WriteInfo({{"CFBundleIdentifier", "com.example.game"}});
    NSUserDefaults& defaults = NSUserDefaults::standardUserDefaults();
    // This first use loads the store and fixes its path until the next reset, so the Info file
    // with the identifier has to be written before it.
    EXPECT_EQ(defaults.GetFilePath(), folders.Home() + "/Library/Preferences/com.example.game.plist");

    defaults.setInteger(-5, "negative");
    // Needs more than 32 bits: cut to 32 it would come back as 0x23456789.
    defaults.setInteger(0x123456789ll, "wide");
    defaults.setFloat(2.5f, "ratio");
    defaults.setObject(FoundationObject::StringWithUTF8String("h\xC3\xA9llo"), "name");
    ASSERT_TRUE(defaults.synchronize());
    // Written through a temporary file: nothing but the store is left in the folder.
    EXPECT_EQ(FolderEntries(folders.Home() + "/Library/Preferences"), (std::vector<std::string>{"com.example.game.plist"}));

    // Empties the memory, so the values below can only come from the file. The reference stays
    // usable because the object itself is kept.
    NSUserDefaults::resetStandardUserDefaults();
    EXPECT_EQ(defaults.TakeLoadError(), "");
    // The keys are expected in alphabetical order, not in the order they were set.
    EXPECT_EQ(defaults.dictionaryRepresentationKeys(), (std::vector<std::string>{"name", "negative", "ratio", "wide"}));
    EXPECT_STREQ(defaults.valueForKey("negative")->objCType(), "q");
    EXPECT_EQ(defaults.valueForKey("negative")->longLongValue(), -5);
    EXPECT_EQ(defaults.valueForKey("wide")->longLongValue(), 0x123456789ll);
    EXPECT_STREQ(defaults.valueForKey("ratio")->objCType(), "d");  // a file holds reals
    EXPECT_FLOAT_EQ(defaults.valueForKey("ratio")->floatValue(), 2.5f);
    EXPECT_EQ(defaults.valueForKey("name")->UTF8String(), "h\xC3\xA9llo");
    EXPECT_EQ(defaults.valueForKey("missing"), nullptr);

    // Removing a key that exists marks the store dirty, so the following synchronize really
    // rewrites the file.
    defaults.removeObjectForKey("wide");
    ASSERT_TRUE(defaults.synchronize());
    NSUserDefaults::resetStandardUserDefaults();
    EXPECT_EQ(defaults.valueForKey("wide"), nullptr);
    EXPECT_NE(defaults.valueForKey("name"), nullptr);
}

TEST(NSUserDefaultsTest, ObjectsOfOtherKindsInTheFileAreKeptWhenItIsRewritten)
{
    FoundationTestFolders folders;
    // Asking for the path already loads the store, while no file is there; the reset after the
    // file is written makes the store read it.
    const std::string path = NSUserDefaults::standardUserDefaults().GetFilePath();
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
        "<key>when</key><date>2020-01-02T03:04:05Z</date>"
        "<key>list</key><array><integer>1</integer><string>two</string></array>"
        "<key>flag</key><true/>"
        "</dict></plist>";
    // The file is written directly and not through synchronize, so its folders are made first.
    mkdir((folders.Home() + "/Library").c_str(), 0755);
    mkdir((folders.Home() + "/Library/Preferences").c_str(), 0755);
    FoundationTestFolders::WriteFile(path, xml);
    NSUserDefaults::resetStandardUserDefaults();

    NSUserDefaults& defaults = NSUserDefaults::standardUserDefaults();
    // A date and an array have no kind of their own here and arrive as kOther, while the boolean
    // is a number of type "c".
    EXPECT_EQ(defaults.valueForKey("when")->GetKind(), FoundationObject::kOther);
    EXPECT_STREQ(defaults.valueForKey("flag")->objCType(), "c");
    // Without a change synchronize would skip the write, and the test would only read back its own
    // XML.
    defaults.setInteger(1, "added");
    ASSERT_TRUE(defaults.synchronize());
    NSUserDefaults::resetStandardUserDefaults();
    EXPECT_EQ(defaults.dictionaryRepresentationKeys(), (std::vector<std::string>{"added", "flag", "list", "when"}));
    EXPECT_EQ(defaults.valueForKey("list")->GetKind(), FoundationObject::kOther);
}

TEST(NSUserDefaultsTest, AnUnreadableFileIsKeptAsideAndTheStoreStartsEmpty)
{
    // One way of damaging a good file. A non-zero cut is used first, then a non-empty "from";
    // otherwise the bytes replace the whole file, which is how the empty file row works with all
    // its texts empty.
    struct Case
    {
        const char* what;
        int cut;               // bytes cut from the end of a good file
        // A std::string, because content may include NUL. Rows with a NUL pass an explicit length,
        // since a plain literal would end there: "\x55sc\0re" is 6 bytes but would be read as 3.
        std::string bytes;     // else these bytes, or the good file with a patch:
        std::string from, to;  // the first "from" replaced by "to"
        const char* reason;
    };
    // The good file holds the key "score" as the ASCII object 0x55 "score".
    const Case cases[] = {
        {"truncated binary file", 9, "", "", "", "not a property list"},
        {"garbage", 0, "this is not a property list at all", "", "", "not a property list"},
        {"empty file", 0, std::string(), "", "", "the file is empty"},
        {"root is an array", 0, "<?xml version=\"1.0\"?><plist version=\"1.0\"><array><integer>1</integer></array></plist>", "", "",
         "its root is not a dictionary"},
        {"a key holding NUL", 0, "", "\x55score", std::string("\x55sc\0re", 6), "a text with a NUL character"},
        {"a key that is not UTF-8", 0, "", "\x55score", "\x55sc\xFFre", "a key that is not UTF-8"},
        {"an XML text referring to NUL", 0, "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>k</key><string>a&#x00;b</string></dict></plist>",
         "", "", "a text with a NUL character"},
        {"an XML text holding NUL", 0, std::string("<plist version=\"1.0\"><dict><key>k</key><string>a\0b</string></dict></plist>", 74), "", "",
         "a text with a NUL character"},
    };
    for (const Case& c : cases)
    {
        // Created anew for each case, as the checks below expect ".corrupt" to be free at the
        // start.
        FoundationTestFolders folders;
        NSUserDefaults& defaults = NSUserDefaults::standardUserDefaults();
        const std::string path = defaults.GetFilePath();
        defaults.setInteger(1234, "score");
        defaults.setObject(FoundationObject::StringWithUTF8String("a longer text value"), "note");
        ASSERT_TRUE(defaults.synchronize()) << c.what;
        std::string damaged;
        ASSERT_TRUE(FoundationTestFolders::ReadFile(path, damaged));
        // Nine bytes fall within the 32-byte trailer that closes a binary property list, so the
        // trailer is incomplete.
        if (c.cut != 0)
            damaged = damaged.substr(0, damaged.size() - c.cut);
        else if (!c.from.empty())
        {
            const size_t at = damaged.find(c.from);
            ASSERT_NE(at, std::string::npos) << c.what;
            // Both patches are six bytes long, like the text they replace, so nothing else in the
            // file moves and the key is the only damage.
            damaged.replace(at, c.from.size(), c.to);
        }
        else
            damaged = c.bytes;
        FoundationTestFolders::WriteFile(path, damaged);
        // The store still holds the good values in memory; after the reset, TakeLoadError triggers
        // the load that meets the damaged bytes.
        NSUserDefaults::resetStandardUserDefaults();

        const std::string error = defaults.TakeLoadError();
        EXPECT_NE(error.find("could not be read"), std::string::npos) << c.what << ": " << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
        EXPECT_EQ(defaults.TakeLoadError(), "") << c.what;  // reported once
        EXPECT_TRUE(defaults.dictionaryRepresentationKeys().empty()) << c.what;
        EXPECT_EQ(defaults.GetSetAsidePath(), path + ".corrupt") << c.what;

        // The damaged bytes are kept, and a later write does not touch them.
        defaults.setInteger(7, "fresh");
        // The rename freed the original path, so the new store is written there and ".corrupt" is
        // left alone.
        ASSERT_TRUE(defaults.synchronize()) << c.what;
        std::string kept;
        ASSERT_TRUE(FoundationTestFolders::ReadFile(path + ".corrupt", kept)) << c.what;
        EXPECT_EQ(kept, damaged) << c.what;
        NSUserDefaults::resetStandardUserDefaults();
        EXPECT_EQ(defaults.valueForKey("fresh")->longLongValue(), 7) << c.what;

        // A second damaged file takes the next free name.
        FoundationTestFolders::WriteFile(path, "again damaged");
        NSUserDefaults::resetStandardUserDefaults();
        // This call loads the store again; ".corrupt" is taken by the first damaged file, so the
        // search goes on to ".corrupt.1".
        EXPECT_EQ(defaults.GetSetAsidePath(), path + ".corrupt.1") << c.what;
        ASSERT_TRUE(FoundationTestFolders::ReadFile(path + ".corrupt", kept));
        EXPECT_EQ(kept, damaged) << c.what;
    }
}

// Neither looking up an absent key nor removing one marks the store dirty, so synchronize succeeds
// both times without creating a file.
TEST(NSUserDefaultsTest, AnUnchangedStoreWritesNothing)
{
    FoundationTestFolders folders;
    NSUserDefaults& defaults = NSUserDefaults::standardUserDefaults();
    EXPECT_EQ(defaults.valueForKey("anything"), nullptr);
    EXPECT_TRUE(defaults.synchronize());
    EXPECT_FALSE(FoundationTestFolders::FileExists(defaults.GetFilePath()));
    defaults.removeObjectForKey("anything");
    EXPECT_TRUE(defaults.synchronize());
    EXPECT_FALSE(FoundationTestFolders::FileExists(defaults.GetFilePath()));
    // Without an identifier the store is named after the player.
    EXPECT_EQ(defaults.GetFilePath(), folders.Home() + "/Library/Preferences/nuvro.player.plist");
}
