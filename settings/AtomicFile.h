#pragma once
// Writing a whole file so that a reader (or a program that died mid-write) sees either the old
// file or the new one, never part of one: the bytes go to "<path>.saving" beside it, are made
// durable, then renamed over path.

#include <string>
#include <string_view>

// True when path holds bytes afterwards. On failure the old file is left and the temporary one
// removed.
bool WriteFileAtomically(const std::string& path, std::string_view bytes);
