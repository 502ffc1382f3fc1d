#pragma once
// The toolkit's scroll area as a component: a view of a longer content along one axis,
// made from its stored visible and content lengths on first use; its value 0..1 moves the
// content from its start to its end, and content no longer than the view stays at 0.

#include <memory>

#include "Platform/Sprite2D/UIControls.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Sprite2DToolkit
{
class SizedScrollAreaComponent : public NuvroEngine::NovaBehaviour
{
public:
    Sprite2D::ScrollArea& Area();
    float VisibleLength() { return Area().VisibleLength(); }
    float ContentLength() { return Area().ContentLength(); }
    void SetContentLength(float length) { Area().SetContentLength(length); }
    float Value() { return Area().Value(); }
    void SetValue(float value) { Area().SetValue(value); }

    std::unique_ptr<Sprite2D::ScrollArea> m_Area;
    float m_VisibleLength;
    float m_ContentLength;
};
} // namespace Sprite2DToolkit
