/*
 * Gives accessory tests a small working world that SetUp builds and TearDown takes apart. Script
 * images and texts are queued first, then the base fixture starts, and after it come the fakes,
 * the sprites and the catalogue. Tests change the player data through OwnAndEquip and read results
 * back as plain vectors and strings. TearDown destroys the catalogue's items before the base
 * fixture ends and removes the fakes after it.
 */
#pragma once
// Test support for the accessory screens: an item catalogue of seven accessories (ids 1 to
// 7, icons "acc1" to "acc7", names and descriptions in the text table) and one held item of
// id 50 that is no accessory, the player data owning and equipping them, the animators and
// renderers faked, and the sounds recorded.

#include <memory>
#include <string>

#include "Game/Collection/CollectionTestSupport.h"
#include "Game/Collection/TestRendererSwitch.h"
#include "Game/Items/AccessoryItem.h"
#include "Game/Items/ItemCatalog.h"
#include "Game/Items/TraitItem.h"
#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "PlatformBindings/Core/MathBindings.h"
#include "Runtime/Animation/Animator/AnimatorTestClasses.h"
#include "ScriptApi/AnimationModule/TestAnimatorCalls.h"
#include "ScriptApi/RichText/RecordingRichText.h"

namespace Game::Collection
{
class AccessoryScreenTest : public CollectionWidgetTest
{
protected:
    static constexpr int32_t kAccessories = 7;
    // Lies outside 1 to 7, so it cannot clash with an accessory. Looking it up finds an item, but
    // one of another class, which is a different case from an unknown id.
    static constexpr int32_t kHeldItemId = 50;

