#pragma once
// Certificates made for tests: a certificate authority that issues leaves for a host
// name and a validity period, or for alternative names (DNS names and addresses), with
// keys drawn from a seeded generator so every run makes the same ones; and an in-memory
// pipe pair that plays a TLS peer's transport, reporting that it would block whenever it
// holds nothing to read.

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "Runtime/Networking/TLS/TlsInterface.h"

struct TlsTestIdentity
{
    std::string certificatePem;
    std::vector<uint8_t> certificateDer;
    std::string keyPem;
    std::vector<uint8_t> keyDer;
};

class TlsTestAuthority
{
public:
    // A self-signed authority; the seed picks its key.
    explicit TlsTestAuthority(const std::string& name = "Nuvro Test CA", uint32_t seed = 1);
    ~TlsTestAuthority();
    TlsTestAuthority(const TlsTestAuthority&) = delete;
    TlsTestAuthority& operator=(const TlsTestAuthority&) = delete;

    const TlsTestIdentity& Identity() const { return m_Identity; }
    // Validity times are "YYYYMMDDhhmmss".
    TlsTestIdentity Issue(const std::string& commonName, const std::string& notBefore = "20200101000000", const std::string& notAfter = "20991231235959",
                          bool authority = false, uint32_t seed = 2);
    // A leaf whose subject alternative names are these DNS names and addresses (IPv4 or
    // IPv6 text, written as the address's bytes; other text is left out), valid until 2099.
    TlsTestIdentity IssueNamed(const std::string& commonName, const std::vector<std::string>& dnsNames, const std::vector<std::string>& addresses,
                               uint32_t seed = 2);

private:
    struct State;
    State* m_State;
    std::string m_Name;
    TlsTestIdentity m_Identity;
};

// Two byte queues between a client and a server context.
class TlsTestPipe
{
public:
    TlsCallbacks ClientCallbacks() { return TlsCallbacks{&ReadClient, &WriteClient, this}; }
    TlsCallbacks ServerCallbacks() { return TlsCallbacks{&ReadServer, &WriteServer, this}; }
    size_t BytesTowardsServer() const { return m_ToServer.size(); }
    // Flips one byte of what travels towards the client.
    void CorruptTowardsClient(size_t offset) { m_ToClient[offset] ^= 0x5A; }
    size_t BytesTowardsClient() const { return m_ToClient.size(); }

private:
    static size_t Take(std::deque<uint8_t>& queue, uint8_t* buffer, size_t size, TlsErrorState* state);
    static size_t ReadClient(void* pipe, uint8_t* buffer, size_t size, TlsErrorState* state);
    static size_t WriteClient(void* pipe, const uint8_t* data, size_t size, TlsErrorState* state);
    static size_t ReadServer(void* pipe, uint8_t* buffer, size_t size, TlsErrorState* state);
    static size_t WriteServer(void* pipe, const uint8_t* data, size_t size, TlsErrorState* state);

    std::deque<uint8_t> m_ToServer;
    std::deque<uint8_t> m_ToClient;
};

// Runs both handshakes in turn until both are done or one fails; false when it took more
// rounds than any handshake needs.
bool RunTlsTestHandshake(TlsContext client, TlsContext server, TlsErrorState& clientState, TlsErrorState& serverState, uint32_t& clientResult,
                         uint32_t& serverResult);
