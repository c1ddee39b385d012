#pragma once
// Turns a record folder named over the network (a Windows path such as "C:\DatastoreVesk") into
// a relative folder under the simulator's data root, refusing anything that could lead out of it.

#include <string>
#include <string_view>
#include <vector>

namespace vesksim {

inline constexpr std::size_t kMaxRemoteFolder = 259; // the console's own limit
inline constexpr std::size_t kMaxFolderDepth = 16;
inline constexpr std::size_t kMaxComponent = 255;

// Backslashes and slashes both separate. A leading drive ("C:") and leading separators are
// dropped, "." and empty components are dropped. Refused, with the reason in *why: "..", control
// characters (NUL included), bytes that are not UTF-8, characters Windows forbids in names (< > : " | ? *),
// components made only of dots or ending in a blank or a dot, over-long texts or components, more than
// kMaxFolderDepth levels. An empty result names the data root itself.
bool MapRemoteFolder(std::string_view remote, std::vector<std::string>& components, std::string* why);

// "DatastoreVesk/Survey 12", or "" for the root.
std::string JoinFolder(const std::vector<std::string>& components);

// The length of the well-formed UTF-8 sequence at text[at] (no overlong forms, no surrogates,
// nothing above U+10FFFF), 0 when there is none; at < text.size().
std::size_t Utf8SequenceAt(std::string_view text, std::size_t at);

// Texts on the wire are UTF-8. True when every byte belongs to a well-formed sequence.
bool IsUtf8(std::string_view text);
// The text as it can be shown in a log line: every byte that is not part of a well-formed
// UTF-8 sequence, and every control character, becomes '?'.
std::string ReadableText(std::string_view text);

} // namespace vesksim
