/*
 * Turns the text of a bundle description, lines of key = value, into a filled BundleDescription
 * and stops at the first mistake. ReadBundleDescription loads the text and works out the folder
 * that relative file names start from; ParseBundleDescription cuts the text into entries, and
 * ApplyEntry hands each one to the code for its key. Entries act at once on the one description,
 * so a scene object's name entry must come before the entries that detail it, and a filled name is
 * the mark that the object exists. Rules that span several entries wait until the last line is
 * read. Failure travels as a false result with a message in error, which the two outer functions
 * extend with a line number and the path.
 */
#include "Tools/NuvroPack/BundleDescription.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "Runtime/BaseClasses/TagManager/TagManager.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Utilities/EngineVersion.h"
#include "Tools/NuvroPack/GameContent/ContentManifest.h"

namespace
{
// Scene positions stay where single-precision transforms keep centimetres.
constexpr float kLargestCoordinate = 100000.0f;

// Carriage returns count as blanks, so a description with CRLF line ends reads the same as one
// with LF: getline leaves the '\r' at the end of the line and it is cut here.
std::string Trim(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t\r");
    // A text of blanks alone has no first character to start from. Once there is one, the search
    // from the end finds at least that same character, so the length below is 1 or more.
    if (first == std::string::npos)
        return std::string();
    const size_t last = text.find_last_not_of(" \t\r");
    // Both positions are inclusive, hence the + 1: for "  ab \r" first is 2 and last is 3, which
    // takes 2 characters, "ab".
    return text.substr(first, last - first + 1);
}

// Takes a decimal number that fills the whole text, with both limits allowed. The value is written
// only on success, so a refused entry leaves the description's default or earlier value in place.
bool ParseInt(const std::string& text, int minimum, int maximum, int& value, std::string& error)
{
    int parsed = 0;
    const char* end = text.data() + text.size();
    const std::from_chars_result result = std::from_chars(text.data(), end, parsed);
    // from_chars skips no blanks and takes no leading plus, so " 5" and "+5" fail here. "12px"
    // stops at the p and fails the end test. A number too large for an int gives an error code as
    // well, so it is reported as not a whole number and never reaches the range test.
    if (result.ec != std::errc() || result.ptr != end)
    {
        error = "'" + text + "' is not a whole number";
        return false;
    }
    if (parsed < minimum || parsed > maximum)
    {
        error = text + " is outside " + std::to_string(minimum) + " to " + std::to_string(maximum);
        return false;
    }
    value = parsed;
    return true;
}

// The counterpart of ParseInt for decimals: the whole text must be one finite number, the limits
// are inclusive and the value is written only on success.
bool ParseFloat(const std::string& text, float minimum, float maximum, float& value, std::string& error)
{
    char* end = nullptr;
    const float parsed = std::strtof(text.c_str(), &end);
    // An empty text needs its own test: strtof then stops where it began, which is also the end of
    // the text, and would pass as 0. strtof accepts "inf" and "nan" too and turns an overflow such
    // as "1e39" into infinity; isfinite refuses them all. NaN has to be caught here because it
    // would pass both comparisons below.
    if (text.empty() || end != text.c_str() + text.size() || !std::isfinite(parsed))
    {
        error = "'" + text + "' is not a number";
        return false;
    }
    if (parsed < minimum || parsed > maximum)
    {
        char limits[64];
        // %g keeps the limits short but turns to an exponent from a million on: a camera-far of
        // 2000000 gives "2000000 is outside 0.01 to 1e+06".
        std::snprintf(limits, sizeof(limits), " is outside %g to %g", double(minimum), double(maximum));
        error = text + limits;
        return false;
    }
    value = parsed;
    return true;
}

// count (at most 8) numbers separated by blanks, each within the limits.
bool ParseFloats(const std::string& text, int count, float minimum, float maximum, float* values, std::string& error)
{
    std::istringstream words(text);
    std::string word;
    int read = 0;
    // This array sets the limit of 8 on count: a larger count would write past it, and nothing
    // here checks for that.
    float parsed[8] = {};
    while (words >> word)
    {
        // The count is tested before the word is parsed, which keeps the index below count. So "1
        // 2 3 x" read for 3 numbers is refused for its length and not for the x.
        if (read == count)
        {
            error = "'" + text + "' holds more than " + std::to_string(count) + " numbers";
            return false;
        }
        if (!ParseFloat(word, minimum, maximum, parsed[read], error))
            return false;
        ++read;
    }
    if (read != count)
    {
        error = "'" + text + "' needs " + std::to_string(count) + " numbers";
        return false;
    }
    // The caller's array is touched only once every number has passed. A vector with a bad third
    // number therefore does not leave its first two behind.
    std::copy(parsed, parsed + count, values);
    return true;
}

// The match is exact and in lower case: "True", "yes" and an empty value are errors, and value
// then keeps what it held.
bool ParseBool(const std::string& text, bool& value, std::string& error)
{
    if (text == "true" || text == "1")
        value = true;
    else if (text == "false" || text == "0")
        value = false;
    else
    {
        error = "'" + text + "' is not true or false";
        return false;
    }
    return true;
}

// Two RGBA colours, each channel a whole number from 0 to 255.
bool ParseChecker(const std::string& value, float (&checker)[2][4], std::string& error)
{
    float values[8];
    // All eight channels are read as one list, so the blanks between the two colours carry no
    // meaning; the position alone decides which colour a number belongs to.
    if (!ParseFloats(value, 8, 0.0f, 255.0f, values, error))
        return false;
    // The numbers are parsed as floats, so a fraction such as 127.5 passes the range test and has
    // to be refused here.
    for (int i = 0; i < 8; ++i)
        if (values[i] != std::floor(values[i]))
        {
            error = "'" + value + "' holds a channel that is not a whole number";
            return false;
        }
    // The first four numbers are the first colour and the last four the second: "255 255 255 255 0
    // 0 0 255" gives opaque white in checker[0] and opaque black in checker[1].
    std::copy(values, values + 4, checker[0]);
    std::copy(values + 4, values + 8, checker[1]);
    return true;
}

// Accepts a text only when the version parser uses all of it and the version is not below
// GetMinimumBuildDataVersion(); the minimum itself is accepted.
bool CheckDataVersion(const std::string& text, std::string& error)
{
    // The player ends the process on data older than it reads, so such data is never written.
    EngineVersion version;
    const char* end = ParseEngineVersion(version, text.c_str());
    // The parser returns where it stopped, so anything left after the version refuses the entry.
    // The empty text is tested by itself because there a parser that reads nothing already stands
    // at the end.
    if (text.empty() || end != text.c_str() + text.size())
    {
        error = "'" + text + "' is not an engine version";
        return false;
    }
    if (version < GetMinimumBuildDataVersion())
    {
        error = text + " is older than the oldest data version the player reads";
        return false;
    }
    return true;
}

// Handles the keys that start with "camera-". Each number is checked here only against its own
// limits; how near and far, or position and target, relate is checked after the last line, since
// either of the two may be listed first.
bool ApplyCameraEntry(SceneCameraDescription& camera, const std::string& key, const std::string& value, std::string& error)
{
    // An empty name means no camera entry has come yet. Without this test a detail could fill a
    // camera that is not in the scene and would be dropped without a word.
    if (camera.name.empty())
    {
        error = key + " needs a camera entry before it";
        return false;
    }
    if (key == "camera-position")
        return ParseFloats(value, 3, -kLargestCoordinate, kLargestCoordinate, camera.position, error);
    if (key == "camera-target")
        return ParseFloats(value, 3, -kLargestCoordinate, kLargestCoordinate, camera.target, error);
    if (key == "camera-fov")
        return ParseFloat(value, 1.0f, 179.0f, camera.fieldOfView, error);
    if (key == "camera-near")
        return ParseFloat(value, 0.01f, 1000.0f, camera.nearClip, error);
    if (key == "camera-far")
        return ParseFloat(value, 0.01f, 1000000.0f, camera.farClip, error);
    if (key == "camera-background")
        return ParseFloats(value, 4, 0.0f, 1.0f, camera.background, error);
    if (key == "camera-force-into-texture")
        return ParseBool(value, camera.forceIntoTexture, error);
    if (key == "camera-tone")
    {
        float values[3];
        // The three numbers share one call and so one wide range, 0 to 20000; the limits of each
        // follow below. "440 0.5 0.8" passes both steps, while "440 0 0.8" passes this one and is
        // refused for its length.
        if (!ParseFloats(value, 3, 0.0f, 20000.0f, values, error))
            return false;
        // Below half the rate, so that the written samples hold the tone; the level
        // a 16-bit sample reaches.
        if (values[0] < 20.0f || values[0] >= 0.5f * float(kToneSampleRate) || values[1] < 0.01f || values[1] > 10.0f || values[2] <= 0.0f ||
            values[2] > 1.0f)
        {
            error = "'" + value + "' is not a frequency of 20 to 20000 Hz, a length of 0.01 to 10 s and a level above 0 to 1";
            return false;
        }
        // The tone is replaced as a whole, after all three numbers have passed, so it never mixes
        // values of two entries.
        camera.tone = SceneToneDescription{values[0], values[1], values[2]};
        return true;
    }
    error = "unknown key '" + key + "'";
    return false;
}

// The renderer a name stands for; -1 for none.
int RendererForName(const std::string& name)
{
    if (name == "gles3")
        return kGfxRendererOpenGLES3x;
    if (name == "gles2")
        return kGfxRendererOpenGLES20;
    if (name == "metal")
        return kGfxRendererMetal;
    return -1;
}

// The renderer is written before it is tested, unlike in the number parsers: after a failure it
// holds -1, and the caller must not use it. The test relies on the renderer constants not being
// negative.
bool ParseRenderer(const std::string& text, int& renderer, std::string& error)
{
    renderer = RendererForName(text);
    if (renderer < 0)
    {
        error = "'" + text + "' is not gles3, gles2 or metal";
        return false;
    }
    return true;
}

// Loads a shader's text into source and its resolved path into sourcePath. Both are set only after
// every check, and key serves only to name the entry in the message for a missing file name. An
// accepted source is never empty, which lets ParseBundleDescription read an empty source as "no
// source entry was given".
bool ReadShaderSource(const std::string& file, const std::string& folder, std::string& source, std::string& sourcePath, std::string& error,
                      const char* key = "cube-shader-source")
{
    if (file.empty())
    {
        error = std::string(key) + " needs a file";
        return false;
    }
    // A relative name starts from the description's folder: "cube.shader" in the folder "data"
    // gives "data/cube.shader". An absolute path is used as it is, and with an empty folder the
    // name is relative to the working directory.
    const std::string path = file[0] == '/' || folder.empty() ? file : folder + "/" + file;
    // Only a regular file is read, and no more of it than the limit: a device or a pipe
    // named here would never end.
    std::error_code ec;
    const bool regular = std::filesystem::is_regular_file(path, ec);
    // The overloads with an error code report failure without throwing. If file_size fails, the
    // size it returns is meaningless, so the stream is opened only while ec is clear; the size
    // test further down is then not reached.
    const uintmax_t size = regular ? std::filesystem::file_size(path, ec) : 0;
    std::ifstream stream;
    if (regular && !ec)
        stream.open(path, std::ios::binary);
    if (!stream.is_open())
    {
        error = "cannot read the shader source " + path;
        return false;
    }
    // The size is checked before the buffer is made, so a huge file costs no memory. An empty file
    // is refused too.
    if (size == 0 || size > kLargestShaderSource)
    {
        error = "the shader source " + path + " holds " + std::to_string(size) + " bytes, not 1 to " + std::to_string(kLargestShaderSource);
        return false;
    }
    std::string text(size_t(size), '\0');
    stream.read(text.data(), std::streamsize(text.size()));
    // The file may have become shorter since its size was taken. Cutting the text to what was read
    // keeps the zero bytes of the buffer out of the source.
    text.resize(size_t(stream.gcount()));
    // The test looks for the two exact strings and does not parse the shader: "# ifdef VERTEX" or
    // "#if defined(VERTEX)" does not count as a block.
    if (text.find("#ifdef VERTEX") == std::string::npos || text.find("#ifdef FRAGMENT") == std::string::npos)
    {
        error = "the shader source " + path + " lacks an #ifdef VERTEX or #ifdef FRAGMENT block";
        return false;
    }
    source = std::move(text);
    sourcePath = path;
    return true;
}

// The manifest's lines are checked here, so that a mistake names its line before
// anything is written; what the lines mean the content areas check.
bool ReadContentManifest(const std::string& file, const std::string& folder, BundleDescription& description, std::string& error)
{
    // The same steps as in ReadShaderSource, with one difference below: an empty manifest file is
    // not refused for its size but goes on to the manifest's parser, which decides.
    if (file.empty())
    {
        error = "game-content needs a content manifest file";
        return false;
    }
    const std::string path = file[0] == '/' || folder.empty() ? file : folder + "/" + file;
    std::error_code ec;
    const bool regular = std::filesystem::is_regular_file(path, ec);
    const uintmax_t size = regular ? std::filesystem::file_size(path, ec) : 0;
    std::ifstream stream;
    if (regular && !ec)
        stream.open(path, std::ios::binary);
    if (!stream.is_open())
    {
        error = "cannot read the content manifest " + path;
        return false;
    }
    if (size > kLargestContentManifest)
    {
        error = "the content manifest " + path + " holds " + std::to_string(size) + " bytes, more than " + std::to_string(kLargestContentManifest);
        return false;
    }
    std::string text(size_t(size), '\0');
    stream.read(text.data(), std::streamsize(text.size()));
    text.resize(size_t(stream.gcount()));
    // This manifest serves only as a check and is dropped at the end. The description keeps the
    // text, so whoever needs the entries has to parse it again.
    ContentManifest manifest;
    std::string manifestError;
    if (!manifest.Parse(text, manifestError))
    {
        error = "the content manifest " + path + ": " + manifestError;
        return false;
    }
    // Set only after a successful parse. The flag is also what makes ApplyEntry refuse a second
    // game-content entry.
    description.gameContent = true;
    description.contentManifestText = std::move(text);
    description.contentManifestPath = path;
    return true;
}

// Handles the keys that start with "cube-". The folder is passed along for cube-shader-source
// alone, whose file name may be relative to it.
bool ApplyCubeEntry(SceneCubeDescription& cube, const std::string& key, const std::string& value, const std::string& folder, std::string& error)
{
    if (cube.name.empty())
    {
        error = key + " needs a cube entry before it";
        return false;
    }
    if (key == "cube-position")
        return ParseFloats(value, 3, -kLargestCoordinate, kLargestCoordinate, cube.position, error);
    if (key == "cube-rotation")
        return ParseFloats(value, 3, -360.0f, 360.0f, cube.rotation, error);
    if (key == "cube-size")
        return ParseFloat(value, 0.001f, 1000.0f, cube.size, error);
    if (key == "cube-mesh")
        return ParseBool(value, cube.hasMesh, error);
    if (key == "cube-checker")
        return ParseChecker(value, cube.checker, error);
    if (key == "cube-texture-filter")
    {
        if (value != "point" && value != "bilinear")
        {
            error = "'" + value + "' is not point or bilinear";
            return false;
        }
        cube.bilinear = value == "bilinear";
        return true;
    }
    if (key == "cube-texture-mips")
        return ParseBool(value, cube.mipMaps, error);
    if (key == "cube-color")
        return ParseFloats(value, 4, 0.0f, 1.0f, cube.color, error);
    if (key == "cube-shader")
    {
        if (value.empty())
        {
            error = "a shader needs a name";
            return false;
        }
        // The name alone is stored, with no check that a source goes with it. The source may come
        // on a later line, so that test is made after the last one.
        cube.shaderName = value;
        return true;
    }
    if (key == "cube-shader-source")
        return ReadShaderSource(value, folder, cube.shaderSource, cube.shaderSourcePath, error);
    if (key == "cube-shader-platform")
        return ParseRenderer(value, cube.shaderRenderer, error);
    error = "unknown key '" + key + "'";
    return false;
}

// Handles the keys that start with "ground-". Its size may reach the largest coordinate, 100000,
// where a cube's stops at 1000.
bool ApplyGroundEntry(SceneGroundDescription& ground, const std::string& key, const std::string& value, std::string& error)
{
    if (ground.name.empty())
    {
        error = key + " needs a ground entry before it";
        return false;
    }
    if (key == "ground-position")
        return ParseFloats(value, 3, -kLargestCoordinate, kLargestCoordinate, ground.position, error);
    if (key == "ground-size")
        return ParseFloat(value, 0.001f, kLargestCoordinate, ground.size, error);
    if (key == "ground-checker")
        return ParseChecker(value, ground.checker, error);
    if (key == "ground-color")
        return ParseFloats(value, 4, 0.0f, 1.0f, ground.color, error);
    error = "unknown key '" + key + "'";
    return false;
}

// The entries of a light after its kind's prefix ("directional-light-", "point-light-"):
// a directional light has a rotation and shadows, a point light a position and a range.
bool ApplyLightEntry(SceneLightDescription& light, bool directional, const std::string& prefix, const std::string& key, const std::string& value,
                     std::string& error)
{
    if (light.name.empty())
    {
        // The prefix without its last hyphen is the name of the missing entry: "point-light-"
        // gives "needs a point-light entry before it".
        error = key + " needs a " + prefix.substr(0, prefix.size() - 1) + " entry before it";
        return false;
    }
    // ApplyEntry has already matched the prefix, so the key is at least that long:
    // "point-light-range" leaves "range". The branches below test the kind together with the
    // field, so "point-light-shadows" matches none of them and ends as an unknown key.
    const std::string field = key.substr(prefix.size());
    if (field == "color")
        return ParseFloats(value, 3, 0.0f, 1.0f, light.color, error);
    if (field == "intensity")
        return ParseFloat(value, 0.0f, 8.0f, light.intensity, error);
    if (directional && field == "rotation")
        return ParseFloats(value, 3, -360.0f, 360.0f, light.rotation, error);
    if (directional && field == "shadows")
    {
        // The position in this list is the number stored in the light: none is 0, hard 1 and soft
        // 2. Reordering the names would change what existing descriptions mean.
        const char* const kNames[] = {"none", "hard", "soft"};
        for (int kind = 0; kind < 3; ++kind)
            if (value == kNames[kind])
            {
                light.shadows = kind;
                return true;
            }
        error = "'" + value + "' is not none, hard or soft";
        return false;
    }
    if (directional && field == "shadow-strength")
        return ParseFloat(value, 0.0f, 1.0f, light.shadowStrength, error);
    if (!directional && field == "position")
        return ParseFloats(value, 3, -kLargestCoordinate, kLargestCoordinate, light.position, error);
    if (!directional && field == "range")
        return ParseFloat(value, 0.001f, kLargestCoordinate, light.range, error);
    error = "unknown key '" + key + "'";
    return false;
}

// Handles the keys that start with "sprite-". A size of 0 is refused, the smallest being 0.001,
// while every colour channel may be 0, the alpha included.
bool ApplySpriteEntry(SceneSpriteDescription& sprite, const std::string& key, const std::string& value, std::string& error)
{
    if (sprite.name.empty())
    {
        error = key + " needs a sprite entry before it";
        return false;
    }
    if (key == "sprite-position")
        return ParseFloats(value, 3, -kLargestCoordinate, kLargestCoordinate, sprite.position, error);
    if (key == "sprite-size")
        return ParseFloat(value, 0.001f, 1000.0f, sprite.size, error);
    if (key == "sprite-color")
        return ParseFloats(value, 4, 0.0f, 1.0f, sprite.color, error);
    error = "unknown key '" + key + "'";
    return false;
}

// Handles the keys that start with "label-". The size is two numbers of at least 1 each; the
// margin is a single number and may be 0.
bool ApplyLabelEntry(SceneLabelDescription& label, const std::string& key, const std::string& value, std::string& error)
{
    if (label.name.empty())
    {
        error = key + " needs a label entry before it";
        return false;
    }
    if (key == "label-size")
        return ParseFloats(value, 2, 1.0f, 16384.0f, label.size, error);
    if (key == "label-margin")
        return ParseFloat(value, 0.0f, 16384.0f, label.margin, error);
    error = "unknown key '" + key + "'";
    return false;
}

// Handles the keys that start with "box-collider-". The position takes three numbers but the size
// only two, so a size written with three is refused.
bool ApplyBoxColliderEntry(SceneBoxColliderDescription& box, const std::string& key, const std::string& value, std::string& error)
{
    if (box.name.empty())
    {
        error = key + " needs a box-collider entry before it";
        return false;
    }
    if (key == "box-collider-position")
        return ParseFloats(value, 3, -kLargestCoordinate, kLargestCoordinate, box.position, error);
    if (key == "box-collider-size")
        return ParseFloats(value, 2, 0.001f, 1000.0f, box.size, error);
    if (key == "box-collider-color")
        return ParseFloats(value, 4, 0.0f, 1.0f, box.color, error);
    error = "unknown key '" + key + "'";
    return false;
}

// Handles the keys that start with "figure-". The bend may have either sign, from -180 to 180,
// while height and width must be above 0.
bool ApplyFigureEntry(SceneFigureDescription& figure, const std::string& key, const std::string& value, std::string& error)
{
    if (figure.name.empty())
    {
        error = key + " needs a figure entry before it";
        return false;
    }
    if (key == "figure-position")
        return ParseFloats(value, 3, -kLargestCoordinate, kLargestCoordinate, figure.position, error);
    if (key == "figure-height")
        return ParseFloat(value, 0.01f, 1000.0f, figure.height, error);
    if (key == "figure-width")
        return ParseFloat(value, 0.001f, 1000.0f, figure.width, error);
    if (key == "figure-color")
        return ParseFloats(value, 4, 0.0f, 1.0f, figure.color, error);
    if (key == "figure-bend")
        return ParseFloat(value, -180.0f, 180.0f, figure.bend, error);
    error = "unknown key '" + key + "'";
    return false;
}

// Handles the keys that start with "particle-system-". The seed begins at 1, so 0 is refused, and
// may go up to the largest int. The rate and the burst may each be 0.
bool ApplyParticlesEntry(SceneParticlesDescription& particles, const std::string& key, const std::string& value, std::string& error)
{
    if (particles.name.empty())
    {
        error = key + " needs a particle-system entry before it";
        return false;
    }
    if (key == "particle-system-position")
        return ParseFloats(value, 3, -kLargestCoordinate, kLargestCoordinate, particles.position, error);
    if (key == "particle-system-seed")
        return ParseInt(value, 1, 0x7FFFFFFF, particles.seed, error);
    if (key == "particle-system-rate")
        return ParseFloat(value, 0.0f, 10000.0f, particles.rate, error);
    if (key == "particle-system-burst")
        return ParseInt(value, 0, 10000, particles.burst, error);
    if (key == "particle-system-color")
        return ParseFloats(value, 4, 0.0f, 1.0f, particles.color, error);
    if (key == "particle-system-size")
        return ParseFloat(value, 0.001f, 1000.0f, particles.size, error);
    if (key == "particle-system-speed")
        return ParseFloat(value, 0.0f, 1000.0f, particles.speed, error);
    if (key == "particle-system-lifetime")
        return ParseFloat(value, 0.01f, 1000.0f, particles.lifetime, error);
    error = "unknown key '" + key + "'";
    return false;
}

// An assembly's file name: "Name.dll", with no folder in it.
bool CheckAssemblyName(const std::string& name, std::string& error)
{
    const std::string ending = ".dll";
    // The size test demands at least one character before the ending, so ".dll" alone is refused,
    // and it also keeps the subtraction in compare from wrapping below zero. The ending is matched
    // in lower case only: "Game.DLL" fails.
    if (name.size() <= ending.size() || name.compare(name.size() - ending.size(), ending.size(), ending) != 0 || name.find('/') != std::string::npos)
    {
        error = "'" + name + "' is not an assembly file name (Name.dll)";
        return false;
    }
    return true;
}

bool ApplyBehaviourEntry(SceneBehaviourDescription& behaviour, const std::string& key, const std::string& value, std::string& error)
{
    if (behaviour.name.empty())
    {
        error = key + " needs a behaviour entry before it";
        return false;
    }
    if (key == "behaviour-class")
    {
        // The last point divides namespace and class: "Game.Ui.Panel" becomes the namespace
        // "Game.Ui" and the class "Panel", and "Panel" alone has an empty namespace.
        const size_t point = value.rfind('.');
        const std::string className = point == std::string::npos ? value : value.substr(point + 1);
        // The order matters: an empty value also has an empty class name, so front() is never
        // called on an empty string. "Panel." fails for its empty class, ".Panel" for its first
        // character and "Game..Panel" for the double point.
        if (className.empty() || value.front() == '.' || value.find("..") != std::string::npos)
        {
            error = "'" + value + "' is not a class name (Namespace.Class)";
            return false;
        }
        behaviour.className = className;
        behaviour.nameSpace = point == std::string::npos ? std::string() : value.substr(0, point);
        return true;
    }
    if (key == "behaviour-assembly")
    {
        if (!CheckAssemblyName(value, error))
            return false;
        behaviour.assemblyName = value;
        return true;
    }
    error = "unknown key '" + key + "'";
    return false;
}

// "Assembly.dll Namespace.Class.Method"; the namespace may be empty ("Class.Method").
bool ParseRunOnLoadMethod(const std::string& value, RunOnLoadMethodDescription& method, std::string& error)
{
    // For "Game.dll Core.Boot.Start" the blank is at 8, which gives the assembly "Game.dll" and
    // the name "Core.Boot.Start". With no blank at all the whole value is taken as the assembly
    // and the name stays empty, to be refused below.
    const size_t blank = value.find_first_of(" \t");
    const std::string assembly = value.substr(0, blank);
    const size_t nameStart = blank == std::string::npos ? std::string::npos : value.find_first_not_of(" \t", blank);
    const std::string name = nameStart == std::string::npos ? std::string() : value.substr(nameStart);
    if (!CheckAssemblyName(assembly, error))
        return false;
    // The method follows the last point, the class the one before it.
    const size_t methodPoint = name.rfind('.');
    // Continuing the example, the last point at 9 leaves "Core.Boot", whose own last point at 4
    // gives the namespace "Core", the class "Boot" and the method "Start". "Boot.Start" has no
    // second point, so its class is "Boot" and its namespace is empty.
    const std::string qualifiedClass = methodPoint == std::string::npos ? std::string() : name.substr(0, methodPoint);
    const size_t classPoint = qualifiedClass.rfind('.');
    const std::string className = classPoint == std::string::npos ? qualifiedClass : qualifiedClass.substr(classPoint + 1);
    const std::string methodName = methodPoint == std::string::npos ? std::string() : name.substr(methodPoint + 1);
    // A name without a point, or an empty one, has an empty class here, and the test ends before
    // front() is called on it. A blank within the name means a third word, as in "Game.dll
    // Boot.Start now", which is refused too.
    if (className.empty() || methodName.empty() || name.front() == '.' || name.find("..") != std::string::npos ||
        name.find_first_of(" \t") != std::string::npos)
    {
        error = "'" + value + "' is not an assembly and a method (Name.dll Namespace.Class.Method)";
        return false;
    }
    method.assemblyName = assembly;
    method.nameSpace = classPoint == std::string::npos ? std::string() : qualifiedClass.substr(0, classPoint);
    method.className = className;
    method.methodName = methodName;
    return true;
}

// The name of the first scene's one object of the kind; refused when empty (with the
// kind's own message) or when the kind has its object already.
bool NameTheSceneObject(std::string& name, const std::string& value, const char* kind, const char* emptyMessage, std::string& error)
{
    // An empty name must not be stored: the object would count as absent, and its detail entries
    // would then complain of a missing entry that the description does have.
    if (value.empty())
    {
        error = emptyMessage;
        return false;
    }
    // A second entry of the same kind is an error even when it repeats the same name; otherwise
    // the details that follow would change the first object.
    if (!name.empty())
    {
        error = std::string("the first scene holds one ") + kind;
        return false;
    }
    name = value;
    return true;
}

// Finds the code for one key and applies its value. rfind(prefix, 0) == 0 tests whether the key
// starts with the prefix, and such a key goes on whole to that object's function, which refuses
// the details it does not know. Plain settings overwrite, so the last entry of a repeated key
// holds; lists such as scenes and tags grow by one value with each entry.
bool ApplyEntry(BundleDescription& description, const std::string& key, const std::string& value, const std::string& folder, std::string& error)
{
    if (key == "product-name")
        description.productName = value;
    else if (key == "company-name")
        description.companyName = value;
    else if (key == "bundle-version")
        description.bundleVersion = value;
    else if (key == "scene")
    {
        if (value.empty())
        {
            error = "a scene needs a path";
            return false;
        }
        description.scenes.push_back(value);
    }
    else if (key == "data-version")
    {
        if (!CheckDataVersion(value, error))
            return false;
        description.dataVersion = value;
    }
    else if (key == "boot")
    {
        // The description line was split at its first equals sign only, so the value still holds
        // its own: "boot = a=1" arrives here as "a=1". The key must not be empty, but the part
        // after the sign may be.
        const size_t equals = value.find('=');
        if (equals == 0 || equals == std::string::npos)
        {
            error = "a boot entry is key=value";
            return false;
        }
        description.bootLines.push_back(value);
    }
    else if (key == "tag")
    {
        if (value.empty())
        {
            error = "a tag needs a name";
            return false;
        }
        if (std::find(description.tags.begin(), description.tags.end(), value) != description.tags.end())
        {
            error = "the tag '" + value + "' is listed twice";
            return false;
        }
        // The first and last user tags are both usable, so there is room for their difference plus
        // one. The test runs before the push, hence > where the layers below use >=: kLayerCount
        // is a count and not the last number.
        if (description.tags.size() > size_t(TagManager::kLastUserTag - TagManager::kFirstUserTag))
        {
            error = "more tags than the tag manager numbers";
            return false;
        }
        description.tags.push_back(value);
    }
    else if (key == "layer")
    {
        if (value.empty())
        {
            error = "a layer needs a name";
            return false;
        }
        // BuiltinLayerNumber gives a number of 0 or more for a name that the engine already has; a
        // user layer of the same name would make a lookup by name ambiguous.
        if (BuiltinLayerNumber(value.c_str()) >= 0)
        {
            error = "the layer '" + value + "' is a built-in layer";
            return false;
        }
        if (std::find(description.layers.begin(), description.layers.end(), value) != description.layers.end())
        {
            error = "the layer '" + value + "' is listed twice";
            return false;
        }
        if (description.layers.size() >= size_t(TagManager::kLayerCount - TagManager::kFirstUserLayer))
        {
            error = "more layers than the tag manager's " + std::to_string(TagManager::kLayerCount - TagManager::kFirstUserLayer) + " user layers";
            return false;
        }
        description.layers.push_back(value);
    }
    else if (key == "camera")
        return NameTheSceneObject(description.camera.name, value, "camera", "a camera needs a name", error);
    else if (key.rfind("camera-", 0) == 0)
        return ApplyCameraEntry(description.camera, key, value, error);
    else if (key == "cube")
        return NameTheSceneObject(description.cube.name, value, "cube", "a cube needs a name", error);
    else if (key.rfind("cube-", 0) == 0)
        return ApplyCubeEntry(description.cube, key, value, folder, error);
    else if (key == "ground")
        return NameTheSceneObject(description.ground.name, value, "ground", "a ground needs a name", error);
    else if (key.rfind("ground-", 0) == 0)
        return ApplyGroundEntry(description.ground, key, value, error);
    else if (key == "directional-light")
        return NameTheSceneObject(description.directionalLight.name, value, "directional light", "a light needs a name", error);
    else if (key.rfind("directional-light-", 0) == 0)
        return ApplyLightEntry(description.directionalLight, true, "directional-light-", key, value, error);
    else if (key == "label")
        return NameTheSceneObject(description.label.name, value, "label", "a label needs a name", error);
    else if (key.rfind("label-", 0) == 0)
        return ApplyLabelEntry(description.label, key, value, error);
    else if (key == "sprite")
        return NameTheSceneObject(description.sprite.name, value, "sprite", "a sprite needs a name", error);
    else if (key.rfind("sprite-", 0) == 0)
        return ApplySpriteEntry(description.sprite, key, value, error);
    else if (key == "box-collider")
        return NameTheSceneObject(description.boxCollider.name, value, "box collider", "a box collider needs a name", error);
    else if (key.rfind("box-collider-", 0) == 0)
        return ApplyBoxColliderEntry(description.boxCollider, key, value, error);
    else if (key == "figure")
        return NameTheSceneObject(description.figure.name, value, "figure", "a figure needs a name", error);
    else if (key.rfind("figure-", 0) == 0)
        return ApplyFigureEntry(description.figure, key, value, error);
    else if (key == "shadow-distance")
        return ParseFloat(value, 0.01f, kLargestCoordinate, description.shadowDistance, error);
    else if (key == "point-light")
        return NameTheSceneObject(description.pointLight.name, value, "point light", "a light needs a name", error);
    else if (key.rfind("point-light-", 0) == 0)
        return ApplyLightEntry(description.pointLight, false, "point-light-", key, value, error);
    else if (key == "script-assembly")
    {
        if (!CheckAssemblyName(value, error))
            return false;
        std::vector<std::string>& assemblies = description.scriptAssemblies;
        if (std::find(assemblies.begin(), assemblies.end(), value) != assemblies.end())
        {
            error = "the assembly '" + value + "' is listed twice";
            return false;
        }
        // Every push here is followed by one to scriptAssemblyLines in ParseBundleDescription,
        // once this function returns true. The two lists thus share their indices, and a push made
        // elsewhere would shift them.
        assemblies.push_back(value);
    }
    else if (key == "behaviour")
        return NameTheSceneObject(description.behaviour.name, value, "behaviour", "a behaviour needs a game object name", error);
    else if (key.rfind("behaviour-", 0) == 0)
        return ApplyBehaviourEntry(description.behaviour, key, value, error);
    else if (key == "run-on-load")
    {
        RunOnLoadMethodDescription method;
        if (!ParseRunOnLoadMethod(value, method, error))
            return false;
        // The method has to end up last in the list: ParseBundleDescription writes the line number
        // into back() straight after this call.
        description.runOnLoadMethods.push_back(method);
    }
    else if (key == "game-content")
    {
        if (description.gameContent)
        {
            error = "the description names one content manifest";
            return false;
        }
        return ReadContentManifest(value, folder, description, error);
    }
    else if (key == "shader")
    {
        if (value.empty())
        {
            error = "a shader needs a name";
            return false;
        }
        // The same rule as NameTheSceneObject, kept apart because this shader belongs to the
        // bundle and not to the first scene.
        if (!description.shader.name.empty())
        {
            error = "the bundle holds one shader of its own";
            return false;
        }
        description.shader.name = value;
    }
    else if (key == "shader-source")
    {
        if (description.shader.name.empty())
        {
            error = "shader-source needs a shader entry before it";
            return false;
        }
        return ReadShaderSource(value, folder, description.shader.source, description.shader.sourcePath, error, "shader-source");
    }
    else if (key == "particle-system")
        return NameTheSceneObject(description.particles.name, value, "particle system", "a particle system needs a game object name", error);
    else if (key.rfind("particle-system-", 0) == 0)
        return ApplyParticlesEntry(description.particles, key, value, error);
    else if (key == "graphics-api")
    {
        int renderer = 0;
        if (!ParseRenderer(value, renderer, error))
            return false;
        // The name is parsed first, so an unknown one is reported as such even when the list is
        // full. The test comes before the push, which lets the third entry in and refuses the
        // fourth.
        if (description.graphicsAPIs.size() == 3)
        {
            error = "the player reads at most 3 graphics APIs";
            return false;
        }
        description.graphicsAPIs.push_back(renderer);
    }
    else if (key == "level0-object")
        description.level0ObjectName = value;
    else if (key == "active-color-space")
        return ParseInt(value, 0, 1, description.activeColorSpace, error);
    else if (key == "target-pixel-density")
        return ParseInt(value, 30, 1000, description.targetPixelDensity, error);
    else if (key == "default-screen-width")
        return ParseInt(value, 1, 16384, description.defaultScreenWidth, error);
    else if (key == "default-screen-height")
        return ParseInt(value, 1, 16384, description.defaultScreenHeight, error);
    else if (key == "default-orientation")
        return ParseInt(value, 0, 4, description.defaultOrientation, error);
    else if (key == "run-in-background")
        return ParseBool(value, description.runInBackground, error);
    else if (key == "show-splash")
        return ParseBool(value, description.showSplash, error);
    else if (key == "fixed-timestep")
        return ParseFloat(value, 0.0001f, 10.0f, description.fixedTimestep, error);
    else if (key == "maximum-timestep")
        return ParseFloat(value, 0.0001f, 10.0f, description.maximumTimestep, error);
    else if (key == "time-scale")
        return ParseFloat(value, 0.0f, 100.0f, description.timeScale, error);
    else
    {
        error = "unknown key '" + key + "'";
        return false;
    }
    // Reached by the branches that store a value without returning a parser's result themselves.
    return true;
}
} // namespace

