/*
 * Drives the movie request through a recording player and a keyboard that counts how often it is
 * hidden. The cases cover the default player, an accepted request, an empty path and a movie
 * already playing, then the exact arguments handed over.
 */
#include "PlatformDependent/iPhonePlayer/FullScreenMovie.h"

#include <gtest/gtest.h>

#include <string>

#include "PlatformDependent/iPhonePlayer/IosTouchScreenKeyboard.h"

namespace
{
// The -1 defaults are values the test never sends, so an argument that was not passed on shows up.
struct MovieShell
{
    bool playing = false;
    int plays = 0;
    std::string path;
    float background[4] = {-1.0f, -1.0f, -1.0f, -1.0f};
    int32_t controlMode = -1;
    int32_t scalingMode = -1;
};
// Global because the player's functions are plain pointers and their lambdas can't capture a
// local.
MovieShell s_MovieShell;

// Only Hide records anything; the other overrides just satisfy the interface.
class HidingKeyboard : public IKeyboardController
{
public:
    void SetParameters(const KeyboardParameters&) override {}
    void Show() override {}
    void Hide() override { ++hides; }
    core::string GetText() override { return core::string(); }
    void SetText(const core::string&) override {}
    void SetHideInput(bool) override {}
    bool IsActive() override { return true; }
    int32_t GetStatus() override { return 0; }
    void SetCharacterLimit(int32_t) override {}
    void GetSelection(int32_t&, int32_t&) override {}
    void SetSelection(int32_t, int32_t) override {}
    int hides = 0;
};

TEST(FullScreenMovieTest, TheShellPlaysOneMovieAtATime)
{
    const FullScreenMoviePlayer player = {
        [] { return s_MovieShell.playing; },
        [](const char* path, const float background[4], int32_t controlMode, int32_t scalingMode) {
            ++s_MovieShell.plays;
            s_MovieShell.path = path;
            for (int i = 0; i < 4; ++i)
                s_MovieShell.background[i] = background[i];
            s_MovieShell.controlMode = controlMode;
            s_MovieShell.scalingMode = scalingMode;
        },
    };
    HidingKeyboard keyboard;
    SetKeyboardController(&keyboard);

    // Without the shell's player nothing plays, and the request still answers true.
    EXPECT_TRUE(Handheld::PlayFullScreenMovie(core::string("Intro.mp4"), ColorRGBA32(0, 0, 0, 255), 0, 1));
    // The keyboard closes even with the default player, since the request itself was accepted.
    EXPECT_EQ(keyboard.hides, 1);

    SetFullScreenMoviePlayer(&player);
    // One accepted request and the two reasons for ignoring one. The answer is true in all three,
    // so only the play and hide counts tell them apart.
    const struct
    {
        const char* path;
        bool alreadyPlaying;
        bool plays;
    } cases[] = {
        {"Movies/Intro.mp4", false, true},
        {"", false, false},
        {"Movies/Outro.mp4", true, false},
    };
    for (const auto& c : cases)
    {
        // Clears the previous case's record before setting whether a movie is playing.
        s_MovieShell = MovieShell();
        s_MovieShell.playing = c.alreadyPlaying;
        keyboard.hides = 0;
        EXPECT_TRUE(Handheld::PlayFullScreenMovie(core::string(c.path), ColorRGBA32(255, 0, 51, 128), 2, 3)) << c.path;
        EXPECT_EQ(s_MovieShell.plays, c.plays ? 1 : 0) << c.path;
        EXPECT_EQ(keyboard.hides, c.plays ? 1 : 0) << c.path;   // the movie takes the keyboard's focus
    }

    // The last case left a movie marked as playing, which would make the next request be ignored.
    s_MovieShell = MovieShell();
    Handheld::PlayFullScreenMovie(core::string("Intro.mp4"), ColorRGBA32(255, 0, 51, 128), 2, 3);
    EXPECT_EQ(s_MovieShell.path, "Intro.mp4");
    EXPECT_FLOAT_EQ(s_MovieShell.background[0], 1.0f);
    EXPECT_FLOAT_EQ(s_MovieShell.background[1], 0.0f);
    // The green, blue and alpha bytes 0, 51 and 128 arrive as 0, 0.2 and about 0.502, in the order
    // red, green, blue, alpha.
    EXPECT_FLOAT_EQ(s_MovieShell.background[2], 0.2f);
    EXPECT_FLOAT_EQ(s_MovieShell.background[3], 128.0f / 255.0f);
    EXPECT_EQ(s_MovieShell.controlMode, 2);
    EXPECT_EQ(s_MovieShell.scalingMode, 3);

    // Both are global settings, and the keyboard is a local that is about to be destroyed, so its
    // pointer must not stay registered.
    SetFullScreenMoviePlayer(nullptr);
    SetKeyboardController(nullptr);
}
} // namespace
