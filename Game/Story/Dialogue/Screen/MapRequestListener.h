#pragma once
// What the district map's scene controller hears of the story's requests on the game's
// message hub: a conversation to play and a tapped map character, each handed to the
// controller on the same object. The story's link to the map puts it on the controller's
// object and switches it with the controller's enable and disable.

#include "Game/Story/Map/MapCharacter.h"
#include "Game/Story/Map/StoryRequests.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Story
{
class MapRequestListener : public NuvroEngine::NovaBehaviour
{
public:
    // Adds both handlers to the hub (listen) or takes them away; each only once.
    void Listen(bool listen);
    void OnDestroy() { Listen(false); }
    void OnConversationRequested(ScriptRuntime::Ref<ConversationRequest> request);
    void OnCharacterTapped(ScriptRuntime::Ref<CharacterTappedMessage> message);

    bool listening;
};
} // namespace Game::Story
