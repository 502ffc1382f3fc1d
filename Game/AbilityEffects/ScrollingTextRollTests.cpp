// The scrolling roll: the lines a build makes from the entries (and a second build that
// keeps only the protected children), the scroll that starts over past the end marker,
// the disable that stops only the scroll, and the voice set a draw picks.

#include "Game/AbilityEffects/ScrollingTextRoll.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Game/AbilityEffects/SmoothFollow.h"
#include "Game/Core/Localization/LocalizedText.h"
#include "Game/Core/Localization/TestLocalizationHost.h"
#include "Game/Core/Services/RecordingSoundPlayer.h"
#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "ScriptApi/CoreModule/FakeEngineObjects.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/RichText/RichTextBase.h"

namespace
{
using Game::AbilityEffects::ScrollingTextRoll;
using Game::AbilityEffects::TextRollEntry;
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;

// Fixture with a complete roll that has not started yet: the roll's object stays inactive, so each
// test decides when the first build and scroll happen by calling SetActive(true). Loop time moves
// only through m_Loop.Frame.
class ScrollingTextRollTest : public ScriptLoopTest
{
protected:
    static constexpr int32_t kRollLayer = 5;

    void SetUp() override
    {
        ScriptLoopTest::SetUp();
        m_Fakes = std::make_unique<ScriptRuntime::FakeInternalCalls>();
        // Any layer name other than kLayerName gives -1, so a line found on layer 5 proves that
        // the roll asked for the right name.
        m_Fakes->Add<int32_t(ScriptRuntime::Object*)>("NuvroEngine.LayerMask::NameToLayer(System.String)", [](ScriptRuntime::Object* name) {
            return static_cast<System::String*>(name)->ToUtf8() == ScrollingTextRoll::kLayerName ? kRollLayer : -1;
        }).Static();
        // The lambda reads m_Draw at call time through the fixture, so a test can change the draw
        // after SetUp and the next read sees it.
        m_Fakes->Add<float()>("NuvroEngine.Random::get_value", [this] { return m_Draw; });
        m_Host.m_Settings.tables.push_back(ScrollingTextRoll::kTextTable);
        for (const char* table : {"Common", "Battle"})
            m_Host.AddTable("EN", table, "<texts/>");
        // One text for each entry that has a key; the spacer added below has an empty key and so
        // has no text here. The tables go in before Install.
        m_Host.AddTable("EN", ScrollingTextRoll::kTextTable,
                        "<texts><entry key='title'>Made by</entry><entry key='name'>Everyone</entry><entry key='end'>The End</entry></texts>");
        m_Host.Install();

        m_Content = Make("Content");
        // These two names are expected to survive every build. "Old line" below is an unprotected
        // child that the first build must already remove, since it is missing from the names the
        // first test expects.
        for (const char* kept : {"Background", "Big FRAME"})
            Make(kept)->SetParent(m_Content, false);
        Make("Old line")->SetParent(m_Content, false);
        m_Start = Make("Start");
        // The markers stand at y -100 and 100, and Content has no position set here, so the
        // positions seen in the scroll test come from the roll itself.
        m_Start->set_position(Vector3{0.0f, -100.0f, 0.0f});
        m_End = Make("End");
        m_End->set_position(Vector3{0.0f, 100.0f, 0.0f});
        m_Followed = Make("Followed");
        // Away from the origin on purpose: the scroll test expects x 0 after the start, which
        // would prove nothing if the object already stood there.
        m_Followed->set_position(Vector3{5.0f, 5.0f, 5.0f});
        m_HeadingMaterial = NuvroEngine::NewFakeEngineObject<NuvroEngine::Material>();
        m_OwnMaterial = NuvroEngine::NewFakeEngineObject<NuvroEngine::Material>();

        m_RollObject = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("Roll"));
        // Deactivated before any component is added, so the roll cannot start while its markers,
        // material and entries are still unset.
        m_RollObject->SetActive(false);
        Ref<Game::AbilityEffects::SmoothFollow> companion = m_RollObject->AddComponent<Game::AbilityEffects::SmoothFollow>();
        companion->FollowTarget = m_Followed;
        m_Roll = m_RollObject->AddComponent<ScrollingTextRoll>();
        m_Roll->Content = m_Content;
        m_Roll->StartMarker = m_Start;
        m_Roll->EndMarker = m_End;
        m_Roll->HeadingMaterial = m_HeadingMaterial;
        m_Roll->Entries = ScriptRuntime::New<System::Collections::Generic::List<Ref<TextRollEntry>>>();
        // One entry of each type: heading (1), line (2), spacer (0) and banner (3). Only the
        // banner brings its own material, which lets the first test tell it from HeadingMaterial.
        AddEntry("title", 1);
        AddEntry("name", 2);
        AddEntry("", 0, 40.0f);
        AddEntry("end", 3, 0.0f, m_OwnMaterial);
    }
    // Undoes SetUp from the outside in: the objects are destroyed while the fake engine calls
    // still exist, and the base fixture closes last.
    void TearDown() override
    {
        m_Roll = nullptr;
        for (Ref<NuvroEngine::GameObject> object : m_Made)
            if (NuvroEngine::Object::op_Implicit(object.Get()))
                NuvroEngine::Object::DestroyImmediate(object.Get());
        m_Made.clear();
        if (NuvroEngine::Object::op_Implicit(m_RollObject.Get()))
            NuvroEngine::Object::DestroyImmediate(m_RollObject.Get());
        m_RollObject = nullptr;
        m_Content = m_Start = m_End = m_Followed = nullptr;
        m_HeadingMaterial = m_OwnMaterial = nullptr;
        m_Fakes.reset();
        ScriptLoopTest::TearDown();
    }
    // Creates a named object and records it in m_Made for TearDown, then returns its transform,
    // which is what the roll's fields and SetParent take.
    Ref<NuvroEngine::Transform> Make(const char* name)
    {
        m_Made.push_back(ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New(name)));
        return m_Made.back()->transform();
    }
    // HasMaterial follows from the argument, so the flag and the material of an entry cannot
    // disagree. Entries must already hold a list when this is called.
    void AddEntry(const char* key, int32_t type, float spacing = 0.0f, Ref<NuvroEngine::Material> material = nullptr)
    {
        Ref<TextRollEntry> entry = ScriptRuntime::New<TextRollEntry>();
        entry->Key = System::String::New(key);
        entry->Type = type;
        entry->Spacing = spacing;
        entry->HasMaterial = material != nullptr;
        entry->Material = material;
        m_Roll->Entries->Add(entry);
    }
    // Names in sibling order, so one comparison checks which children exist, their order and their
    // number.
    std::vector<std::string> ChildNames()
    {
        std::vector<std::string> names;
        for (int32_t i = 0; i < m_Content->childCount(); ++i)
            names.push_back(m_Content->GetChild(i)->name()->ToUtf8());
        return names;
    }
    Ref<RichText::RichTextBase> TextOf(int32_t child) { return m_Content->GetChild(child)->GetComponent<RichText::RichTextBase>(); }
    float ContentY() { return m_Content->position().y; }
    // Also checks, as a side effect, that each request went to the voice group; a wrong group
    // fails the test that called this.
    std::vector<std::string> PlayedNames()
    {
        std::vector<std::string> names;
        for (const Game::Core::SoundPlayRequest& request : m_Sounds.m_Requests)
        {
            EXPECT_EQ(Game::Core::SoundGroup::VoiceGroup, request.group);
            names.push_back(request.name);
        }
        return names;
    }

    Game::Core::TestLocalizationHost m_Host;
    Game::Core::RecordingSoundPlayer m_Sounds;
    std::unique_ptr<ScriptRuntime::FakeInternalCalls> m_Fakes;
    // The value handed out by the faked Random; the default 0 falls in the range that picks voice
    // set A.
    float m_Draw = 0.0f;
    std::vector<Ref<NuvroEngine::GameObject>> m_Made;
    Ref<NuvroEngine::GameObject> m_RollObject;
    Ref<ScrollingTextRoll> m_Roll;
    Ref<NuvroEngine::Transform> m_Content, m_Start, m_End, m_Followed;
    Ref<NuvroEngine::Material> m_HeadingMaterial, m_OwnMaterial;
};

