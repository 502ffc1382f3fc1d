#include "Runtime/Networking/TLS/TlsInterface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Platform/Security/SecurityTrust.h"
#include "Platform/TestSupport/TestEnvironment.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Networking/TLS/TlsTestSupport.h"

namespace
{
TlsCertificateList ListOf(const std::vector<const TlsTestIdentity*>& identities)
{
    TlsErrorState state = TlsCreateErrorState();
    TlsCertificateList list = TlsCreateCertificateList(&state);
    for (const TlsTestIdentity* identity : identities)
        TlsAppendCertificateDer(list, identity->certificateDer.data(), identity->certificateDer.size(), &state);
    EXPECT_EQ(state.code, kTlsSuccess);
    return list;
}

TlsKey KeyOf(const TlsTestIdentity& identity)
{
    TlsErrorState state = TlsCreateErrorState();
    TlsKey key = TlsParseKeyPem(identity.keyPem.data(), identity.keyPem.size(), nullptr, 0, &state);
    EXPECT_EQ(state.code, kTlsSuccess);
    return key;
}

size_t NoRead(void*, uint8_t*, size_t, TlsErrorState* state)
{
    TlsRaiseError(state, kTlsWouldBlock);
    return 0;
}
size_t NoWrite(void*, const uint8_t*, size_t size, TlsErrorState*)
{
    return size;
}
const TlsCallbacks kIdleCallbacks{&NoRead, &NoWrite, nullptr};

struct AnchorVerifier
{
    TlsCertificateList anchors;
    std::string host;
};

// What a caller that trusts its own anchors installs: the peer's chain is the leaf and
// what follows it in its list.
uint32_t VerifyAgainstAnchors(void* data, TlsCertificate leaf, TlsErrorState* state)
{
    AnchorVerifier& verifier = *static_cast<AnchorVerifier*>(data);
    TlsErrorState own = TlsCreateErrorState();
    TlsCertificateList chain = TlsCreateCertificateList(&own);
    TlsAppendCertificate(chain, leaf, &own);
    const uint32_t result = TlsVerifyWithTrustAnchors(chain, verifier.anchors, verifier.host.c_str(), verifier.host.size(), nullptr, nullptr, &own);
    TlsFreeCertificateList(chain);
    if (own.code != kTlsSuccess)
        TlsRaiseError(state, own.code);
    return result;
}
} // namespace

TEST(TlsInterface, ProtocolRangesAndContextArguments)
{
    LogCapture log;
    TlsErrorState state = TlsCreateErrorState();
    EXPECT_EQ(TlsCreateClientContext(MakeTlsProtocolRange(2, 0), &kIdleCallbacks, "a", 1, &state), nullptr);
    EXPECT_EQ(state.code, kTlsInvalidArgument);

    state = TlsCreateErrorState();
    TlsContext open = TlsCreateClientContext(MakeTlsProtocolRange(0, 3), &kIdleCallbacks, "a", 1, &state);
    EXPECT_NE(open, nullptr) << "the maximum is only disabled";
    EXPECT_EQ(state.code, kTlsInvalidArgument);
    EXPECT_EQ(state.raw, 3);
    TlsFreeContext(open);

    const TlsCallbacks noRead{nullptr, &NoWrite, nullptr};
    state = TlsCreateErrorState();
    EXPECT_EQ(TlsCreateClientContext(kTlsDefaultProtocolRange, &noRead, "a", 1, &state), nullptr);
    EXPECT_EQ(state.code, kTlsInvalidArgument);
    state = TlsCreateErrorState();
    EXPECT_EQ(TlsCreateClientContext(kTlsDefaultProtocolRange, &kIdleCallbacks, nullptr, 0, &state), nullptr);
    EXPECT_EQ(state.code, kTlsInvalidArgument);

    state = TlsCreateErrorState();
    TlsContext client = TlsCreateClientContext(kTlsDefaultProtocolRange, &kIdleCallbacks, "a", 1, &state);
    ASSERT_NE(client, nullptr);
    uint8_t buffer[8];
    EXPECT_EQ(TlsRead(client, buffer, sizeof(buffer), &state), 0u);
    EXPECT_EQ(state.code, kTlsInvalidState) << "no handshake yet";
    const struct
    {
        std::vector<uint32_t> suites;
        uint32_t code;
    } suites[] = {{{}, kTlsInvalidArgument}, {{0xC02B, kTlsCipherSuiteInvalid}, kTlsInvalidArgument}, {{0xC02B}, kTlsSuccess}};
    for (const auto& s : suites)
    {
        state = TlsCreateErrorState();
        TlsSetCipherSuites(client, s.suites.data(), s.suites.size(), &state);
        EXPECT_EQ(state.code, s.code) << s.suites.size();
    }
    state = TlsCreateErrorState();
    EXPECT_EQ(TlsGetCipherSuite(client, &state), kTlsCipherSuiteInvalid);
    EXPECT_EQ(TlsGetProtocol(client, &state), kTlsProtocolUnknown);
    TlsSetVerifyCallback(client, nullptr, nullptr, &state);
    EXPECT_EQ(state.code, kTlsInvalidArgument);
    state = TlsCreateErrorState();
    TlsRequireClientAuthentication(client, kTlsInvalidCertificateList, &state);
    EXPECT_EQ(state.code, kTlsInvalidArgument) << "servers only";
    TlsFreeContext(client);
    TlsFreeContext(nullptr);
    EXPECT_TRUE(log.Records().empty()) << "the layer never logs";
}

