#pragma once
// The kind of ground a map collider stands for (1, 2 or 3), which picks the look of the
// tap marker and the tap sound there.

#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Map
{
class GroundSurface : public NuvroEngine::NovaBehaviour
{
public:
    int32_t Kind;
};
} // namespace Game::Map
