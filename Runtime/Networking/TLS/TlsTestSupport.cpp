/*
 * Builds keys, certificates and an in-memory transport for TLS tests, all repeatable from small
 * seeds. A TlsTestAuthority signs itself on construction and keeps its key and the next serial in
 * State; each issue call makes a subject key from its seed and passes it with the authority's key
 * to WriteCertificate, which returns the certificate and the subject's key as DER and PEM.
 * TlsTestPipe joins a client and a server through two queues, and RunTlsTestHandshake steps both
 * sides in turn over such a transport.
 */
#include "Runtime/Networking/TLS/TlsTestSupport.h"

#include <arpa/inet.h>
#include <mbedtls/asn1write.h>
#include <mbedtls/ctr_drbg.h>
#include <mbedtls/ecp.h>
#include <mbedtls/oid.h>
#include <mbedtls/pk.h>
#include <mbedtls/x509_crt.h>

#include <cstring>

namespace
{
// The generator's only entropy is the seed, so the same seed makes the same keys.
int SeedEntropy(void* data, unsigned char* output, size_t length)
{
    // The product wraps at 32 bits, and each byte is bits 8 to 15 of the sum. Seed 1 starts with
    // 0x79 (from 0x9E3779B1) and then 0x17 (from 0x9E3817E8).
    const uint32_t seed = *static_cast<const uint32_t*>(data);
    for (size_t i = 0; i < length; ++i)
        output[i] = static_cast<unsigned char>((seed * 2654435761u + i * 40503u) >> 8);
    return 0;
}

// Owns a P-256 key pair that depends on the seed alone. The generator lives only inside the
// constructor, so its pointer to the seed parameter never outlasts that parameter.
struct SeededKey
{
    mbedtls_pk_context key;
    SeededKey(uint32_t seed)
    {
        mbedtls_pk_init(&key);
        mbedtls_ctr_drbg_context drbg;
        mbedtls_ctr_drbg_init(&drbg);
        mbedtls_ctr_drbg_seed(&drbg, &SeedEntropy, &seed, nullptr, 0);
        // The context must be given its key type first; mbedtls_pk_ec then yields the curve key
        // that the generation fills in.
        mbedtls_pk_setup(&key, mbedtls_pk_info_from_type(MBEDTLS_PK_ECKEY));
        mbedtls_ecp_gen_key(MBEDTLS_ECP_DP_SECP256R1, mbedtls_pk_ec(key), mbedtls_ctr_drbg_random, &drbg);
        mbedtls_ctr_drbg_free(&drbg);
    }
    ~SeededKey() { mbedtls_pk_free(&key); }
};

void WriteKey(mbedtls_pk_context& key, TlsTestIdentity& identity)
{
    std::vector<unsigned char> buffer(4096);
    const int length = mbedtls_pk_write_key_der(&key, buffer.data(), buffer.size());
    // mbedtls writes DER at the end of the buffer and returns its length: 121 bytes would start at
    // offset 3975 of 4096. PEM is written from the front with a terminator, so it can be read as a
    // C string.
    identity.keyDer.assign(buffer.end() - length, buffer.end());
    std::fill(buffer.begin(), buffer.end(), 0);
    mbedtls_pk_write_key_pem(&key, buffer.data(), buffer.size());
    identity.keyPem = reinterpret_cast<const char*>(buffer.data());
}

// Signs the subject's public key with the issuer's key; passing the same key and name for both
// makes a self-signed certificate. The identity returned holds the subject's private key, not the
// issuer's. The writer keeps pointers to both keys, so they must live until the PEM is written.
TlsTestIdentity WriteCertificate(mbedtls_pk_context& subjectKey, mbedtls_pk_context& issuerKey, const std::string& subject, const std::string& issuer,
                                 const std::string& notBefore, const std::string& notAfter, bool authority, uint32_t serialNumber,
                                 const std::vector<uint8_t>& alternativeNames = {})
{
    mbedtls_x509write_cert writer;
    mbedtls_x509write_crt_init(&writer);
    // Extensions such as the basic constraints and the alternative names exist only in version 3
    // certificates.
    mbedtls_x509write_crt_set_version(&writer, MBEDTLS_X509_CRT_VERSION_3);
    mbedtls_mpi serial;
    mbedtls_mpi_init(&serial);
    mbedtls_mpi_lset(&serial, serialNumber);
    mbedtls_x509write_crt_set_serial(&writer, &serial);
    mbedtls_x509write_crt_set_validity(&writer, notBefore.c_str(), notAfter.c_str());
    // Names are parsed as comma-separated attributes, as in "CN=host,O=Org", so a plain comma
    // inside a common name would end it early.
    mbedtls_x509write_crt_set_subject_name(&writer, subject.c_str());
    mbedtls_x509write_crt_set_issuer_name(&writer, issuer.c_str());
    mbedtls_x509write_crt_set_subject_key(&writer, &subjectKey);
    mbedtls_x509write_crt_set_issuer_key(&writer, &issuerKey);
    mbedtls_x509write_crt_set_md_alg(&writer, MBEDTLS_MD_SHA256);
    // The -1 sets no limit on the length of the chain below an authority.
    mbedtls_x509write_crt_set_basic_constraints(&writer, authority ? 1 : 0, -1);
    if (!alternativeNames.empty())
        mbedtls_x509write_crt_set_extension(&writer, MBEDTLS_OID_SUBJECT_ALT_NAME, MBEDTLS_OID_SIZE(MBEDTLS_OID_SUBJECT_ALT_NAME), 0, alternativeNames.data(),
                                            alternativeNames.size());

    // Signing draws from a generator of its own, seeded as well.
    mbedtls_ctr_drbg_context drbg;
    mbedtls_ctr_drbg_init(&drbg);
    mbedtls_ctr_drbg_seed(&drbg, &SeedEntropy, &serialNumber, nullptr, 0);
    TlsTestIdentity identity;
    std::vector<unsigned char> buffer(4096);
    const int length = mbedtls_x509write_crt_der(&writer, buffer.data(), buffer.size(), mbedtls_ctr_drbg_random, &drbg);
    identity.certificateDer.assign(buffer.end() - length, buffer.end());
    std::fill(buffer.begin(), buffer.end(), 0);
    // The PEM call encodes and signs anew, drawing further from the same generator, so its
    // signature need not match the one in certificateDer.
    mbedtls_x509write_crt_pem(&writer, buffer.data(), buffer.size(), mbedtls_ctr_drbg_random, &drbg);
    identity.certificatePem = reinterpret_cast<const char*>(buffer.data());
    mbedtls_ctr_drbg_free(&drbg);
    mbedtls_mpi_free(&serial);
    mbedtls_x509write_crt_free(&writer);
    WriteKey(subjectKey, identity);
    return identity;
}
// The value of a subject alternative name extension: SEQUENCE OF GeneralName, the DNS
// names as [2] IA5String, the addresses as [7] OCTET STRING of their bytes. The writer
// fills its buffer from the end.
std::vector<uint8_t> EncodeAlternativeNames(const std::vector<std::string>& dnsNames, const std::vector<std::string>& addresses)
{
    std::vector<unsigned char> buffer(4096);
    unsigned char* start = buffer.data();
    unsigned char* at = buffer.data() + buffer.size();
    size_t length = 0;
    auto add = [&](unsigned char tag, const unsigned char* bytes, size_t size) {
        size_t written = static_cast<size_t>(mbedtls_asn1_write_raw_buffer(&at, start, bytes, size));
        written += static_cast<size_t>(mbedtls_asn1_write_len(&at, start, size));
        written += static_cast<size_t>(mbedtls_asn1_write_tag(&at, start, tag));
        length += written;
    };
    // Both loops run backwards, addresses before DNS names, so the finished sequence lists the DNS
    // names first and each group in the caller's order.
    for (size_t i = addresses.size(); i-- > 0;)
    {
        uint8_t bytes[16];
        size_t size = 4;
        if (inet_pton(AF_INET, addresses[i].c_str(), bytes) != 1)
        {
            if (inet_pton(AF_INET6, addresses[i].c_str(), bytes) != 1)
                continue;
            size = 16;
        }
        add(MBEDTLS_ASN1_CONTEXT_SPECIFIC | 7, bytes, size);
    }
    for (size_t i = dnsNames.size(); i-- > 0;)
        add(MBEDTLS_ASN1_CONTEXT_SPECIFIC | 2, reinterpret_cast<const unsigned char*>(dnsNames[i].data()), dnsNames[i].size());
    // The length field counts the elements alone, so it is written before the header's own bytes
    // are added. With no names at all the result is 30 00, which is not empty, so the extension is
    // still written.
    length += static_cast<size_t>(mbedtls_asn1_write_len(&at, start, length));
    length += static_cast<size_t>(mbedtls_asn1_write_tag(&at, start, MBEDTLS_ASN1_CONSTRUCTED | MBEDTLS_ASN1_SEQUENCE));
    return std::vector<uint8_t>(at, at + length);
}
} // namespace