TEST(TlsInterface, PemTextsAppendEveryBlock)
{
    TlsTestAuthority authority;
    const TlsTestIdentity leaf = authority.Issue("leaf.test");
    const struct
    {
        std::string text;
        size_t appended;
        uint32_t code;
    } cases[] = {
        {authority.Identity().certificatePem + "\n" + leaf.certificatePem, 2, kTlsSuccess},
        {" \n\t\r\n ", 0, kTlsSuccess},
        {"", 0, kTlsSuccess},
        {"letters and no marker", 0, kTlsInvalidFormat},
        {"-----BEGIN CERTIFICATE-----\n-----END CERTIFICATE-----\n", 0, kTlsInvalidFormat},
        {"-----BEGIN CERTIFICATE-----\nQUJD\n-----END CERTIFICATE-----\n", 0, kTlsInvalidFormat},
        {"-----BEGIN CERTIFICATE-----\nQU*D!!==\n-----END CERTIFICATE-----\n", 0, kTlsInvalidFormat},
        {"-----BEGIN CERTIFICATE-----\nQUJ-----END CERTIFICATE-----\n", 0, kTlsInvalidArgument},
        {"-----BEGIN CERTIFICATE-----\nMIIB", 0, kTlsInvalidFormat},
        // A bad block among good ones is skipped; its error is still reported.
        {leaf.certificatePem + "-----BEGIN CERTIFICATE-----\nQU*D!!==\n-----END CERTIFICATE-----\n", 1, kTlsInvalidFormat},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text.substr(0, 40));
        TlsErrorState state = TlsCreateErrorState();
        TlsCertificateList list = TlsCreateCertificateList(&state);
        EXPECT_EQ(TlsAppendCertificatesPem(list, c.text.data(), c.text.size(), &state), c.appended);
        EXPECT_EQ(state.code, c.code);
        TlsErrorState walk = TlsCreateErrorState();
        for (size_t i = 0; i < c.appended; ++i)
            EXPECT_NE(TlsGetCertificateAt(list, i, &walk), kTlsInvalidCertificate);
        EXPECT_EQ(TlsGetCertificateAt(list, c.appended, &walk), kTlsInvalidCertificate);
        EXPECT_EQ(TlsGetCertificateAt(list, 50, &walk), kTlsInvalidCertificate);
        EXPECT_EQ(walk.code, kTlsSuccess) << "past the end is no error";
        TlsFreeCertificateList(list);
    }
}

