/*
 * Lists the trigger with the game context while it is enabled, and turns taps and use into story
 * messages. OnEnable and OnDisable mirror each other: each updates the context's list and then
 * switches tap listening. A tap is announced whether or not the trigger has run; only Fire looks
 * at HasRun.
 */
#include "Game/Story/Map/ConversationTrigger.h"

#include "Game/Abilities/Shared/SharedEventRecords.h"
#include "Game/Map/GameContext.h"
#include "Game/Story/Map/StoryRequests.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::Story
{
using ScriptRuntime::Ref;

void ConversationTrigger::OnEnable()
{
    // Without a context the trigger is not listed but still hears taps.
    if (Ref<Game::Map::GameContext> context = Game::Map::GameContext::Instance(); context != nullptr)
        context->RegisterTrigger(Ref<Game::Map::MapUsable>(this));
    HearTaps(true);
}

void ConversationTrigger::OnDisable()
{
    if (Ref<Game::Map::GameContext> context = Game::Map::GameContext::Instance(); context != nullptr)
        context->UnregisterTrigger(Ref<Game::Map::MapUsable>(this));
    HearTaps(false);
}

void ConversationTrigger::AnnounceTap()
{
    PublishStoryMessage(ScriptRuntime::New<Game::Map::TriggerTappedMessage>(Ref<Game::Map::MapUsable>(this)));
}

void ConversationTrigger::Fire()
{
    if (HasRun)
        return;
    // Set before publishing, so that a listener which calls Fire while it handles the event is
    // turned back by the check above.
    HasRun = true;
    PublishStoryMessage(ScriptRuntime::New<Game::Abilities::ConversationTriggerEvent>(Ref<NuvroEngine::NovaBehaviour>(this)));
}
} // namespace Game::Story

NUVRO_SCRIPT_CLASS(Game::Story::ConversationTrigger, Game::Story::MapStoryUsable, "Game.Story.dll", "Game.Story", "ConversationTrigger")
{
    using Game::Story::ConversationTrigger;
    // Marked as not serialized, so having run is not kept with the scene's data.
    c.Field("HasRun", &ConversationTrigger::HasRun, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Method("Awake", &ConversationTrigger::Awake);
    c.Method("OnEnable", &ConversationTrigger::OnEnable);
    c.Method("OnDisable", &ConversationTrigger::OnDisable);
    c.Method("OnDestroy", &ConversationTrigger::OnDestroy);
    c.Method("AnnounceTap", &ConversationTrigger::AnnounceTap).Virtual();
    c.Method("Use", &ConversationTrigger::Use).Virtual();
    c.Method("Fire", &ConversationTrigger::Fire);
    c.Method("get_HasRun", &ConversationTrigger::get_HasRun);
}
