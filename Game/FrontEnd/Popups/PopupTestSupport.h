#pragma once
// Test support: the front end's windows on the real player loop. Script behaviours are
// added to objects built in code; animators are script animators whose current state and
// normalized time the test sets (TestAnimatorCalls); a pop-up is built as its prefab is:
// the window inactive, with a confirm button (a toolkit UI item over a sprite child and a
// rich-text label), a cancel button, an optional extra button and three texts.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Game/Core/Localization/TestLocalizationHost.h"
#include "Game/FrontEnd/Popups/PopupWidget.h"
#include "Game/Toolkits/Sprite2D/Sprite2DHost.h"
#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "Game/Toolkits/Tween/TweenHost.h"
#include "PlatformBindings/Core/LayerBindings.h"
#include "PlatformBindings/Core/MathBindings.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "ScriptApi/AnimationModule/TestAnimatorCalls.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/RichText/RichTextBase.h"

class FrontEndWindowTest : public ScriptLoopTest
{
protected:
    static constexpr double kFrame = 1.0 / 60.0;
    static constexpr int kFrameBudget = 600;

    void SetUp() override
    {
        m_MoreImages.push_back("Game.Core.dll");
        m_MoreImages.push_back("Game.Toolkits.dll");
        m_MoreImages.push_back("Game.FrontEnd.dll");
        m_MoreImages.push_back("Nuvro.RichText.dll");
        ScriptLoopTest::SetUp();
        RegisterLayerInternalCalls();
        RegisterQuaternionInternalCalls();
        m_Animators = std::make_unique<NuvroEngine::TestAnimatorCalls>();
        // English texts: "Text of KEY" for each key the windows look up.
        m_Texts = std::make_unique<Game::Core::TestLocalizationHost>();
        std::string table = "<texts>";
        for (const char* key : m_TextKeys)
            table += std::string("<entry key='") + key + "'>Text of " + key + "</entry>";
        m_Texts->AddTable("EN", "Common", table + "</texts>");
        m_Texts->AddTable("EN", "Battle", "<texts></texts>");
        m_Texts->Install();
    }
    void TearDown() override
    {
        m_Kept.clear();
        DestroyCreatedGameObjects();
        Tweening::TweenHost::Reset();
        Sprite2DToolkit::Sprite2DHost::Reset();
        m_Animators.reset();
        m_Texts.reset();
        ScriptLoopTest::TearDown();
    }

    // A script animator bound to the object's transform.
    ScriptRuntime::Ref<NuvroEngine::Animator> AnimatorOn(GameObject* gameObject)
    {
        ScriptRuntime::Ref<NuvroEngine::Animator> animator(
            static_cast<NuvroEngine::Animator*>(ScriptRuntime::AllocateObject(ScriptRuntime::ClassOf<NuvroEngine::Animator>())));
        Scripting::ConnectScriptingWrapper(animator.Get(), TransformOf(gameObject));
        m_Kept.push_back(animator);
        return animator;
    }
    static ScriptRuntime::Ref<NuvroEngine::GameObject> GameObjectRefOf(GameObject* gameObject)
    {
        return ScriptRuntime::Ref<NuvroEngine::GameObject>(static_cast<NuvroEngine::GameObject*>(Scripting::GetScriptingWrapper(gameObject)));
    }
    // A button: a UI item with a sprite, under the parent, a sprite and a label below it.
    ScriptRuntime::Ref<Sprite2DToolkit::UIItemComponent> MakeButton(const char* name, Transform* parent)
    {
        GameObject* gameObject = MakeGameObject(name, parent);
        ScriptRuntime::Ref<Sprite2DToolkit::UIItemComponent> button = AddScriptOn<Sprite2DToolkit::UIItemComponent>(gameObject);
        AddScriptOn<Sprite2DToolkit::SpriteComponent>(gameObject);
        GameObject* icon = MakeGameObject("icon", TransformOf(gameObject));
        AddScriptOn<Sprite2DToolkit::SpriteComponent>(icon);
        GameObject* label = MakeGameObject("label", TransformOf(icon));
        AddScriptOn<RichText::RichTextBase>(label);
        label->Activate();
        icon->Activate();
        gameObject->Activate();
        return button;
    }
    // A pop-up as its prefab holds it, inactive, with or without the extra button.
    template<typename Popup = Game::FrontEnd::PopupWidget>
    ScriptRuntime::Ref<Popup> MakePopup(bool withExtraButton = false)
    {
        GameObject* root = MakeGameObject("Popup");
        ScriptRuntime::Ref<Popup> popup = AddScriptOn<Popup>(root);
        Transform* parent = TransformOf(root);
        popup->animator = AnimatorOn(root);
        popup->confirmButton = MakeButton("confirm", parent);
        popup->confirmButton->transform()->set_localPosition(NuvroEngine::Vector3{60.0f, -20.0f, -1.0f});
        popup->cancelButton = MakeButton("cancel", parent);
        if (withExtraButton)
            popup->extraButton = MakeButton("extra", parent);
        popup->titleText = AddSceneScript<RichText::RichTextBase>("title", true, parent);
        popup->messageText = AddSceneScript<RichText::RichTextBase>("message", true, parent);
        popup->numberText = AddSceneScript<RichText::RichTextBase>("number", true, parent);
        return popup;
    }
    // Frames until the condition holds; fails the test when the budget runs out.
    template<typename Condition>
    bool StepUntil(Condition condition, const char* what)
    {
        for (int frame = 0; frame < kFrameBudget; ++frame)
        {
            if (condition())
                return true;
            Frame();
        }
        ADD_FAILURE() << "no " << what << " within " << kFrameBudget << " frames";
        return false;
    }
    void Frame()
    {
        m_Loop.Frame(kFrame);
        Tweening::TweenHost::Step();
    }
    static std::string TextOf(const ScriptRuntime::Ref<RichText::RichTextBase>& text)
    {
        ScriptRuntime::Ref<System::String> value = text->text();
        return System::String::Utf8Of(value);
    }

    static std::string LocalText(const char* key) { return std::string("Text of ") + key; }

    std::unique_ptr<NuvroEngine::TestAnimatorCalls> m_Animators;
    std::unique_ptr<Game::Core::TestLocalizationHost> m_Texts;
    // The keys the English table holds; set before SetUp.
    std::vector<const char*> m_TextKeys;
    std::vector<ScriptRuntime::Ref<ScriptRuntime::Object>> m_Kept;
};
