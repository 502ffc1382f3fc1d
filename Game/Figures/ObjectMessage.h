#pragma once
// A message that carries one object: story code hands the object it points at to the
// map's navigation through the message hub.

#include <utility>

#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "ScriptApi/CoreModule/EngineObjects.h"

namespace Game::Core
{
class ObjectMessage : public ScriptRuntime::Object
{
public:
    void ctor(ScriptRuntime::Ref<NuvroEngine::Object> target) { Target = std::move(target); }

    ScriptRuntime::Ref<NuvroEngine::Object> get_Target() const { return Target; }
    void set_Target(ScriptRuntime::Ref<NuvroEngine::Object> target) { Target = std::move(target); }

    ScriptRuntime::Ref<NuvroEngine::Object> Target;
};
} // namespace Game::Core
