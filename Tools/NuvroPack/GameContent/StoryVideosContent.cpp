// The start-up's two intro videos, as streaming assets at the names the intro plays them
// by (the movie player's fallback plays the same files): short VP8 movies drawn here, the
// first a light bar sweeping over a dark blue ground, the second a fade from black to a
// warm orange. Their names, size and length come from the content manifest; the intro cuts
// its first video after ten seconds, so the movies stay well under that.

#include <algorithm>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "Game/Story/Sequences/IntroVideo.h"
#include "Tools/NuvroPack/GameContent/GameContentWriter.h"
#include "Tools/NuvroPack/GameContent/WebmMovieWriter.h"

namespace
{
using Game::Story::IntroVideo;

constexpr int kFramesPerSecond = 30;
constexpr float kLongestSeconds = IntroVideo::kFirstVideoTimeout / 2.0f;
constexpr int kBarWidth = 32;

void DrawSweep(int index, int frames, int width, WebmMoviePicture& picture)
{
    // Dark blue: luma 40, blue difference 160, red difference 110.
    std::fill(picture.luma.begin(), picture.luma.end(), 40);
    std::fill(picture.blue.begin(), picture.blue.end(), 160);
    std::fill(picture.red.begin(), picture.red.end(), 110);
    const int left = frames > 1 ? index * (width - kBarWidth) / (frames - 1) : 0;
    const int height = static_cast<int>(picture.luma.size()) / width;
    for (int row = 0; row < height; ++row)
        for (int x = left; x < left + kBarWidth && x < width; ++x)
            picture.luma[static_cast<size_t>(row) * width + x] = 220;
}

void DrawFade(int index, int frames, WebmMoviePicture& picture)
{
    // From black (luma 16, no colour) to orange (luma 150, blue difference 70, red 180).
    const float share = frames > 1 ? static_cast<float>(index) / static_cast<float>(frames - 1) : 1.0f;
    auto towards = [share](int from, int to) { return static_cast<uint8_t>(from + static_cast<int>(static_cast<float>(to - from) * share + 0.5f)); };
    std::fill(picture.luma.begin(), picture.luma.end(), towards(16, 150));
    std::fill(picture.blue.begin(), picture.blue.end(), towards(128, 70));
    std::fill(picture.red.begin(), picture.red.end(), towards(128, 180));
}

bool ReadSize(GameContentWriter& writer, int& width, int& height, int& frames)
{
    std::istringstream size(writer.Manifest().Text("story.intro-video-size"));
    std::istringstream length(writer.Manifest().Text("story.intro-video-frames"));
    if (!(size >> width >> height) || !(length >> frames))
    {
        writer.Fail("the intro videos' size or frame count in the manifest is no number");
        return false;
    }
    if (frames <= 0 || static_cast<float>(frames) / kFramesPerSecond > kLongestSeconds)
    {
        writer.Fail("the intro videos' " + std::to_string(frames) + " frames are not between one and " +
                    std::to_string(static_cast<int>(kLongestSeconds * kFramesPerSecond)));
        return false;
    }
    return true;
}
} // namespace

void WriteStoryVideosContent(GameContentWriter& writer)
{
    int width = 0, height = 0, frames = 0;
    if (!ReadSize(writer, width, height, frames))
        return;
    const struct
    {
        const char* entry;
        const char* videoFile;
        const char* movieFile;
        bool sweep;
    } videos[] = {
        {"story.intro-video-first", IntroVideo::kFirstVideoFile, IntroVideo::kFirstMovieFile, true},
        {"story.intro-video-second", IntroVideo::kSecondVideoFile, IntroVideo::kSecondMovieFile, false},
    };
    for (const auto& video : videos)
    {
        const std::string name = writer.Manifest().Text(video.entry);
        if (name != video.videoFile || name != video.movieFile)
        {
            writer.Fail(std::string("the intro plays ") + video.videoFile + " (and its movie fallback " + video.movieFile + "), the manifest's " +
                        video.entry + " names " + name);
            continue;
        }
        WebmMovieSettings settings;
        settings.width = width;
        settings.height = height;
        settings.framesPerSecond = kFramesPerSecond;
        settings.frames = frames;
        settings.keyEvery = kFramesPerSecond / 3;
        const bool sweep = video.sweep;
        settings.draw = [sweep, frames, width](int index, WebmMoviePicture& picture) {
            if (sweep)
                DrawSweep(index, frames, width, picture);
            else
                DrawFade(index, frames, picture);
        };
        std::vector<uint8_t> movie = WriteWebmMovie(settings);
        if (movie.empty())
        {
            writer.Fail("the intro video " + name + " of " + std::to_string(width) + " x " + std::to_string(height) + " pixels could not be encoded");
            continue;
        }
        writer.AddStreamingAsset(name, std::move(movie));
    }
}
