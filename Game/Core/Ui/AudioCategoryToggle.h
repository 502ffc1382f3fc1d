#pragma once
// The mute switch of one of the sound player's three groups: a sprite toolkit button whose
// icon shows the group and whose child sprites turn grey while the group is muted. Its
// state lives in a player preference (1 muted, 0 or missing sound on), the same key the
// sound player keeps for the group, and the muter behaviours read.

#include <cstdint>
#include <string>

#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Sprite2DToolkit
{
class SpriteComponent;
class UIItemComponent;
} // namespace Sprite2DToolkit

namespace Game::Core
{
class AudioCategoryToggle : public NuvroEngine::NovaBehaviour
{
public:
    static constexpr const char* kMusicIcon = "IconMusic";
    static constexpr const char* kEffectsIcon = "IconEffects";
    static constexpr const char* kVoiceIcon = "IconVoice";

    // The preference key, the icon's sprite name and the sound group of the category;
    // empty for a category outside 0 to 2.
    static std::string KeyOf(int32_t category);
    static std::string IconOf(int32_t category);
    static std::string GroupOf(int32_t category);

    void OnEnable() { Refresh(); }
    void Start();
    void OnDestroy();
    void Refresh();
    void Toggle();

    int32_t category;
    ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> icon;
    ScriptRuntime::Ref<Sprite2DToolkit::UIItemComponent> uiItem;
    // The toolkit's handle of the click subscription; -1 for none.
    int32_t clickSubscription = -1;

private:
    void Tint(bool muted);
};
} // namespace Game::Core
