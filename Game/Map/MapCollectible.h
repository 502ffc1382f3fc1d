#pragma once
// The base of the district map's collectibles. The map's player controller calls Collect
// for every collectible that overlaps the avatar; Collect runs once per collectible: it
// marks it done, calls the subclass's collected hook and raises Collected. Show and Hide
// are called as the map shows and hides its objects.

#include <cstdint>

#include "Platform/Sprite2D/ToolkitEvent.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Map
{
class MapCollectible : public NuvroEngine::NovaBehaviour
{
public:
    virtual ~MapCollectible() = default;

    void Collect();
    bool IsCollected() const { return m_IsCollected; }

    // The base show clears the state value; the base hide does nothing.
    virtual void Show() { State = 0; }
    virtual void Hide() {}

    Sprite2D::Event<MapCollectible&> Collected;
    int32_t State;
    bool m_IsCollected;

protected:
    virtual void OnCollected() {}
};

// The marker a map object shows on the map; the marker's parent object holds it. Its
// display mode (1 to 4, any other value the default look) is set by the object's story.
class MapMarker : public NuvroEngine::NovaBehaviour
{
public:
    void SetMode(int32_t mode) { Mode = mode; }

    ScriptRuntime::Ref<NuvroEngine::GameObject> MarkerObject;
    int32_t Mode;
};
} // namespace Game::Map
