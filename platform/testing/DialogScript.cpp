#include "platform/testing/DialogScript.h"

namespace {

template <typename T> bool TakeFront(std::deque<T>& queue, T& answer) {
    if (queue.empty())
        return false;
    answer = std::move(queue.front());
    queue.pop_front();
    return true;
}

} // namespace

int CDialogScript::MessageBox(QWidget* parent, const QString& text, const QString& caption, unsigned type) {
    DialogCall call;
    call.kind = DialogKind::MessageBox;
    call.parent = parent;
    call.text = text;
    call.caption = caption;
    call.type = type;
    int answer = platform::ClosedMessageBoxResult(type);
    call.scripted = TakeFront(messageAnswers_, answer);
    calls_.push_back(std::move(call));
    return answer;
}

QStringList CDialogScript::OpenFile(QWidget* parent, const QString& filter, const QString& title,
                                    unsigned flags) {
    return OpenFileIn(parent, {}, filter, title, flags);
}

QStringList CDialogScript::OpenFileIn(QWidget* parent, const QString& folder, const QString& filter,
                                      const QString& title, unsigned flags) {
    DialogCall call;
    call.kind = DialogKind::OpenFile;
    call.parent = parent;
    call.filter = filter;
    call.title = title;
    call.flags = flags;
    call.folder = folder;
    QStringList answer;
    call.scripted = TakeFront(fileAnswers_, answer);
    calls_.push_back(std::move(call));
    return answer;
}

std::optional<std::uint32_t> CDialogScript::PickColour(QWidget* parent, std::uint32_t initial) {
    DialogCall call;
    call.kind = DialogKind::PickColour;
    call.parent = parent;
    call.initialColour = initial;
    std::optional<std::uint32_t> answer;
    call.scripted = TakeFront(colourAnswers_, answer);
    calls_.push_back(std::move(call));
    return answer;
}

QStringList CDialogScript::MessageTexts() const {
    QStringList texts;
    for (const DialogCall& call : calls_)
        if (call.kind == DialogKind::MessageBox)
            texts.append(call.text);
    return texts;
}

std::size_t CDialogScript::PendingAnswers() const {
    return messageAnswers_.size() + fileAnswers_.size() + colourAnswers_.size();
}

void CDialogScript::Reset() {
    calls_.clear();
    messageAnswers_.clear();
    fileAnswers_.clear();
    colourAnswers_.clear();
}
