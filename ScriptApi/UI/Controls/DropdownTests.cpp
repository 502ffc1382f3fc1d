// The drop-down's value, caption and template checks, on the fake UI host.

#include "ScriptApi/UI/Controls/Dropdown.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScriptApi/TextRenderingModule/TestTextCalls.h"
#include "ScriptApi/UI/EventSystem/UIEventTestSupport.h"
#include "ScriptApi/UI/FontUpdateTracker.h"
#include "ScriptApi/UI/ObjectPool.h"

namespace
{
using namespace NuvroEngine::UI;
using ScriptRuntime::Ref;

// Remembers the values the drop-down reports.
class DropdownValueListener : public NuvroEngine::NovaBehaviour
{
public:
    // Stores the reported value, which may differ from the one written when that was out of range.
    void OnChanged(int32_t value) { values.push_back(value); }
    std::vector<int32_t> values;
};
} // namespace

NUVRO_SCRIPT_CLASS(DropdownValueListener, NuvroEngine::NovaBehaviour, "NuvroEngine.UI.Tests.dll", "NuvroEngine.UI.Tests", "DropdownValueListener") {}

namespace
{
// Has a caption and a listener but no template, so the value tests run without any list and the
// template test can begin from the missing-template case.
class DropdownTest : public UIEventTestFixture
{
protected:
    void SetUp() override
    {
        UIEventTestFixture::SetUp();
        textCalls = std::make_unique<NuvroEngine::TestTextCalls>();
        // Reads the member at each call, so a test can leave play mode halfway through by changing
        // the field.
        host->fakes.Add<bool()>("NuvroEngine.Application::get_isPlaying()", [this] { return playing; });
        Ref<NuvroEngine::GameObject> root = host->NewRectGameObject(NuvroEngine::Rect{-80, -15, 160, 30}, NuvroEngine::Vector3{0, 0, 0});
        dropdown = host->AddComponent<Dropdown>(root.Get());
        caption = host->AddComponent<Text>(host->NewRectGameObject(NuvroEngine::Rect{}, NuvroEngine::Vector3{}, NuvroEngine::Quaternion{0, 0, 0, 1}, root.Get()).Get());
        dropdown->set_captionText(caption);
        listener = host->AddComponent<DropdownValueListener>(host->NewGameObject().Get());
        dropdown->onValueChanged()->AddListener(Dropdown::DropdownEvent::Action(listener.Get(), &DropdownValueListener::OnChanged));
    }
    void TearDown() override
    {
        // References held by the fixture are dropped before the host and the collection; the text
        // calls are released only afterwards.
        dropdown = nullptr;
        caption = nullptr;
        listener = nullptr;
        Selectable::ResetForTests();
        FontUpdateTracker::ResetForTests();
        Graphic::ResetForTests();
        EventSystem::ResetForTests();
        host.reset();
        ScriptRuntime::CollectGarbage();
        textCalls.reset();
        UIEventTestFixture::TearDown();
    }
    // Goes through the string overload, so these options carry text and no image.
    void AddOptions(std::vector<const char*> texts)
    {
        auto list = ScriptRuntime::New<System::Collections::Generic::List<Ref<System::String>>>();
        for (const char* text : texts)
            list->Add(System::String::New(text));
        dropdown->AddOptions(list);
    }

    std::unique_ptr<NuvroEngine::TestTextCalls> textCalls;
    Ref<Dropdown> dropdown;
    Ref<Text> caption;
    Ref<DropdownValueListener> listener;
    // Play mode by default, where writing an unchanged value is silent.
    bool playing = true;
};

TEST_F(DropdownTest, TheValueStaysWithinTheOptionsAndReportsWhatItStored)
{
    dropdown->set_value(2);
    EXPECT_EQ(0, dropdown->value()) << "no options: ignored while playing";
    EXPECT_TRUE(listener->values.empty());
    AddOptions({"one", "two", "three"});
    EXPECT_EQ("one", caption->text()->ToUtf8());
    // Starts from value 0 with three options. 10 is brought down to the last index 2, and -1 up to
    // 0. Every row changes the stored value, so each must produce one report.
    const struct
    {
        int32_t set;
        int32_t stored;
        const char* caption;
    } cases[] = {{1, 1, "two"}, {10, 2, "three"}, {-1, 0, "one"}, {2, 2, "three"}};
    for (const auto& c : cases)
    {
        dropdown->set_value(c.set);
        EXPECT_EQ(c.stored, dropdown->value()) << c.set;
        EXPECT_EQ(c.caption, caption->text()->ToUtf8()) << c.set;
    }
    // The listener receives the stored values, not the written ones: 10 arrives as 2 and -1 as 0.
    EXPECT_EQ((std::vector<int32_t>{1, 2, 0, 2}), listener->values);
    dropdown->set_value(2);
    EXPECT_EQ(4u, listener->values.size()) << "the same value raises nothing while playing";
    EXPECT_EQ("marker Dropdown.value", host->profilerSamples.back());

    // The same write of 2 that was silent a moment ago now adds a fifth report.
    playing = false;
    dropdown->set_value(2);
    EXPECT_EQ(5u, listener->values.size()) << "outside play every write is reported";
}

TEST_F(DropdownTest, ClearingTheOptionsShowsNothing)
{
    Ref<Image> image = host->AddComponent<Image>(host->NewRectGameObject(NuvroEngine::Rect{}, NuvroEngine::Vector3{}).Get());
    dropdown->set_captionImage(image);
    AddOptions({"one"});
    // The caption has to lose the text of "one", and the image is disabled as well as emptied, so
    // no blank rectangle is left showing.
    dropdown->ClearOptions();
    EXPECT_EQ("", caption->text()->ToUtf8());
    EXPECT_EQ(nullptr, image->sprite().Get());
    EXPECT_FALSE(image->enabled());
}

TEST_F(DropdownTest, ATemplateWithoutAToggleLogsAndStaysHidden)
{
    // No template is set yet, so this opening logs the first error and builds nothing.
    dropdown->Show();
    ASSERT_EQ(1u, host->log.size());
    EXPECT_NE(std::string::npos, host->log[0].find("no template")) << host->log[0];

    // A bare rect object: present as a template, but with no toggle anywhere below it.
    Ref<NuvroEngine::GameObject> templateObject = host->NewRectGameObject(NuvroEngine::Rect{0, 0, 160, 150}, NuvroEngine::Vector3{}, NuvroEngine::Quaternion{0, 0, 0, 1},
                                                                           dropdown->gameObject().Get());
    dropdown->set_template(Ref<NuvroEngine::RectTransform>(static_cast<NuvroEngine::RectTransform*>(templateObject->transform().Get())));
    AddOptions({"one", "two", "three"});
    // The earlier failure left m_ValidTemplate false, so the new template is checked here and logs
    // an error of its own.
    dropdown->Show();
    ASSERT_EQ(2u, host->log.size());
    EXPECT_NE(std::string::npos, host->log[1].find("no toggle")) << host->log[1];
    // Validation switches the template on to search it, so this checks that the failing path
    // switches it off again.
    EXPECT_FALSE(templateObject->activeSelf());
    EXPECT_FALSE(dropdown->m_ValidTemplate);
    EXPECT_EQ(nullptr, dropdown->dropdownList().Get());
}
} // namespace
