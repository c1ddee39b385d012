#include "app/ConsoleTemplates.h"

#include "contacts/ContactIds.h"
#include "map/MapIds.h"
#include "resources/ResourceIds.h"

DialogTemplate ConsoleTemplate() {
    using namespace dlg;
    const QStringList modes{QStringLiteral("Collect"), QStringLiteral("Playback")};
    return DialogTemplate{.id = IDD_VEDARU_DIALOG,
                          .caption = QStringLiteral("Vesk Data Visualization Utility"),
                          .size = {345, 454},
                          .style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX,
                          .controls = {
                              PushButton("Record", IDC_RECORD, {8, 7, 41, 34}),
                              PushButton("STOP", IDC_STOP, {49, 7, 41, 34}),
                              GroupBox("Alarm/Status", IDC_STATIC, {94, 3, 91, 38}),
                              Static({}, IDC_ALARM_LAMP, {100, 20, 11, 10}, SS_LEFT),
                              PushButton("View", IDC_VIEW, {113, 18, 28, 14}),
                              PushButton("Mute", IDC_MUTE, {146, 18, 31, 14}),
                              GroupBox("Mode", IDC_STATIC, {189, 3, 60, 38}),
                              ComboBox(IDC_MODE, {193, 18, 51, 46}, CBS_DROPDOWN | CBS_SORT, modes),
                              CText({}, IDC_CLOCK, {256, 8, 49, 14}),
                              CText({}, IDC_ELAPSED, {256, 27, 49, 14}),
                              PushButton({}, IDC_SHRINK, {314, 7, 22, 18}),
                              PushButton({}, IDC_GROW, {314, 25, 22, 18}),
                              // The newer windows' launchers, in the strip above the report.
                              PushButton("Contacts", IDC_CONTACTS, {8, 44, 50, 12}),
                              PushButton("Map", IDC_MAP, {58, 44, 50, 12}),
                              GroupBox("System Report Display", IDC_STATIC, {7, 58, 331, 87}),
                              ListView(IDC_REPORT_LIST, {13, 72, 251, 64}, LVS_REPORT),
                              PushButton("General", IDC_GENERAL, {282, 73, 50, 13}),
                              PushButton("Runlist", IDC_RUNLIST, {282, 86, 50, 13}),
                              PushButton("Modules", IDC_MODULES, {282, 99, 50, 13}),
                              PushButton("Health", IDC_HEALTH, {282, 112, 50, 13}),
                              PushButton("Refresh", IDC_REFRESH, {288, 129, 37, 11}),
                              Static({}, IDC_LAMP_GENERAL, {267, 75, 12, 9}, SS_LEFT),
                              Static({}, IDC_LAMP_RUNLIST, {267, 88, 12, 9}, SS_LEFT),
                              Static({}, IDC_LAMP_MODULES, {267, 101, 12, 9}, SS_LEFT),
                              Static({}, IDC_LAMP_HEALTH, {267, 114, 12, 9}, SS_LEFT),
                              GroupBox("Waterfall Displays", IDC_STATIC, {7, 150, 160, 52}),
                              PushButton("SSS HF", IDC_SSS_HF, {12, 161, 50, 37}),
                              PushButton("SSS LF", IDC_SSS_LF, {62, 161, 50, 37}),
                              PushButton("SBP", IDC_SBP, {112, 161, 50, 37}),
                              GroupBox("General Displays", IDC_STATIC, {175, 150, 163, 52}),
                              PushButton("Attitudes", IDC_ATTITUDES, {181, 161, 50, 37}),
                              PushButton("Depth", IDC_DEPTH, {231, 161, 50, 19}),
                              PushButton("Heading", IDC_HEADING, {281, 161, 50, 19}),
                              PushButton("Position", IDC_POSITION, {231, 180, 50, 18}),
                              PushButton("Data Table", IDC_DATA_TABLE, {281, 180, 50, 18}),
                              TabControl(IDC_PANEL, {7, 213, 331, 203}),
                              PushButton("QUIT", IDC_QUIT, {121, 425, 102, 22}),
                              Static({}, IDC_MARKER_MEDIUM, {0, 0, 1, 225}, SS_LEFT).Without(WS_VISIBLE),
                              Static({}, IDC_MARKER_SMALL, {342, 0, 1, 66}, SS_LEFT).Without(WS_VISIBLE),
                          }};
}

DialogTemplate AboutTemplate() {
    using namespace dlg;
    return DialogTemplate{
        .id = IDD_ABOUTBOX,
        .caption = QStringLiteral("About Vesk Data Visualization Utility..."),
        .size = {235, 55},
        .style = WS_POPUP | WS_CAPTION | WS_SYSMENU,
        .controls = {
            // Room for the 32-pixel program icon.
            Static({}, IDC_ABOUT_ICON, {10, 17, 21, 20}, SS_LEFT),
            LText("Vesk Data Visualization Utility  Version 2.00.00", IDC_ABOUT_VERSION, {37, 17, 148, 8}),
            LText("Topside console of the Vesk survey vehicle", IDC_ABOUT_LINE2, {37, 29, 148, 8}),
            DefPushButton("OK", IDOK, {190, 17, 30, 22}, WS_GROUP),
        }};
}
