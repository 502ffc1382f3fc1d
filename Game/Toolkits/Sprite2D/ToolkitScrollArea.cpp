/*
 * Builds a scroll area from two stored lengths on the first call to Area() and returns that same
 * one afterwards.
 */
#include "Game/Toolkits/Sprite2D/ToolkitScrollArea.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Sprite2DToolkit
{
Sprite2D::ScrollArea& SizedScrollAreaComponent::Area()
{
    // Lengths must be set before this runs, as later writes to the fields go unread.
    if (m_Area == nullptr)
        m_Area = std::make_unique<Sprite2D::ScrollArea>(m_VisibleLength, m_ContentLength);
    return *m_Area;
}
} // namespace Sprite2DToolkit

NUVRO_SCRIPT_CLASS(Sprite2DToolkit::SizedScrollAreaComponent, NuvroEngine::NovaBehaviour, "Game.Toolkits.dll", "Sprite2DToolkit", "SizedScrollAreaComponent")
{
    c.Field("visibleLength", &Sprite2DToolkit::SizedScrollAreaComponent::m_VisibleLength);
    c.Field("contentLength", &Sprite2DToolkit::SizedScrollAreaComponent::m_ContentLength);
}
