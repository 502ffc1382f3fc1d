#include "Game/Toolkits/Sprite2D/ToolkitPartComponents.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

NUVRO_SCRIPT_CLASS(Sprite2DToolkit::TextMeshComponent, NuvroEngine::NovaBehaviour, "Game.Toolkits.dll", "Sprite2DToolkit", "TextMeshComponent") {}
NUVRO_SCRIPT_CLASS(Sprite2DToolkit::BarComponent, NuvroEngine::NovaBehaviour, "Game.Toolkits.dll", "Sprite2DToolkit", "BarComponent") {}
NUVRO_SCRIPT_CLASS(Sprite2DToolkit::SlicedSpriteComponent, NuvroEngine::NovaBehaviour, "Game.Toolkits.dll", "Sprite2DToolkit", "SlicedSpriteComponent") {}
