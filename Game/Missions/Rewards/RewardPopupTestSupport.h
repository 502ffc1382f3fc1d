#pragma once
// Test support: the reward pop-up's prefab built in code, inactive as the object pool keeps
// it, its parts below it and its card's animator on an object of the test's own (the
// engine's animator calls are the test's fakes); the prefab is given to the scene's pool
// under its resource name. Card() names the card on screen, Continue() presses continue
// and lets the close state run to its end.

#include <functional>
#include <string>

#include "Game/Core/Services/ObjectPool.h"
#include "Game/Missions/Rewards/RewardPopup.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "ScriptApi/AnimationModule/TestAnimatorCalls.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace Game::Missions
{
class RewardPopupStage
{
public:
    // The card's animator goes on the given object, which the test made and destroys.
    explicit RewardPopupStage(GameObject* cardObject)
    {
        root = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("RewardPopup"));
        root->SetActive(false);
        popup = root->AddComponent<RewardPopup>();
        popup->animator = ScriptRuntime::Ref<NuvroEngine::Animator>(
            static_cast<NuvroEngine::Animator*>(ScriptRuntime::AllocateObject(ScriptRuntime::ClassOf<NuvroEngine::Animator>())));
        Scripting::ConnectScriptingWrapper(popup->animator.Get(), cardObject->QueryComponent<Transform>());
        popup->headerText = Part("header")->AddComponent<Sprite2DToolkit::TextMeshComponent>();
        popup->figureSprite = Part("figure")->AddComponent<Sprite2DToolkit::SpriteComponent>();
        popup->figureNameText = Part("name")->AddComponent<Sprite2DToolkit::TextMeshComponent>();
        popup->figureLevelText = Part("level")->AddComponent<Sprite2DToolkit::TextMeshComponent>();
        popup->continueButton = Part("continue")->AddComponent<Sprite2DToolkit::UIItemComponent>();
        popup->iconFrame = Part("frame");
        popup->cardRoot = Part("cardRoot");
        popup->cardAlt = Part("cardAlt");
        popup->variantPanel = Part("variant");
        popup->currencyGroup = Part("currency");
        popup->currencyText = Part("amount")->AddComponent<Sprite2DToolkit::TextMeshComponent>();
        Game::Core::ObjectPool::Instance()->m_Pools.push_back(Game::Core::ObjectPool::Pool{"RewardPopup", root, {root}});
    }
    ~RewardPopupStage()
    {
        popup = nullptr;
        NuvroEngine::Object::DestroyImmediate(root.Get());
    }
    RewardPopupStage(const RewardPopupStage&) = delete;
    RewardPopupStage& operator=(const RewardPopupStage&) = delete;

    // "currency <text>", "figure <name>", "variant" or "none".
    std::string Card() const
    {
        if (!root->activeSelf())
            return "none";
        if (popup->variantPanel->activeSelf())
            return "variant";
        if (!popup->animator->gameObject()->activeSelf())
            return "none";
        if (popup->currencyGroup->activeSelf())
            return "currency " + popup->currencyText->Text().Text();
        if (popup->cardRoot->activeSelf())
            return "figure " + popup->figureNameText->Text().Text();
        return "none";
    }
    void Continue(NuvroEngine::TestAnimatorCalls& animators, const std::function<void()>& frame)
    {
        animators.SetCurrent(popup->animator.Get(), RewardPopup::kCloseState, 0.5f);
        popup->continueButton->Item().SimulateClick();
        frame();
        frame();
        animators.SetCurrent(popup->animator.Get(), RewardPopup::kCloseState, 1.0f);
        frame();
        frame();
    }

    ScriptRuntime::Ref<NuvroEngine::GameObject> root;
    ScriptRuntime::Ref<RewardPopup> popup;

private:
    ScriptRuntime::Ref<NuvroEngine::GameObject> Part(const char* name)
    {
        ScriptRuntime::Ref<NuvroEngine::GameObject> made = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New(name));
        made->transform()->SetParent(root->transform(), false);
        return made;
    }
};
} // namespace Game::Missions
