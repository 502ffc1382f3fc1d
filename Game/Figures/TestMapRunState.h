#pragma once
// Test support: a map run whose flags the test sets, installed while it lives.

#include "Game/Figures/MapRunState.h"

namespace Game::Figures
{
class TestMapRunState : public MapRunState
{
public:
    TestMapRunState() { Install(this); }
    ~TestMapRunState() override { Install(nullptr); }
    bool IsRunStarting() const override { return starting; }
    bool IsRunActive() const override { return active; }

    bool starting = false;
    bool active = false;
};
} // namespace Game::Figures
