#pragma once
// A bar of two parts: the first clipped sprite shows value / 10 of itself, the second the
// rest. A negative value (the start, -1) means no value and hides both.

#include <cstdint>

#include "Game/Toolkits/Sprite2D/ToolkitPartComponents.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Platform
{
class SplitBar : public NuvroEngine::NovaBehaviour
{
public:
    void ctor();
    void Start();
    void SetValue(int32_t value);
    void Redraw();

    ScriptRuntime::Ref<Sprite2DToolkit::ClippedSpriteComponent> firstSprite;
    ScriptRuntime::Ref<Sprite2DToolkit::ClippedSpriteComponent> secondSprite;
    int32_t value;
};
} // namespace Game::Platform
