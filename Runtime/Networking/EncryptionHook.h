#pragma once
// The packet encryption hook: an embedding program may hand the library a provider, through
// which every datagram passes on its way from and to a host socket. Nothing in the engine
// installs one; without it datagrams pass unchanged. The provider is called on the reactor
// thread only.

#include <cstddef>
#include <cstdint>

namespace NNET
{
class EncryptionProvider
{
public:
    // Each returns -1 on failure. outputLength is the output's room on entry and the
    // result's length on return.
    virtual int Decrypt(const uint8_t* data, size_t length, uint8_t* output, size_t& outputLength, int32_t& keyHandle) = 0;
    // connectionId is the sending connection's (0 for a datagram to an address without one);
    // connectRequest is set for a plain connect request.
    virtual int Encrypt(const uint8_t* data, size_t length, uint8_t* output, size_t& outputLength, uint16_t connectionId, bool connectRequest) = 0;
    // The largest packet it can encrypt into maxPacketSize bytes.
    virtual size_t SafeMaxSize(uint16_t maxPacketSize) = 0;
    // A connect request decrypted with keyHandle got the connection's slot.
    virtual void ConnectionEstablished(int32_t keyHandle, uint16_t connectionId) = 0;

protected:
    ~EncryptionProvider() = default;
};
} // namespace NNET
