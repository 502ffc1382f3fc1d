// Sprite animation on the UI host's stepped coroutines: one coroutine per character, the
// frames it draws into the text's mesh buffer, their order for either direction, and the
// first change only after a full interval.

#include "ScriptApi/RichText/Sprites/RichSpriteAnimator.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/CoreModule/FakeEngineObjects.h"
#include "ScriptApi/CoreModule/Texture.h"
#include "ScriptApi/RichText/Sprites/RichSpriteAsset.h"
#include "ScriptApi/RichText/TestRichTextComponent.h"
#include "ScriptApi/UI/FakeUIHost.h"

namespace RichText
{
namespace
{
// One object carries both the text and the animator. The asset holds three 10 by 10 sprites side
// by side on a 30 by 10 sheet, so a quad's first UV tells which sprite it shows, and the host
// steps the coroutines by hand, so each test decides how many frames pass.
class RichSpriteAnimatorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ScriptRuntime::InitializeDomain("Rich sprite animator tests");
        m_Host = std::make_unique<NuvroEngine::UI::FakeUIHost>();
        m_Fakes = std::make_unique<ScriptRuntime::FakeInternalCalls>();
        m_Fakes->Add<int32_t(ScriptRuntime::Object*)>("NuvroEngine.Texture::GetDataWidth()", [](ScriptRuntime::Object*) { return 30; });
        m_Fakes->Add<int32_t(ScriptRuntime::Object*)>("NuvroEngine.Texture::GetDataHeight()", [](ScriptRuntime::Object*) { return 10; });
        // The fake counts the calls and stops nothing itself, so a test can check that the stop
        // was asked for and that the map was emptied, not that a coroutine ended.
        m_Fakes->Add<void(ScriptRuntime::Object*)>("NuvroEngine.NovaBehaviour::StopAllCoroutines()", [this](ScriptRuntime::Object*) { ++stopAll; });

        ScriptRuntime::Ref<NuvroEngine::GameObject> object = m_Host->NewGameObject();
        text = m_Host->AddComponent<TestRichTextComponent>(object.Get());
        animator = m_Host->AddComponent<RichSpriteAnimator>(object.Get());
        // Sets m_TextComponent; without it the coroutine would return before its first yield and
        // nothing would be drawn.
        animator->Awake();

        font = NuvroEngine::NewFakeEngineObject<RichFontAsset>();
        font->m_FaceInfo.m_Numbers[kFaceAscentLine] = 20.0f;
        sprites = NuvroEngine::NewFakeEngineObject<RichSpriteAsset>();
        sprites->m_SpriteGlyphTable = ScriptRuntime::New<RichSpriteAsset::GlyphList>();
        sprites->m_SpriteCharacterTable = ScriptRuntime::New<RichSpriteAsset::CharacterList>();
        // With a version set, RebuildLookups cannot turn to the upgrade, which would empty the two
        // tables filled below.
        sprites->m_Version = System::String::New(RichSpriteAsset::kVersion);
        sprites->spriteSheet = NuvroEngine::NewFakeEngineObject<NuvroEngine::Texture2D>();
        for (uint32_t i = 0; i < 3; ++i)
        {
            ScriptRuntime::Ref<RichSpriteGlyph> glyph = ScriptRuntime::New<RichSpriteGlyph>();
            // Bearing y 8 with height 10 puts the sprite's lower edge 2 units under the baseline
            // before scaling. The rectangle's x is 0, 10 or 20.
            glyph->ctor(i, NuvroEngine::TextCore::GlyphMetrics{10, 10, 0, 8, 10}, NuvroEngine::TextCore::GlyphRect{static_cast<int32_t>(i) * 10, 0, 10, 10}, 1.0f, 0);
            sprites->m_SpriteGlyphTable->Add(glyph);
            ScriptRuntime::Ref<RichSpriteCharacter> character = ScriptRuntime::New<RichSpriteCharacter>();
            // The animator picks sprites by their position in the table, so these codes play no
            // part in the frames expected below.
            character->ctor(0xE000 + i, glyph);
            sprites->m_SpriteCharacterTable->Add(character);
        }

        ScriptRuntime::Ref<RichTextInfo> info = ScriptRuntime::New<RichTextInfo>();
        info->ctor();
        RichTextInfo::Resize(info->characterInfo, 2, true);
        for (int32_t c = 0; c < 2; ++c)
        {
            RichCharacterInfo& character = (*info->characterInfo)[c];
            character.fontAsset = font;
            character.scale = 1.0f;
            character.origin = 5.0f;
            // Four vertices to a quad: character 0 starts at vertex 0 and character 1 at vertex 4,
            // so their animations write to separate quads of one mesh.
            character.vertexIndex = c * 4;
        }
        RichTextInfo::Resize(info->meshInfo, 1);
        (*info->meshInfo)[0] = RichMeshInfo::New(NuvroEngine::NewFakeEngineObject<NuvroEngine::Mesh>(), 8);
        text->m_textInfo = info;
    }
    // Script references go first, then the fakes and the host, and the domain last. The fixture
    // must be ready for another SetUp afterwards, as one test runs the pair again for each of its
    // cases.
    void TearDown() override
    {
        text = nullptr;
        animator = nullptr;
        font = nullptr;
        sprites = nullptr;
        m_Fakes.reset();
        m_Host.reset();
        ScriptRuntime::Shutdown();
    }

