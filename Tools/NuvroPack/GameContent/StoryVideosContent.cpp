// The start-up's two intro videos and the opening's two videos, as streaming assets at the
// names the scenes play them by (the movie player's fallback plays the same files): short
// VP8 movies drawn here, the first of each pair a light bar sweeping over a dark blue
// ground, the second a fade from black to a warm orange. Their names, size and length come
// from the content manifest; the intro cuts its first video after ten seconds, so the
// movies stay well under that. Then the two scenes that play them: the start-up scene the
// player boots through and the opening scene the title sends a new player to.
//
// Manifest lines: story.intro-video-first, story.intro-video-second, story.opening-video-first,
// story.opening-video-second, story.intro-video-size "<width> <height>",
// story.intro-video-frames; story.startup-scene and story.opening-scene (the names the
// scene loader and the title load them by), story.opening-next-scene (the scene the
// opening loads during its second video) and story.opening-cover-shader (the shader of the
// opening's cover, whose colour's alpha it fades); story.first-logo-collection and
// story.second-logo-collection "<path> <texture name> <size in pixels>" (the collection
// of each logo's one sprite).

#include <algorithm>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "Game/FrontEnd/Title/TitleTransitionManager.h"
#include "Game/Story/Sequences/IntroVideo.h"
#include "Game/Story/Sequences/OpeningSequence.h"
#include "ScriptApi/CoreModule/Renderer.h"
#include "ScriptApi/UI/Image.h"
#include "Tools/NuvroPack/GameContent/BattleRosterContent.h"
#include "Tools/NuvroPack/GameContent/GameContentWriter.h"
#include "Tools/NuvroPack/GameContent/WebmMovieWriter.h"

