#pragma once
// A video's subtitles as an asset of the resources: its timed lines, in the order they show.

#include "Game/Core/Localization/SubtitleLine.h"
#include "ScriptApi/CoreModule/EngineObjects.h"

namespace Game::Map
{
class SubtitleTrack : public NuvroEngine::ScriptableObject
{
public:
    // No lines.
    void ctor();

    ScriptRuntime::Ref<SubtitleLine::List> lines;
};
} // namespace Game::Map
