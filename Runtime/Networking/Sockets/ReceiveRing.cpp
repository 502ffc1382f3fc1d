#include "Runtime/Networking/Sockets/ReceiveRing.h"

#include <linux/io_uring.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

// Layout: a submission ring of two entries (only the receive is ever submitted), a
// completion ring of twice as many entries as buffers, and a provided-buffer ring of
// kBufferCount buffers in group 0. Each buffer the kernel fills starts with its recvmsg header (lengths and flags),
// then the address area (kSocketAddressAreaSize bytes), then the datagram.

namespace
{
constexpr uint32_t kBufferCount = 128;
constexpr uint64_t kReceiveRequest = 1;

std::atomic<bool> g_ReceiveRingsAllowed{true};

int SetUpRing(unsigned entries, io_uring_params* parameters)
{
    return int(syscall(__NR_io_uring_setup, entries, parameters));
}

int Enter(int ring, unsigned submitted, unsigned waitFor, unsigned flags)
{
    return int(syscall(__NR_io_uring_enter, ring, submitted, waitFor, flags, nullptr, size_t(0)));
}

int Register(int ring, unsigned opcode, void* argument, unsigned count)
{
    return int(syscall(__NR_io_uring_register, ring, opcode, argument, count));
}

void* MapShared(int ring, size_t size, off_t offset)
{
    void* memory = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_POPULATE, ring, offset);
    return memory == MAP_FAILED ? nullptr : memory;
}

void* MapPrivate(size_t size)
{
    void* memory = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return memory == MAP_FAILED ? nullptr : memory;
}

uint32_t LoadAcquire(const uint32_t* word)
{
    return __atomic_load_n(word, __ATOMIC_ACQUIRE);
}

template<typename Word>
void StoreRelease(Word* word, Word value)
{
    __atomic_store_n(word, value, __ATOMIC_RELEASE);
}

// The provided-buffer ring's entries, and its tail, which overlays the first entry's last
// field. (The header's flexible array is not used: C++ gives its empty placeholder a byte,
// which moves the array off the kernel's layout.)
io_uring_buf* BufferEntries(void* ring)
{
    return static_cast<io_uring_buf*>(ring);
}

uint16_t* BufferTail(void* ring)
{
    return &BufferEntries(ring)[0].resv;
}
} // namespace

void SetReceiveRingsAllowed(bool allowed)
{
    g_ReceiveRingsAllowed.store(allowed);
}