TEST(TlsInterface, CertificatesExportTheirDer)
{
    TlsTestAuthority authority;
    TlsCertificateList list = ListOf({&authority.Identity()});
    TlsErrorState state = TlsCreateErrorState();
    TlsCertificate certificate = TlsGetCertificateAt(list, 0, &state);
    const size_t size = TlsExportCertificateDer(certificate, nullptr, 0, &state);
    EXPECT_EQ(size, authority.Identity().certificateDer.size());
    std::vector<uint8_t> buffer(size);
    EXPECT_EQ(TlsExportCertificateDer(certificate, buffer.data(), size - 1, &state), 0u);
    EXPECT_EQ(state.code, kTlsBufferTooSmall);
    state = TlsCreateErrorState();
    EXPECT_EQ(TlsExportCertificateDer(certificate, buffer.data(), size, &state), size);
    EXPECT_EQ(buffer, authority.Identity().certificateDer);
    // A second list with a copy of it.
    TlsCertificateList copy = TlsCreateCertificateList(&state);
    TlsAppendCertificate(copy, certificate, &state);
    EXPECT_EQ(state.code, kTlsSuccess);
    EXPECT_NE(TlsGetCertificateAt(copy, 0, &state), kTlsInvalidCertificate);

    const uint8_t garbage[] = {0x30, 0x03, 0x02, 0x01, 0x00};
    TlsAppendCertificateDer(copy, garbage, sizeof(garbage), &state);
    EXPECT_EQ(state.code, kTlsInvalidFormat);
    EXPECT_NE(state.raw, 0) << "the library's code";
    // Once a state holds an error, calls do nothing.
    EXPECT_EQ(TlsGetCertificateAt(copy, 0, &state), kTlsInvalidCertificate);
    TlsFreeCertificateList(copy);
    TlsFreeCertificateList(list);
}

TEST(TlsInterface, KeysParseFromDerAndPem)
{
    TlsTestAuthority authority;
    const TlsTestIdentity& identity = authority.Identity();
    TlsErrorState state = TlsCreateErrorState();
    TlsKey der = TlsParseKeyDer(identity.keyDer.data(), identity.keyDer.size(), nullptr, 0, &state);
    EXPECT_NE(der, kTlsInvalidKey);
    EXPECT_EQ(TlsGetKeyRef(der, &state), der);
    TlsFreeKey(der);
    TlsKey pem = TlsParseKeyPem(identity.keyPem.data(), identity.keyPem.size(), nullptr, 0, &state);
    EXPECT_NE(pem, kTlsInvalidKey);
    EXPECT_EQ(state.code, kTlsSuccess);
    TlsFreeKey(pem);

    EXPECT_EQ(TlsParseKeyDer(nullptr, 0, nullptr, 0, &state), kTlsInvalidKey);
    EXPECT_EQ(state.code, kTlsInvalidArgument);
    state = TlsCreateErrorState();
    const uint8_t garbage[] = {1, 2, 3, 4};
    EXPECT_EQ(TlsParseKeyDer(garbage, sizeof(garbage), nullptr, 0, &state), kTlsInvalidKey);
    EXPECT_EQ(state.code, kTlsInvalidFormat);
    state = TlsCreateErrorState();
    EXPECT_EQ(TlsParseKeyPem("no key here", 11, nullptr, 0, &state), kTlsInvalidKey);
    EXPECT_EQ(state.code, kTlsInvalidFormat);
    state = TlsCreateErrorState();
    EXPECT_EQ(TlsGetKeyRef(kTlsInvalidKey, &state), kTlsInvalidKey);
    EXPECT_EQ(state.code, kTlsInvalidArgument);
}

TEST(TlsInterface, ChainsVerifyAgainstAnchorsWithTheirReasons)
{
    TlsTestAuthority authority;
    TlsTestAuthority stranger("Another Test CA", 7);
    const TlsTestIdentity good = authority.Issue("server.test");
    const TlsTestIdentity expired = authority.Issue("server.test", "20200101000000", "20210101000000");
    const TlsTestIdentity future = authority.Issue("server.test", "20980101000000", "20991231235959");
    const TlsTestIdentity foreign = stranger.Issue("server.test");
    TlsCertificateList anchors = ListOf({&authority.Identity()});
    const struct
    {
        const TlsTestIdentity* leaf;
        const char* host; // null: none checked
        uint32_t result;
    } cases[] = {
        {&good, "server.test", kTlsVerifyTrusted},
        {&good, nullptr, kTlsVerifyTrusted},
        {&expired, "server.test", kTlsVerifyExpired},
        {&good, "other.test", kTlsVerifyNameMismatch},
        {&foreign, "server.test", kTlsVerifyNotTrusted},
        {&future, "server.test", kTlsVerifyOtherReason},
        {&expired, "other.test", kTlsVerifyExpired | kTlsVerifyNameMismatch},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.leaf == &good ? "good" : c.leaf == &expired ? "expired" : c.leaf == &future ? "future" : "foreign");
        SCOPED_TRACE(c.host ? c.host : "no host");
        TlsCertificateList chain = ListOf({c.leaf});
        TlsErrorState state = TlsCreateErrorState();
        const uint32_t result = TlsVerifyWithTrustAnchors(chain, anchors, c.host, c.host ? std::strlen(c.host) : SIZE_MAX, nullptr, nullptr, &state);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(state.code, kTlsSuccess);
        TlsFreeCertificateList(chain);
    }
    TlsFreeCertificateList(anchors);
}

