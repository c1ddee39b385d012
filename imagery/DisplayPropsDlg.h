#pragma once
// "Display Properties", the brightness and contrast dialog each waterfall window keeps for
// itself. Letting go of a slider posts its value to the owner, which previews it on its picture;
// OK keeps the values, Cancel (or the close box) goes back to those in force when the dialog was
// last shown. The dialog never hides itself: the owner hides it when it handles OK or Cancel.
//
//     properties.SetPosition(topRightOfWindow);
//     properties.SetOwner(window);                 // receives WM_PROPS_*
//     properties.SetValues(brightness, contrast);
//     properties.Create(window);                   // hidden; the owner shows and hides it
//
// Messages to the owner (resources/WindowMessages.h), lParam 0: WM_PROPS_BRIGHTNESS and
// WM_PROPS_CONTRAST with the percent, WM_PROPS_OK, WM_PROPS_CANCEL after restoring.

#include "platform/Dialog.h"

#include <QPointer>

class CSliderCtrl;

class CDisplayPropsDlg : public CDialog {
    Q_OBJECT
public:
    // Control ids of template IDD_DISPLAY_PROPS.
    static constexpr int IDC_BRIGHTNESS = 1059;
    static constexpr int IDC_BRIGHTNESS_TEXT = 1115;
    static constexpr int IDC_CONTRAST = 1117;
    static constexpr int IDC_CONTRAST_TEXT = 1016;

    static DialogTemplate PropsTemplate();

    explicit CDisplayPropsDlg(QWidget* owner = nullptr);

    // Set by the owner before Create.
    void SetPosition(const QPoint& topLeft) { position_ = topLeft; }
    void SetOwner(QObject* owner) { owner_ = owner; }
    void SetValues(int brightness, int contrast) {
        brightness_ = brightness;
        contrast_ = contrast;
    }

    // What the owner reads when it handles WM_PROPS_OK and WM_PROPS_CANCEL.
    int Brightness() const { return brightness_; }
    int Contrast() const { return contrast_; }
    int SavedBrightness() const { return savedBrightness_; }
    int SavedContrast() const { return savedContrast_; }

    CSliderCtrl* BrightnessSlider() const;
    CSliderCtrl* ContrastSlider() const;

protected:
    void OnInitDialog() override;
    void OnNotify(int id, unsigned code) override;
    void OnShowWindow(bool show) override;
    // Posts WM_PROPS_OK; the dialog stays.
    void OnOK() override;
    // The Cancel button and the close box: back to the saved values, then WM_PROPS_CANCEL.
    void OnCancel() override;

private:
    void SetSliders(int brightness, int contrast);
    void RefreshTexts();
    void ShowValuesInForce();
    void Post(unsigned message, int value = 0);

    QPoint position_;
    QPointer<QObject> owner_;
    int brightness_ = 0;
    int contrast_ = 0;
    int savedBrightness_ = 0;
    int savedContrast_ = 0;
};
