/*
 * Turns calls from story code into messages for the handlers of their type. A shop request first
 * resolves its id through one process-wide source, so that source has to be installed beforehand
 * if the entry is to be found. An open request becomes one of two message types, depending on the
 * player's figure count. The registrations at the end expose the message classes and their fields
 * to the script runtime.
 */
#include "Game/Story/Map/StoryRequests.h"

#include <utility>

#include "Game/Figures/PlayerData.h"
#include "Game/Story/Map/MapStoryProp.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Resources.h"

namespace Game::Story
{
namespace
{
// Not owned: a source must be uninstalled before it is destroyed, or the next RequestShop would
// call into a dead object.
ShopEntrySource* s_ShopEntrySource = nullptr;
}

ShopEntrySource* ShopEntrySource::Installed()
{
    return s_ShopEntrySource;
}

void ShopEntrySource::Install(ShopEntrySource* source)
{
    s_ShopEntrySource = source;
}

void RequestShop(int32_t shopEntryId, int64_t number)
{
    // The message goes out even when the entry is empty, so a handler has to check entry before
    // using it.
    ScriptRuntime::Ref<ScriptRuntime::Object> entry = s_ShopEntrySource != nullptr ? s_ShopEntrySource->FindEntry(shopEntryId) : ScriptRuntime::Ref<ScriptRuntime::Object>();
    PublishStoryMessage(ScriptRuntime::New<ShopRequest>(entry, number));
}

void PropTappedMessage::ctor(ScriptRuntime::Ref<MapStoryProp> tapped)
{
    prop = std::move(tapped);
}

void RequestOpen(ScriptRuntime::Ref<NuvroEngine::Object> target)
{
    // Five figures lead to the conversation, six to the open request. If the conversation cannot
    // be loaded, nothing is published.
    if (Game::Figures::PlayerData::Instance()->HasMoreThanFiveFigures())
        PublishStoryMessage(ScriptRuntime::New<OpenRequest>(std::move(target)));
    else if (ScriptRuntime::Ref<NuvroEngine::Object> fallback = NuvroEngine::Resources::Load(System::String::New(kFewFiguresConversation)))
        PublishStoryMessage(ScriptRuntime::New<ConversationRequest>(fallback));
}
} // namespace Game::Story

NUVRO_SCRIPT_CLASS(Game::Story::ConversationRequest, Game::Core::GameMessage, "Game.Story.dll", "Game.Story", "ConversationRequest")
{
    c.Field("conversation", &Game::Story::ConversationRequest::conversation);
}
NUVRO_SCRIPT_CLASS(Game::Story::ShopRequest, Game::Core::GameMessage, "Game.Story.dll", "Game.Story", "ShopRequest")
{
    c.Field("entry", &Game::Story::ShopRequest::entry);
    c.Field("number", &Game::Story::ShopRequest::number);
}
NUVRO_SCRIPT_CLASS(Game::Story::ScreenRequest, Game::Core::GameMessage, "Game.Story.dll", "Game.Story", "ScreenRequest")
{
    c.Field("name", &Game::Story::ScreenRequest::name);
    c.Field("argument", &Game::Story::ScreenRequest::argument);
    c.Field("flag", &Game::Story::ScreenRequest::flag);
}
NUVRO_SCRIPT_CLASS(Game::Story::OpenRequest, Game::Core::GameMessage, "Game.Story.dll", "Game.Story", "OpenRequest")
{
    c.Field("target", &Game::Story::OpenRequest::target);
}
NUVRO_SCRIPT_CLASS(Game::Story::LocationRequest, Game::Core::GameMessage, "Game.Story.dll", "Game.Story", "LocationRequest")
{
    c.Field("target", &Game::Story::LocationRequest::target);
    c.Field("flag", &Game::Story::LocationRequest::flag);
}
NUVRO_SCRIPT_CLASS(Game::Story::PropTappedMessage, Game::Core::GameMessage, "Game.Story.dll", "Game.Story", "PropTappedMessage")
{
    c.Field("prop", &Game::Story::PropTappedMessage::prop);
}

