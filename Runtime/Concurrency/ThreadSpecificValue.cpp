/*
 * Creates, replaces and deletes a pthread key; a failed creation is fatal, and Reset must not
 * overlap another thread's use of the value.
 */
#include "Runtime/Concurrency/ThreadSpecificValue.h"

#include "Runtime/Logging/LogAssert.h"

ThreadSpecificValue::ThreadSpecificValue()
{
    if (pthread_key_create(&m_Key, nullptr) != 0)
        FatalErrorString("Out of thread-local keys");
}

ThreadSpecificValue::~ThreadSpecificValue()
{
    pthread_key_delete(m_Key);
}

void ThreadSpecificValue::Reset()
{
    pthread_key_delete(m_Key);
    if (pthread_key_create(&m_Key, nullptr) != 0)
        FatalErrorString("Out of thread-local keys");
}
