/*
 * Turns a tween's progress through a loop into the eased fraction between its start and end
 * values, and converts eases from numbers and names and back to names. Value tweens pass the
 * curve's result straight to their interpolation, so results below 0 or above 1 carry the value
 * past its ends. Nothing here keeps state, so equal arguments give equal results.
 */
#include "Platform/Tween/TweenEase.h"

#include <cmath>

namespace Tween
{
namespace
{
constexpr float kPi = 3.14159265358979f;
constexpr float kHalfPi = kPi * 0.5f;
constexpr float kTwoPi = kPi * 2.0f;

// Indexed by an ease's number, so the order must follow the enum's values. A missing entry would
// still compile and leave an empty name at the end.
constexpr std::string_view kEaseNames[kEaseCount + 1] = {
    "Unset",
    "Linear",
    "InSine", "OutSine", "InOutSine",
    "InQuad", "OutQuad", "InOutQuad",
    "InCubic", "OutCubic", "InOutCubic",
    "InQuart", "OutQuart", "InOutQuart",
    "InQuint", "OutQuint", "InOutQuint",
    "InExpo", "OutExpo", "InOutExpo",
    "InCirc", "OutCirc", "InOutCirc",
    "InElastic", "OutElastic", "InOutElastic",
    "InBack", "OutBack", "InOutBack",
    "InBounce", "OutBounce", "InOutBounce",
};

float OutBounce(float t)
{
    if (t < 1.0f / 2.75f)
        return 7.5625f * t * t;
    if (t < 2.0f / 2.75f)
    {
        t -= 1.5f / 2.75f;
        return 7.5625f * t * t + 0.75f;
    }
    if (t < 2.5f / 2.75f)
    {
        t -= 2.25f / 2.75f;
        return 7.5625f * t * t + 0.9375f;
    }
    t -= 2.625f / 2.75f;
    return 7.5625f * t * t + 0.984375f;
}

// In-out of a power curve: the in half scaled into [0, 0.5], mirrored for the rest.
float InOutPower(float t, int power)
{
    if (t < 0.5f)
        return 0.5f * std::pow(2.0f * t, static_cast<float>(power));
    // With power 2, t = 0.75 gives 1 - 0.5 * 0.25 = 0.875, the mirror of 0.125 at t = 0.25.
    return 1.0f - 0.5f * std::pow(2.0f - 2.0f * t, static_cast<float>(power));
}
}

Ease EaseFromNumber(int number)
{
    if (number < 1 || number > kEaseCount)
        return kDefaultEase;
    return static_cast<Ease>(number);
}

Ease EaseFromName(std::string_view name, bool* known)
{
    // Starts at 1, so "Unset" counts as unknown. The match is exact, case included.
    for (int number = 1; number <= kEaseCount; ++number)
    {
        if (kEaseNames[number] == name)
        {
            if (known)
                *known = true;
            return static_cast<Ease>(number);
        }
    }
    if (known)
        *known = false;
    return kDefaultEase;
}

std::string_view EaseName(Ease ease)
{
    int number = static_cast<int>(ease);
    // The check comes before the lookup so that a stray value cast to an ease cannot index outside
    // the table.
    if (number < 0 || number > kEaseCount)
        return kEaseNames[0];
    return kEaseNames[number];
}

// t is expected in [0, 1] and is not clamped; the circular curves would take the root of a
// negative number beyond it. Only the back eases use overshoot.
float Evaluate(Ease ease, float t, float overshoot)
{
    // The elastic curves' period; the in-out form stretches it by half.
    const float period = 0.3f;
    switch (ease)
    {
    // The default must be a real curve, or this call would recurse without end.
    case Ease::kUnset:
        return Evaluate(kDefaultEase, t, overshoot);
    case Ease::kLinear: return t;
    case Ease::kInSine: return 1.0f - std::cos(t * kHalfPi);
    case Ease::kOutSine: return std::sin(t * kHalfPi);
    case Ease::kInOutSine: return -0.5f * (std::cos(kPi * t) - 1.0f);
    case Ease::kInQuad: return t * t;
    case Ease::kOutQuad: return -t * (t - 2.0f);
    case Ease::kInOutQuad: return InOutPower(t, 2);
    case Ease::kInCubic: return t * t * t;
    case Ease::kOutCubic: { float u = t - 1.0f; return u * u * u + 1.0f; }
    case Ease::kInOutCubic: return InOutPower(t, 3);
    case Ease::kInQuart: return t * t * t * t;
    case Ease::kOutQuart: { float u = t - 1.0f; return 1.0f - u * u * u * u; }
    case Ease::kInOutQuart: return InOutPower(t, 4);
    case Ease::kInQuint: return t * t * t * t * t;
    case Ease::kOutQuint: { float u = t - 1.0f; return u * u * u * u * u + 1.0f; }
    case Ease::kInOutQuint: return InOutPower(t, 5);
    // The power alone gives about 0.001 at t = 0, so the exact end is returned by hand.
    case Ease::kInExpo: return t == 0.0f ? 0.0f : std::pow(2.0f, 10.0f * (t - 1.0f));
    case Ease::kOutExpo: return t == 1.0f ? 1.0f : 1.0f - std::pow(2.0f, -10.0f * t);
    case Ease::kInOutExpo:
        if (t == 0.0f || t == 1.0f)
            return t;
        if (t < 0.5f)
            return 0.5f * std::pow(2.0f, 10.0f * (2.0f * t - 1.0f));
        return 0.5f * (2.0f - std::pow(2.0f, -10.0f * (2.0f * t - 1.0f)));
    case Ease::kInCirc: return -(std::sqrt(1.0f - t * t) - 1.0f);
    case Ease::kOutCirc: { float u = t - 1.0f; return std::sqrt(1.0f - u * u); }
    case Ease::kInOutCirc:
    {
        float u = t * 2.0f;
        if (u < 1.0f)
            return -0.5f * (std::sqrt(1.0f - u * u) - 1.0f);
        u -= 2.0f;
        return 0.5f * (std::sqrt(1.0f - u * u) + 1.0f);
    }
    case Ease::kInElastic:
    {
        if (t == 0.0f || t == 1.0f)
            return t;
        // A quarter period's shift puts the sine at -1 when u is 0, so the curve arrives at 1.
        float s = period / 4.0f;
        float u = t - 1.0f;
        return -(std::pow(2.0f, 10.0f * u) * std::sin((u - s) * kTwoPi / period));
    }
    case Ease::kOutElastic:
    {
        if (t == 0.0f || t == 1.0f)
            return t;
        float s = period / 4.0f;
        return std::pow(2.0f, -10.0f * t) * std::sin((t - s) * kTwoPi / period) + 1.0f;
    }
    case Ease::kInOutElastic:
    {
        if (t == 0.0f || t == 1.0f)
            return t;
        float p = period * 1.5f;
        float s = p / 4.0f;
        float u = t * 2.0f - 1.0f;
        if (u < 0.0f)
            return -0.5f * std::pow(2.0f, 10.0f * u) * std::sin((u - s) * kTwoPi / p);
        return std::pow(2.0f, -10.0f * u) * std::sin((u - s) * kTwoPi / p) * 0.5f + 1.0f;
    }
    // Dips below 0 first: with overshoot 1, t = 0.25 gives 0.0625 * (0.5 - 1) = -0.03125.
    case Ease::kInBack: return t * t * ((overshoot + 1.0f) * t - overshoot);
    case Ease::kOutBack: { float u = t - 1.0f; return u * u * ((overshoot + 1.0f) * u + overshoot) + 1.0f; }
    case Ease::kInOutBack:
    {
        float s = overshoot * 1.525f;
        float u = t * 2.0f;
        if (u < 1.0f)
            return 0.5f * (u * u * ((s + 1.0f) * u - s));
        // u now runs from -1 to 0, so this half starts at 0.5, where the first one ended.
        u -= 2.0f;
        return 0.5f * (u * u * ((s + 1.0f) * u + s) + 2.0f);
    }
    // The out curve reversed in both time and value.
    case Ease::kInBounce: return 1.0f - OutBounce(1.0f - t);
    case Ease::kOutBounce: return OutBounce(t);
    case Ease::kInOutBounce:
        if (t < 0.5f)
            return (1.0f - OutBounce(1.0f - 2.0f * t)) * 0.5f;
        return OutBounce(2.0f * t - 1.0f) * 0.5f + 0.5f;
    }
    // Reached by a value that matches no case, which then runs linearly.
    return t;
}
}
