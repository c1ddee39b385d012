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

// Menus
// (ids of the menu resources go here)
