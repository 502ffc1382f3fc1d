#pragma once
// The package's tweens: a float or a colour animated from a start to a target value over
// a duration, each value pushed to the tween's change event at a fraction clamped to 0..1,
// driven one at a time as a coroutine of a host behaviour. They are the engine UI's own
// records and runner: the same steps, the same end applied once the duration is covered,
// the same jump to the end on an inactive host.

#include "ScriptApi/UI/ColorTween.h"
#include "ScriptApi/UI/TweenRunner.h"

namespace RichText
{
using RichFloatTween = NuvroEngine::UI::FloatTween;
using RichColorTween = NuvroEngine::UI::ColorTween;
using RichColorTweenMode = NuvroEngine::UI::ColorTweenMode;
template<typename T>
using RichTweenRunner = NuvroEngine::UI::TweenRunner<T>;
} // namespace RichText
