#pragma once
// For every canvas, the enabled graphics that draw into it, so that a raycaster of the
// canvas tests only those. Graphics enter when enabled or moved under the canvas and
// leave when disabled or moved away; a canvas whose last graphic left is forgotten.

#include <cstdint>
#include <unordered_map>

#include "Platform/ScriptRuntime/ScriptObject.h"
#include "ScriptApi/UI/IndexedSet.h"

namespace NuvroEngine
{
class Canvas;
}

namespace NuvroEngine::UI
{
class Graphic;

class GraphicRegistry
{
public:
    using Graphics = IndexedSet<ScriptRuntime::Ref<Graphic>>;

    static GraphicRegistry& instance();
    // Nothing for a null canvas or graphic, or a graphic already registered there.
    static void RegisterGraphicForCanvas(NuvroEngine::Canvas* canvas, Graphic* graphic);
    static void UnregisterGraphicForCanvas(NuvroEngine::Canvas* canvas, Graphic* graphic);
    // The canvas's graphics in registration order (a removal moves the last into the
    // hole); an empty set shared by every canvas without graphics, never to be changed.
    static const Graphics& GetGraphicsForCanvas(NuvroEngine::Canvas* canvas);

    // Forgets every canvas; tests reset it before the script runtime stops.
    static void ResetForTests();

private:
    struct Entry
    {
        // Held so that the canvas's address names it for as long as the entry lasts.
        ScriptRuntime::Ref<ScriptRuntime::Object> canvas;
        Graphics graphics;
    };
    std::unordered_map<const ScriptRuntime::Object*, Entry> m_Graphics;
};
} // namespace NuvroEngine::UI
