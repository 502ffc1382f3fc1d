#include "Tools/NuvroPack/NuvroPackFuzzSeeds.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "Platform/TestSupport/FuzzSeedFolder.h"

namespace
{
// Bundle descriptions: the default bundle's, one with every kind of scene object and
// repeated keys, one with user layers (one named as a tag), and a few that are refused (a line without "=", a value out of range,
// a cube whose program file is missing, a tag listed twice).
void WriteBundleDescriptionSeeds(const std::filesystem::path& root)
{
    const FuzzSeedFolder seeds(root, "Tools/NuvroPack", "BundleDescriptionFuzz");
    std::ifstream defaultBundle(root / "Tools/NuvroPack/DefaultBundle.txt", std::ios::binary);
    seeds.Add("default-bundle", std::string(std::istreambuf_iterator<char>(defaultBundle), std::istreambuf_iterator<char>()));
    seeds.Add("scene-objects", "scene = Assets/Main.nuvro\nscene = Assets/Arena.nuvro\ntag = Enemy\nboot = a=b\ngraphics-api = gles3\n"
                               "graphics-api = metal\ncamera = Eye\ncamera-position = 1 2 -4\n"
                               "camera-target = 0 0 0\ncamera-background = 0.2 0.4 0.6 1\nscript-assembly = Game.dll\nbehaviour = Probe\n"
                               "behaviour-class = Game.Probe\nbehaviour-assembly = Game.dll\nparticle-system = Sparks\n"
                               "fixed-timestep = 0.0125\nmaximum-timestep = 0.25\n");
    seeds.Add("layers", "scene = Assets/Main.nuvro\ntag = CutIn\nlayer = CutIn\nlayer = TutorialOverlay\n");
    seeds.Add("refused", "# refused at line 3\nscene = Assets/Main.nuvro\njust words\ncamera = Eye\ncamera-fov = 180\n");
    seeds.Add("cube-without-program", "scene = Assets/Main.nuvro\ncube = Box\ncube-shader-source = Missing.glsl\ntag = A\ntag = A\n");
}

// Content manifests: the game's, one with repeated and empty values and a value holding
// "=", and one refused at a line without a key.
void WriteContentManifestSeeds(const std::filesystem::path& root)
{
    const FuzzSeedFolder seeds(root, "Tools/NuvroPack/GameContent", "ContentManifestFuzz");
    std::ifstream manifest(root / "Tools/NuvroPack/GameContent/ContentManifest.txt", std::ios::binary);
    seeds.Add("game-manifest", std::string(std::istreambuf_iterator<char>(manifest), std::istreambuf_iterator<char>()));
    seeds.Add("repeats", "# texts\nlocalization.text = EN Common a A\nlocalization.text = EN Common b B = C\ncore.fallback-title-tag =\n"
                         "core.fallback-title-tag = twice\nunread.key = 1\n");
    seeds.Add("refused", "core.a = 1\n = no key\n");
}
}  // namespace

void WriteNuvroPackFuzzSeeds(const std::filesystem::path& root)
{
    WriteBundleDescriptionSeeds(root);
    WriteContentManifestSeeds(root);
}
