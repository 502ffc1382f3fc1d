#pragma once
// One pointer-sized value per thread over a thread-local key. Threads that never set
// it read null. The key lives as long as the object; values are not destroyed.

#include <pthread.h>

class ThreadSpecificValue
{
public:
    ThreadSpecificValue();
    ~ThreadSpecificValue();
    ThreadSpecificValue(const ThreadSpecificValue&) = delete;
    ThreadSpecificValue& operator=(const ThreadSpecificValue&) = delete;

    void* GetValue() const { return pthread_getspecific(m_Key); }
    void SetValue(void* value) { pthread_setspecific(m_Key, value); }

    // Deletes and recreates the key: every thread reads null again.
    void Reset();

private:
    pthread_key_t m_Key;
};
