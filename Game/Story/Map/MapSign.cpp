/*
 * Publishes one message when a sign is tapped and another when it is opened, and registers the
 * class, its lifecycle methods and its actions with the script runtime.
 */
#include "Game/Story/Map/MapSign.h"

#include "Game/Story/Map/StoryRequests.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::Story
{
void MapSign::AnnounceTap()
{
    PublishStoryMessage(ScriptRuntime::New<Game::Map::SignTappedMessage>(ScriptRuntime::Ref<Game::Map::MapUsable>(this)));
}

void MapSign::Open()
{
    // False for an empty or destroyed reference, so neither is sent on in a request.
    if (NuvroEngine::Object::op_Implicit(Data.Get()))
        PublishStoryMessage(ScriptRuntime::New<OpenRequest>(Data));
}
} // namespace Game::Story

NUVRO_SCRIPT_CLASS(Game::Story::MapSign, Game::Story::MapStoryUsable, "Game.Story.dll", "Game.Story", "MapSign")
{
    using Game::Story::MapSign;
    c.Method("Awake", &MapSign::Awake);
    c.Method("OnEnable", &MapSign::OnEnable);
    c.Method("OnDisable", &MapSign::OnDisable);
    c.Method("OnDestroy", &MapSign::OnDestroy);
    c.Method("AnnounceTap", &MapSign::AnnounceTap).Virtual();
    c.Method("Use", &MapSign::Use).Virtual();
    c.Method("Open", &MapSign::Open);
}