// An address is named by the certificate's address entries, compared as bytes: never by
// a DNS entry or the common name that reads the same, and a DNS host never by an address.
TEST(TlsInterface, AnAddressHostIsCheckedAgainstTheAddressEntries)
{
    TlsTestAuthority authority;
    const TlsTestIdentity loopback = authority.IssueNamed("Loopback", {}, {"127.0.0.1"});
    const TlsTestIdentity elsewhere = authority.IssueNamed("Elsewhere", {}, {"127.0.0.2"});
    const TlsTestIdentity loopback6 = authority.IssueNamed("Loopback 6", {}, {"::1"});
    const TlsTestIdentity both = authority.IssueNamed("Both", {"server.test"}, {"10.0.0.1", "127.0.0.1"});
    // Text that an address entry's bytes would spell: 97.98.99.100 is "abcd".
    const TlsTestIdentity spelled = authority.IssueNamed("Spelled", {}, {"97.98.99.100"});
    const TlsTestIdentity commonNameOnly = authority.Issue("127.0.0.1");
    const TlsTestIdentity dnsAsText = authority.IssueNamed("Text", {"127.0.0.1"}, {});
    TlsCertificateList anchors = ListOf({&authority.Identity()});
    const struct
    {
        const char* name;
        const TlsTestIdentity* leaf;
        const char* host;
        uint32_t result;
    } cases[] = {
        {"its address", &loopback, "127.0.0.1", kTlsVerifyTrusted},
        {"another address", &loopback, "127.0.0.2", kTlsVerifyNameMismatch},
        {"a leaf for another address", &elsewhere, "127.0.0.1", kTlsVerifyNameMismatch},
        {"IPv6", &loopback6, "::1", kTlsVerifyTrusted},
        {"IPv6 written out", &loopback6, "0:0:0:0:0:0:0:1", kTlsVerifyTrusted},
        {"IPv6 in brackets", &loopback6, "[::1]", kTlsVerifyTrusted},
        {"IPv6 of another address", &loopback6, "::2", kTlsVerifyNameMismatch},
        {"IPv4 mapped into IPv6", &loopback, "::ffff:127.0.0.1", kTlsVerifyNameMismatch},
        {"the second address entry", &both, "127.0.0.1", kTlsVerifyTrusted},
        {"the DNS entry beside addresses", &both, "server.test", kTlsVerifyTrusted},
        {"a DNS host never matches an address entry", &spelled, "abcd", kTlsVerifyNameMismatch},
        {"the common name is no address entry", &commonNameOnly, "127.0.0.1", kTlsVerifyNameMismatch},
        {"a DNS entry is no address entry", &dnsAsText, "127.0.0.1", kTlsVerifyNameMismatch},
        {"a DNS host against an address-only leaf", &loopback, "localhost", kTlsVerifyNameMismatch},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        TlsCertificateList chain = ListOf({c.leaf});
        TlsErrorState state = TlsCreateErrorState();
        EXPECT_EQ(TlsVerifyWithTrustAnchors(chain, anchors, c.host, std::strlen(c.host), nullptr, nullptr, &state), c.result);
        EXPECT_EQ(state.code, kTlsSuccess);
        TlsFreeCertificateList(chain);
    }
    // A name cut by a zero byte is no address.
    TlsCertificateList chain = ListOf({&loopback});
    TlsErrorState state = TlsCreateErrorState();
    EXPECT_EQ(TlsVerifyWithTrustAnchors(chain, anchors, "127.0.0.1\0.evil", 15, nullptr, nullptr, &state), kTlsVerifyNameMismatch);
    TlsFreeCertificateList(chain);
    TlsFreeCertificateList(anchors);
}

