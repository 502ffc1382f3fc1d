#pragma once
// The scoped form of a lock: takes it with one member when made and lets it go with the
// other when the scope ends. Each lock names its own, e.g. Mutex::AutoLock.

template<typename Lock, void (Lock::*Acquire)(), void (Lock::*Release)()>
class LockScope
{
public:
    explicit LockScope(Lock& lock) : m_Lock(lock) { (m_Lock.*Acquire)(); }
    ~LockScope() { (m_Lock.*Release)(); }
    LockScope(const LockScope&) = delete;
    LockScope& operator=(const LockScope&) = delete;

private:
    Lock& m_Lock;
};