ReceiveRing::ReceiveRing(int handle, size_t datagramSize) : m_Socket(handle)
{
    if (!g_ReceiveRingsAllowed.load())
        return;
    // The kernel defers its part of the receive (taking the datagrams from the socket into
    // the buffers) until this thread asks for completions, and raises a flag when it has
    // some waiting: a socket with nothing costs no call, and a burst is taken in one.
    io_uring_params parameters{};
    parameters.flags = IORING_SETUP_CQSIZE | IORING_SETUP_SINGLE_ISSUER | IORING_SETUP_DEFER_TASKRUN | IORING_SETUP_TASKRUN_FLAG;
    parameters.cq_entries = 2 * kBufferCount;
    const int ring = SetUpRing(2, &parameters);
    if (ring < 0)
        return;
    m_Handle = ring;
    const size_t submitSize = parameters.sq_off.array + parameters.sq_entries * sizeof(uint32_t);
    const size_t completeSize = parameters.cq_off.cqes + parameters.cq_entries * sizeof(io_uring_cqe);
    m_RingsSize = submitSize > completeSize ? submitSize : completeSize;
    m_EntriesSize = parameters.sq_entries * sizeof(io_uring_sqe);
    m_BufferSize = uint32_t(sizeof(io_uring_recvmsg_out) + kSocketAddressAreaSize + datagramSize);
    m_BufferRingSize = kBufferCount * sizeof(io_uring_buf);
    m_BuffersSize = size_t(kBufferCount) * m_BufferSize;
    // One mapping serves both rings on every kernel that has provided buffer rings.
    if ((parameters.features & IORING_FEAT_SINGLE_MMAP) == 0 || (m_Rings = MapShared(ring, m_RingsSize, IORING_OFF_SQ_RING)) == nullptr ||
        (m_Entries = MapShared(ring, m_EntriesSize, IORING_OFF_SQES)) == nullptr || (m_BufferRing = MapPrivate(m_BufferRingSize)) == nullptr ||
        (m_Buffers = static_cast<uint8_t*>(MapPrivate(m_BuffersSize))) == nullptr)
    {
        Release();
        return;
    }
    uint8_t* rings = static_cast<uint8_t*>(m_Rings);
    m_RingFlags = reinterpret_cast<uint32_t*>(rings + parameters.sq_off.flags);
    m_SubmitTail = reinterpret_cast<uint32_t*>(rings + parameters.sq_off.tail);
    m_SubmitMask = *reinterpret_cast<uint32_t*>(rings + parameters.sq_off.ring_mask);
    m_SubmitArray = reinterpret_cast<uint32_t*>(rings + parameters.sq_off.array);
    m_CompleteHead = reinterpret_cast<uint32_t*>(rings + parameters.cq_off.head);
    m_CompleteTail = reinterpret_cast<uint32_t*>(rings + parameters.cq_off.tail);
    m_CompleteMask = *reinterpret_cast<uint32_t*>(rings + parameters.cq_off.ring_mask);
    m_Completions = rings + parameters.cq_off.cqes;

    // The kernel holds on to the ring's pages from its registration on: they are made
    // (written) first, so that it holds the pages this process writes.
    std::memset(m_BufferRing, 0, m_BufferRingSize);
    io_uring_buf_reg bufferRing{};
    bufferRing.ring_addr = uint64_t(reinterpret_cast<uintptr_t>(m_BufferRing));
    bufferRing.ring_entries = kBufferCount;
    bufferRing.bgid = 0;
    if (Register(ring, IORING_REGISTER_PBUF_RING, &bufferRing, 1) != 0)
    {
        Release();
        return;
    }
    io_uring_buf* entries = BufferEntries(m_BufferRing);
    for (uint32_t i = 0; i < kBufferCount; ++i)
    {
        io_uring_buf& entry = entries[i];
        entry.addr = uint64_t(reinterpret_cast<uintptr_t>(m_Buffers + size_t(i) * m_BufferSize));
        entry.len = m_BufferSize;
        entry.bid = uint16_t(i);
    }
    m_BufferTail = uint16_t(kBufferCount);
    StoreRelease(BufferTail(m_BufferRing), m_BufferTail);
    m_Header.msg_namelen = socklen_t(kSocketAddressAreaSize);
}

ReceiveRing::~ReceiveRing()
{
    Release();
}

void ReceiveRing::Release()
{
    if (m_Handle >= 0 && m_Armed)
    {
        io_uring_sync_cancel_reg cancel{};
        cancel.addr = kReceiveRequest;
        cancel.fd = -1;
        cancel.timeout.tv_sec = -1;
        cancel.timeout.tv_nsec = -1;
        // The cancelled receive lets go of the socket when its completion runs, which the
        // kernel leaves to this thread's next call for completions.
        if (Register(m_Handle, IORING_REGISTER_SYNC_CANCEL, &cancel, 1) == 0)
            Enter(m_Handle, 0, 0, IORING_ENTER_GETEVENTS);
    }
    if (m_Buffers != nullptr)
        munmap(m_Buffers, m_BuffersSize);
    if (m_BufferRing != nullptr)
        munmap(m_BufferRing, m_BufferRingSize);
    if (m_Entries != nullptr)
        munmap(m_Entries, m_EntriesSize);
    if (m_Rings != nullptr)
        munmap(m_Rings, m_RingsSize);
    if (m_Handle >= 0)
        close(m_Handle);
    m_Buffers = nullptr;
    m_BufferRing = nullptr;
    m_Entries = nullptr;
    m_Rings = nullptr;
    m_Handle = -1;
    m_Armed = false;
}

bool ReceiveRing::HasCompletions() const
{
    return m_Handle >= 0 && (LoadAcquire(m_CompleteTail) != *m_CompleteHead || (LoadAcquire(m_RingFlags) & IORING_SQ_TASKRUN) != 0);
}

