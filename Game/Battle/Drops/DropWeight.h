#pragma once
// One entry of the capsule's weighted draw: a drop type and its weight, as the drop
// settings hold them.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCorlib.h"

namespace Game::Battle
{
class DropWeight : public ScriptRuntime::Object
{
public:
    static constexpr int32_t kDefaultType = 5;
    static constexpr int32_t kDefaultWeight = 100;

    void ctor();
    void ctor(int32_t dropType, int32_t dropWeight);
    void ctor(ScriptRuntime::Ref<DropWeight> other);

    int32_t type;
    int32_t weight;
};
} // namespace Game::Battle
