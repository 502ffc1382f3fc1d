#pragma once
// The texts a video player gives its error event: the source it could not play (a clip by
// its original path, or a URL) and the text of the error code. URLs are shown without their
// user info, so that credentials written into a URL never reach an error message.

#include "Runtime/Utilities/CoreString.h"

// The text of an error code: empty for 0, "Unexpected error code (N)." for a code without
// a text of its own.
core::string GetVideoErrorCodeText(int code);

// A URL ("scheme://...") without the user info of its authority; anything else unchanged.
core::string VideoURLWithoutUserInfo(const char* url);

enum VideoErrorSource
{
    kVideoErrorSourceClip,
    kVideoErrorSourceURL,
    // No clip resolves: the message names no source.
    kVideoErrorSourceNone,
};

// "VideoPlayer cannot play " + "clip : " and the clip's path, or "url : " and the URL, then
// two line feeds and the code's text when the code is not 0.
core::string BuildVideoPlayerErrorMessage(VideoErrorSource source, const char* pathOrURL, int code);
