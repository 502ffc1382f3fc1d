#pragma once
// An owned figure's picture with its type: the figure's sprite twice (picture and shadow),
// its type's icon and, on five further sprites, the icons of the other types in the type
// widgets' order. A special figure (type 6) shows its own object instead of the icons.

#include "Game/Figures/FigureInstance.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Sprite2DToolkit
{
class SpriteComponent;
} // namespace Sprite2DToolkit

namespace Game::Figures
{
class FigureTypeDisplay : public NuvroEngine::NovaBehaviour
{
public:
    static constexpr int32_t kOtherTypeCount = 5;

    void ctor();
    void OnEnable();
    ScriptRuntime::Ref<FigureInstance> get_Figure() const { return figure; }
    // Redraws only for another figure.
    void set_Figure(ScriptRuntime::Ref<FigureInstance> value);
    void Refresh();

    ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> portraitSprite;
    ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> portraitShadowSprite;
    ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> typeIcon;
    ScriptRuntime::Ref<NuvroEngine::GameObject> specialTypeObject;
    ScriptRuntime::Ref<NuvroEngine::GameObject> typeGroup;
    ScriptRuntime::Ref<ScriptRuntime::Array<ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent>>> otherTypeIcons;
    ScriptRuntime::Ref<FigureInstance> figure;
};
} // namespace Game::Figures
