// The pop-up of localized pages on the real player loop over a test localization host:
// the page list of each language code, the copies built per language (named, placed and
// rebuilt), the device's language picked at start, and the page switches.

#include "Game/Core/Ui/LocalizedPagePopup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/Core/Localization/TestLocalizationHost.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace
{
using Game::Core::GameLanguage;
using Game::Core::LocalizedPagePopup;
using ScriptRuntime::Ref;

// Holds a pop-up that stays inactive, with its templates under a common root, so that the tests
// call its methods directly and decide themselves what currentPages is.
class LocalizedPagePopupTest : public ScriptLoopTest
{
protected:
    void SetUp() override
    {
        ScriptLoopTest::SetUp();
        m_Host.m_SystemLanguage = 99;
        m_Host.Install();
        m_Root = Make("popup root");
        Ref<NuvroEngine::GameObject> holder = Make("popup");
        // Made inactive before the component is added, so the player loop does not run Start on
        // this pop-up.
        holder->SetActive(false);
        m_Popup = holder->AddComponent<LocalizedPagePopup>();
        int index = 0;
        // Template n is named "Page" and n plus the marker, and stands at local (n, 2, 0). The
        // differing x tells the copies apart when their placement is checked.
        for (Ref<NuvroEngine::GameObject>* page : {&m_Popup->page1, &m_Popup->page2, &m_Popup->page3})
        {
            *page = Make(("Page" + std::to_string(++index) + LocalizedPagePopup::kNameMarker).c_str());
            (*page)->transform()->set_parent(m_Root->transform());
            (*page)->transform()->set_localPosition({static_cast<float>(index), 2, 0});
        }
        m_Popup->sharedPart1 = Make("frame");
        m_Popup->sharedPart2 = Make("close button");
    }
    void TearDown() override
    {
        // Dropped before the base teardown, so that the fixture holds no script objects past it.
        m_Popup = nullptr;
        m_Root = nullptr;
        ScriptLoopTest::TearDown();
    }
    static Ref<NuvroEngine::GameObject> Make(const char* name) { return ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New(name)); }
    // Stores the languages as plain integers, as the field does. No values give an array of length
    // zero, not a null one.
    static Ref<ScriptRuntime::Array<int32_t>> Languages(std::vector<GameLanguage> values)
    {
        Ref<ScriptRuntime::Array<int32_t>> array = ScriptRuntime::NewArray<int32_t>(static_cast<int32_t>(values.size()));
        for (size_t i = 0; i < values.size(); ++i)
            (*array)[static_cast<int32_t>(i)] = static_cast<int32_t>(values[i]);
        return array;
    }
    // Keeps the list's order, so comparing names also checks the order in which the pages were
    // added.
    static std::vector<std::string> Names(const Ref<LocalizedPagePopup::PageList>& list)
    {
        std::vector<std::string> names;
        for (const Ref<NuvroEngine::GameObject>& page : *list)
            names.push_back(page->name()->ToUtf8());
        return names;
    }

    Game::Core::TestLocalizationHost m_Host;
    Ref<NuvroEngine::GameObject> m_Root;
    Ref<LocalizedPagePopup> m_Popup;
};

TEST_F(LocalizedPagePopupTest, EachCopiedLanguageHasItsListAndEveryOtherTheDefaultPages)
{
    struct Case
    {
        int32_t value;
        // A pointer to member lets the table name the expected list, which is then looked up on
        // the fixture's pop-up.
        Ref<LocalizedPagePopup::PageList> LocalizedPagePopup::*list;
    };
    // The numbers are cast straight to GameLanguage, so the table also fails if the enum is
    // renumbered, which would change the meaning of stored language arrays. The rows 37, 0 and 999
    // have no case in PagesFor and end at the default list.
    const Case cases[] = {
        {82, &LocalizedPagePopup::frenchPages},   {105, &LocalizedPagePopup::italianPages},    {154, &LocalizedPagePopup::russianPages},
        {184, &LocalizedPagePopup::turkishPages}, {57, &LocalizedPagePopup::spanishPages},     {147, &LocalizedPagePopup::portuguesePages},
        {117, &LocalizedPagePopup::koreanPages},  {109, &LocalizedPagePopup::japanesePages},   {37, &LocalizedPagePopup::defaultPages},
        {0, &LocalizedPagePopup::defaultPages},   {999, &LocalizedPagePopup::defaultPages},
    };
    for (const Case& c : cases)
    {
        ASSERT_NE(nullptr, ((*m_Popup).*c.list).Get()) << "made by the constructor";
        // Compares the list objects, not their contents: every list is still empty here, so a
        // wrong one would look equal.
        EXPECT_EQ(((*m_Popup).*c.list).Get(), m_Popup->PagesFor(static_cast<GameLanguage>(c.value)).Get()) << c.value;
    }
}

