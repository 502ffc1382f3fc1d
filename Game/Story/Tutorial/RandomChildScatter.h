#pragma once
// A component that scatters a copy of a random child, reached by an engine message, an
// animation event or a message send.

#include <cstdint>

#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Story
{
class RandomChildScatter : public NuvroEngine::NovaBehaviour
{
public:
    // Half the side of the square the copies land in, in local units.
    static constexpr int32_t kScatterRange = 500;

    // Adds one copy of a random child under this object: unit scale, a random turn about
    // z, a random x and y, and the z of the child it copies.
    void Scatter();
};
} // namespace Game::Story
