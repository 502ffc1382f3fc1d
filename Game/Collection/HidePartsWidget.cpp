/*
 * Switches off the objects of three parts and registers the widget, whose Start and OnDisable both
 * come here.
 */
#include "Game/Collection/HidePartsWidget.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace Game::Collection
{
// Deactivates the whole object each component sits on, not just the component. The fields are used
// without a null check, so all three must be set before Start.
void HidePartsWidget::HideParts()
{
    FirstPart->gameObject()->SetActive(false);
    SecondPart->gameObject()->SetActive(false);
    ThirdPart->gameObject()->SetActive(false);
}
} // namespace Game::Collection

NUVRO_SCRIPT_CLASS(Game::Collection::HidePartsWidget, NuvroEngine::NovaBehaviour, "Game.Collection.dll", "Game.Collection", "HidePartsWidget")
{
    using Game::Collection::HidePartsWidget;
    c.Field("FirstPart", &HidePartsWidget::FirstPart);
    c.Field("SecondPart", &HidePartsWidget::SecondPart);
    c.Field("ThirdPart", &HidePartsWidget::ThirdPart);
    c.Method("Start", &HidePartsWidget::Start);
    c.Method("OnDisable", &HidePartsWidget::OnDisable);
}
