/*
 * Gives hub lessons a world the test controls: SetUp swaps mouse input, layer lookup, texts and
 * the figure catalog for fakes, and BuildHub, which a test calls when it needs the screen, wires
 * the hub and its panels before switching the root on. RunStep then starts a step's first part as
 * a coroutine on a shared runner object. From there the test drives the lesson with Click and Tap,
 * which also advance frames, and reads the result from the log of the recording pointer text. That
 * log and the tap switch are static, so they are reset between tests rather than with the fixture
 * object.
 */
#pragma once
// Test support: the loadout hub built in code over the map scene fixture, for the hub's
// lessons. Every target of the hub sits on the scaling camera's layer, so a position p
// converted to a pointer's camera lands at (5 p.x + 50, 5 p.y + 25). The hub pointer's and
// the map pointer's layers each have a camera of their own; the pointer comes from a pool
// of a template with a recording text and no animator (its shows and hides take a frame).
// The hub's panels are inactive until shown; the display panel pages eight entries on each
// of its two pages. Taps are the test's to give, the texts are "text <key>".

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "Game/Abilities/Arrangement/AbilityDragController.h"
#include "Game/Core/Localization/TestLocalizationHost.h"
#include "Game/Core/Ui/GameCamera.h"
#include "Game/Figures/FigureDefinition.h"
#include "Game/Figures/Hub/LoadoutHubScreen.h"
#include "Game/Figures/Hub/TestCollectionCard.h"
#include "Game/Figures/PlayerDataSources.h"
#include "Game/Story/Tutorial/TutorialButtonGate.h"
#include "Game/Story/Tutorial/TutorialHubProcedures.h"
#include "Game/Story/Tutorial/TutorialMapTestFixture.h"
#include "Game/Story/Tutorial/TutorialPointer.h"
#include "Game/Story/Tutorial/TutorialStep.h"
#include "Game/Story/Tutorial/TestPointerText.h"
#include "Game/Toolkits/Sprite2D/ToolkitPartComponents.h"
#include "Platform/Sprite2D/SpriteCollection.h"
#include "Runtime/Nova/ScriptableObjectCreation.h"

