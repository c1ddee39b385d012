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

// The one argument of a tool that only draws pictures: the folder they go to, made when it is not
// there. 0, or the tool's exit status: 2 when it was not given, 1 when it cannot be made.
inline int OutputFolderArgument(int argc, char** argv, QDir* folder) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    return MakeOutputFolder(argv[1], folder) ? 0 : 1;
}

// The widget as it is drawn now, as name in folder.
inline bool SaveWidget(QWidget* widget, const QDir& folder, const char* name) {
    return SaveImage(widget->grab().toImage(), folder.filePath(QString::fromLatin1(name)));
}
