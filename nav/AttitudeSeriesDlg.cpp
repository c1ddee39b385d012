#include "nav/AttitudeSeriesDlg.h"

#include "nav/CustomValueDlg.h"
#include "nav/NavControlIds.h"
#include "nav/NavFields.h"
#include "nav/PaneSplitter.h"
#include "nav/PitchView.h"
#include "nav/RollView.h"
#include "platform/ComboBox.h"
#include "platform/OperatorDialogs.h"
#include "resources/ResourceIds.h"
#include "settings/ConfigFile.h"

#include <QPaintEvent>
#include <QPainter>
#include <algorithm>

namespace {

constexpr int kScales[] = {5, 15, 30, 45, 90, 180};

struct CheckBoxRow {
    const char* caption;
    QRect box;
    QRect lamp;
};
// Window order: roll, pitch, roll rate, pitch rate, east, north, depth rate.
const CheckBoxRow kRows[CAttitudeSeriesDlg::kSeriesCount] = {
    {"Roll", {23, 19, 28, 10}, {8, 20, 12, 7}},         {"Pitch", {23, 33, 32, 10}, {8, 34, 12, 7}},
    {"Roll Rate", {23, 48, 45, 10}, {8, 49, 12, 7}},    {"Pitch Rate", {23, 62, 49, 10}, {8, 63, 12, 7}},
    {"East. Rate", {23, 94, 49, 10}, {8, 95, 12, 7}},   {"North. Rate", {23, 108, 53, 10}, {8, 109, 12, 7}},
    {"Depth Rate", {23, 122, 53, 10}, {8, 123, 12, 7}},
};

// Where each series' shown flag lives in the settings record (its order differs from the window's).
constexpr int kShownField[CAttitudeSeriesDlg::kSeriesCount] = {0, 2, 1, 3, 4, 5, 6};

std::vector<MenuItemTemplate> ScaleItems(int first) {
    std::vector<MenuItemTemplate> items;
    for (int i = 0; i < 6; ++i)
        items.push_back(menu::Item(QStringLiteral("+/- %1").arg(kScales[i]), first + i));
    items.push_back(menu::Item(QStringLiteral("Other..."), first + 6));
    return items;
}

} // namespace

DialogTemplate CAttitudeSeriesDlg::WindowTemplate() {
    DialogTemplate t{.id = IDD_ATTITUDE_SERIES,
                     .caption = QStringLiteral("Attitude Timeseries"),
                     .size = {301, 202},
                     .style = WS_POPUP | WS_CAPTION | WS_THICKFRAME,
                     .controls = {}};
    t.controls.push_back(
        dlg::Static({}, IDC_ATT_CHART_FRAME, {82, 9, 216, 187}, SS_BLACKFRAME).Without(WS_VISIBLE));
    t.controls.push_back(dlg::GroupBox(QStringLiteral("Series 1"), IDC_STATIC, {4, 6, 73, 71}));
    t.controls.push_back(dlg::GroupBox(QStringLiteral("Series 2"), IDC_STATIC, {4, 80, 73, 58}));
    for (int s = 0; s < kSeriesCount; ++s) {
        t.controls.push_back(
            dlg::AutoCheckBox(QString::fromLatin1(kRows[s].caption), IDC_ATT_ROLL + s, kRows[s].box));
        t.controls.push_back(
            dlg::Static({}, IDC_ATT_LAMP_ROLL + s, kRows[s].lamp, SS_BLACKFRAME).Without(WS_VISIBLE));
    }
    t.controls.push_back(dlg::GroupBox(QStringLiteral("Update Rate"), IDC_STATIC, {4, 141, 73, 32}));
    t.controls.push_back(
        dlg::ComboBox(IDC_ATT_UPDATE_RATE, {11, 153, 58, 55}, CBS_DROPDOWNLIST, UpdateRateItems()));
    t.controls.push_back(dlg::DefPushButton(QStringLiteral("OK"), IDC_NAV_HIDDEN, {0, 0, 10, 10})
                             .Without(WS_VISIBLE)
                             .With(WS_DISABLED));
    return t;
}

