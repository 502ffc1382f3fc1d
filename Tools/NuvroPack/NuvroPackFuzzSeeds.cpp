#include "Tools/NuvroPack/NuvroPackFuzzSeeds.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "Platform/TestSupport/FuzzSeedFolder.h"

namespace
{
// Bundle descriptions: the default bundle's, one with every kind of scene object and
// repeated keys, and a few that are refused (a line without "=", a value out of range,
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
    seeds.Add("refused", "# refused at line 3\nscene = Assets/Main.nuvro\njust words\ncamera = Eye\ncamera-fov = 180\n");
    seeds.Add("cube-without-program", "scene = Assets/Main.nuvro\ncube = Box\ncube-shader-source = Missing.glsl\ntag = A\ntag = A\n");
}
}  // namespace

void WriteNuvroPackFuzzSeeds(const std::filesystem::path& root)
{
    WriteBundleDescriptionSeeds(root);
}
