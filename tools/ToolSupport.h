#pragma once
// The small steps every tool that drives the console takes: letting its events run for a while
// or until something holds, clicking a button as the operator does, and making the folder the
// pictures of its windows go to.

#include "SaveImage.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QWidget>
#include <cstdio>
#include <functional>

inline void ProcessEventsFor(int ms) {
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// True once pred holds; false when ms pass first.
inline bool WaitFor(const std::function<bool()>& pred, int ms = 10000) {
    QDeadlineTimer deadline(ms);
    while (!pred() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return pred();
}

inline void ClickButton(QWidget* control) {
    if (auto* button = qobject_cast<QAbstractButton*>(control))
        button->click();
}

// The folder at path, made when it is not there; false, with the reason printed, when it cannot be.
inline bool MakeOutputFolder(const char* path, QDir* folder) {
    *folder = QDir(QString::fromLocal8Bit(path));
    if (folder->exists() || QDir().mkpath(folder->path()))
        return true;
    std::fprintf(stderr, "cannot make %s\n", path);
    return false;
}

// The widget as it is drawn now, as name in folder.
inline bool SaveWidget(QWidget* widget, const QDir& folder, const char* name) {
    return SaveImage(widget->grab().toImage(), folder.filePath(QString::fromLatin1(name)));
}
