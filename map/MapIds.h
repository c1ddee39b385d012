#pragma once
// Template and control ids of the map (2200 to 2299).

constexpr int IDD_MAP = 2200;
constexpr int IDR_MAP_MENU = 2201;
// The console's launcher button of the Map window.
constexpr int IDC_MAP = 2210;
