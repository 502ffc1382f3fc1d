#pragma once
// Test support: a blind-box shop scene built in code on the real player loop with the 3D
// physics kit: the shelves with their shelf root and the box, item box and accessory box
// prefabs (figure boxes with bodies, kept under an inactive holder so that only their
// copies wake), a default layout holder, the basket rig and the shop screen (BuildCounter),
// a recording sound player, the shop's texts equal to their keys, tweens stepped by the
// loop, the player data over an in-memory save store, the figure definitions and items of the test, the shop services, and the
// resources answered from a test table. Every static of the shop starts and ends empty.

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "Game/Core/Localization/TestLocalizationHost.h"
#include "Game/Core/Services/RecordingSoundPlayer.h"
#include "Game/Core/Services/TestResourceTable.h"
#include "Game/Figures/FigureFactory.h"
#include "Game/Figures/FigureInstance.h"
#include "Game/Figures/PlayerData.h"
#include "Game/Figures/SaveSystem.h"
#include "Game/Figures/Shop/BlindBoxShelves.h"
#include "Game/Figures/Shop/FigureBox.h"
#include "Game/Figures/Shop/PurchaseReceipt.h"
#include "Game/Figures/Shop/ShopScreen.h"
#include "Game/Figures/Shop/TestShopServices.h"
#include "Game/Figures/TestFigures.h"
#include "Game/Figures/TestPlayerDataSources.h"
#include "Game/Figures/TestSaveSystem.h"
#include "Game/Missions/TestMissionServices.h"
#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "Game/Toolkits/Tween/TweenHost.h"
#include "Platform/Foundation/FoundationTestSupport.h"
#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "PlatformBindings/Core/MathBindings.h"
#include "Runtime/Dynamics/Bindings/JointBindings.h"
#include "Runtime/Dynamics/Bindings/TestScriptPhysics.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Nova/ScriptableObjectCreation.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "ScriptApi/CoreModule/Random.h"
#include "ScriptApi/PhysicsModule/Rigidbody.h"
#include "ScriptApi/RichText/RecordingRichText.h"

namespace Game::Figures::Shop
{
class ShopSceneTest : public WithScriptPhysics<ScriptLoopTest>
{
protected:
    using GameObjectRef = ScriptRuntime::Ref<NuvroEngine::GameObject>;

