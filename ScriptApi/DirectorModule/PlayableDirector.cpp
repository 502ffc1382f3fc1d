/*
 * Registers the playable director with the script runtime: its three Send methods by name, and a
 * traversal that reports the references held by its played, paused and stopped members.
 */
#include "ScriptApi/DirectorModule/PlayableDirector.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace NuvroEngine::Playables
{
// The cast is unchecked, so it must be registered for this class only. Another member that holds
// references would need its own visit here.
void TraversePlayableDirector(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor)
{
    auto* director = static_cast<PlayableDirector*>(object);
    director->played.VisitReferences(visitor);
    director->paused.VisitReferences(visitor);
    director->stopped.VisitReferences(visitor);
}
} // namespace NuvroEngine::Playables

NUVRO_SCRIPT_CLASS(NuvroEngine::Playables::PlayableDirector, NuvroEngine::Behaviour, "NuvroEngine.DirectorModule.dll", "NuvroEngine.Playables",
                   "PlayableDirector")
{
    c.Method("SendOnPlayableDirectorPlay", &NuvroEngine::Playables::PlayableDirector::SendOnPlayableDirectorPlay);
    c.Method("SendOnPlayableDirectorPause", &NuvroEngine::Playables::PlayableDirector::SendOnPlayableDirectorPause);
    c.Method("SendOnPlayableDirectorStop", &NuvroEngine::Playables::PlayableDirector::SendOnPlayableDirectorStop);
    c.Traverse(&NuvroEngine::Playables::TraversePlayableDirector);
}
