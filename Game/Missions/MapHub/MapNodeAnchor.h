#pragma once
// Ties an object of the district map to the map node it stands at: the nearest active node
// of the map's scene context, found once unless a node is set or the anchor is locked.

#include "Game/Map/MapSceneParts.h"
#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Missions
{
class MapNodeAnchor : public NuvroEngine::NovaBehaviour
{
public:
    using ObjectList = System::Collections::Generic::List<ScriptRuntime::Ref<NuvroEngine::GameObject>>;

    void ctor();
    // Takes the nearest active node when none is set and the anchor is not locked; nothing
    // without the map's scene context or its nodes.
    void FindNode();

    ScriptRuntime::Ref<ObjectList> list;
    ScriptRuntime::Ref<Game::Map::MapNodeBase> node;
    bool locked;
    float reach;
};
} // namespace Game::Missions
