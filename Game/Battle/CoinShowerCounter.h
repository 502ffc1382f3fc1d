#pragma once
// The battle's reward counter as the coin shower reaches it.

#include <cstdint>
#include <functional>

#include "ScriptApi/CoreModule/MathValueTypes.h"

namespace NuvroEngine
{
class Transform;
}

namespace Game::Battle
{
// Where the coin shower's coins fly: the battle's reward counter, which emits the coin
// particles and reports each one that arrives. None installed, no coins fly.
class CoinShowerCounter
{
public:
    virtual ~CoinShowerCounter() = default;
    // Starts the shower of count coins from the overlay position; each arriving particle
    // calls arrived once. False when no shower could start.
    virtual bool Emit(int32_t count, NuvroEngine::Vector3 from, std::function<void()> arrived) = 0;
    // Starts a shower of count faint coins from the overlay position to a place of the
    // other side's screen; they add nothing on arrival. False when no shower could start.
    virtual bool EmitTo(int32_t count, NuvroEngine::Vector3 from, NuvroEngine::Transform* destination) = 0;
    // Whether particles of a shower are still on their way.
    virtual bool Busy() = 0;
    // The largest number of particles one shower shows.
    virtual int32_t MaxParticles() = 0;
    virtual void AddCoins(int32_t coins) = 0;

    static CoinShowerCounter* Installed() { return s_Installed; }
    static void Install(CoinShowerCounter* counter) { s_Installed = counter; }

private:
    inline static CoinShowerCounter* s_Installed = nullptr;
};
} // namespace Game::Battle
