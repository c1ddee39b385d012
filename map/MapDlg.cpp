#include "map/MapDlg.h"

#include "map/MapBackground.h"
#include "map/MapExport.h"
#include "map/MapIds.h"
#include "platform/OperatorDialogs.h"
#include "platform/ScreenPlacement.h"
#include "platform/Styles.h"
#include "settings/ExtraSettings.h"
#include "userdirs/UserDirs.h"

#include <QDateTime>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <cmath>
#include <filesystem>

namespace {
// A press that moves less than this is a click.
constexpr int kClickSlop = 4; // px
} // namespace

DialogTemplate CMapDlg::WindowTemplate() {
    return DialogTemplate{
        .id = IDD_MAP,
        .caption = QStringLiteral("Map"),
        .size = {400, 300},
        .style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME,
        .controls = {},
    };
}

const MenuTemplate& CMapDlg::Menu() {
    static const MenuTemplate menu = [] {
        std::vector<MenuItemTemplate> cells;
        for (int k = 0; k < static_cast<int>(std::size(kCellSizes)); ++k) {
            cells.push_back(menu::Item(QStringLiteral("%1 m").arg(kCellSizes[k]), ID_MAP_CELL_FIRST + k));
        }
        return MenuTemplate{
            IDR_MAP_MENU,
            {menu::Popup("Map", {
                                    menu::Item("Export Mosaic as GeoTIFF", ID_MAP_EXPORT_GEOTIFF),
                                    menu::Item("Export Track and Swath as GeoJSON", ID_MAP_EXPORT_GEOJSON),
                                    menu::Item("Export Track and Swath as KML", ID_MAP_EXPORT_KML),
                                    menu::Separator(),
                                    menu::Item("Load Background...", ID_MAP_LOAD_BACKGROUND),
                                    menu::Item("Clear Background", ID_MAP_CLEAR_BACKGROUND),
                                    menu::Separator(),
                                    menu::Popup("Mosaic Cell Size", cells),
                                    menu::Separator(),
                                    menu::Item("follow the vehicle", ID_MAP_FOLLOW, MF_CHECKED),
                                    menu::Item("Draw Survey Area", ID_MAP_DRAW_AREA),
                                    menu::Item("Clear Survey Area", ID_MAP_CLEAR_AREA),
                                })}};
    }();
    return menu;
}

CMapDlg::CMapDlg(QWidget* parent) : CDialog(WindowTemplate(), parent) {
    const std::string data = userdirs::DataHome();
    exportFolder_ =
        (data.empty() ? std::filesystem::temp_directory_path().string() : data) + "/VeskVedAru/map";
}

CMapDlg::~CMapDlg() = default;

void CMapDlg::OnInitDialog() {
    SetMenu(Menu());
    SetCellSize(survey_.CellSize());
    GetMenu()->CheckMenuItem(ID_MAP_FOLLOW, follow_);
    SetTimer(TIMER_REDRAW, kRedrawIntervalMs);
}

QRect CMapDlg::MapArea() const {
    QRect area = GetClientRect();
    area.setBottom(area.bottom() - kStatusHeight);
    return area;
}

void CMapDlg::AddFix(const geo::NavFix& fix) {
    survey_.AddFix(fix);
    dirty_ = true;
}

void CMapDlg::AddLine(const geo::LineFacts& line, const std::uint8_t* samples) {
    // The track up to the line first, so the vehicle is where the line was taken.
    if (navSource_ != nullptr) {
        PullFixes(*navSource_);
    }
    survey_.AddLine(line, samples);
    dirty_ = true;
}

void CMapDlg::SetContacts(std::vector<MapContact> contacts) {
    contacts_ = std::move(contacts);
    dirty_ = true;
}

void CMapDlg::SetFollowing(bool on) {
    follow_ = on;
    if (GetMenu()) {
        GetMenu()->CheckMenuItem(ID_MAP_FOLLOW, on);
    }
    dirty_ = true;
}