TEST_F(ScrollingTextRollTest, TheBuildLaysOutEachTypeOfLineBelowTheLastWithItsTextAndLook)
{
    m_RollObject->SetActive(true);
    ASSERT_EQ((std::vector<std::string>{"Background", "Big FRAME", "Line 1 title", "Line 2 name", "Line 0 ", "Line 3 end"}), ChildNames());
    struct Case
    {
        int32_t child;
        float y;
        const char* text;
        float size;
        bool autoSize;
        // The y values are local to Content and grow downwards from its origin: the gaps are 20
        // from heading to line, 10 to the spacer and 60 to the banner.
        float height;
    } cases[] = {
        {2, -30.0f, "Made by", 200.0f, false, 0.0f},
        {3, -50.0f, "Everyone", 150.0f, false, 0.0f},
        {4, -60.0f, "", 36.0f, false, 0.0f},
        {5, -120.0f, "The End", 200.0f, true, 30.0f},
    };
    for (const Case& c : cases)
    {
        const Ref<NuvroEngine::Transform> line = m_Content->GetChild(c.child);
        const Ref<RichText::RichTextBase> text = TextOf(c.child);
        // The spacer passes this too: it has a text component, just with empty text. Stopping here
        // keeps the checks below from using a null reference.
        ASSERT_NE(nullptr, text) << c.child;
        EXPECT_EQ(c.y, line->localPosition().y) << c.child;
        EXPECT_EQ(0.0f, line->localPosition().x) << c.child;
        EXPECT_EQ(kRollLayer, line->gameObject()->layer()) << c.child;
        EXPECT_EQ(c.text, System::String::Utf8Of(text->text())) << c.child;
        EXPECT_EQ(c.size, text->fontSize()) << c.child;
        EXPECT_EQ(ScrollingTextRoll::kLineAlignment, text->alignment()) << c.child;
        EXPECT_EQ(c.autoSize, text->enableAutoSizing()) << c.child;
        EXPECT_EQ(350.0f, text->rectSize().x) << c.child;
        EXPECT_EQ(c.height, text->rectSize().y) << c.child;
        EXPECT_TRUE(text->enableWordWrapping()) << c.child;
    }
    // The banner sizes itself between these limits; the 200 in its case above equals the upper
    // one.
    EXPECT_EQ(140.0f, TextOf(5)->fontSizeMin());
    EXPECT_EQ(200.0f, TextOf(5)->fontSizeMax());
    EXPECT_EQ(m_HeadingMaterial.Get(), TextOf(2)->fontSharedMaterial().Get());
    EXPECT_EQ(m_OwnMaterial.Get(), TextOf(5)->fontSharedMaterial().Get()) << "the entry's material replaces the banner's";
    EXPECT_EQ(m_Content->GetChild(5).Get(), m_Roll->LastLine.Get());

    // Headings and banners get the two language overrides; lines get none; spacers no text.
    struct Localized
    {
        int32_t child;
        bool present;
        bool overrides;
    } localized[] = {{2, true, true}, {3, true, false}, {4, false, false}, {5, true, true}};
    // A spacer must lack the component altogether, while a plain line must have it with the
    // overrides switched off.
    for (const Localized& c : localized)
    {
        const Ref<Game::Core::LocalizedText> component = m_Content->GetChild(c.child)->GetComponent<Game::Core::LocalizedText>();
        ASSERT_EQ(c.present, component != nullptr) << c.child;
        if (!c.present)
            continue;
        EXPECT_EQ(c.overrides, component->UseLanguageOverrides) << c.child;
        if (!c.overrides)
            continue;
        // An assertion, not an expectation, because the next lines index both elements.
        ASSERT_EQ(2, component->LanguageOverrides->Length());
        EXPECT_EQ(Game::Core::GameLanguage::JA, (*component->LanguageOverrides)[0].Language);
        EXPECT_EQ(Game::Core::GameLanguage::KO, (*component->LanguageOverrides)[1].Language);
        EXPECT_TRUE((*component->LanguageOverrides)[1].OverrideDilation);
        EXPECT_EQ(0.12f, (*component->LanguageOverrides)[1].Dilation);
    }
}

