#include "Game/Toolkits/Sprite2D/ToolkitPartComponents.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/TimeAndSystemInfo.h"

void Sprite2DToolkit::SpriteAnimatorComponent::Update()
{
    m_Player.Update(NuvroEngine::Time::deltaTime());
}

NUVRO_SCRIPT_CLASS(Sprite2DToolkit::TextMeshComponent, NuvroEngine::NovaBehaviour, "Game.Toolkits.dll", "Sprite2DToolkit", "TextMeshComponent") {}
NUVRO_SCRIPT_CLASS(Sprite2DToolkit::BarComponent, NuvroEngine::NovaBehaviour, "Game.Toolkits.dll", "Sprite2DToolkit", "BarComponent") {}
NUVRO_SCRIPT_CLASS(Sprite2DToolkit::SlicedSpriteComponent, NuvroEngine::NovaBehaviour, "Game.Toolkits.dll", "Sprite2DToolkit", "SlicedSpriteComponent") {}
NUVRO_SCRIPT_CLASS(Sprite2DToolkit::ClippedSpriteComponent, NuvroEngine::NovaBehaviour, "Game.Toolkits.dll", "Sprite2DToolkit", "ClippedSpriteComponent") {}
NUVRO_SCRIPT_CLASS(Sprite2DToolkit::SpriteAnimatorComponent, NuvroEngine::NovaBehaviour, "Game.Toolkits.dll", "Sprite2DToolkit", "SpriteAnimatorComponent")
{
    c.Method("Update", &Sprite2DToolkit::SpriteAnimatorComponent::Update);
}
