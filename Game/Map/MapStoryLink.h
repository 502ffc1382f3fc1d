#pragma once
// What the district map asks of the story: marking every conversation as played (and
// saving that), before the map opens the tower by its special entrance, and hearing of
// the avatar's arrival on each node of the map's graph. The story installs its source;
// tests install their own. With none installed the marking raises the runtime's
// null-reference error, as the story's missing manager would; the map reports no
// arrival then.

#include "Platform/ScriptRuntime/ScriptObject.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Map
{
class MapStoryLink
{
public:
    virtual ~MapStoryLink() = default;
    virtual void MarkAllConversationsPlayed() = 0;
    // The avatar arrived on the node (a map node); the story's conversation manager, while
    // there is one that has not finished, may start its sequence for it. Nothing here.
    virtual void AvatarArrived(ScriptRuntime::Ref<NuvroEngine::NovaBehaviour> node) { (void)node; }
    // While the guide lets map spots take taps the map's own input is off, so the player
    // acts on nothing else of the map. False here.
    virtual bool GuideAllowsMapTaps() { return false; }
    // While the guide's step holds the taps, releasing them does nothing. False here.
    virtual bool GuideHoldsTaps() { return false; }
    // Whether the dialogue screen is shown (its object active in the scene); no menu of
    // the map opens over it. False here.
    virtual bool DialogueShown() { return false; }

    static MapStoryLink* Installed();
    // Installs the source (null removes it); the caller keeps ownership.
    static void Install(MapStoryLink* link);
};
} // namespace Game::Map