TEST_F(ScrollingTextRollTest, ASecondBuildKeepsOnlyTheProtectedChildrenAndItsOwnLines)
{
    m_RollObject->SetActive(true);
    // A new list replaces the four entries, so any of their lines still present after Build would
    // show up among the names.
    m_Roll->Entries = ScriptRuntime::New<System::Collections::Generic::List<Ref<TextRollEntry>>>();
    AddEntry("name", 2);
    m_Roll->Build();
    EXPECT_EQ((std::vector<std::string>{"Background", "Big FRAME", "Line 2 name"}), ChildNames());
    // The same kind of entry sat at -50 in the first build; at 0 it shows that the second build
    // does not continue from where the first one ended.
    EXPECT_EQ(0.0f, m_Content->GetChild(2)->localPosition().y);
    EXPECT_EQ(m_Content->GetChild(2).Get(), m_Roll->LastLine.Get());
}

TEST_F(ScrollingTextRollTest, TheScrollStartsOverOnceTheLastLineIsPastTheEndMarker)
{
    m_RollObject->SetActive(true);
    EXPECT_EQ(0.0f, m_Followed->localPosition().x) << "the companion's object is put at the origin";
    EXPECT_EQ(0.0f, m_Content->position().x);
    // Content starts 15 below the start marker; the last line sits 120 below Content, so
    // the roll restarts once Content is above 100 + 15 + 120.
    std::vector<float> seen = {ContentY()};
    // From -114 to 235 takes 349 steps of 1, so the restart falls on frame 350 and 400 frames are
    // enough to see it, yet too few for a second one.
    for (int frame = 0; frame < 400; ++frame)
    {
        m_Loop.Frame(0.02);
        seen.push_back(ContentY());
    }
    EXPECT_EQ(-114.0f, seen[0]) << "the first step is taken at once";
    // 0 can stand for "not found" because the search begins at 1. The first drop in height marks
    // the restart.
    size_t restart = 0;
    for (size_t i = 1; i < seen.size() && restart == 0; ++i)
        if (seen[i] < seen[i - 1])
            restart = i;
    ASSERT_NE(0u, restart) << "the roll never started over";
    // Exact comparison works here because every position is a whole number, which a float of this
    // size holds without rounding.
    for (size_t i = 1; i < restart; ++i)
        EXPECT_EQ(seen[i - 1] + 1.0f, seen[i]);
    EXPECT_EQ(235.0f, seen[restart - 1]) << "not yet more than 15 above the end marker";
    // The second pass begins at the same height as the first, again with its first step already
    // taken.
    EXPECT_EQ(-114.0f, seen[restart]);
}

