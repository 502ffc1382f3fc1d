#pragma once
// Marks a 3D interface item whose tap also stops the avatar where it stands: the item
// takes the tap as any interface item does, and the avatar does not walk on past it.

#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Map
{
class TapStopsAvatar : public NuvroEngine::NovaBehaviour
{
};
} // namespace Game::Map
