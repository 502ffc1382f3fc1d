#pragma once
// Test support: the social pop-ups' windows on the real player loop, whose animators are
// the engine's animator components (their script calls answered by the test animator
// calls), so that code scaling a view an animator stands on reaches the view's own
// transform.

#include "Game/FrontEnd/Popups/PopupTestSupport.h"
#include "Runtime/Animation/Animator/AnimatorTestClasses.h"

class SocialWindowTest : public FrontEndWindowTest
{
protected:
    void RegisterMoreTestClasses() override
    {
        FrontEndWindowTest::RegisterMoreTestClasses();
        RegisterAnimatorTestClasses();
    }
    void SetUp() override
    {
        m_MoreImages.push_back("Game.Online.dll");
        m_MoreImages.push_back("NuvroEngine.AnimationModule.dll");
        FrontEndWindowTest::SetUp();
    }
    // The engine's animator added to the object.
    ScriptRuntime::Ref<NuvroEngine::Animator> AnimatorComponentOn(GameObject* gameObject)
    {
        return GameObjectRefOf(gameObject)->AddComponent<NuvroEngine::Animator>();
    }
};
