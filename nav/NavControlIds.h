#pragma once
// Control and menu command ids of the navigation windows.

// Attitude time-series window
constexpr int IDC_ATT_CHART_FRAME = 1001;
constexpr int IDC_ATT_ROLL = 1002; // the seven check boxes, in window order
constexpr int IDC_ATT_PITCH = 1003;
constexpr int IDC_ATT_ROLL_RATE = 1004;
constexpr int IDC_ATT_PITCH_RATE = 1005;
constexpr int IDC_ATT_EAST_RATE = 1006;
constexpr int IDC_ATT_NORTH_RATE = 1007;
constexpr int IDC_ATT_DEPTH_RATE = 1008;
constexpr int IDC_ATT_LAMP_ROLL = 1012; // their colour lamps, same order
constexpr int IDC_ATT_UPDATE_RATE = 1020;
constexpr int IDC_NAV_HIDDEN = 1021; // the hidden, disabled default button of each window

// Attitude menu: per chart c (0, 1) the colour items and the scale items.
constexpr int ID_ATT_AXES_1 = 32001;
constexpr int ID_ATT_BACKGROUND_1 = 32002;
constexpr int ID_ATT_TEXT_1 = 32003;
constexpr int ID_ATT_HISTORY_1 = 32010; // + series 0..3
constexpr int ID_ATT_AXES_2 = 32021;
constexpr int ID_ATT_BACKGROUND_2 = 32022;
constexpr int ID_ATT_TEXT_2 = 32023;
constexpr int ID_ATT_HISTORY_2 = 32030; // + series 0..2
constexpr int ID_ATT_SCALE_1 = 32040;   // + item 0..5 (5, 15, 30, 45, 90, 180), 6 "Other..."
constexpr int ID_ATT_SCALE_2 = 32050;

// Custom scale dialog
constexpr int IDC_CUSTOM_VALUE = 1030;

// Depth time-series window menu
constexpr int ID_DEPTH_VIEW = 32100;
constexpr int ID_DEPTH_BACKGROUND = 32101;
constexpr int ID_DEPTH_HISTORY_LINE = 32102;
constexpr int ID_DEPTH_AXIS = 32103;
constexpr int ID_DEPTH_TEXT = 32104;
constexpr int ID_DEPTH_CROSS_LINES = 32105;
constexpr int ID_DEPTH_VESSEL = 32106;

// Heading window
constexpr int IDC_HEADING_TAPE = 1040;
constexpr int IDC_HEADING_RATE = 1041;

// Position list
constexpr int IDC_POSITION_LIST = 1050;
constexpr int IDC_POSITION_FORMAT = 1051;
constexpr int IDC_POSITION_CLEAR = 1052;

// Data table: the twelve value fields in the order of NavReadouts::kNames
constexpr int IDC_TABLE_FIRST = 1060;
