#include "Game/Missions/ScreenParts.h"

#include "Game/Toolkits/Sprite2D/ToolkitPartComponents.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace Game::Missions::ScreenParts
{
void ShowPart(const ScriptRuntime::Ref<NuvroEngine::GameObject>& object, bool shown)
{
    if (object != nullptr)
        object->SetActive(shown);
}

void SetLabel(const ScriptRuntime::Ref<Sprite2DToolkit::TextMeshComponent>& label, const std::string& text)
{
    if (label != nullptr)
        label->Text().SetText(text);
}
} // namespace Game::Missions::ScreenParts
