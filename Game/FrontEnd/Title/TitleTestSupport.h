/*
 * Builds a small title scene and drives it frame by frame, so that a test can read back what a
 * player would see. The fixture's SetUp installs language tables and fake engine calls, and
 * MakeTitle wires a manager to its panels, label and back button without waking it. Activating the
 * title object runs the manager's Awake, which reads the wired fields, so any field a test wants
 * to change must be set before that. Frames then advances the loop, and Shown, LabelOf and
 * BackShown read the outcome. TearDown destroys the scene while the fakes and tables still exist.
 */
#pragma once
// Test support: the title over the real player loop. Each language the tests offer
// (English, Spanish, French) has a table in which every language name reads
// "CODE:KEY", so a label shows both the name and the language it was looked up in.
// The device's reachability, the opened URLs and the asset unloads are fakes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Game/Core/Localization/TestLocalizationHost.h"
#include "Game/Core/Services/TypeKeyedRegistry.h"
#include "Game/FrontEnd/Title/TitleTransitionManager.h"
#include "Game/Toolkits/Sprite2D/Sprite2DHost.h"
#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingWrapper.h"

// The engine's records of a ray and a box, which the ray and box test is declared over.
struct Ray;
struct AABB;

class TitleTest : public ScriptLoopTest
{
protected:
    static constexpr double kFrame = 1.0 / 60.0;
    static constexpr const char* kOpenUrl = "NuvroEngine.Application::OpenURL(System.String)";
    static constexpr const char* kUnload = "NuvroEngine.Resources::UnloadUnusedAssets";
    // The same keys as in the manager's own name table, so each language it can name has an entry
    // in every "Common" table built below.
    static constexpr const char* kNameKeys[] = {"LANGUAGE_NAME_EN", "LANGUAGE_NAME_ES", "LANGUAGE_NAME_FR", "LANGUAGE_NAME_IT", "LANGUAGE_NAME_JA",
                                                "LANGUAGE_NAME_KO", "LANGUAGE_NAME_PT", "LANGUAGE_NAME_RU", "LANGUAGE_NAME_TR"};

    void SetUp() override
    {
        // The list is filled ahead of the base SetUp, so it is complete by the time that runs.
        m_MoreImages.push_back("Game.Core.dll");
        m_MoreImages.push_back("Game.Toolkits.dll");
        m_MoreImages.push_back("Game.FrontEnd.dll");
        m_MoreImages.push_back("Nuvro.RichText.dll");
        ScriptLoopTest::SetUp();
        // Cleared here as well as in TearDown, so a test starts without a manager or registry left
        // by an earlier one.
        Game::FrontEnd::TitleTransitionManager::ResetStatics();
        Game::Core::TypeKeyedRegistry::ResetStatics();
        m_Texts = std::make_unique<Game::Core::TestLocalizationHost>();
        // Four codes get a table. In the ES table the key LANGUAGE_NAME_FR reads
        // "ES:LANGUAGE_NAME_FR", which tells a wrong lookup language apart from a wrong key.
        for (const char* code : {"EN", "ES", "FR", "PT"})
        {
            std::string table = "<texts>";
            for (const char* key : kNameKeys)
                table += std::string("<entry key='") + key + "'>" + code + ":" + key + "</entry>";
            m_Texts->AddTable(code, "Common", table + "</texts>");
            m_Texts->AddTable(code, "Battle", "<texts></texts>");
        }
        m_Texts->Install();
        m_Fakes = std::make_unique<ScriptRuntime::FakeInternalCalls>();
        // The lambda reads the field at call time, so a test can change m_Reachability between two
        // calls.
        m_Fakes->Add<int32_t()>("NuvroEngine.Application::get_internetReachability()", [this] { return m_Reachability; });
        m_Fakes->Add<void(ScriptRuntime::Object*)>(kOpenUrl).Static();
        m_Fakes->Add<ScriptRuntime::Object*()>(kUnload);
    }
    void TearDown() override
    {
        // Objects go first, so that a manager's OnDestroy meets the statics and fakes it was
        // running with. The fakes and texts are released last, after the base TearDown.
        DestroyCreatedGameObjects();
        Game::FrontEnd::TitleTransitionManager::ResetStatics();
        Game::Core::TypeKeyedRegistry::ResetStatics();
        Sprite2DToolkit::Sprite2DHost::Reset();
        ScriptLoopTest::TearDown();
        m_Fakes.reset();
        m_Texts.reset();
    }

    // A panel of one object, active until the manager hides it.
    ScriptRuntime::Ref<Game::FrontEnd::TitlePanel> MakePanel(const char* name, Transform* parent)
    {
        GameObject* holder = MakeGameObject(name, parent);
        ScriptRuntime::Ref<Game::FrontEnd::TitlePanel> panel = AddScriptOn<Game::FrontEnd::TitlePanel>(holder);
        // The content is a sibling of the holder, not its child, so hiding the content leaves the
        // panel script's own object active.
        GameObject* shown = MakeGameObject("content", parent);
        shown->Activate();
        panel->objects = ScriptRuntime::NewArray<ScriptRuntime::Ref<NuvroEngine::GameObject>>(1);
        (*panel->objects)[0] = GameObjectRefOf(shown);
        // Activated only once the objects array is filled, so the panel never wakes with a null
        // array.
        holder->Activate();
        return panel;
    }
    static ScriptRuntime::Ref<NuvroEngine::GameObject> GameObjectRefOf(GameObject* gameObject)
    {
        return ScriptRuntime::Ref<NuvroEngine::GameObject>(static_cast<NuvroEngine::GameObject*>(Scripting::GetScriptingWrapper(gameObject)));
    }
    // Reads the object's own flag, so the answer does not depend on whether the title above it is
    // active yet.
    static bool Shown(const ScriptRuntime::Ref<Game::FrontEnd::TitlePanel>& panel) { return (*panel->objects)[0]->activeSelf(); }

