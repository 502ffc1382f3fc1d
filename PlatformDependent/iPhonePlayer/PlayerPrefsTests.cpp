#include "PlatformDependent/iPhonePlayer/PlayerPrefs.h"

#include <gtest/gtest.h>

#include "Platform/Foundation/FoundationTestSupport.h"
#include "Platform/Foundation/NSUserDefaults.h"
#include "Runtime/Logging/LogCapture.h"

namespace
{
core::string S(const char* text)
{
    return core::string(text);
}
} // namespace

TEST(PlayerPrefsTest, EveryAtSignOfAKeyBecomesAnUnderscore)
{
    FoundationTestFolders folders;
    struct Case
    {
        const char* key;
        const char* storeKey;
    };
    const Case cases[] = {{"plain", "plain"}, {"a@b", "a_b"}, {"@@", "__"}, {"mail@host@x", "mail_host_x"}, {"", ""}};
    for (const Case& c : cases)
        EXPECT_EQ(PlayerPrefs::MakeKey(S(c.key)), c.storeKey);

    EXPECT_TRUE(PlayerPrefs::SetInt(S("best@score"), 41));
    EXPECT_EQ(PlayerPrefs::GetInt(S("best_score")), 41);
    EXPECT_EQ(PlayerPrefs::GetInt(S("best@score")), 41);
    EXPECT_TRUE(PlayerPrefs::HasKey(S("best_score")));
}

TEST(PlayerPrefsTest, AReadOfAnotherKindGivesTheDefault)
{
    FoundationTestFolders folders;
    PlayerPrefs::SetInt(S("int"), 7);
    PlayerPrefs::SetFloat(S("float"), 0.5f);
    PlayerPrefs::SetString(S("string"), S("text"));

    struct Case
    {
        const char* key;
        int asInt;
        float asFloat;
        const char* asString;
    };
    const Case cases[] = {
        {"int", 7, -1.0f, "default"},
        {"float", -1, 0.5f, "default"},
        {"string", -1, -1.0f, "text"},
        {"missing", -1, -1.0f, "default"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(PlayerPrefs::GetInt(S(c.key), -1), c.asInt) << c.key;
        EXPECT_EQ(PlayerPrefs::GetFloat(S(c.key), -1.0f), c.asFloat) << c.key;
        EXPECT_EQ(PlayerPrefs::GetString(S(c.key), S("default")), c.asString) << c.key;
        EXPECT_EQ(PlayerPrefs::HasKey(S(c.key)), std::string(c.key) != "missing") << c.key;
    }

    // The default comes back as a copy of its own.
    const core::string fallback("a default long enough to live on the heap");
    const core::string answer = PlayerPrefs::GetString(S("missing"), fallback);
    EXPECT_EQ(answer, fallback);
    EXPECT_NE(answer.c_str(), fallback.c_str());

    PlayerPrefs::DeleteKey(S("int"));
    EXPECT_FALSE(PlayerPrefs::HasKey(S("int")));
    EXPECT_EQ(PlayerPrefs::GetInt(S("int"), 3), 3);
}

TEST(PlayerPrefsTest, NumbersStoredByOtherCodeReadThroughTheirKind)
{
    FoundationTestFolders folders;
    NSUserDefaults& defaults = NSUserDefaults::standardUserDefaults();
    defaults.setInteger(0x100000007ll, "wide");
    defaults.setObject(FoundationObject::NumberWithDouble(1.25), "double");
    defaults.setObject(FoundationObject::NumberWithBool(true), "flag");
    defaults.setObject(FoundationObject::DataWithBytes("ab", 2), "data");
    EXPECT_EQ(PlayerPrefs::GetInt(S("wide")), 7);  // truncated to 32 bits
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat(S("double")), 1.25f);
    EXPECT_EQ(PlayerPrefs::GetInt(S("flag")), 1);
    EXPECT_EQ(PlayerPrefs::GetString(S("data"), S("none")), "none");
    EXPECT_TRUE(PlayerPrefs::HasKey(S("data")));
}

TEST(PlayerPrefsTest, SyncWritesTheStoreAndDeleteAllEmptiesIt)
{
    FoundationTestFolders folders;
    PlayerPrefs::SetInt(S("NuvroGraphicsQuality"), 2);
    PlayerPrefs::SetFloat(S("volume"), 0.75f);
    PlayerPrefs::SetString(S("nuvro.cloud_userid"), S("u-1"));
    PlayerPrefs::Sync();

    NSUserDefaults::resetStandardUserDefaults();  // as after a restart
    EXPECT_EQ(PlayerPrefs::GetInt(S("NuvroGraphicsQuality")), 2);
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat(S("volume")), 0.75f);
    EXPECT_EQ(PlayerPrefs::GetString(S("nuvro.cloud_userid")), "u-1");

    PlayerPrefs::DeleteAll();
    PlayerPrefs::Sync();
    NSUserDefaults::resetStandardUserDefaults();
    EXPECT_FALSE(PlayerPrefs::HasKey(S("NuvroGraphicsQuality")));
    EXPECT_TRUE(NSUserDefaults::standardUserDefaults().dictionaryRepresentationKeys().empty());
}

TEST(PlayerPrefsTest, ADamagedStoreIsReportedOnceAndStartsEmpty)
{
    FoundationTestFolders folders;
    PlayerPrefs::SetInt(S("level"), 9);
    PlayerPrefs::Sync();
    const std::string path = NSUserDefaults::standardUserDefaults().GetFilePath();
    std::string bytes;
    ASSERT_TRUE(FoundationTestFolders::ReadFile(path, bytes));
    FoundationTestFolders::WriteFile(path, bytes.substr(0, bytes.size() / 2));
    NSUserDefaults::resetStandardUserDefaults();

    LogCapture capture;
    EXPECT_EQ(PlayerPrefs::GetInt(S("level"), -1), -1);
    EXPECT_FALSE(PlayerPrefs::HasKey(S("level")));
    EXPECT_EQ(capture.CountOfType(kLogTypeError), 1);
    EXPECT_EQ(capture.Count("could not be read"), 1);
    EXPECT_TRUE(FoundationTestFolders::FileExists(path + ".corrupt"));

    // Text that is not UTF-8 is stored as the empty string.
    PlayerPrefs::SetString(S("name"), S("bad \xFF byte"));
    EXPECT_EQ(PlayerPrefs::GetString(S("name"), S("default")), "");
}
