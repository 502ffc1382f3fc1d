#pragma once
// The panel that shows the subtitles of a full-screen video, one timed line after the
// other. Until the map's video overlay fills it in, the panel keeps the lines it was
// given and shows none of them.

#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Map
{
class SubtitleLine : public ScriptRuntime::Object
{
public:
    void ctor() {}

    // Seconds from the video's start.
    float startTime;
    float endTime;
    // The localization key of the line's text.
    ScriptRuntime::Ref<System::String> textKey;
};

class SubtitlePanel : public NuvroEngine::NovaBehaviour
{
public:
    using LineList = System::Collections::Generic::List<ScriptRuntime::Ref<SubtitleLine>>;

    // Clears the shown text and starts showing the lines.
    void Play(ScriptRuntime::Ref<LineList> lines);

    ScriptRuntime::Ref<LineList> playing;
};
} // namespace Game::Map
