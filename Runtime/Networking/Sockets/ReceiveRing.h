#pragma once
// A kernel completion ring (io_uring) with a multishot receive on one datagram socket into
// the ring's own buffers. The kernel raises a flag in the ring as datagrams arrive, so a
// reader finds the socket empty by looking at memory instead of making a call; when the flag
// is up, one call has the kernel take every datagram waiting into the ring. Only the thread
// that made the ring may make that call.

#include <sys/socket.h>

#include <cstddef>
#include <cstdint>

#include "Runtime/Networking/Sockets/Sockets.h"

class ReceiveRing
{
public:
    // A ring over the socket handle with buffers for datagrams of up to datagramSize bytes;
    // IsOpen is false when the system gives none (no io_uring, or one without provided
    // buffer rings).
    ReceiveRing(int handle, size_t datagramSize);
    // Cancels the receive and waits for it, so the ring holds the socket no longer.
    ~ReceiveRing();
    ReceiveRing(const ReceiveRing&) = delete;
    ReceiveRing& operator=(const ReceiveRing&) = delete;

    bool IsOpen() const { return m_Handle >= 0; }
    // Whether the receive is armed: the socket's datagrams then come through the ring.
    bool IsArmed() const { return m_Armed; }
    // Whether the kernel refused the receive itself: the ring is of no use then.
    bool HasFailed() const { return m_Failed; }
    // Whether a completion waits (a datagram, or the end of the receive), or datagrams the
    // kernel has yet to take into the ring.
    bool HasCompletions() const;
    // Arms the receive from the calling thread; false when the kernel took no request.
    bool Arm();
    // Takes up to count datagrams in the order they came, as RecvMany fills its areas, after
    // having the kernel take those waiting when its flag says so; how many. Stops early at
    // the end of the receive (IsArmed is false after it, and HasFailed too when the call
    // came from another thread than the ring's).
    int Take(UdpSocket::DatagramArea* areas, int count);

private:
    // Cancels the receive, waits for it, and lets go of the ring (IsOpen is false after).
    void Release();

    int m_Socket;
    int m_Handle = -1;
    bool m_Armed = false;
    bool m_Failed = false;
    uint32_t m_BufferSize = 0;  // a buffer: the kernel's header, the address, the datagram
    // The submission and completion rings shared with the kernel, and their sizes.
    void* m_Rings = nullptr;
    size_t m_RingsSize = 0;
    void* m_Entries = nullptr;
    size_t m_EntriesSize = 0;
    void* m_BufferRing = nullptr;
    size_t m_BufferRingSize = 0;
    uint8_t* m_Buffers = nullptr;
    size_t m_BuffersSize = 0;
    uint32_t* m_RingFlags = nullptr;
    uint32_t* m_SubmitTail = nullptr;
    uint32_t m_SubmitMask = 0;
    uint32_t* m_SubmitArray = nullptr;
    uint32_t* m_CompleteHead = nullptr;
    uint32_t* m_CompleteTail = nullptr;
    uint32_t m_CompleteMask = 0;
    void* m_Completions = nullptr;
    uint16_t m_BufferTail = 0;
    // The receive's message header: the address area's size (the kernel reads it when the
    // receive is armed).
    msghdr m_Header = {};
};
