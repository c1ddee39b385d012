#pragma once
// Style bits of windows and controls in dialog templates. Window bits sit in the high word,
// control-kind bits in the low word, as the dialog templates of the console give them.

#include <cstdint>

using DWORD = std::uint32_t;

// Window styles
constexpr DWORD WS_POPUP = 0x80000000u;
constexpr DWORD WS_CHILD = 0x40000000u;
constexpr DWORD WS_VISIBLE = 0x10000000u;
constexpr DWORD WS_DISABLED = 0x08000000u;
constexpr DWORD WS_CAPTION = 0x00C00000u;
constexpr DWORD WS_BORDER = 0x00800000u;
constexpr DWORD WS_SYSMENU = 0x00080000u;
constexpr DWORD WS_THICKFRAME = 0x00040000u;
constexpr DWORD WS_GROUP = 0x00020000u;
constexpr DWORD WS_TABSTOP = 0x00010000u;
constexpr DWORD WS_MINIMIZEBOX = 0x00020000u; // shares its bit with WS_GROUP: only on top-level windows
constexpr DWORD WS_MAXIMIZEBOX = 0x00010000u; // shares its bit with WS_TABSTOP: only on top-level windows

// Button styles
constexpr DWORD BS_PUSHBUTTON = 0x0000u;
constexpr DWORD BS_DEFPUSHBUTTON = 0x0001u;
constexpr DWORD BS_CHECKBOX = 0x0002u;
constexpr DWORD BS_AUTOCHECKBOX = 0x0003u;
constexpr DWORD BS_RADIOBUTTON = 0x0004u;
constexpr DWORD BS_GROUPBOX = 0x0007u;
constexpr DWORD BS_AUTORADIOBUTTON = 0x0009u;
constexpr DWORD BS_OWNERDRAW = 0x000Bu;
constexpr DWORD BS_TYPEMASK = 0x000Fu;
constexpr DWORD BS_LEFT = 0x0100u;
constexpr DWORD BS_RIGHT = 0x0200u;
constexpr DWORD BS_CENTER = 0x0300u;
constexpr DWORD BS_PUSHLIKE = 0x1000u;
constexpr DWORD BS_FLAT = 0x8000u;

// Static styles
constexpr DWORD SS_LEFT = 0x0000u;
constexpr DWORD SS_CENTER = 0x0001u;
constexpr DWORD SS_RIGHT = 0x0002u;
constexpr DWORD SS_BLACKFRAME = 0x0007u;
constexpr DWORD SS_ETCHEDFRAME = 0x0012u;
constexpr DWORD SS_TYPEMASK = 0x001Fu;
constexpr DWORD SS_NOTIFY = 0x0100u;
constexpr DWORD SS_SUNKEN = 0x1000u;

// Edit styles
constexpr DWORD ES_LEFT = 0x0000u;
constexpr DWORD ES_CENTER = 0x0001u;
constexpr DWORD ES_RIGHT = 0x0002u;
constexpr DWORD ES_AUTOHSCROLL = 0x0080u;
constexpr DWORD ES_READONLY = 0x0800u;
constexpr DWORD ES_NUMBER = 0x2000u;

// Combo box styles
constexpr DWORD CBS_DROPDOWN = 0x0002u;
constexpr DWORD CBS_DROPDOWNLIST = 0x0003u;
constexpr DWORD CBS_SORT = 0x0100u;

// List view styles
constexpr DWORD LVS_REPORT = 0x0001u;
constexpr DWORD LVS_LIST = 0x0003u;
constexpr DWORD LVS_TYPEMASK = 0x0003u;
constexpr DWORD LVS_SINGLESEL = 0x0004u;
constexpr DWORD LVS_SHOWSELALWAYS = 0x0008u;
constexpr DWORD LVS_NOCOLUMNHEADER = 0x4000u;

// Track bar styles
constexpr DWORD TBS_AUTOTICKS = 0x0001u;
constexpr DWORD TBS_VERT = 0x0002u;
constexpr DWORD TBS_BOTH = 0x0008u;
constexpr DWORD TBS_NOTICKS = 0x0010u;
