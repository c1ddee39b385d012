#pragma once
// Resource ids of the console, one namespace of numbers as the dialog templates and windows name
// them. ResourceLoader.h turns an id into the embedded picture or sound.

// Icons
constexpr int IDR_MAINFRAME = 128;  // program icon, 32 x 32 and 16 x 16
constexpr int IDI_SONAR_UP = 170;   // up arrow of the sonar pages' step buttons
constexpr int IDI_SONAR_DOWN = 171; // down arrow of the sonar pages' step buttons
constexpr int IDI_ARROW_UP = 183;   // shrink button of the console
constexpr int IDI_ARROW_DOWN = 184; // grow button of the console

// Bitmaps
constexpr int IDB_LAMPS = 300; // lamp sprite sheet: 48 x 128, 8 bits per pixel, magenta transparent
constexpr int IDB_LOGO = 301;  // 86 x 32 logo, light grey RGB(192, 192, 192) transparent

// Sounds
constexpr int IDR_ALARM_WAVE = 302; // alarm sound, RIFF/WAVE PCM 16-bit mono

// Dialog templates
// (ids of the dialog templates go here)
constexpr int IDD_ABOUTBOX = 100;        // About box of the console
constexpr int IDD_VEDARU_DIALOG = 102;   // the console window
constexpr int IDD_ALARM_DISPLAY = 132;   // alarm, status and information list
constexpr int IDD_PLAYBACK = 136;        // "Playback" page of the panel
constexpr int IDD_ATTITUDE_SERIES = 147; // attitude time-series window
constexpr int IDD_DEPTH_SERIES = 154;    // depth time-series window
constexpr int IDD_HEADING = 158;         // heading window
constexpr int IDD_POSITION = 189;        // position list window
constexpr int IDD_DATA_TABLE = 190;      // data table window
constexpr int IDD_SYSTEM_SETUP = 129;  // "Setup" page of the panel
constexpr int IDD_DISPLAY_SETUP = 134; // "Displays" page of the panel
constexpr int IDD_WATERFALL = 149;     // side-scan waterfall window
constexpr int IDD_DISPLAY_PROPS = 164; // brightness and contrast dialog of a waterfall window
constexpr int IDD_SBP_DISPLAY = 166;   // sub-bottom profiler waterfall window
constexpr int IDD_HF_SONAR = 167;      // high-frequency side-scan page of the panel
constexpr int IDD_SBP_SONAR = 168;     // sub-bottom profiler page of the panel
constexpr int IDD_LF_SONAR = 169;      // low-frequency side-scan page of the panel

// Menus
// (ids of the menu resources go here)
constexpr int IDR_WATERFALL_MENU = 151; // side-scan waterfall: image, palette, scaling
constexpr int IDR_SBP_MENU = 173;       // sub-bottom profiler waterfall: image, palette
