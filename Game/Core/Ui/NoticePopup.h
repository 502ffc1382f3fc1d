#pragma once
// The game's message box: a title, a body and one button that closes it, at most one
// open at a time. Show spawns it from the object pool and animates it in (the backdrop's
// alpha and the panel's scale, both on unscaled time so that it animates while the game
// is paused); Close completes those tweens and hands the object back to the pool.

#include <memory>
#include <string>

#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "Platform/Tween/Tween.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/RichText/RichTextBase.h"

namespace Game::Core
{
class NoticePopup : public NuvroEngine::NovaBehaviour
{
public:
    static constexpr const char* kDefaultPrefabPath = "UI/Popups/NoticePopup";
    static constexpr const char* kAlreadyOpenText = "NoticePopup: a notice is already open";
    // Bodies written in one line of a text table mark their line breaks so.
    static constexpr const char* kBodyLineMarker = "\\n";
    static constexpr const char* kBodyLineBreak = "\n";
    static constexpr NuvroEngine::Vector3 kSpawnPosition{4000.0f, 0.0f, 0.0f};
    static constexpr float kAppearSeconds = 0.2f;
    static constexpr float kStartScale = 0.1f;
    static constexpr float kBackdropAlpha = 160.0f / 255.0f;

    // Opens a notice from the prefab of the path (the default one for an empty path) and
    // answers the panel's scale tween; while one is open it logs and answers null.
    static std::shared_ptr<Tween::Tween> Show(const std::string& title, const std::string& body, const std::string& button,
                                              const std::string& prefabPath);
    static ScriptRuntime::Ref<NoticePopup> Instance();
    // Forgets the open notice (the script runtime's restart).
    static void ResetStatics();

    std::shared_ptr<Tween::Tween> Setup(const std::string& title, const std::string& body, const std::string& button);
    void Close();
    // The look a notice has at rest: a black backdrop at alpha 160/255, the panel at scale 1.
    void ResetVisuals();

    void OnEnable();
    void OnDisable();

    ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> backdrop;
    ScriptRuntime::Ref<NuvroEngine::Transform> panel;
    ScriptRuntime::Ref<RichText::RichTextBase> titleText;
    ScriptRuntime::Ref<RichText::RichTextBase> bodyText;
    ScriptRuntime::Ref<RichText::RichTextBase> buttonText;
    ScriptRuntime::Ref<Sprite2DToolkit::UIItemComponent> closeButton;
    int m_ClickHandler;
};
} // namespace Game::Core
