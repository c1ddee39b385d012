#include "nav/DepthSeriesDlg.h"

#include "nav/NavControlIds.h"
#include "nav/NavFields.h"
#include "platform/OperatorDialogs.h"
#include "resources/ResourceIds.h"
#include "settings/ConfigFile.h"

#include <QPainter>

namespace {

// The picture follows the window's size once the operator stops dragging the border.
constexpr unsigned kResizeTimer = 1;
constexpr unsigned kResizeSettleMs = 120;

} // namespace

DialogTemplate CDepthSeriesDlg::WindowTemplate() {
    return DialogTemplate{
        .id = IDD_DEPTH_SERIES,
        .caption = QStringLiteral("Depth Timeseries"),
        .size = {267, 199},
        .style = WS_POPUP | WS_CAPTION | WS_THICKFRAME,
        .controls = {dlg::DefPushButton(QStringLiteral("OK"), IDC_NAV_HIDDEN, {0, 0, 10, 10})
                         .Without(WS_VISIBLE)
                         .With(WS_DISABLED)}};
}

MenuTemplate CDepthSeriesDlg::WindowMenu() {
    return MenuTemplate{0,
                        {menu::Item(QStringLiteral("View"), ID_DEPTH_VIEW),
                         menu::Popup(QStringLiteral("Color Settings"),
                                     {menu::Item(QStringLiteral("Background"), ID_DEPTH_BACKGROUND),
                                      menu::Item(QStringLiteral("History Line"), ID_DEPTH_HISTORY_LINE),
                                      menu::Item(QStringLiteral("Depth Axis"), ID_DEPTH_AXIS),
                                      menu::Item(QStringLiteral("Text"), ID_DEPTH_TEXT),
                                      menu::Item(QStringLiteral("Cross Lines"), ID_DEPTH_CROSS_LINES),
                                      menu::Item(QStringLiteral("Vessel"), ID_DEPTH_VESSEL)})}};
}

CDepthSeriesDlg::CDepthSeriesDlg(CConfigFile& settings, QWidget* parent)
    : CDialog(WindowTemplate(), parent), settings_(settings) {
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CDepthSeriesDlg::UpdateNav(const std::uint8_t* navBlock) {
    received_.Record(navBlock);
    graph_.AddSample(navfields::Read<double>(navBlock, navfields::kDepth),
                     navfields::Read<double>(navBlock, navfields::kAltitude));
}

void CDepthSeriesDlg::OnInitDialog() {
    SetMenu(WindowMenu());
    SetDragByClientArea(true);
    const QRect client = GetClientRect();
    graph_.Create(this, client.left(), client.top(), client.right() + 1, client.bottom() + 1);
    LoadSettings();
}

void CDepthSeriesDlg::LoadSettings() {
    // Only a file that cannot be opened leaves the graph its own colours; a damaged one loads as
    // the record it reads as, and the window applies and later saves what that holds.
    if (!settings_.OpenFile(1))
        return;
    settings_.ReadRecord();
    settings_.CloseFile();
    const VedAruConfig& r = settings_.Record();
    for (int c = 0; c < kColourCount; ++c)
        colours_[c] = r.depthColours[c];
    for (Colour c : {DepthAxis, CrossLines, Text, HistoryLine, Background, Vessel})
        Apply(c);
}

void CDepthSeriesDlg::SaveSettings() {
    VedAruConfig& r = settings_.Record();
    for (int c = 0; c < kColourCount; ++c)
        r.depthColours[c] = colours_[c];
    settings_.Save();
}

void CDepthSeriesDlg::Apply(Colour c) {
    const COLORREF v = colours_[c];
    switch (c) {
    case Background:
        graph_.SetBackgroundColour(v);
        break;
    case Vessel:
        graph_.SetVesselColour(v);
        break;
    case DepthAxis:
        graph_.SetDepthAxisColour(v);
        break;
    case Text:
        graph_.SetTextColour(v);
        break;
    case CrossLines:
        graph_.SetCrossLinesColour(v);
        break;
    case HistoryLine:
        graph_.SetHistoryLineColour(v);
        break;
    default:
        break;
    }
}

void CDepthSeriesDlg::OnCommand(int id) {
    Colour c = kColourCount;
    switch (id) {
    case ID_DEPTH_BACKGROUND:
        c = Background;
        break;
    case ID_DEPTH_HISTORY_LINE:
        c = HistoryLine;
        break;
    case ID_DEPTH_AXIS:
        c = DepthAxis;
        break;
    case ID_DEPTH_TEXT:
        c = Text;
        break;
    case ID_DEPTH_CROSS_LINES:
        c = CrossLines;
        break;
    case ID_DEPTH_VESSEL:
        c = Vessel;
        break;
    case ID_DEPTH_VIEW:
        return; // a plain item that does nothing
    default:
        CDialog::OnCommand(id);
        return;
    }
    const std::optional<std::uint32_t> picked = platform::OperatorDialogs().PickColour(this, colours_[c]);
    if (!picked)
        return;
    colours_[c] = *picked;
    Apply(c);
}

void CDepthSeriesDlg::OnDestroy() {
    KillTimer(kResizeTimer);
    SaveSettings();
    graph_.ReleaseResources();
}

void CDepthSeriesDlg::paintEvent(QPaintEvent*) {
    if (graph_.IsStale())
        graph_.Redraw();
    QPainter painter(this);
    painter.drawImage(graph_.Placement().topLeft(), graph_.Picture());
    // What the picture does not cover yet while the border is being dragged.
    const QRegion rest =
        QRegion(rect()) - QRegion(QRect(graph_.Placement().topLeft(), graph_.Picture().size()));
    for (const QRect& r : rest)
        painter.fillRect(r, ToQColor(graph_.BackgroundColour()));
}

void CDepthSeriesDlg::resizeEvent(QResizeEvent* event) {
    CDialog::resizeEvent(event);
    if (IsCreated())
        SetTimer(kResizeTimer, kResizeSettleMs);
}

void CDepthSeriesDlg::OnTimer(unsigned id) {
    if (id != kResizeTimer)
        return;
    KillTimer(kResizeTimer);
    const QRect client = GetClientRect();
    graph_.Resize(client.left(), client.top(), client.right() + 1, client.bottom() + 1);
}
