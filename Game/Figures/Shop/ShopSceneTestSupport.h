#pragma once
// Test support: a blind-box shop scene built in code on the real player loop with the 3D
// physics kit: the shelves with their shelf root and the box, item box and accessory box
// prefabs (figure boxes with bodies, kept under an inactive holder so that only their
// copies wake), a default layout holder, the basket rig, the player data over an in-memory
// save store, the figure definitions and items of the test, the shop services, and the
// resources answered from a test table. Every static of the shop starts and ends empty.

#include <initializer_list>
#include <string>
#include <vector>

#include "Game/Core/Services/TestResourceTable.h"
#include "Game/Figures/PlayerData.h"
#include "Game/Figures/SaveSystem.h"
#include "Game/Figures/Shop/BlindBoxShelves.h"
#include "Game/Figures/Shop/FigureBox.h"
#include "Game/Figures/Shop/TestShopServices.h"
#include "Game/Figures/TestFigures.h"
#include "Game/Figures/TestPlayerDataSources.h"
#include "Game/Figures/TestSaveSystem.h"
#include "Game/Missions/TestMissionServices.h"
#include "Game/Toolkits/Tween/TweenHost.h"
#include "Platform/Foundation/FoundationTestSupport.h"
#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "PlatformBindings/Core/MathBindings.h"
#include "Runtime/Dynamics/Bindings/TestScriptPhysics.h"
#include "Runtime/Nova/ScriptableObjectCreation.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "ScriptApi/PhysicsModule/Rigidbody.h"

namespace Game::Figures::Shop
{
class ShopSceneTest : public WithScriptPhysics<ScriptLoopTest>
{
protected:
    using GameObjectRef = ScriptRuntime::Ref<NuvroEngine::GameObject>;

    void SetUp() override
    {
        WithScriptPhysics<ScriptLoopTest>::SetUp();
        RegisterScriptableObjectInternalCalls();
        RegisterRandomInternalCalls();
        RegisterQuaternionInternalCalls();
        NuvroEngine::Random::InitState(7);
        ResetShopStatics();
        Game::Core::TestResourceTable::Install();
        m_Fakes.Add<void(bool)>("NuvroEngine.Input::set_multiTouchEnabled(System.Boolean)", [](bool) {}).Static();

        m_Prefabs = Made("Prefabs");
        m_Prefabs->SetActive(false);
        m_BoxPrefab = BoxPrefab("Box", FigureBoxKind::Figure);
        m_ItemBoxPrefab = BoxPrefab("Item Box", FigureBoxKind::Item);
        m_AccessoryBoxPrefab = BoxPrefab("Accessory Box", FigureBoxKind::Accessory);

        m_Shelves = Made("Shelves")->AddComponent<BlindBoxShelves>();
        m_Shelves->shelfRoot = Made("Shelf Root");
        m_Shelves->boxPrefab = m_BoxPrefab;
        m_Shelves->itemBoxPrefab = m_ItemBoxPrefab;
        m_Shelves->accessoryBoxPrefab = m_AccessoryBoxPrefab;
        m_Shelves->defaultLayout = LayoutHolder("Default Layout");
        m_Shop = m_Figures.Asset<ShopEntry>();
        BlindBoxShelves::Context()->CurrentShop = m_Shop;
    }
    void TearDown() override
    {
        for (auto it = m_Made.rbegin(); it != m_Made.rend(); ++it)
            if (NuvroEngine::Object::op_Implicit(it->Get()))
                NuvroEngine::Object::DestroyImmediate(it->Get());
        m_Made.clear();
        m_Shelves = nullptr;
        m_Shop = nullptr;
        m_BoxPrefab = m_ItemBoxPrefab = m_AccessoryBoxPrefab = m_Prefabs = nullptr;
        ResetShopStatics();
        Game::Core::TestResourceTable::Clear();
        m_Figures.Clear();
        WithScriptPhysics<ScriptLoopTest>::TearDown();
    }
    static void ResetShopStatics()
    {
        BlindBoxShelves::ResetStatics();
        ShopBasketRig::ResetStatics();
        Game::Figures::PlayerData::ResetStatics();
        Game::Figures::SaveSystem::ResetStatics();
        Tweening::TweenHost::Reset();
    }