    void SetUp() override
    {
        m_MoreImages.push_back("Game.Toolkits.dll");
        m_MoreImages.push_back("Game.Shop.dll");
        WithScriptPhysics<ScriptLoopTest>::SetUp();
        RegisterScriptableObjectInternalCalls();
        RegisterRandomInternalCalls();
        RegisterQuaternionInternalCalls();
        RegisterJointInternalCalls();
        // The table of components allowed more than once is read again now that the hinge
        // class is registered.
        CleanupComponentRequirements();
        NuvroEngine::Random::InitState(7);
        ResetShopStatics();
        Game::Core::TestResourceTable::Install();
        m_Fakes.Add<void(bool)>("NuvroEngine.Input::set_multiTouchEnabled(System.Boolean)", [](bool) {}).Static();
        std::string texts = "<texts>";
        for (const char* key : {BlindBoxShelves::kNotEnoughCoinsKey, BlindBoxShelves::kNotEnoughTicketsKey, BlindBoxShelves::kBasketFullKey,
                                PurchaseReceipt::kLevelCaptionKey})
            texts += std::string("<entry key='") + key + "'>" + key + "</entry>";
        texts += std::string("<entry key='") + BlindBoxShelves::kDiscountTextKey + "'>Discount {0}%</entry>";
        m_Texts.AddTable("EN", "Common", texts + "</texts>");
        m_Texts.AddTable("EN", "Battle", "<texts/>");
        m_Texts.AddTable("EN", FigureBox::kFigureNameTable, "<texts/>");
        m_Texts.AddTable("EN", PurchaseReceipt::kItemNameTable, "<texts/>");
        m_Texts.Install();
        Tweening::TweenHost::EnsureDriver();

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
        m_Rig = nullptr;
        m_Screen = nullptr;
        m_BoxPrefab = m_ItemBoxPrefab = m_AccessoryBoxPrefab = m_Prefabs = nullptr;
        ResetShopStatics();
        Game::Core::TestResourceTable::Clear();
        m_Figures.Clear();
        WithScriptPhysics<ScriptLoopTest>::TearDown();
        CleanupComponentRequirements();
    }
    static void ResetShopStatics()
    {
        BlindBoxShelves::ResetStatics();
        ShopBasketRig::ResetStatics();
        ShopScreen::ResetStatics();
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

    // The basket rig (five slot anchors 1 apart from x 10, the drop point at (0, 1, -2),
    // the raised pose 0.5 up, the hand, the rest pose and the hidden overlay) and the shop
    // screen with its labels, checkout button and information panel.
    void BuildCounter()
    {
        m_Rig = Made("Rig")->AddComponent<ShopBasketRig>();
        m_Rig->basket = Made("Basket");
        m_Rig->basketContents = Made("Basket Contents");
        m_Rig->slotAnchors = ScriptRuntime::New<System::Collections::Generic::List<ScriptRuntime::Ref<NuvroEngine::Transform>>>();
        for (int32_t i = 0; i < BlindBoxShelves::kBasketSize; ++i)
        {
            ScriptRuntime::Ref<NuvroEngine::Transform> anchor = Made("Anchor " + std::to_string(i))->transform();
            anchor->set_position({10.0f + static_cast<float>(i), -2.0f, 0.0f});
            m_Rig->slotAnchors->Add(anchor);
        }
        m_Rig->dropPoint = Made("Drop Point")->transform();
        m_Rig->dropPoint->set_position({0.0f, 1.0f, -2.0f});
        m_Rig->raisedPose = Made("Raised Pose")->transform();
        m_Rig->raisedPose->set_localPosition({0.0f, 0.5f, 0.0f});
        m_Rig->holdParent = Made("Hold Parent")->transform();
        m_Rig->restPose = Made("Rest Pose")->transform();
        m_Rig->dimOverlay = Made("Dim Overlay");
        m_Rig->dimOverlay->AddComponent<Sprite2DToolkit::SpriteComponent>();
        m_Rig->dimOverlay->SetActive(false);

        m_Screen = Made("Shop Screen")->AddComponent<ShopScreen>();
        m_Screen->balanceLabel = Made("Balance")->AddComponent<RichText::RecordingRichText>();
        m_Screen->priceText = Made("Price")->AddComponent<RichText::RecordingRichText>();
        m_Screen->messageText = Made("Message")->AddComponent<RichText::RecordingRichText>();
        m_Screen->checkoutButton = Made("Checkout Button");
        m_Screen->infoPanel = Made("Info Panel");
        m_Screen->infoPanel->SetActive(false);
        if (m_Shelves->layout.Get() == nullptr)
            m_Shelves->layout = m_Shelves->defaultLayout->layout;
    }
    // The counter's receipt (one row prefab for figures and items, its dim and close control), the pay area,
    // the two side controls and the new-figures badge, with 500 coins and a run tally of 40.
    void BuildReceipt()
    {
        GameObjectRef receiptObject = Made("Receipt");
        m_Screen->receiptPanel = receiptObject->AddComponent<PurchaseReceipt>();
        m_Screen->receiptPanel->rowAnchor = Made("Row Anchor", receiptObject)->transform();
        GameObjectRef row = Made("Row", m_Prefabs);
        ScriptRuntime::Ref<PurchaseReceiptRow> parts = row->AddComponent<PurchaseReceiptRow>();
        parts->figureSprite = Made("Figure Sprite", row)->AddComponent<Sprite2DToolkit::SpriteComponent>();
        parts->nameText = Made("Name", row)->AddComponent<RichText::RecordingRichText>();
        parts->subtitleText = Made("Subtitle", row)->AddComponent<RichText::RecordingRichText>();
        parts->itemDisplay = Made("Item Display", row);
        parts->itemSprite = Made("Item Sprite", row)->AddComponent<Sprite2DToolkit::SpriteComponent>();
        m_Screen->receiptPanel->rowPrefab = row;
        receiptObject->SetActive(false);
        m_Screen->receiptDim = Made("Receipt Dim")->AddComponent<Sprite2DToolkit::SpriteComponent>();
        m_Screen->receiptDim->gameObject()->SetActive(false);
        m_Screen->receiptCloseControl = Made("Close Receipt");
        m_Screen->payArea = Made("Pay Area");
        m_Screen->sideControlA = Made("Side A");
        m_Screen->sideControlB = Made("Side B");
        m_Screen->newFiguresText = Made("Badge Count", Made("Badge"))->AddComponent<RichText::RecordingRichText>();
        Stock("Counter Stock", {});
        Player()->Coins = 500;
        Player()->RunTally = 40;
    }
    // An owned figure box in the basket at the price (a tenth of it in the run tally),
    // named "Owned " and the figure id.
    ScriptRuntime::Ref<FigureBox> OwnedInBasket(int32_t figureId, int32_t price)
    {
        ScriptRuntime::Ref<Game::Figures::FigureDefinition> definition = m_Figures.Definition(figureId);
        m_Sources.figures.push_back(definition);
        Player()->RegisterDiscovery(figureId);
        ScriptRuntime::Ref<FigureBox> box = LooseBox(FigureEntry(figureId), "Owned " + std::to_string(figureId));
        box->entry->coinPrice = price;
        box->entry->runTallyPrice = price / 10;
        box->definition = definition;
        box->displayFigure =
            ScriptRuntime::New<Game::Figures::FigureInstance>(Game::Figures::FigureFactory::CreateFigure(definition, -1, figureId, 1));
        box->inBasket = true;
        box->stackPosition = 1;
        m_Shelves->shelfBoxes->Add(box->gameObject());
        ++m_Shelves->basketCount;
        return box;
    }
    static constexpr float kNear = 1e-3f;
    static void ExpectAt(NuvroEngine::Vector3 expected, NuvroEngine::Vector3 actual, const std::string& what, float near = kNear)
    {
        EXPECT_NEAR(expected.x, actual.x, near) << what;
        EXPECT_NEAR(expected.y, actual.y, near) << what;
        EXPECT_NEAR(expected.z, actual.z, near) << what;
    }
    std::string Text(const ScriptRuntime::Ref<RichText::RichTextBase>& label) { return System::String::Utf8Of(label->text()); }
    // Runs frames of the length until the time has passed. Tests wait past the ends of
    // tweens, never to the instant they end.
    void Seconds(double seconds, double frame = 0.05)
    {
        for (double passed = 0.0; passed < seconds - 1e-9; passed += frame)
            m_Loop.Frame(frame);
    }
    // Frames of 0.02 s until a returning box is loose on its hook again (its position then
    // is where the return put it: gravity swings it from the next physics step on); false
    // when the budget of frames runs out.
    bool FramesUntilReturned(const ScriptRuntime::Ref<FigureBox>& box, int budget = 100)
    {
        for (int frame = 0; frame < budget && box->inTransit; ++frame)
            m_Loop.Frame(0.02);
        return !box->inTransit;
    }
    std::vector<std::string> SoundsPlayed() const
    {
        std::vector<std::string> names;
        for (const Game::Core::SoundPlayRequest& request : m_Sounds.m_Requests)
            names.push_back(request.name);
        return names;
    }
    // A figure box made from the box prefab, not on any shelf.
    ScriptRuntime::Ref<FigureBox> LooseBox(ScriptRuntime::Ref<BoxEntry> entry, const std::string& name = "Loose Box")
    {
        GameObjectRef object = NuvroEngine::Object::Instantiate(m_BoxPrefab);
        object->set_name(System::String::New(name));
        ScriptRuntime::Ref<FigureBox> box = object->GetComponent<FigureBox>();
        box->entry = entry;
        return box;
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
    Game::Core::TestLocalizationHost m_Texts;
    Game::Core::RecordingSoundPlayer m_Sounds;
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
    ScriptRuntime::Ref<ShopBasketRig> m_Rig;
    ScriptRuntime::Ref<ShopScreen> m_Screen;
};
} // namespace Game::Figures::Shop
