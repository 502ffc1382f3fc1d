#pragma once
// What a figure's hit events carry: two flags the listeners read. A hit that dealt damage
// sets both; an ability that hits without damage chooses its own.

#include "Platform/ScriptRuntime/ScriptObject.h"

namespace Game::Figures
{
class HitArgs : public ScriptRuntime::Object
{
public:
    void ctor(bool flagA, bool flagB)
    {
        FlagA = flagA;
        FlagB = flagB;
    }

    bool FlagA;
    bool FlagB;
};
} // namespace Game::Figures
