#pragma once
// Posted on the message hub by the player data, the dialogue, the district map and the
// conversation triggers to send the player to a shop: the shop's entry of the shop list
// (a configuration asset) and an argument handed on as it is.

#include <cstdint>
#include <utility>

#include "Game/Core/Services/GameMessages.h"
#include "ScriptApi/CoreModule/EngineObjects.h"

namespace Game::Figures
{
class ShopEventMessage : public Game::Core::GameMessage
{
public:
    void ctor(ScriptRuntime::Ref<NuvroEngine::ScriptableObject> shop, int64_t argument)
    {
        Shop = std::move(shop);
        Argument = argument;
    }

    ScriptRuntime::Ref<NuvroEngine::ScriptableObject> Shop;
    int64_t Argument;
};
} // namespace Game::Figures