namespace TutorialOverlayTestFixture
{
using namespace Game::Collection;

// HubLayerOf hands these numbers out by name and SetUp makes one camera for each, so a pointer
// that looks its layer up finds a camera drawing it. The two must differ, or both pointers would
// share a camera.
inline constexpr int32_t kHubPointerLayer = 10;
inline constexpr int32_t kMapPointerLayer = 11;
// A global because the fake call is registered as a plain function pointer, which cannot reach the
// fixture. Tap is what switches it.
inline bool s_HubTapDown = false;
inline bool HubTapDown(int32_t)
{
    // The button number is ignored: while the switch is on, each mouse button reads as just
    // pressed.
    return s_HubTapDown;
}
inline int32_t HubLayerOf(ScriptRuntime::Object* name)
{
    // The call hands over a bare object; the signature it is registered under takes a
    // System.String, so the cast is unchecked.
    const std::string text = static_cast<System::String*>(name)->ToUtf8();
    if (text == TutorialHubProcedures::kHubPointerLayer)
        return kHubPointerLayer;
    if (text == kTutorialLayer)
        return kMapPointerLayer;
    // A name outside the four known ones gives -1, which is no layer, so a misspelt layer name
    // shows up as a lookup that failed instead of landing on layer 0.
    return text == TutorialOverlay::kLayerA ? kLayerA : text == TutorialOverlay::kLayerB ? kLayerB : -1;
}

// The catalog of the test: figure 0 and any other id asked for.
class HubTestSources : public Game::Figures::PlayerDataSources
{
public:
    // The first definition with the id wins, and an id not in the list gives null; clearing the
    // list is how a test plays a catalog without the gift.
    ScriptRuntime::Ref<Game::Figures::FigureDefinition> GetFigure(int32_t id) const override
    {
        for (const auto& definition : m_Definitions)
            if (definition->Id == id)
                return definition;
        return nullptr;
    }
    // Holds only what is pushed here. The definitions GiveFigure makes are not entered, so asking
    // the catalog for their ids gives null.
    std::vector<ScriptRuntime::Ref<Game::Figures::FigureDefinition>> m_Definitions;
};

class TutorialHubTest : public TutorialMapTest
{
protected:
    // The order counts. The extra images are listed before the base SetUp so that they are in
    // place when it runs, the fakes follow it, and the cameras, pools and catalog come last
    // because they are built on top of both.
    void SetUp() override
    {
        m_MoreImages.push_back("Game.Story.dll");
        m_MoreImages.push_back("Game.Collection.dll");
        m_MoreImages.push_back("Game.Core.dll");
        TutorialMapTest::SetUp();
        RegisterScriptableObjectInternalCalls();
        // Nothing is loaded from resources: every pooled object has its pool.
        m_Fakes->Add<bool(int32_t)>("NuvroEngine.Input::GetMouseButtonDown(System.Int32)", &HubTapDown);
        m_Fakes->Add<int32_t(ScriptRuntime::Object*)>("NuvroEngine.LayerMask::NameToLayer(System.String)", &HubLayerOf);
        // The switch outlives each fixture object, so every test starts it from off.
        s_HubTapDown = false;
        m_Texts.m_Settings.tables = {"Common", kTutorialSheet};
        m_Texts.AddTable("EN", "Common", "<texts/>");
        // Both key lists go into the one tutorial sheet, each key mapped to its own name: a key k
        // reads as "text k", so a test can tell which key was shown without any real wording. Keys
        // are pasted into the XML unescaped and must hold no quotes, ampersands or angle brackets.
        std::string entries;
        for (const char* key : kTutorialSheetKeys)
            entries += std::string("<entry key='") + key + "'>text " + key + "</entry>";
        for (const char* key : kHubSheetKeys)
            entries += std::string("<entry key='") + key + "'>text " + key + "</entry>";
        m_Texts.AddTable("EN", kTutorialSheet, "<texts>" + entries + "</texts>");
        m_Texts.Install();
        // Reset here as well as in TearDown, so that a hub or camera left registered by an earlier
        // test of another fixture is not taken for this one's.
        LoadoutHubScreen::ResetStatics();
        Game::Core::GameCamera::ResetStatics();

        MakeCamera("hubPointerCamera", kHubPointerLayer, 0.0f, 0);
        MakeCamera("mapPointerCamera", kMapPointerLayer, 0.0f, 0);
        GameObjectRef gameCamera = Made("gameCamera");
        // The object stays off while its components go on, so GameCamera wakes only at
        // SetActive(true), with its Camera already beside it. The culling mask of 0 draws no
        // layer, which keeps this camera from standing in for the camera of a hub or pointer
        // layer.
        gameCamera->SetActive(false);
        gameCamera->AddComponent<NuvroEngine::Camera>()->set_cullingMask(0);
        gameCamera->AddComponent<Game::Core::GameCamera>();
        gameCamera->SetActive(true);
        // The recording text is put on the label pool's prefab, so the copies made from it
        // afterwards carry one. Pools of other names are left alone.
        for (Game::Core::ObjectPool::Pool& pool : Game::Core::ObjectPool::Instance()->m_Pools)
            if (pool.name == TutorialOverlay::kLabelPoolName)
                pool.prefab->GetComponent<TutorialLabel>()->Text = pool.prefab->AddComponent<RichText::RecordingRichText>();
        // The pointer template gets its text component before the pool is created from it, so no
        // copy can be made without one.
        GameObjectRef pointer = Template<TutorialPointer>("TutorialPointer");
        pointer->GetComponent<TutorialPointer>()->Text = pointer->AddComponent<TestPointerText>();
        // The log is shared by all pointers and outlives the test; an old entry would otherwise
        // answer LastText and LastPointer before this test has shown anything.
        TestPointerText::Log().clear();
        Game::Core::ObjectPool::Instance()->CreatePool(pointer, 0);

        m_Sources.m_Definitions.push_back(Define(TutorialHubProcedures::kCatalogGiftId));
        // Only the address of m_Sources is installed, so the fixture has to stay alive while it is
        // in place; TearDown installs null before the fixture object goes.
        Game::Figures::PlayerDataSources::Install(&m_Sources);
        m_Hud->secondaryButton->AddComponent<Sprite2DToolkit::UIItemComponent>();
    }
    // Undoes SetUp while the base fixture is still up: the pool, the engine objects and the player
    // sources are all needed here, so the base TearDown runs last.
    void TearDown() override
    {
        Ref<Game::Core::ObjectPool> pool = Game::Core::ObjectPool::Instance();
        // Only copies that have been returned to the pool are listed as free, so a pointer still
        // on show is not destroyed by this loop.
        for (const GameObjectRef& copy : pool->FreeObjects("TutorialPointer"))
            NuvroEngine::Object::DestroyImmediate(copy.Get());
        // Steps are scriptable objects and belong to no scene, so nothing else destroys them; the
        // second argument permits destroying an object that counts as an asset.
        for (const auto& step : m_Steps)
            NuvroEngine::Object::DestroyImmediate(step.Get(), true);
        m_Steps.clear();
        TestPointerText::Log().clear();
        m_Hub = nullptr;
        m_Runner = nullptr;
        Game::Figures::PlayerDataSources::Install(nullptr);
        m_Sources.m_Definitions.clear();
        LoadoutHubScreen::ResetStatics();
        Game::Core::GameCamera::ResetStatics();
        TutorialMapTest::TearDown();
    }