QStringList CAttitudeSeriesDlg::UpdateRateItems() {
    return {QStringLiteral("1 record"),  QStringLiteral("2 records"), QStringLiteral("3 records"),
            QStringLiteral("5 records"), QStringLiteral("8 records"), QStringLiteral("13 records")};
}

MenuTemplate CAttitudeSeriesDlg::WindowMenu() {
    auto chartColours = [](const QString& name, int axes, int background, int text, int history,
                           std::vector<QString> series) {
        std::vector<MenuItemTemplate> historyItems;
        for (std::size_t i = 0; i < series.size(); ++i)
            historyItems.push_back(menu::Item(series[i], history + static_cast<int>(i)));
        return menu::Popup(name, {menu::Item(QStringLiteral("Axes"), axes),
                                  menu::Item(QStringLiteral("Background"), background),
                                  menu::Popup(QStringLiteral("History"), historyItems),
                                  menu::Item(QStringLiteral("Text"), text)});
    };
    return MenuTemplate{
        0,
        {menu::Popup(QStringLiteral("Color Settings"),
                     {chartColours(QStringLiteral("Time Series 1"), ID_ATT_AXES_1, ID_ATT_BACKGROUND_1,
                                   ID_ATT_TEXT_1, ID_ATT_HISTORY_1,
                                   {QStringLiteral("Roll"), QStringLiteral("Pitch"),
                                    QStringLiteral("RollRate"), QStringLiteral("Pitch Rate")}),
                      chartColours(QStringLiteral("Time Series 2"), ID_ATT_AXES_2, ID_ATT_BACKGROUND_2,
                                   ID_ATT_TEXT_2, ID_ATT_HISTORY_2,
                                   {QStringLiteral("Easting Rate"), QStringLiteral("Northing Rate"),
                                    QStringLiteral("Depth Rate")})}),
         menu::Popup(QStringLiteral("Scale"),
                     {menu::Popup(QStringLiteral("Time Series 1"), ScaleItems(ID_ATT_SCALE_1)),
                      menu::Popup(QStringLiteral("Time Series 2"), ScaleItems(ID_ATT_SCALE_2))})}};
}

CAttitudeSeriesDlg::CAttitudeSeriesDlg(CConfigFile& settings, CTimeSeriesGraph& chart1,
                                       CTimeSeriesGraph& chart2, QWidget* parent)
    : CDialog(WindowTemplate(), parent), settings_(settings), chart1_(chart1), chart2_(chart2) {
    prompt_ = [this]() -> std::optional<int> {
        CCustomValueDlg dialog(this);
        if (dialog.DoModal() == IDOK)
            return dialog.Value();
        return std::nullopt;
    };
}

void CAttitudeSeriesDlg::UpdateNav(const std::uint8_t* navBlock) {
    received_.Record(navBlock);
    using namespace navfields;
    chart1_.AddSample(Read<float>(navBlock, kRoll), 1);
    chart1_.AddSample(Read<float>(navBlock, kPitch), 2);
    chart1_.AddSample(Read<float>(navBlock, kRollRate), 3);
    chart1_.AddSample(Read<float>(navBlock, kPitchRate), 4);
    chart2_.AddSample(Read<float>(navBlock, kEastRate), 1);
    chart2_.AddSample(Read<float>(navBlock, kNorthRate), 2);
    chart2_.AddSample(Read<float>(navBlock, kDepthRate), 3);
    chart1_.RedrawIfDue();
    chart2_.RedrawIfDue();
}

