#pragma once
// Template and control ids of the contacts windows (2100 to 2199).

constexpr int IDD_CONTACTS = 2100;
constexpr int IDC_CONTACT_TABLE = 2101;
constexpr int IDC_CONTACT_CHIP = 2102;
constexpr int IDC_CONTACT_ACCEPT = 2103;
constexpr int IDC_CONTACT_REJECT = 2104;
constexpr int IDC_CONTACT_DELETE = 2105;
constexpr int IDC_CONTACT_COUNT = 2106;
constexpr int IDC_CONTACT_FOLDER = 2107;

// The console's launcher button of the Contacts window.
constexpr int IDC_CONTACTS = 2110;
