// The front end's prefabs. The loading overlay: the root holds the scene loader and the
// relay of its animator's events; its child "Transition" is the visible transition with the
// animator, whose controller plays the transition in and holds, and plays the transition
// out when the loader asks for it. The confirmation pop-up: the root holds the pop-up and
// its window animator (shown, then hidden on request); its children are the title, the
// message, the number line and the confirm and cancel buttons, each button a toolkit item
// over a sprite with a label.

#include "Game/Core/Helpers/AnimatorHelper.h"
#include "Game/FrontEnd/PauseMenu/PauseMenu.h"
#include "Game/FrontEnd/Popups/PopupWidget.h"
#include "Game/FrontEnd/SceneLoading/SceneLoader.h"
#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "ScriptApi/RichText/RichTextBase.h"
#include "Tools/NuvroPack/GameContent/GameContentWriter.h"

namespace
{
using NuvroEngine::GameObject;
using ScriptRuntime::Ref;

constexpr float kTransitionSeconds = 0.4f;
constexpr const char* kOverlayControllerPath = "Loading/SceneLoaderTransition";
constexpr const char* kPopupControllerPath = "Popups/PopupWindow";
constexpr const char* kPopupShowState = "Show";

Ref<NuvroEngine::Animator> AddAnimator(GameContentWriter& writer, const Ref<GameObject>& root, const Ref<GameObject>& owner,
                                       const std::string& controllerPath, const std::vector<GameContentWriter::AnimatorState>& states)
{
    Ref<NuvroEngine::RuntimeAnimatorController> controller = writer.NewAnimatorController(controllerPath, states);
    if (controller == nullptr)
        return nullptr;
    Ref<NuvroEngine::Animator> animator = owner->AddComponent<NuvroEngine::Animator>();
    if (animator == nullptr)
        return nullptr;
    animator->set_runtimeAnimatorController(controller);
    return writer.LoadFirst(root.Get(), controller.Get()) ? animator : nullptr;
}

void WriteOverlayPrefab(GameContentWriter& writer)
{
    using Game::FrontEnd::SceneLoader;
    const std::string path = SceneLoader::kOverlayPath;
    Ref<GameObject> root = writer.NewPrefab(path);
    if (root == nullptr)
        return;
    Ref<GameObject> transition = GameContentWriter::NewChild(root, "Transition");
    Ref<NuvroEngine::Animator> animator = AddAnimator(writer, root, transition, kOverlayControllerPath,
                                                      {{SceneLoader::kTransitionInState, kTransitionSeconds, ""},
                                                       {SceneLoader::kTransitionOutState, kTransitionSeconds, ""}});
    Ref<Game::Core::AnimatorHelper> relay = transition->AddComponent<Game::Core::AnimatorHelper>();
    Ref<SceneLoader> loader = root->AddComponent<SceneLoader>();
    if (animator == nullptr || relay == nullptr || loader == nullptr)
    {
        writer.Fail("the prefab " + path + " lacks its loader, its animator or their relay");
        return;
    }
    loader->animator = animator;
    loader->animationEvents = relay;
}

Ref<Sprite2DToolkit::UIItemComponent> AddButton(const Ref<GameObject>& parent, const char* name, float x)
{
    Ref<GameObject> button = GameContentWriter::NewChild(parent, name);
    button->transform()->set_localPosition(NuvroEngine::Vector3{x, -60.0f, -1.0f});
    Ref<Sprite2DToolkit::UIItemComponent> item = button->AddComponent<Sprite2DToolkit::UIItemComponent>();
    button->AddComponent<Sprite2DToolkit::SpriteComponent>();
    Ref<GameObject> label = GameContentWriter::NewChild(button, "Label");
    label->AddComponent<RichText::RichTextBase>();
    return item;
}

void WriteConfirmPopupPrefab(GameContentWriter& writer)
{
    using Game::FrontEnd::PopupWidget;
    const std::string path = Game::FrontEnd::PauseMenu::kConfirmPopupPath;
    Ref<GameObject> root = writer.NewPrefab(path);
    if (root == nullptr)
        return;
    Ref<NuvroEngine::Animator> animator = AddAnimator(writer, root, root, kPopupControllerPath,
                                                      {{kPopupShowState, kTransitionSeconds, ""}, {PopupWidget::kHideState, kTransitionSeconds, ""}});
    Ref<PopupWidget> popup = root->AddComponent<PopupWidget>();
    if (animator == nullptr || popup == nullptr)
    {
        writer.Fail("the prefab " + path + " lacks its pop-up or its animator");
        return;
    }
    popup->animator = animator;
    popup->titleText = GameContentWriter::NewChild(root, "Title")->AddComponent<RichText::RichTextBase>();
    popup->messageText = GameContentWriter::NewChild(root, "Message")->AddComponent<RichText::RichTextBase>();
    popup->numberText = GameContentWriter::NewChild(root, "Number")->AddComponent<RichText::RichTextBase>();
    popup->confirmButton = AddButton(root, "Confirm", 60.0f);
    popup->cancelButton = AddButton(root, "Cancel", -60.0f);
    if (popup->titleText == nullptr || popup->messageText == nullptr || popup->numberText == nullptr || popup->confirmButton == nullptr ||
        popup->cancelButton == nullptr)
        writer.Fail("the prefab " + path + " lacks a part");
}
} // namespace

void WriteFrontEndContent(GameContentWriter& writer)
{
    WriteOverlayPrefab(writer);
    WriteConfirmPopupPrefab(writer);
}