    GameObjectRef Made(const std::string& name, GameObjectRef parent = nullptr)
    {
        GameObjectRef made = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New(name));
        if (parent != nullptr)
            made->transform()->SetParent(parent->transform(), false);
        m_Made.push_back(made);
        return made;
    }
    GameObjectRef BoxPrefab(const std::string& name, FigureBoxKind kind)
    {
        GameObjectRef prefab = Made(name, m_Prefabs);
        prefab->AddComponent<NuvroEngine::Rigidbody>();
        prefab->AddComponent<NuvroEngine::BoxCollider>();
        ScriptRuntime::Ref<FigureBox> box = prefab->AddComponent<FigureBox>();
        box->kind = kind;
        return prefab;
    }
    ScriptRuntime::Ref<ShelfLayoutHolder> LayoutHolder(const std::string& name)
    {
        GameObjectRef holder = Made(name);
        holder->SetActive(false);
        return holder->AddComponent<ShelfLayoutHolder>();
    }

    // Box records: a figure box, a blind box with candidates, an item and an accessory box.
    static ScriptRuntime::Ref<BoxEntry> FigureEntry(int32_t figureId, int32_t level = 1)
    {
        ScriptRuntime::Ref<BoxEntry> entry = ScriptRuntime::New<BoxEntry>();
        entry->figureId = figureId;
        entry->level = level;
        return entry;
    }
    static ScriptRuntime::Ref<BoxEntry> BlindEntry(int32_t figureId, std::initializer_list<std::pair<int32_t, int32_t>> candidates)
    {
        ScriptRuntime::Ref<BoxEntry> entry = FigureEntry(figureId);
        entry->randomContents = true;
        for (const auto& [figure, level] : candidates)
            entry->candidates->Add(ScriptRuntime::New<BoxCandidate>(figure, level));
        return entry;
    }
    static ScriptRuntime::Ref<BoxEntry> ItemEntry(int32_t itemId)
    {
        ScriptRuntime::Ref<BoxEntry> entry = ScriptRuntime::New<BoxEntry>();
        entry->kind = static_cast<int32_t>(FigureBoxKind::Item);
        entry->itemId = itemId;
        return entry;
    }
    static ScriptRuntime::Ref<BoxEntry> AccessoryEntry(int32_t accessoryId)
    {
        ScriptRuntime::Ref<BoxEntry> entry = ScriptRuntime::New<BoxEntry>();
        entry->kind = static_cast<int32_t>(FigureBoxKind::Accessory);
        entry->accessoryId = accessoryId;
        return entry;
    }
    using Stack = std::vector<ScriptRuntime::Ref<BoxEntry>>;
    using Column = std::vector<Stack>;
    // A stock of the name, one row per column of stacks; rows of unitRows stand in units.
    ScriptRuntime::Ref<ShelfStock> Stock(const std::string& name, const std::vector<Column>& columns, std::vector<int32_t> unitRows = {})
    {
        ScriptRuntime::Ref<ShelfStock> stock = m_Figures.Asset<ShelfStock>();
        stock->set_name(System::String::New(name));
        for (size_t i = 0; i < columns.size(); ++i)
        {
            ScriptRuntime::Ref<ShelfRow> row = ScriptRuntime::New<ShelfRow>();
            for (int32_t unitRow : unitRows)
                row->unitChildSlots = row->unitChildSlots || unitRow == static_cast<int32_t>(i);
            for (const Stack& boxes : columns[i])
            {
                ScriptRuntime::Ref<ShelfSlot> slot = ScriptRuntime::New<ShelfSlot>();
                for (const ScriptRuntime::Ref<BoxEntry>& entry : boxes)
                    slot->boxes->Add(entry);
                row->slots->Add(slot);
            }
            stock->rows->Add(row);
        }
        BlindBoxShelves::Context()->ShelfStock = stock;
        return stock;
    }
    ScriptRuntime::Ref<FigureBox> ShelfBox(int32_t index) { return (*m_Shelves->shelfBoxComponents.Get())[index]; }
    int32_t ShelfBoxCount() { return m_Shelves->shelfBoxComponents->Count(); }
    ScriptRuntime::Ref<Game::Figures::PlayerData> Player() { return Game::Figures::PlayerData::Instance(); }

    FoundationTestFolders m_Folders;
    Game::Figures::TestSaveSystem m_Store;
    Game::Figures::TestPlayerDataSources m_Sources;
    Game::Missions::TestMissionServices m_Missions;
    TestShopServices m_Services;
    Game::Figures::TestFigures m_Figures;
    ScriptRuntime::FakeInternalCalls m_Fakes;
    std::vector<GameObjectRef> m_Made;
    GameObjectRef m_Prefabs;
    GameObjectRef m_BoxPrefab;
    GameObjectRef m_ItemBoxPrefab;
    GameObjectRef m_AccessoryBoxPrefab;
    ScriptRuntime::Ref<BlindBoxShelves> m_Shelves;
    ScriptRuntime::Ref<ShopEntry> m_Shop;
};
} // namespace Game::Figures::Shop
