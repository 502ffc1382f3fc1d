/*
 * Runs the start of the game as one coroutine: read the save, wait a frame, make or reuse the
 * player data, then either load the first playing scene or show the error panel. A failure reaches
 * the coroutine through loadFailed, which the save system's event or the file check sets, or
 * through the result of Initialise. The running loader is kept in a file-wide slot that Awake
 * fills and OnDestroy empties. The two shaped-text components share one helper, which they call
 * with their own options when they start.
 */
#include "Game/Missions/Daily/StartupLoader.h"

#include <filesystem>

#include "Game/Core/Localization/LocalizationService.h"
#include "Game/Figures/PlayerData.h"
#include "Game/Figures/SaveSystem.h"
#include "Game/Missions/Daily/DailyMissionManager.h"
#include "Platform/ArabicShaping/ArabicShaping.h"
#include "Platform/ScriptRuntime/RunObject.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Application.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/SceneManagerScript.h"

namespace Game::Missions::Daily
{
using Game::Figures::PlayerData;
using Game::Figures::SaveSystem;
using ScriptRuntime::Ref;

namespace
{
ScriptRuntime::RunObject<StartupLoader> s_Loader;

// Goes to UTF-8 and back, since the shaping works on a standard string while the components hold
// script strings.
Ref<System::String> Shaped(const Ref<System::String>& text, bool keepMarks, bool easternDigits)
{
    return System::String::New(ArabicShaping::Fix(System::String::Utf8Of(text), keepMarks, easternDigits));
}
} // namespace

// A loader whose native side is already gone (m_CachedPtr null) is reported as none, even while
// the slot still points to it.
Ref<StartupLoader> StartupLoader::Instance()
{
    StartupLoader* loader = s_Loader.Get();
    return loader != nullptr && loader->m_CachedPtr != nullptr ? Ref<StartupLoader>(loader) : nullptr;
}

void StartupLoader::Awake()
{
    s_Loader.Set(Ref<StartupLoader>(this));
}

// Clears the slot only if it still names this loader; a newer one that has registered since in its
// own Awake keeps its place.
void StartupLoader::OnDestroy()
{
    if (s_Loader.Get() == this)
        s_Loader.Clear();
}

// Only records the failure. Start acts on the flag when it next tests it, so the event may come
// during the load, the wait or Initialise.
void StartupLoader::OnLoadFailed()
{
    loadFailed = true;
}

ScriptRuntime::IEnumerator StartupLoader::Start()
{
    NuvroEngine::Debug::Log(System::String::New(kVersionLogPrefix + System::String::Utf8Of(NuvroEngine::Application::nuvroVersion())));
    SaveSystem::EnsureSaveDirectory();
    // Kept in a local so that the same handler is added and later removed. It is added before
    // Load, so a failure raised by the first read is already noticed.
    const SaveSystem::UnreadableHandler failed(Ref<StartupLoader>(this), &StartupLoader::OnLoadFailed);
    SaveSystem::add_PlayerRecordUnreadable(failed);
    // The save files are read at once; the frame after lets the save component's
    // start-up run before the player data is made from them.
    SaveSystem::Load();
    // A first start has no main file; a main file there that does not read, with no
    // readable backup beside it, is a save that cannot be read.
    if (std::filesystem::exists(SaveSystem::MainPath()) && SaveSystem::IsMainFileUnreadable() && SaveSystem::ReadSaveFile(SaveSystem::BackupPath()).Get() == nullptr)
        loadFailed = true;
    co_yield nullptr;
    // The player data is made (kept before it initialises, as its own making does) and
    // reads the save once; an existing one reads it again.
    bool initialised = false;
    if (!loadFailed)
    {
        if (!PlayerData::HasInstance())
            PlayerData::SetInstance(ScriptRuntime::New<PlayerData>());
        initialised = PlayerData::Instance()->Initialise();
    }
    SaveSystem::remove_PlayerRecordUnreadable(failed);
    // The flag is tested again because the event may also be raised during Initialise; the handler
    // is detached by now, so the outcome is settled.
    if (!loadFailed && initialised)
    {
        // A mission already held, such as one from the save, is kept; a new one is forced only
        // when there is none. Without a manager the scene is loaded all the same.
        if (PlayerData::Instance()->get_CurrentDailyMission().Get() == nullptr)
            if (const Ref<DailyMissionManager> manager = DailyMissionManager::Instance(); manager != nullptr)
                manager->ForceNewDailyMission();
        NuvroEngine::SceneManagement::SceneManager::LoadScene(System::String::New(kFirstScene));
        co_return;
    }
    // Reached when the load failed or Initialise returned false. The panel and each of its texts
    // may be unset; the panel is switched on last, with its texts already filled.
    if (errorPanel != nullptr)
    {
        if (errorPanel->titleText != nullptr)
            errorPanel->titleText->set_text(System::String::New(Game::Core::LocalizationService::GetText(kErrorTitleKey)));
        if (errorPanel->messageText != nullptr)
            errorPanel->messageText->set_text(System::String::New(Game::Core::LocalizationService::GetText(kErrorMessageKey)));
        errorPanel->gameObject()->SetActive(true);
    }
    co_yield nullptr;
}

void ShapedTextMesh::ctor()
{
    optionA = true;
    optionB = true;
}

// The text is shaped once, at start; a later change to text or the options is not shown by itself.
// An object with no text mesh is left alone.
void ShapedTextMesh::Start()
{
    if (const Ref<NuvroEngine::TextMesh> mesh = gameObject()->GetComponent<NuvroEngine::TextMesh>(); mesh != nullptr)
        mesh->set_text(ShapedText());
}

Ref<System::String> ShapedTextMesh::ShapedText() const
{
    return Shaped(text, optionA, optionB);
}

void ShapedGuiText::ctor()
{
    optionA = true;
    optionB = true;
}

void ShapedGuiText::Start()
{
    if (const Ref<NuvroEngine::GUIText> label = gameObject()->GetComponent<NuvroEngine::GUIText>(); label != nullptr)
        label->set_text(ShapedText());
}

Ref<System::String> ShapedGuiText::ShapedText() const
{
    return Shaped(text, optionA, optionB);
}
} // namespace Game::Missions::Daily

