#pragma once
// A panel of the title: game objects shown and hidden together.

#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::FrontEnd
{
class TitlePanel : public NuvroEngine::NovaBehaviour
{
public:
    // Activates or deactivates every object of the panel (none missing counts).
    void SetActiveAll(bool active);

    ScriptRuntime::Ref<ScriptRuntime::Array<ScriptRuntime::Ref<NuvroEngine::GameObject>>> objects;
};
} // namespace Game::FrontEnd
