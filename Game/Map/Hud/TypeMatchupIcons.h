#pragma once
// Shows the two types a figure's type stands between in the six-type cycle: the next one
// and the previous one, each as its type's sprite. A figure without a type (6) changes
// nothing.

#include <cstdint>

#include "Game/Figures/FigureInstance.h"
#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Map
{
class TypeMatchupIcons : public NuvroEngine::NovaBehaviour
{
public:
    static constexpr int32_t kTypeCount = 6;
    // The type icons' sprite of each type number, 0 to 6, in the figures' table's order (5,
    // 0, 1, 4, 2, 3, 6), made on first use.
    static ScriptRuntime::Ref<System::Collections::Generic::Dictionary<int32_t, ScriptRuntime::Ref<System::String>>> SpriteNames();

    void Start() { Refresh(); }
    // A figure other than the shown one is kept and shown.
    void set_Figure(ScriptRuntime::Ref<Game::Figures::FigureInstance> figure);
    void Refresh();

    ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> NextTypeIcon;
    ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> PreviousTypeIcon;
    ScriptRuntime::Ref<Game::Figures::FigureInstance> Figure;
};
} // namespace Game::Map
