#pragma once
// Operator dialogs for tests: each call is recorded in order and answered from the queue of its
// kind; with that queue empty it gets the answer of an operator backing out (see the defaults
// below) and is still recorded, so a test can also assert that nothing unexpected was asked.

#include "platform/OperatorDialogs.h"

#include <deque>
#include <vector>

enum class DialogKind { MessageBox, OpenFile, PickColour };

struct DialogCall {
    DialogKind kind = DialogKind::MessageBox;
    QWidget* parent = nullptr;
    QString text;                    // message box
    QString caption;                 // message box
    unsigned type = 0;               // message box: MB_ flags
    QString filter;                  // open file
    QString title;                   // open file
    unsigned flags = 0;              // open file: OFN_ flags
    QString folder;                  // open file: where it starts ("" for anywhere)
    std::uint32_t initialColour = 0; // colour picker
    bool scripted = false;           // answered from the queue, not by default
};

class CDialogScript : public IOperatorDialogs {
public:
    // Defaults: IDOK for an OK box, IDNO for Yes/No, IDCANCEL for Yes/No/Cancel.
    int MessageBox(QWidget* parent, const QString& text, const QString& caption, unsigned type) override;
    // Default: cancelled (empty).
    QStringList OpenFile(QWidget* parent, const QString& filter, const QString& title,
                         unsigned flags) override;
    QStringList OpenFileIn(QWidget* parent, const QString& folder, const QString& filter,
                           const QString& title, unsigned flags) override;
    // Default: cancelled.
    std::optional<std::uint32_t> PickColour(QWidget* parent, std::uint32_t initial) override;

    void QueueMessageBoxAnswer(int result) { messageAnswers_.push_back(result); }
    void QueueOpenFileAnswer(const QStringList& paths) { fileAnswers_.push_back(paths); }
    void QueueColourAnswer(std::optional<std::uint32_t> colour) { colourAnswers_.push_back(colour); }

    const std::vector<DialogCall>& Calls() const { return calls_; }
    // Recorded message box texts, in order: the usual thing a test asserts on.
    QStringList MessageTexts() const;
    // Queued answers no call has taken yet.
    std::size_t PendingAnswers() const;
    void Reset();

private:
    std::vector<DialogCall> calls_;
    std::deque<int> messageAnswers_;
    std::deque<QStringList> fileAnswers_;
    std::deque<std::optional<std::uint32_t>> colourAnswers_;
};
