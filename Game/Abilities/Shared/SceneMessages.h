#pragma once
// Three messages of the game's message hub that carry no logic: the title screen's signal
// that its start element is hidden, a request to reveal a scene object (the map answers
// with its reveal sequence), and a text for whoever listens to it.

#include <utility>

#include "Game/Core/Services/GameMessages.h"

namespace Game::Missions
{
class TitleSignal : public Game::Core::GameMessage
{
public:
    void ctor() {}
};

class RevealObjectMessage : public Game::Core::GameMessage
{
public:
    void ctor(ScriptRuntime::Ref<ScriptRuntime::Object> value) { payload = std::move(value); }
    const ScriptRuntime::Ref<ScriptRuntime::Object>& Payload() const { return payload; }

    ScriptRuntime::Ref<ScriptRuntime::Object> payload;
};

class TextMessage : public Game::Core::GameMessage
{
public:
    void ctor(ScriptRuntime::Ref<System::String> value) { payload = std::move(value); }
    const ScriptRuntime::Ref<System::String>& Payload() const { return payload; }
    void set_Payload(ScriptRuntime::Ref<System::String> value) { payload = std::move(value); }

    ScriptRuntime::Ref<System::String> payload;
};
} // namespace Game::Missions
