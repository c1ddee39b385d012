#include "app/AboutDlg.h"

#include "app/ConsoleTemplates.h"
#include "resources/ResourceIds.h"
#include "resources/ResourceLoader.h"

#include <QLabel>

CAboutDlg::CAboutDlg(QWidget* parent) : CDialog(AboutTemplate(), parent) {
    Builder().SetFactory(IDC_ABOUT_ICON, [](const ControlTemplate&, QWidget* host) -> QWidget* {
        auto* icon = new QLabel(host);
        icon->setPixmap(LoadIconResource(IDR_MAINFRAME, 32).pixmap);
        icon->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        return icon;
    });
}
