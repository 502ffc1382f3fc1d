/*
 * Taking the lock comes with construction and giving it back with destruction, so m_Data is valid
 * exactly as long as the guard lives.
 */
#include "Modules/WebStream/IWWWStream.h"

WWWStreamDataLock::WWWStreamDataLock(IWWWStream& stream) : m_Stream(stream), m_Data(stream.LockData())
{
}

WWWStreamDataLock::~WWWStreamDataLock()
{
    m_Stream.UnlockData();
}
