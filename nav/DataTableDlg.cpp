#include "nav/DataTableDlg.h"

#include "controls/ColorLabel.h"
#include "nav/NavControlIds.h"
#include "nav/SunkenEdge.h"
#include "resources/ResourceIds.h"

namespace {

struct Cell {
    QRect name;
    QPoint value;
};
// In the order of CNavReadouts::Names().
const Cell kCells[CNavReadouts::kCount] = {
    {{15, 12, 13, 8}, {14, 20}},   {{86, 12, 30, 8}, {85, 20}},   {{15, 45, 17, 8}, {14, 53}},
    {{86, 45, 34, 8}, {85, 53}},   {{15, 78, 28, 8}, {14, 86}},   {{86, 78, 45, 8}, {85, 86}},
    {{15, 112, 20, 8}, {14, 120}}, {{86, 112, 24, 8}, {85, 120}}, {{15, 145, 22, 8}, {14, 153}},
    {{86, 145, 38, 8}, {85, 153}}, {{15, 178, 35, 8}, {14, 186}}, {{86, 178, 38, 8}, {85, 186}},
};

} // namespace

DialogTemplate CDataTableDlg::WindowTemplate() {
    DialogTemplate t{
        .id = IDD_DATA_TABLE, .caption = {}, .size = {153, 215}, .style = WS_POPUP, .controls = {}};
    for (int i = 0; i < CNavReadouts::kCount; ++i) {
        t.controls.push_back(dlg::LText(CNavReadouts::Names()[i], IDC_STATIC, kCells[i].name));
        t.controls.push_back(
            dlg::CText({}, IDC_TABLE_FIRST + i, QRect(kCells[i].value, QSize(56, 17)), SS_SUNKEN));
    }
    t.controls.push_back(dlg::DefPushButton(QStringLiteral("OK"), IDC_NAV_HIDDEN, {0, 0, 10, 10})
                             .Without(WS_VISIBLE)
                             .With(WS_DISABLED));
    return t;
}

CDataTableDlg::CDataTableDlg(QWidget* parent) : CDialog(WindowTemplate(), parent) {
    for (int i = 0; i < CNavReadouts::kCount; ++i)
        Builder().CreateAs<CColorLabel>(IDC_TABLE_FIRST + i);
}

CColorLabel* CDataTableDlg::Field(int i) const {
    return Item<CColorLabel>(IDC_TABLE_FIRST + i);
}

void CDataTableDlg::OnInitDialog() {
    for (int i = 0; i < CNavReadouts::kCount; ++i)
        if (CColorLabel* field = Field(i)) {
            field->SetTextColor(RGB(0, 245, 55));
            field->SetBkColor(RGB(0, 20, 0));
            field->setAlignment(Qt::AlignCenter);
            AddSunkenEdge(field);
        }
}

void CDataTableDlg::UpdateNav(const std::uint8_t* navBlock) {
    received_.Record(navBlock);
    const std::array<QString, CNavReadouts::kCount> texts = CNavReadouts::Texts(navBlock);
    for (int i = 0; i < CNavReadouts::kCount; ++i)
        if (CColorLabel* field = Field(i))
            field->SetWindowText(texts[i]);
}
