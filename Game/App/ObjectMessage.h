#pragma once

#include <utility>

#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "ScriptApi/CoreModule/EngineObjects.h"

namespace Game::Core
{
// An object handed from a conversation trigger to the map's navigation.
class ObjectMessage : public ScriptRuntime::Object
{
public:
    void ctor(ScriptRuntime::Ref<NuvroEngine::Object> target) { Target = std::move(target); }

    ScriptRuntime::Ref<NuvroEngine::Object> Target;
};
} // namespace Game::Core
