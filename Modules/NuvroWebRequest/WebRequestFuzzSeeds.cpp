#include "Modules/NuvroWebRequest/WebRequestFuzzSeeds.h"

#include "Platform/TestSupport/FuzzSeedFolder.h"

void WriteWebRequestFuzzSeeds(const std::filesystem::path& root)
{
    // A first line (also read as a URL), header lines "name: value", an empty line, the body.
    const FuzzSeedFolder seeds(root, "Modules/NuvroWebRequest", "WebResponseFuzz");
    seeds.Add("ok", std::string("file:///data/a.txt\nContent-Type: text/plain\nContent-Length: 5\n\nhello"));
    seeds.Add("redirect", std::string("Status: 302\nLocation: http://b.test/next\nContent-Length: 0\n\n"));
    seeds.Add("repeated", std::string("Set-Cookie: a=1\nset-cookie: b=2\nContent-Length:  42abc\n\nbody"));
    seeds.Add("values", std::string("User-Agent: Agent (nested (comment))\nX-Quote: \"an \\\" escaped\"\nX-Folded: a\r\n b\nsec-x: 1\n\n"));
    seeds.Add("huge-length", std::string("Content-Length: 18446744073709551615\n\nabc"));
}
