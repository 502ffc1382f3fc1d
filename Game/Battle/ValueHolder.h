#pragma once
// Two values set in the scene data for the screens that read them; no behaviour of its own.

#include <cstdint>

#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Battle
{
class ValueHolder : public NuvroEngine::NovaBehaviour
{
public:
    void ctor()
    {
        m_IntValue = 4;
        m_FloatValue = 0.5f;
    }
    void Refresh() {}

    int32_t m_IntValue;
    float m_FloatValue;
};
} // namespace Game::Battle
