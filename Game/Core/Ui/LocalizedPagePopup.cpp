/*
 * Keeps one list of page copies per supported language and switches pages through currentPages,
 * which refers to one of those lists. BuildLanguagePages fills the lists from the three templates,
 * and Start picks one for the device; both go through PagesFor, so a language is built into the
 * same list it is later read from. The page switches index currentPages, so Start, HideAll or an
 * outside assignment must set it first. The registration at the end gives the script runtime its
 * access by name.
 */
#include "Game/Core/Ui/LocalizedPagePopup.h"

#include <string>

#include "Game/Core/Localization/LocalizationService.h"
#include "Game/Core/Localization/LocalizedText.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Application.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Game::Core
{
using NuvroEngine::Object;
using ScriptRuntime::Ref;

void LocalizedPagePopup::ctor()
{
    // Pointers to the fields let the loop replace the members themselves. After this PagesFor has
    // a list to return for any language, though an empty one. currentPages is left out because it
    // refers to one of these lists and owns none of its own.
    for (Ref<PageList>* list : {&defaultPages, &frenchPages, &italianPages, &russianPages, &turkishPages, &spanishPages, &portuguesePages, &koreanPages,
                                &japanesePages})
        *list = ScriptRuntime::New<PageList>();
}

ScriptRuntime::IEnumerator LocalizedPagePopup::Start()
{
    const GameLanguage language = LocalizationService::DetectSystemLanguage();
    NuvroEngine::Debug::Log(System::String::New(std::string(kLanguageLog) + std::string(GameLanguageCode(language))));
    // This shares the list and does not copy it, so pages that BuildLanguagePages later puts into
    // the same list are seen through currentPages too.
    currentPages = PagesFor(language);
    // All the work is done before this yield, which makes the method a coroutine; when resumed it
    // simply ends.
    co_yield nullptr;
}

// Returns the live list, so changes made to the result change the field's list. A further language
// with its own pages needs a field, an entry in ctor, a case here and a registered field.
Ref<LocalizedPagePopup::PageList> LocalizedPagePopup::PagesFor(GameLanguage language)
{
    switch (language)
    {
        case GameLanguage::FR:
            return frenchPages;
        case GameLanguage::IT:
            return italianPages;
        case GameLanguage::RU:
            return russianPages;
        case GameLanguage::TR:
            return turkishPages;
        case GameLanguage::ES:
            return spanishPages;
        case GameLanguage::PT:
            return portuguesePages;
        case GameLanguage::KO:
            return koreanPages;
        case GameLanguage::JA:
            return japanesePages;
        default:
            return defaultPages;
    }
}

// The index counts from zero, so ShowPage2 passes 1, and currentPages must have an entry there.
// The shared parts follow the latest call whichever page it names, so when changing pages hide the
// old one first and show the new one after it.
void LocalizedPagePopup::SetPage(int32_t index, bool shown)
{
    (*currentPages)[index]->SetActive(shown);
    sharedPart1->SetActive(shown);
    sharedPart2->SetActive(shown);
}

void LocalizedPagePopup::HideAll()
{
    // Page switches after this act on the default pages until currentPages is assigned again.
    currentPages = defaultPages;
    // Switches off the three templates and the shared parts; the copies in the language lists keep
    // their state.
    for (const Ref<NuvroEngine::GameObject>& part : {page1, page2, page3, sharedPart1, sharedPart2})
        part->SetActive(false);
}

void LocalizedPagePopup::Quit()
{
    NuvroEngine::Application::Quit();
}

void LocalizedPagePopup::LogShown()
{
    NuvroEngine::Debug::Log(System::String::New(kShownLog));
}

void LocalizedPagePopup::LogClosed()
{
    NuvroEngine::Debug::Log(System::String::New(kClosedLog));
}

// Rebuilds only the listed languages; the lists of the others stay as they are. A language without
// a case in PagesFor rebuilds defaultPages, and one listed twice is built twice, the second pass
// replacing the first.
void LocalizedPagePopup::BuildLanguagePages()
{
    for (const int32_t value : *languages)
    {
        const GameLanguage language = static_cast<GameLanguage>(value);
        Ref<PageList> list = PagesFor(language);
        for (const Ref<NuvroEngine::GameObject>& old : *list)
            Object::DestroyImmediate(old.Get());
        // Destroying an object does not take its reference out of the list. Without this, the new
        // pages would come after the dead ones and index 0 would still name a destroyed page.
        list->Clear();
        const std::string suffix = std::string(kNameSeparator) + std::string(GameLanguageCode(language));
        for (const Ref<NuvroEngine::GameObject>& page : {page1, page2, page3})
        {
            Ref<NuvroEngine::GameObject> copy = Object::Instantiate(page);
            copy->transform()->SetParent(page->transform()->parent(), true);
            // Set after the parent, because a local position is relative to it.
            copy->transform()->set_localPosition(page->transform()->localPosition());
            std::string name = System::String::Utf8Of(page->name());
            // Works on the template's name, not the copy's, and goes on searching behind the
            // inserted suffix, so it never scans its own output. "Page1_Template" becomes "Page1_"
            // and the language code; a name without the marker stays unchanged.
            for (size_t at = name.find(kNameMarker); at != std::string::npos; at = name.find(kNameMarker, at + suffix.size()))
                name.replace(at, std::string(kNameMarker).size(), suffix);
            copy->set_name(System::String::New(name));
            list->Add(copy);
        }
        for (const Ref<NuvroEngine::GameObject>& copy : *list)
        {
            // The true argument takes in texts on inactive children, so hidden parts of a page are
            // localized as well.
            Ref<ScriptRuntime::Array<Ref<LocalizedText>>> texts = copy->GetComponentsInChildren<LocalizedText>(true);
            for (const Ref<LocalizedText>& text : *texts)
                text->ApplyFor(language);
        }
    }
}
} // namespace Game::Core

