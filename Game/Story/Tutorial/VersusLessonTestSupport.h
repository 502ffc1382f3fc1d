/*
 * Assembles a versus battle screen part by part and leaves it wired but disabled, so that lessons
 * have real buttons, sprites and slots to point at. VersusScreenOn does the building over
 * whichever overlay fixture it is given, and VersusLessonTest adds what a running lesson asks for:
 * layer numbers, texts, player data and the pointer pool. The order matters: the base fixture's
 * overlay and the sprite collection must exist before BuildScreen, and the collection must outlast
 * the sprites drawn from it. Tests then drive a lesson with Click, Frames and s_LessonTapDown.
 */
#pragma once
// Test support: the versus battle screen built in code over the tutorial overlay fixture,
// for the lessons of its pickers: the screen with its own figure picker (three cards whose
// inputs are toolkit items on the scaling camera's layer), the item picker (slot and two
// items, their sprites 20 by 10 units), the line-up panel with its action button, the slot
// bar with three slots and its presenter's animator, the information panel with two
// entries (the first without content), the pools of the pointer, the hint and the label,
// and the lessons' layers named: the versus and hub overlays on overlay camera B's layer.

#include <memory>
#include <string>

#include "Game/Core/Services/ObjectPool.h"
#include "Game/Core/Localization/TestLocalizationHost.h"
#include "Game/Figures/PlayerData.h"
#include "Game/Figures/TestSaveSystem.h"
#include "Game/FrontEnd/SceneLoading/RecordingSceneLoader.h"
#include "Game/Online/Screen/PvpBattleScreen.h"
#include "Game/Online/Screen/TestPvpTeamPicker.h"
#include "Game/Story/Tutorial/LessonSteps.h"
#include "Game/Story/Tutorial/TutorialCallout.h"
#include "Game/Story/Tutorial/TutorialOverlayTestFixture.h"
#include "Platform/Sprite2D/SpriteCollection.h"
#include "ScriptApi/AnimationModule/TestAnimatorCalls.h"
#include "ScriptApi/CoreModule/FakeEngineObjects.h"

namespace TutorialOverlayTestFixture
{
using Game::Online::PvpBattleScreen;

// Global because the engine call is answered by a plain function, which cannot reach the fixture.
// Reading it does not lower it, so a tap lasts until the test sets it back to 0.
inline int32_t s_LessonTapDown = 0;
// The button index is ignored: while a tap is set, every mouse button reads as pressed.
inline bool LessonTapDown(int32_t)
{
    return s_LessonTapDown > 0;
}

// The versus screen built on any fixture of the overlay's family: the screen, its
// pickers, panels and slot bars, with the sprites they are drawn from.
template<typename Base>
class VersusScreenOn : public Base
{
protected:
    void SetUpScreenSprites()
    {
        // At 100 pixels to the unit, the 2000 by 1000 box is 20 by 10 units.
        m_Sprites = std::make_unique<Sprite2D::SpriteCollection>("Versus", std::vector<std::string>{"versus"}, 100.0f);
        m_Sprites->Add({"box", 0, {0, 0, 1, 1}, {2000, 1000}});
    }
    // Destroys the screen's own object if a test has not done so already. The other parts were
    // made on objects of their own, so here only the reference to the picker is dropped.
    void DestroyScreen()
    {
        if (NuvroEngine::Object::op_Implicit(m_Screen.Get()))
            NuvroEngine::Object::DestroyImmediate(m_Screen->gameObject().Get());
        m_Screen = nullptr;
        m_Picker = nullptr;
    }

