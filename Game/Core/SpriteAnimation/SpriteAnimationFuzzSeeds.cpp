#include "Game/Core/SpriteAnimation/SpriteAnimationFuzzSeeds.h"

#include <string>

#include "Platform/TestSupport/FuzzSeedFolder.h"

namespace
{
std::string SeedLayer(const std::string& kind, int index, const std::string& parent, const std::string& keys)
{
    return "<layer " + kind + " index=\"" + std::to_string(index) + "\" parent=\"" + parent +
           "\" width=\"20\" height=\"40\" name=\"part" + std::to_string(index) + "\" mode=\"Normal\" start=\"0\" end=\"0.9\">" +
           keys + "</layer>";
}

std::string SeedKey(int frame, int x)
{
    return "<key frame=\"" + std::to_string(frame) + "\"><image><property name=\"anchor\" x=\"10\" y=\"20\" z=\"0\"/>" +
           "<property name=\"position\" x=\"" + std::to_string(x) + "\" y=\"5\" z=\"0\"/>" +
           "<property name=\"scale\" x=\"100\" y=\"100\" z=\"100\"/><property name=\"rotation\" value=\"15\"/>" +
           "<property name=\"opacity\" value=\"100\"/></image></key>";
}

std::string SeedDocument(const std::string& mainLayers, const std::string& listed)
{
    return "<animation><settings frameDuration=\"0.1\" frameCount=\"10\" value=\"1\"/>"
           "<composition id=\"1\" width=\"200\" height=\"100\"><settings frameCount=\"10\"/>" +
           mainLayers + "</composition><compositions>" + listed + "</compositions></animation>";
}

std::string SeedComposition(int id, const std::string& layers)
{
    return "<composition id=\"" + std::to_string(id) + "\" width=\"50\" height=\"50\"><settings frameCount=\"10\"/>" + layers +
           "</composition>";
}
} // namespace

void WriteSpriteAnimationFuzzSeeds(const std::filesystem::path& root)
{
    const FuzzSeedFolder seeds(root, "Game/Core/SpriteAnimation", "SpriteAnimationXmlFuzz");
    const std::string image = "type=\"image\" image=\"arm.png\"";
    // Two image layers, the second a child of the first, with moving keys.
    seeds.Add("images", SeedDocument(SeedLayer(image, 1, "none", SeedKey(0, 0) + SeedKey(1, 3)) + SeedLayer(image, 2, "1", SeedKey(0, 1)), ""));
    // A layer showing a listed composition, which has an image layer of its own.
    seeds.Add("nested", SeedDocument(SeedLayer("type=\"composition\" id=\"7\"", 1, "none", SeedKey(0, 0)),
                                     SeedComposition(7, SeedLayer(image, 1, "none", SeedKey(0, 2)))));
    // Slots with gaps between them.
    seeds.Add("gaps", SeedDocument(SeedLayer(image, 1, "none", "") + SeedLayer(image, 5, "none", ""), ""));
    // Errors the reader reports: a composition that contains itself, a parent that is
    // not there, an index far beyond the document.
    seeds.Add("self-reference", SeedDocument(SeedLayer(image, 1, "none", ""),
                                             SeedComposition(7, SeedLayer("type=\"composition\" id=\"7\"", 1, "none", ""))));
    seeds.Add("missing-parent", SeedDocument(SeedLayer(image, 1, "9", ""), ""));
    seeds.Add("huge-index", SeedDocument(SeedLayer(image, 2000000000, "none", ""), ""));
    seeds.Add("empty", std::string());
}
