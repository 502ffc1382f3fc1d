#pragma once
// Tracing a sprite's outlines from its texture's alpha: the graphics side provides the
// tracer, the sprite subsystem calls it when a sprite that is not a polygon is asked for
// its outlines. Until a tracer is installed nothing is traced (the sprite gives no
// outlines). Points come back in the texture's pixels relative to the sprite's pivot.

#include <vector>

#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Utilities/dynamic_array.h"

class Texture2D;

using SpriteTracedOutlines = std::vector<dynamic_array<Vector2f>>;

struct SpriteOutlineTracingServices
{
    // Traces the alpha of `texture` inside `rect` (offset: the pivot's offset from the
    // rectangle's centre); the two integer and the float parameter pass through as given.
    void (*traceTextureOutline)(const Texture2D& texture, const Rectf& rect, const Vector2f& offset, int first, int second, int extrude,
                                float pixelsPerUnit, float detail, SpriteTracedOutlines& outlines) = nullptr;
};

inline SpriteOutlineTracingServices& GetSpriteOutlineTracingServices()
{
    static SpriteOutlineTracingServices services;
    return services;
}