    // The sprite drawn into character 0's quad, by its first UV's x; -1 before any.
    int32_t DrawnSprite() const
    {
        const RichMeshInfo& buffer = (*text->m_textInfo->meshInfo)[0];
        // The text records a hook when it is handed a mesh, so an empty list means no draw yet;
        // the UV alone could not tell that from sprite 0.
        if (text->hooks.empty())
            return -1;
        // Turns the UV back into pixels and then into a sprite number: 20/30 * 30 / 10 is 2. The
        // added half keeps a result just under a whole number from being cut to the sprite before.
        return static_cast<int32_t>((*buffer.uv0)[0].x * 30.0f / 10.0f + 0.5f);
    }
    // Steps the coroutines and lists the sprite drawn at each frame that drew one.
    std::vector<int32_t> DrawnFrames(int steps)
    {
        std::vector<int32_t> frames;
        for (int i = 0; i < steps; ++i)
        {
            // A grown hook list marks a draw, so a step that draws the same sprite again would be
            // listed too.
            const size_t before = text->hooks.size();
            m_Host->StepCoroutines();
            if (text->hooks.size() != before)
                frames.push_back(DrawnSprite());
        }
        return frames;
    }

    std::unique_ptr<NuvroEngine::UI::FakeUIHost> m_Host;
    std::unique_ptr<ScriptRuntime::FakeInternalCalls> m_Fakes;
    ScriptRuntime::Ref<TestRichTextComponent> text;
    ScriptRuntime::Ref<RichSpriteAnimator> animator;
    ScriptRuntime::Ref<RichFontAsset> font;
    ScriptRuntime::Ref<RichSpriteAsset> sprites;
    int stopAll = 0;
};

TEST_F(RichSpriteAnimatorTest, OneAnimationPerCharacterIndex)
{
    animator->StartSpriteAnimation(0, sprites, 0, 2, 4);
    // Refused although its range and rate differ, because character 0 is in the map; hence two
    // coroutines for three calls.
    animator->StartSpriteAnimation(0, sprites, 1, 2, 8);
    animator->StartSpriteAnimation(1, sprites, 0, 2, 4);
    EXPECT_EQ(2, m_Host->StartedCoroutineCount());
    EXPECT_TRUE(animator->IsAnimating(0));
    animator->StopSpriteAnimations();
    EXPECT_EQ(1, stopAll);
    EXPECT_FALSE(animator->IsAnimating(0));
}

TEST_F(RichSpriteAnimatorTest, TheFirstChangeComesAfterOneFullIntervalThenEachInterval)
{
    // 4 frames a second at 0.125 s a frame: an interval is passed on the third frame
    // after the set-up frame, and every third frame after a change.
    animator->StartSpriteAnimation(0, sprites, 0, 2, 4);
    EXPECT_EQ(std::vector<int32_t>{}, DrawnFrames(3));
    EXPECT_EQ(std::vector<int32_t>{0}, DrawnFrames(1));
    // Nine steps are three intervals of three frames, enough to reach the last sprite and wrap to
    // the first.
    EXPECT_EQ((std::vector<int32_t>{1, 2, 0}), DrawnFrames(9));
    EXPECT_EQ("UpdateMeshGeometry 0", text->hooks.back());
    // The quad: bearing 0, ascent 20 over height 10 doubles the sprite from the origin.
    const RichMeshInfo& buffer = (*text->m_textInfo->meshInfo)[0];
    EXPECT_EQ(5.0f, (*buffer.vertices)[0].x);
    // Lower edge 2 * (8 - 10) = -4, upper edge 2 * 8 = 16, right edge 5 + 2 * 10 = 25, with the
    // baseline at 0.
    EXPECT_EQ(-4.0f, (*buffer.vertices)[0].y);
    EXPECT_EQ(16.0f, (*buffer.vertices)[1].y);
    EXPECT_EQ(25.0f, (*buffer.vertices)[2].x);
}

TEST_F(RichSpriteAnimatorTest, DirectionAndEndOfTheRun)
{
    // An end of 9 is cut to 2, the last of the three sprites, so those rows expect the same frames
    // as a run of 0..2.
    const struct
    {
        int32_t start;
        int32_t end;
        int32_t framerate;
        std::vector<int32_t> frames;
    } cases[] = {
        {0, 9, 4, {0, 1, 2, 0, 1}},
        {1, 2, 4, {1, 2, 1, 2, 1}},
        // Downward from the start, wrapping to the end.
        {0, 2, -4, {0, 2, 1, 0, 2}},
        {0, 9, -4, {0, 2, 1, 0, 2}},
        {1, 2, -4, {1, 2, 1, 2, 1}},
    };
    for (const auto& c : cases)
    {
        // A new text and animator for each case.
        TearDown();
        SetUp();
        animator->StartSpriteAnimation(0, sprites, c.start, c.end, c.framerate);
        // The draws fall on steps 4, 7, 10, 13 and 16, which gives the five frames listed for each
        // case.
        EXPECT_EQ(c.frames, DrawnFrames(16)) << c.start << ".." << c.end << " at " << c.framerate;
    }
}
} // namespace
} // namespace RichText