bool ParseBundleDescription(const std::string& text, BundleDescription& description, std::string& error, const std::string& folder)
{
    // Starts from the defaults, so nothing of an earlier parse remains. After a failure the
    // description keeps the entries accepted before the mistake and must not be used.
    description = BundleDescription();
    std::istringstream lines(text);
    std::string line;
    // Blank lines and comments are counted as well, so the number in a message is the one an
    // editor shows.
    for (int number = 1; std::getline(lines, line); ++number)
    {
        const std::string content = Trim(line);
        // A # starts a comment only as the first character of a line; later in the line it is part
        // of the value.
        if (content.empty() || content[0] == '#')
            continue;
        // Only the first equals sign divides the line, so values may contain more of them. A line
        // such as "= 5" gets an empty key and is refused as an unknown one.
        const size_t equals = content.find('=');
        if (equals == std::string::npos)
        {
            error = "line " + std::to_string(number) + ": expected key = value";
            return false;
        }
        std::string entryError;
        const std::string key = Trim(content.substr(0, equals));
        if (!ApplyEntry(description, key, Trim(content.substr(equals + 1)), folder, entryError))
        {
            error = "line " + std::to_string(number) + ": " + entryError;
            return false;
        }
        // The script checks (ScriptCheck.h) name the line of what they refuse.
        if (key == "run-on-load")
            description.runOnLoadMethods.back().line = number;
        else if (key == "script-assembly")
            description.scriptAssemblyLines.push_back(number);
    }
    // From here on the checks concern the description as a whole. They cannot run entry by entry,
    // because the entries involved may stand in any order, and their messages therefore name no
    // line.
    if (description.scenes.empty())
    {
        error = "the description lists no scene";
        return false;
    }
    if (const SceneCameraDescription& camera = description.camera; !camera.name.empty())
    {
        // Equal distances are refused too, since the view would have no depth. The defaults take
        // part as well: an entry that sets only one of the two is compared with the other's
        // default.
        if (camera.farClip <= camera.nearClip)
        {
            error = "camera-far must lie beyond camera-near";
            return false;
        }
        float distance = 0.0f;
        for (int i = 0; i < 3; ++i)
            distance += (camera.target[i] - camera.position[i]) * (camera.target[i] - camera.position[i]);
        // The sum is a squared distance and no root is taken, so the limit of 1e-6 stands for
        // 0.001 units. A target 0.0005 away gives 2.5e-7 and is refused: so short a vector gives
        // no dependable direction to look in.
        if (distance < 1e-6f)
        {
            error = "camera-target must lie away from camera-position";
            return false;
        }
    }
    // A cube may go without a source only when UsesStandardShader() says so; any other shader has
    // to bring its text.
    if (!description.cube.name.empty() && description.cube.shaderSource.empty() && !description.cube.UsesStandardShader())
    {
        error = "the cube needs a cube-shader-source";
        return false;
    }
    // The reverse case, a source without a name, was refused at its own line by ApplyEntry.
    if (!description.shader.name.empty() && description.shader.source.empty())
    {
        error = "the shader needs a shader-source";
        return false;
    }
    if (const SceneBehaviourDescription& behaviour = description.behaviour; !behaviour.name.empty())
    {
        if (behaviour.className.empty() || behaviour.assemblyName.empty())
        {
            error = "the behaviour needs a behaviour-class and a behaviour-assembly";
            return false;
        }
        const std::vector<std::string>& assemblies = description.scriptAssemblies;
        // Looked up only now, so a script-assembly entry may follow the behaviour that uses it.
        // The names are compared exactly, upper and lower case included.
        if (std::find(assemblies.begin(), assemblies.end(), behaviour.assemblyName) == assemblies.end())
        {
            error = "the behaviour's assembly " + behaviour.assemblyName + " is no script-assembly";
            return false;
        }
    }
    // The same rule for each method that runs on load; the first one whose assembly is not listed
    // ends the parse.
    for (const RunOnLoadMethodDescription& method : description.runOnLoadMethods)
    {
        const std::vector<std::string>& assemblies = description.scriptAssemblies;
        if (std::find(assemblies.begin(), assemblies.end(), method.assemblyName) == assemblies.end())
        {
            error = "the run-on-load method's assembly " + method.assemblyName + " is no script-assembly";
            return false;
        }
    }
    // The time manager raises the maximum to the fixed step on load; refusing keeps the
    // written value the loaded one.
    if (description.maximumTimestep < description.fixedTimestep)
    {
        error = "maximum-timestep must not be below fixed-timestep";
        return false;
    }
    return true;
}

bool ReadBundleDescription(const std::string& path, BundleDescription& description, std::string& error)
{
    // Binary mode keeps the bytes as they are; the carriage returns that may remain are removed
    // line by line in Trim.
    std::ifstream file(path, std::ios::binary);
    if (!file)
    {
        error = "cannot read the description " + path;
        return false;
    }
    std::ostringstream text;
    // An empty file puts the string stream in a failed state, but its text is still the empty
    // string, so the parse goes on and reports that no scene is listed.
    text << file.rdbuf();
    const size_t slash = path.rfind('/');
    // For "data/game.txt" the folder is "data". A path without a slash gives an empty folder, and
    // the files the description names are then relative to the working directory.
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash);
    if (!ParseBundleDescription(text.str(), description, error, folder))
    {
        error = path + ": " + error;
        return false;
    }
    return true;
}