TEST(TlsInterface, TheSystemTrustRefusesChainsItCannotAnchor)
{
    TlsTestAuthority authority;
    const TlsTestIdentity leaf = authority.Issue("server.test");
    TlsCertificateList chain = ListOf({&leaf});
    // The real bundle knows nothing of the test authority, not even when the chain brings
    // it along: a chain that anchors itself is no trusted one.
    TlsErrorState state = TlsCreateErrorState();
    EXPECT_EQ(TlsVerifyWithSystemTrust(chain, "server.test", 11, nullptr, nullptr, &state), kTlsVerifyNotTrusted);
    TlsCertificateList selfAnchored = ListOf({&leaf, &authority.Identity()});
    EXPECT_EQ(TlsVerifyWithSystemTrust(selfAnchored, "server.test", 11, nullptr, nullptr, &state), kTlsVerifyNotTrusted);
    TlsFreeCertificateList(selfAnchored);
    EXPECT_EQ(state.code, kTlsSuccess);

    // A bundle that holds the authority anchors the chain, and the host name is checked.
    const std::string bundle = TestEnvironment::MakeTempFolder("trust") + "/bundle.pem";
    FILE* file = std::fopen(bundle.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fputs(authority.Identity().certificatePem.c_str(), file);
    std::fclose(file);
    SecSetTrustStorePath(bundle.c_str());
    state = TlsCreateErrorState();
    EXPECT_EQ(TlsVerifyWithSystemTrust(chain, "server.test", 11, nullptr, nullptr, &state), kTlsVerifyTrusted);
    EXPECT_EQ(TlsVerifyWithSystemTrust(chain, "wrong.test", 10, nullptr, nullptr, &state), kTlsVerifyNameMismatch);
    EXPECT_EQ(state.code, kTlsSuccess);

    state = TlsCreateErrorState();
    EXPECT_EQ(TlsVerifyWithSystemTrust(kTlsInvalidCertificateList, "a", 1, nullptr, nullptr, &state), kTlsVerifyImpossible);
    EXPECT_EQ(state.code, kTlsInvalidArgument);
    state = TlsCreateErrorState();
    TlsCertificateList empty = TlsCreateCertificateList(&state);
    EXPECT_EQ(TlsVerifyWithSystemTrust(empty, "a", 1, nullptr, nullptr, &state), kTlsVerifyImpossible);
    EXPECT_EQ(state.code, kTlsInvalidFormat);
    TlsFreeCertificateList(empty);
    SecSetTrustStorePath(nullptr);
    TlsFreeCertificateList(chain);
}

namespace
{
struct Peers
{
    TlsTestAuthority authority;
    TlsTestIdentity server = authority.Issue("server.test");
    TlsTestPipe pipe;
    TlsCertificateList serverChain = ListOf({&server});
    TlsKey serverKey = KeyOf(server);
    AnchorVerifier verifier{ListOf({&authority.Identity()}), "server.test"};
    TlsContext client = nullptr;
    TlsContext serverContext = nullptr;

    Peers(const char* host)
    {
        TlsErrorState state = TlsCreateErrorState();
        TlsCallbacks clientCallbacks = pipe.ClientCallbacks();
        TlsCallbacks serverCallbacks = pipe.ServerCallbacks();
        client = TlsCreateClientContext(kTlsDefaultProtocolRange, &clientCallbacks, host, std::strlen(host), &state);
        serverContext = TlsCreateServerContext(kTlsDefaultProtocolRange, &serverCallbacks, serverChain, serverKey, &state);
        EXPECT_EQ(state.code, kTlsSuccess);
    }
    ~Peers()
    {
        TlsFreeContext(client);
        TlsFreeContext(serverContext);
        TlsFreeKey(serverKey);
        TlsFreeCertificateList(serverChain);
        TlsFreeCertificateList(verifier.anchors);
    }
};
} // namespace

TEST(TlsInterface, AClientAndAServerShakeHandsInMemoryAndExchangeData)
{
    LogCapture log;
    Peers peers("server.test");
    TlsErrorState state = TlsCreateErrorState();
    TlsSetVerifyCallback(peers.client, &VerifyAgainstAnchors, &peers.verifier, &state);
    TlsErrorState clientState;
    TlsErrorState serverState;
    uint32_t clientResult = 0;
    uint32_t serverResult = 0;
    ASSERT_TRUE(RunTlsTestHandshake(peers.client, peers.serverContext, clientState, serverState, clientResult, serverResult));
    ASSERT_EQ(clientState.code, kTlsSuccess) << clientState.raw;
    ASSERT_EQ(serverState.code, kTlsSuccess) << serverState.raw;
    EXPECT_EQ(clientResult, kTlsVerifyTrusted);
    EXPECT_EQ(TlsGetProtocol(peers.client, &state), kTlsProtocolTls12);
    EXPECT_NE(TlsGetCipherSuite(peers.client, &state), kTlsCipherSuiteInvalid);
    EXPECT_EQ(TlsGetCipherSuite(peers.client, &state), TlsGetCipherSuite(peers.serverContext, &state));
    // A finished handshake answers its result again.
    EXPECT_EQ(TlsProcessHandshake(peers.client, &state), kTlsVerifyTrusted);

    const std::string message = "GET / HTTP/1.1\r\nHost: server.test\r\n\r\n";
    EXPECT_EQ(TlsWrite(peers.client, reinterpret_cast<const uint8_t*>(message.data()), message.size(), &state), message.size());
    std::vector<uint8_t> received(256);
    const size_t read = TlsRead(peers.serverContext, received.data(), received.size(), &state);
    EXPECT_EQ(std::string(received.begin(), received.begin() + static_cast<std::ptrdiff_t>(read)), message);
    EXPECT_EQ(state.code, kTlsSuccess);
    // Nothing more to read: the transport would block, and so does the read.
    EXPECT_EQ(TlsRead(peers.serverContext, received.data(), received.size(), &state), 0u);
    EXPECT_EQ(state.code, kTlsWouldBlock);

    state = TlsCreateErrorState();
    TlsNotifyClose(peers.client, &state);
    EXPECT_EQ(state.code, kTlsSuccess);
    EXPECT_EQ(TlsRead(peers.serverContext, received.data(), received.size(), &state), 0u);
    EXPECT_EQ(state.code, kTlsStreamClosed);
    state = TlsCreateErrorState();
    EXPECT_EQ(TlsWrite(peers.client, received.data(), 1, &state), 0u);
    EXPECT_EQ(state.code, kTlsStreamClosed);
    EXPECT_TRUE(log.Records().empty()) << "the layer never logs";
}

TEST(TlsInterface, AServerThatFailsVerificationEndsTheHandshake)
{
    const struct
    {
        const char* host;
        bool withCallback;
        uint32_t result;
    } cases[] = {
        {"other.test", true, kTlsVerifyNameMismatch},
        // Without a callback the platform's trust decides, and it knows no test authority.
        {"server.test", false, kTlsVerifyNotTrusted},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.host);
        Peers peers(c.host);
        peers.verifier.host = c.host;
        TlsErrorState state = TlsCreateErrorState();
        if (c.withCallback)
            TlsSetVerifyCallback(peers.client, &VerifyAgainstAnchors, &peers.verifier, &state);
        TlsErrorState clientState;
        TlsErrorState serverState;
        uint32_t clientResult = 0;
        uint32_t serverResult = 0;
        ASSERT_TRUE(RunTlsTestHandshake(peers.client, peers.serverContext, clientState, serverState, clientResult, serverResult));
        EXPECT_EQ(clientState.code, kTlsInternalError);
        EXPECT_EQ(clientResult, c.result);
        uint8_t byte = 0;
        state = TlsCreateErrorState();
        EXPECT_EQ(TlsWrite(peers.client, &byte, 1, &state), 0u);
        EXPECT_EQ(state.code, kTlsInvalidState);
    }
}

