#pragma once
// The script class of the playable director ("NuvroEngine.DirectorModule.dll"): its three
// playback events, which the director raises by name when it plays, pauses and stops.

#include "Platform/ScriptRuntime/ScriptDelegate.h"
#include "ScriptApi/CoreModule/EngineObjects.h"

namespace NuvroEngine::Playables
{
class PlayableDirector : public Behaviour
{
public:
    using DirectorEvent = ScriptRuntime::Event<Ref<PlayableDirector>>;

    void SendOnPlayableDirectorPlay() { played.Invoke(Ref<PlayableDirector>(this)); }
    void SendOnPlayableDirectorPause() { paused.Invoke(Ref<PlayableDirector>(this)); }
    void SendOnPlayableDirectorStop() { stopped.Invoke(Ref<PlayableDirector>(this)); }

    DirectorEvent played;
    DirectorEvent paused;
    DirectorEvent stopped;
};
void TraversePlayableDirector(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor);
} // namespace NuvroEngine::Playables
