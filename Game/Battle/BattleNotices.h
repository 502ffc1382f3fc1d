#pragma once
// The two notices a figure's record raises for the battle texts: an amount (shown as its
// number, or as a word when the flag says so) and a value change (a sign, the amount and
// the localised name of what changed; kind 3 shows a fixed text instead).

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCorlib.h"

namespace Game::Battle
{
class AmountNotice : public ScriptRuntime::Object
{
public:
    void ctor(int32_t amountValue, bool wordValue, bool showValue)
    {
        amount = amountValue;
        word = wordValue;
        show = showValue;
    }

    int32_t amount;
    bool word;
    bool show;
};

class ValueNotice : public ScriptRuntime::Object
{
public:
    static constexpr int32_t kFixedTextKind = 3;

    void ctor(int32_t kindValue, int32_t amountValue, bool showValue, ScriptRuntime::Ref<System::String> nameKeyValue)
    {
        kind = kindValue;
        amount = amountValue;
        show = showValue;
        nameKey = std::move(nameKeyValue);
    }

    int32_t kind;
    int32_t amount;
    bool show;
    ScriptRuntime::Ref<System::String> nameKey;
};
} // namespace Game::Battle
