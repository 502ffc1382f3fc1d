/*
 * Makes the portrait's fields and speaker id accessors, and the marker's empty Start, known to the
 * script runtime. Each is bound to the name it is looked up by, within the assembly and namespace
 * given.
 */
#include "Game/Story/Dialogue/SpeakerPortrait.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

NUVRO_SCRIPT_CLASS(Game::Story::SpeakerPortrait, NuvroEngine::NovaBehaviour, "Game.Story.dll", "Game.Story", "SpeakerPortrait")
{
    using Game::Story::SpeakerPortrait;
    c.Field("unused", &SpeakerPortrait::unused);
    c.Field("pose", &SpeakerPortrait::pose);
    c.Field("face", &SpeakerPortrait::face);
    c.Field("speakerId", &SpeakerPortrait::speakerId);
    c.Method("get_SpeakerId", &SpeakerPortrait::get_SpeakerId);
    c.Method("set_SpeakerId", &SpeakerPortrait::set_SpeakerId);
}

NUVRO_SCRIPT_CLASS(Game::Story::EmptyMarker, NuvroEngine::NovaBehaviour, "Game.Story.dll", "Game.Story", "EmptyMarker")
{
    c.Method("Start", &Game::Story::EmptyMarker::Start);
}
