/*
 * Runs the graphics outline generator over part of a texture and moves the resulting paths into
 * the sprite's outline list; the install function puts this tracer into the shared tracing
 * services as a function pointer.
 */
#include "Runtime/2D/Sprite/SpriteTextureOutline.h"

#include <utility>

#include "Runtime/2D/SpriteOutlineTracing.h"
#include "Runtime/Graphics/SpriteOutline.h"
#include "Runtime/Graphics/Texture2D.h"

namespace
{
// The pixels-per-unit parameter is not needed here: the sprite divides by it afterwards.
void TraceSpriteTextureOutline(const Texture2D& texture, const Rectf& rect, const Vector2f& offset, int alphaTolerance, int holeDetection, int extrude,
                               float, float detail, SpriteTracedOutlines& outlines)
{
    GeneratedOutlinePaths paths(kMemDefault);
    GenerateSpriteOutline(texture.GetInstanceID(), rect, offset, alphaTolerance, holeDetection, extrude, detail, paths);
    // Outlines from an earlier trace are dropped, so an empty result leaves an empty list.
    outlines.clear();
    outlines.reserve(paths.size());
    for (dynamic_array<Vector2f>& path : paths)
        outlines.push_back(std::move(path));
}
} // namespace

void InstallSpriteTextureOutlineTracer() { GetSpriteOutlineTracingServices().traceTextureOutline = &TraceSpriteTextureOutline; }
