#pragma once
// Test support: a coin counter that lets every particle of a shower arrive at once (at
// most its particle count of them) and records the showers asked for, the coins each
// arrival adds, and the showers sent to another place with their counts.

#include <algorithm>
#include <functional>
#include <vector>

#include "Game/Battle/CoinShowerCounter.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Game::Battle
{
class RecordingCoinCounter : public CoinShowerCounter
{
public:
    bool Emit(int32_t count, NuvroEngine::Vector3, std::function<void()> arrived) override
    {
        emitted.push_back(count);
        for (int32_t i = 0; i < std::min(count, maxParticles); ++i)
            arrived();
        return true;
    }
    bool EmitTo(int32_t count, NuvroEngine::Vector3, NuvroEngine::Transform* destination) override
    {
        sent.push_back({count, ScriptRuntime::Ref<NuvroEngine::Transform>(destination)});
        return true;
    }
    bool Busy() override { return false; }
    int32_t MaxParticles() override { return maxParticles; }
    void AddCoins(int32_t coins) override { credited.push_back(coins); }

    int32_t maxParticles = 10;
    std::vector<int32_t> emitted;
    std::vector<int32_t> credited;
    struct Sent
    {
        int32_t count;
        ScriptRuntime::Ref<NuvroEngine::Transform> destination;
    };
    std::vector<Sent> sent;
};
} // namespace Game::Battle