// A client that reaches its server by address: the default check, against a trust store
// that holds the test authority, takes the address entry of the server's leaf.
TEST(TlsInterface, AServerReachedByAddressIsCheckedByItsAddressEntry)
{
    TlsTestAuthority authority;
    const std::string bundle = TestEnvironment::MakeTempFolder("address-trust") + "/bundle.pem";
    FILE* file = std::fopen(bundle.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fputs(authority.Identity().certificatePem.c_str(), file);
    std::fclose(file);
    SecSetTrustStorePath(bundle.c_str());
    const TlsTestIdentity loopback = authority.IssueNamed("Loopback", {}, {"127.0.0.1"});
    const TlsTestIdentity elsewhere = authority.IssueNamed("Elsewhere", {}, {"127.0.0.2"});
    const struct
    {
        const TlsTestIdentity* server;
        uint32_t result;
        uint32_t code;
    } cases[] = {
        {&loopback, kTlsVerifyTrusted, kTlsSuccess},
        {&elsewhere, kTlsVerifyNameMismatch, kTlsInternalError},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.server == &loopback ? "its address" : "another address");
        TlsTestPipe pipe;
        TlsCertificateList chain = ListOf({c.server});
        TlsKey key = KeyOf(*c.server);
        TlsErrorState state = TlsCreateErrorState();
        const TlsCallbacks clientCallbacks = pipe.ClientCallbacks();
        const TlsCallbacks serverCallbacks = pipe.ServerCallbacks();
        TlsContext client = TlsCreateClientContext(kTlsDefaultProtocolRange, &clientCallbacks, "127.0.0.1", 9, &state);
        TlsContext server = TlsCreateServerContext(kTlsDefaultProtocolRange, &serverCallbacks, chain, key, &state);
        ASSERT_EQ(state.code, kTlsSuccess);
        TlsErrorState clientState;
        TlsErrorState serverState;
        uint32_t clientResult = 0;
        uint32_t serverResult = 0;
        ASSERT_TRUE(RunTlsTestHandshake(client, server, clientState, serverState, clientResult, serverResult));
        EXPECT_EQ(clientResult, c.result);
        EXPECT_EQ(clientState.code, c.code);
        TlsFreeContext(client);
        TlsFreeContext(server);
        TlsFreeKey(key);
        TlsFreeCertificateList(chain);
    }
    SecSetTrustStorePath(nullptr);
}