    // A fixture derived from this one that overrides it again has to call this version, or the
    // renderer and animator classes go unregistered.
    void RegisterMoreTestClasses() override
    {
        CollectionWidgetTest::RegisterMoreTestClasses();
        TestRendererSwitch::RegisterClasses();
        RegisterAnimatorTestClasses();
    }
    void SetUp() override
    {
        m_MoreImages.push_back("Nuvro.RichText.dll");
        m_MoreImages.push_back("NuvroEngine.AnimationModule.dll");
        m_MoreImages.push_back("Game.Items.dll");
        m_MoreImages.push_back("Game.Core.dll");
        // Texts are added ahead of the base SetUp, together with the images above, so that they
        // are in place when it runs.
        for (int32_t id = 1; id <= kAccessories; ++id)
        {
            AddText("acc_name_" + std::to_string(id), "Accessory " + std::to_string(id));
            AddText("acc_text_" + std::to_string(id), "Does " + std::to_string(id));
        }
        CollectionWidgetTest::SetUp();
        RegisterQuaternionInternalCalls();
        m_Renderers = std::make_unique<TestRendererSwitch>();
        m_Animators = std::make_unique<NuvroEngine::TestAnimatorCalls>();
        // The lambda keeps a pointer to the fixture for its counter, so the fakes must go before
        // the fixture does; TearDown resets them.
        m_Fakes = std::make_unique<ScriptRuntime::FakeInternalCalls>();
        // The animators' updates by a given time, counted.
        m_Fakes->Add<void(ScriptRuntime::Object*, float)>("NuvroEngine.Animator::Update(System.Single)", [this](ScriptRuntime::Object*, float) { ++m_AnimatorUpdates; });
        // Answers 12 for any name, so a test sees the same layer whatever the grid's layer name
        // is. The call is static: its one argument is the name, not an instance.
        m_Fakes->Add<int32_t(ScriptRuntime::Object*)>("NuvroEngine.LayerMask::NameToLayer(System.String)", [](ScriptRuntime::Object*) { return 12; }).Static();
        // The player is a member of this fixture, so TearDown has to clear the global pointer
        // before the member is gone.
        Game::Core::ISoundPlayer::SetInstance(&m_Sounds);
        for (int32_t id = 1; id <= kAccessories; ++id)
            m_Sprites.Add(Sprite2D::SpriteDefinition{"acc" + std::to_string(id), 0, {}, {10, 10}});
        m_ItemCatalog = Game::Core::TestResourceTable::Add<Game::Core::ItemCatalog>(Game::Core::AssetRegistry::kItemCatalogPath);
        m_ItemCatalog->Items = ScriptRuntime::New<Game::Core::ItemCatalog::ItemList>();
        // The number ties everything together: id 3 has the key acc_name_3, which reads "Accessory
        // 3", and the icon acc3, which is also the name of a sprite added above.
        for (int32_t id = 1; id <= kAccessories; ++id)
        {
            ScriptRuntime::Ref<Game::Core::AccessoryItem> accessory = NuvroEngine::ScriptableObject::CreateInstance<Game::Core::AccessoryItem>();
            accessory->Id = id;
            accessory->NameKey = System::String::New("acc_name_" + std::to_string(id));
            accessory->DescriptionKey = System::String::New("acc_text_" + std::to_string(id));
            accessory->m_IconSpriteName = System::String::New("acc" + std::to_string(id));
            m_ItemCatalog->Items->Add(accessory);
        }
        ScriptRuntime::Ref<Game::Items::TraitItem> held = NuvroEngine::ScriptableObject::CreateInstance<Game::Items::TraitItem>();
        held->Id = kHeldItemId;
        m_ItemCatalog->Items->Add(held);
        m_Data = Game::Figures::PlayerData::Instance();
    }
    void TearDown() override
    {
        // The catalogue is null if SetUp stopped early. Its items are separate engine objects, so
        // they are destroyed one by one while the list can still be reached.
        if (m_ItemCatalog != nullptr)
            for (const ScriptRuntime::Ref<Game::Items::ItemDefinition>& item : *m_ItemCatalog->Items.Get())
                NuvroEngine::Object::DestroyImmediate(item.Get());
        m_ItemCatalog = nullptr;
        m_Data = nullptr;
        CollectionWidgetTest::TearDown();
        Game::Core::ISoundPlayer::SetInstance(nullptr);
        // Released in the opposite order to their creation in SetUp.
        m_Fakes.reset();
        m_Animators.reset();
        m_Renderers.reset();
    }
    // Meant for ids 1 to 7; the held item 50 is not of the class cast to.
    ScriptRuntime::Ref<Game::Core::AccessoryItem> Accessory(int32_t id) const
    {
        return NuvroEngine::CastTo<Game::Core::AccessoryItem>(m_ItemCatalog->GetItem(id).Get());
    }
    // Owns each id, then equips each of the equipped ones in order.
    void OwnAndEquip(std::initializer_list<int32_t> owned, std::initializer_list<int32_t> equipped)
    {
        for (int32_t id : owned)
            m_Data->AddLoadoutItem(id);
        for (int32_t id : equipped)
            m_Data->EquipItem(id);
    }
    // Keeps the order of the player data, so a test can check the order of equipping and not just
    // the set of ids.
    std::vector<int32_t> Equipped() const
    {
        std::vector<int32_t> ids;
        for (int32_t id : *m_Data->get_EquippedItemIds().Get())
            ids.push_back(id);
        return ids;
    }
    // One entry for each request in the order received, so a sound played twice appears twice.
    std::vector<std::string> SoundNames() const
    {
        std::vector<std::string> names;
        for (const Game::Core::SoundPlayRequest& request : m_Sounds.m_Requests)
            names.push_back(request.name);
        return names;
    }
    ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> Sprite(const char* name)
    {
        ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> sprite = MakeObject(name)->AddComponent<Sprite2DToolkit::SpriteComponent>();
        // Ties the component to the shared sprites, starting at entry 0, which gives a later
        // SetSprite by name a collection to search.
        sprite->Sprite().SetSprite(&m_Sprites, 0);
        return sprite;
    }
    static std::string SpriteName(const ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent>& sprite)
    {
        const Sprite2D::SpriteDefinition* definition = sprite->Sprite().CurrentDefinition();
        // An empty name stands for a sprite without a current definition, so a test can compare it
        // without a null check.
        return definition != nullptr ? definition->name : std::string();
    }
    ScriptRuntime::Ref<RichText::RecordingRichText> Text(const char* name) { return MakeObject(name)->AddComponent<RichText::RecordingRichText>(); }
    static std::string TextOf(const ScriptRuntime::Ref<RichText::RichTextBase>& label)
    {
        // The cast is unchecked: the label must be one made by Text, or another recording label.
        return static_cast<RichText::RecordingRichText*>(label.Get())->Recorded().text;
    }

    std::unique_ptr<TestRendererSwitch> m_Renderers;
    std::unique_ptr<NuvroEngine::TestAnimatorCalls> m_Animators;
    std::unique_ptr<ScriptRuntime::FakeInternalCalls> m_Fakes;
    ScriptRuntime::Ref<Game::Core::ItemCatalog> m_ItemCatalog;
    ScriptRuntime::Ref<Game::Figures::PlayerData> m_Data;
    // Raised by the faked Animator::Update, so a test can tell that an animator was moved on by
    // hand.
    int m_AnimatorUpdates = 0;
};
} // namespace Game::Collection
