#pragma once
// Test support: drop effects that record every status request and answer it with a test
// status on the request's side, with the resistance a test sets; installed for their
// lifetime.

#include <vector>

#include "Game/Abilities/Status/TestStatusEffect.h"
#include "Game/Battle/Drops/DropEffects.h"

namespace Game::Battle
{
class TestDropEffects final : public DropEffects
{
public:
    TestDropEffects() : m_Previous(Installed()) { Install(this); }
    ~TestDropEffects() override
    {
        if (Installed() == this)
            Install(m_Previous);
    }
    TestDropEffects(const TestDropEffects&) = delete;
    TestDropEffects& operator=(const TestDropEffects&) = delete;

    ScriptRuntime::Ref<Game::Abilities::StatusEffect> CreateStatus(const DropStatusRequest& request) override
    {
        requests.push_back(request);
        return ScriptRuntime::New<Game::Abilities::TestStatusEffect>(ScriptRuntime::Ref<ScriptRuntime::Object>(request.side.Get()));
    }
    float StatusResistance(const Game::Figures::FigureStats&) override { return resistance; }

    std::vector<DropStatusRequest> requests;
    float resistance = 0.0f;

private:
    DropEffects* m_Previous;
};
} // namespace Game::Battle
