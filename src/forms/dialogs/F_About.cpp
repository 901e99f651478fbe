/*
 * Shows the About dialog: a read-only, one-column grid with fact names in the gutter and values in
 * the cells, above a panel holding a clickable logo and a Close button. FillRows rebuilds the grid
 * from CurrentAboutFacts each time the dialog is shown or activated. FitToWorkArea then sizes the
 * fixed window from the caption, grid and panel and stretches the value column to the new width.
 * Clicking the logo or the website row's value cell opens the maker's website, and Close ends the
 * dialog with mrClose.
 */
#include "forms/dialogs/F_About.h"

#include "controls/ovGrid.h"
#include "forms/SlotGuard.h"
#include "platform/ColorValue.h"
#include "platform/Format.h"
#include "platform_ui/Jpeg.h"
#include "services/MainWindow.h"
#include "services/ProgramTexts.h"
#include "services/ShellUtils.h"
#include "services/StdDlg.h"
#include "services/StrUtils.h"
#include "services/TextIds.h"
#include "services/ovAD.h"
#include "services/ovUIL.h"
#include "services_ui/Splash.h"
#include "services_ui/TextMetrics.h"
#include "services_ui/WindowFrame.h"
#include "services_ui/WorkArea.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

TUF_About* UF_About = nullptr;

namespace {

const QString kMaker = QStringLiteral("Tarrow Studio");
// Grid row whose value cell opens the website. CellClick checks only this number, not the row's
// IsLink flag, so it must follow the row order AboutRows returns.
constexpr int kWebsiteRow = 6;

QPixmap logo() {
    // Without an AD object the logo is looked up in the default program folder rather than the
    // executable's path.
    const QString folder = AD != nullptr ? AD->getExePath() : TovAD::DefaultProgramFolder();
    return QPixmap::fromImage(platform::LoadJpeg(folder + QStringLiteral("Pictures/Logo.jpg")));
}

// The logo reports its clicks.
class TClickableLabel : public QLabel {
public:
    TClickableLabel(QWidget* parent, std::function<void()> onClick)
        : QLabel(parent), OnClick(std::move(onClick)) {}

protected:
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton) {
            GuardSlot([&] { OnClick(); });
        }
        QLabel::mouseReleaseEvent(e);
    }

private:
    std::function<void()> OnClick;
};

} // namespace

// Img_QW and BBtn_Close are created with Pnl_About_BBtn as their parent. Members are initialised
// in declaration order, so the header must declare the panel before both of them.
TUF_About::TUF_About(QWidget* parent)
    : QDialog(parent), SG_About(new TovGrid(this)), Pnl_About_BBtn(new QWidget(this)),
      Img_QW(new TClickableLabel(Pnl_About_BBtn, [this] { LogoClick(); })),
      BBtn_Close(new QPushButton(Pnl_About_BBtn)) {
    SplashStatus(20);
    // A single fixed border with only the system menu.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::MSWindowsFixedSizeDialogHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint | Qt::WindowTitleHint);
    QFont font = this->font();
    ApplyIconTitleFont(font);
    setFont(font);
    setWindowTitle(Framed(platform::Format(UIT(txt::About_194), {kProgramName})));

    SG_About->setColCount(1);
    SG_About->setShowHeader(false);
    SG_About->setGutterKind(gkString);
    SG_About->setGutterWidth(120);
    SG_About->setGridReadOnly(true);
    SG_About->setShowSelection(false);
    SG_About->setScrollBarKind(ssNone);
    SG_About->setShowPopUp(true);
    SG_About->setGridURL(false);
    SG_About->setGridFontColor(clWindowText);
    SG_About->setGridFontUnderline(false);
    SG_About->setDefaultRowHeight(DlgTextHeight + 8);
    connect(SG_About, &TovGrid::OnCellClick, this,
            [this](int col, int row) { GuardSlot([&] { CellClick(col, row); }); });

    Img_QW->setPixmap(logo());
    Img_QW->setCursor(Qt::PointingHandCursor);
    Img_QW->setToolTip(platform::Format(UIT(txt::OpenWebsite), {kMaker}));
    BBtn_Close->setText(Framed(UIT(txt::Close_208)));
    BBtn_Close->setToolTip(UIT(txt::CloseAboutForm) + QStringLiteral("\r\n") +
                           UIT(txt::ShortcutsEscAltC));
    // The width scales 80 pixels at a 6-pixel average character: an average of 6 gives 80, and an
    // average of 9 gives 120.
    BBtn_Close->setFixedSize(80 * DlgAvgCharWidth / 6, DlgTextHeight + DlgBBtnMargin);
    connect(BBtn_Close, &QPushButton::clicked, this, [this] { GuardSlot([&] { done(mrClose); }); });

    // Rows are filled and layouts built before fitting, because FitToWorkArea measures the grid
    // and the panel height that LayOut fixes.
    FillRows(CurrentAboutFacts());
    LayOut();
    // Placed before its first showing, so that the toolkit leaves its position alone.
    FitToWorkArea();
    KeepFromMinimising(this);
}

