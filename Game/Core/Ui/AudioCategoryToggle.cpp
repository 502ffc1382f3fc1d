/*
 * Switches one sound group between muted and audible and shows the state as a tint. The category
 * number selects the group, and from the group follows the preference key. Enabling the component
 * reads the preference and paints the sprites; a click on the UI item turns the preference over,
 * repaints and then tells the sound player. The click subscription made in Start is given back in
 * OnDestroy.
 */
#include "Game/Core/Ui/AudioCategoryToggle.h"

#include "Game/Core/Services/SoundPlayer.h"
#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/PlayerPrefs.h"

namespace Game::Core
{
using NuvroEngine::Object;
using ScriptRuntime::Ref;

std::string AudioCategoryToggle::GroupOf(int32_t category)
{
    switch (category)
    {
        case 0:
            return SoundPlayer::kMusicGroup;
        case 1:
            return SoundPlayer::kEffectsGroup;
        case 2:
            return SoundPlayer::kVoiceGroup;
        default:
            return "";
    }
}

std::string AudioCategoryToggle::KeyOf(int32_t category)
{
    const std::string group = GroupOf(category);
    // MuteKey is asked only for a real group, so an unknown category does not get a key that looks
    // like a group's.
    return group.empty() ? std::string() : SoundPlayer::MuteKey(group);
}

std::string AudioCategoryToggle::IconOf(int32_t category)
{
    switch (category)
    {
        case 0:
            return kMusicIcon;
        case 1:
            return kEffectsIcon;
        case 2:
            return kVoiceIcon;
        default:
            return "";
    }
}

void AudioCategoryToggle::Start()
{
    // The handler holds a plain pointer to this component, which is why the subscription must not
    // outlive it.
    AudioCategoryToggle* self = this;
    clickSubscription = uiItem->Item().OnClick.Add([self] { self->Toggle(); });
}

void AudioCategoryToggle::OnDestroy()
{
    // The UI item may already be destroyed when this runs, in which case op_Implicit is false and
    // there is nothing left to unsubscribe from.
    if (Object::op_Implicit(uiItem.Get()) && clickSubscription != -1)
        uiItem->Item().OnClick.Remove(clickSubscription);
    clickSubscription = -1;
}

void AudioCategoryToggle::Refresh()
{
    // This runs from OnEnable, before Start, so it relies on the icon and the category but not on
    // the click subscription.
    const int32_t stored = NuvroEngine::PlayerPrefs::GetInt(System::String::New(KeyOf(category)), 0);
    const std::string sprite = IconOf(category);
    if (!sprite.empty() && Object::op_Implicit(icon.Get()))
        icon->Sprite().SetSprite(sprite);
    Tint(stored == 1);
}

void AudioCategoryToggle::Toggle()
{
    Ref<SoundPlayer> player = SoundPlayer::Instance();
    // Leaving before the preference is touched keeps the stored value, the tint and the group's
    // state in step when no player exists.
    if (player == nullptr)
        return;
    Ref<System::String> key = System::String::New(KeyOf(category));
    // The new state is the opposite of the stored one: 0 or a missing entry gives true and writes
    // 1, and a stored 1 gives false and writes 0.
    const bool muted = NuvroEngine::PlayerPrefs::GetInt(key, 0) == 0;
    NuvroEngine::PlayerPrefs::SetInt(key, muted ? 1 : 0);
    Tint(muted);
    player->SetGroupMute(GroupOf(category), muted);
}

void AudioCategoryToggle::Tint(bool muted)
{
    // The colour replaces whatever the sprites had before, so a child sprite with a colour of its
    // own loses it on the first refresh. Alpha stays at one in both states.
    const Sprite2D::Color tint = muted ? Sprite2D::Color{0.5f, 0.5f, 0.5f, 1.0f} : Sprite2D::Color{1.0f, 1.0f, 1.0f, 1.0f};
    Ref<ScriptRuntime::Array<Ref<Sprite2DToolkit::SpriteComponent>>> sprites = GetComponentsInChildren<Sprite2DToolkit::SpriteComponent>();
    for (const Ref<Sprite2DToolkit::SpriteComponent>& sprite : *sprites)
        sprite->Sprite().SetColor(tint);
}
} // namespace Game::Core

// The click handle is not registered as a field, since it is valid only for the running
// subscription.
NUVRO_SCRIPT_CLASS(Game::Core::AudioCategoryToggle, NuvroEngine::NovaBehaviour, "Game.Core.dll", "Game.Core", "AudioCategoryToggle")
{
    using Game::Core::AudioCategoryToggle;
    c.Field("category", &AudioCategoryToggle::category);
    c.Field("icon", &AudioCategoryToggle::icon);
    c.Field("uiItem", &AudioCategoryToggle::uiItem);
    c.Method("OnEnable", &AudioCategoryToggle::OnEnable);
    c.Method("Start", &AudioCategoryToggle::Start);
    c.Method("OnDestroy", &AudioCategoryToggle::OnDestroy);
    c.Method("Toggle", &AudioCategoryToggle::Toggle);
}
