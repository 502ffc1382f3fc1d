#pragma once
// Test support: a script loop for the map's story objects, with the story library's image;
// the statics they read reset around each test; fake collider and resource calls, the
// collider switches recorded and the resources a test provides by path; the animator
// calls; and the objects a test makes destroyed at its end, last made first.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Game/Core/Services/TypeKeyedRegistry.h"
#include "Game/Figures/TestSaveSystem.h"
#include "Game/Map/GameContext.h"
#include "Game/Map/MapAvatar.h"
#include "Game/Story/Map/TimedEventCountdown.h"
#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "ScriptApi/AnimationModule/TestAnimatorCalls.h"
#include "ScriptApi/CoreModule/FakeEngineObjects.h"
#include "ScriptApi/RichText/RecordingRichText.h"

class MapStoryObjectFixture : public ScriptLoopTest
{
protected:
    template<typename T>
    using Ref = ScriptRuntime::Ref<T>;

    void SetUp() override
    {
        m_MoreImages.push_back("Game.Story.dll");
        ScriptLoopTest::SetUp();
        ResetStatics();
        m_Fakes = std::make_unique<ScriptRuntime::FakeInternalCalls>();
        m_Fakes->Add<void(ScriptRuntime::Object*, bool)>("NuvroEngine.Collider::set_enabled(System.Boolean)",
                                                          [this](ScriptRuntime::Object*, bool enabled) { m_ColliderCalls.push_back(enabled); });
        m_Fakes->Add<ScriptRuntime::Object*(ScriptRuntime::Object*, ScriptRuntime::Object*)>(
                   "NuvroEngine.Resources::Load",
                   [this](ScriptRuntime::Object* path, ScriptRuntime::Object*) -> ScriptRuntime::Object* {
                       auto found = m_Resources.find(static_cast<System::String*>(path)->ToUtf8());
                       return found != m_Resources.end() ? found->second.Get() : nullptr;
                   })
            .Static();
        m_Animators = std::make_unique<NuvroEngine::TestAnimatorCalls>();
    }
    void TearDown() override
    {
        for (auto it = m_Made.rbegin(); it != m_Made.rend(); ++it)
            if (NuvroEngine::Object::op_Implicit(it->Get()))
                NuvroEngine::Object::DestroyImmediate(it->Get());
        m_Made.clear();
        m_Kept.clear();
        m_Resources.clear();
        ResetStatics();
        m_Animators.reset();
        m_Fakes.reset();
        ScriptLoopTest::TearDown();
    }
    static void ResetStatics()
    {
        Game::Figures::PlayerData::ResetStatics();
        Game::Map::GameEvents::ResetStatics();
        Game::Map::GameContext::ResetStatics();
        Game::Map::MapAvatar::ResetStatics();
        Game::Core::TypeKeyedRegistry::ResetStatics();
    }
    // A listener's handler for the messages of one kind on the hub.
    template<typename Message, typename Listener>
    static void Hear(const Ref<Listener>& listener, void (Listener::*handler)(Ref<Message>))
    {
        Game::Core::TypeKeyedRegistry::Instance()->TryGet<Message>(Game::Core::GameAction<Message>(listener.Get(), handler));
    }
    Ref<NuvroEngine::GameObject> Make(const std::string& name, bool active = true)
    {
        Ref<NuvroEngine::GameObject> made = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New(name));
        made->SetActive(active);
        m_Made.push_back(made);
        return made;
    }

    // The prefab a timed event's highlight is made from: a hidden object whose child holds
    // the recording text of its countdown.
    void ProvideTimedEventHighlight()
    {
        Ref<NuvroEngine::GameObject> highlight = Make("highlight", false);
        Ref<NuvroEngine::GameObject> text = Make("highlightText");
        text->transform()->SetParent(highlight->transform(), false);
        text->AddComponent<RichText::RecordingRichText>();
        m_Resources[Game::Story::kHighlightPath] = highlight;
    }

    Game::Figures::TestSaveSystem m_Saves;
    std::unique_ptr<ScriptRuntime::FakeInternalCalls> m_Fakes;
    std::unique_ptr<NuvroEngine::TestAnimatorCalls> m_Animators;
    std::vector<bool> m_ColliderCalls;
    std::vector<Ref<NuvroEngine::GameObject>> m_Made;
    std::vector<Ref<ScriptRuntime::Object>> m_Kept;
    // What the resources hold, by path.
    std::map<std::string, Ref<NuvroEngine::Object>> m_Resources;
};
