/*
 * Builds two seeds for the PropertyListFuzz target, one binary list serialized from a dictionary
 * of differing value kinds and one hand-written XML list, and adds them through a FuzzSeedFolder
 * made from the given root.
 */
#include "Platform/Foundation/FoundationFuzzSeeds.h"

#include <filesystem>
#include <vector>

#include "Platform/Foundation/PropertyList.h"
#include "Platform/TestSupport/FuzzSeedFolder.h"

namespace
{
void WritePropertyListSeeds(const std::filesystem::path& root)
{
    const FuzzSeedFolder seeds(root, "Platform/Foundation", "PropertyListFuzz");
    PropertyListDictionary preferences;
    preferences["NuvroGraphicsQuality"] = FoundationObject::NumberWithLongLong(2);
    // Negative and wider than 32 bits, so the seed holds an integer that intValue would cut.
    preferences["wide"] = FoundationObject::NumberWithLongLong(-0x123456789ll);
    preferences["volume"] = FoundationObject::NumberWithFloat(0.75f);
    preferences["flag"] = FoundationObject::NumberWithBool(true);
    preferences["nuvro.cloud_userid"] = FoundationObject::StringWithUTF8String("caf\xc3\xa9");
    // The length is passed because the first byte is zero, where a C-string length would be 0.
    preferences["blob"] = FoundationObject::DataWithBytes("\x00\x01\x02", 3);
    const std::vector<char> binary = SerializePropertyListDictionary(preferences);
    seeds.Add("preferences-binary", FuzzSeedBytes(binary.begin(), binary.end()));
    // The array and the date are kinds that FoundationObject::FromNode keeps as kOther nodes.
    seeds.Add("info-xml",
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
              "  <key>CFBundleIdentifier</key><string>com.example.game</string>\n"
              "  <key>CFBundleVersion</key><string>412</string>\n"
              "  <key>UISupportedInterfaceOrientations</key><array><string>UIInterfaceOrientationPortrait</string></array>\n"
              "  <key>when</key><date>2020-01-02T03:04:05Z</date>\n"
              "</dict>\n</plist>\n");
}
}  // namespace

void WriteFoundationFuzzSeeds(const std::filesystem::path& root)
{
    WritePropertyListSeeds(root);
}