void CMapDlg::SetCellSize(double metres) {
    survey_.SetCellSize(metres);
    if (GetMenu()) {
        int id = 0;
        for (int k = 0; k < static_cast<int>(std::size(kCellSizes)); ++k) {
            if (std::fabs(kCellSizes[k] - survey_.CellSize()) < 1e-9) {
                id = ID_MAP_CELL_FIRST + k;
            }
        }
        // A size the menu does not offer (from the settings) leaves every size unchecked.
        for (int item = ID_MAP_CELL_FIRST; item <= ID_MAP_CELL_LAST; ++item) {
            GetMenu()->CheckMenuItem(item, item == id);
        }
    }
    dirty_ = true;
}

bool CMapDlg::LoadBackground(const std::string& path, std::string* why) {
    if (!survey_.Projection()) {
        *why = "the map has no position yet";
        return false;
    }
    auto background = CMapBackground::Load(path, *survey_.Projection(), why);
    if (!background) {
        return false;
    }
    background_ = std::move(background);
    dirty_ = true;
    return true;
}

QString CMapDlg::StatusText() const {
    QString text;
    if (!survey_.Projection()) {
        text = QStringLiteral("No position yet");
    } else {
        const bool area = survey_.SurveyArea().size() >= 3;
        text = QStringLiteral("Covered %1 % of %2")
                   .arg(survey_.CoveredShare() * 100.0, 0, 'f', 1)
                   .arg(area ? QStringLiteral("the survey area") : QStringLiteral("the track's extent"));
        text += QStringLiteral("   Cell %1 m   %2   %3 lines")
                    .arg(survey_.CellSize())
                    .arg(QString::fromStdString(survey_.Projection()->Name()))
                    .arg(survey_.LinesLaid());
    }
    text += QStringLiteral("   Positions left out: %1").arg(survey_.LeftOut());
    if (drawing_) {
        text += QStringLiteral("   Drawing the survey area");
    }
    return text;
}

void CMapDlg::FollowVehicle() {
    const CMapProjection* projection = survey_.Projection();
    const auto& vehicle = survey_.Vehicle();
    if (!projection || !vehicle) {
        return;
    }
    const MapPoint at = projection->Forward({vehicle->latitude, vehicle->longitude});
    if (std::isfinite(at.x) && std::isfinite(at.y)) {
        view_.centre = at;
    }
}

void CMapDlg::Redraw() {
    const QRect area = MapArea();
    view_.width = std::max(1, area.width());
    view_.height = std::max(1, area.height());
    if (survey_.Projection() && !viewPlaced_) {
        // The first position in the middle, the side scan's swath well in view.
        viewPlaced_ = true;
        FollowVehicle();
    }
    if (follow_) {
        FollowVehicle();
    }
    if (picture_.size() != QSize(view_.width, view_.height)) {
        picture_ = QImage(view_.width, view_.height, QImage::Format_RGB32);
    }
    if (drawing_ && !drawn_.empty()) {
        survey_.SetSurveyArea({}); // shown as it is drawn below
    }
    painter_.Render(picture_, view_, survey_, contacts_, background_.get());
    if (drawing_ && !drawn_.empty()) {
        QPainter p(&picture_);
        p.setPen(QPen(QColor::fromRgba(CMapImage::kArea), 2, Qt::DashLine));
        QPolygonF polygon;
        for (const MapPoint& m : drawn_) {
            double x = 0, y = 0;
            view_.ToScreen(m, x, y);
            polygon << QPointF(x, y);
        }
        polygon << QPointF(lastMouse_ - MapArea().topLeft());
        p.drawPolyline(polygon);
    }
    survey_.Mosaic().Grid().Trim();
    dirty_ = false;
    update();
}

void CMapDlg::OnTimer(unsigned id) {
    if (id == TIMER_REDRAW && navSource_ != nullptr) {
        PullFixes(*navSource_);
    }
    if (id == TIMER_REDRAW && dirty_ && isVisible()) {
        Redraw();
    }
}