TEST_F(LocalizedPagePopupTest, BuiltCopiesAreNamedForTheirLanguageAndPlacedLikeTheirTemplates)
{
    m_Popup->languages = Languages({GameLanguage::FR, GameLanguage::JA});
    m_Popup->BuildLanguagePages();
    const std::string fr(Game::Core::GameLanguageCode(GameLanguage::FR));
    EXPECT_EQ((std::vector<std::string>{"Page1_" + fr, "Page2_" + fr, "Page3_" + fr}), Names(m_Popup->frenchPages));
    EXPECT_EQ(3, m_Popup->japanesePages->Count());
    // Both listed languages have lists of their own, so nothing is added to the default pages.
    EXPECT_EQ(0, m_Popup->defaultPages->Count());
    // Index 1 is the copy of the second template, so its local position is expected to be (2, 2,
    // 0) under the same root.
    Ref<NuvroEngine::GameObject> copy = (*m_Popup->frenchPages)[1];
    EXPECT_EQ(m_Root->transform().Get(), copy->transform()->parent().Get());
    EXPECT_EQ((NuvroEngine::Vector3{2, 2, 0}), copy->transform()->localPosition());

    // Built again, the old copies go and new ones take their place.
    Ref<NuvroEngine::GameObject> first = (*m_Popup->frenchPages)[0];
    // Only French is listed this time, so only its list is cleared and refilled.
    m_Popup->languages = Languages({GameLanguage::FR});
    m_Popup->BuildLanguagePages();
    EXPECT_EQ(3, m_Popup->frenchPages->Count());
    // A reference to a destroyed object compares equal to null even while it is held. No frame
    // runs in between, so this holds only because the old copies are destroyed immediately.
    EXPECT_TRUE(first == nullptr) << "destroyed at once";
    EXPECT_NE(first.Get(), (*m_Popup->frenchPages)[0].Get());

    // With no languages the outer loop never runs, so the French list is not even cleared.
    m_Popup->languages = Languages({});
    m_Popup->BuildLanguagePages();
    EXPECT_EQ(3, m_Popup->frenchPages->Count()) << "an empty list builds nothing";
}

TEST_F(LocalizedPagePopupTest, StartPicksTheDevicesLanguageAndThePagesShowWithTheSharedParts)
{
    m_Popup->languages = Languages({GameLanguage::FR});
    m_Popup->BuildLanguagePages();
    struct Case
    {
        const char* culture;
        bool french;
    };
    // "fr" leads to a list of its own, while "de" has no case in PagesFor and falls back to the
    // default pages.
    for (const Case& c : {Case{"fr", true}, Case{"de", false}})
    {
        m_Host.m_CultureCode = c.culture;
        LogCapture log;
        // Each culture gets a new pop-up, since Start picks the list once per component.
        Ref<NuvroEngine::GameObject> holder = Make("another popup");
        holder->SetActive(false);
        Ref<LocalizedPagePopup> popup = holder->AddComponent<LocalizedPagePopup>();
        // Replaces the empty list from the constructor by the one already built. Both pop-ups then
        // share one object, which is what the pointer comparison below relies on.
        popup->frenchPages = m_Popup->frenchPages;
        // Activated only after its fields are set; the next frame then runs Start.
        holder->SetActive(true);
        m_Loop.Frame(0.1);
        EXPECT_EQ(c.french ? m_Popup->frenchPages.Get() : popup->defaultPages.Get(), popup->currentPages.Get()) << c.culture;
        EXPECT_EQ(1, log.Count(LocalizedPagePopup::kLanguageLog)) << c.culture;
    }

    // Start never ran on this pop-up, so the list is chosen by hand before the page switches use
    // it.
    m_Popup->currentPages = m_Popup->frenchPages;
    m_Popup->ShowPage2();
    EXPECT_TRUE((*m_Popup->frenchPages)[1]->activeSelf());
    EXPECT_TRUE(m_Popup->sharedPart1->activeSelf());
    EXPECT_TRUE(m_Popup->sharedPart2->activeSelf());
    m_Popup->HidePage2();
    EXPECT_FALSE((*m_Popup->frenchPages)[1]->activeSelf());
    EXPECT_FALSE(m_Popup->sharedPart1->activeSelf());
    // Turns on the first copy and the shared parts, so that HideAll has something to switch off
    // and something to leave alone.
    m_Popup->ShowPage1();
    m_Popup->HideAll();
    EXPECT_EQ(m_Popup->defaultPages.Get(), m_Popup->currentPages.Get());
    EXPECT_TRUE((*m_Popup->frenchPages)[0]->activeSelf()) << "the copies are not touched";
    EXPECT_FALSE(m_Popup->page1->activeSelf());
    EXPECT_FALSE(m_Popup->sharedPart2->activeSelf());
}
} // namespace
