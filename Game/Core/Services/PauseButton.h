#pragma once
// The on-screen pause button: a click pauses the game (it does not toggle) and plays the
// click sound; the button hides itself while the game is paused and greys its sprite
// while pausing is not allowed. It listens to its UI item's click while enabled, and to
// the pause manager from its start to its destruction, so that it sees the resume that
// shows it again after it hid itself. A button laid out in a scene takes the UI item and
// the sprite of the toolkit's components on its own game object when it wakes without
// them.

#include "Platform/Sprite2D/Sprite.h"
#include "Platform/Sprite2D/UIItem.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Core
{
class PersistentAppManager;

class PauseButton : public NuvroEngine::NovaBehaviour
{
public:
    static constexpr const char* kClickSound = "Sounds/UI/PauseClick";
    static constexpr Sprite2D::Color kAllowedColor{1.0f, 1.0f, 1.0f, 1.0f};
    static constexpr Sprite2D::Color kBlockedColor{0.5f, 0.5f, 0.5f, 1.0f};

    // The toolkit's clickable item and the sprite it colours; both belong to the button's
    // game object and outlive the component.
    void SetUIItem(Sprite2D::UIItem* item) { m_UIItem = item; }
    void SetSprite(Sprite2D::Sprite* sprite) { m_Sprite = sprite; }

    void Awake();
    void OnEnable();
    void OnDisable();
    void Start();
    void OnDestroy();

    void OnClick();
    void OnPauseChanged(bool paused);
    void OnActiveStateChanged(bool active);

    Sprite2D::UIItem* m_UIItem = nullptr;
    Sprite2D::Sprite* m_Sprite = nullptr;
    int m_ClickHandler = 0;
    bool m_ListensToManager = false;
};
} // namespace Game::Core
