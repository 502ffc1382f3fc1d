/*
 * Keeps one map from a canvas to the set of graphics registered under it, reached through static
 * functions that share a single instance. Registering makes a canvas's entry on first use and
 * unregistering its last graphic erases it, so a lookup gives either a filled set or the shared
 * empty one. A null canvas or graphic changes nothing.
 */
#include "ScriptApi/UI/GraphicRegistry.h"

#include "ScriptApi/UI/Graphic.h"
#include "ScriptApi/UIModule/Canvas.h"

namespace NuvroEngine::UI
{
namespace
{
const GraphicRegistry::Graphics& EmptyGraphics()
{
    static const GraphicRegistry::Graphics empty;
    return empty;
}
} // namespace

GraphicRegistry& GraphicRegistry::instance()
{
    static GraphicRegistry registry;
    return registry;
}

void GraphicRegistry::RegisterGraphicForCanvas(NuvroEngine::Canvas* canvas, Graphic* graphic)
{
    if (canvas == nullptr || graphic == nullptr)
        return;
    Entry& entry = instance().m_Graphics[canvas];
    if (entry.canvas.Get() == nullptr)
        entry.canvas = ScriptRuntime::Ref<ScriptRuntime::Object>(canvas);
    entry.graphics.AddUnique(ScriptRuntime::Ref<Graphic>(graphic));
}

void GraphicRegistry::UnregisterGraphicForCanvas(NuvroEngine::Canvas* canvas, Graphic* graphic)
{
    if (canvas == nullptr || graphic == nullptr)
        return;
    auto& graphics = instance().m_Graphics;
    auto found = graphics.find(canvas);
    if (found == graphics.end())
        return;
    found->second.graphics.Remove(ScriptRuntime::Ref<Graphic>(graphic));
    // Also lets go of the canvas. A set returned earlier for it by GetGraphicsForCanvas ends here,
    // so that reference must not be kept across an unregistration.
    if (found->second.graphics.Count() == 0)
        graphics.erase(found);
}

const GraphicRegistry::Graphics& GraphicRegistry::GetGraphicsForCanvas(NuvroEngine::Canvas* canvas)
{
    const auto& graphics = instance().m_Graphics;
    auto found = graphics.find(canvas);
    return found == graphics.end() ? EmptyGraphics() : found->second.graphics;
}

void GraphicRegistry::ResetForTests()
{
    instance().m_Graphics.clear();
}
} // namespace NuvroEngine::UI