struct TlsTestAuthority::State
{
    SeededKey key;
    // Goes up by one with each issued certificate and also seeds its signing, so repeating a
    // test's calls in the same order gives the same serials.
    uint32_t nextSerial = 100;
    explicit State(uint32_t seed) : key(seed) {}
};

// The same key and name stand for subject and issuer, and the seed doubles as the serial. m_Name
// is later the issuer of each leaf, and must equal this subject for a chain to link up.
TlsTestAuthority::TlsTestAuthority(const std::string& name, uint32_t seed) : m_State(new State(seed)), m_Name("CN=" + name + ",O=Nuvro Tests")
{
    m_Identity = WriteCertificate(m_State->key.key, m_State->key.key, m_Name, m_Name, "20200101000000", "20991231235959", true, seed);
}

TlsTestAuthority::~TlsTestAuthority()
{
    delete m_State;
}

// The seed alone picks the leaf's key: two leaves with the same seed share a key and differ in
// serial, and a leaf given the authority's seed gets the authority's key. The defaults, 1 and 2,
// keep them apart.
TlsTestIdentity TlsTestAuthority::Issue(const std::string& commonName, const std::string& notBefore, const std::string& notAfter, bool authority, uint32_t seed)
{
    SeededKey leafKey(seed);
    return WriteCertificate(leafKey.key, m_State->key.key, "CN=" + commonName + ",O=Nuvro Tests", m_Name, notBefore, notAfter, authority, m_State->nextSerial++);
}

