/*
 * Keeps the bytes in a vector guarded by one mutex and the state flags, sizes and counters in
 * atomics. Arrive and SetTotalSize take the mutex themselves, while LockData takes it and leaves
 * it held until UnlockData, so the vector cannot grow or move under a reader's pointer. The mutex
 * is not recursive: a thread holding the data lock must not call Arrive, SetTotalSize or LockData
 * again.
 */
#pragma once
// A stream the test feeds by hand: bytes arrive with Arrive, the size becomes known with
// SetTotalSize, and errors and headers are set directly. It counts its references and
// records when its last one went.

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "Modules/WebStream/IWWWStream.h"

class TestWWWStream : public IWWWStream
{
public:
    explicit TestWWWStream(std::string name = "test stream") : m_Name(std::move(name)) {}

    void AddRef() override { m_References.fetch_add(1); }
    // Only the count moves: reaching zero deletes nothing, so the object's lifetime stays with
    // whoever made it and References can still be read afterwards.
    void Release() override { m_References.fetch_sub(1); }
    int References() const { return m_References.load(); }

    const char* GetName() const override { return m_Name.c_str(); }
    bool HasError() const override { return m_Error.load(); }
    // The match is exact. After SetTotalSize(4), three arrived bytes are not done and the fourth
    // makes it done; before any size is set even an empty stream is not done.
    bool IsDone() const override { return m_HasSize.load() && Downloaded() == m_TotalSize.load(); }
    bool AreHeadersDone() const override { return m_HeadersDone.load(); }
    bool HasTotalSize() const override { return m_HasSize.load(); }
    uint32_t GetTotalSize() const override { return m_TotalSize.load(); }
    uint32_t GetDownloadedBytes() const override { return Downloaded(); }
    float GetProgress() const override { return m_Progress.load(); }

    const uint8_t* LockData() override
    {
        m_Mutex.lock();
        // Counted once the mutex is held, so a thread still waiting for the lock does not show in
        // Locks.
        m_Locks.fetch_add(1);
        return m_Data.data();
    }
    void UnlockData() override { m_Mutex.unlock(); }
    int Locks() const { return m_Locks.load(); }

    void SetError(bool error) { m_Error = error; }
    void SetHeadersDone(bool done) { m_HeadersDone = done; }
    void SetProgress(float progress) { m_Progress = progress; }
    void SetTotalSize(uint32_t size)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        // Reserving up front means arrivals within the announced size do not reallocate the
        // vector.
        m_Data.reserve(size);
        // The size is stored before the flag, so a reader that sees HasTotalSize true without the
        // lock also reads the real size.
        m_TotalSize = size;
        m_HasSize = true;
    }
    void Arrive(const std::vector<uint8_t>& bytes)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Data.insert(m_Data.end(), bytes.begin(), bytes.end());
        // Published after the bytes are in place, so a reader that sees the count and then takes
        // the lock finds at least that many bytes.
        m_Downloaded = static_cast<uint32_t>(m_Data.size());
    }

private:
    uint32_t Downloaded() const { return m_Downloaded.load(); }

    std::string m_Name;
    std::atomic<int> m_References{0};
    std::atomic<bool> m_Error{false};
    std::atomic<bool> m_HeadersDone{false};
    std::atomic<bool> m_HasSize{false};
    std::atomic<uint32_t> m_TotalSize{0};
    std::atomic<uint32_t> m_Downloaded{0};
    std::atomic<float> m_Progress{0.0f};
    std::atomic<int> m_Locks{0};
    std::mutex m_Mutex;
    std::vector<uint8_t> m_Data;
};