TEST(TlsInterface, TamperedRecordsAreRefused)
{
    Peers peers("server.test");
    TlsErrorState state = TlsCreateErrorState();
    TlsSetVerifyCallback(peers.client, &VerifyAgainstAnchors, &peers.verifier, &state);
    TlsErrorState clientState;
    TlsErrorState serverState;
    uint32_t clientResult = 0;
    uint32_t serverResult = 0;
    ASSERT_TRUE(RunTlsTestHandshake(peers.client, peers.serverContext, clientState, serverState, clientResult, serverResult));
    ASSERT_EQ(clientState.code, kTlsSuccess);
    const uint8_t reply[] = "reply";
    TlsWrite(peers.serverContext, reply, sizeof(reply), &state);
    peers.pipe.CorruptTowardsClient(peers.pipe.BytesTowardsClient() - 3);
    uint8_t buffer[32];
    EXPECT_EQ(TlsRead(peers.client, buffer, sizeof(buffer), &state), 0u);
    EXPECT_EQ(state.code, kTlsInternalError);
    EXPECT_NE(state.raw, 0);
}

TEST(TlsInterface, RandomBytesComeInPieces)
{
    TlsErrorState state = TlsCreateErrorState();
    std::vector<uint8_t> bytes(5000, 0);
    TlsGenerateRandomBytes(bytes.data(), bytes.size(), &state);
    EXPECT_EQ(state.code, kTlsSuccess);
    // Past the generator's largest request the rest is filled too, each piece anew.
    EXPECT_FALSE(std::equal(bytes.begin(), bytes.begin() + 1024, bytes.begin() + 1024));
    EXPECT_LT(std::count(bytes.begin() + 4096, bytes.end(), 0), 100);
    TlsGenerateRandomBytes(nullptr, 4, &state);
    EXPECT_EQ(state.code, kTlsInvalidArgument);
}

namespace
{
// An encrypted PKCS#8 form of the key, made by the openssl tool in a form mbedtls reads
// (PBES2 with triple DES and HMAC-SHA1).
std::string EncryptedKeyPem(const TlsTestIdentity& identity, const std::string& passphrase)
{
    const std::string folder = TestEnvironment::MakeTempFolder("key");
    const std::string plain = folder + "/plain.pem";
    const std::string encrypted = folder + "/encrypted.pem";
    FILE* file = std::fopen(plain.c_str(), "wb");
    std::fputs(identity.keyPem.c_str(), file);
    std::fclose(file);
    const std::string command = "openssl pkcs8 -topk8 -v2 des3 -v2prf hmacWithSHA1 -in " + plain + " -out " + encrypted + " -passout 'pass:" + passphrase + "' 2>/dev/null";
    if (std::system(command.c_str()) != 0)
        return "";
    std::string text;
    file = std::fopen(encrypted.c_str(), "rb");
    char buffer[4096];
    for (size_t read; (read = std::fread(buffer, 1, sizeof(buffer), file)) > 0;)
        text.append(buffer, read);
    std::fclose(file);
    return text;
}
} // namespace

