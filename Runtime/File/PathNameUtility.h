#pragma once
// Path text helpers. Paths use "/" as their only separator; none of these touches the disk.

#include "Runtime/Utilities/CoreString.h"

void ConvertBackslashesToSlashes(core::string& path);
void ConvertBackslashesToSlashes(char* path);

// Joins with exactly one "/" at the seam unless one side already brings it:
// ("a/", "/b") -> "a/b", ("a", "b") -> "a/b", ("a//", "b") -> "a//b"; an empty side gives the other.
core::string JoinPath(core::string_ref a, core::string_ref b);

core::string AppendPathNameExtension(core::string_ref path, core::string_ref extension);
// The text after the last ".", when that "." comes after the last "/".
core::string GetPathNameExtension(core::string_ref path);
core::string DeletePathNameExtension(core::string_ref path);
// "dir/sub/" -> "dir", "/file" -> "/", "file" -> "".
core::string DeleteLastPathNameComponent(core::string_ref path);
core::string GetLastPathNameComponent(core::string_ref path);
core::string GetPathAfterFirstSeparator(core::string_ref path);
core::string StripLeadingSlash(core::string_ref path);
// Exact: skips the first `length` characters of prefix when the path starts with them
// (else the path comes back unchanged). Not exact: skips to the end of the first
// occurrence of prefix anywhere in the path. Slashes that follow are skipped too.
const char* SkipPathPrefix(const char* path, const char* prefix, size_t length, bool exact);
// newBase joined with what follows oldBase in path. A path that does not start with
// oldBase comes back unchanged (backslashes converted).
core::string RebasePath(core::string_ref path, core::string_ref oldBase, core::string_ref newBase);
inline bool IsPathSeparator(char c)
{
    return c == '/';
}