// The strings are the names the script side uses, so renaming a C++ member must leave its string
// alone. PagesFor and SetPage are not registered and are reached from C++ only.
NUVRO_SCRIPT_CLASS(Game::Core::LocalizedPagePopup, NuvroEngine::NovaBehaviour, "Game.Core.dll", "Game.Core", "LocalizedPagePopup")
{
    using Game::Core::LocalizedPagePopup;
    c.Field("page1", &LocalizedPagePopup::page1);
    c.Field("page2", &LocalizedPagePopup::page2);
    c.Field("page3", &LocalizedPagePopup::page3);
    c.Field("sharedPart1", &LocalizedPagePopup::sharedPart1);
    c.Field("sharedPart2", &LocalizedPagePopup::sharedPart2);
    c.Field("languages", &LocalizedPagePopup::languages);
    c.Field("defaultPages", &LocalizedPagePopup::defaultPages);
    c.Field("frenchPages", &LocalizedPagePopup::frenchPages);
    c.Field("italianPages", &LocalizedPagePopup::italianPages);
    c.Field("russianPages", &LocalizedPagePopup::russianPages);
    c.Field("turkishPages", &LocalizedPagePopup::turkishPages);
    c.Field("spanishPages", &LocalizedPagePopup::spanishPages);
    c.Field("portuguesePages", &LocalizedPagePopup::portuguesePages);
    c.Field("koreanPages", &LocalizedPagePopup::koreanPages);
    c.Field("japanesePages", &LocalizedPagePopup::japanesePages);
    c.Field("currentPages", &LocalizedPagePopup::currentPages);
    c.Method("ctor", &LocalizedPagePopup::ctor);
    c.Method("Start", &LocalizedPagePopup::Start);
    c.Method("ShowPage1", &LocalizedPagePopup::ShowPage1);
    c.Method("ShowPage2", &LocalizedPagePopup::ShowPage2);
    c.Method("ShowPage3", &LocalizedPagePopup::ShowPage3);
    c.Method("HidePage1", &LocalizedPagePopup::HidePage1);
    c.Method("HidePage2", &LocalizedPagePopup::HidePage2);
    c.Method("HidePage3", &LocalizedPagePopup::HidePage3);
    c.Method("ClosePage1", &LocalizedPagePopup::ClosePage1);
    c.Method("ClosePage2", &LocalizedPagePopup::ClosePage2);
    c.Method("HideAll", &LocalizedPagePopup::HideAll);
    c.Method("Quit", &LocalizedPagePopup::Quit);
    c.Method("LogShown", &LocalizedPagePopup::LogShown);
    c.Method("LogClosed", &LocalizedPagePopup::LogClosed);
    c.Method("BuildLanguagePages", &LocalizedPagePopup::BuildLanguagePages);
}
