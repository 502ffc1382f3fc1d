// The small scene helpers: the resolution boot's tier from screen and memory, the texture
// suffix it sets and the first scene it loads; the split bar's two parts in tenths (in
// floating point), hidden without a value.

#include "Game/Platform/ResolutionBoot.h"
#include "Game/Platform/SplitBar.h"

#include <memory>
#include <string>
#include <vector>

#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "Platform/Sprite2D/SpriteCollection.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "ScriptApi/CoreModule/FakeCoreCalls.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace
{
using Game::Platform::ResolutionBoot;
using Game::Platform::SplitBar;
using ScriptRuntime::Ref;
using Sprite2DToolkit::ClippedSpriteComponent;

// Lets a test set the screen, the memory and the log's contents through plain members, and records
// scene loads instead of performing them.
class SceneHelpersTest : public ScriptLoopTest
{
protected:
    void SetUp() override
    {
        m_MoreImages.push_back("Game.Core.dll");
        m_MoreImages.push_back("Game.Toolkits.dll");
        ScriptLoopTest::SetUp();
        // The sprite toolkit's statics, the platform suffix among them, outlive a test. They are
        // reset here and again in TearDown, so neither an earlier nor a later test sees a changed
        // suffix.
        Sprite2D::ResetStatics();
        m_Fakes = std::make_unique<ScriptRuntime::FakeInternalCalls>();
        NuvroEngine::AddFakeLogCall(*m_Fakes, &m_Log);
        // These getters read the members on each call, so a row can change the size and memory
        // without registering the fakes again.
        m_Fakes->Add<int32_t()>("NuvroEngine.Screen::get_width()", [this] { return m_Width; });
        m_Fakes->Add<int32_t()>("NuvroEngine.Screen::get_height()", [this] { return m_Height; });
        m_Fakes->Add<int32_t()>("NuvroEngine.SystemInfo::GetPhysicalMemoryMB()", [this] { return m_Memory; });
        m_Fakes->Add<ScriptRuntime::Object*(ScriptRuntime::Object*, int32_t, int32_t*, bool)>(
            "NuvroEngine.SceneManagement.SceneManager::LoadSceneAsyncNameIndexInternal_Injected",
            [this](ScriptRuntime::Object* name, int32_t, int32_t*, bool) -> ScriptRuntime::Object* {
                // Keeps the scene's name and returns null, so no load operation exists and the
                // test stays in its own scene.
                m_Loaded.push_back(System::String::Utf8Of(static_cast<System::String*>(name)));
                return nullptr;
            }).Static();
    }
    void TearDown() override
    {
        DestroyCreatedGameObjects();
        m_Fakes.reset();
        Sprite2D::ResetStatics();
        ScriptLoopTest::TearDown();
    }

    std::unique_ptr<ScriptRuntime::FakeInternalCalls> m_Fakes;
    std::vector<std::string> m_Log;
    std::vector<std::string> m_Loaded;
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    int32_t m_Memory = 0;
};

TEST_F(SceneHelpersTest, ResolutionBootPicksTheTierFromThePixelsAndTheMemory)
{
    struct Case
    {
        int32_t width, height, memory;
        int32_t tier;
        bool notice;
        const char* suffix;
    };
    // The pixel counts sit around the limits: 640 x 920 is 588,800, just below 593,920, and 1919 x
    // 1080 is 2,072,520, just below 2,073,600. The two 2048 x 1536 rows differ in memory alone,
    // which decides between tier 4 and tier 2 with the notice.
    const Case cases[] = {
        {750, 1334, 1024, 2, false, "@2x"},
        {640, 920, 512, 1, false, ""},
        {2048, 1536, 2048, 4, false, "@4x"},
        {2048, 1536, 1024, 2, true, "@2x"},
        {1920, 1080, 1025, 4, false, "@4x"}, // exactly full high definition counts as large
        {1919, 1080, 512, 2, false, "@2x"},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(std::to_string(test.width) + " x " + std::to_string(test.height) + ", " + std::to_string(test.memory) + " MB");
        // Checks the choice by itself first; the rest of the loop runs the same numbers through
        // Start with the faked screen and memory.
        const ResolutionBoot::Choice choice = ResolutionBoot::PickTier(test.width, test.height, test.memory);
        EXPECT_EQ(test.tier, choice.tier);
        EXPECT_EQ(test.notice, choice.lowMemoryNotice);

        m_Width = test.width;
        m_Height = test.height;
        m_Memory = test.memory;
        m_Log.clear();
        m_Loaded.clear();
        // A suffix that belongs to no tier, so Start has to write its own in each row, including
        // the empty one of tier 1.
        Sprite2D::SetPlatformSuffix("@9x");
        Ref<ResolutionBoot> boot = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("boot"))->AddComponent<ResolutionBoot>();
        boot->Start();
        EXPECT_EQ(test.suffix, Sprite2D::PlatformSuffix());
        EXPECT_EQ(std::vector<std::string>{ResolutionBoot::kFirstScene}, m_Loaded);
        // Without a notice the log has to be empty, so a stray line fails the row as well.
        const std::vector<std::string> notice = test.notice ? std::vector<std::string>{std::string("3: ") + ResolutionBoot::kLowMemoryNotice} : std::vector<std::string>{};
        EXPECT_EQ(notice, m_Log);
    }
}

TEST_F(SceneHelpersTest, SplitBarShowsTenthsAndHidesBothWithoutAValue)
{
    Ref<NuvroEngine::GameObject> host = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("bar"));
    Ref<ClippedSpriteComponent> first = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("first"))->AddComponent<ClippedSpriteComponent>();
    Ref<ClippedSpriteComponent> second = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("second"))->AddComponent<ClippedSpriteComponent>();
    Ref<SplitBar> bar = host->AddComponent<SplitBar>();
    bar->firstSprite = first;
    bar->secondSprite = second;
    // A new bar starts at -1, which stands for no value; Start must then hide both parts.
    EXPECT_EQ(-1, bar->value);
    bar->Start();
    EXPECT_EQ(0.0f, first->Sprite().GetColor().a) << "no value hides both parts";
    EXPECT_EQ(0.0f, second->Sprite().GetColor().a);

    struct Case
    {
        int32_t value;
        float firstWidth, secondWidth;
    };
    // The value counts tenths for the first part, and the second takes the rest: 3 gives 0.3 and
    // 0.7. At 0 and 10 one part has no width, yet both keep full alpha, because hiding is kept for
    // a missing value. Widths are compared with a float tolerance, as tenths have no exact binary
    // form.
    for (const Case& test : {Case{3, 0.3f, 0.7f}, Case{0, 0.0f, 1.0f}, Case{10, 1.0f, 0.0f}})
    {
        SCOPED_TRACE(test.value);
        // The first row also shows that a real value brings the parts back after Start hid them.
        bar->SetValue(test.value);
        EXPECT_FLOAT_EQ(test.firstWidth, first->Sprite().ClipRect().width);
        EXPECT_FLOAT_EQ(test.secondWidth, second->Sprite().ClipRect().width);
        EXPECT_EQ(1.0f, first->Sprite().GetColor().a);
        EXPECT_EQ(1.0f, second->Sprite().GetColor().a);
    }
    // Goes from visible back to hidden, so the bar must clear the alpha again and not just leave
    // it at its starting state.
    bar->SetValue(-1);
    EXPECT_EQ(0.0f, first->Sprite().GetColor().a);
    EXPECT_EQ(0.0f, second->Sprite().GetColor().a);
}
} // namespace
