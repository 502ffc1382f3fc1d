#pragma once
// The roulette's wheel: a toolkit sprite that shows the sprites named in its list one after
// another, each for the interval (scaled game time), wrapping to the first, while it
// cycles; stopped, it keeps the one it shows. It remembers the name it shows, whether or not
// the sprite's collection has it.

#include <string>

#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Battle
{
class SpriteNameCycler : public NuvroEngine::NovaBehaviour
{
public:
    using NameList = System::Collections::Generic::List<ScriptRuntime::Ref<System::String>>;

    static constexpr float kDefaultInterval = 0.08f;

    void ctor();
    void Update();

    void StartCycling();
    void StopCycling() { Cycling = false; }
    // Shows the named sprite.
    void SetSpriteName(const ScriptRuntime::Ref<System::String>& name);
    // The name of the sprite shown; empty before any.
    const ScriptRuntime::Ref<System::String>& ShownName() const { return Shown; }

    ScriptRuntime::Ref<NameList> Names;
    float Interval;
    ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> Sprite;
    ScriptRuntime::Ref<System::String> Shown;
    bool Cycling;
    int32_t Index;
    float Elapsed;
};
} // namespace Game::Battle
