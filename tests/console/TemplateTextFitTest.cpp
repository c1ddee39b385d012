// Every text a window's template gives its controls is read whole at the template's size: laid
// out as the builder lays it out, in the font the window draws it in, no caption runs past its
// control.
#include "app/ConsoleTemplates.h"
#include "imagery/DisplayPropsDlg.h"
#include "imagery/HfSonarPage.h"
#include "imagery/LfSonarPage.h"
#include "imagery/SbpDisplayDlg.h"
#include "imagery/SbpSonarPage.h"
#include "imagery/WaterfallDlg.h"
#include "link/DisplaySetupPage.h"
#include "link/SystemSetupPage.h"
#include "monitor/AlarmDlg.h"
#include "monitor/MonitorOptionsDlg.h"
#include "nav/AttitudeSeriesDlg.h"
#include "nav/CustomValueDlg.h"
#include "nav/DataTableDlg.h"
#include "nav/DepthSeriesDlg.h"
#include "nav/HeadingDlg.h"
#include "nav/PositionDlg.h"
#include "platform/DialogBuilder.h"
#include "platform/DialogUnits.h"
#include "playback/PlaybackPage.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

struct Named {
    const char* name;
    DialogTemplate (*make)();
};

const Named kTemplates[] = {
    {"console", ConsoleTemplate},
    {"about box", AboutTemplate},
    {"setup page", CSystemSetupPage::PageTemplate},
    {"displays page", CDisplaySetupPage::PageTemplate},
    {"playback page", CPlaybackPage::PageTemplate},
    {"SSS HF page", CHfSonarPage::PageTemplate},
    {"SSS LF page", CLfSonarPage::PageTemplate},
    {"SBP page", CSbpSonarPage::PageTemplate},
    {"side-scan waterfall", CWaterfallDlg::WindowTemplate},
    {"profiler waterfall", CSbpDisplayDlg::WindowTemplate},
    {"brightness and contrast", CDisplayPropsDlg::PropsTemplate},
    {"attitudes", CAttitudeSeriesDlg::WindowTemplate},
    {"custom scale", CCustomValueDlg::WindowTemplate},
    {"depth", CDepthSeriesDlg::WindowTemplate},
    {"heading", CHeadingDlg::WindowTemplate},
    {"positions", CPositionDlg::WindowTemplate},
    {"data table", CDataTableDlg::WindowTemplate},
    {"alarms", CAlarmDlg::WindowTemplate},
    {"monitoring options", CMonitorOptionsDlg::DialogTemplateOf},
};

// The room a control leaves its caption, in the control's own pixels, and whether the caption
// may wrap onto further lines there.
struct Room {
    QRect text;
    bool wraps = false;
};

Room RoomFor(const ControlTemplate& control, QWidget* widget) {
    QStyle* style = widget->style();
    if (auto* box = qobject_cast<QGroupBox*>(widget)) {
        // The title sits on the frame between its corners.
        const int indent = style->pixelMetric(QStyle::PM_LayoutLeftMargin, nullptr, box);
        return {QRect(indent, 0, box->width() - 2 * indent, box->height()), false};
    }
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        if (qobject_cast<QCheckBox*>(button) != nullptr)
            return {style->subElementRect(QStyle::SE_CheckBoxContents, &option, button), false};
        if (qobject_cast<QRadioButton*>(button) != nullptr)
            return {style->subElementRect(QStyle::SE_RadioButtonContents, &option, button), false};
        // Push buttons: inside their raised edge.
        const int edge = style->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, button);
        return {button->rect().adjusted(edge, edge, -edge, -edge), false};
    }
    auto* label = qobject_cast<QLabel*>(widget);
    const bool wraps = label != nullptr && label->wordWrap();
    return {label != nullptr ? label->contentsRect() : widget->rect(), wraps};
}

bool HasCaption(const ControlTemplate& control) {
    if (control.caption.isEmpty() || (control.style & WS_VISIBLE) == 0)
        return false;
    if (control.kind == ControlKind::Button)
        return true;
    if (control.kind != ControlKind::Static)
        return false;
    const DWORD type = control.StaticType();
    return type == SS_LEFT || type == SS_CENTER || type == SS_RIGHT;
}

TEST(TemplateTexts, EveryCaptionFitsItsControlAtTheTemplateSize) {
    for (const Named& named : kTemplates) {
        const DialogTemplate dialog = named.make();
        QWidget parent;
        parent.resize(MapDialogSize(dialog.size));
        const std::vector<QWidget*> built = CDialogBuilder().Build(dialog, &parent);
        ASSERT_EQ(built.size(), dialog.controls.size()) << named.name;
        for (std::size_t i = 0; i < built.size(); ++i) {
            const ControlTemplate& control = dialog.controls[i];
            if (!HasCaption(control))
                continue;
            QWidget* widget = built[i];
            const QFontMetrics metrics(widget->font());
            const Room room = RoomFor(control, widget);
            const QString shown = QString(control.caption)
                                      .replace(QStringLiteral("&&"), QStringLiteral("\x01"))
                                      .remove(QLatin1Char('&'))
                                      .replace(QStringLiteral("\x01"), QStringLiteral("&"));
            const QString where = QStringLiteral("%1: \"%2\" (%3 px wide, %4 high)")
                                      .arg(QLatin1String(named.name), control.caption)
                                      .arg(room.text.width())
                                      .arg(room.text.height());
            if (room.wraps) {
                const QRect needed =
                    metrics.boundingRect(QRect(0, 0, room.text.width(), 10000), Qt::TextWordWrap, shown);
                EXPECT_LE(needed.height(), room.text.height()) << where.toStdString();
                for (const QString& word : shown.split(QLatin1Char(' '), Qt::SkipEmptyParts))
                    EXPECT_LE(metrics.horizontalAdvance(word), room.text.width()) << where.toStdString();
            } else {
                EXPECT_LE(metrics.horizontalAdvance(shown), room.text.width()) << where.toStdString();
                EXPECT_LE(metrics.height(), widget->height()) << where.toStdString();
            }
        }
    }
}

} // namespace
