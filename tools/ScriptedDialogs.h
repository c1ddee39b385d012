#pragma once
// The operator's answers to the console's dialogs, for a tool that drives the console alone:
// open-file dialogs and the colour picker take the answers queued, in order (cancelled when none
// is left), and every message box is printed and answered with OK.

#include "platform/OperatorDialogs.h"

#include <QStringList>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <memory>
#include <optional>

class ScriptedDialogs : public IOperatorDialogs {
public:
    // Installs a script in place of the operator's dialogs for the rest of the run.
    static ScriptedDialogs& Install() {
        auto owned = std::make_unique<ScriptedDialogs>();
        ScriptedDialogs& script = *owned;
        platform::InstallOperatorDialogs(std::move(owned));
        return script;
    }

    int MessageBox(QWidget*, const QString& text, const QString&, unsigned) override {
        std::fprintf(stderr, "message box: %s\n", qPrintable(text));
        return IDOK;
    }
    QStringList OpenFile(QWidget*, const QString&, const QString&, unsigned) override {
        return Next(files, QStringList{});
    }
    std::optional<std::uint32_t> PickColour(QWidget*, std::uint32_t) override {
        return Next(colours, std::optional<std::uint32_t>{});
    }

    std::deque<QStringList> files;
    std::deque<std::uint32_t> colours;

private:
    template <typename Queue, typename Answer> static Answer Next(Queue& queue, Answer none) {
        if (queue.empty())
            return none;
        Answer next = queue.front();
        queue.pop_front();
        return next;
    }
};
