#include "monitor/SystemReport.h"

#include <QObject>

void CSystemReport::Attach(CListCtrl* list, ISonarPageHooks* pages, QObject* console) {
    list_ = list;
    pages_ = pages;
    console_ = console;
    ++attachCount_;
}

void CSystemReport::OnReportMessage(int kind, const char* text) {
    reports_.push_back(Text{kind, text != nullptr ? text : ""});
}

void CSystemReport::OnPulseFileList(int device, const char* text) {
    pulseFileLists_.push_back(Text{device, text != nullptr ? text : ""});
}

void CSystemReport::ShowView(int view) {
    views_.push_back(view);
}

void CSystemReport::ClearLists() {
    ++clearCount_;
}