    // A manager with its five panels, a language label and a back button, offering the
    // languages given; it wakes when the test activates its object.
    struct Title
    {
        GameObject* object = nullptr;
        ScriptRuntime::Ref<Game::FrontEnd::TitleTransitionManager> manager;
    };
    Title MakeTitle(std::vector<int32_t> offered, bool withMainPanel = true)
    {
        Title title;
        title.object = MakeGameObject("Title");
        Transform* parent = TransformOf(title.object);
        title.manager = AddScriptOn<Game::FrontEnd::TitleTransitionManager>(title.object);
        // Without a main panel the field stays null, which exercises the branch in Awake that
        // leaves it out of the panel list.
        if (withMainPanel)
            title.manager->mainPanel = MakePanel("main", parent);
        title.manager->optionsPanel = MakePanel("options", parent);
        title.manager->extraPanel = MakePanel("extra", parent);
        title.manager->languagePanel = MakePanel("language", parent);
        title.manager->offlinePanel = MakePanel("offline", parent);
        title.manager->languageLabel = AddSceneScript<RichText::RichTextBase>("languageLabel", true, parent);
        GameObject* back = MakeGameObject("back", parent);
        title.manager->backButton = AddScriptOn<Sprite2DToolkit::UIItemComponent>(back);
        back->Activate();
        // Codes are the numbers of the manager's name table: {44, 57, 82} offers English, Spanish
        // and French, in that stepping order. The list itself comes from the manager's ctor.
        for (int32_t code : offered)
            title.manager->languages->Add(code);
        return title;
    }
    Title WakeTitle(std::vector<int32_t> offered)
    {
        Title title = MakeTitle(std::move(offered));
        // Activation comes after the languages are added, because Awake searches that list for the
        // current language and would otherwise store -1.
        title.object->Activate();
        return title;
    }
    static std::string LabelOf(const Title& title) { return System::String::Utf8Of(title.manager->languageLabel->text()); }
    static bool BackShown(const Title& title) { return title.manager->backButton->gameObject()->activeSelf(); }

    // The engine's ray and box test, as a slab test over (origin, direction) and
    // (centre, extents): the distance at which the ray enters the box.
    void FakeRayBoxTest()
    {
        m_Fakes->Add<bool(const ::Ray*, const ::AABB*, float*)>("NuvroEngine.Bounds::IntersectRayAABB_Injected",
                                                               [](const ::Ray* rayRecord, const ::AABB* boxRecord, float* distance) {
                                                                   // Both records are read as six consecutive floats:
                                                                   // ray 0-2 origin and 3-5 direction, box 0-2 centre
                                                                   // and 3-5 half sizes. A ray from the origin along +z
                                                                   // against centre (0, 0, 10) and extents (1, 1, 1)
                                                                   // gives low 9 and high 11 on z, so the distance is
                                                                   // 9.
                                                                   const float* ray = reinterpret_cast<const float*>(rayRecord);
                                                                   const float* box = reinterpret_cast<const float*>(boxRecord);
                                                                   float enter = -1e30f, leave = 1e30f;
                                                                   for (int axis = 0; axis < 3; ++axis)
                                                                   {
                                                                       const float low = box[axis] - box[axis + 3], high = box[axis] + box[axis + 3];
                                                                       // A ray parallel to this pair of faces would divide
                                                                       // by almost zero. It misses if it starts outside
                                                                       // them, and otherwise this axis sets no limit.
                                                                       if (std::fabs(ray[axis + 3]) < 1e-8f)
                                                                       {
                                                                           if (ray[axis] < low || ray[axis] > high)
                                                                               return false;
                                                                           continue;
                                                                       }
                                                                       float t0 = (low - ray[axis]) / ray[axis + 3], t1 = (high - ray[axis]) / ray[axis + 3];
                                                                       // With a negative direction the high face is met
                                                                       // first. From z = 20 heading along -z, the faces at
                                                                       // 9 and 11 give 11 and 9, which are swapped.
                                                                       if (t0 > t1)
                                                                           std::swap(t0, t1);
                                                                       enter = std::max(enter, t0);
                                                                       leave = std::min(leave, t1);
                                                                   }
                                                                   // The ray must be inside all three slabs at once,
                                                                   // and the box must not lie wholly behind it. A miss
                                                                   // leaves distance unwritten; a ray starting inside
                                                                   // the box reports a negative one.
                                                                   if (enter > leave || leave < 0.0f)
                                                                       return false;
                                                                   *distance = enter;
                                                                   return true;
                                                               }).Static();
    }

    void Frames(double seconds)
    {
        // Runs whole frames, rounding up: 0.5 seconds is 30 frames and 0.02 is 2. The small
        // tolerance keeps the rounding error of the summed steps from adding one more frame.
        for (double passed = 0.0; passed < seconds - 1e-9; passed += kFrame)
            m_Loop.Frame(kFrame);
    }

    // Held by pointer so that SetUp and TearDown decide when they are created and released, not
    // the fixture's constructor and destructor.
    std::unique_ptr<Game::Core::TestLocalizationHost> m_Texts;
    std::unique_ptr<ScriptRuntime::FakeInternalCalls> m_Fakes;
    int32_t m_Reachability = 2;
};
