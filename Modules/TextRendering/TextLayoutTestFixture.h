#pragma once
// The text layout tests' fixture: the texture classes and the font class, FreeType
// started, a frame number the tests set, and the fixed test font.

#include "Modules/TextRendering/Font.h"
#include "Modules/TextRendering/FontEngine.h"
#include "Modules/TextRendering/TextLayoutTestSupport.h"
#include "Modules/TextRendering/TextGenerationCache.h"
#include "Runtime/Graphics/TextureTestFixture.h"

namespace TextRendering
{
class TextLayoutTest : public TextureTest
{
protected:
    void RegisterTestClasses() override
    {
        TextureTest::RegisterTestClasses();
        RegisterFontClass();
    }
    void SetUp() override
    {
        TextureTest::SetUp();
        ASSERT_EQ(0, StartFontEngine());
        s_Frame = 0;
        SetTextCacheFrameSource([] { return s_Frame; });
    }
    void TearDown() override
    {
        ClearTextGenerationCache();
        SetTextCacheFrameSource(nullptr);
        SetBuiltinDefaultFont(nullptr);
        TextureTest::TearDown();
        StopFontEngine();
    }

    Font* MakeFixedFont()
    {
        Font* font = Make<Font>();
        FillFixedTestFont(*font);
        return font;
    }

    static int32_t s_Frame;
};
inline int32_t TextLayoutTest::s_Frame = 0;
} // namespace TextRendering