void CAttitudeSeriesDlg::OnInitDialog() {
    SetMenu(WindowMenu());
    SetDragByClientArea(true);
    initialClient_ = GetClientRect().size();
    SetMinTrackSize(size());
    splitter_ = new CPaneSplitter(this);
    upper_ = new CRollView(chart1_, splitter_);
    lower_ = new CPitchView(chart2_, splitter_);
    splitter_->CreateView(0, upper_, 130);
    splitter_->CreateView(1, lower_, 50);
    chartRect_ = GetItemRect(IDC_ATT_CHART_FRAME);
    splitter_->setGeometry(chartRect_);
    // The upper pane starts 130 pixels high; the lower one takes the rest.
    splitter_->setSizes({130, std::max(50, chartRect_.height() - 130 - splitter_->handleWidth())});
    splitter_->show();
    LoadSettings();
    chart1_.RedrawIfDue();
    chart2_.RedrawIfDue();
}

void CAttitudeSeriesDlg::LoadSettings() {
    settings_.Load();
    const VedAruConfig& r = settings_.Record();
    for (int s = 0; s < 4; ++s)
        colours_[s] = r.attitudeColours1[s];
    for (int s = 0; s < 3; ++s)
        colours_[EastRate + s] = r.attitudeColours2[s];
    for (int s = 0; s < kSeriesCount; ++s)
        Chart(ChartOf(Series(s))).SetSeriesColour(colours_[s], SeriesNumber(Series(s)));
    background_ = {r.graph1Background, r.graph2Background};
    axes_ = {r.graph1Axes, r.graph2Axes};
    text_ = {r.graph1Text, r.graph2Text};
    for (int c = 0; c < 2; ++c) {
        Chart(c).SetBackgroundColour(background_[c]);
        Chart(c).SetAxesColour(axes_[c]);
        Chart(c).SetTextColour(text_[c]);
    }
    scale_ = {static_cast<int>(r.graph1Scale), static_cast<int>(r.graph2Scale)};
    chart1_.SetScale(scale_[0]);
    chart2_.SetScale(scale_[1]);
    for (int s = 0; s < kSeriesCount; ++s) {
        shown_[s] = r.attitudeSeriesShown[kShownField[s]] != 0;
        CheckDlgButton(IDC_ATT_ROLL + s, shown_[s]);
        Chart(ChartOf(Series(s))).shown[SeriesNumber(Series(s)) - 1] = shown_[s];
    }
    auto* rate = Item<CComboBox>(IDC_ATT_UPDATE_RATE);
    if (rate != nullptr) {
        rate->SetCurSel(static_cast<int>(r.attitudeUpdateRate));
        const int k = rate->GetCurSel();
        chart1_.SetRedrawInterval(static_cast<std::uint32_t>(k));
        chart2_.SetRedrawInterval(static_cast<std::uint32_t>(k));
    }
}

void CAttitudeSeriesDlg::SaveSettings() {
    VedAruConfig& r = settings_.Record();
    for (int s = 0; s < 4; ++s)
        r.attitudeColours1[s] = colours_[s];
    for (int s = 0; s < 3; ++s)
        r.attitudeColours2[s] = colours_[EastRate + s];
    r.graph1Background = background_[0];
    r.graph2Background = background_[1];
    r.graph1Axes = axes_[0];
    r.graph2Axes = axes_[1];
    r.graph1Text = text_[0];
    r.graph2Text = text_[1];
    r.graph1Scale = static_cast<std::uint32_t>(scale_[0]);
    r.graph2Scale = static_cast<std::uint32_t>(scale_[1]);
    for (int s = 0; s < kSeriesCount; ++s)
        r.attitudeSeriesShown[kShownField[s]] = IsDlgButtonChecked(IDC_ATT_ROLL + s) ? 1u : 0u;
    if (auto* rate = Item<CComboBox>(IDC_ATT_UPDATE_RATE))
        r.attitudeUpdateRate = static_cast<std::uint32_t>(rate->GetCurSel());
    settings_.Save();
}

void CAttitudeSeriesDlg::OnDestroy() {
    SaveSettings();
    chart1_.ReleaseResources();
    chart2_.ReleaseResources();
}

QRect CAttitudeSeriesDlg::LampRect(Series s) const {
    return GetItemRect(IDC_ATT_LAMP_ROLL + s);
}

