#include <gtest/gtest.h>

#include "Modules/Video/VideoPlayerErrors.h"

TEST(VideoPlayerErrors, EveryCodeHasItsText)
{
    struct Case
    {
        int code;
        const char* text;
    };
    const Case cases[] = {
        {0, ""},
        {1, "Out of memory."},
        {2, "Cannot read file."},
        {3, "Unexpected error code (3)."},
        {4, "Bad parameters."},
        {5, "No data."},
        {6, "Bad permissions."},
        {7, "Device not available."},
        {8, "Resource not availble."},
        {9, "Network error."},
        {10, "Unexpected error code (10)."},
        {-1, "Unexpected error code (-1)."},
        {-2147483647 - 1, "Unexpected error code (-2147483648)."},
    };
    for (const Case& test : cases)
        EXPECT_EQ(core::string(test.text), GetVideoErrorCodeText(test.code)) << test.code;
}

TEST(VideoPlayerErrors, MessagesNameTheSourceAndAppendTheCodeText)
{
    struct Case
    {
        VideoErrorSource source;
        const char* path;
        int code;
        const char* message;
    };
    const Case cases[] = {
        {kVideoErrorSourceClip, "Assets/Movies/intro.webm", 2, "VideoPlayer cannot play clip : Assets/Movies/intro.webm\n\nCannot read file."},
        {kVideoErrorSourceURL, "http://host/a.mp4", 9, "VideoPlayer cannot play url : http://host/a.mp4\n\nNetwork error."},
        // An empty URL with a clip set: only the label.
        {kVideoErrorSourceURL, "", 0, "VideoPlayer cannot play url : "},
        {kVideoErrorSourceClip, "a.webm", 3, "VideoPlayer cannot play clip : a.webm\n\nUnexpected error code (3)."},
        {kVideoErrorSourceNone, "a.webm", 0, "VideoPlayer cannot play "},
        {kVideoErrorSourceNone, nullptr, 8, "VideoPlayer cannot play \n\nResource not availble."},
    };
    for (const Case& test : cases)
        EXPECT_EQ(core::string(test.message), BuildVideoPlayerErrorMessage(test.source, test.path, test.code)) << test.message;
}

TEST(VideoPlayerErrors, URLsLoseTheirCredentialsButKeepTheirQuery)
{
    struct Case
    {
        const char* url;
        const char* shown;
    };
    const Case cases[] = {
        {"https://user:secret@host/a.mp4?token=1", "https://host/a.mp4?token=1"},
        {"http://me@host", "http://host"},
        {"http://me@host?q=a@b", "http://host?q=a@b"},
        {"http://host/dir@2/a.mp4", "http://host/dir@2/a.mp4"},
        {"http://host?mail=a@b#x@y", "http://host?mail=a@b#x@y"},
        {"http://a@b@host:8080/v.mp4", "http://host:8080/v.mp4"},
        {"clips/a@2x.mp4", "clips/a@2x.mp4"},
        {"", ""},
    };
    for (const Case& test : cases)
        EXPECT_EQ(core::string(test.shown), VideoURLWithoutUserInfo(test.url)) << test.url;
    EXPECT_EQ(core::string("VideoPlayer cannot play url : https://host/a.mp4?k=v"),
              BuildVideoPlayerErrorMessage(kVideoErrorSourceURL, "https://u:p@host/a.mp4?k=v", 0));
}
