#pragma once
// NSSearchPathForDirectoriesInDomains for the user domain with the tilde expanded: the
// folders of the application's home ($HOME): "Documents", "Library" and
// "Library/Caches". Without a home the answer is empty, as a search that found nothing.

#include <string>

enum NSSearchPathDirectory
{
    NSLibraryDirectory = 5,
    NSDocumentDirectory = 9,
    NSCachesDirectory = 13,
};

// The first result, or the empty text.
std::string NSSearchPathFirstUserDirectory(NSSearchPathDirectory directory);
