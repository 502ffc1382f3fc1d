/*
 * Builds a working detail page out of fakes and pool templates, and gives tests the means to drive
 * it and read it back. Tests prepare figures with Own and List, call Show on m_Page, click its
 * buttons, advance time with Frame, and then look at labels, pop-ups and recorded sounds. The
 * order in SetUp matters: images and texts are collected before the base class sets up, the fakes
 * and templates come after it, and the page's parts are filled in while it is inactive. TearDown
 * lets go of script references first and of the fakes last.
 */
#pragma once
// Test support for the figure detail page: the page built as its scene holds it (four stat
// bars with buttons, the team arrow and labels, the level bar, feature buttons, turntable,
// type panel, skin panel and default block), pools of the figure model, the stat tooltip
// and the two pop-ups, a five-level table, 2D physics and a pointer the test moves, with
// the text table's key-echo for every label.

#include <memory>
#include <string>
#include <vector>

#include "Game/Collection/CollectionTestSupport.h"
#include "Game/Collection/FigureCard.h"
#include "Game/Collection/FigureDetailPage.h"
#include "Game/Collection/TestCollectionServices.h"
#include "Game/FrontEnd/Popups/PopupWidget.h"
#include "Game/Missions/TestMissionServices.h"
#include "Modules/Physics2D/Bindings/Physics2DBindings.h"
#include "Modules/Physics2D/Public/Physics2DRegistration.h"
#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "PlatformBindings/Core/MathBindings.h"
#include "ScriptApi/RichText/RecordingRichText.h"

namespace Game::Collection
{
class FigureDetailPageTest : public CollectionWidgetTest
{
protected:
    using GameObjectRef = ScriptRuntime::Ref<NuvroEngine::GameObject>;
    template<typename T>
    using Ref = ScriptRuntime::Ref<T>;
    // A sixtieth of a second, so the page's 0.25 second animations take about 15 calls of Frame.
    static constexpr double kFrame = 1.0 / 60.0;
    // The last part of this path is the name of the model template made in SetUp. The tooltip and
    // the two pop-ups follow the same pattern, so renaming a template means changing its path as
    // well.
    static constexpr const char* kModelPath = "Figures/DetailModel";

