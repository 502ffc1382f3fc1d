/*
 * Looks up one installed family before, during and after the query's installation, so that a face
 * found can only have come from the query.
 */
#include "Classes/PlayerFonts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Modules/TextRendering/FontEngine.h"
#include "Modules/TextRendering/FontFaces.h"
#include "Platform/UIKit/UIFont.h"

namespace
{
class PlayerFontsTest : public ::testing::Test
{
protected:
    // A failed engine start ends the test here, before its body runs.
    void SetUp() override { ASSERT_EQ(0, TextRendering::StartFontEngine()); }
    void TearDown() override
    {
        // Runs even when an assertion ended the test early, so the query never outlasts it.
        UninstallPlayerFonts();
        TextRendering::StopFontEngine();
    }
};

TEST_F(PlayerFontsTest, DynamicFontsFindTheDevicesFontsOnlyWhileTheQueryIsInstalled)
{
    const std::vector<std::string> families = UIFont::familyNames();
    if (std::find(families.begin(), families.end(), "DejaVu Sans") == families.end())
        GTEST_SKIP() << "DejaVu Sans is not installed";

    // A font without data of its own: only installed fonts can answer it.
    TextRendering::FontFaceSource font;
    font.names = {"DejaVu Sans"};
    // Finding nothing here is what gives the later success its meaning.
    EXPECT_EQ(nullptr, TextRendering::FindFaceForCharacter(font, 'A', 0));

    InstallPlayerFonts();
    // Each step uses a fresh source, so nothing an earlier lookup left in one can affect the next.
    TextRendering::FontFaceSource installed;
    installed.names = {"DejaVu Sans"};
    EXPECT_NE(nullptr, TextRendering::FindFaceForCharacter(installed, 'A', 0));
    EXPECT_NE(nullptr, TextRendering::FindFaceForCharacter(installed, 'A', TextRendering::kFontStyleBold));
    TextRendering::FontFaceSource missing;
    missing.names = {"No Such Family Installed"};
    EXPECT_EQ(nullptr, TextRendering::FindFace(missing, "No Such Family Installed", 0));

    UninstallPlayerFonts();
    TextRendering::FontFaceSource afterwards;
    afterwards.names = {"DejaVu Sans"};
    EXPECT_EQ(nullptr, TextRendering::FindFaceForCharacter(afterwards, 'A', 0));
}
} // namespace
