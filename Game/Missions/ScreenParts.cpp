/*
 * Lets screens leave parts unassigned: a null object or label is skipped, and a null text or count
 * array reads as empty or 0.
 */
#include "Game/Missions/ScreenParts.h"

#include "Game/Core/Localization/LocalizationService.h"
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

bool IsEmptyText(const ScriptRuntime::Ref<System::String>& text)
{
    return text.Get() == nullptr || text->ToUtf8().empty();
}

std::string LocalizedText(const ScriptRuntime::Ref<System::String>& key)
{
    // The check comes first because the key is dereferenced only once it is known to be non-null.
    return IsEmptyText(key) ? std::string() : Game::Core::LocalizationService::GetText(key->ToUtf8());
}

int32_t CountAt(const ScriptRuntime::Ref<ScriptRuntime::Array<int32_t>>& counts, int32_t index)
{
    // With three counts, index 2 reads the last one, while -1 and 3 give 0.
    return counts.Get() != nullptr && index >= 0 && index < counts->Length() ? (*counts)[index] : 0;
}
} // namespace Game::Missions::ScreenParts
