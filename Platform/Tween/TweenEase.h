#pragma once

#include <string_view>

namespace Tween
{
// Easing curves in the standard numbering: 1 linear, then in, out and in-out of each
// family. The numbers are the ones game data stores, so the order is fixed.
enum class Ease
{
    kUnset = 0,
    kLinear = 1,
    kInSine, kOutSine, kInOutSine,
    kInQuad, kOutQuad, kInOutQuad,
    kInCubic, kOutCubic, kInOutCubic,
    kInQuart, kOutQuart, kInOutQuart,
    kInQuint, kOutQuint, kInOutQuint,
    kInExpo, kOutExpo, kInOutExpo,
    kInCirc, kOutCirc, kInOutCirc,
    kInElastic, kOutElastic, kInOutElastic,
    kInBack, kOutBack, kInOutBack,
    kInBounce, kOutBounce, kInOutBounce,
};

constexpr int kEaseCount = 31;

// The curve a tween gets when none is set.
constexpr Ease kDefaultEase = Ease::kOutQuad;

// The default overshoot of the back curves.
constexpr float kDefaultOvershoot = 1.70158f;

// The curve of a stored number; numbers outside 1..31 give the default curve.
Ease EaseFromNumber(int number);

// The curve of a name such as "Linear", "InSine" or "OutBack" (case as written);
// an unknown name gives the default curve and sets *known to false when given.
Ease EaseFromName(std::string_view name, bool* known = nullptr);

std::string_view EaseName(Ease ease);

// The eased fraction of t in [0, 1]. overshoot applies to the back curves.
float Evaluate(Ease ease, float t, float overshoot = kDefaultOvershoot);
}