bool ReceiveRing::Arm()
{
    if (m_Handle < 0 || m_Failed)
        return false;
    const uint32_t tail = *m_SubmitTail;
    const uint32_t index = tail & m_SubmitMask;
    io_uring_sqe& entry = static_cast<io_uring_sqe*>(m_Entries)[index];
    std::memset(&entry, 0, sizeof(entry));
    entry.opcode = IORING_OP_RECVMSG;
    entry.fd = m_Socket;
    entry.addr = uint64_t(reinterpret_cast<uintptr_t>(&m_Header));
    entry.len = 1;
    entry.ioprio = IORING_RECV_MULTISHOT;
    entry.flags = IOSQE_BUFFER_SELECT;
    entry.buf_group = 0;
    entry.user_data = kReceiveRequest;
    m_SubmitArray[index] = index;
    StoreRelease(m_SubmitTail, tail + 1);
    int submitted;
    do
        submitted = Enter(m_Handle, 1, 0, 0);
    while (submitted < 0 && errno == EINTR);
    m_Armed = submitted == 1;
    if (!m_Armed)
        m_Failed = true;
    return m_Armed;
}

int ReceiveRing::Take(UdpSocket::DatagramArea* areas, int count)
{
    if (m_Handle < 0)
        return 0;
    // The kernel runs a bounded share of its work a call and may queue more of it while it
    // runs (a long burst is taken a part at a time): it is asked again until it has given
    // something or has nothing left, so that a read stops only at an empty socket.
    for (int call = 0; call < 64 && m_Armed && LoadAcquire(m_CompleteTail) == *m_CompleteHead && (LoadAcquire(m_RingFlags) & IORING_SQ_TASKRUN) != 0; ++call)
    {
        // The kernel lowers the flag only when it finds work to run, so after a run that
        // queued more and then had nothing it can stay up: it is lowered here before each
        // call (the kernel raises it with an atomic or, after queueing the work), so that it
        // says whether work came since.
        __atomic_fetch_and(m_RingFlags, ~uint32_t(IORING_SQ_TASKRUN), __ATOMIC_SEQ_CST);
        int entered;
        do
            entered = Enter(m_Handle, 0, 0, IORING_ENTER_GETEVENTS);
        while (entered < 0 && errno == EINTR);
        // Only the thread that made the ring may run its work: another one reads the socket
        // itself (what the ring took already is taken below first).
        if (entered < 0)
        {
            m_Armed = false;
            m_Failed = true;
        }
    }
    uint32_t head = *m_CompleteHead;
    const uint32_t tail = LoadAcquire(m_CompleteTail);
    const io_uring_cqe* completions = static_cast<const io_uring_cqe*>(m_Completions);
    io_uring_buf* entries = BufferEntries(m_BufferRing);
    int taken = 0;
    bool ended = false;
    for (; head != tail && taken < count && !ended; ++head)
    {
        const io_uring_cqe& completion = completions[head & m_CompleteMask];
        if (completion.user_data != kReceiveRequest)
            continue;
        if ((completion.flags & IORING_CQE_F_MORE) == 0)
        {
            // The receive ended: out of buffers or cancelled (armed again later), or
            // refused by the kernel.
            ended = true;
            m_Armed = false;
            m_Failed |= completion.res < 0 && completion.res != -ENOBUFS && completion.res != -ECANCELED;
        }
        if ((completion.flags & IORING_CQE_F_BUFFER) == 0 || completion.res < 0)
            continue;
        const uint16_t id = uint16_t(completion.flags >> IORING_CQE_BUFFER_SHIFT);
        uint8_t* buffer = m_Buffers + size_t(id) * m_BufferSize;
        io_uring_recvmsg_out header;
        std::memcpy(&header, buffer, sizeof(header));
        UdpSocket::DatagramArea& area = areas[taken++];
        const size_t addressCopied = header.namelen < uint32_t(area.addressLength) ? header.namelen : size_t(area.addressLength);
        std::memcpy(area.address, buffer + sizeof(header), addressCopied);
        area.addressLength = int(header.namelen);
        const size_t length = header.payloadlen < area.size ? header.payloadlen : area.size;
        std::memcpy(area.buffer, buffer + sizeof(header) + kSocketAddressAreaSize, length);
        area.length = int(length);
        // The buffer goes back to the kernel at once.
        io_uring_buf& entry = entries[m_BufferTail & (kBufferCount - 1)];
        entry.addr = uint64_t(reinterpret_cast<uintptr_t>(buffer));
        entry.len = m_BufferSize;
        entry.bid = id;
        ++m_BufferTail;
    }
    StoreRelease(BufferTail(m_BufferRing), m_BufferTail);
    StoreRelease(m_CompleteHead, head);
    return taken;
}
