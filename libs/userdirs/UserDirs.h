#pragma once
// The user's own folders, for what a program cannot keep beside itself or in its working folder:
// $XDG_CONFIG_HOME (else ~/.config) for settings and $XDG_DATA_HOME (else ~/.local/share) for
// data, as the freedesktop base directory rules have them.

#include <string>

namespace userdirs {

// The folder an XDG_*_HOME variable names when its value is an absolute path; otherwise home
// followed by "/" and underHome (a relative or empty value is ignored, as the rules say). Empty
// when neither gives an absolute path. Null pointers count as unset. No trailing separator.
std::string BaseFolder(const char* xdgValue, const char* home, const char* underHome);

// The same from this process's environment.
std::string ConfigHome(); // XDG_CONFIG_HOME, else $HOME/.config
std::string DataHome();   // XDG_DATA_HOME, else $HOME/.local/share

// Creates folder and whichever of its parents are missing, each new level private to the user
// (0700). True when folder is a folder afterwards.
bool MakeFolders(const std::string& folder);

// True when this process may create files in folder.
bool CanWrite(const std::string& folder);

// True when a program may leave a user's files in folder (its own folder, or the working folder
// it was started in): it can write there, and it is none of the system's own folders, which keep
// no user's files even for the administrator, who can write them: the file system's root and
// everything under /usr, /bin, /sbin and /etc.
bool TakesUserFiles(const std::string& folder);

} // namespace userdirs
