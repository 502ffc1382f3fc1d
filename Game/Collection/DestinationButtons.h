#pragma once
// The pop-up whose buttons send the district map to one of its five destinations: each
// handler asks the scene context's map navigator to travel there, then hides the pop-up
// (also when the avatar already stands there).

#include <cstdint>

#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Collection
{
class DestinationButtons : public NuvroEngine::NovaBehaviour
{
public:
    void GoToDestination1() { Travel(1); }
    void GoToDestination2() { Travel(2); }
    void GoToDestination4() { Travel(4); }
    void GoToDestination8() { Travel(8); }
    void GoToDestination16() { Travel(16); }

private:
    void Travel(int32_t destination);
};
} // namespace Game::Collection