    // Makes a definition with nothing but its id and does not enter it in the catalog. Each call
    // gives a new object, so two definitions of id 0 are equal by id and not by reference.
    static ScriptRuntime::Ref<Game::Figures::FigureDefinition> Define(int32_t id)
    {
        Ref<Game::Figures::FigureDefinition> definition = NuvroEngine::ScriptableObject::CreateInstance<Game::Figures::FigureDefinition>();
        definition->Id = id;
        return definition;
    }
    static Ref<Game::Figures::PlayerData> Player() { return Game::Figures::PlayerData::Instance(); }
    // A figure of the level (and the toggle flag) added to the player's figures.
    FigureRef GiveFigure(int32_t level, bool flagged = false, int32_t unlockedAbilities = 0)
    {
        // Both numbers come from the count of figures owned: with 2 owned the new one gets 3 and a
        // definition of id 52, well away from the catalog's 0. Removing a figure between two calls
        // would make the numbers repeat. The figure goes straight into the list, past the player
        // data's own way of adding one.
        FigureRef figure = ScriptRuntime::New<Game::Figures::FigureInstance>(Player()->Figures->Count() + 1, Define(50 + Player()->Figures->Count()));
        figure->Level = level;
        figure->Flagged = flagged;
        figure->UnlockedAbilityCount = unlockedAbilities;
        Player()->Figures->Add(figure);
        return figure;
    }