    void RegisterMoreTestClasses() override
    {
        CollectionWidgetTest::RegisterMoreTestClasses();
        RegisterPhysics2DClasses();
    }
    void SetUp() override
    {
        // Listed before the base SetUp runs, as are the texts below, so that both are complete by
        // the time it starts.
        for (const char* image : {"NuvroEngine.Physics2DModule.dll", "Game.FrontEnd.dll", "Game.Figures.dll", "Game.Map.dll", "Game.Collection.dll", "Nuvro.RichText.dll", "Tests.dll"})
            m_MoreImages.push_back(image);
        // The brackets tell a looked-up text from a raw key: a label that shows the key without
        // them did not go through the text table.
        for (const char* key : {FigureDetailPage::kLevelKey, FigureDetailPage::kAddToTeamKey, FigureDetailPage::kRemoveFromTeamKey, FigureDetailPage::kRequirementKey,
                                FigureDetailPage::kFeatureKeys[0], FigureDetailPage::kFeatureKeys[1], FigureDetailPage::kFeatureKeys[2], FigureDetailPage::kTeamFullKey,
                                FigureDetailPage::kLastMemberKey, FigureDetailPage::kLastMemberTitleKey, FigureDetailPage::kReleaseQuestionKey, "name_bolt"})
            AddText(key, std::string("[") + key + "]");
        AddText(FigureCard::kLevelPrefixKey, "Lv");
        CollectionWidgetTest::SetUp();
        RegisterPhysics2DInternalCalls();
        RegisterQuaternionInternalCalls();
        m_Fakes = std::make_unique<ScriptRuntime::FakeInternalCalls>();
        // The fakes capture the fixture and read its members on each call, so a test that changes
        // m_Pointer or m_Released is noticed the next time the input is asked.
        m_Fakes->Add<void(Vector3f*)>("NuvroEngine.Input::get_mousePosition_Injected(NuvroEngine.Vector3&)",
                                      [this](Vector3f* point) { *reinterpret_cast<NuvroEngine::Vector3*>(point) = m_Pointer; });
        // The button's number is ignored: m_Released answers for all mouse buttons alike.
        m_Fakes->Add<bool(int32_t)>("NuvroEngine.Input::GetMouseButtonUp(System.Int32)", [this](int32_t) { return m_Released; });
        // No camera draws the page's layer: the pointer is taken as a world point.
        m_Fakes->Add<int32_t()>("NuvroEngine.Camera::GetAllCamerasCount()", [] { return 0; }).Static();
        m_Fakes->Add<int32_t(ScriptRuntime::Object*)>("NuvroEngine.Camera::GetAllCamerasImpl(NuvroEngine.Camera[])", [](ScriptRuntime::Object*) { return 0; }).Static();
        // The answer for an unknown layer, so SpawnPopup skips its layer step and the pop-ups keep
        // the layer they have.
        m_Fakes->Add<int32_t(ScriptRuntime::Object*)>("NuvroEngine.LayerMask::NameToLayer(System.String)", [](ScriptRuntime::Object*) { return -1; }).Static();

        GameObjectRef model = MakeObject("DetailModel");
        model->SetActive(false);
        model->AddComponent<Game::Figures::FigureModel>();
        AddPoolTemplate(model);
        GameObjectRef tooltip = MakeObject("StatTooltip");
        tooltip->SetActive(false);
        tooltip->AddComponent<StatTooltip>();
        for (const char* name : {"title", "description"})
        {
            GameObjectRef text = MakeObject(name);
            text->transform()->set_parent(tooltip->transform());
            text->AddComponent<Sprite2DToolkit::TextMeshComponent>();
        }
        AddPoolTemplate(tooltip);
        for (const char* name : {"TeamPopup", "ReleasePopup"})
        {
            GameObjectRef popup = MakeObject(name);
            // An inactive template is not taken for a shown pop-up, because ActivePopups counts
            // active objects alone.
            popup->SetActive(false);
            Ref<Game::FrontEnd::PopupWidget> widget = popup->AddComponent<Game::FrontEnd::PopupWidget>();
            // Goes over pointers to the two fields, so that each gets its own recording label
            // under the pop-up. Tests can then read exactly what the page wrote.
            for (Game::FrontEnd::PopupWidget::TextRef* text : {&widget->titleText, &widget->messageText})
            {
                GameObjectRef part = MakeObject("text");
                part->transform()->set_parent(popup->transform());
                *text = part->AddComponent<RichText::RecordingRichText>();
            }
            AddPoolTemplate(popup);
        }

        // Added inactive because Start and OnEnable run once the object is active, and by then the
        // references filled in below have to be in place.
        m_Page = &AddInactiveWidget<FigureDetailPage>("detail page");
        FigureDetailPage& page = *m_Page;
        page.m_NameLabel = Text("name");
        page.m_LevelLabel = Text("level");
        page.m_TeamLabel = Text("team label");
        page.m_LevelBar = MakeObject("level bar")->AddComponent<Sprite2DToolkit::BarComponent>();
        page.m_TeamArrow = MakeObject("team arrow")->AddComponent<Sprite2DToolkit::SpriteComponent>();
        page.m_StatBars = ScriptRuntime::NewArray<Ref<StatBar>>(4);
        for (int32_t i = 0; i < 4; ++i)
        {
            GameObjectRef barObject = MakeObject("stat bar");
            // The bars stand 100 units apart, at heights 0, 100, 200 and 300, so that a pointer
            // position can be matched to a single bar.
            barObject->transform()->set_position(NuvroEngine::Vector3{0.0f, 100.0f * static_cast<float>(i), 0.0f});
            Ref<StatBar> bar = barObject->AddComponent<StatBar>();
            Ref<Sprite2DToolkit::UIItemComponent> button = barObject->AddComponent<Sprite2DToolkit::UIItemComponent>();
            // The bar gets the addresses of sprites and labels that belong to the fixture, not
            // copies, so these have to outlive it.
            bar->SetParts(&m_BarSprites[i], &m_BarLabels[i], &button->Item());
            // Stat type and array index are the same number here, 0 to 3.
            bar->m_StatType = i;
            (*page.m_StatBars)[i] = bar;
        }
        // m_FurtherButton is not in this list and stays unset, so the page also runs here with one
        // of its button references empty.
        for (Ref<Sprite2DToolkit::UIItemComponent>* button : {&page.m_PreviousArrow, &page.m_NextArrow, &page.m_TeamButton, &page.m_ReleaseButton, &page.m_SkinButton, &page.m_TypeButton})
            *button = MakeObject("button")->AddComponent<Sprite2DToolkit::UIItemComponent>();
        for (Ref<LockableButton>* feature : {&page.m_FeatureButtonA, &page.m_FeatureButtonB, &page.m_FeatureButtonC})
        {
            // The lockable button and the UI item it refers to are on the same object; the label
            // is an object of its own.
            GameObjectRef object = MakeObject("feature");
            *feature = object->AddComponent<LockableButton>();
            (*feature)->Label = Text("feature label");
            (*feature)->Button = object->AddComponent<Sprite2DToolkit::UIItemComponent>();
        }
        page.m_Turntable = MakeObject("turntable")->AddComponent<TouchRotator>();
        page.m_TypePanel = MakeObject("type panel")->AddComponent<Game::Map::TypeMatchupPanel>();
        // Starts hidden, so a first toggle has to show it.
        page.m_TypePanel->gameObject()->SetActive(false);
        page.m_DefaultBlock = MakeObject("default block");
        page.m_StarDisplay = MakeObject("stars")->AddComponent<StarRow>();
        page.m_StarDisplay->m_First = MakeObject("star 1");
        page.m_StarDisplay->m_Second = MakeObject("star 2");
        page.m_StarDisplay->m_Third = MakeObject("star 3");
        Activate();
        // One frame lets the page start up before any figure is shown. A test's first Show
        // therefore meets a page that is already running.
        m_Loop.Frame(kFrame);

        m_Definition = m_Figures.Definition(1, 1);
        m_Definition->Name = System::String::New("Bolt");
        m_Definition->DisplayNameKey = System::String::New("name_bolt");
        m_Definition->DisplayPrefabName = System::String::New(kModelPath);
        // Marks the shared definition as fit for the team. A test that needs a figure the team
        // refuses makes a second definition and leaves this out.
        m_Definition->TeamEligible = true;
        // Five pairs for five levels, each beginning where the one before it ends: the third runs
        // from 200 to 300.
        m_Definition->Progression = m_Figures.Levels({{0, 100}, {100, 200}, {200, 300}, {300, 400}, {400, 500}});
        m_Data = Game::Figures::PlayerData::Instance();
    }
    void TearDown() override
    {
        // The references are dropped while the runtime that holds their objects still exists,
        // which is before the base class tears it down.
        m_Definition = nullptr;
        m_Data = nullptr;
        m_Owned.clear();
        CollectionWidgetTest::TearDown();
        // Removed last, since objects that are shut down in the base TearDown may still call into
        // the fakes.
        m_Fakes.reset();
    }
    Ref<RichText::RecordingRichText> Text(const char* name) { return MakeObject(name)->AddComponent<RichText::RecordingRichText>(); }
    static std::string TextOf(const Ref<RichText::RecordingRichText>& label) { return label->Recorded().text; }
    // The cast is not checked at run time. It holds because the labels made by this fixture are
    // recording ones; a label of another kind must not be passed here.
    static std::string TextOf(const Ref<RichText::RichTextBase>& label) { return static_cast<RichText::RecordingRichText*>(label.Get())->Recorded().text; }
    // An owned figure of the definition at the level, with the experience given (the level's start when negative).
    Ref<Game::Figures::FigureInstance> Own(int32_t uid, int32_t level = 1, int32_t xp = -1, Ref<Game::Figures::FigureDefinition> definition = nullptr)
    {
        // Without a definition of its own the figure gets the fixture's, so figures made with just
        // a uid and a level differ in nothing else.
        Ref<Game::Figures::FigureInstance> figure = m_Figures.Owned(definition != nullptr ? definition : m_Definition, uid, level, xp);
        m_Data->CollectionB()->Add(figure);
        // Keeps the figure alive after a release has taken it out of the player data, so a test
        // can still compare against it.
        m_Owned.push_back(figure);
        return figure;
    }
    Ref<FigureList> List(std::initializer_list<Ref<Game::Figures::FigureInstance>> figures)
    {
        // A new list for each call, apart from the player's owned one, so a release that removes a
        // figure from it does not touch the owned list by that step.
        Ref<FigureList> list = ScriptRuntime::New<FigureList>();
        for (const Ref<Game::Figures::FigureInstance>& figure : figures)
            list->Add(figure);
        return list;
    }
    // The pop-up the page shows, or none.
    Ref<Game::FrontEnd::PopupWidget> ShownPopup(const char* name)
    {
        // Searching backwards from position 0 can match just at the start, so this asks whether
        // the object's name begins with the given one. A spawned copy with something added to the
        // template's name is found too, and the first match wins.
        for (const Ref<NuvroEngine::Transform>& child : ActivePopups())
            if (System::String::Utf8Of(child->gameObject()->name()).rfind(name, 0) == 0)
                return child->gameObject()->GetComponent<Game::FrontEnd::PopupWidget>();
        return nullptr;
    }
    std::vector<Ref<NuvroEngine::Transform>> ActivePopups()
    {
        std::vector<Ref<NuvroEngine::Transform>> shown;
        Ref<ScriptRuntime::Array<Ref<Game::FrontEnd::PopupWidget>>> all = NuvroEngine::Object::FindObjectsOfType<Game::FrontEnd::PopupWidget>();
        // The search may give null instead of an empty array. An object counts when it and its
        // parents are active, which leaves out the ones resting in the pool.
        for (int32_t i = 0; all != nullptr && i < all->Length(); ++i)
            if ((*all)[i]->gameObject()->activeInHierarchy())
                shown.push_back((*all)[i]->transform());
        return shown;
    }
    size_t SoundsNamed(const char* name) const
    {
        size_t count = 0;
        // Counts over the whole test and not since the last action, so an expected number has to
        // include earlier presses.
        for (const Game::Core::SoundPlayRequest& request : m_Sounds.m_Requests)
            count += request.name == name ? 1 : 0;
        return count;
    }
    void Frame() { m_Loop.Frame(kFrame); }

    // A plain pointer, set in SetUp. The widget belongs to its game object, so it must not be used
    // after the base TearDown.
    FigureDetailPage* m_Page = nullptr;
    Ref<Game::Figures::FigureDefinition> m_Definition;
    Ref<Game::Figures::PlayerData> m_Data;
    std::vector<Ref<Game::Figures::FigureInstance>> m_Owned;
    TestCollectionServices m_Services;
    Game::Missions::TestMissionServices m_Missions;
    // Held by pointer so that SetUp and TearDown decide when the fakes begin and end, and not the
    // fixture's own construction.
    std::unique_ptr<ScriptRuntime::FakeInternalCalls> m_Fakes;
    NuvroEngine::Vector3 m_Pointer{};
    bool m_Released = false;
    // The stat bars point into these two arrays. As members they last until the fixture itself is
    // destroyed, which is after TearDown has removed the bars.
    Sprite2D::ClippedSprite m_BarSprites[4];
    Sprite2D::TextMesh m_BarLabels[4];
};
} // namespace Game::Collection
