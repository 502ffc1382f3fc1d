#pragma once
// The map's navigator as the screens over the map reach it through the scene context: it
// travels the avatar to one of the map's destinations, given by the value of its
// destination enumeration (1, 2, 4, 8, 16). The base travels nowhere; the map's own
// navigator fills the travel in.

#include <cstdint>

#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Map
{
class MapNavigator : public NuvroEngine::NovaBehaviour
{
public:
    virtual void TravelTo(int32_t) {}
};
} // namespace Game::Map
