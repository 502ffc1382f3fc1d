/*
 * Lets presenters run with references left unset: a null part or label is passed over instead of
 * being dereferenced, and an effect is requested only while a sound player is installed.
 */
#include "Game/Missions/Rewards/RewardPresenterParts.h"

#include "Game/Core/Services/SoundPlayerInterface.h"
#include "Game/Toolkits/Sprite2D/ToolkitPartComponents.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace Game::Missions::RewardParts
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

void PlayEffectSound(const char* name)
{
    if (Game::Core::ISoundPlayer::Instance() != nullptr)
        Game::Core::PlayOneShotEffect(name);
}
} // namespace Game::Missions::RewardParts
