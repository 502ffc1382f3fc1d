/*
 * Checks the main bundle and its data assets against a bundle folder that FoundationTestFolders
 * lays out on disk. The first test writes an Info file, reads its entries back through the bundle,
 * then points the bundle at a damaged file and at an absent folder. The second runs a table of
 * names through NSDataAsset::initWithName and compares both whether an asset came back and its
 * bytes.
 */
#include "Platform/Foundation/NSBundle.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>

#include "Platform/Foundation/FoundationTestSupport.h"
#include "Platform/Foundation/NSDataAsset.h"

TEST(NSBundleTest, TheInfoFileAnswersTheBundleFacts)
{
    FoundationTestFolders folders;
    folders.WriteInfo({{"CFBundleIdentifier", "com.example.game"}, {"CFBundleVersion", "412"}});
    NSBundle& bundle = NSBundle::mainBundle();
    EXPECT_EQ(bundle.bundlePath(), folders.Bundle());
    EXPECT_EQ(bundle.bundleIdentifier(), "com.example.game");
    EXPECT_EQ(bundle.objectForInfoDictionaryKey("CFBundleVersion")->UTF8String(), "412");
    EXPECT_EQ(bundle.objectForInfoDictionaryKey("CFBundleShortVersionString"), nullptr);
    EXPECT_EQ(bundle.infoDictionary().size(), 2u);

    char executable[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", executable, sizeof(executable) - 1);
    ASSERT_GT(length, 0);
    // readlink writes no terminating NUL, so the string is built from the returned length; the
    // assertion above also rules out the -1 of a failed call.
    EXPECT_EQ(bundle.executablePath(), std::string(executable, static_cast<size_t>(length)));

    // A damaged or missing Info file gives an empty dictionary.
    folders.WriteBundleFile("Info.plist", "<plist><dict><key>cut");
    NSBundle::SetMainBundlePath(folders.Bundle());
    EXPECT_EQ(bundle.bundleIdentifier(), "");
    NSBundle::SetMainBundlePath(folders.Bundle() + "/missing");
    EXPECT_TRUE(bundle.infoDictionary().empty());
}

TEST(NSDataAssetTest, AssetsAreFilesOfTheBundlesAssetsFolder)
{
    FoundationTestFolders folders;
    folders.WriteBundleFile("Assets/sounds/click", "click bytes");
    folders.WriteBundleFile("Assets/empty", "");
    // This file really exists one level above Assets, so a null answer for the two ".." names
    // below comes from the name check and not from a missing file.
    folders.WriteBundleFile("secret", "outside");

    struct Case
    {
        const char* name;
        bool found;
        const char* data;
    };
    const Case cases[] = {
        {"sounds/click", true, "click bytes"},
        {"empty", true, ""},
        {"sounds", false, ""},        // a folder is no asset
        {"missing", false, ""},
        {"", false, ""},
        {"../secret", false, ""},     // nothing outside the folder
        {"sounds/../../secret", false, ""},
    };
    for (const Case& c : cases)
    {
        auto asset = NSDataAsset::initWithName(c.name);
        ASSERT_EQ(asset != nullptr, c.found) << c.name;
        if (asset != nullptr)
        {
            EXPECT_EQ(std::string(asset->data().begin(), asset->data().end()), c.data) << c.name;
        }
    }
}