    Ref<Sprite2DToolkit::UIItemComponent> Button(const char* name, Vector3 at = Vector3{})
    {
        // Target belongs to the template parameter Base, so it is found only through this->, and
        // AddComponent needs the template keyword for the same reason.
        return this->Target(name, kScalingLayer, at)->template AddComponent<Sprite2DToolkit::UIItemComponent>();
    }
    Ref<Sprite2DToolkit::SpriteComponent> Sprite(const char* name, Vector3 at)
    {
        Ref<Sprite2DToolkit::SpriteComponent> sprite = this->Target(name, kScalingLayer, at)->template AddComponent<Sprite2DToolkit::SpriteComponent>();
        // The sprite is given a bare pointer, so m_Sprites has to stay alive as long as the sprite
        // does.
        sprite->Sprite().SetSprite(m_Sprites.get(), "box");
        // The position is the lower left corner: the slot sprite at (2, 3) reaches to (22, 13),
        // with its centre at (12, 8). OnOverlay takes that centre to (110, 65).
        sprite->Sprite().SetAnchor(Sprite2D::Anchor::kLowerLeft);
        return sprite;
    }
    template<typename T>
    Ref<T> Part(const char* name, Vector3 at = Vector3{})
    {
        return this->Target(name, kScalingLayer, at)->template AddComponent<T>();
    }
    // Relies on SetUpScreenSprites having run and on the base fixture's overlay, whose camera B
    // the picker takes.
    void BuildScreen()
    {
        GameObjectRef host = this->Made("versus screen");
        // Kept inactive so that the screen does not wake before its pickers, panels and slot bars
        // are in place.
        host->SetActive(false);
        m_Screen = host->template AddComponent<PvpBattleScreen>();
        m_Picker = Part<Game::Online::TestPvpTeamPicker>("picker");
        m_Picker->CardCamera = this->Made("cardCameraRef")->template AddComponent<NuvroEngine::Camera>();
        // With an empty mask this camera sees no layer, so it is no candidate for the scaling
        // layer the cards are on.
        m_Picker->CardCamera->set_cullingMask(0);
        m_Picker->OverlayCamera = this->m_Overlay->cameraB->ViewCamera();
        for (int i = 0; i < 3; ++i)
        {
            // The cards stand at x 0, 10 and 20, which OnOverlay takes to 50, 100 and 150. Their
            // inputs and sprites are made at the default place.
            Ref<Game::Online::PvpFigureCard> card = Part<Game::Online::PvpFigureCard>("card", Vector3{static_cast<float>(10 * i), 0, 0});
            card->Input = Button("card input");
            card->Sprite = Sprite("card sprite", Vector3{});
            // A bare object is enough for a card that has a figure; it carries no figure data.
            card->Figure = ScriptRuntime::New<ScriptRuntime::Object>();
            m_Picker->Cards->Add(card);
        }
        m_Screen->Picker = m_Picker;
        m_Screen->InputBehaviour = Button("screen input");
        m_Screen->TintedSprite = Sprite("tinted", Vector3{});
        Ref<Game::Online::ItemPickerWidget> items = Part<Game::Online::ItemPickerWidget>("items");
        items->SlotSprite = Sprite("slot sprite", Vector3{2, 3, 0});
        items->SlotButton = Button("slot button");
        items->Items = ScriptRuntime::NewArray<Ref<Game::Online::ItemPickerEntry>>(2);
        for (int64_t i = 0; i < 2; ++i)
        {
            Ref<Game::Online::ItemPickerEntry> entry = Part<Game::Online::ItemPickerEntry>("item");
            entry->Button = Button("item button");
            // The two item sprites have their lower left corners at (4, 1) and (5, 1) and so
            // overlap; tell them apart by position, not by area.
            entry->Sprite = Sprite("item sprite", Vector3{4.0f + static_cast<float>(i), 1, 0});
            (*items->Items)[i] = entry;
        }
        m_Screen->ItemPicker = items;
        m_Screen->TeamPanel = Part<Game::Online::PvpTeamPanel>("team panel");
        m_Screen->TeamPanel->ActionButton = Button("action button", Vector3{6, 2, 0});
        // The panel and the screen share one picker, so a change made through either is seen by
        // both.
        m_Screen->TeamPanel->Picker = m_Picker;
        m_Screen->SlotBar = Part<Game::Online::PvpSlotBar>("slot bar");
        m_Picker->SlotBar = Part<Game::Online::PvpSlotBar>("picker slot bar");
        // The list copies references, not bars, so filling bar fills the real ones. Slots of both
        // bars stand at the same places, (1, 8) to (3, 8), so a position alone does not tell which
        // bar a lesson points at.
        for (const Ref<Game::Online::PvpSlotBar>& bar : {m_Screen->SlotBar, m_Picker->SlotBar})
        {
            bar->Slot1 = Part<Game::Online::PvpSlot>("slot 1", Vector3{1, 8, 0});
            bar->Slot2 = Part<Game::Online::PvpSlot>("slot 2", Vector3{2, 8, 0});
            bar->Slot3 = Part<Game::Online::PvpSlot>("slot 3", Vector3{3, 8, 0});
            for (const Ref<Game::Online::PvpSlot>& slot : {bar->Slot1, bar->Slot2, bar->Slot3})
                slot->Input = Button("slot input");
        }
        // Only the screen's bar gets an animator; the picker's bar is left without one here.
        m_Screen->SlotBar->Presenter = NuvroEngine::NewFakeEngineObject<NuvroEngine::Animator>();
        m_Picker->InfoPanel = Part<Game::Online::FigureInfoPanel>("info panel");
        for (int i = 0; i < 2; ++i)
        {
            Ref<Game::Online::FigureInfoEntry> entry = Part<Game::Online::FigureInfoEntry>("info entry", Vector3{static_cast<float>(3 + i), 4, 0});
            entry->Button = Button("info button");
            // Entry 0 at (3, 4) is the empty one and entry 1 at (4, 4) the filled one, so a lesson
            // that needs content has to pass over the first.
            entry->Content = i == 0 ? nullptr : ScriptRuntime::New<ScriptRuntime::Object>();
            m_Picker->InfoPanel->Entries->Add(entry);
        }
        m_Screen->ExtraWidget = this->Made("extra widget")->transform();
        // The lessons run on a screen past its opening: a disabled screen never starts it.
        m_Screen->set_enabled(false);
        // Last, once every reference is set. A disabled component still wakes when its object
        // becomes active, but it is not started.
        host->SetActive(true);
    }
    // Where a point seen by the scaling camera lands on overlay camera B.
    static Vector3 OnOverlay(Vector3 world) { return Vector3{world.x * 5 + 50, world.y * 5 + 25, world.z}; }
    static bool Enabled(const Ref<NuvroEngine::Behaviour>& behaviour) { return behaviour->enabled(); }
    static Sprite2D::Color Tint(const Ref<Sprite2DToolkit::SpriteComponent>& sprite) { return sprite->Sprite().GetColor(); }

