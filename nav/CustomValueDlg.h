#pragma once
// "Enter custom value...": asks for a chart scale of 1 to 180 units.

#include "platform/Dialog.h"

#include <QString>
#include <optional>

class CCustomValueDlg : public CDialog {
    Q_OBJECT
public:
    static DialogTemplate WindowTemplate();

    explicit CCustomValueDlg(QWidget* owner = nullptr);

    // The value the text stands for when it is acceptable: at most 9 characters read as a decimal
    // integer (no digits is 0), accepted from 1 to 180.
    static std::optional<int> Parse(const QString& text);

    int Value() const { return value_; }

protected:
    void OnOK() override;

private:
    int value_ = 0;
};
