/*
 * Reads and writes the sections of one definition in an INI document, in the current layout
 * (rooted at "Ovik KRV Tessel" or "Ovik KRV Quill", one "SD_n" section per definition with PD,
 * SCF, SCO, DSM and DSF subsections) and in the oldest layout (rooted at "Ovik KRV", where each
 * kind of section has its own group, such as "SDs\SD3"). Each reader sets every field of its model
 * object, taking a fixed default for any key the file lacks. The list readers empty their object
 * first. The map and filter readers and writers call the optional step callback once per entry or
 * row, so a caller can advance a progress count by exactly that many.
 */
#include "model/DataFileSections.h"

#include "model/ModelUtils.h"
#include "model/ovDSF.h"
#include "model/ovDSM.h"
#include "model/ovPD.h"
#include "model/ovSCF.h"
#include "model/ovSCO.h"
#include "model/ovSD.h"
#include "platform/Format.h"
#include "platform/Version.h"
#include "services/INI_Utils.h"
#include "services/ovAD.h"

#include <QDate>
#include <QLocale>
#include <array>
#include <climits>
#include <cmath>

namespace datafile {

namespace {

// Section names nest by a backslash, so Sub("Ovik KRV Tessel\\SD_2", "PD") gives "Ovik KRV
// Tessel\\SD_2\\PD".
const QString kSep = QStringLiteral("\\");

QString Sub(const QString& section, const char* name) {
    return section + kSep + modelutil::Latin1(name);
}

QString MapEntrySection(const QString& sd, int i) {
    return sd + QStringLiteral("\\DSM\\DSMx_") + QString::number(i);
}

QString FilterSection(const QString& sd) {
    return sd + QStringLiteral("\\DSF");
}

QString FilterRowSection(const QString& sd, int j) {
    return sd + QStringLiteral("\\DSF\\DSFx_") + QString::number(j);
}

// A null step is allowed; it is skipped rather than called.
void Step(const TStep& step) {
    if (step) {
        step();
    }
}

uint8_t Byte(bool flag) {
    return flag ? 1 : 0;
}

// The whole day number of a date-time; out-of-range values (which the post-load repair and the
// editors never let through) are clamped rather than overflowing.
int WholeDay(double value) {
    // A NaN or infinite date stands for today, not for an extreme day.
    if (!std::isfinite(value)) {
        return static_cast<int>(modelutil::ModelToday());
    }
    // Truncation goes toward zero, so 45123.75 gives 45123 and -1.5 gives -1.
    const double whole = std::trunc(value);
    if (whole > INT_MAX) {
        return INT_MAX;
    }
    if (whole < INT_MIN) {
        return INT_MIN;
    }
    return static_cast<int>(whole);
}

// Reads rows 1..min(count, MaxFilterRows) of a filter through the row reader, after emptying it.
template <typename ReadRow>
void ReadRows(TovDSF& dsf, int rows, const TStep& step, ReadRow&& readRow) {
    // Clear comes first, so rows from an earlier read never survive; Add returns the index that
    // getItems then resolves to the new row.
    dsf.Clear();
    for (int j = 1; j <= rows; ++j) {
        const int row = dsf.Add();
        readRow(*dsf.getItems(row), j);
        Step(step);
    }
}

bool IsTrueText(const QString& text) {
    // Surrounding blanks are ignored, so " TRUE " counts as true; any other text, including an
    // empty one, is false.
    return modelutil::SameTextAZ(text.trimmed(), QStringLiteral("TRUE"));
}

} // namespace

QString ProgramVersion() {
    // Where AD exists its version wins; otherwise the four build constants are joined as
    // "major.minor.patch.tweak".
    if (AD != nullptr) {
        return AD->getVersion();
    }
    return platform::Format(QStringLiteral("%d.%d.%d.%d"),
                            {platform::kVersionMajor, platform::kVersionMinor,
                             platform::kVersionPatch, platform::kVersionTweak});
}

QString TesselRoot() {
    return QStringLiteral("Ovik KRV Tessel");
}

QString QuillRoot() {
    return QStringLiteral("Ovik KRV Quill");
}

QString OldRoot() {
    return QStringLiteral("Ovik KRV");
}

// For example, DefinitionSection(TesselRoot(), 3) gives "Ovik KRV Tessel\\SD_3".
QString DefinitionSection(const QString& root, int n) {
    return root + QStringLiteral("\\SD_") + QString::number(n);
}

void ReadDescription(const TIniDocument& ini, TovSD& item, const QString& sd) {
    item.setDescription(ini.ReadString(sd, modelutil::Latin1("Description"), QString()));
}

void ReadPD(const TIniDocument& ini, TovPD& pd, const QString& sd) {
    const QString s = Sub(sd, "PD");
    pd.setProjectTitle(ini.ReadString(s, modelutil::Latin1("ProjectTitle"), QString()));
    pd.setProjectNumber(ini.ReadString(s, modelutil::Latin1("ProjectNumber"), QString()));
    pd.setProjectClient(ini.ReadString(s, modelutil::Latin1("ProjectClient"), QString()));
}

void ReadSCF(const TIniDocument& ini, TovSCF& scf, const QString& sd) {
    const QString s = Sub(sd, "SCF");
    // The default of each SCF key matches what ReadSCFOld sets, except that here DSF_THR and the
    // TF sheet names may come from the file.
    scf.setDSF_DrivePathFilenameExtnXL(
        ini.ReadString(s, modelutil::Latin1("DSF_DrivePathFilenameExtnXL"), {}));
    scf.setDSF_OpenPasswordXL(ini.ReadString(s, modelutil::Latin1("DSF_OpenPasswordXL"), {}));
    scf.setDSF_TaskWS(
        ini.ReadString(s, modelutil::Latin1("DSF_TaskWS"), modelutil::Latin1("Task_Table1")));
    scf.setDSF_THR(ini.ReadInteger(s, modelutil::Latin1("DSF_THR"), 1));
    scf.setTF_DrivePathFilenameExtnXL(
        ini.ReadString(s, modelutil::Latin1("TF_DrivePathFilenameExtnXL"), scf.getDefaultTF()));
    scf.setTF_OpenPasswordXL(ini.ReadString(s, modelutil::Latin1("TF_OpenPasswordXL"), {}));
    scf.setTF_ProjectSummaryWS(ini.ReadString(s, modelutil::Latin1("TF_ProjectSummaryWS"),
                                              modelutil::Latin1("Project Summary")));
    scf.setTF_ChartDataWS(
        ini.ReadString(s, modelutil::Latin1("TF_ChartDataWS"), modelutil::Latin1("Chart Data")));
    scf.setOF_DrivePathFilenameExtnXL(
        ini.ReadString(s, modelutil::Latin1("OF_DrivePathFilenameExtnXL"), scf.getDefaultOF()));
}

void ReadSCO(const TIniDocument& ini, TovSCO& sco, const QString& sd) {
    const QString s = Sub(sd, "SCO");
    sco.setGenerateBL(Byte(ini.ReadBool(s, modelutil::Latin1("GenerateBL"), false)));
    sco.setGenerateACT(Byte(ini.ReadBool(s, modelutil::Latin1("GenerateACT"), false)));
    // With no CutOffDate key, the cut-off is today's whole day number; a stored value is read as
    // an integer, so it never carries a time of day.
    const int today = WholeDay(modelutil::ModelToday());
    sco.setCutOffDate(ini.ReadInteger(s, modelutil::Latin1("CutOffDate"), today));
    sco.setGenerateTGT(Byte(ini.ReadBool(s, modelutil::Latin1("GenerateTGT"), false)));
    sco.setGraphMH(Byte(ini.ReadBool(s, modelutil::Latin1("GraphMH"), false)));
    sco.setMHQty(TovSCO::getQuantityOfKeyword(
        ini.ReadString(s, modelutil::Latin1("MHQty"), modelutil::Latin1("TaskTotal"))));
    sco.setGraphCost(Byte(ini.ReadBool(s, modelutil::Latin1("GraphCost"), false)));
    sco.setCostQty(TovSCO::getQuantityOfKeyword(
        ini.ReadString(s, modelutil::Latin1("CostQty"), modelutil::Latin1("TaskTotal"))));
}

namespace {

void ReadMapEntry(const TIniDocument& ini, TovDSMx& entry, const QString& s) {
    entry.setTaskFldXL(ini.ReadString(s, modelutil::Latin1("TaskFldXL"), {}));
    entry.setTaskFldDescXL(ini.ReadString(s, modelutil::Latin1("TaskFldDescXL"), {}));
    entry.setTaskFldRequired(ini.ReadBool(s, modelutil::Latin1("TaskFldRequired"), false));
}

} // namespace

void ReadDSM(const TIniDocument& ini, TovDSM& dsm, const QString& sd, const TStep& step) {
    // Reset fixes how many entries the map has; the file's DSMxCount is not read, so the model's
    // count, not the file's, decides which DSMx_i sections are looked at.
    dsm.Reset();
    for (int i = 1; i <= dsm.getCount(); ++i) {
        ReadMapEntry(ini, *dsm.getItems(i), MapEntrySection(sd, i));
        Step(step);
    }
}

void ReadDSMQuill(const TIniDocument& ini, TovDSM& dsm, const QString& sd, const TStep& step) {
    // Entry i of the map is read from section DSMx_ of kSiblingEntry[i-1]: entry 1 from DSMx_3,
    // entry 2 from DSMx_4, entry 9 from DSMx_19. Entries past the ninth keep what Reset gave them.
    static constexpr std::array<int, 9> kSiblingEntry = {3, 4, 9, 10, 11, 12, 17, 18, 19};
    dsm.Reset();
    for (int i = 1; i <= dsm.getCount() && i <= static_cast<int>(kSiblingEntry.size()); ++i) {
        ReadMapEntry(ini, *dsm.getItems(i),
                     MapEntrySection(sd, kSiblingEntry[static_cast<size_t>(i - 1)]));
        Step(step);
    }
}

int CountFilterRows(const TIniDocument& ini, const QString& sd, int limit) {
    int r = 0;
    // Rows count only while they run on without a gap: with DSFx_1, DSFx_2 and DSFx_4 present, the
    // result is 2.
    while (r < limit && ini.SectionExists(FilterRowSection(sd, r + 1))) {
        ++r;
    }
    return r;
}

int ReadDSF(const TIniDocument& ini, TovDSF& dsf, const QString& sd, bool fallback,
            const TStep& step) {
    const QString s = FilterSection(sd);
    dsf.setEnabled(Byte(ini.ReadBool(s, modelutil::Latin1("Enabled"), false)));
    // A negative DSFxCount counts as zero, and rows past MaxFilterRows are left unread.
    const int count = std::max(0, ini.ReadInteger(s, modelutil::Latin1("DSFxCount"), 0));
    const int rows = std::min(count, MaxFilterRows);
    ReadRows(dsf, rows, step, [&](TovDSFx& row, int j) {
        const QString r = FilterRowSection(sd, j);
        row.setAndFlag(Byte(ini.ReadBool(r, modelutil::Latin1("AndFlag"), true)));
        row.setTaskFldXL(ini.ReadString(r, modelutil::Latin1("TaskFldXL"), {}));
        row.setTaskFldDescXL(ini.ReadString(r, modelutil::Latin1("TaskFldDescXL"), {}));
        row.setFilterOperator(TovDSFx::getFilterOperatorOfKeyword(
            ini.ReadString(r, modelutil::Latin1("FilterOperator"), modelutil::Latin1("Equals"))));
        QString value = ini.ReadString(r, modelutil::Latin1("TaskFldValueXL"), {});
        // Only when fallback is asked for and TaskFldValueXL is missing or empty does the
        // TaskTaskFldValueXL key supply the value.
        if (fallback && value.isEmpty()) {
            value = ini.ReadString(r, modelutil::Latin1("TaskTaskFldValueXL"), {});
        }
        row.setTaskFldValueXL(value);
    });
    int unread = 0;
    // The return value counts the row sections past the limit that exist in an unbroken run and
    // lie within DSFxCount. Were the limit 10, with DSFxCount 13 and sections DSFx_11 and DSFx_12
    // present but DSFx_13 absent, it would return 2. It is 0 whenever the count is within the
    // limit.
    for (int j = MaxFilterRows + 1; j <= count && ini.SectionExists(FilterRowSection(sd, j)); ++j) {
        ++unread;
    }
    return unread;
}

void WriteDescription(TIniDocument& ini, const TovSD& item, const QString& sd) {
    ini.WriteString(sd, modelutil::Latin1("Description"), item.getDescription());
}

void WritePD(TIniDocument& ini, const TovPD& pd, const QString& sd) {
    const QString s = Sub(sd, "PD");
    ini.WriteString(s, modelutil::Latin1("ProjectTitle"), pd.getProjectTitle());
    ini.WriteString(s, modelutil::Latin1("ProjectNumber"), pd.getProjectNumber());
    ini.WriteString(s, modelutil::Latin1("ProjectClient"), pd.getProjectClient());
}

void WriteSCF(TIniDocument& ini, const TovSCF& scf, const QString& sd) {
    const QString s = Sub(sd, "SCF");
    ini.WriteString(s, modelutil::Latin1("DSF_DrivePathFilenameExtnXL"),
                    scf.getDSF_DrivePathFilenameExtnXL());
    ini.WriteString(s, modelutil::Latin1("DSF_OpenPasswordXL"), scf.getDSF_OpenPasswordXL());
    ini.WriteString(s, modelutil::Latin1("DSF_TaskWS"), scf.getDSF_TaskWS());
    ini.WriteInteger(s, modelutil::Latin1("DSF_THR"), scf.getDSF_THR());
    ini.WriteString(s, modelutil::Latin1("TF_DrivePathFilenameExtnXL"),
                    scf.getTF_DrivePathFilenameExtnXL());
    ini.WriteString(s, modelutil::Latin1("TF_OpenPasswordXL"), scf.getTF_OpenPasswordXL());
    ini.WriteString(s, modelutil::Latin1("TF_ProjectSummaryWS"), scf.getTF_ProjectSummaryWS());
    ini.WriteString(s, modelutil::Latin1("TF_ChartDataWS"), scf.getTF_ChartDataWS());
    ini.WriteString(s, modelutil::Latin1("OF_DrivePathFilenameExtnXL"),
                    scf.getOF_DrivePathFilenameExtnXL());
}

void WriteSCO(TIniDocument& ini, const TovSCO& sco, const QString& sd) {
    const QString s = Sub(sd, "SCO");
    ini.WriteBool(s, modelutil::Latin1("GenerateBL"), sco.getGenerateBL() != 0);
    ini.WriteBool(s, modelutil::Latin1("GenerateACT"), sco.getGenerateACT() != 0);
    // The cut-off is written as a whole day number through WholeDay, which drops any time of day
    // and keeps the value within int.
    ini.WriteInteger(s, modelutil::Latin1("CutOffDate"), WholeDay(sco.getCutOffDate()));
    ini.WriteBool(s, modelutil::Latin1("GenerateTGT"), sco.getGenerateTGT() != 0);
    ini.WriteBool(s, modelutil::Latin1("GraphMH"), sco.getGraphMH() != 0);
    ini.WriteString(s, modelutil::Latin1("MHQty"), TovSCO::getQuantityKeyword(sco.getMHQty()));
    ini.WriteBool(s, modelutil::Latin1("GraphCost"), sco.getGraphCost() != 0);
    ini.WriteString(s, modelutil::Latin1("CostQty"), TovSCO::getQuantityKeyword(sco.getCostQty()));
}

void WriteDSM(TIniDocument& ini, const TovDSM& dsm, const QString& sd, const TStep& step) {
    // DSMxCount is written for the map, yet ReadDSM and ReadDSMQuill go by the model's own count
    // when reading.
    ini.WriteInteger(sd + QStringLiteral("\\DSM"), modelutil::Latin1("DSMxCount"), dsm.getCount());
    for (int i = 1; i <= dsm.getCount(); ++i) {
        const TovDSMx& entry = *dsm.getItems(i);
        const QString s = MapEntrySection(sd, i);
        ini.WriteString(s, modelutil::Latin1("TaskFldXL"), entry.getTaskFldXL());
        ini.WriteString(s, modelutil::Latin1("TaskFldDescXL"), entry.getTaskFldDescXL());
        ini.WriteBool(s, modelutil::Latin1("TaskFldRequired"), entry.getTaskFldRequired());
        Step(step);
    }
}

void WriteDSF(TIniDocument& ini, const TovDSF& dsf, const QString& sd, const TStep& step) {
    const QString s = FilterSection(sd);
    // Rows 1..count are written in order with no gaps, which is the run that CountFilterRows and
    // ReadDSF read back.
    ini.WriteInteger(s, modelutil::Latin1("DSFxCount"), dsf.getCount());
    ini.WriteBool(s, modelutil::Latin1("Enabled"), dsf.getEnabled() != 0);
    for (int j = 1; j <= dsf.getCount(); ++j) {
        const TovDSFx& row = *dsf.getItems(j);
        const QString r = FilterRowSection(sd, j);
        ini.WriteBool(r, modelutil::Latin1("AndFlag"), row.getAndFlag() != 0);
        ini.WriteString(r, modelutil::Latin1("TaskFldXL"), row.getTaskFldXL());
        ini.WriteString(r, modelutil::Latin1("TaskFldDescXL"), row.getTaskFldDescXL());
        ini.WriteString(r, modelutil::Latin1("FilterOperator"),
                        TovDSFx::getFilterOperatorKeyword(row.getFilterOperator()));
        ini.WriteString(r, modelutil::Latin1("TaskFldValueXL"), row.getTaskFldValueXL());
        Step(step);
    }
}

// Oldest layout.

namespace {

// For example, OldSection("SCOs", "SCO", 2) gives "Ovik KRV\\SCOs\\SCO2".
QString OldSection(const char* group, const char* item, int n) {
    return OldRoot() + kSep + modelutil::Latin1(group) + kSep + modelutil::Latin1(item) +
           QString::number(n);
}

// For example, OldFilterRowSection(2, 5) gives "Ovik KRV\\SFs\\SF2\\SFX5".
QString OldFilterRowSection(int n, int j) {
    return OldSection("SFs", "SF", n) + QStringLiteral("\\SFX") + QString::number(j);
}

} // namespace

bool OldDefinitionExists(const TIniDocument& ini, int n) {
    return ini.SectionExists(OldSection("SDs", "SD", n));
}

void ReadDescriptionOld(const TIniDocument& ini, TovSD& item, int n) {
    item.setDescription(ini.ReadString(OldSection("SDs", "SD", n), modelutil::Latin1("Desc"), {}));
}

void ReadSCFOld(const TIniDocument& ini, TovSCF& scf, int n) {
    const QString s = OldSection("SCFs", "SCF", n);
    // Only the workbook path, password, task sheet and XLdFilePath come from the file; DSF_THR,
    // the TF file and its sheet names take the same defaults as a current file that lacks those
    // keys.
    scf.setDSF_DrivePathFilenameExtnXL(ini.ReadString(s, modelutil::Latin1("XLsFilePath"), {}));
    scf.setDSF_OpenPasswordXL(ini.ReadString(s, modelutil::Latin1("XLsOpenPwd"), {}));
    scf.setDSF_TaskWS(
        ini.ReadString(s, modelutil::Latin1("XLsWS"), modelutil::Latin1("Task_Table1")));
    scf.setDSF_THR(1);
    scf.setTF_DrivePathFilenameExtnXL(scf.getDefaultTF());
    scf.setTF_OpenPasswordXL(QString());
    scf.setTF_ProjectSummaryWS(modelutil::Latin1("Project Summary"));
    scf.setTF_ChartDataWS(modelutil::Latin1("Chart Data"));
    scf.setOF_DrivePathFilenameExtnXL(
        ini.ReadString(s, modelutil::Latin1("XLdFilePath"), scf.getDefaultOF()));
}

bool ParseOldDate(const QString& text, double& day) {
    const QString t = text.trimmed();
    // A text of two characters or fewer is never taken as a date.
    if (t.size() <= 2) {
        return false;
    }
    const QLocale system = QLocale::system();
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QString formats[] = {QStringLiteral("dd-MMM-yyyy"), QStringLiteral("d-MMM-yyyy"),
                               system.dateFormat(QLocale::ShortFormat),
                               QStringLiteral("yyyy-MM-dd")};
    // Formats are tried in order, each first in the system locale and then in US English, so month
    // names in either language are accepted. The first valid date wins.
    for (const QString& format : formats) {
        for (const QLocale* locale : {&system, &english}) {
            const QDate date = locale->toDate(t, format);
            if (date.isValid()) {
                // The day number counts from 30 December 1899: 1 January 1900 gives 2.
                day = static_cast<double>(QDate(1899, 12, 30).daysTo(date));
                return true;
            }
        }
    }
    return false;
}

void ReadSCOOld(const TIniDocument& ini, TovSCO& sco, int n) {
    const QString s = OldSection("SCOs", "SCO", n);
    // The one DataACT flag sets both GenerateACT and GenerateTGT.
    const uint8_t actual = Byte(
        IsTrueText(ini.ReadString(s, modelutil::Latin1("DataACT"), modelutil::Latin1("FALSE"))));
    sco.setGenerateBL(Byte(
        IsTrueText(ini.ReadString(s, modelutil::Latin1("DataBL"), modelutil::Latin1("FALSE")))));
    sco.setGenerateACT(actual);
    sco.setGenerateTGT(actual);
    sco.setGraphMH(Byte(
        IsTrueText(ini.ReadString(s, modelutil::Latin1("DataMH"), modelutil::Latin1("FALSE")))));
    sco.setGraphCost(Byte(
        IsTrueText(ini.ReadString(s, modelutil::Latin1("DataCOST"), modelutil::Latin1("FALSE")))));
    double day = 0;
    // A text that is no date reads as today.
    if (!ParseOldDate(ini.ReadString(s, modelutil::Latin1("CutOffDate"), {}), day)) {
        day = WholeDay(modelutil::ModelToday());
    }
    sco.setCutOffDate(day);
    // Only the text EXPENDED gives 1; TOTAL, a missing key or any other text gives 0.
    const auto quantity = [&](const char* key) -> uint8_t {
        return modelutil::SameTextAZ(
                   ini.ReadString(s, modelutil::Latin1(key), modelutil::Latin1("TOTAL")).trimmed(),
                   modelutil::Latin1("EXPENDED"))
                   ? 1
                   : 0;
    };
    sco.setMHQty(quantity("ActMH"));
    sco.setCostQty(quantity("ActCOST"));
}

void ReadDSMOld(const TIniDocument& ini, TovDSM& dsm, int n, const TStep& step) {
    // As in ReadDSM, the model's count after Reset decides how many SMX sections are read, here
    // from SMX1 upward under the definition's SM group.
    dsm.Reset();
    const QString map = OldSection("SMs", "SM", n);
    for (int i = 1; i <= dsm.getCount(); ++i) {
        const QString s = map + QStringLiteral("\\SMX") + QString::number(i);
        TovDSMx& entry = *dsm.getItems(i);
        entry.setTaskFldXL(ini.ReadString(s, modelutil::Latin1("XLSourceFld"), {}));
        entry.setTaskFldDescXL(ini.ReadString(s, modelutil::Latin1("Desc"), {}));
        entry.setTaskFldRequired(ini.ReadBool(s, modelutil::Latin1("Enabled"), false));
        Step(step);
    }
}

int CountFilterRowsOld(const TIniDocument& ini, int n, int limit) {
    int r = 0;
    while (r < limit && ini.SectionExists(OldFilterRowSection(n, r + 1))) {
        ++r;
    }
    return r;
}

int ReadDSFOld(const TIniDocument& ini, TovDSF& dsf, int n, const TStep& step) {
    dsf.setEnabled(Byte(IsTrueText(ini.ReadString(
        OldSection("SFs", "SF", n), modelutil::Latin1("Enabled"), modelutil::Latin1("FALSE")))));
    // The old layout keeps no row count: rows are as many as the unbroken run of SFX sections, up
    // to the limit.
    const int rows = CountFilterRowsOld(ini, n, MaxFilterRows);
    ReadRows(dsf, rows, step, [&](TovDSFx& row, int j) {
        const QString r = OldFilterRowSection(n, j);
        row.setAndFlag(Byte(
            IsTrueText(ini.ReadString(r, modelutil::Latin1("AndFlg"), modelutil::Latin1("TRUE")))));
        row.setTaskFldXL(ini.ReadString(r, modelutil::Latin1("XLSourceFld"), {}));
        row.setTaskFldDescXL(ini.ReadString(r, modelutil::Latin1("Desc"), {}));
        row.setFilterOperator(TovDSF::getFilterOperatorOfLegacyKeyword(
            ini.ReadString(r, modelutil::Latin1("Action"), modelutil::Latin1("EQUAL TO"))));
        row.setTaskFldValueXL(ini.ReadString(r, modelutil::Latin1("Value"), {}));
    });
    int unread = 0;
    // Sections past the limit are counted while they run on without a gap. They are reported only
    // when the read run reached the limit, since a shorter run has already stopped at a missing
    // row.
    while (ini.SectionExists(OldFilterRowSection(n, MaxFilterRows + unread + 1))) {
        ++unread;
    }
    return rows < MaxFilterRows ? 0 : unread;
}

} // namespace datafile
