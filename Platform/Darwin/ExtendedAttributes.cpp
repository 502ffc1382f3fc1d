/*
 * Maps the device's attribute calls to the Linux ones after checking the arguments and putting
 * "user." before the name. Failures found here set errno to EINVAL and give -1, like those of the
 * system calls, so a caller handles both alike.
 */
#include "Platform/Darwin/ExtendedAttributes.h"

#include <sys/xattr.h>

#include <cerrno>
#include <string>

namespace
{
bool MakeName(const char* name, std::string& out)
{
    if (name == nullptr || name[0] == '\0')
    {
        errno = EINVAL;
        return false;
    }
    out = "user.";
    out += name;
    return true;
}

bool CheckArguments(const char* path, uint32_t position, int options)
{
    if (path == nullptr || position != 0 || options != 0)
    {
        errno = EINVAL;
        return false;
    }
    return true;
}
}

namespace darwin
{
int setxattr(const char* path, const char* name, const void* value, size_t size, uint32_t position, int options)
{
    std::string linuxName;
    if (!CheckArguments(path, position, options) || !MakeName(name, linuxName))
        return -1;
    // Flags of 0 create the attribute or replace an existing one.
    return ::setxattr(path, linuxName.c_str(), value, size, 0);
}

int removexattr(const char* path, const char* name, int options)
{
    std::string linuxName;
    if (!CheckArguments(path, 0, options) || !MakeName(name, linuxName))
        return -1;
    return ::removexattr(path, linuxName.c_str());
}

ssize_t getxattr(const char* path, const char* name, void* value, size_t size, uint32_t position, int options)
{
    std::string linuxName;
    if (!CheckArguments(path, position, options) || !MakeName(name, linuxName))
        return -1;
    // A size of 0 asks only for the value's length; a buffer that is too small fails with ERANGE.
    return ::getxattr(path, linuxName.c_str(), value, size);
}
}