    // Owns the collection that the sprites point into.
    std::unique_ptr<Sprite2D::SpriteCollection> m_Sprites;
    Ref<PvpBattleScreen> m_Screen;
    Ref<Game::Online::TestPvpTeamPicker> m_Picker;
};

// Tests that override SetUp find the screen complete once this one has returned.
class VersusLessonTest : public VersusScreenOn<TutorialOverlayTest>
{
protected:
    void SetUp() override
    {
        m_MoreImages.push_back("Game.Story.dll");
        TutorialOverlayTest::SetUp();
        // The names compared are the qualified TutorialOverlay and LessonSteps ones; the plain
        // kLayerA and kLayerB returned are layer numbers. An unknown name gives -1, as in the
        // engine.
        m_Fakes->Add<int32_t(ScriptRuntime::Object*)>("NuvroEngine.LayerMask::NameToLayer(System.String)", [](ScriptRuntime::Object* name) {
            const std::string text = static_cast<System::String*>(name)->ToUtf8();
            if (text == TutorialOverlay::kLayerA)
                return kLayerA;
            if (text == TutorialOverlay::kLayerB || text == LessonSteps::kVersusLayer || text == kTutorialLayer)
                return kLayerB;
            return -1;
        });
        m_Fakes->Add<bool(int32_t)>("NuvroEngine.Input::GetMouseButtonDown(System.Int32)", &LessonTapDown);
        m_Fakes->Add<void(bool)>("NuvroEngine.Input::set_multiTouchEnabled(System.Boolean)", [](bool) {}).Static();
        // The global outlives a test, so a tap left set by the previous one is cleared here.
        s_LessonTapDown = 0;
        // Both sheets exist but hold no entries, and they are filled in before Install.
        m_Texts.m_Settings.tables = {"Common", kTutorialSheet};
        m_Texts.AddTable("EN", "Common", "<texts/>");
        m_Texts.AddTable("EN", kTutorialSheet, "<texts/>");
        m_Texts.Install();
        Game::Figures::PlayerData::ResetStatics();
        PvpBattleScreen::ResetStatics();
        Game::FrontEnd::RecordingSceneLoader::SetFlags(false, true, true);
        // Before BuildScreen, whose sprites take their box from this collection.
        SetUpScreenSprites();
        // TearDown looks the pool up by this same name, so the two must change together.
        Game::Core::ObjectPool::Instance()->CreatePool(Template<TutorialPointer>("TutorialPointer"), 0);
        BuildScreen();
    }
    void TearDown() override
    {
        Ref<Game::Core::ObjectPool> pool = Game::Core::ObjectPool::Instance();
        // Pointers that went back to the pool belong to no screen, so they are destroyed
        // separately.
        for (const GameObjectRef& copy : pool->FreeObjects("TutorialPointer"))
            NuvroEngine::Object::DestroyImmediate(copy.Get());
        // Before the statics are reset, so nothing the screen does on its way out is left in them
        // for the next test.
        DestroyScreen();
        PvpBattleScreen::ResetStatics();
        Game::Figures::PlayerData::ResetStatics();
        Game::FrontEnd::RecordingSceneLoader::SetFlags(false, false, false);
        TutorialOverlayTest::TearDown();
        // After the base TearDown, because sprite parts made through Target outlive DestroyScreen
        // and still point into the collection.
        m_Sprites.reset();
    }

    // Raises the click event directly, with no touch or hit test, so a test that cares whether the
    // button can be pressed has to check Enabled itself.
    static void Click(const Ref<Sprite2DToolkit::UIItemComponent>& item) { item->Item().OnClick.Raise(); }
    void Frames(int count)
    {
        // Steps of 0.02 s: Frames(50) is one second of game time.
        for (int i = 0; i < count; ++i)
            m_Loop.Frame(0.02);
    }
    // The pointer a lesson spawned (the pool's template is inactive).
    static Ref<TutorialPointer> ShownPointer() { return NuvroEngine::Object::FindObjectOfType<TutorialPointer>(); }
    static Ref<Game::Figures::PlayerData> Player() { return Game::Figures::PlayerData::Instance(); }

    NuvroEngine::TestAnimatorCalls m_Animators;
    Game::Core::TestLocalizationHost m_Texts;
    Game::Figures::TestSaveSystem m_Saves;
};
} // namespace TutorialOverlayTestFixture
