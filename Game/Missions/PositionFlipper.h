#pragma once
// A behaviour that hops its object between two local heights at a fixed rhythm in scaled
// time: heightA at the start, heightB after one interval, back after the next. The timer
// adds the interval rather than resetting, so the rhythm does not drift; an interval of 0
// or less keeps the object at heightA.

#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Missions
{
class PositionFlipper : public NuvroEngine::NovaBehaviour
{
public:
    void ctor() { interval = 0.5f; }
    void Start();
    void Update();

    float heightA;
    float heightB;
    float interval;
    float timer;
    bool flipped;

private:
    void SetHeight(float height);
};
} // namespace Game::Missions
