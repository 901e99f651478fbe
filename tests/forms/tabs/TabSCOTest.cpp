// The S Curve Options tab: its rules as tables (preview codes and pictures, axis titles, which
// controls are enabled), the drawn previews, and the page hosted by a recording main window over
// a real data file in a temporary folder.
#include "controls/ovVLabel.h"
#include "engine/DataSetColors.h"
#include "forms/StatusImage.h"
#include "forms/tabs/SCOPreview.h"
#include "forms/tabs/TabSCOModel.h"
#include "forms/tabs/Tab_SCO.h"
#include "model/ModelUtils.h"
#include "model/ovDF.h"
#include "model/ovDV.h"
#include "model/ovSD.h"
#include "program/GlobalObjects.h"
#include "services/TextIds.h"
#include "services/ovUIL.h"
#include "support/FakeDataFile.h"
#include "support/FakeStdDlg.h"
#include "support/FakeTabHost.h"
#include "support/ModelGlobals.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Sets only the five option flags; every other member, such as the quantity items and the cut off
// date, keeps the default of a fresh TSCOValues.
TSCOValues valuesOf(bool bl, bool act, bool tgt, bool mh, bool cost) {
    TSCOValues v;
    v.GenerateBL = bl;
    v.GenerateACT = act;
    v.GenerateTGT = tgt;
    v.GraphMH = mh;
    v.GraphCost = cost;
    return v;
}

// The picture every option combination shows, stated by the sets' initials: no definition or a
// quantity without data set shows nothing to preview, no data set empty axes, and the chosen
// sets are dimmed while no quantity is graphed.
QString expectedPicture(bool definitions, bool bl, bool act, bool tgt, bool graphed) {
    // A quantity graphed with no data set chosen counts as nothing to preview, the same as having
    // no definition at all.
    if (!definitions || (!bl && !act && !tgt && graphed)) {
        return Q("Disabled");
    }
    // Reached only with a definition and nothing graphed, so no data set at all gives the empty
    // axes.
    if (!bl && !act && !tgt) {
        return Q("Blank");
    }
    // Letters are appended in a fixed order, baseline, actual, target, so baseline and target
    // without actual gives "BT", never "TB".
    QString name;
    name += bl ? Q("B") : QString();
    name += act ? Q("A") : QString();
    name += tgt ? Q("T") : QString();
    // For example baseline and actual with no quantity graphed give "BA_D", and the same sets with
    // man hours give "BA".
    return graphed ? name : name + Q("_D");
}

// The loop packs its own bit layout, definition in bit 0 and the five flags above it, which is not
// the layout of PreviewCode; only the resulting picture names are compared.
TEST(SCOPreviewCodes, EveryOptionCombinationShowsItsPicture) {
    // Sixty-four values cover every on and off combination of the six inputs exactly once.
    for (int bits = 0; bits < 64; ++bits) {
        const bool definitions = (bits & 1) != 0;
        const TSCOValues v = valuesOf((bits & 2) != 0, (bits & 4) != 0, (bits & 8) != 0,
                                      (bits & 16) != 0, (bits & 32) != 0);
        SCOPED_TRACE(bits);
        // PreviewCode is checked only through the picture it selects here; its raw values are
        // pinned by the checks after the loop.
        const int code = scotab::PreviewCode(definitions, v);
        EXPECT_EQ(scotab::PreviewPictureOf(code).Name(),
                  expectedPicture(definitions, v.GenerateBL, v.GenerateACT, v.GenerateTGT,
                                  v.GraphMH || v.GraphCost));
    }
    // Man hours and cost add the same 16.
    EXPECT_EQ(scotab::PreviewCode(true, valuesOf(true, false, false, false, false)), 3);
    // Judging by these expectations the code adds 1 for a definition, 2 for baseline, 4 for
    // actual, 8 for target and 16 when any quantity is graphed: 1+2+4+8+16 = 31.
    EXPECT_EQ(scotab::PreviewCode(true, valuesOf(true, true, true, true, false)), 31);
    // Cost on top of man hours still gives 31, so the 16 is added once and not per quantity.
    EXPECT_EQ(scotab::PreviewCode(true, valuesOf(true, true, true, true, true)), 31);
    // Cost with no data set gives 1+16 = 17, a code that the picture table maps to "Disabled".
    EXPECT_EQ(scotab::PreviewCode(true, valuesOf(false, false, false, false, true)), 17);
    // Without a definition the code is 0 even though the definition bit is the only input.
    EXPECT_EQ(scotab::PreviewCode(false, valuesOf(false, false, false, false, false)), 0);
}