TUF_About::~TUF_About() {
    if (UF_About == this) {
        UF_About = nullptr;
    }
}

// Grid rows run from 1 while Rows is 0-based, so grid row r shows Rows[r - 1]. Only link rows get
// the cell-level URL, blue colour and underline; all other rows keep the grid defaults set in the
// constructor.
void TUF_About::FillRows(const TAboutFacts& facts) {
    Rows = AboutRows(facts);
    SG_About->setRowCount(static_cast<int>(Rows.size()));
    for (int row = 1; row <= static_cast<int>(Rows.size()); ++row) {
        const TAboutRow& entry = Rows[static_cast<size_t>(row - 1)];
        SG_About->setGutterCellText(row, Framed(UIT(entry.NameTextId)));
        SG_About->setCells(1, row, Framed(entry.Value));
        if (entry.IsLink) {
            SG_About->setCellURL(1, row, true);
            SG_About->setCellFontColor(1, row, clBlue);
            SG_About->setCellFontUnderline(1, row, true);
        }
    }
    SG_About->AutoSizeGutter(false);
    SG_About->AutoSizeCols(false);
}

QString TUF_About::cellText(int col, int row) const {
    return col == 0 ? SG_About->getGutterCellText(row) : SG_About->getCells(col, row);
}

void TUF_About::OpenWebsite() {
    RunDocument(MakerWebsite(), QString(), QString(), SW_SHOWDEFAULT, UIT(txt::Website));
}

void TUF_About::CellClick(int col, int row) {
    if (col == 1 && row == kWebsiteRow) {
        OpenWebsite();
    }
}

void TUF_About::LogoClick() {
    OpenWebsite();
    if (SG_About->isEnabled()) {
        SG_About->setFocus();
    }
}

void TUF_About::LayOut() {
    // The panel is as tall as the larger of logo height plus 4 and button height plus 12. For
    // example, a 40-pixel logo and a 30-pixel button give max(44, 42) = 44. Qt takes only one
    // layout per widget, so this must run only once.
    const int closeHeight = BBtn_Close->height();
    const int panelHeight = std::max(Img_QW->pixmap().height() + 4, closeHeight + 12);
    Pnl_About_BBtn->setFixedHeight(panelHeight);
    auto* buttons = new QHBoxLayout(Pnl_About_BBtn);
    buttons->setContentsMargins(0, 0, 8, 0);
    buttons->addWidget(Img_QW, 0, Qt::AlignVCenter);
    buttons->addStretch(1);
    buttons->addWidget(BBtn_Close, 0, Qt::AlignVCenter);
    auto* whole = new QVBoxLayout(this);
    whole->setContentsMargins(0, 0, 0, 0);
    whole->setSpacing(0);
    whole->addWidget(SG_About);
    whole->addWidget(Pnl_About_BBtn);
}

// Activation and showing both refill and refit, so the facts shown are always current. Hide sets
// ShownBefore, so later fits are not treated as the first showing.
bool TUF_About::event(QEvent* e) {
    if (e->type() == QEvent::Hide) {
        ShownBefore = true;
    }
    if (e->type() == QEvent::WindowActivate || e->type() == QEvent::Show) {
        GuardSlot([&] {
            if (e->type() == QEvent::WindowActivate) {
                RestoreMainFromMinimised();
            }
            FillRows(CurrentAboutFacts());
            FitToWorkArea();
            if (e->type() == QEvent::Show && !e->spontaneous()) {
                // Fitted with a frame not yet its own (its first showing): fitted again with the
                // real one.
                WhenFramed(this, [this] { GuardSlot([&] { FitToWorkArea(); }); });
            }
            if (SG_About->isEnabled()) {
                SG_About->setFocus();
            }
        });
    }
    return QDialog::event(e);
}

// The width is the largest of the caption, the grid, and the logo plus Close plus 24 pixels of
// margin. After sizing, the value column takes the rest: a 400-pixel window with a 120-pixel
// gutter gives 276.
void TUF_About::FitToWorkArea() {
    const int contentWidth =
        std::max({CaptionTextWidth(windowTitle(), false, true), SG_About->CalcGridWidth(),
                  Img_QW->pixmap().width() + BBtn_Close->width() + 24});
    const int contentHeight = SG_About->CalcGridHeight() + Pnl_About_BBtn->height();
    FitFixedWindowToWorkArea(this, QSize(contentWidth, contentHeight), !ShownBefore);
    SG_About->setColWidths(1, std::max(0, width() - SG_About->getGutterWidth() - 4));
}

void TUF_About::CentreOnWorkArea() {
    FitToWorkArea();
    CentreWindowOnWorkArea(this);
}
