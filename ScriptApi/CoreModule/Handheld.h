#pragma once
// The script classes Handheld (full-screen movies and the activity indicator) and
// Cursor (visibility and lock state); both forward to the engine's device calls.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"

namespace NuvroEngine
{
enum class FullScreenMovieControlMode : int32_t
{
    Full = 0,
    Minimal = 1,
    CancelOnInput = 2,
    Hidden = 3,
};

enum class FullScreenMovieScalingMode : int32_t
{
    None = 0,
    AspectFit = 1,
    AspectFill = 2,
    Fill = 3,
};

enum class CursorLockMode : int32_t
{
    None = 0,
    Locked = 1,
    Confined = 2,
};

class Handheld : public ScriptRuntime::Object
{
public:
    static bool PlayFullScreenMovie(Ref<System::String> path, Color bgColor = Color{0, 0, 0, 1},
                                    FullScreenMovieControlMode controlMode = FullScreenMovieControlMode::Full,
                                    FullScreenMovieScalingMode scalingMode = FullScreenMovieScalingMode::AspectFit);
    static void SetActivityIndicatorStyle(int32_t style);
    static void StartActivityIndicator();
    static void StopActivityIndicator();
};

class Cursor : public ScriptRuntime::Object
{
public:
    static void set_visible(bool value);
    static CursorLockMode lockState();
    static void set_lockState(CursorLockMode value);
};
} // namespace NuvroEngine
