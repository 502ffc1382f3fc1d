#pragma once
// Test support for the figure widgets: the script loop with scriptable objects, a
// resource table holding the game settings, a text table in memory (a missing key reads
// "#key#"), a recording sound player, the figure builder, and the tween manager emptied
// before and after each test and stepped by hand.

#include <string>
#include <vector>

#include "Game/Core/Localization/TestLocalizationHost.h"
#include "Game/App/AssetRegistry.h"
#include "Game/Core/Services/ObjectPool.h"
#include "Game/Core/Services/RecordingSoundPlayer.h"
#include "Game/Core/Services/TestResourceTable.h"
#include "Game/Figures/PlayerData.h"
#include "Game/Figures/TestFigures.h"
#include "Game/Toolkits/Tween/TweenHost.h"
#include "Platform/Sprite2D/SpriteCollection.h"
#include "Runtime/Nova/ScriptableObjectCreation.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace Game::Collection
{
class CollectionWidgetTest : public ScriptLoopTest
{
protected:
    void SetUp() override
    {
        ScriptLoopTest::SetUp();
        RegisterScriptableObjectInternalCalls();
        Tweening::TweenHost::Reset();
        Game::Core::AssetRegistry::ResetStatics();
        Game::Core::TestResourceTable::Install();
        m_Settings = Game::Core::TestResourceTable::Add<Game::Core::GameSettings>(Game::Core::AssetRegistry::kGameSettingsPath);
        m_Catalog = Game::Core::TestResourceTable::Add<Game::Abilities::AbilityCatalog>(Game::Core::AssetRegistry::kAbilityCatalogPath);
        if (m_Catalog->m_Abilities.Get() == nullptr)
            m_Catalog->m_Abilities = ScriptRuntime::New<Game::Abilities::AbilityCatalog::DefinitionList>();
        Game::Core::ObjectPool::ResetStatics();
        m_Texts.AddTable("EN", "Common", m_TextTable + "</texts>");
        m_Texts.Install();
    }
    void TearDown() override
    {
        DestroyCreatedGameObjects();
        for (ScriptRuntime::Ref<NuvroEngine::GameObject>& object : m_Objects)
            if (object != nullptr)
                NuvroEngine::Object::DestroyImmediate(object.Get());
        m_Objects.clear();
        Tweening::TweenHost::Reset();
        Game::Figures::PlayerData::ResetStatics();
        m_Figures.Clear();
        m_Settings = nullptr;
        m_Catalog = nullptr;
        if (Game::Core::ObjectPool::Instance() != nullptr)
            NuvroEngine::Object::DestroyImmediate(Game::Core::ObjectPool::Instance()->gameObject().Get());
        Game::Core::ObjectPool::ResetStatics();
        Game::Core::TestResourceTable::Clear();
        Game::Core::AssetRegistry::ResetStatics();
        Game::Core::LocalizationService::SetHost(nullptr);
        ScriptLoopTest::TearDown();
    }
    // Adds a text to the table before SetUp installs it.
    void AddText(const std::string& key, const std::string& text) { m_TextTable += "<entry key='" + key + "'>" + text + "</entry>"; }
    static void StepTweens(float seconds) { Tweening::TweenHost::Manager().Update(seconds, seconds); }
    template<typename T>
    T& AddWidget(const char* name)
    {
        return ScriptOf<T>(AddScript<T>(name));
    }
    // A widget on a new inactive game object, so that its parts can be set before its
    // Awake; Activate() wakes it.
    template<typename T>
    T& AddInactiveWidget(const char* name)
    {
        GameObject* gameObject = MakeGameObject(name);
        NovaBehaviour* behaviour = NewObject<NovaBehaviour>();
        behaviour->GetManagedReference().SetScriptByClass(*behaviour, ScriptRuntime::ClassOf<T>(), nullptr);
        gameObject->AppendComponent(behaviour);
        m_LastWidgetObject = gameObject;
        return ScriptOf<T>(behaviour);
    }
    void Activate() { m_LastWidgetObject->Activate(); }
    // An ability of the catalog.
    ScriptRuntime::Ref<Game::Abilities::AbilityDefinition> CatalogAbility(int32_t id, int32_t iconSpriteId = 0)
    {
        ScriptRuntime::Ref<Game::Abilities::AbilityDefinition> ability = m_Figures.Ability(id, iconSpriteId);
        m_Catalog->m_Abilities->Add(ability);
        return ability;
    }
    // A pool of the game object's copies under the name the object has, which is the last
    // part of the resource paths it is spawned by.
    void AddPoolTemplate(const ScriptRuntime::Ref<NuvroEngine::GameObject>& prefab) { Game::Core::ObjectPool::Instance()->CreatePool(prefab, 0); }
    // A script game object, active, destroyed after the test.
    ScriptRuntime::Ref<NuvroEngine::GameObject> MakeObject(const char* name)
    {
        ScriptRuntime::Ref<NuvroEngine::GameObject> object = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New(name));
        m_Objects.push_back(object);
        return object;
    }

    // Sprites "sprite0" to "sprite7" (ids 0 to 7) and the named ones, from id 8 on.
    static Sprite2D::SpriteCollection MakeSprites()
    {
        Sprite2D::SpriteCollection sprites("widgets", {"atlas"});
        for (int i = 0; i < 8; ++i)
            sprites.Add(Sprite2D::SpriteDefinition{"sprite" + std::to_string(i), 0, {}, {10, 10}});
        for (const char* name : {"bolt_gold", "frame_empty", "frame_timed", "frame_timed_on", "frame_timed_off", "frame_charged", "frame_staged", "frame_charged_on",
                                 "frame_staged_on", "frame_empty_on", "type_0", "type_1", "type_2", "type_3", "type_4", "type_5"})
            sprites.Add(Sprite2D::SpriteDefinition{name, 0, {}, {10, 10}});
        return sprites;
    }

    Sprite2D::SpriteCollection m_Sprites = MakeSprites();
    Game::Figures::TestFigures m_Figures;
    Game::Core::TestLocalizationHost m_Texts;
    Game::Core::RecordingSoundPlayer m_Sounds;
    ScriptRuntime::Ref<Game::Core::GameSettings> m_Settings;
    ScriptRuntime::Ref<Game::Abilities::AbilityCatalog> m_Catalog;
    std::string m_TextTable = "<texts>";
    std::vector<ScriptRuntime::Ref<NuvroEngine::GameObject>> m_Objects;
    GameObject* m_LastWidgetObject = nullptr;
};
} // namespace Game::Collection
