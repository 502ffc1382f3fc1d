#pragma once
// The title's messages on the message hub: the language the player picked on the title
// (a GameLanguage value) and the title's hand-back of the map at the start of play.

#include <cstdint>

#include "Game/Core/Services/GameMessages.h"

namespace Game::FrontEnd
{
class LanguageSelectedMessage : public Game::Core::GameMessage
{
public:
    void ctor(int32_t selected) { language = selected; }
    int32_t language;
};

class TitleClosedMessage : public Game::Core::GameMessage
{
};
} // namespace Game::FrontEnd