void CMapDlg::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRect area = MapArea();
    p.drawImage(area.topLeft(), picture_);
    const QRect status(area.left(), area.bottom() + 1, area.width(), kStatusHeight);
    p.fillRect(status, palette().window());
    p.setPen(palette().windowText().color());
    p.drawText(status.adjusted(4, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft, StatusText());
}

void CMapDlg::resizeEvent(QResizeEvent* event) {
    CDialog::resizeEvent(event);
    dirty_ = true;
    if (isVisible()) {
        Redraw();
    }
}

void CMapDlg::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !MapArea().contains(event->position().toPoint())) {
        CDialog::mousePressEvent(event);
        return;
    }
    pressAt_ = event->position().toPoint();
    lastMouse_ = *pressAt_;
    dragged_ = false;
}

void CMapDlg::mouseMoveEvent(QMouseEvent* event) {
    if (!pressAt_) {
        CDialog::mouseMoveEvent(event);
        return;
    }
    const QPoint at = event->position().toPoint();
    if ((at - *pressAt_).manhattanLength() > kClickSlop) {
        dragged_ = true;
    }
    if (dragged_ && !drawing_) {
        view_.PanByPixels(at.x() - lastMouse_.x(), at.y() - lastMouse_.y());
        if (follow_) {
            SetFollowing(false);
        }
        Redraw();
    }
    lastMouse_ = at;
    if (drawing_) {
        dirty_ = true;
    }
}

void CMapDlg::mouseReleaseEvent(QMouseEvent* event) {
    if (!pressAt_ || event->button() != Qt::LeftButton) {
        CDialog::mouseReleaseEvent(event);
        return;
    }
    const QPoint origin = MapArea().topLeft();
    const QPoint at = event->position().toPoint() - origin;
    const QPoint from = *pressAt_ - origin;
    pressAt_.reset();
    if (!drawing_) {
        return;
    }
    if (dragged_ && drawn_.empty()) {
        // A rectangle from the press to the release.
        const MapPoint a = view_.ToMap(from.x(), from.y()), b = view_.ToMap(at.x(), at.y());
        survey_.SetSurveyArea({{std::min(a.x, b.x), std::min(a.y, b.y)},
                               {std::max(a.x, b.x), std::min(a.y, b.y)},
                               {std::max(a.x, b.x), std::max(a.y, b.y)},
                               {std::min(a.x, b.x), std::max(a.y, b.y)}});
        drawing_ = false;
    } else if (!dragged_) {
        drawn_.push_back(view_.ToMap(at.x(), at.y()));
    }
    dirty_ = true;
    Redraw();
}

void CMapDlg::mouseDoubleClickEvent(QMouseEvent* event) {
    if (!drawing_ || event->button() != Qt::LeftButton) {
        CDialog::mouseDoubleClickEvent(event);
        return;
    }
    // The double-click's first press added its corner already.
    if (drawn_.size() >= 3) {
        survey_.SetSurveyArea(drawn_);
        drawing_ = false;
    }
    drawn_.clear();
    dirty_ = true;
    if (!drawing_) {
        Redraw();
    }
}

void CMapDlg::wheelEvent(QWheelEvent* event) {
    const double steps = event->angleDelta().y() / 120.0;
    if (steps == 0) {
        return;
    }
    const QPointF at = event->position() - QPointF(MapArea().topLeft());
    // Following keeps the vehicle in the middle: zoom around it then.
    const QPointF around = follow_ ? QPointF(view_.width / 2.0, view_.height / 2.0) : at;
    view_.ZoomAround(around.x(), around.y(), std::pow(2.0, -steps / 2.0));
    Redraw();
}

