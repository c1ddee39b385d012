#include "nav/CustomValueDlg.h"

#include "nav/NavControlIds.h"
#include "platform/OperatorDialogs.h"

#include <QLineEdit>

DialogTemplate CCustomValueDlg::WindowTemplate() {
    return DialogTemplate{.id = 0,
                          .caption = QStringLiteral("Enter custom value..."),
                          .size = {103, 69},
                          .style = WS_POPUP | WS_CAPTION | WS_SYSMENU,
                          .controls = {
                              dlg::EditText(IDC_CUSTOM_VALUE, {38, 18, 40, 14}, ES_NUMBER),
                              dlg::LText(QStringLiteral("+/-"), IDC_STATIC, {25, 20, 10, 8}),
                              dlg::DefPushButton(QStringLiteral("OK"), IDOK, {7, 43, 45, 19}),
                              dlg::PushButton(QStringLiteral("Cancel"), IDCANCEL, {51, 43, 45, 19}),
                          }};
}

CCustomValueDlg::CCustomValueDlg(QWidget* owner) : CDialog(WindowTemplate(), owner) {}

std::optional<int> CCustomValueDlg::Parse(const QString& text) {
    const QString head = text.left(9);
    qsizetype i = 0;
    while (i < head.size() && (head[i] == u' ' || head[i] == u'\t'))
        ++i;
    bool negative = false;
    if (i < head.size() && (head[i] == u'+' || head[i] == u'-'))
        negative = head[i++] == u'-';
    long long n = 0;
    while (i < head.size() && head[i] >= u'0' && head[i] <= u'9')
        n = n * 10 + (head[i++].unicode() - u'0'); // nine characters cannot overflow
    if (negative)
        n = -n;
    if (n >= 1 && n <= 180)
        return static_cast<int>(n);
    return std::nullopt;
}

void CCustomValueDlg::OnOK() {
    const std::optional<int> value = Parse(GetDlgItemText(IDC_CUSTOM_VALUE));
    if (!value) {
        platform::OperatorDialogs().MessageBox(this, QStringLiteral("Invalid Entry!"), {},
                                               MB_OK | MB_ICONERROR);
        return;
    }
    value_ = *value;
    EndDialog(IDOK);
}
