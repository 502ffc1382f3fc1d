#pragma once
// The reward record of a new figure: the figure's id, handed to the reward screen, which
// presents and grants it.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptObject.h"

namespace Game::Figures
{
class NewFigureReward : public ScriptRuntime::Object
{
public:
    void ctor(int32_t id) { figureId = id; }

    int32_t figureId;
};
} // namespace Game::Figures