// Pins the picture for each code directly, including codes that no option combination can yield.
TEST(SCOPreviewCodes, PictureTableByCode) {
    // Even codes lack the definition bit and show "Disabled", as do 17, graphed with no data set,
    // and the out of range -1 and 33.
    const std::pair<int, const char*> kPictures[] = {
        {1, "Blank"},     {3, "B_D"},      {5, "A_D"},      {7, "BA_D"},      {9, "T_D"},
        {11, "BT_D"},     {13, "AT_D"},    {15, "BAT_D"},   {19, "B"},        {21, "A"},
        {23, "BA"},       {25, "T"},       {27, "BT"},      {29, "AT"},       {31, "BAT"},
        {17, "Disabled"}, {0, "Disabled"}, {2, "Disabled"}, {30, "Disabled"}, {-1, "Disabled"},
        {33, "Disabled"}};
    for (const auto& [code, name] : kPictures) {
        EXPECT_EQ(scotab::PreviewPictureOf(code).Name(), Q(name)) << code;
    }
}

// Both previews share the axis title text and colour, though each kind has its own text id for it.
TEST(SCOAxisLabels, TextAndColourFollowTheGraphedQuantities) {
    struct Case {
        bool mh, cost;
        int sCurveId, histogramId;
        TColor color;
        const char* text;
    };
    // Maroon marks the placeholder title shown while nothing is graphed; any graphed quantity
    // switches it to the normal window text colour.
    const Case kCases[] = {
        {false, false, 138, 149, clMaroon, "Quantity Axis"},
        {true, false, 139, 150, clWindowText, "Man Hours"},
        {false, true, 140, 151, clWindowText, "Cost"},
        {true, true, 141, 152, clWindowText, "Man Hours, Cost"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        const TSCOAxisLabel s = scotab::AxisLabelOf(TSCOPreviewKind::SCurve, c.mh, c.cost);
        const TSCOAxisLabel h = scotab::AxisLabelOf(TSCOPreviewKind::Histogram, c.mh, c.cost);
        EXPECT_EQ(s.TextId, c.sCurveId);
        EXPECT_EQ(h.TextId, c.histogramId);
        EXPECT_EQ(s.FontColor, c.color);
        EXPECT_EQ(h.FontColor, c.color);
        // Compares the resolved text, so an id that points at the wrong string fails even when the
        // id number matches.
        EXPECT_EQ(UIT(s.TextId), Q(c.text));
        EXPECT_EQ(UIT(h.TextId), Q(c.text));
    }
}

// Each case gives the values on screen plus whether the tab is enabled, and the expected enabling,
// legend and preview code for both previews.
TEST(SCOControlStates, EnablingFollowsTheChosenOptions) {
    struct Case {
        const char* what;
        TSCOValues values;
        bool tabEnabled;
        bool cutOff, graph, mhQty, costQty, active;
        std::array<bool, kSCOLegendEntryCount> legend;
        int code;
    };
    // The legend array holds baseline, actual, target and a fourth entry that is on exactly when
    // actual is chosen; the quantity lists are enabled only with actual data and their own
    // quantity graphed, so target with both quantities enables neither list.
    const Case kCases[] = {
        {"disabled tab",
         valuesOf(true, true, true, true, true),
         false,
         false,
         false,
         false,
         false,
         false,
         {},
         1},
        {"no data set",
         valuesOf(false, false, false, false, false),
         true,
         false,
         false,
         false,
         false,
         false,
         {},
         1},
        {"baseline only",
         valuesOf(true, false, false, false, false),
         true,
         true,
         true,
         false,
         false,
         true,
         {true, false, false, false},
         3},
        {"actual with man hours",
         valuesOf(false, true, false, true, false),
         true,
         true,
         true,
         true,
         false,
         true,
         {false, true, false, true},
         21},
        {"actual with cost",
         valuesOf(false, true, false, false, true),
         true,
         true,
         true,
         false,
         true,
         true,
         {false, true, false, true},
         21},
        {"target with both",
         valuesOf(false, false, true, true, true),
         true,
         true,
         true,
         false,
         false,
         true,
         {false, false, true, false},
         25},
        {"all with man hours",
         valuesOf(true, true, true, true, false),
         true,
         true,
         true,
         true,
         false,
         true,
         {true, true, true, true},
         31},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        // The third argument says whether any definition exists; every case passes true, so a
        // disabled tab still yields code 1 rather than 0.
        const TSCOControlStates s = scotab::ControlStatesOf(c.values, c.tabEnabled, true);
        EXPECT_EQ(s.GenerateEnabled, c.tabEnabled);
        EXPECT_EQ(s.CutOffDateEnabled, c.cutOff);
        EXPECT_EQ(s.GraphEnabled, c.graph);
        EXPECT_EQ(s.MHQtyEnabled, c.mhQty);
        EXPECT_EQ(s.CostQtyEnabled, c.costQty);
        for (const TSCOPreviewKind kind : {TSCOPreviewKind::SCurve, TSCOPreviewKind::Histogram}) {
            const TSCOPreviewState& p = s.Preview(kind);
            EXPECT_EQ(p.Active, c.active);
            EXPECT_EQ(p.Legend, c.legend);
            EXPECT_EQ(p.Code, c.code);
            // Inactive previews fall back to the placeholder title of their own kind, in maroon,
            // whatever quantities the values claim.
            if (!c.active) {
                EXPECT_EQ(p.Axis.TextId, scotab::InactiveAxisLabel(kind).TextId);
                EXPECT_EQ(p.Axis.FontColor, clMaroon);
            }
        }
    }
    // Without any definition the inactive previews show nothing to preview.
    const TSCOControlStates none = scotab::ControlStatesOf(TSCOValues{}, false, false);
    // With no definition the inactive code carries no definition bit, so it maps to "Disabled"
    // rather than "Blank".
    EXPECT_EQ(scotab::PreviewPictureOf(none.SCurve.Code).Name(), Q("Disabled"));
    EXPECT_EQ(scotab::PreviewPictureOf(none.Histogram.Code).Name(), Q("Disabled"));
}

// Settling removes option combinations the chosen data sets cannot support, before they are shown
// or stored.
TEST(SCOValues, SettlingDropsWhatTheChosenDataCannotGraph) {
    TSCOValues expended = valuesOf(true, false, false, true, true);
    expended.MHQtyItem = 1;
    expended.CostQtyItem = 1;
    // Without actual data the quantity lists fall back to item 0, but the graph flags survive
    // because baseline still exists.
    const TSCOValues withoutActual = scotab::Settled(expended);
    EXPECT_TRUE(withoutActual.GraphMH);
    EXPECT_TRUE(withoutActual.GraphCost);
    EXPECT_EQ(withoutActual.MHQtyItem, 0);
    EXPECT_EQ(withoutActual.CostQtyItem, 0);

    expended.GenerateACT = true;
    // With actual chosen nothing needs dropping, so settling leaves the values unchanged.
    EXPECT_EQ(scotab::Settled(expended), expended);

    // With no data set at all even the graph flags are cleared.
    const TSCOValues noData = scotab::Settled(valuesOf(false, false, false, true, true));
    EXPECT_FALSE(noData.GraphMH);
    EXPECT_FALSE(noData.GraphCost);
}

// A freshly built state counts as disabled until Enable(true, ...) is called.
TEST(SCOTabState, ADisabledTabNeitherLoadsNorStoresNorTakesEdits) {
    TSCOTabState state;
    TovSCO options;
    options.setGenerateBL(1);
    // Load is ignored while disabled, so the stored baseline flag never reaches the values.
    state.Load(options);
    EXPECT_FALSE(state.values().GenerateBL);
    EXPECT_FALSE(state.Edit(valuesOf(true, false, false, false, false)));

    // The second argument is the date the values are cleared to; it is given as a day number.
    state.Enable(true, 41000);
    // Edit returns true only when the settled values differ from the current ones; the second
    // identical edit therefore returns false.
    EXPECT_TRUE(state.Edit(valuesOf(true, false, false, false, false)));
    EXPECT_FALSE(state.Edit(valuesOf(true, false, false, false, false)));
    // An edit that settles back to the values on screen changes nothing.
    EXPECT_FALSE(state.Edit(valuesOf(true, false, false, false, false)));
    TSCOValues sameButExpended = state.values();
    sameButExpended.MHQtyItem = 1;
    // The item of 1 settles back to 0 because actual is not chosen, leaving the values as they
    // were, so no change is reported.
    EXPECT_FALSE(state.Edit(sameButExpended));

    // Disabling clears the values, and the fractional part .7 is dropped, leaving the whole day
    // 41000 as the cut off date.
    state.Enable(false, 41000.7);
    EXPECT_EQ(state.values(), scotab::ClearedValues(41000));
    EXPECT_EQ(state.values().CutOffDate, 41000);
}

// LoadedValues turns the stored options into screen values: quantities become list items and the
// date is brought into range.
TEST(SCOTabState, LoadShowsTheStoredQuantitiesAndClampsTheDate) {
    TovSCO options;
    options.setGenerateACT(1);
    options.setGraphCost(1);
    // The return value of the setter is asserted false here; its meaning is not exercised further.
    EXPECT_FALSE(options.setCostQty(qtyExpendedToDate));
    options.setCutOffDate(TovSCO::MaxCutOffDate + 10);
    const TSCOValues v = scotab::LoadedValues(options);
    EXPECT_TRUE(v.GenerateACT);
    EXPECT_TRUE(v.GraphCost);
    // qtyExpendedToDate is shown as list item 1, while the man hours quantity left at its default
    // shows as item 0.
    EXPECT_EQ(v.CostQtyItem, 1);
    EXPECT_EQ(v.MHQtyItem, 0);
    // A stored date beyond MaxCutOffDate is clamped down to 2958465 on load.
    EXPECT_EQ(v.CutOffDate, 2958465);
}

// The validator's checks behind the two status pictures.
class SCOValidation : public testing::Test {
protected:
    // Points the global DV at this fixture's validator for each test and resets it afterwards, so
    // no test leaves the global pointing at a destroyed object.
    SCOValidation() { DV = &validator; }
    ~SCOValidation() override { DV = nullptr; }
    TovDV validator;
};

// The status pictures come from two error flags, each with a hint text for its tooltip.
TEST_F(SCOValidation, NoDataSetAndNoQuantityShowTheValidatorsHints) {
    const TSCOStatus nothing = scotab::Validate(TSCOValues{}, validator);
    EXPECT_TRUE(nothing.DataOptionsError);
    EXPECT_EQ(nothing.DataOptionsHint, UIT(txt::AtLeastOneDataOption));
    EXPECT_TRUE(nothing.QuantityOptionsError);
    // Without a data set the quantity hint says how to enable the quantities.
    EXPECT_TRUE(nothing.QuantityOptionsHint.startsWith(UIT(txt::AtLeastOneQuantityMan)));
    EXPECT_TRUE(nothing.QuantityOptionsHint.contains(UIT(txt::ToEnableQuantityOptionsPlease)));

    // Choosing a data set clears the data error; the quantity hint then drops the advice about
    // enabling quantities and keeps only the bare request.
    const TSCOStatus baseline =
        scotab::Validate(valuesOf(true, false, false, false, false), validator);
    EXPECT_FALSE(baseline.DataOptionsError);
    EXPECT_TRUE(baseline.DataOptionsHint.isEmpty());
    EXPECT_EQ(baseline.QuantityOptionsHint, UIT(txt::AtLeastOneQuantityMan));

    // Graphing cost alone is enough to clear the quantity error and its hint.
    const TSCOStatus graphed =
        scotab::Validate(valuesOf(true, false, false, false, true), validator);
    EXPECT_FALSE(graphed.QuantityOptionsError);
    EXPECT_TRUE(graphed.QuantityOptionsHint.isEmpty());
}

// Maps the label ids of configuration errors to the field to focus; unknown ids such as 771 and 0
// map to None.
TEST(SCOFields, ConfigurationErrorsLeadToTheirControls) {
    const std::pair<int, TSCOField> kFields[] = {
        {759, TSCOField::GenerateBL}, {767, TSCOField::CutOffDate}, {768, TSCOField::GraphMH},
        {770, TSCOField::MHQty},      {773, TSCOField::CostQty},    {771, TSCOField::None},
        {0, TSCOField::None}};
    for (const auto& [id, field] : kFields) {
        EXPECT_EQ(scotab::FieldOfLabel(id), field) << id;
    }
}

// Each call paints on a fresh, fully transparent image of a fixed size, so two images compare
// equal only when the drawing itself is identical.
QImage drawn(TSCOPreviewKind kind, int code) {
    QImage image(240, 120, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    DrawSCOPreview(painter, image.rect(), kind, code);
    return image;
}

// Needs an exact colour match on at least one pixel; antialiased edges alone do not count.
bool hasColor(const QImage& image, const QColor& color) {
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixelColor(x, y) == color) {
                return true;
            }
        }
    }
    return false;
}

