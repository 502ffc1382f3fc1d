// The localized texture's complaints about a target it cannot localize, and the localized
// sprite's swap to the current language's collection, at once or after the frame.

#include "Game/Core/Localization/LocalizedSprite.h"
#include "Game/Core/Localization/LocalizedTexture.h"

#include <gtest/gtest.h>

#include "Game/Core/Localization/TestLocalizationHost.h"
#include "Game/Toolkits/Sprite2D/TestSpriteCollectionSource.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "Runtime/Scripting/ScriptingWrapper.h"

namespace
{
using Game::Core::GameLanguage;
using Game::Core::LocalizationService;
using Game::Core::LocalizedSprite;
using Game::Core::LocalizedTexture;
using ScriptRuntime::Ref;

// Gives every test a service that runs in English and can switch to French. The tables are empty
// because these tests depend on the language alone, not on its texts.
class LocalizedResourcesTest : public ScriptLoopTest
{
protected:
    void SetUp() override
    {
        ScriptLoopTest::SetUp();
        for (const char* code : {"EN", "FR"})
        {
            m_Host.AddTable(code, "Common", "<texts/>");
            m_Host.AddTable(code, "Battle", "<texts/>");
        }
        m_Host.m_Settings.useSystemLanguage = false;
        m_Host.Install();
        // Asking for the language is the first use of the service, so this also makes the load
        // happen here, before the test body starts.
        ASSERT_EQ(GameLanguage::EN, LocalizationService::Language());
    }

    // Kept in the fixture so that it lasts for the whole test and records the resource loads made
    // in it.
    Game::Core::TestLocalizationHost m_Host;
};

// Each complaint is captured in a log of its own, so each count covers a single Refresh.
TEST_F(LocalizedResourcesTest, ATextureWithoutATargetOrWithOneItCannotLocalizeLogsAnError)
{
    NovaBehaviour* behaviour = AddScript<LocalizedTexture>("texture");
    LocalizedTexture& texture = ScriptOf<LocalizedTexture>(behaviour);
    {
        LogCapture log;
        texture.Refresh();
        EXPECT_EQ(1, log.CountOfType(kLogTypeError));
        EXPECT_TRUE(log.Contains(LocalizedTexture::kMissingTargetText));
    }
    GameObject* other = MakeGameObject("not a texture");
    // A game object is a valid reference but not a kind of target that can be localized, so the
    // error must give the object's name.
    texture.Target = Ref<NuvroEngine::Object>(static_cast<NuvroEngine::Object*>(Scripting::GetScriptingWrapper(other)));
    {
        LogCapture log;
        texture.Refresh();
        EXPECT_EQ(1, log.CountOfType(kLogTypeError));
        EXPECT_TRUE(log.Contains("LocalizedTexture cannot localize not a texture")) << log.ConsoleText();
    }
    // The target is judged before a resource is requested, so neither Refresh reached the host.
    EXPECT_TRUE(m_Host.m_ResourceLoads.empty());
}

TEST_F(LocalizedResourcesTest, ASpriteMovesToTheLanguagesCollectionKeepingItsSprite)
{
    Sprite2DToolkit::TestSpriteCollectionSource source;
    // The English collection lists its sprites in the opposite order to the others. "logo" is
    // second in the base and first in English, so carrying a position over instead of the name
    // would show "banner".
    Sprite2D::SpriteCollection& base = source.Add("base", {"banner", "logo"});
    Sprite2D::SpriteCollection& english = source.Add("SpriteCollections/EN_Sprites", {"logo", "banner"});
    Sprite2D::SpriteCollection& french = source.Add("SpriteCollections/FR_Sprites", {"banner", "logo"});
    Sprite2D::Sprite sprite(&base, base.FindId("logo"));
    NovaBehaviour* behaviour = AddScript<LocalizedSprite>("sprite");
    LocalizedSprite& localized = ScriptOf<LocalizedSprite>(behaviour);
    localized.SetSprite(&sprite);

    {
        LogCapture log;
        localized.Apply();
        EXPECT_TRUE(log.Contains("logo")) << "the name of the sprite shown";
    }
    EXPECT_EQ(&english, sprite.Collection());
    EXPECT_EQ("logo", sprite.CurrentDefinition()->name);

    ASSERT_TRUE(LocalizationService::SetLanguage(GameLanguage::FR));
    localized.ApplyAtEndOfFrame();
    EXPECT_EQ(&english, sprite.Collection()) << "not before the frame ends";
    // Running the frame to its end resumes the coroutine, which then applies the French
    // collection.
    m_Loop.Frame();
    EXPECT_EQ(&french, sprite.Collection());
    EXPECT_EQ("logo", sprite.CurrentDefinition()->name);
    // The coroutine waits for one more frame end after applying; this frame lets it finish before
    // the collection is taken away.
    m_Loop.Frame();

    // The collection leaves the resources but lives on, as the sprite still shows it.
    std::unique_ptr<Sprite2D::SpriteCollection> kept = std::move(source.m_Collections["SpriteCollections/FR_Sprites"]);
    // The move leaves an empty entry under the path, so it is erased as well to make the
    // collection truly absent.
    source.m_Collections.erase("SpriteCollections/FR_Sprites");
    localized.Apply();
    EXPECT_EQ(&french, sprite.Collection()) << "without the language's collection the sprite stays";
    EXPECT_EQ("logo", sprite.CurrentDefinition()->name);
}
} // namespace