TlsTestIdentity TlsTestAuthority::IssueNamed(const std::string& commonName, const std::vector<std::string>& dnsNames, const std::vector<std::string>& addresses,
                                             uint32_t seed)
{
    SeededKey leafKey(seed);
    return WriteCertificate(leafKey.key, m_State->key.key, "CN=" + commonName + ",O=Nuvro Tests", m_Name, "20200101000000", "20991231235959", false,
                            m_State->nextSerial++, EncodeAlternativeNames(dnsNames, addresses));
}

// Hands out what is there, even if less than asked: with 5 bytes queued and a size of 3, the calls
// return 3, then 2, then 0 with kTlsWouldBlock.
size_t TlsTestPipe::Take(std::deque<uint8_t>& queue, uint8_t* buffer, size_t size, TlsErrorState* state)
{
    if (queue.empty())
    {
        TlsRaiseError(state, kTlsWouldBlock);
        return 0;
    }
    const size_t count = std::min(size, queue.size());
    std::copy(queue.begin(), queue.begin() + static_cast<std::ptrdiff_t>(count), buffer);
    queue.erase(queue.begin(), queue.begin() + static_cast<std::ptrdiff_t>(count));
    return count;
}

// The four callbacks get the pipe as a plain pointer, so it must outlive the contexts that use
// them. Each side reads the queue the other one writes; writes take everything and never block.
size_t TlsTestPipe::ReadClient(void* pipe, uint8_t* buffer, size_t size, TlsErrorState* state)
{
    return Take(static_cast<TlsTestPipe*>(pipe)->m_ToClient, buffer, size, state);
}

size_t TlsTestPipe::WriteClient(void* pipe, const uint8_t* data, size_t size, TlsErrorState*)
{
    static_cast<TlsTestPipe*>(pipe)->m_ToServer.insert(static_cast<TlsTestPipe*>(pipe)->m_ToServer.end(), data, data + size);
    return size;
}

size_t TlsTestPipe::ReadServer(void* pipe, uint8_t* buffer, size_t size, TlsErrorState* state)
{
    return Take(static_cast<TlsTestPipe*>(pipe)->m_ToServer, buffer, size, state);
}

size_t TlsTestPipe::WriteServer(void* pipe, const uint8_t* data, size_t size, TlsErrorState*)
{
    static_cast<TlsTestPipe*>(pipe)->m_ToClient.insert(static_cast<TlsTestPipe*>(pipe)->m_ToClient.end(), data, data + size);
    return size;
}

// True means that the handshake settled, not that it succeeded, so callers must check both states.
// If the client fails in the first round, the server's state and result are still what the caller
// passed in.
bool RunTlsTestHandshake(TlsContext client, TlsContext server, TlsErrorState& clientState, TlsErrorState& serverState, uint32_t& clientResult, uint32_t& serverResult)
{
    bool clientDone = false;
    bool serverDone = false;
    for (int round = 0; round < 64; ++round)
    {
        if (!clientDone)
        {
            // A fresh state for each turn, so that the code tested below comes from this turn and
            // not from an earlier one that would block. A side that is done is not stepped again
            // and keeps its last state and result.
            clientState = TlsCreateErrorState();
            clientResult = TlsProcessHandshake(client, &clientState);
            clientDone = clientState.code == kTlsSuccess;
            if (clientState.code != kTlsSuccess && clientState.code != kTlsWouldBlock)
                return true;
        }
        if (!serverDone)
        {
            serverState = TlsCreateErrorState();
            serverResult = TlsProcessHandshake(server, &serverState);
            serverDone = serverState.code == kTlsSuccess;
            if (serverState.code != kTlsSuccess && serverState.code != kTlsWouldBlock)
                return true;
        }
        if (clientDone && serverDone)
            return true;
    }
    return false;
}
