#include "Modules/Video/VideoPlayerErrors.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "Modules/Video/VideoDataProvider.h"

core::string GetVideoErrorCodeText(int code)
{
    switch (code)
    {
        case 0: return core::string();
        case 1: return core::string("Out of memory.");
        case 2: return core::string("Cannot read file.");
        case 4: return core::string("Bad parameters.");
        case 5: return core::string("No data.");
        case 6: return core::string("Bad permissions.");
        case 7: return core::string("Device not available.");
        case 8: return core::string("Resource not availble.");
        case 9: return core::string("Network error.");
        default: break;
    }
    char text[48];
    std::snprintf(text, sizeof(text), "Unexpected error code (%d).", code);
    return core::string(text);
}

core::string VideoURLWithoutUserInfo(const char* url)
{
    if (url == nullptr)
        return core::string();
    if (!IsVideoDataURL(url))
        return core::string(url);
    std::string text(url);
    // The authority runs from "://" to the first '/', '?' or '#'; its user info ends at
    // its last '@'.
    const size_t authority = text.find("://") + 3;
    size_t end = text.find_first_of("/?#", authority);
    if (end == std::string::npos)
        end = text.size();
    const size_t at = text.rfind('@', end - 1);
    if (at != std::string::npos && at >= authority && at < end)
        text.erase(authority, at + 1 - authority);
    return core::string(text.c_str());
}

core::string BuildVideoPlayerErrorMessage(VideoErrorSource source, const char* pathOrURL, int code)
{
    std::string message = "VideoPlayer cannot play ";
    if (source == kVideoErrorSourceClip)
        message += std::string("clip : ") + (pathOrURL != nullptr ? pathOrURL : "");
    else if (source == kVideoErrorSourceURL)
        message += std::string("url : ") + VideoURLWithoutUserInfo(pathOrURL).c_str();
    if (code != 0)
        message += std::string("\n\n") + GetVideoErrorCodeText(code).c_str();
    return core::string(message.c_str());
}
