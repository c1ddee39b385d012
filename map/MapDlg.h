#pragma once
// The Map window: the picture of CMapImage over the survey the console feeds it (navigation fixes
// and high-frequency side-scan lines with their facts), live and in playback, with a status line
// beneath. Drag to pan, the wheel zooms around the cursor; "follow the vehicle" (on at first) keeps
// the vehicle in the middle until the operator pans. The Map menu exports the mosaic as GeoTIFF and
// the track and swath as GeoJSON or KML into the export folder, loads a chart as background, sets
// the mosaic's cell size, and draws the survey area the covered share is taken of: press and drag
// for a rectangle, or click its corners and double-click the last for a polygon.
//
// The window keeps the survey while it is closed, so opening it shows everything since the start.

#include "map/FixFeed.h"
#include "map/MapImage.h"
#include "map/MapSurvey.h"
#include "platform/Dialog.h"

#include <QImage>

#include <memory>
#include <optional>
#include <string>
#include <vector>

class CExtraSettings;
class CMapBackground;

class CMapDlg : public CDialog {
    Q_OBJECT
public:
    static constexpr unsigned TIMER_REDRAW = 1;
    static constexpr unsigned kRedrawIntervalMs = 250;
    static constexpr int kStatusHeight = 20; // px

    // Menu commands.
    static constexpr int ID_MAP_EXPORT_GEOTIFF = 40101;
    static constexpr int ID_MAP_EXPORT_GEOJSON = 40102;
    static constexpr int ID_MAP_EXPORT_KML = 40103;
    static constexpr int ID_MAP_LOAD_BACKGROUND = 40104;
    static constexpr int ID_MAP_CLEAR_BACKGROUND = 40105;
    static constexpr int ID_MAP_FOLLOW = 40106;
    static constexpr int ID_MAP_DRAW_AREA = 40107;
    static constexpr int ID_MAP_CLEAR_AREA = 40108;
    static constexpr int ID_MAP_CELL_FIRST = 40110; // one a cell size of kCellSizes
    static constexpr double kCellSizes[] = {0.1, 0.25, 0.5, 1.0, 2.0};
    static constexpr int ID_MAP_CELL_LAST = ID_MAP_CELL_FIRST + static_cast<int>(std::size(kCellSizes)) - 1;

    // Its settings in the console's extra settings.
    static constexpr const char* kPlaceKey = "map.window";
    static constexpr const char* kScaleKey = "map.metresPerPixel";
    static constexpr const char* kFollowKey = "map.follow";
    static constexpr const char* kCellKey = "map.cellSize";
    static constexpr double kDefaultScale = 0.5; // m per pixel

    static DialogTemplate WindowTemplate();
    static const MenuTemplate& Menu();

    explicit CMapDlg(QWidget* parent = nullptr);
    ~CMapDlg() override;

    // --- Data ---
    void AddFix(const geo::NavFix& fix);
    void AddLine(const geo::LineFacts& line, const std::uint8_t* samples);
    void SetContacts(std::vector<MapContact> contacts);
    const std::vector<MapContact>& Contacts() const { return contacts_; }
    // The fixes the history gained since the last call go to the track.
    void PullFixes(const geo::NavHistory& history);
    // The history pulled from on every tick of the redraw timer, shown or not (nullptr: none).
    void SetNavSource(const geo::NavHistory* history) { navSource_ = history; }
    CMapSurvey& Survey() { return survey_; }

    // --- View and settings ---
    MapView& View() { return view_; }
    bool Following() const { return follow_; }
    void SetFollowing(bool on);
    void SetCellSize(double metres);
    // Where exports go; made when missing.
    void SetExportFolder(std::string folder) { exportFolder_ = std::move(folder); }
    const std::string& ExportFolder() const { return exportFolder_; }
    // The paths the last exports went to.
    const std::string& LastExport() const { return lastExport_; }
    bool LoadBackground(const std::string& path, std::string* why);
    const CMapBackground* Background() const { return background_.get(); }

    // The window's place (open or not), scale, following and cell size; RestoreSettings puts the
    // window at its place (on a screen) and says whether it was open.
    void StoreSettings(CExtraSettings& extras) const;
    bool RestoreSettings(const CExtraSettings& extras);

    QString StatusText() const;
    // The picture as last drawn (the status line not included); Redraw draws it now.
    const QImage& Picture() const { return picture_; }
    void Redraw();
    // The map's part of the window, above the status line.
    QRect MapArea() const;
    void OnCommand(int id) override;
    void OnTimer(unsigned id) override;

protected:
    void OnInitDialog() override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void Export(int id);
    void FollowVehicle();

    CMapSurvey survey_;
    CFixFeed fixes_;
    const geo::NavHistory* navSource_ = nullptr;
    CMapImage painter_;
    std::vector<MapContact> contacts_;
    std::unique_ptr<CMapBackground> background_;
    MapView view_{{}, kDefaultScale, 0, 0};
    bool follow_ = true;
    bool dirty_ = true;
    bool viewPlaced_ = false; // the view has been put on the survey once
    QImage picture_;
    std::string exportFolder_;
    std::string lastExport_;

    // Mouse: panning, or drawing the survey area.
    bool drawing_ = false;
    std::optional<QPoint> pressAt_;
    QPoint lastMouse_;
    bool dragged_ = false;
    std::vector<MapPoint> drawn_;
};