    // An object on the scaling camera's layer at the position.
    GameObjectRef HubObject(const char* name, Vector3 position = Vector3{0, 0, 0})
    {
        // By the conversion given at the top, an object at (6, 1, 0) is expected at 5 * 6 + 50 =
        // 80 and 5 * 1 + 25 = 30 on a pointer's camera.
        GameObjectRef made = Made(name, kScalingLayer);
        made->transform()->set_position(position);
        return made;
    }
    // A toolkit item on an object of its own with a sprite, and a gate for it when asked.
    Ref<Sprite2DToolkit::UIItemComponent> Item(const char* name, Vector3 position = Vector3{0, 0, 0}, bool gated = false)
    {
        // The sprite is added in every case, since callers fetch it from the item's object later;
        // the gate sits on the same object and controls the item beside it.
        GameObjectRef made = HubObject(name, position);
        made->AddComponent<Sprite2DToolkit::SpriteComponent>();
        Ref<Sprite2DToolkit::UIItemComponent> item = made->AddComponent<Sprite2DToolkit::UIItemComponent>();
        if (gated)
            made->AddComponent<TutorialButtonGate>()->Control = item;
        return item;
    }
    // Makes name0, name1 and so on, all at the origin and without gates: tell them apart by index
    // or name, not by position. A count of 0 gives an empty list, not null.
    Ref<ItemList> Items(const char* name, int count)
    {
        Ref<ItemList> items = ScriptRuntime::New<ItemList>();
        for (int i = 0; i < count; ++i)
            items->Add(Item((std::string(name) + std::to_string(i)).c_str()));
        return items;
    }
    // A behaviour with a child sprite.
    Ref<NuvroEngine::Behaviour> ShadedControl(const char* name)
    {
        // The control has a sprite of its own from Item; the child's is a second one. It must
        // remain the first child, because ChildColor reads child 0.
        Ref<Sprite2DToolkit::UIItemComponent> control = Item(name);
        GameObjectRef child = HubObject("childSprite");
        child->AddComponent<Sprite2DToolkit::SpriteComponent>();
        child->transform()->SetParent(control->transform());
        return control;
    }
    static Sprite2D::Color ChildColor(const Ref<NuvroEngine::Component>& control)
    {
        return control->transform()->GetChild(0)->gameObject()->GetComponent<Sprite2DToolkit::SpriteComponent>()->Sprite().GetColor();
    }
    // The card shares its object with the item it points to, so moving or switching off the object
    // affects both.
    Ref<CardWidget> Card(const char* name, Vector3 position)
    {
        Ref<Sprite2DToolkit::UIItemComponent> item = Item(name, position);
        Ref<CardWidget> card = item->gameObject()->AddComponent<CardWidget>();
        card->Item = item;
        return card;
    }
    // A figure grid of one row of cards a page, entry e at (e, 0) while its page is shown;
    // a card shows the figure it is given.
    static void ShowFigureOnCard(Ref<CollectionCard> card, FigureRef figure, bool) { card->SetFigure(figure); }
    Ref<DragSlotController> Slots(const char* name, int perPage)
    {
        GameObjectRef host = HubObject(name);
        // Off until everything below is set, so the controller first wakes with its row and column
        // counts, prefabs and callbacks in place. Activating it earlier would let it start on
        // empty fields.
        host->SetActive(false);
        host->AddComponent<Sprite2DToolkit::UIItemComponent>();
        Ref<DragSlotController> slots = host->AddComponent<DragSlotController>();
        // One row of perPage columns with a spacing of 1 is what puts entry 3 at x = 3, so a test
        // can work out a card's place from its index.
        slots->Rows = 1;
        slots->Columns = perPage;
        slots->CardSpacingX = 1.0f;
        slots->ContentRoot = HubObject("content")->transform();
        slots->ContentRoot->SetParent(host->transform(), false);
        slots->PageToggleGroup = HubObject("pageDots")->AddComponent<Sprite2DToolkit::ToggleGroupComponent>();
        GameObjectRef page = HubObject("page");
        // The page and the card below are templates to be copied. They are kept inactive so that
        // they do not act as a shown page or card themselves.
        page->SetActive(false);
        slots->PagePrefab = page->AddComponent<CardPage>();
        Ref<Sprite2DToolkit::UIItemComponent> card = Item("entry");
        card->gameObject()->SetActive(false);
        slots->CardPrefab = card->gameObject()->AddComponent<TestCollectionCard>();
        // Only the callback for a single figure is given; the one for stacks stays empty, so these
        // grids are for unstacked figures.
        slots->SetPopulateCallbacks(DragSlotController::PopulateCardCallback(&ShowFigureOnCard), DragSlotController::PopulateStackCardCallback());
        host->SetActive(true);
        return slots;
    }
    // The input switch of each card of the shown page.
    static std::vector<bool> EntryInputs(const Ref<DragSlotController>& slots, int page)
    {
        // The page must be one of the controller's active pages, as the index is not checked here.
        // Each card has a toolkit item because the card prefab in Slots is built on one.
        std::vector<bool> inputs;
        Ref<CardPage> shown = (*slots->ActivePages)[page];
        for (int32_t i = 0; i < shown->Cards->Count(); ++i)
            inputs.push_back((*shown->Cards)[i]->GetComponent<Sprite2DToolkit::UIItemComponent>()->enabled());
        return inputs;
    }
    static std::vector<bool> SlotSwitches(const Ref<DragSlotController>& slots)
    {
        // Expected lists in tests are compared by position, so they must keep this order: drag
        // out, scroll, page dots, tap.
        return {slots->AllowDragOut, slots->ScrollFollowsFinger, slots->PageDotsSelectable, slots->AllowTap};
    }
    // Because the object is inactive, a panel component added to it does not wake until the panel
    // is shown, which leaves BuildHub time to fill its fields.
    GameObjectRef Panel(const char* name)
    {
        GameObjectRef panel = HubObject(name);
        panel->SetActive(false);
        return panel;
    }

