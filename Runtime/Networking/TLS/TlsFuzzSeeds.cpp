/*
 * Issues a test authority's certificates and stores them, with a key, as named seed inputs for the
 * certificate fuzz target.
 */
#include "Runtime/Networking/TLS/TlsFuzzSeeds.h"

#include "Platform/TestSupport/FuzzSeedFolder.h"
#include "Runtime/Networking/TLS/TlsTestSupport.h"

void WriteTlsFuzzSeeds(const std::filesystem::path& root)
{
    const FuzzSeedFolder seeds(root, "Runtime/Networking/TLS", "TlsCertificateFuzz");
    TlsTestAuthority authority;
    const TlsTestIdentity leaf = authority.Issue("server.test");
    seeds.Add("chain.pem", leaf.certificatePem + authority.Identity().certificatePem);
    seeds.Add("leaf.der", FuzzSeedBytes(leaf.certificateDer.begin(), leaf.certificateDer.end()));
    const TlsTestIdentity named = authority.IssueNamed("Loopback", {"server.test"}, {"127.0.0.1", "::1"});
    seeds.Add("address-leaf.der", FuzzSeedBytes(named.certificateDer.begin(), named.certificateDer.end()));
    seeds.Add("key.pem", leaf.keyPem);
    seeds.Add("key.der", FuzzSeedBytes(leaf.keyDer.begin(), leaf.keyDer.end()));
    // A complete block with nothing between its markers.
    seeds.Add("empty-body.pem", std::string("-----BEGIN CERTIFICATE-----\n-----END CERTIFICATE-----\n"));
}
