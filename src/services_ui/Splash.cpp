/*
 * Shows a frameless white splash window with a banner picture, the version, a status line, two
 * legal lines and a logo in its lower right corner, and starts a precise single-shot timer of
 * kDisplayMs as soon as it is built. The constructor sizes each label to its text, stacks the
 * labels with PlaceControls and computes a minimum size from them. showEvent then shrinks that
 * size to the work area where needed, centres the window and places the logo again. SplashStatus
 * changes the status line through the global UF_Splash and does nothing while it is null.
 */
#include "Splash.h"

#include "TextMetrics.h"
#include "WorkArea.h"
#include "platform/Format.h"
#include "platform_ui/Jpeg.h"
#include "services/StrUtils.h"
#include "services/TextIds.h"
#include "services/ovAD.h"
#include "services/ovUIL.h"

#include <QPainter>

// Set and deleted by TStartupSequence; null whenever no splash exists, which SplashStatus checks.
TUF_Splash* UF_Splash = nullptr;

namespace {

// Only the first size: FitToWorkArea replaces it with the measured minimum once the window is
// shown.
constexpr int kClientWidth = 370;
constexpr int kClientHeight = 230;

// A picture of the program's data folder, decoded with libjpeg; empty when it is missing.
QPixmap picture(const QString& name) {
    // Falls back to the default program folder while AD is null, so the pictures load even before
    // AD exists.
    const QString folder = AD != nullptr ? AD->getExePath() : TovAD::DefaultProgramFolder();
    return QPixmap::fromImage(platform::LoadJpeg(folder + QStringLiteral("Pictures/") + name));
}

} // namespace

TUF_Splash::TUF_Splash() : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint) {
    TmrSplash.setSingleShot(true);
    // A coarse timer may fire up to 5% early; the splash must stay its full time.
    TmrSplash.setTimerType(Qt::PreciseTimer);
    TmrSplash.setInterval(kDisplayMs);
    // Started in the constructor, so the display time counts from creation, not from showing.
    TmrSplash.start(); // its time-out stops it: the timer disables itself when it fires

    // Kept alive on close: TStartupSequence::FreeSplash deletes it itself.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setCursor(Qt::WaitCursor);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    pal.setColor(QPalette::WindowText, Qt::black);
    setPalette(pal);
    resize(kClientWidth, kClientHeight);

    Img_App = new QLabel(this);
    Img_App->setPixmap(picture(QStringLiteral("Banner.jpg")));
    Img_App->setGeometry(8, 8, 254, 45);
    Lbl_Ver = new QLabel(this);
    Lbl_Status = new QLabel(this);
    Lbl_Legal_1 = new QLabel(this);
    Lbl_Legal_2 = new QLabel(this);
    Img_QW = new QLabel(this);
    Img_QW->setPixmap(picture(QStringLiteral("Logo.jpg")));
    Img_QW->resize(145, 37);

    const QString version = AD != nullptr ? AD->getVersion() : QString();
    Lbl_Ver->setText(Framed(platform::Format(UIT(txt::Version), {version})));
    Lbl_Status->setText(QStringLiteral(" ... "));
    Lbl_Legal_1->setText(
        Framed(platform::Format(UIT(txt::CopyrightCTarrowStudio), {LegalYears()})));
    Lbl_Legal_2->setText(Framed(UIT(txt::AllRightsReserved)));

    QFont f = font();
    ApplyIconTitleFont(f);
    setFont(f);
    for (QLabel* label : {Lbl_Ver, Lbl_Status, Lbl_Legal_1, Lbl_Legal_2}) {
        label->setFont(f);
        // Each label starts at x 8 and is sized to its text; PlaceControls sets the y positions
        // afterwards.
        label->move(8, 0);
        SizeLabel(label);
    }
    Lbl_Ver->move(8, 56);
    PlaceControls();
    CalcMinSize();
}

void TUF_Splash::SizeLabel(QLabel* label) {
    const TextMeasurer& m = textMeasurer();
    // The height is measured on "gH", so each label is one full line high whatever its text.
    label->resize(m.textWidth(label->font(), label->text()),
                  m.textHeight(label->font(), QStringLiteral("gH")));
}

void TUF_Splash::setStatus(int uiTextId) {
    Lbl_Status->setText(Framed(UIT(uiTextId)));
    SizeLabel(Lbl_Status);
    // Repainted at once, because the startup steps may block the event loop right after this.
    repaint();
}

void TUF_Splash::PlaceLogo() {
    // Keeps the logo 8 pixels from the bottom and right edges; needs calling again after each
    // resize.
    Img_QW->move(width() - Img_QW->width() - 8, height() - Img_QW->height() - 8);
}

void TUF_Splash::PlaceControls() {
    Lbl_Status->move(8, Lbl_Ver->y() + Lbl_Ver->height() + 12);
    Lbl_Legal_1->move(8, Lbl_Status->y() + Lbl_Status->height() + 18);
    Lbl_Legal_2->move(8, Lbl_Legal_1->y() + Lbl_Legal_1->height() + 3);
    PlaceLogo();
}

void TUF_Splash::CalcMinSize() {
    // Sums the margins and heights in stacking order; with a 45-pixel banner and 16-pixel labels:
    // 8+45+4+16+12+16+18+16+3+16+8 = 162, giving a starting width of 162*1.6 = 259.
    MinHeight =
        std::max(0, 8 + Img_App->height() + 4 + Lbl_Ver->height() + 12 + Lbl_Status->height() + 18 +
                        Lbl_Legal_1->height() + 3 + Lbl_Legal_2->height() + 8);
    int w = static_cast<int>(MinHeight * 1.6);
    const TextMeasurer& m = textMeasurer();
    // Covers every text from id 7 to 35, which includes the first (7) and last (35) status set by
    // the startup sequence, so a later status never needs a wider window.
    for (int id = 7; id <= 35; ++id) {
        w = std::max(w, m.textWidth(font(), UIT(id)) + 16);
    }
    // A legal line shares its row with the logo, so both widths plus 24 pixels of margin must fit.
    w = std::max(w, Lbl_Legal_1->width() + Img_QW->width() + 24);
    w = std::max(w, Lbl_Legal_2->width() + Img_QW->width() + 24);
    MinWidth = w;
}

void TUF_Splash::FitToWorkArea() {
    PlaceControls();
    CalcMinSize();
    const QRect area = workArea().rect();
    // The clamped size is stored back into MinHeight and MinWidth, so the minimum never exceeds
    // the work area.
    const int h = std::min(area.height(), MinHeight);
    MinHeight = h;
    const int w = std::min(area.width(), MinWidth);
    MinWidth = w;
    setGeometry(CentredStart(area.left(), area.width(), w),
                CentredStart(area.top(), area.height(), h), w, h);
    PlaceLogo();
}

void TUF_Splash::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    FitToWorkArea();
    raise();
    activateWindow();
}

void TUF_Splash::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    QPainter p(this);
    p.setPen(QColor(0xa0, 0xa0, 0xa0));
    // Shrunk by one pixel because drawRect of the full rectangle would put the right and bottom
    // edges outside the widget.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void SplashStatus(int uiTextId) {
    if (UF_Splash != nullptr) {
        UF_Splash->setStatus(uiTextId);
    }
}
