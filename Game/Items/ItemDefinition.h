#pragma once
// One item of the item catalog (an accessory or a battery a figure can wear), as far as
// the screens read it: its id and the text key of its description.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "ScriptApi/CoreModule/EngineObjects.h"

namespace Game::Items
{
class ItemDefinition : public NuvroEngine::ScriptableObject
{
public:
    void ctor()
    {
        Id = -1;
        DescriptionKey = System::String::Empty();
    }

    int32_t Id;
    ScriptRuntime::Ref<System::String> DescriptionKey;
};
} // namespace Game::Items
