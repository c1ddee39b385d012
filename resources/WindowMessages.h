#pragma once
// The console's window messages (WM_APP + n). Both parameters are 0 unless a message says
// otherwise.

constexpr unsigned WM_PLAYBACK_DONE = 0x8000;         // a playback reader reached the end of its data
constexpr unsigned WM_PLAYBACK_START_SET = 0x8002;    // console → playback page: play the file set again
constexpr unsigned WM_PLAYBACK_SET_FINISHED = 0x8003; // playback page → console: the last file has ended
constexpr unsigned WM_LINK_RECORD = 0x8004;           // record callback → console: one data record queued
constexpr unsigned WM_LINK_STATUS = 0x8005;      // status callback → console: one status message queued
constexpr unsigned WM_PROPS_BRIGHTNESS = 0x8006; // properties dialog → waterfall: wParam = percent
constexpr unsigned WM_PROPS_CONTRAST = 0x8007;   // properties dialog → waterfall: wParam = percent
constexpr unsigned WM_PLC_LOGGING_ON = 0x8008;   // system report → console: the PLC is logging
constexpr unsigned WM_PLC_LOGGING_OFF = 0x8009;  // system report → console: the PLC is not logging
constexpr unsigned WM_PROPS_OK = 0x800A;         // properties dialog → waterfall
constexpr unsigned WM_PROPS_CANCEL = 0x800B;     // properties dialog → waterfall, after restoring
constexpr unsigned WM_PLC_DISCONNECT = 0x800C;   // → system setup page: disconnect as its button does;
                                                 // alarm window → console: an event of code 15
constexpr unsigned WM_PLC_RETRYING = 0x800E;     // console → setup page: the link was lost, retrying
constexpr unsigned WM_PLC_RECONNECTED = 0x800F;  // console → setup page: a retry connected
constexpr unsigned WM_PLC_LINK_DOWN = 0x8010;    // console → setup page: the link is down for good
constexpr unsigned WM_PLAYBACK_INDEXED = 0x8020; // playback index worker → console: the index is done
