#pragma once
// A clock that moves only when told to: the player's fixed step moves it by one period
// per display refresh, so that frames see the same times on every run.

#include "Platform/Base/Clock.h"

class ManualClock : public Clock
{
public:
    explicit ManualClock(double start = 0.0) : m_Now(start) {}
    double GetElapsedSeconds() override { return m_Now; }
    void Advance(double seconds) { m_Now += seconds; }

protected:
    double m_Now;
};