void CMapDlg::Export(int id) {
    std::error_code error;
    std::filesystem::create_directories(exportFolder_, error);
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    std::string why;
    bool done = false;
    std::string path;
    if (id == ID_MAP_EXPORT_GEOTIFF) {
        path = exportFolder_ + "/mosaic-" + stamp.toStdString() + ".tif";
        done = survey_.Projection() &&
               WriteMosaicGeoTiff(survey_.Mosaic().Grid(), *survey_.Projection(), path, &why);
        if (!survey_.Projection()) {
            why = "the map has no position yet";
        }
    } else {
        const bool kml = id == ID_MAP_EXPORT_KML;
        path = exportFolder_ + "/survey-" + stamp.toStdString() + (kml ? ".kml" : ".geojson");
        done = WriteTrackAndSwath(survey_, kml ? VectorFormat::Kml : VectorFormat::GeoJson, path, &why);
    }
    if (done) {
        lastExport_ = path;
        platform::OperatorDialogs().MessageBox(
            this, QStringLiteral("Written to %1").arg(QString::fromStdString(path)), QStringLiteral("Map"),
            MB_OK | MB_ICONINFORMATION);
    } else {
        platform::OperatorDialogs().MessageBox(this, QString::fromStdString(why), QStringLiteral("Map"),
                                               MB_OK | MB_ICONWARNING);
    }
}

void CMapDlg::OnCommand(int id) {
    switch (id) {
    case ID_MAP_EXPORT_GEOTIFF:
    case ID_MAP_EXPORT_GEOJSON:
    case ID_MAP_EXPORT_KML:
        Export(id);
        return;
    case ID_MAP_LOAD_BACKGROUND: {
        const QStringList paths = platform::OperatorDialogs().OpenFile(
            this, QStringLiteral("Charts (*.tif;*.tiff;*.shp)|*.tif;*.tiff;*.shp|All files (*)|*||"),
            QStringLiteral("Load Background"), OFN_FILEMUSTEXIST);
        if (!paths.isEmpty()) {
            std::string why;
            if (!LoadBackground(paths.front().toStdString(), &why)) {
                platform::OperatorDialogs().MessageBox(this, QString::fromStdString(why),
                                                       QStringLiteral("Map"), MB_OK | MB_ICONWARNING);
            }
        }
        return;
    }
    case ID_MAP_CLEAR_BACKGROUND:
        background_.reset();
        dirty_ = true;
        return;
    case ID_MAP_FOLLOW:
        SetFollowing(!follow_);
        Redraw();
        return;
    case ID_MAP_DRAW_AREA:
        drawing_ = true;
        drawn_.clear();
        dirty_ = true;
        return;
    case ID_MAP_CLEAR_AREA:
        survey_.SetSurveyArea({});
        drawing_ = false;
        drawn_.clear();
        dirty_ = true;
        return;
    default:
        if (id >= ID_MAP_CELL_FIRST && id <= ID_MAP_CELL_LAST) {
            SetCellSize(kCellSizes[id - ID_MAP_CELL_FIRST]);
            return;
        }
        CDialog::OnCommand(id);
    }
}

void CMapDlg::StoreSettings(CExtraSettings& extras) const {
    const QRect r = GetWindowRect();
    extras.SetPlace(kPlaceKey, {r.left(), r.top(), r.width(), r.height(), isVisible()});
    extras.SetNumber(kScaleKey, view_.metresPerPixel);
    extras.SetFlag(kFollowKey, follow_);
    extras.SetNumber(kCellKey, survey_.CellSize());
}

bool CMapDlg::RestoreSettings(const CExtraSettings& extras) {
    view_.metresPerPixel = extras.Number(kScaleKey, kDefaultScale, MapView::kMinScale, MapView::kMaxScale);
    SetFollowing(extras.Flag(kFollowKey, true));
    SetCellSize(extras.Number(kCellKey, CSideScanMosaic::kDefaultCellSize, CSideScanMosaic::kMinCellSize,
                              CSideScanMosaic::kMaxCellSize));
    const auto place = extras.Place(kPlaceKey);
    if (!place) {
        return false;
    }
    MoveWindow(platform::PlacedOnAScreen({place->left, place->top}, {place->width, place->height}));
    return place->open;
}

void CMapDlg::PullFixes(const geo::NavHistory& history) {
    if (fixes_.Pull(history, [this](const geo::NavFix& fix) { survey_.AddFix(fix); }) > 0) {
        dirty_ = true;
    }
}
