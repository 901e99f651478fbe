/*
 * Shows a modal standard message dialog with a left panel holding one of four style icons, a
 * read-only text area with the wrapped message lines, an optional check-box strip and a bottom
 * strip of up to three buttons. Each button ends the dialog with its own stored result. A caller
 * picks one SetupStdDlgButtons variant, which fills the buttons, the message-ID label, the kind
 * icon and the title, then wraps MsgLines into the text area. Layout always runs PlaceControls,
 * CalcMinSize and then FitToWorkArea. The minimum size is clipped to the work area, with a
 * vertical scroll bar once the text is too tall, and the dialog is fixed to that size and centred.
 */
#include "F_StdDlg.h"

#include "Splash.h"
#include "TextMetrics.h"
#include "WindowFrame.h"
#include "WorkArea.h"
#include "platform/Format.h"
#include "services/IndexRange.h"
#include "services/MainWindow.h"
#include "services/ProgramTexts.h"
#include "services/StdDlgText.h"
#include "services/ovAD.h"
#include "services/ovUIL.h"

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>

// Global dialog pointer; the destructor clears it when it still points at the dialog being
// destroyed.
TUF_StdDlg* UF_StdDlg = nullptr;

namespace {

// Width of the left icon column; it is also subtracted from the wrap width and added to every
// line's width in CalcMinSize.
constexpr int kImagePanelWidth = 48;
// Width of the empty right column, treated the same way as the icon column in wrapping and sizing.
constexpr int kSpacerWidth = 8;
constexpr int kImageSize = 32;

// Builds a hidden 32×32 label with the style's standard icon at x = left, y = 8; SetupStdDlgKind
// later shows at most one of the four.
QLabel* kindImage(QWidget* parent, QStyle::StandardPixmap which, int left) {
    auto* label = new QLabel(parent);
    label->setPixmap(QApplication::style()->standardIcon(which).pixmap(kImageSize, kImageSize));
    label->setGeometry(left, 8, kImageSize, kImageSize);
    label->hide();
    return label;
}

// Sunken horizontal line; LayoutPanels gives it the full width and a height of 2 px at the top of
// its strip, so it separates the strip from the content above.
QFrame* rule(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

} // namespace

// CustomizeWindowHint with only WindowTitleHint asks for a title bar without Qt's default window
// buttons. ApplyFonts runs before ScaleControls so the label measurement uses the dialog font.
TUF_StdDlg::TUF_StdDlg(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    SplashStatus(32);
    setModal(true);
    KeepFromMinimising(this);

    Pnl_Image = new QWidget(this);
    Img_Critical = kindImage(Pnl_Image, QStyle::SP_MessageBoxCritical, 10);
    Img_Warning = kindImage(Pnl_Image, QStyle::SP_MessageBoxWarning, 8);
    Img_Info = kindImage(Pnl_Image, QStyle::SP_MessageBoxInformation, 8);
    Img_Question = kindImage(Pnl_Image, QStyle::SP_MessageBoxQuestion, 8);

    Memo_StdDlg = new QPlainTextEdit(this);
    Memo_StdDlg->setReadOnly(true);
    Memo_StdDlg->setFrameShape(QFrame::NoFrame);
    // Wrapping is done by WrapStdDlgLines rather than by the widget, so the line count that
    // CalcMinSize reads matches what is shown.
    Memo_StdDlg->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo_StdDlg->setFocusPolicy(Qt::NoFocus);
    Memo_StdDlg->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo_StdDlg->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo_StdDlg->document()->setDocumentMargin(0);
    QPalette pal = Memo_StdDlg->palette();
    // Paints the text area's base in the button colour so it blends into the dialog background.
    pal.setColor(QPalette::Base, pal.color(QPalette::Button));
    Memo_StdDlg->setPalette(pal);

    Pnl_Spacer = new QWidget(this);

    Pnl_StdDlg_CB = new QWidget(this);
    Bvl_StdDlg_CB = rule(Pnl_StdDlg_CB);
    CB_StdDlg = new QCheckBox(Pnl_StdDlg_CB);
    CB_StdDlg->move(8, 6);
    connect(CB_StdDlg, &QCheckBox::clicked, this, [this] { CB_StdDlgClick(); });
    Pnl_StdDlg_CB->hide();

    Pnl_StdDlg_BBtn = new QWidget(this);
    // showEvent gives focus to this strip, so no button holds focus when the dialog opens.
    Pnl_StdDlg_BBtn->setFocusPolicy(Qt::StrongFocus);
    Bvl_StdDlg_BBtn = rule(Pnl_StdDlg_BBtn);
    // Placeholder text; SetupButtons replaces it with the key padded by spaces. Disabling it draws
    // the text greyed.
    Lbl_MsgID = new QLabel(QStringLiteral(" MsgID "), Pnl_StdDlg_BBtn);
    Lbl_MsgID->move(8, 0);
    Lbl_MsgID->setEnabled(false);
    Lbl_MsgID->hide();
    BBtn_L = new QPushButton(Pnl_StdDlg_BBtn);
    BBtn_M = new QPushButton(Pnl_StdDlg_BBtn);
    BBtn_R = new QPushButton(Pnl_StdDlg_BBtn);
    // None of the buttons is default or autoDefault, so Enter is left to keyPressEvent, which
    // clicks only a focused button. The lambda captures the index, not the result, so it reads
    // ModalResults at click time and picks up later SetupBBtn calls.
    for (int which : {L, M, R}) {
        QPushButton* b = button(which);
        b->setAutoDefault(false);
        b->setDefault(false);
        connect(b, &QPushButton::clicked, this, [this, which] { done(ModalResults[which]); });
    }

    ApplyFonts();
    ScaleControls();
    PlaceControls();
    CalcMinSize();
    FitToWorkArea();
}

// Clears both global references if they still point here, so neither is left dangling.
TUF_StdDlg::~TUF_StdDlg() {
    if (StdDlg() == this) {
        setStdDlg(nullptr);
    }
    if (UF_StdDlg == this) {
        UF_StdDlg = nullptr;
    }
}

// Any index other than L or M yields the right button.
QPushButton* TUF_StdDlg::button(int which) const {
    return which == L ? BBtn_L : which == M ? BBtn_M : BBtn_R;
}

int TUF_StdDlg::TextWidth(const QString& text) const {
    return textMeasurer().textWidth(font(), text);
}

void TUF_StdDlg::ApplyFonts() {
    QFont f = font();
    ApplyIconTitleFont(f);
    setFont(f);
}

void TUF_StdDlg::ScaleControls() {
    const int cbHeight = MulDiv(13, DlgTextHeight, 13);
    CB_StdDlg->resize(CB_StdDlg->width(), cbHeight);
    // Both strips are 12 px taller than their control: the controls sit at y = 6, which leaves 6
    // px above and 6 px below.
    Pnl_StdDlg_CB->resize(Pnl_StdDlg_CB->width(), cbHeight + 12);
    for (int which : {L, M, R}) {
        button(which)->resize(MulDiv(80, DlgAvgCharWidth, 6), DlgTextHeight + DlgBBtnMargin);
    }
    Pnl_StdDlg_BBtn->resize(Pnl_StdDlg_BBtn->width(), BBtn_R->height() + 12);
    const TextMeasurer& m = textMeasurer();
    // The label height is measured on "gH" so it covers both ascenders and descenders.
    Lbl_MsgID->resize(m.textWidth(font(), Lbl_MsgID->text()),
                      m.textHeight(font(), QStringLiteral("gH")));
}

void TUF_StdDlg::SetupBBtn(int which, const QString& caption, int modalResult, int imageIndex,
                           const char* name) {
    QPushButton* b = button(which);
    b->setText(caption);
    ModalResults[which] = modalResult;
    // The icon is cleared first so a button reused from an earlier setup does not keep its old
    // glyph. A glyph is set only when Glyphs exists and CheckIndexRange returns false for the
    // range 0..size−1; with 5 glyphs that range is 0..4.
    b->setIcon(QIcon());
    if (Glyphs != nullptr && !CheckIndexRange(imageIndex, 0, static_cast<int>(Glyphs->size()) - 1,
                                              QString::fromLatin1(name))) {
        b->setIcon(Glyphs->at(imageIndex));
    }
}

void TUF_StdDlg::SetupBBtn_L(const QString& caption, int modalResult, int imageIndex) {
    SetupBBtn(L, caption, modalResult, imageIndex, "UF_StdDlg.SetupBBtn_L");
}
void TUF_StdDlg::SetupBBtn_M(const QString& caption, int modalResult, int imageIndex) {
    SetupBBtn(M, caption, modalResult, imageIndex, "UF_StdDlg.SetupBBtn_M");
}
void TUF_StdDlg::SetupBBtn_R(const QString& caption, int modalResult, int imageIndex) {
    SetupBBtn(R, caption, modalResult, imageIndex, "UF_StdDlg.SetupBBtn_R");
}

QString TUF_StdDlg::ButtonHint(int imageIndex, const QString& hint) const {
    return StdDlgButtonHint(imageIndex, hint);
}

void TUF_StdDlg::SetupButtons(int kind, const QString& key, const TStdDlgButton* r,
                              const TStdDlgButton* m, const TStdDlgButton* l) {
    // given lists the buttons left to right, so indexing it with L, M and R picks l, m and r. A
    // null entry hides that button, which removes it from the button row in CalcMinSize and from
    // the state passed to EscapeResult.
    const TStdDlgButton* given[3] = {l, m, r};
    for (int which : {L, M, R}) {
        const TStdDlgButton* b = given[which];
        if (b == nullptr) {
            button(which)->hide();
            continue;
        }
        if (which == L) {
            SetupBBtn_L(b->Caption, b->ModalResult, b->ImageIndex);
        } else if (which == M) {
            SetupBBtn_M(b->Caption, b->ModalResult, b->ImageIndex);
        } else {
            SetupBBtn_R(b->Caption, b->ModalResult, b->ImageIndex);
        }
        // Hints are normalised from CRLF to LF line breaks before they become tooltips.
        button(which)->setToolTip(ButtonHint(b->ImageIndex, b->Hint)
                                      .replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        button(which)->setVisible(b->Visible);
    }
    Pnl_StdDlg_BBtn->show();
    Lbl_MsgID->setText(QLatin1Char(' ') + key + QLatin1Char(' '));
    // The label is resized to the measured width of the new key, so the button row in CalcMinSize
    // makes room for it.
    Lbl_MsgID->resize(TextWidth(Lbl_MsgID->text()), Lbl_MsgID->height());
    // This runs last because it wraps the text and lays out, and so needs the strips in their
    // final visibility.
    SetupStdDlgKind(kind);
}

// With one button only r is given, so it sits in the right slot; the two-button variant fills the
// right and middle slots.
void TUF_StdDlg::SetupStdDlgButtons1(int kind, const QString& key, const TStdDlgButton& r) {
    Pnl_StdDlg_CB->hide();
    SetupButtons(kind, key, &r, nullptr, nullptr);
}

void TUF_StdDlg::SetupStdDlgButtons2(int kind, const QString& key, const TStdDlgButton& r,
                                     const TStdDlgButton& m) {
    Pnl_StdDlg_CB->hide();
    SetupButtons(kind, key, &r, &m, nullptr);
}

void TUF_StdDlg::SetupStdDlgButtons3(int kind, const QString& key, const TStdDlgButton& r,
                                     const TStdDlgButton& m, const TStdDlgButton& l) {
    Pnl_StdDlg_CB->hide();
    SetupButtons(kind, key, &r, &m, &l);
}

void TUF_StdDlg::SetupStdDlgButtons3CB(int kind, const QString& key, const TStdDlgButton& r,
                                       const TStdDlgButton& m, const TStdDlgButton& l,
                                       const QString& checkBoxCaption) {
    CB_StdDlg->setText(checkBoxCaption);
    // The flag is raised around the programmatic reset so CB_StdDlgClick does not move focus.
    SettingCheckBox = true;
    CB_StdDlg->setChecked(false);
    SettingCheckBox = false;
    const FrameMetrics fm = frameMetrics();
    // The 8 pixels are the gap Qt's check box keeps between its mark and its caption.
    CB_StdDlg->resize(fm.menuCheck + fm.edge + TextWidth(checkBoxCaption) + 8, CB_StdDlg->height());
    Pnl_StdDlg_CB->show();
    SetupButtons(kind, key, &r, &m, &l);
}

// Hides every icon first. A kind outside the four cases leaves no icon shown and the window title
// unchanged.
void TUF_StdDlg::SetupStdDlgKind(int kind) {
    Img_Critical->hide();
    Img_Warning->hide();
    Img_Info->hide();
    Img_Question->hide();
    QLabel* image = nullptr;
    int captionId = 0;
    switch (kind) {
    case sdkCritical:
        image = Img_Critical;
        captionId = 349;
        break;
    case sdkWarning:
        image = Img_Warning;
        captionId = 350;
        break;
    case sdkInformation:
        image = Img_Info;
        captionId = 351;
        break;
    case sdkQuestion:
        image = Img_Question;
        captionId = 352;
        break;
    default:
        break;
    }
    if (image != nullptr) {
        image->show();
        setWindowTitle(QLatin1Char(' ') + platform::Format(UIT(captionId), {kProgramName}) +
                       QLatin1Char(' '));
    }

    const QRect area = workArea().rect();
    const QMargins frame = FrameMarginsOf(this);
    // Example: a work area 1920 px wide, frame margins of 8 + 8 and "  " measuring 8 px give 1920
    // − 16 − 8 − 16 − 48 = 1832 px for wrapping.
    WrapWidth = area.width() - frame.left() - frame.right() - kSpacerWidth -
                2 * TextWidth(QStringLiteral("  ")) - kImagePanelWidth;
    const QStringList lines =
        WrapStdDlgLines(MsgLines, WrapWidth, [this](const QString& t) { return TextWidth(t); });
    // Lines are joined with '\n'; getMemoLines splits on the same character, so CalcMinSize counts
    // exactly the wrapped lines.
    Memo_StdDlg->setPlainText(lines.join(QLatin1Char('\n')));
    LayoutForShow();
}

QStringList TUF_StdDlg::getMemoLines() const {
    return Memo_StdDlg->toPlainText().split(QLatin1Char('\n'));
}

int TUF_StdDlg::ShowModal() {
    // result() holds the value passed to done() by a button click or by reject().
    exec();
    return result();
}

bool TUF_StdDlg::getChecked() const {
    return CB_StdDlg->isChecked();
}

void TUF_StdDlg::CB_StdDlgClick() {
    if (!SettingCheckBox) {
        // After a click focus returns to the button strip, so the check box does not keep it.
        Pnl_StdDlg_BBtn->setFocus();
    }
}

// Each button contributes whether it is hidden and its stored result; StdDlgEscapeResult chooses
// among them.
int TUF_StdDlg::EscapeResult() const {
    auto state = [this](int which) {
        return StdDlgButtonState{!button(which)->isHidden(), ModalResults[which]};
    };
    return StdDlgEscapeResult(state(L), state(M), state(R));
}

// Replaces QDialog's plain rejection, so Escape or closing the dialog yields one of the buttons'
// results.
void TUF_StdDlg::reject() {
    done(EscapeResult());
}

void TUF_StdDlg::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const Qt::KeyboardModifiers mods = event->modifiers();
    // Return or Enter with Shift or no modifier clicks the focused button, if that button is
    // visible and enabled. Every other key, and Enter with Ctrl, Alt or Meta, falls through to
    // QDialog.
    if (enter && !mods.testFlag(Qt::ControlModifier) && !mods.testFlag(Qt::AltModifier) &&
        !mods.testFlag(Qt::MetaModifier)) {
        for (int which : {L, M, R}) {
            QPushButton* b = button(which);
            if (b->hasFocus() && b->isVisible() && b->isEnabled()) {
                b->click();
                return;
            }
        }
    }
    QDialog::keyPressEvent(event);
}

// CalcMinSize reads the wrapped text and the strip sizes set before it, and FitToWorkArea needs
// the minimum size it computes; this order must be kept.
void TUF_StdDlg::LayoutForShow() {
    PlaceControls();
    CalcMinSize();
    FitToWorkArea();
}

void TUF_StdDlg::showEvent(QShowEvent* event) {
    RestoreMainFromMinimised();
    LayoutForShow();
    // Sized with a frame not yet its own (its first showing): sized again with the real one.
    if (!event->spontaneous()) {
        WhenFramed(this, [this] { LayoutForShow(); });
    }
    QDialog::showEvent(event);
    raise();
    activateWindow();
    // Focus goes to the strip rather than to a button, so a stray Enter at opening clicks nothing.
    if (!Pnl_StdDlg_BBtn->isHidden()) {
        Pnl_StdDlg_BBtn->setFocus();
    }
}

void TUF_StdDlg::PlaceControls() {
    // Centres the label vertically in the strip: a 40 px strip and a 16 px label give y = 12.
    Lbl_MsgID->move(8, (Pnl_StdDlg_BBtn->height() - Lbl_MsgID->height()) / 2);
    LayoutPanels();
}

// Stacks the visible strips from the bottom, the buttons lowest and the check box above them. The
// remaining height is shared by the icon column, the text area and the right column. Example:
// 400×300 with strips of 40 and 25 leaves bottom = 235 and a text area 344 px wide.
void TUF_StdDlg::LayoutPanels() {
    const int w = width();
    int bottom = height();
    if (!Pnl_StdDlg_BBtn->isHidden()) {
        bottom -= Pnl_StdDlg_BBtn->height();
        Pnl_StdDlg_BBtn->setGeometry(0, bottom, w, Pnl_StdDlg_BBtn->height());
        Bvl_StdDlg_BBtn->setGeometry(0, 0, w, 2);
    }
    if (!Pnl_StdDlg_CB->isHidden()) {
        bottom -= Pnl_StdDlg_CB->height();
        Pnl_StdDlg_CB->setGeometry(0, bottom, w, Pnl_StdDlg_CB->height());
        Bvl_StdDlg_CB->setGeometry(0, 0, w, 2);
    }
    bottom = std::max(0, bottom);
    Pnl_Image->setGeometry(0, 0, kImagePanelWidth, bottom);
    Memo_StdDlg->setGeometry(kImagePanelWidth, 0, std::max(0, w - kImagePanelWidth - kSpacerWidth),
                             bottom);
    Pnl_Spacer->setGeometry(std::max(0, w - kSpacerWidth), 0, kSpacerWidth, bottom);
    PlaceButtons();
}

void TUF_StdDlg::PlaceButtons() {
    // Places the buttons right to left with 8 px gaps, each one measured from the one to its
    // right, starting 8 px from the strip's right edge.
    const int top = 6;
    BBtn_R->move(Pnl_StdDlg_BBtn->width() - BBtn_R->width() - 8, top);
    BBtn_M->move(BBtn_R->x() - BBtn_M->width() - 8, top);
    BBtn_L->move(BBtn_M->x() - BBtn_L->width() - 8, top);
}

void TUF_StdDlg::CalcMinSize() {
    const FrameMetrics fm = frameMetrics();
    const QMargins frame = FrameMarginsOf(this);
    const TextMeasurer& m = textMeasurer();
    const QStringList lines = getMemoLines();
    // Height is one "gM" line more than the wrapped line count, and never less than the icon
    // height plus 14 (46 px). Example: 3 lines of 16 px give 64.
    int textHeight = std::max(0, m.textHeight(font(), QStringLiteral("gM")) *
                                     (static_cast<int>(lines.size()) + 1));
    textHeight = std::max(textHeight, Img_Question->height() + 14);
    MinHeight = frame.top() + frame.bottom() + textHeight;
    if (!Pnl_StdDlg_CB->isHidden()) {
        MinHeight += Pnl_StdDlg_CB->height();
    }
    if (!Pnl_StdDlg_BBtn->isHidden()) {
        MinHeight += Pnl_StdDlg_BBtn->height();
    }

    // Window managers draw their minimise and maximise buttons beside a dialogue's caption too.
    int w = CaptionTextWidth(windowTitle(), true, true);
    for (const QString& line : lines) {
        // MemoScrolls comes from the previous FitToWorkArea, so once the text scrolls, every line
        // also reserves the scroll bar width.
        w = std::max(w, TextWidth(line) + kImagePanelWidth + kSpacerWidth + 10 +
                            (MemoScrolls ? fm.vScroll : 0));
    }
    if (!Pnl_StdDlg_CB->isHidden()) {
        w = std::max(w, CB_StdDlg->x() + CB_StdDlg->width() + 8);
    }
    // Button row: label + 8, then 8 + L + 8, M + 8, and R + 8 or just 8. Example: a 60 px label
    // and three 80 px buttons give 68 + 96 + 88 + 88 = 340.
    int row = Lbl_MsgID->width() + 8;
    if (!BBtn_L->isHidden()) {
        row += 8 + BBtn_L->width() + 8;
    }
    if (!BBtn_M->isHidden()) {
        row += BBtn_M->width() + 8;
    }
    row += !BBtn_R->isHidden() ? BBtn_R->width() + 8 : 8;
    w = std::max(w, row);
    MinWidth = frame.left() + frame.right() + w;
}

// Clips the height to the work area and switches on the text area's scroll bar when the text is
// clipped. The width is clipped too. MinHeight and MinWidth are overwritten with the clipped
// values, the dialog is fixed to that size and centred in the work area.
void TUF_StdDlg::FitToWorkArea() {
    const QRect area = workArea().rect();
    int h = MinHeight;
    MemoScrolls = false;
    if (h > area.height()) {
        h = area.height();
        MemoScrolls = true;
        MinHeight = h;
    }
    Memo_StdDlg->setVerticalScrollBarPolicy(MemoScrolls ? Qt::ScrollBarAlwaysOn
                                                        : Qt::ScrollBarAlwaysOff);
    const int w = std::min(MinWidth, area.width());
    MinWidth = w;
    setFixedSize(ClientSizeOf(this, QSize(w, h)));
    PlaceOuter(this, QRect(CentredStart(area.left(), area.width(), w),
                           CentredStart(area.top(), area.height(), h), w, h));
    LayoutPanels();
}

// Reuses the stored minimum size without measuring again; a change of text needs LayoutForShow.
void TUF_StdDlg::ResizeAndCentre() {
    FitToWorkArea();
}

void TUF_StdDlg::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // Every resize stacks the strips and columns again to the new width and height.
    LayoutPanels();
}