NUVRO_SCRIPT_CLASS(Game::Missions::Daily::StartupErrorPanel, NuvroEngine::NovaBehaviour, "Game.Missions.dll", "Game.Missions", "StartupErrorPanel")
{
    c.Field("titleText", &Game::Missions::Daily::StartupErrorPanel::titleText);
    c.Field("messageText", &Game::Missions::Daily::StartupErrorPanel::messageText);
}

NUVRO_SCRIPT_CLASS(Game::Missions::Daily::StartupLoader, NuvroEngine::NovaBehaviour, "Game.Missions.dll", "Game.Missions", "StartupLoader")
{
    using Game::Missions::Daily::StartupLoader;
    c.Field("errorPanel", &StartupLoader::errorPanel);
    c.Field("loadFailed", &StartupLoader::loadFailed);
    c.Method("Awake", &StartupLoader::Awake);
    c.Method("OnDestroy", &StartupLoader::OnDestroy);
    c.Method("Start", &StartupLoader::Start);
    c.Method("OnLoadFailed", &StartupLoader::OnLoadFailed);
}

NUVRO_SCRIPT_CLASS(Game::Missions::Daily::ShapedTextMesh, NuvroEngine::NovaBehaviour, "Game.Missions.dll", "Game.Missions", "ShapedTextMesh")
{
    using Game::Missions::Daily::ShapedTextMesh;
    c.Field("text", &ShapedTextMesh::text);
    c.Field("optionA", &ShapedTextMesh::optionA);
    c.Field("optionB", &ShapedTextMesh::optionB);
    c.Method("Start", &ShapedTextMesh::Start);
}

NUVRO_SCRIPT_CLASS(Game::Missions::Daily::ShapedGuiText, NuvroEngine::NovaBehaviour, "Game.Missions.dll", "Game.Missions", "ShapedGuiText")
{
    using Game::Missions::Daily::ShapedGuiText;
    c.Field("text", &ShapedGuiText::text);
    c.Field("optionA", &ShapedGuiText::optionA);
    c.Field("optionB", &ShapedGuiText::optionB);
    c.Method("Start", &ShapedGuiText::Start);
}
