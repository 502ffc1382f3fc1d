/*
 * Checks the options through their setters and through the boot configuration, and that key texts
 * stay out of the log. Both tests work on the same process-wide options object, and the second
 * also fills the global boot configuration. Each therefore puts the shared state back before it
 * ends, so that they pass in either order.
 */
#include "Runtime/Misc/FileSystemBootOptions.h"

#include <gtest/gtest.h>

#include <string>

#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Misc/BootConfig.h"

TEST(FileSystemBootOptionsTest, DefaultsSettersAndReset)
{
    FileSystemBootOptions& options = GetFileSystemBootOptions();
    EXPECT_STREQ("http-filesystem-apikey", kBootOptionHttpFileSystemApiKey);
    EXPECT_FALSE(options.GetHttpFileSystemEnable());
    EXPECT_EQ("", options.GetHttpFileSystemPrefix());

    LogCapture capture;
    options.SetHttpFileSystemEnable(true);
    options.SetHttpFileSystemPrefix("http://127.0.0.1:9/");
    options.SetHttpFileSystemApiKey("secret-api-key");
    options.SetHttpFileSystemPubKey("secret-pub-key");
    EXPECT_EQ("secret-api-key", options.GetHttpFileSystemApiKey());
    EXPECT_TRUE(capture.Records().empty());
    // Both key texts contain "secret", so one search covers the two.
    EXPECT_EQ(std::string::npos, capture.ConsoleText().find("secret"));

    options.Reset();
    EXPECT_FALSE(options.GetHttpFileSystemEnable());
    EXPECT_EQ("", options.GetHttpFileSystemApiKey());
    EXPECT_EQ("", options.GetHttpFileSystemPubKey());
}

TEST(FileSystemBootOptionsTest, LoadedFromTheBootConfiguration)
{
    BootConfigData& config = GetBootConfig();
    // The mixed case also checks that the name still reaches the parameter declared in lower case.
    config.Set("HTTP-FileSystem-Enable", nullptr);  // a key without a value reads as true
    config.Set("http-filesystem-prefix", "http://127.0.0.1:9/");
    config.Set("http-filesystem-apikey", "boot-api-key");
    // Capturing starts before the load, so that messages logged during it are searched too.
    LogCapture capture;
    LoadFileSystemBootOptions();
    FileSystemBootOptions& options = GetFileSystemBootOptions();
    EXPECT_TRUE(options.GetHttpFileSystemEnable());
    EXPECT_EQ("http://127.0.0.1:9/", options.GetHttpFileSystemPrefix());
    EXPECT_EQ("boot-api-key", options.GetHttpFileSystemApiKey());
    EXPECT_EQ("", options.GetHttpFileSystemPubKey());
    EXPECT_EQ(std::string::npos, capture.ConsoleText().find("boot-api-key"));
    for (const CapturedLog& record : capture.Records())
        EXPECT_EQ(std::string::npos, record.message.find("boot-api-key"));

    // Loading again from the emptied configuration must overwrite the earlier values with the
    // parameters' defaults.
    config.Clear();
    LoadFileSystemBootOptions();
    EXPECT_FALSE(options.GetHttpFileSystemEnable());
    EXPECT_EQ("", options.GetHttpFileSystemApiKey());
    options.Reset();
}
