#pragma once
// A pop-up of up to three pages and two shared parts. Per-language copies of the pages are
// built ahead by BuildLanguagePages; at start the pop-up picks the copies made for the
// device's language, and the default pages for any language without copies of its own.

#include <cstdint>

#include "Game/Core/Localization/GameLanguage.h"
#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptCoroutine.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace NuvroEngine
{
class GameObject;
}

namespace Game::Core
{
class LocalizedPagePopup : public NuvroEngine::NovaBehaviour
{
public:
    using PageList = System::Collections::Generic::List<ScriptRuntime::Ref<NuvroEngine::GameObject>>;

    static constexpr const char* kLanguageLog = "LocalizedPagePopup: device language ";
    static constexpr const char* kShownLog = "LocalizedPagePopup: shown";
    static constexpr const char* kClosedLog = "LocalizedPagePopup: closed";
    // The part of a template's name that a copy replaces by the separator and the language.
    static constexpr const char* kNameMarker = "_Template";
    static constexpr const char* kNameSeparator = "_";

    void ctor();
    ScriptRuntime::IEnumerator Start();
    // The list of the language's copies; the default pages for a language without any.
    ScriptRuntime::Ref<PageList> PagesFor(GameLanguage language);

    void ShowPage1() { SetPage(0, true); }
    void ShowPage2() { SetPage(1, true); }
    void ShowPage3() { SetPage(2, true); }
    void HidePage1() { SetPage(0, false); }
    void HidePage2() { SetPage(1, false); }
    void HidePage3() { SetPage(2, false); }
    void ClosePage1() { HidePage1(); }
    void ClosePage2() { HidePage2(); }
    void HideAll();
    void Quit();
    void LogShown();
    void LogClosed();
    // Copies the three templates once per listed language, names them for it and renders
    // their localized texts in it.
    void BuildLanguagePages();

    ScriptRuntime::Ref<NuvroEngine::GameObject> page1;
    ScriptRuntime::Ref<NuvroEngine::GameObject> page2;
    ScriptRuntime::Ref<NuvroEngine::GameObject> page3;
    ScriptRuntime::Ref<NuvroEngine::GameObject> sharedPart1;
    ScriptRuntime::Ref<NuvroEngine::GameObject> sharedPart2;
    // GameLanguage values.
    ScriptRuntime::Ref<ScriptRuntime::Array<int32_t>> languages;
    ScriptRuntime::Ref<PageList> defaultPages;
    ScriptRuntime::Ref<PageList> frenchPages;
    ScriptRuntime::Ref<PageList> italianPages;
    ScriptRuntime::Ref<PageList> russianPages;
    ScriptRuntime::Ref<PageList> turkishPages;
    ScriptRuntime::Ref<PageList> spanishPages;
    ScriptRuntime::Ref<PageList> portuguesePages;
    ScriptRuntime::Ref<PageList> koreanPages;
    ScriptRuntime::Ref<PageList> japanesePages;
    ScriptRuntime::Ref<PageList> currentPages;

private:
    void SetPage(int32_t index, bool shown);
};
} // namespace Game::Core