TEST_F(ScrollingTextRollTest, DisablingStopsTheScrollButNotTheVoices)
{
    m_RollObject->SetActive(true);
    m_Loop.Frame(0.25);
    m_Roll->set_enabled(false);
    const float stopped = ContentY();
    // 90 frames of 0.25 s make 22.5 s, long enough to pass the 20 s before the first voice. A
    // shorter wait would leave the request list empty and say nothing about the voice routine.
    for (int frame = 0; frame < 90; ++frame)
        m_Loop.Frame(0.25);
    EXPECT_EQ(stopped, ContentY());
    EXPECT_FALSE(m_Sounds.m_Requests.empty()) << "the voice routine plays on";
}

TEST_F(ScrollingTextRollTest, ADrawOfAtMostOneHalfPicksTheFirstVoiceSetAndEachLineFollowsFiveSecondsLater)
{
    struct Case
    {
        float draw;
        const char* set;
    } cases[] = {{0.5f, "A"}, {0.0f, "A"}, {0.50000006f, "B"}, {1.0f, "B"}};
    m_RollObject->SetActive(true);
    for (const Case& c : cases)
    {
        m_Draw = c.draw;
        m_Sounds.m_Requests.clear();
        // The draw is set before Restart so that the new run uses it. Activation already began a
        // voice routine; if it went on beside the new one, the count of one request below would
        // fail.
        m_Roll->Restart();
        // 79 frames reach 19.75 s, and the two after them 20.25 s, so the first voice is caught in
        // a window of half a second.
        for (int frame = 0; frame < 79; ++frame)
            m_Loop.Frame(0.25);
        EXPECT_TRUE(m_Sounds.m_Requests.empty()) << "nothing before 20 s";
        for (int frame = 0; frame < 2; ++frame)
            m_Loop.Frame(0.25);
        EXPECT_EQ(1u, m_Sounds.m_Requests.size()) << c.draw;
        for (int frame = 0; frame < 80; ++frame)
            m_Loop.Frame(0.25);
        const std::string prefix = std::string(ScrollingTextRoll::kVoicePrefix) + "Thanks" + c.set;
        EXPECT_EQ((std::vector<std::string>{prefix + "1", prefix + "2", prefix + "3", prefix + "4"}), PlayedNames()) << c.draw;
    }
}
} // namespace