TEST(SCOPreviewDrawing, EachCodeDrawsItsOwnPicture) {
    for (const TSCOPreviewKind kind : {TSCOPreviewKind::SCurve, TSCOPreviewKind::Histogram}) {
        SCOPED_TRACE(static_cast<int>(kind));
        // Drawing the same code twice must give identical pixels, which the inequality checks
        // below rely on.
        EXPECT_EQ(drawn(kind, 31), drawn(kind, 31));
        // Every pair of these codes is compared once, a < b, so each pair must differ in at least
        // one pixel.
        const int codes[] = {0, 1, 3, 19, 21, 25, 31};
        for (const int a : codes) {
            for (const int b : codes) {
                if (a < b) {
                    EXPECT_NE(drawn(kind, a), drawn(kind, b)) << a << " " << b;
                }
            }
        }
        // Graphed data sets are drawn in their own colours; dimmed ones are not.
        const QColor baseline = SCOSeriesColor(leBaseline, false);
        // 19 is baseline graphed (1+2+16) and shows the baseline colour; 3 is the same set dimmed
        // and 25 is target only, so neither may contain it.
        EXPECT_TRUE(hasColor(drawn(kind, 19), baseline));
        EXPECT_FALSE(hasColor(drawn(kind, 3), baseline));
        EXPECT_FALSE(hasColor(drawn(kind, 25), baseline));
        // Each data set in its colour of the charts and the Summary.
        for (const auto& [entry, code] :
             {std::pair{leBaseline, 19}, std::pair{leActual, 21}, std::pair{leTarget, 25}}) {
            // The expected colour is taken from the shared data set colours, indexed by the legend
            // entry.
            const QColor own = QColor::fromRgba(
                platform::colorToArgb(DataSetColors::InOrder[static_cast<size_t>(entry)]));
            EXPECT_EQ(SCOSeriesColor(entry, false), own) << entry;
            EXPECT_TRUE(hasColor(drawn(kind, code), own)) << entry;
        }
        // The cut off date comes with actual data only.
        const QColor cutOff = SCOSeriesColor(leCutOffDate, false);
        // 21 is actual graphed and includes the cut off marker colour; 27 is baseline and target
        // graphed (1+2+8+16) without actual, so it has none.
        EXPECT_TRUE(hasColor(drawn(kind, 21), cutOff));
        EXPECT_FALSE(hasColor(drawn(kind, 27), cutOff));
    }
    // The same code must look different as an S curve and as a histogram.
    EXPECT_NE(drawn(TSCOPreviewKind::SCurve, 31), drawn(TSCOPreviewKind::Histogram, 31));
}

