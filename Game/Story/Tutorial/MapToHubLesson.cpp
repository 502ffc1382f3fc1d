/*
 * Runs the walk from the map to the hub as two static coroutines that RunPart chains, each
 * yielding until the player has done what the pointer asks. The map phase locks the map and
 * unlocks it after the hub button's press; the hub phase then closes and reopens the hub's
 * controls around each prompt. One pointer per phase is moved from target to target, and one click
 * flag serves both the item choice and the equip tap, so it is reset between them.
 */
#include "Game/Story/Tutorial/MapToHubLesson.h"

#include "Game/Core/Helpers/AnimatorHelper.h"
#include "Game/Core/Helpers/WaitInstructions.h"
#include "Game/Core/Ui/GameCamera.h"
#include "Game/Figures/PlayerData.h"
#include "Game/FrontEnd/SceneLoading/SceneLoader.h"
#include "Game/Map/GameContext.h"
#include "Game/Map/GameHud.h"
#include "Game/Story/Tutorial/LessonSteps.h"
#include "Game/Story/Tutorial/TutorialButtonGate.h"
#include "Game/Story/Tutorial/TutorialCallout.h"
#include "Game/Story/Tutorial/TutorialHubProcedures.h"
#include "Game/Story/Tutorial/TutorialMapProcedures.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Coroutines.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/TimeAndSystemInfo.h"

