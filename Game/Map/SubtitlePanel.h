#pragma once
// The panel that shows the subtitles of a full-screen video, one timed line after the
// other. Until the map's video overlay fills it in, the panel keeps the lines it was
// given and shows none of them.

#include "Game/Core/Localization/SubtitleLine.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Map
{
class SubtitlePanel : public NuvroEngine::NovaBehaviour
{
public:
    using LineList = SubtitleLine::List;

    // Clears the shown text and starts showing the lines.
    void Play(ScriptRuntime::Ref<LineList> lines);

    ScriptRuntime::Ref<LineList> playing;
};
} // namespace Game::Map
