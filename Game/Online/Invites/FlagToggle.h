#pragma once
// One bool a button of the social panel flips.

#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Online
{
class FlagToggle : public NuvroEngine::NovaBehaviour
{
public:
    void Flip() { Value = !Value; }

    bool Value;
};
} // namespace Game::Online
