#pragma once
// One change of a figure's stat: an integer amount or a fractional one (a change of the
// stat's scale), with the objects it comes from and goes to, a flag the figure's
// listeners read (the battle shows flagged changes) and the stat's short label.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCorlib.h"

namespace Game::Figures
{
class StatChange : public ScriptRuntime::Object
{
public:
    static constexpr const char* kStrengthLabel = "STR";
    static constexpr const char* kCriticalLabel = "CRIT";
    static constexpr const char* kDodgeLabel = "DODGE";

    void ctor(int32_t statType, int32_t amount, ScriptRuntime::Ref<ScriptRuntime::Object> source, ScriptRuntime::Ref<ScriptRuntime::Object> target,
              bool flag)
    {
        StatType = statType;
        Amount = amount;
        Source = std::move(source);
        Target = std::move(target);
        Flag = flag;
        Label = LabelOf(statType);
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
        Label = LabelOf(statType);
    }

    // The short label of strength, critical and dodge; the empty text for health and
    // speed, and none for another type.
    static ScriptRuntime::Ref<System::String> LabelOf(int32_t statType)
    {
        switch (statType)
        {
        case 0:
        case 2:
            return System::String::New("");
        case 1:
            return System::String::New(kStrengthLabel);
        case 3:
            return System::String::New(kCriticalLabel);
        case 4:
            return System::String::New(kDodgeLabel);
        default:
            return nullptr;
        }
    }

    // The names the figure's modifier code reads them by.
    int32_t IntAmount() const { return Amount; }
    float FloatAmount() const { return Fraction; }
    bool IsInteger() const { return !IsFractional; }
    bool IsFlat() const { return !IsFractional; }
    void set_IsFlat(bool value) { IsFractional = !value; }

    int32_t StatType;
    int32_t Amount;
    float Fraction;
    ScriptRuntime::Ref<ScriptRuntime::Object> Source;
    ScriptRuntime::Ref<ScriptRuntime::Object> Target;
    bool Flag;
    ScriptRuntime::Ref<System::String> Label;
    bool IsFractional;
};
} // namespace Game::Figures
