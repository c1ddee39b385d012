#pragma once
// An IPv4 address control: four fields of 0 to 255 between dots. Typing a '.' in a field that
// holds a number, or a third digit, moves on to the next field; a value above 255 becomes 255.
// Backspace at the start of a field and the arrow keys at its edges move to the neighbour.
//
//     std::uint32_t address = 0;
//     if (Item<CIpAddressCtrl>(IDC_ADDRESS)->GetAddress(address) == 4) ...

#include <QFrame>
#include <array>
#include <cstdint>

class QLineEdit;

class CIpAddressCtrl : public QFrame {
    Q_OBJECT
public:
    explicit CIpAddressCtrl(QWidget* parent = nullptr);
    ~CIpAddressCtrl() override;

    // The address with the first field in the most significant byte; blank fields count as 0.
    // Returns the number of fields that are not blank.
    int GetAddress(std::uint32_t& address) const;
    void SetAddress(std::uint32_t address);
    void SetAddress(int field0, int field1, int field2, int field3);
    void ClearAddress();
    bool IsBlank() const;

    // The field's text as shown, "" when blank.
    QString GetFieldText(int field) const;
    // Moves the keyboard focus into a field and selects its text.
    void SetFieldFocus(int field);
    QLineEdit* Field(int field) const;

signals:
    // Any field's text changed, by the user or by the program.
    void AddressChanged();

private:
    class FieldEdit;
    friend class FieldEdit;

    void Clamp(int field);

    std::array<FieldEdit*, 4> fields_{};
};