TEST(TlsInterface, EncryptedKeysNeedTheirPassPhrase)
{
    TlsTestAuthority authority;
    const std::string pem = EncryptedKeyPem(authority.Identity(), "opensesame");
    ASSERT_FALSE(pem.empty()) << "the openssl tool made no key";
    const struct
    {
        const char* password; // null: none given
        const char* defaultPassphrase; // null: none set
        uint32_t code;
    } cases[] = {
        {"opensesame", nullptr, kTlsSuccess},
        // With no pass phrase at all the library cannot tell an encrypted key from bad bytes.
        {nullptr, nullptr, kTlsInvalidFormat},
        {"wrong", nullptr, kTlsInvalidPassword},
        {nullptr, "opensesame", kTlsSuccess},
        {"", "not it", kTlsInvalidPassword},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.password ? c.password : "(none)");
        TlsSetDefaultKeyPassphrase(c.defaultPassphrase);
        TlsErrorState state = TlsCreateErrorState();
        TlsKey key = TlsParseKeyPem(pem.data(), pem.size(), c.password, c.password ? std::strlen(c.password) : 0, &state);
        EXPECT_EQ(state.code, c.code);
        EXPECT_EQ(key == kTlsInvalidKey, c.code != kTlsSuccess);
        if (c.code != kTlsSuccess)
        {
            EXPECT_NE(state.raw, 0) << "the library's code";
        }
        TlsFreeKey(key);
    }
    TlsSetDefaultKeyPassphrase(nullptr);
}

// About one wrong pass phrase in three hundred decrypts a key into bytes whose padding checks
// out; this key was encrypted once with "opensesame", and "wrong712" is such a phrase for it.
TEST(TlsInterface, AWrongPassPhraseWhosePaddingChecksOutIsStillAWrongPassPhrase)
{
    const std::string pem = "-----BEGIN ENCRYPTED PRIVATE KEY-----\n"
                            "MIHVMEAGCSqGSIb3DQEFDTAzMBsGCSqGSIb3DQEFDDAOBAhvpXvWt8hn8gICCAAw\n"
                            "FAYIKoZIhvcNAwcECH3HYqiwEu9EBIGQkiaeJM2CgQHbepl6N4fvk+u0q6WXId3N\n"
                            "5ggPnqq+SLGzLH9dYzIxQ9nYmdhMZcrvwpjpEg7RV0S+VVeVJaFvwpunpS4eHz25\n"
                            "/evZ3SWRkMVhkZiWvfYkd7qS6nGt+Ljani+KOUxJ+k4ApvsWQl1+QnfDPTGpD4dG\n"
                            "dkB81HuH6lM0m/yQv905qMgZPJCNHqo7\n"
                            "-----END ENCRYPTED PRIVATE KEY-----\n";
    for (const char* password : {"wrong712", "opensesame"})
    {
        SCOPED_TRACE(password);
        TlsErrorState state = TlsCreateErrorState();
        TlsKey key = TlsParseKeyPem(pem.data(), pem.size(), password, std::strlen(password), &state);
        const bool right = std::strcmp(password, "opensesame") == 0;
        EXPECT_EQ(state.code, right ? kTlsSuccess : kTlsInvalidPassword);
        EXPECT_EQ(key == kTlsInvalidKey, !right);
        TlsFreeKey(key);
    }
    // Bytes that are no key at all stay malformed whatever pass phrase comes with them.
    const std::string garbage = "-----BEGIN PRIVATE KEY-----\nAAECAwQFBgcICQ==\n-----END PRIVATE KEY-----\n";
    TlsErrorState state = TlsCreateErrorState();
    EXPECT_EQ(TlsParseKeyPem(garbage.data(), garbage.size(), "wrong712", 8, &state), kTlsInvalidKey);
    EXPECT_EQ(state.code, kTlsInvalidFormat);
}
