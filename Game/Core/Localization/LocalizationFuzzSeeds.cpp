#include "Game/Core/Localization/LocalizationFuzzSeeds.h"

#include <string>

#include "Platform/TestSupport/FuzzSeedFolder.h"

void WriteLocalizationTableFuzzSeeds(const std::filesystem::path& root)
{
    const FuzzSeedFolder seeds(root, "Game/Core/Localization", "LocalizationTableFuzz");
    // Entries at two depths, a key defined twice, escapes and padding to trim.
    seeds.Add("table", std::string("<texts><group><entry key='a'>first</entry></group><entry key='a'>  second\\n[nbsp]</entry>"
                                   "<entry key='key'>\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7 i</entry></texts>"));
    // An entry without a key, one with an element inside, character data.
    seeds.Add("odd-entries", std::string("<texts><entry>lost</entry><entry key='a'>x<b>y</b><![CDATA[z]]></entry></texts>"));
    // Unicode white space around a text, and a malformed byte inside one.
    seeds.Add("spaces", std::string("<texts><entry key='a'>\xE3\x80\x80wide\xC2\xA0</entry><entry key='key'> a\xFF" "b </entry></texts>"));
    // A document cut short.
    seeds.Add("cut", std::string("<texts><entry key='a'>never clo"));
    seeds.Add("empty", std::string());
}
