#pragma once
// The clippers of the process: each enabled clipper is registered here, and the canvas
// update has them all recompute and apply their clipping once per frame, after layout
// and before graphics rebuild, so clip rectangles follow the frame's final layout. Also
// the clip rectangle of nested rectangular masks: the overlap of their rectangles.

#include "ScriptApi/CoreModule/MathValueTypes.h"
#include "ScriptApi/UI/IndexedSet.h"

namespace NuvroEngine::UI
{
class RectMask2D;

class IClipper
{
public:
    static constexpr const char* kTypeName = "NuvroEngine.UI.IClipper";
    virtual ~IClipper() = default;
    virtual void PerformClipping() = 0;
};

class ClipperRegistry
{
public:
    static ClipperRegistry& instance();
    // Nothing for a null clipper or one already registered.
    static void Register(IClipper* clipper);
    static void Unregister(IClipper* clipper);
    // Every clipper clips, in registration order; the count is read again on every step,
    // so a clipper registered meanwhile clips too.
    void Cull();
    int32_t Count() const { return m_Clippers.Count(); }

    // The overlap of the masks' canvas rectangles; valid only when it has a positive
    // width and height (no masks, disjoint or merely touching ones give the zero one).
    static NuvroEngine::Rect FindCullAndClipWorldRect(System::Collections::Generic::List<Ref<RectMask2D>>* rectMaskParents, bool* validRect);
    // The overlap of two rectangles, of zero width or height where they only touch; the
    // zero rectangle where they are apart.
    static NuvroEngine::Rect RectIntersect(NuvroEngine::Rect a, NuvroEngine::Rect b);
    // Forgets every clipper; tests reset it before the script runtime stops.
    static void ResetForTests();

private:
    IndexedSet<IClipper*> m_Clippers;
};
} // namespace NuvroEngine::UI