namespace
{
using Game::Story::IntroVideo;
using Game::Story::OpeningSequence;
using NuvroEngine::GameObject;
using ScriptRuntime::Ref;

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

// The object that plays a scene's videos. It holds no camera or renderer, so the player
// decodes into a texture of the video's own size instead of one of the screen's.
Ref<NuvroEngine::Video::VideoPlayer> AddVideoObject(const Ref<GameObject>& root)
{
    return GameContentWriter::NewChild(root, "Video")->AddComponent<NuvroEngine::Video::VideoPlayer>();
}

// A switched-off child for what a scene shows only for a while.
Ref<GameObject> AddHiddenChild(const Ref<GameObject>& parent, const std::string& name)
{
    Ref<GameObject> child = GameContentWriter::NewChild(parent, name);
    child->SetActive(false);
    return child;
}

bool SceneNameIs(GameContentWriter& writer, const char* entry, const std::string& game)
{
    const std::string name = writer.Manifest().Text(entry);
    if (name == game)
        return true;
    writer.Fail(std::string("the game loads the scene ") + game + ", the manifest's " + entry + " names " + name);
    return false;
}

// The start-up scene: the intro on its root, the video object, the backdrop shown behind
// the videos, the two logos (each naming its collection) and the notice.
void WriteStartupScene(GameContentWriter& writer)
{
    if (!SceneNameIs(writer, "story.startup-scene", IntroVideo::kStartupSceneName))
        return;
    Ref<GameObject> root = writer.NewScene(IntroVideo::kStartupSceneName);
    if (root == nullptr)
        return;
    Ref<IntroVideo> intro = root->AddComponent<IntroVideo>();
    Ref<NuvroEngine::Video::VideoPlayer> player = AddVideoObject(root);
    Ref<GameObject> logos = GameContentWriter::NewChild(root, "Logos");
    Ref<Game::Story::IntroLogos> holder = logos->AddComponent<Game::Story::IntroLogos>();
    if (intro == nullptr || player == nullptr || holder == nullptr)
    {
        writer.Fail("the start-up scene lacks its intro, its video player or its logos");
        return;
    }
    intro->videoPlayer = player;
    intro->backdrop = AddHiddenChild(root, "Backdrop");
    intro->notice = AddHiddenChild(root, "Notice");
    holder->firstLogo = AddHiddenChild(logos, "FirstLogo")->AddComponent<Sprite2DToolkit::SpriteComponent>();
    holder->secondLogo = AddHiddenChild(logos, "SecondLogo")->AddComponent<Sprite2DToolkit::SpriteComponent>();
    intro->logoHolder = holder;
    if (holder->firstLogo == nullptr || holder->secondLogo == nullptr)
        return writer.Fail("the start-up scene's logos lack their sprites");
    // Each logo draws the one sprite of its own collection.
    const std::string firstCollection = WriteNamedSpriteCollection(writer, "story.first-logo-collection", {"FirstLogo"});
    const std::string secondCollection = WriteNamedSpriteCollection(writer, "story.second-logo-collection", {"SecondLogo"});
    holder->firstLogo->m_CollectionPath = System::String::New(firstCollection);
    holder->secondLogo->m_CollectionPath = System::String::New(secondCollection);
}

// The opening scene: the sequence on its root, the video object, the cover over the view
// (a quad, opaque black at first) and the skip prompt (its root, the touchable button and
// the graphic the prompt fades).
void WriteOpeningScene(GameContentWriter& writer, const std::string& firstVideo, const std::string& secondVideo)
{
    ContentManifest& manifest = writer.Manifest();
    if (!SceneNameIs(writer, "story.opening-scene", Game::FrontEnd::TitleTransitionManager::kOpeningSceneName) ||
        !SceneNameIs(writer, "battle.scene", OpeningSequence::kBattleScene))
        return;
    const std::string nextScene = manifest.Text("story.opening-next-scene");
    const std::string shader = manifest.Text("story.opening-cover-shader");
    Ref<GameObject> root = writer.NewScene(Game::FrontEnd::TitleTransitionManager::kOpeningSceneName);
    if (root == nullptr)
        return;
    Ref<OpeningSequence> opening = root->AddComponent<OpeningSequence>();
    Ref<NuvroEngine::Video::VideoPlayer> player = AddVideoObject(root);
    if (opening == nullptr || player == nullptr || nextScene.empty())
    {
        writer.Fail("the opening scene lacks its sequence, its video player or its next scene");
        return;
    }
    opening->firstVideo = System::String::New(firstVideo);
    opening->secondVideo = System::String::New(secondVideo);
    opening->nextScene = System::String::New(nextScene);
    opening->videoPlayer = player;

    Ref<GameObject> cover = GameContentWriter::NewChild(root, "Cover");
    cover->transform()->set_localPosition(NuvroEngine::Vector3{0.0f, 0.0f, 1.0f});
    cover->transform()->set_localScale(NuvroEngine::Vector3{4.0f, 4.0f, 1.0f});
    Ref<NuvroEngine::Mesh> quad = writer.NewMeshOfPrimitive("Opening/CoverQuad", NuvroEngine::PrimitiveType::Quad);
    Ref<NuvroEngine::Material> material = writer.NewMaterial(
        "Opening/Cover", shader, {GameContentWriter::MaterialProperty::Colour(NuvroEngine::Material::kMainColorProperty, NuvroEngine::Color{0, 0, 0, 1})});
    Ref<NuvroEngine::MeshFilter> filter = cover->AddComponent<NuvroEngine::MeshFilter>();
    Ref<NuvroEngine::MeshRenderer> renderer = cover->AddComponent<NuvroEngine::MeshRenderer>();
    if (quad == nullptr || material == nullptr || filter == nullptr || renderer == nullptr)
    {
        writer.Fail("the opening scene's cover could not be made");
        return;
    }
    filter->set_sharedMesh(quad.Get());
    renderer->set_sharedMaterial(material.Get());
    opening->coverRenderer = renderer;

    opening->skipRoot = AddHiddenChild(root, "Skip");
    Ref<GameObject> button = GameContentWriter::NewChild(opening->skipRoot, "SkipButton");
    opening->skipButton = button->AddComponent<Sprite2DToolkit::UIItemComponent>();
    opening->skipGraphic = button->AddComponent<NuvroEngine::UI::Image>();
    button->SetActive(false);
    if (opening->skipButton == nullptr || opening->skipGraphic == nullptr)
        writer.Fail("the opening scene's skip button lacks its touch item or its graphic");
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
        // The opening plays the files its scene names.
        {"story.opening-video-first", nullptr, nullptr, true},
        {"story.opening-video-second", nullptr, nullptr, false},
    };
    for (const auto& video : videos)
    {
        const std::string name = writer.Manifest().Text(video.entry);
        if (video.videoFile != nullptr && (name != video.videoFile || name != video.movieFile))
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
    WriteStartupScene(writer);
    WriteOpeningScene(writer, writer.Manifest().Text("story.opening-video-first"), writer.Manifest().Text("story.opening-video-second"));
}