// The page over the real definitions list and data file, with a fixed today.
class SCOPage : public testsupport::ModelGlobalsFixture {
protected:
    // The data file dialogs are replaced by fakes before New, and the page is built against the
    // recording host, so its modified marks and balloon calls can be counted.
    void SetUp() override {
        ModelGlobalsFixture::SetUp();
        DF->setFileDialogs(&dialogs);
        ASSERT_TRUE(DF->New());
        page = std::make_unique<TTab_SCO>(host, nullptr);
        // Clear then ShowDefinition puts the page in the state the main window leaves it in for
        // the new file's active definition.
        page->Clear();
        ShowDefinition();
    }
    void TearDown() override {
        // The page is destroyed before the globals are torn down, because it holds pointers into
        // them.
        page.reset();
        ModelGlobalsFixture::TearDown();
    }

    // What the main window does when a definition becomes active.
    void ShowDefinition() {
        // Enable must come before Load: while the tab is disabled Load is ignored, as the state
        // test shows.
        page->Enable(SDs->getCount() > 0);
        page->Load();
        page->Refresh();
    }

    // Looks up a child by object name and records a failure when it is missing; the caller still
    // receives the null pointer.
    template <typename T> T* control(const char* name) {
        T* found = page->findChild<T*>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    // The options of whichever definition is currently active.
    TovSCO& options() { return *SDs->getItems(SDs->getActiveSD())->SCO; }

    testsupport::FakeTabHost host;
    std::unique_ptr<TTab_SCO> page;
};

// Six edits through the real controls, then Store, save, close, reopen and show again; the values
// must come back unchanged.
TEST_F(SCOPage, EditsAreStoredSavedAndReadBack) {
    control<QCheckBox>("CB_SCO_GenerateACT")->setChecked(true);
    control<QCheckBox>("CB_SCO_GenerateTGT")->setChecked(true);
    control<QDateEdit>("DTP_SCO_CutOffDate")->setDate(QDate(2013, 2, 1));
    control<QCheckBox>("CB_SCO_GraphMH")->setChecked(true);
    control<QComboBox>("DDL_SCO_MHQty")->setCurrentIndex(1);
    control<QCheckBox>("CB_SCO_GraphCost")->setChecked(true);
    const TSCOValues edited = page->state().values();
    EXPECT_TRUE(edited.GenerateACT && edited.GenerateTGT && !edited.GenerateBL);
    // The date edit stores day numbers: 1 February 2013 is day 41306.
    EXPECT_EQ(edited.CutOffDate, 41306);
    EXPECT_EQ(edited.MHQtyItem, 1);
    // The cost list was never touched, so it stays at item 0 even though cost is graphed.
    EXPECT_EQ(edited.CostQtyItem, 0);
    // Each of the six control edits changes the values, so each marks the data file modified once.
    EXPECT_EQ(host.modifiedMarks, 6);

    page->Store();
    EXPECT_EQ(options().getGenerateACT(), 1);
    // List item 1 is stored as qtyExpendedToDate.
    EXPECT_EQ(options().getMHQty(), qtyExpendedToDate);
    EXPECT_EQ(options().getCutOffDate(), 41306);
    // The map's required fields follow the stored options.
    TovSD& definition = *SDs->getItems(SDs->getActiveSD());
    bool anyRequired = false;
    // Checks the task field map items that Store updates from the options; items are numbered from
    // 1.
    for (int i = 1; i <= definition.DSM->getCount(); ++i) {
        anyRequired |= definition.DSM->getItems(i)->getTaskFldRequired();
    }
    EXPECT_TRUE(anyRequired);

    const QString path = dir.filePath(Q("options.krvc"));
    // The fake dialog answers the save prompt with this path.
    dialogs.answers = {path};
    ASSERT_TRUE(DF->SaveAs());
    ASSERT_TRUE(DF->Close());
    // After Close the page is cleared and shown again, with whatever definitions then remain,
    // before the file is reopened.
    page->Clear();
    ShowDefinition();
    ASSERT_TRUE(DF->OpenDataFile(path, false));
    SDs->setActiveSD(1);
    ShowDefinition();
    EXPECT_EQ(page->state().values(), edited);
    EXPECT_EQ(control<QComboBox>("DDL_SCO_MHQty")->currentIndex(), 1);
    // Actual and target with a quantity graphed: 1+4+8+16 = 29.
    EXPECT_EQ(page->previewCode(TSCOPreviewKind::SCurve), 29);
}

TEST_F(SCOPage, OnlyRealChangesMarkTheDataFileModified) {
    // Loading and refreshing mark nothing; a store without edits changes nothing.
    EXPECT_EQ(host.modifiedMarks, 0);
    // Store compares with the stored options and marks nothing when they already match.
    page->Store();
    EXPECT_EQ(host.modifiedMarks, 0);

    auto* date = control<QDateEdit>("DTP_SCO_CutOffDate");
    // The cut off date stays disabled until a data set is chosen.
    EXPECT_FALSE(date->isEnabled());
    control<QCheckBox>("CB_SCO_GenerateBL")->setChecked(true);
    EXPECT_EQ(host.modifiedMarks, 1);
    EXPECT_TRUE(date->isEnabled());
    // Setting the date it already shows is not a change and adds no mark.
    date->setDate(date->date());
    EXPECT_EQ(host.modifiedMarks, 1);
    // The host recorded at least one call that hides the hint balloon.
    EXPECT_GT(host.balloon.hides, 0);

    // The same options stored twice change the definition once.
    page->Store();
    // The second Store finds the options already equal and changes nothing.
    page->Store();
    EXPECT_EQ(options().getGenerateBL(), 1);
}

// Starts from stored options with actual and man hours on, so the quantity list and cut off legend
// are active at first.
TEST_F(SCOPage, UncheckingActualResetsItsQuantitiesAndLegend) {
    options().setGenerateACT(1);
    options().setGraphMH(1);
    // Stores qtyExpendedToDate so the list shows item 1 once the definition is shown again.
    EXPECT_FALSE(options().setMHQty(qtyExpendedToDate));
    ShowDefinition();
    auto* list = control<QComboBox>("DDL_SCO_MHQty");
    EXPECT_TRUE(list->isEnabled());
    EXPECT_EQ(list->currentIndex(), 1);
    // Actual with a quantity graphed: 1+4+16 = 21.
    EXPECT_EQ(page->previewCode(TSCOPreviewKind::Histogram), 21);
    EXPECT_TRUE(control<TSCOLegendPicture>("Img_SCO_Legend_COD_HG")->getActive());

    // Baseline is checked first so a data set remains once actual is unchecked and the graph flags
    // survive settling.
    control<QCheckBox>("CB_SCO_GenerateBL")->setChecked(true);
    control<QCheckBox>("CB_SCO_GenerateACT")->setChecked(false);
    // Settling resets the list to item 0 once actual is gone.
    EXPECT_EQ(list->currentIndex(), 0);
    EXPECT_FALSE(list->isEnabled());
    // Baseline graphed without actual: 1+2+16 = 19.
    EXPECT_EQ(page->previewCode(TSCOPreviewKind::SCurve), 19);
    for (const char* entry : {"COD_SC", "COD_HG"}) {
        const QString name = QString::fromLatin1(entry);
        // The cut off legend pictures and labels of both previews go inactive together with
        // actual.
        EXPECT_FALSE(page->findChild<TSCOLegendPicture*>(Q("Img_SCO_Legend_") + name)->getActive());
        EXPECT_FALSE(page->findChild<QLabel*>(Q("Lbl_SCO_Legend_") + name)->isEnabled());
    }

    // Without any data set nothing can be graphed and the previews go blank.
    control<QCheckBox>("CB_SCO_GenerateBL")->setChecked(false);
    // With no data set left the graph flag is both cleared and disabled.
    auto* graph = control<QCheckBox>("CB_SCO_GraphMH");
    EXPECT_FALSE(graph->isChecked());
    EXPECT_FALSE(graph->isEnabled());
    // Only the definition bit remains: code 1, the blank picture.
    EXPECT_EQ(page->previewCode(TSCOPreviewKind::SCurve), 1);
    EXPECT_EQ(page->previewCode(TSCOPreviewKind::Histogram), 1);
    page->Store();
    EXPECT_EQ(options().getGraphMH(), 0);
    // Item 0 is stored as qtyTaskTotal.
    EXPECT_EQ(options().getMHQty(), qtyTaskTotal);
}

TEST_F(SCOPage, ADisabledTabIsClearedAndTakesNoInput) {
    control<QCheckBox>("CB_SCO_GenerateBL")->setChecked(true);
    // Disabling clears the controls as well as disabling them.
    page->Enable(false);
    EXPECT_FALSE(control<QCheckBox>("CB_SCO_GenerateBL")->isChecked());
    EXPECT_FALSE(control<QCheckBox>("CB_SCO_GenerateBL")->isEnabled());
    EXPECT_FALSE(control<QDateEdit>("DTP_SCO_CutOffDate")->isEnabled());
    // The cleared date comes from the date passed to Enable by the page.
    EXPECT_EQ(control<QDateEdit>("DTP_SCO_CutOffDate")->date(), QDate(2013, 3, 15));
    // Store does nothing while disabled.
    page->Store();
    EXPECT_EQ(options().getGenerateBL(), 0);

    // With no definitions left, Clear drops the definition bit and both previews fall to code 0.
    SDs->Clear();
    page->Clear();
    EXPECT_EQ(page->previewCode(TSCOPreviewKind::SCurve), 0);
    EXPECT_EQ(page->previewCode(TSCOPreviewKind::Histogram), 0);
}

// Tag 1 marks an error picture and tag 2 an ok one, judging by which options each appears with.
TEST_F(SCOPage, StatusPicturesAndAxisTitlesFollowTheOptions) {
    auto* dataPicture = control<TStatusImage>("Img_SCO_SCO");
    auto* quantityPicture = control<TStatusImage>("Img_SCO_QAO");
    auto* axis = control<TovVLabel>("VLbl_SCO_SCP_YAxis");
    EXPECT_EQ(dataPicture->getTag(), 1);
    EXPECT_EQ(dataPicture->toolTip(), UIT(txt::AtLeastOneDataOption));
    EXPECT_EQ(quantityPicture->getTag(), 1);
    // The axis title is shown padded with a space on each side.
    EXPECT_EQ(axis->getCaption(), Q(" Quantity Axis "));
    EXPECT_EQ(axis->getFontColor(), clMaroon);
    // The axis label is disabled while no data set is chosen.
    EXPECT_FALSE(axis->isEnabled());

    control<QCheckBox>("CB_SCO_GenerateBL")->setChecked(true);
    EXPECT_EQ(dataPicture->getTag(), 2);
    EXPECT_TRUE(dataPicture->toolTip().isEmpty());
    EXPECT_EQ(quantityPicture->getTag(), 1);
    EXPECT_EQ(quantityPicture->toolTip(), UIT(txt::AtLeastOneQuantityMan));
    EXPECT_EQ(page->previewCode(TSCOPreviewKind::SCurve), 3);
    EXPECT_TRUE(axis->isEnabled());
    // A data set alone leaves the title in maroon, because no quantity is graphed yet.
    EXPECT_EQ(axis->getFontColor(), clMaroon);

    control<QCheckBox>("CB_SCO_GraphCost")->setChecked(true);
    EXPECT_EQ(quantityPicture->getTag(), 2);
    EXPECT_EQ(axis->getCaption(), Q(" Cost "));
    EXPECT_EQ(axis->getFontColor(), clWindowText);
    // The histogram's axis title follows the same quantities.
    EXPECT_EQ(control<TovVLabel>("VLbl_SCO_HGP_YAxis")->getCaption(), Q(" Cost "));

    // A disabled tab shows ok pictures.
    control<QCheckBox>("CB_SCO_GraphCost")->setChecked(false);
    // A disabled tab reports no errors, so both pictures show ok whatever the values.
    page->Enable(false);
    EXPECT_EQ(quantityPicture->getTag(), 2);
    EXPECT_EQ(dataPicture->getTag(), 2);
}

// Stored options that graph man hours with no data set are settled when the definition is shown.
TEST_F(SCOPage, AQuantityWithoutDataSetIsDroppedWhenShown) {
    options().setGraphMH(1);
    ShowDefinition();
    auto* graph = control<QCheckBox>("CB_SCO_GraphMH");
    EXPECT_FALSE(graph->isChecked());
    EXPECT_FALSE(graph->isEnabled());
    EXPECT_EQ(page->previewCode(TSCOPreviewKind::SCurve), 1);
    EXPECT_EQ(control<TStatusImage>("Img_SCO_SCO")->getTag(), 1);
    // Storing writes the settled options and says so.
    page->Store();
    // The settled flag differs from the stored one, so Store writes it and marks the data file
    // modified once.
    EXPECT_EQ(options().getGraphMH(), 0);
    EXPECT_EQ(host.modifiedMarks, 1);
}

TEST_F(SCOPage, ConfigurationErrorsFocusTheirControlWhenEnabled) {
    // The page must be shown and active before any widget can take focus.
    page->show();
    QApplication::setActiveWindow(page.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));
    // Label id 759 leads to the baseline check box.
    page->GoToField(759, 0);
    EXPECT_EQ(QApplication::focusWidget(), control<QCheckBox>("CB_SCO_GenerateBL"));
    // Without a data set the cut off date is disabled: the focus stays.
    page->GoToField(767, 0);
    EXPECT_EQ(QApplication::focusWidget(), control<QCheckBox>("CB_SCO_GenerateBL"));
    // Actual enables the cut off date, and actual with cost graphed enables the cost list, so both
    // fields can take focus now.
    control<QCheckBox>("CB_SCO_GenerateACT")->setChecked(true);
    control<QCheckBox>("CB_SCO_GraphCost")->setChecked(true);
    page->GoToField(773, 0);
    EXPECT_EQ(QApplication::focusWidget(), control<QComboBox>("DDL_SCO_CostQty"));
    page->GoToField(767, 0);
    EXPECT_EQ(QApplication::focusWidget(), control<QDateEdit>("DTP_SCO_CutOffDate"));
}

} // namespace