    // Call it after SetUp, whose fakes and cameras it relies on. References are filled in first
    // and the root is activated at the very end; a new field the hub reads on waking must be set
    // before that last line.
    void BuildHub()
    {
        GameObjectRef root = HubObject("loadoutHub");
        root->SetActive(false);
        m_Hub = root->AddComponent<LoadoutHubScreen>();
        m_Hub->HomeRoot = HubObject("home");
        // A fake engine object without a real controller; m_Animators answers questions about its
        // state, here Idle.
        m_Hub->ScreenAnimator = NuvroEngine::NewFakeEngineObject<NuvroEngine::Animator>();
        m_Animators.SetCurrent(m_Hub->ScreenAnimator.Get(), "Idle", 1.0f);
        // These four items carry a gate, so a lesson can block and release them one by one.
        // ControlC and HomeExtra have none; ControlC has a child sprite instead, whose colour
        // ChildColor reads.
        m_Hub->FigureAnchor = Item("figureAnchor", Vector3{2, 3, 0}, true);
        m_Hub->ControlA = Item("controlA", Vector3{}, true);
        m_Hub->ControlB = Item("controlB", Vector3{}, true);
        m_Hub->GateHolder = Item("gateHolder", Vector3{}, true);
        m_Hub->ControlC = ShadedControl("controlC");
        m_Hub->HomeExtra = Item("homeExtra");
        m_Hub->FigureRow = HubObject("figureRow")->AddComponent<FigureRow>();
        m_Hub->FigureRow->Items = Items("rowItem", 2);
        m_Hub->UiCamera = MakeCamera("uiCamera", kScalingLayer, 0.0f, 1);
        m_Hub->ModelAnchor = HubObject("model", Vector3{6, 1, 0})->transform();
        // The view camera sits on the same object as the rotate component. The host comes from
        // Made without the scaling layer, unlike the hub's targets.
        m_Hub->ModelCamera = Made("modelCameraHost")->AddComponent<TouchRotateCamera>();
        m_Hub->ModelCamera->ViewCamera = m_Hub->ModelCamera->gameObject()->AddComponent<NuvroEngine::Camera>();

        Ref<FigureDetailPanel> detail = Panel("detail")->AddComponent<FigureDetailPanel>();
        detail->FirstCard = Card("firstCard", Vector3{1, 1, 0});
        detail->ButtonA = Card("buttonA", Vector3{2, 2, 0});
        detail->ButtonB = Card("buttonB", Vector3{3, 2, 0});
        detail->Controls = ScriptRuntime::New<BehaviourList>();
        detail->ShadedControlA = ShadedControl("shadedA");
        detail->ShadedControlB = ShadedControl("shadedB");
        // The list holds the same two objects as the fields, so switching a control through the
        // list is seen through ShadedControlA and ShadedControlB too.
        detail->Controls->Add(detail->ShadedControlA);
        detail->Controls->Add(detail->ShadedControlB);
        detail->ShadedSprite = HubObject("shadedSprite")->AddComponent<Sprite2DToolkit::SpriteComponent>();
        detail->ShadedText = HubObject("shadedText")->AddComponent<RichText::RecordingRichText>();
        detail->Tabs = HubObject("tabs")->AddComponent<DetailTabs>();
        detail->Tabs->Items = Items("tab", 2);
        Ref<Game::Abilities::AbilityDragController> drag = HubObject("abilityDrag")->AddComponent<Game::Abilities::AbilityDragController>();
        // The three cards stand at x = 0, 1 and 2 with y = 4, so they land at 50, 55 and 60 across
        // and 45 up. They share one name; only index and position tell them apart.
        drag->CollectionCards = ScriptRuntime::NewArray<Ref<Game::Abilities::ArrangementAbilityCard>>(3);
        for (int i = 0; i < 3; ++i)
            (*drag->CollectionCards)[i] = HubObject("ability", Vector3{static_cast<float>(i), 4, 0})->AddComponent<Game::Abilities::ArrangementAbilityCard>();
        drag->SecondButton = Card("abilityReset", Vector3{5, 4, 0});
        drag->ThirdButtonItem = Item("abilityClose", Vector3{6, 4, 0});
        // This is the sprite Item already put on the close button, not a further one, so a colour
        // set through it shows on the button itself.
        drag->ThirdButtonSprite = drag->ThirdButtonItem->GetComponent<Sprite2DToolkit::SpriteComponent>();
        detail->AbilityDrag = drag;
        m_Hub->DetailPanel = detail;

        Ref<FigureDisplayPanel> display = Panel("display")->AddComponent<FigureDisplayPanel>();
        display->Slots = Slots("displaySlots", 8);
        display->ToggleButtons = Items("displayToggle", 2);
        display->Marker = Item("marker", Vector3{4, 4, 0});
        display->LabelAnchor = HubObject("labelAnchor", Vector3{3, 5, 0})->transform();
        display->SizedAnchor = HubObject("sized", Vector3{1, 2, 0})->AddComponent<Sprite2DToolkit::SlicedSpriteComponent>();
        // Width and TargetWidth are both 40, so the anchor starts at its target size; a test that
        // wants it still growing has to change one of them.
        display->SizedAnchor->Sprite().SetDimensions(Sprite2D::Vector2{40, 20});
        display->TargetWidth = 40;
        display->Control = Item("displayControl");
        display->ArrowControl = Item("arrowControl", Vector3{5, 5, 0});
        display->ConfirmControl = Item("confirmControl");
        m_Hub->DisplayPanel = display;

        Ref<FigureSlotPanel> figures = Panel("figures")->AddComponent<FigureSlotPanel>();
        figures->Slots = Slots("figureSlots", 8);
        figures->FirstToggles = Items("firstToggle", 2);
        figures->SecondToggles = Items("secondToggle", 2);
        m_Hub->FigurePanel = figures;

        Ref<HubExtraPanel> extra = Panel("extra")->AddComponent<HubExtraPanel>();
        extra->Board = HubObject("board")->AddComponent<SlotBoard>();
        // Two rows of two slots, with slot s of row r at (s, 10 + r): the first slot of the second
        // row is at (0, 11) and lands at (50, 80). The heights keep the board clear of the other
        // targets.
        extra->Board->Rows = ScriptRuntime::New<SlotBoard::RowList>();
        for (int r = 0; r < 2; ++r)
        {
            Ref<SlotRow> row = HubObject("row")->AddComponent<SlotRow>();
            row->Slots = ScriptRuntime::New<SlotRow::SlotList>();
            for (int s = 0; s < 2; ++s)
                row->Slots->Add(HubObject("slot", Vector3{static_cast<float>(s), static_cast<float>(10 + r), 0})->transform());
            extra->Board->Rows->Add(row);
        }
        extra->Board->CurrentIndex = 1;
        extra->FocusControl = Item("focus", Vector3{7, 7, 0});
        extra->ModelCamera = Made("extraCameraHost")->AddComponent<TouchRotateCamera>();
        extra->ModelCamera->ViewCamera = extra->ModelCamera->gameObject()->AddComponent<NuvroEngine::Camera>();
        extra->Control = Item("extraControl");
        m_Hub->ExtraPanel = extra;

        // The item panel's one page of one cell at (2, 2), the equip button at (6, 1), both
        // 20 by 10 from their lower left, and the shelf with one item.
        m_Hub->ItemPanel = HubObject("itemPanel")->AddComponent<ItemGrid>();
        m_Hub->ItemPanel->Pages = ScriptRuntime::New<ItemGrid::PageList>();
        Ref<ItemPage> page = HubObject("itemPage")->AddComponent<ItemPage>();
        page->Cells = ScriptRuntime::New<ItemPage::CellList>();
        Ref<ItemCell> cell = HubObject("itemCell", Vector3{2, 2, 0})->AddComponent<ItemCell>();
        // Without a sprite of known size the cell would have only a point as its place. With the
        // box it runs from (2, 2) to (22, 12), so its middle is (12, 7), which lands at (110, 60).
        cell->Sprite = Boxed(cell->gameObject()->AddComponent<Sprite2DToolkit::SpriteComponent>());
        page->Cells->Add(cell);
        m_Hub->ItemPanel->Pages->Add(page);
        m_Hub->EquipButton = Item("equip", Vector3{6, 1, 0});
        Boxed(m_Hub->EquipButton->gameObject()->GetComponent<Sprite2DToolkit::SpriteComponent>());
        m_Hub->ItemShelf = HubObject("itemShelf")->AddComponent<ItemShelf>();
        m_Hub->ItemShelf->Shelf = HubObject("shelfSprite")->AddComponent<Sprite2DToolkit::SpriteComponent>();
        m_Hub->ItemShelf->Items = Items("shelfItem", 1);
        // Wakes the hub now that all its parts are wired.
        root->SetActive(true);
    }

