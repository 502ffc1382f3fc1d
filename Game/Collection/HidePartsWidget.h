#pragma once
// A widget whose three parts are hidden together, in field order, when it starts and
// again when it is disabled.

#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Collection
{
class HidePartsWidget : public NuvroEngine::NovaBehaviour
{
public:
    void Start() { HideParts(); }
    void OnDisable() { HideParts(); }

    ScriptRuntime::Ref<NuvroEngine::Component> FirstPart;
    ScriptRuntime::Ref<NuvroEngine::Component> SecondPart;
    ScriptRuntime::Ref<NuvroEngine::Component> ThirdPart;

private:
    void HideParts();
};
} // namespace Game::Collection