namespace Game::Story
{
using Game::Collection::LoadoutHubScreen;
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;

namespace
{
Vector3 HubLessonAdd(Vector3 a, Vector3 b)
{
    return Vector3{a.x + b.x, a.y + b.y, a.z + b.z};
}

// The gates of the figure anchor and the first two controls.
void SetItemLessonGates(const Ref<LoadoutHubScreen>& hub, bool open)
{
    // The gate holder is left out, so it can still be pressed while these are shut; control C is
    // switched separately and stays off longer.
    TutorialHubProcedures::GateOf(hub->FigureAnchor)->SetOpen(open);
    TutorialHubProcedures::GateOf(hub->ControlA)->SetOpen(open);
    TutorialHubProcedures::GateOf(hub->ControlB)->SetOpen(open);
}

// Shows the pointer at the target's point plus the offset, seen by the given camera.
void PointFrom(const Ref<TutorialPointer>& pointer, const Ref<NuvroEngine::Camera>& from, Vector3 world, const char* key, int32_t mode, bool flipX)
{
    // The target and the pointer may be seen by different cameras, so the point is converted
    // between them: in the tests the hub button at (4, 6) plus (1, 1) shows at (75, 60).
    const Vector3 point = Game::Core::GameCamera::ConvertPosition(from, Game::Core::GameCamera::FindCameraFor(pointer->gameObject()), world);
    LessonSteps::PointAt(pointer, key, mode, flipX, false, point);
}
} // namespace

void MapToHubLesson::ctor()
{
    TutorialStep::ctor();
    // A single part, which is why RunPart can ignore its index.
    Parts = ScriptRuntime::NewArray<Ref<TutorialStepPart>>(1);
    (*Parts)[0] = ScriptRuntime::New<TutorialStepPart>(System::String::New(kPartKey));
}

bool MapToHubLesson::HubExists()
{
    return NuvroEngine::Object::op_Implicit(LoadoutHubScreen::get_Instance().Get());
}

bool MapToHubLesson::CanStart()
{
    return (TutorialMapProcedures::IsMapReady() || HubExists()) && Game::Figures::PlayerData::Instance()->get_OwnedItems()->Count() > 0;
}

ScriptRuntime::IEnumerator MapToHubLesson::RunPart(int32_t)
{
    NuvroEngine::Debug::Log(System::String::New(kStartText));
    // With the hub already up the map is neither locked nor unlocked.
    if (NuvroEngine::Object::op_Implicit(Game::Map::GameContext::Instance().Get()) && !HubExists())
    {
        co_yield RunMapPhase(HubButtonOffset);
        // Both conditions are needed: the hub phase reads the hub's instance at once, and the
        // scene load has to be finished too.
        while (!HubExists() || !Game::FrontEnd::SceneLoader::SceneReady())
            co_yield nullptr;
    }
    co_yield RunHubPhase(GateOffset);
}

ScriptRuntime::IEnumerator MapToHubLesson::RunMapPhase(Vector3 hubButtonOffset)
{
    // Held for the whole phase, so the unlock gets the same context as the lock.
    Ref<Game::Map::GameContext> context = Game::Map::GameContext::Instance();
    TutorialMapProcedures::LockMap(context);
    Ref<TutorialPointer> pointer = TutorialHubProcedures::SpawnPointer(kTutorialLayer);
    Ref<NuvroEngine::GameObject> hubButton = Game::Map::GameHud::Instance()->secondaryButton;
    PointFrom(pointer, Game::Core::GameCamera::FindCameraFor(hubButton), HubLessonAdd(hubButton->transform()->position(), hubButtonOffset),
              kHubButtonPromptKey, 2, true);
    NuvroEngine::Debug::Log(System::String::New(kMapLockedText));
    co_yield TutorialHubProcedures::WaitForClick(hubButton->GetComponent<Sprite2DToolkit::UIItemComponent>());
    TutorialMapProcedures::UnlockMapForHub(context);
    NuvroEngine::Debug::Log(System::String::New(kMapGivenBackText));
}

ScriptRuntime::IEnumerator MapToHubLesson::RunHubPhase(Vector3 gateOffset)
{
    // Used unchecked, so a caller must make sure that the hub exists first.
    Ref<LoadoutHubScreen> hub = LoadoutHubScreen::get_Instance();
    while (!hub->IsOnPanel(LoadoutHubScreen::kHomePanel))
        co_yield nullptr;
    TutorialHubProcedures::SetControlCOn(hub, false);
    SetItemLessonGates(hub, false);
    hub->HomeExtra->gameObject()->SetActive(false);
    co_yield ScriptRuntime::New<NuvroEngine::WaitForSeconds>(kSettleSeconds);

    // Cleared only after the settle wait, so the new-item marks last until the first hub prompt.
    Game::Figures::PlayerData::Instance()->ClearNewItems();
    Ref<TutorialPointer> pointer = TutorialHubProcedures::SpawnPointer(TutorialHubProcedures::kHubPointerLayer);
    Ref<NuvroEngine::GameObject> gateHolder = hub->GateHolder->gameObject();
    PointFrom(pointer, Game::Core::GameCamera::FindCameraFor(gateHolder), HubLessonAdd(gateHolder->transform()->position(), gateOffset), kGatePromptKey, 2, false);
    // The click is awaited only once the screen's animation has ended.
    while (Game::Core::AnimatorHelper::IsPlaying(hub->ScreenAnimator))
        co_yield nullptr;
    co_yield TutorialHubProcedures::WaitForClick(hub->GateHolder);
    NuvroEngine::Debug::Log(System::String::New(kGateText));

    SetItemLessonGates(hub, true);
    hub->ItemShelf->SetLocked(true);
    hub->ItemPanel->AllowScroll = false;
    // Needs at least one page with one cell.
    Ref<Game::Collection::ItemCell> cell = (*(*hub->ItemPanel->get_Pages())[0]->Cells)[0];
    const Sprite2D::Rect bounds = cell->Sprite->Sprite().Bounds();
    // The bottom centre of the cell's sprite: a cell at (2, 2) with bounds 20 by 10 starting at
    // zero gives (12, 2). The last prompt reuses this point, and scrolling stays off until then
    // and beyond.
    const Vector3 cellPoint = HubLessonAdd(cell->transform()->position(), Vector3{bounds.x + bounds.width * 0.5f, bounds.y, 0});
    PointFrom(pointer, Game::Core::GameCamera::FindCameraFor(cell->gameObject()), cellPoint, kItemCellPromptKey, 2, false);
    Ref<TutorialClickFlag> tapped = ScriptRuntime::New<TutorialClickFlag>();
    // Kept in a local so that the same handler is added and later removed.
    const Game::Collection::ItemGrid::ChosenHandler onChosen(tapped, &TutorialClickFlag::OnChosen);
    hub->ItemPanel->add_ItemChosen(onChosen);
    while (!tapped->Clicked)
        co_yield nullptr;

    hub->ItemPanel->remove_ItemChosen(onChosen);
    hub->ItemShelf->SetLocked(false);
    Ref<Sprite2DToolkit::SpriteComponent> equipSprite = hub->EquipButton->GetComponent<Sprite2DToolkit::SpriteComponent>();
    // Without a sprite the pointer sits at the button's own position.
    const float halfHeight = equipSprite != nullptr ? equipSprite->Sprite().Bounds().height * 0.5f : 0.0f;
    PointFrom(pointer, Game::Core::GameCamera::FindCameraFor(hub->EquipButton->gameObject()),
              HubLessonAdd(hub->EquipButton->transform()->position(), Vector3{0, halfHeight, 0}), kEquipPromptKey, 0, false);
    // Still true from the item choice; left so, the wait below would end at once.
    tapped->Clicked = false;
    const int handler = hub->EquipButton->Item().OnClick.Add([tapped] { tapped->OnClick(); });
    float countdown = kEquipPromptSeconds;
    bool done = false;
    while (!tapped->Clicked)
    {
        countdown -= NuvroEngine::Time::deltaTime();
        // The prompt hides once, after 1.5 s, but the loop goes on until the tap however long that
        // takes.
        if (countdown <= 0.0f && !done)
        {
            pointer->Hide(false, 0.0f);
            done = true;
        }
        co_yield nullptr;
    }
    hub->EquipButton->Item().OnClick.Remove(handler);
    // The prompt may have timed out already, so it is hidden here only if the tap came first.
    if (pointer->get_IsShowing())
        pointer->Hide(false, 0.0f);
    TutorialHubProcedures::SetControlCOn(hub, true);

    while (!hub->ItemPanel->gameObject()->activeInHierarchy())
        co_yield nullptr;
    PointFrom(pointer, Game::Core::GameCamera::FindCameraFor(hub->ItemShelf->Shelf->gameObject()), cellPoint, kLastItemPromptKey, 2, false);
    // Lets a running hide finish before the countdown starts, unless the home panel shows first.
    if (pointer->get_IsHiding())
        while (pointer->get_IsHiding() && !hub->HomeRoot->activeInHierarchy())
            co_yield nullptr;
    countdown = kLastPromptSeconds;
    // Ends at the home panel or after 2 s, whichever comes first; if the panel is already showing,
    // there is no wait.
    while (!hub->HomeRoot->activeInHierarchy())
    {
        countdown -= NuvroEngine::Time::deltaTime();
        if (countdown <= 0.0f)
            break;
        co_yield nullptr;
    }
    pointer->Hide(false, 0.0f);
}
} // namespace Game::Story

NUVRO_SCRIPT_CLASS(Game::Story::MapToHubLesson, Game::Story::TutorialStep, "Game.Story.dll", "Game.Story", "MapToHubLesson")
{
    using Game::Story::MapToHubLesson;
    c.Field("HubButtonOffset", &MapToHubLesson::HubButtonOffset);
    c.Field("GateOffset", &MapToHubLesson::GateOffset);
    c.Method("CanStart", &MapToHubLesson::CanStart).Virtual();
    c.Method("RunPart", &MapToHubLesson::RunPart).Virtual();
    c.Method("OnFinished", &MapToHubLesson::OnFinished).Virtual();
}
