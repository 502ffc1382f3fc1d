#pragma once
// One timed line of a video's subtitles: the localization key of its text and the seconds
// from the video's start between which it shows. The map's subtitle panel plays lists of
// them; the videos that have subtitles (the title's, the opening's) hold their lists.

#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"

namespace Game::Map
{
class SubtitleLine : public ScriptRuntime::Object
{
public:
    using List = System::Collections::Generic::List<ScriptRuntime::Ref<SubtitleLine>>;

    void ctor() {}

    // Seconds from the video's start.
    float startTime;
    float endTime;
    // The localization key of the line's text.
    ScriptRuntime::Ref<System::String> textKey;
};
} // namespace Game::Map
