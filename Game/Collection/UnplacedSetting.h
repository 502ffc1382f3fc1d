#pragma once
// A plain setting record: a name, a count, a range and a value. Every constructor leaves
// the range at (3, 3).

#include <cstdint>
#include <utility>

#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"

namespace Game::Collection
{
class UnplacedSetting : public ScriptRuntime::Object
{
public:
    void ctor() { ctor(System::String::New("")); }
    void ctor(ScriptRuntime::Ref<System::String> name) { ctor(std::move(name), 3, 50); }
    void ctor(ScriptRuntime::Ref<System::String> name, int32_t count, int32_t value)
    {
        Name = std::move(name);
        Count = count;
        Range = NuvroEngine::Vector2Int{3, 3};
        Value = value;
    }

    ScriptRuntime::Ref<System::String> Name;
    int32_t Count;
    NuvroEngine::Vector2Int Range;
    int32_t Value;
};
} // namespace Game::Collection
