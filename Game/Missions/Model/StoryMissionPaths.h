#pragma once
// The story's two alternative chains of main missions, each a list of mission ids in
// story order.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "ScriptApi/CoreModule/EngineObjects.h"

namespace Game::Missions
{
class StoryMissionPaths : public NuvroEngine::ScriptableObject
{
public:
    void ctor() {}

    ScriptRuntime::Ref<ScriptRuntime::Array<int32_t>> FirstPath;
    ScriptRuntime::Ref<ScriptRuntime::Array<int32_t>> SecondPath;
};
} // namespace Game::Missions