void CAttitudeSeriesDlg::paintEvent(QPaintEvent* event) {
    CDialog::paintEvent(event);
    QPainter painter(this);
    for (int s = 0; s < kSeriesCount; ++s)
        painter.fillRect(LampRect(Series(s)), ToQColor(colours_[s]));
}

void CAttitudeSeriesDlg::resizeEvent(QResizeEvent* event) {
    CDialog::resizeEvent(event);
    if (splitter_ == nullptr || !splitter_->isVisibleTo(this))
        return;
    // The charts take all the growth: the margins right of and below them stay as they were.
    const QSize client = GetClientRect().size();
    splitter_->setGeometry(chartRect_.left(), chartRect_.top(),
                           std::max(1, chartRect_.width() + client.width() - initialClient_.width()),
                           std::max(1, chartRect_.height() + client.height() - initialClient_.height()));
}

void CAttitudeSeriesDlg::PickColour(COLORREF& field, const std::function<void(COLORREF)>& apply) {
    const std::optional<std::uint32_t> picked = platform::OperatorDialogs().PickColour(this, field);
    if (!picked)
        return;
    field = *picked;
    apply(field);
}

void CAttitudeSeriesDlg::ApplyScale(int chart, int scale) {
    scale_[chart] = scale;
    Chart(chart).SetScale(scale);
}

void CAttitudeSeriesDlg::OnCommand(int id) {
    if (id >= IDC_ATT_ROLL && id < IDC_ATT_ROLL + kSeriesCount) {
        const auto s = Series(id - IDC_ATT_ROLL);
        shown_[s] = !shown_[s];
        CTimeSeriesGraph& chart = Chart(ChartOf(s));
        chart.shown[SeriesNumber(s) - 1] = shown_[s];
        chart.RedrawIfDue();
        return;
    }
    for (int c = 0; c < 2; ++c) {
        const int axes = c == 0 ? ID_ATT_AXES_1 : ID_ATT_AXES_2;
        const int background = c == 0 ? ID_ATT_BACKGROUND_1 : ID_ATT_BACKGROUND_2;
        const int text = c == 0 ? ID_ATT_TEXT_1 : ID_ATT_TEXT_2;
        const int history = c == 0 ? ID_ATT_HISTORY_1 : ID_ATT_HISTORY_2;
        const int series = c == 0 ? 4 : 3;
        const int scales = c == 0 ? ID_ATT_SCALE_1 : ID_ATT_SCALE_2;
        CTimeSeriesGraph& chart = Chart(c);
        if (id == axes)
            return PickColour(axes_[c], [&chart](COLORREF v) { chart.SetAxesColour(v); });
        if (id == background)
            return PickColour(background_[c], [&chart](COLORREF v) { chart.SetBackgroundColour(v); });
        if (id == text)
            return PickColour(text_[c], [&chart](COLORREF v) { chart.SetTextColour(v); });
        if (id >= history && id < history + series) {
            const int number = id - history + 1;
            return PickColour(colours_[(c == 0 ? Roll : EastRate) + number - 1],
                              [this, &chart, number](COLORREF v) {
                                  chart.SetSeriesColour(v, number);
                                  update(); // the lamps
                              });
        }
        if (id >= scales && id < scales + 6)
            return ApplyScale(c, kScales[id - scales]);
        if (id == scales + 6) {
            if (const std::optional<int> value = prompt_())
                ApplyScale(c, *value);
            return;
        }
    }
    CDialog::OnCommand(id);
}

void CAttitudeSeriesDlg::OnNotify(int id, unsigned code) {
    if (id == IDC_ATT_UPDATE_RATE && code == CBN_SELCHANGE) {
        const int k = Item<CComboBox>(IDC_ATT_UPDATE_RATE)->GetCurSel();
        if (k >= 0) {
            chart1_.SetRedrawInterval(static_cast<std::uint32_t>(k));
            chart2_.SetRedrawInterval(static_cast<std::uint32_t>(k));
        }
    }
}
