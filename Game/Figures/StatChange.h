#pragma once
// One change of a figure's stat: an integer amount or a fractional one (a change of the
// stat's scale), with the objects it comes from and goes to, and a flag the figure's
// listeners read (the battle shows flagged changes).

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptObject.h"

namespace Game::Figures
{
class StatChange : public ScriptRuntime::Object
{
public:
    void ctor(int32_t statType, int32_t amount, ScriptRuntime::Ref<ScriptRuntime::Object> source, ScriptRuntime::Ref<ScriptRuntime::Object> target,
              bool flag)
    {
        StatType = statType;
        Amount = amount;
        Source = std::move(source);
        Target = std::move(target);
        Flag = flag;
    }
    void ctor(int32_t statType, ScriptRuntime::Ref<ScriptRuntime::Object> source, ScriptRuntime::Ref<ScriptRuntime::Object> target, bool flag,
              float fraction)
    {
        StatType = statType;
        Source = std::move(source);
        Target = std::move(target);
        Flag = flag;
        Fraction = fraction;
        IsFractional = true;
    }

    // The names the figure's modifier code reads them by.
    int32_t IntAmount() const { return Amount; }
    float FloatAmount() const { return Fraction; }
    bool IsInteger() const { return !IsFractional; }

    int32_t StatType;
    int32_t Amount;
    float Fraction;
    ScriptRuntime::Ref<ScriptRuntime::Object> Source;
    ScriptRuntime::Ref<ScriptRuntime::Object> Target;
    bool Flag;
    bool IsFractional;
};
} // namespace Game::Figures
