#pragma once
// The base of the UI package's drawn elements (images, texts): a script behaviour with a
// colour. Only the colour is kept so far; nothing draws it until the UI renderer comes.

#include "ScriptApi/CoreModule/MathValueTypes.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace NuvroEngine
{
class CanvasRenderer;
}

namespace NuvroEngine::UI
{
class Graphic : public NuvroEngine::NovaBehaviour
{
public:
    NuvroEngine::Color color() const { return m_Color; }
    void set_color(NuvroEngine::Color value) { m_Color = value; }
    void ctor() { m_Color = NuvroEngine::Color{1, 1, 1, 1}; }
    // The canvas renderer on the same game object, looked up again once it is gone.
    NuvroEngine::CanvasRenderer* canvasRenderer();

    // Cross-fades the tint the renderer draws with to the target over the duration. The
    // fade lands with the graphic's renderer; until then the tint is not drawn and the
    // call changes nothing.
    virtual void FadeColorTo(NuvroEngine::Color targetColor, float duration, bool ignoreTimeScale, bool useAlpha)
    {
        (void)targetColor;
        (void)duration;
        (void)ignoreTimeScale;
        (void)useAlpha;
    }

    // Asks for the mesh to be rebuilt before the next draw. The rebuild queue lands with
    // the graphic's renderer; until then the request changes nothing.
    virtual void SetVerticesDirty() {}

    // Fades the alpha the renderer draws with to the target; lands with the renderer too.
    virtual void FadeAlphaTo(float alpha, float duration, bool ignoreTimeScale)
    {
        (void)alpha;
        (void)duration;
        (void)ignoreTimeScale;
    }

    NuvroEngine::Color m_Color;
    // Held as a component, so that this header needs no canvas renderer.
    Ref<NuvroEngine::Component> m_CanvasRenderer;
};
} // namespace NuvroEngine::UI