    Ref<Sprite2DToolkit::SpriteComponent> Boxed(Ref<Sprite2DToolkit::SpriteComponent> sprite)
    {
        // Made on first use and then shared. The sprites get a bare pointer to it, so the fixture
        // owns it and keeps it until after TearDown, when the hub's objects are done with.
        if (m_Boxes == nullptr)
        {
            m_Boxes = std::make_unique<Sprite2D::SpriteCollection>("HubBoxes", std::vector<std::string>{"boxes"}, 100.0f);
            // 2000 by 1000 pixels at 100 pixels to the unit gives the 20 by 10 box.
            m_Boxes->Add({"box", 0, {0, 0, 1, 1}, {2000, 1000}});
        }
        sprite->Sprite().SetSprite(m_Boxes.get(), "box");
        // With the anchor at the lower left, the object's position is the box's corner; a centre
        // is found by adding half the size.
        sprite->Sprite().SetAnchor(Sprite2D::Anchor::kLowerLeft);
        return sprite;
    }

    // The step's part, run on a behaviour of the scene.
    template<typename T, typename Setup>
    Ref<T> RunStep(Setup setup)
    {
        // The setup runs before the coroutine starts, because starting it runs the part at once up
        // to its first wait. Only part 0 is run: saving progress, later parts and completion are
        // the manager's work and do not happen here.
        Ref<T> step = NuvroEngine::ScriptableObject::CreateInstance<T>();
        setup(*step);
        m_Steps.push_back(step);
        // Any behaviour can host a coroutine; one runner is made on demand and serves all steps of
        // the test.
        if (m_Runner == nullptr)
            m_Runner = Made("runner")->AddComponent<Sprite2DToolkit::SpriteComponent>();
        m_Runner->StartCoroutine(step->RunPart(0));
        return step;
    }
    // A click of the item, as the toolkit gives one: none while its behaviour is off.
    void Click(const Ref<Sprite2DToolkit::UIItemComponent>& item)
    {
        // The frames pass even when the click is swallowed, so a test can check that a disabled
        // item leaves the lesson where it was.
        if (item->enabled())
            item->Item().SimulateClick();
        Frames(2);
    }
    void Tap()
    {
        // The press lasts exactly one frame and a frame without it follows, so a lesson that waits
        // for two taps in a row cannot take one tap for both.
        s_HubTapDown = true;
        m_Loop.Frame(0.02);
        s_HubTapDown = false;
        m_Loop.Frame(0.02);
    }
    template<typename T>
    Ref<T> RunStep()
    {
        return RunStep<T>([](T&) {});
    }
    // The texts the pointers were given, in order.
    static std::vector<std::string> PointerTexts()
    {
        // Covers every pointer that was given a text, also one that is hidden by now.
        std::vector<std::string> texts;
        for (const TestPointerText::Shown& shown : TestPointerText::Log())
            texts.push_back(shown.text);
        return texts;
    }
    static std::string LastText() { return TestPointerText::Log().empty() ? std::string("(none)") : TestPointerText::Log().back().text; }
    static Ref<TutorialPointer> LastPointer() { return TestPointerText::Log().empty() ? nullptr : TestPointerText::Log().back().pointer; }
    // The last show's switches and position as "mode flip keep-in-view @ (x, y, z)"; mode 0
    // leaves the vertical mode free.
    static std::string LastShow()
    {
        Ref<TutorialPointer> pointer = LastPointer();
        if (pointer == nullptr)
            return "(none)";
        // The values are read from the pointer at the time of the call, so ask before it is moved
        // or reused. A pointer fixed to vertical mode 1, flipped, without the flag and standing at
        // (2, 3, 0) reads "1 flip - @ (2, 3, 0)".
        const Vector3 at = pointer->transform()->position();
        char text[160];
        std::snprintf(text, sizeof text, "%d %s %s @ (%g, %g, %g)", pointer->FixedVerticalMode ? pointer->VerticalMode : 0, pointer->FlipX ? "flip" : "-",
                      pointer->Flag ? "keep" : "-", at.x, at.y, at.z);
        return text;
    }
    static bool IsShowing(const Ref<TutorialPointer>& pointer) { return pointer->get_IsShowing(); }

    Game::Core::TestLocalizationHost m_Texts;
    std::unique_ptr<Sprite2D::SpriteCollection> m_Boxes;
    HubTestSources m_Sources;
    Ref<LoadoutHubScreen> m_Hub;
    // Null until the first RunStep, and dropped in TearDown so that no reference to a destroyed
    // object stays behind.
    Ref<Sprite2DToolkit::SpriteComponent> m_Runner;
    std::vector<Ref<TutorialStep>> m_Steps;
};
} // namespace TutorialOverlayTestFixture
