#pragma once
// The panel that shows the types a figure's type is strong and weak against. Its class
// holds the sprite name of each type (0-5; 6, no type, has none), which the figure screens
// read for their type icons.

#include <cstdint>

#include "Game/Figures/FigureInstance.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Map
{
class TypeMatchupPanel : public NuvroEngine::NovaBehaviour
{
public:
    static constexpr const char* kTypeSprites[] = {"type_0", "type_1", "type_2", "type_3", "type_4", "type_5", ""};

    virtual ~TypeMatchupPanel() = default;
    // The sprite name of the type; empty for no type and any other value.
    static const char* TypeSpriteName(int32_t type);

    // Shows the figure's strong and weak types.
    virtual void SetFigure(ScriptRuntime::Ref<Game::Figures::FigureInstance> figure) { m_Figure = std::move(figure); }
    ScriptRuntime::Ref<Game::Figures::FigureInstance> Figure() const { return m_Figure; }

    ScriptRuntime::Ref<Game::Figures::FigureInstance> m_Figure;
};
} // namespace Game::Map
