#pragma once
// The console's two dialog templates: the console window (IDD_VEDARU_DIALOG) and its About box
// (IDD_ABOUTBOX), with the ids of their controls.

#include "platform/DialogTemplate.h"

// Controls of the console window.
constexpr int IDC_RECORD = 1000;
constexpr int IDC_STOP = 1001;
constexpr int IDC_ALARM_LAMP = 1002;
constexpr int IDC_VIEW = 1003;
constexpr int IDC_MUTE = 1004;
constexpr int IDC_MODE = 1005;
constexpr int IDC_CLOCK = 1006;
constexpr int IDC_ELAPSED = 1007;
constexpr int IDC_SHRINK = 1008;
constexpr int IDC_GROW = 1009;
constexpr int IDC_REPORT_LIST = 1010;
constexpr int IDC_GENERAL = 1011;
constexpr int IDC_RUNLIST = 1012;
constexpr int IDC_MODULES = 1013;
constexpr int IDC_HEALTH = 1014;
constexpr int IDC_REFRESH = 1015;
constexpr int IDC_LAMP_GENERAL = 1016;
constexpr int IDC_LAMP_RUNLIST = 1017;
constexpr int IDC_LAMP_MODULES = 1018;
constexpr int IDC_LAMP_HEALTH = 1019;
// The eight display toggles, in the display manager's order.
constexpr int IDC_SSS_HF = 1020;
constexpr int IDC_SSS_LF = 1021;
constexpr int IDC_SBP = 1022;
constexpr int IDC_ATTITUDES = 1023;
constexpr int IDC_DEPTH = 1024;
constexpr int IDC_HEADING = 1025;
constexpr int IDC_POSITION = 1026;
constexpr int IDC_DATA_TABLE = 1027;
constexpr int IDC_PANEL = 1028;
constexpr int IDC_QUIT = 1029;
// Hidden statics whose heights are the heights of the medium and the small window.
constexpr int IDC_MARKER_MEDIUM = 1030;
constexpr int IDC_MARKER_SMALL = 1031;

constexpr int kDisplayToggleIds[8] = {IDC_SSS_HF, IDC_SSS_LF,  IDC_SBP,      IDC_ATTITUDES,
                                      IDC_DEPTH,  IDC_HEADING, IDC_POSITION, IDC_DATA_TABLE};

// Controls of the About box.
constexpr int IDC_ABOUT_ICON = 1100;
constexpr int IDC_ABOUT_VERSION = 1101;
constexpr int IDC_ABOUT_LINE2 = 1102;

DialogTemplate ConsoleTemplate();
DialogTemplate AboutTemplate();
