/*
 * Builds the path of a user folder from $HOME as text, without looking at the disk.
 */
#include "Platform/Foundation/NSPathUtilities.h"

#include <cstdlib>

std::string NSSearchPathFirstUserDirectory(NSSearchPathDirectory directory)
{
    const char* home = getenv("HOME");
    if (home == nullptr || home[0] == '\0')
        return std::string();
    std::string path = home;
    // "/home/u" and "/home/u/" both lead to "/home/u/Library".
    if (path.back() != '/')
        path += '/';
    switch (directory)
    {
        case NSLibraryDirectory: return path + "Library";
        case NSDocumentDirectory: return path + "Documents";
        case NSCachesDirectory: return path + "Library/Caches";
    }
    return std::string();
}
