#pragma once
// The stages of the canvas-element rebuild.

#include <cstdint>

namespace NuvroEngine::UI
{
enum class CanvasUpdate : int32_t
{
    Prelayout = 0,
    Layout = 1,
    PostLayout = 2,
    PreRender = 3,
    LatePreRender = 4,
};
} // namespace NuvroEngine::UI
