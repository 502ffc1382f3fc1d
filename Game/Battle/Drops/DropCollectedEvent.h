#pragma once
// Published on the message hub when the player's capsule has handed its drop over: the
// record of the figure it followed and the drop type.

#include <cstdint>
#include <utility>

#include "Game/Core/Services/GameMessages.h"
#include "Game/Figures/FigureInstance.h"

namespace Game::Battle
{
class DropCollectedEvent : public Game::Core::GameMessage
{
public:
    void ctor(ScriptRuntime::Ref<Game::Figures::FigureStats> figureRecord, int32_t dropType)
    {
        record = std::move(figureRecord);
        type = dropType;
    }

    ScriptRuntime::Ref<Game::Figures::FigureStats> record;
    int32_t type;
};
} // namespace Game::Battle
