#pragma once
// The requests the map's story objects and the dialogue screen publish on the game's
// message hub for the map scene to answer, and the tap messages of the map's story
// objects: a conversation to play, a shop entry, a screen, a thing to open, a place to
// go to, a tapped prop.

#include <cstdint>
#include <utility>

#include "Game/Core/Services/GameMessages.h"
#include "Game/Core/Services/TypeKeyedRegistry.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "ScriptApi/CoreModule/EngineObjects.h"

namespace Game::Story
{
class MapStoryProp;

class ConversationRequest : public Game::Core::GameMessage
{
public:
    void ctor(ScriptRuntime::Ref<NuvroEngine::Object> requested) { conversation = std::move(requested); }
    ScriptRuntime::Ref<NuvroEngine::Object> conversation;
};

class ShopRequest : public Game::Core::GameMessage
{
public:
    void ctor(ScriptRuntime::Ref<ScriptRuntime::Object> shopEntry, int64_t shopNumber)
    {
        entry = std::move(shopEntry);
        number = shopNumber;
    }
    ScriptRuntime::Ref<ScriptRuntime::Object> entry;
    int64_t number;
};

class ScreenRequest : public Game::Core::GameMessage
{
public:
    void ctor(ScriptRuntime::Ref<System::String> screenName, ScriptRuntime::Ref<System::String> screenArgument, bool screenFlag)
    {
        name = std::move(screenName);
        argument = std::move(screenArgument);
        flag = screenFlag;
    }
    ScriptRuntime::Ref<System::String> name;
    ScriptRuntime::Ref<System::String> argument;
    bool flag;
};

class OpenRequest : public Game::Core::GameMessage
{
public:
    void ctor(ScriptRuntime::Ref<NuvroEngine::Object> openTarget) { target = std::move(openTarget); }
    ScriptRuntime::Ref<NuvroEngine::Object> target;
};

class LocationRequest : public Game::Core::GameMessage
{
public:
    void ctor(ScriptRuntime::Ref<NuvroEngine::Object> location, bool locationFlag)
    {
        target = std::move(location);
        flag = locationFlag;
    }
    ScriptRuntime::Ref<NuvroEngine::Object> target;
    bool flag;
};

class PropTappedMessage : public Game::Core::GameMessage
{
public:
    void ctor(ScriptRuntime::Ref<MapStoryProp> tapped);
    ScriptRuntime::Ref<MapStoryProp> prop;
};

// The shop entries of the configuration, looked up by id for a shop request. The
// application layer installs the source; without one, or for an id it lacks, the request
// carries no entry.
class ShopEntrySource
{
public:
    virtual ~ShopEntrySource() = default;
    virtual ScriptRuntime::Ref<ScriptRuntime::Object> FindEntry(int32_t shopEntryId) = 0;

    static ShopEntrySource* Installed();
    // Installs the source (null removes it); the caller keeps ownership.
    static void Install(ShopEntrySource* source);
};

// Publishes a ShopRequest with the entry of the id and the number.
void RequestShop(int32_t shopEntryId, int64_t number);

// The conversation a player with five figures or fewer gets instead of what a story
// object would open for them.
inline constexpr const char* kFewFiguresConversation = "Conversations/FewFigures";

// Asks to open the target when the player has more than five figures; otherwise asks
// for the few-figures conversation, when the resources hold it.
void RequestOpen(ScriptRuntime::Ref<NuvroEngine::Object> target);

// Publishes the message to the handlers of its type on the game's message hub.
template<typename T>
void PublishStoryMessage(ScriptRuntime::Ref<T> message)
{
    Game::Core::TypeKeyedRegistry::Instance()->TryInvoke<T>(std::move(message));
}
} // namespace Game::Story
