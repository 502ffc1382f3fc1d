/*
 * Puts two handlers on the message hub or takes them off as a pair under one flag, and passes each
 * message's payload to the GameContext it looks up when the message arrives.
 */
#include "Game/Story/Dialogue/Screen/MapRequestListener.h"

#include "Game/Core/Services/GameAction.h"
#include "Game/Core/Services/TypeKeyedRegistry.h"
#include "Game/Map/GameContext.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::Story
{
using ScriptRuntime::Ref;

void MapRequestListener::Listen(bool listen)
{
    // Makes repeated calls harmless: a second enable adds no second handler, and OnDestroy after a
    // disable does nothing.
    if (listen == listening)
        return;
    listening = listen;
    Ref<Game::Core::TypeKeyedRegistry> hub = Game::Core::TypeKeyedRegistry::Instance();
    // Built anew on each call, so a removal has to name the same object and method as the earlier
    // addition.
    const Game::Core::GameAction<ConversationRequest> conversation(Ref<MapRequestListener>(this), &MapRequestListener::OnConversationRequested);
    const Game::Core::GameAction<CharacterTappedMessage> character(Ref<MapRequestListener>(this), &MapRequestListener::OnCharacterTapped);
    if (listen)
    {
        hub->TryGet<ConversationRequest>(conversation);
        hub->TryGet<CharacterTappedMessage>(character);
    }
    else
    {
        hub->TryRemove<ConversationRequest>(conversation);
        hub->TryRemove<CharacterTappedMessage>(character);
    }
}

void MapRequestListener::OnConversationRequested(Ref<ConversationRequest> request)
{
    // Looked up for each message instead of being stored, so a request is dropped when the object
    // has no live context.
    Ref<Game::Map::GameContext> context = gameObject()->GetComponent<Game::Map::GameContext>();
    if (NuvroEngine::Object::op_Implicit(context.Get()))
        context->OnConversationRequested(request->conversation);
}

void MapRequestListener::OnCharacterTapped(Ref<CharacterTappedMessage> message)
{
    Ref<Game::Map::GameContext> context = gameObject()->GetComponent<Game::Map::GameContext>();
    if (NuvroEngine::Object::op_Implicit(context.Get()))
        context->OnCharacterTapped(message->character);
}
} // namespace Game::Story

NUVRO_SCRIPT_CLASS(Game::Story::MapRequestListener, NuvroEngine::NovaBehaviour, "Game.Story.dll", "Game.Story", "MapRequestListener")
{
    using Game::Story::MapRequestListener;
    c.Field("listening", &MapRequestListener::listening);
    c.Method("OnDestroy", &MapRequestListener::OnDestroy);
    c.Method("OnConversationRequested", &MapRequestListener::OnConversationRequested);
    c.Method("OnCharacterTapped", &MapRequestListener::OnCharacterTapped);
}
