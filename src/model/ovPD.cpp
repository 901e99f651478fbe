/*
 * Keeps the project title, number and client as text that is read back through TrimControl and
 * stored through AssignStoredText; Validate cuts any of them that is too long and reports it.
 */
#include "model/ovPD.h"

#include "model/ModelUtils.h"
#include "model/ovDV.h"
#include "services/ovUIL.h"

namespace {} // namespace

void TovPD::Reset() {
    ProjectTitle.clear();
    ProjectNumber.clear();
    ProjectClient.clear();
}

QString TovPD::getProjectTitle() const {
    return TrimControl(ProjectTitle);
}
void TovPD::setProjectTitle(const QString& value) {
    modelutil::AssignStoredText(ProjectTitle, value);
}
QString TovPD::getProjectNumber() const {
    return TrimControl(ProjectNumber);
}
void TovPD::setProjectNumber(const QString& value) {
    modelutil::AssignStoredText(ProjectNumber, value);
}
QString TovPD::getProjectClient() const {
    return TrimControl(ProjectClient);
}
void TovPD::setProjectClient(const QString& value) {
    modelutil::AssignStoredText(ProjectClient, value);
}

// Checks each field in turn. One over 255 characters is reported against definition entry n, using
// DV's message from that length check, and is then cut by StrLeft to 255. The value that gets cut
// is the trimmed one from the getter, not the raw field. Returns true when any field was cut.
bool TovPD::Validate(int n) {
    struct Field {
        int captionId;
        QString (TovPD::*get)() const;
        void (TovPD::*set)(const QString&);
    };
    static const Field fields[] = {
        {744, &TovPD::getProjectTitle, &TovPD::setProjectTitle},
        {745, &TovPD::getProjectNumber, &TovPD::setProjectNumber},
        {746, &TovPD::getProjectClient, &TovPD::setProjectClient},
    };
    bool changed = false;
    for (const Field& f : fields) {
        const QString caption = UIT(f.captionId);
        const QString value = (this->*f.get)();
        if (DV->CheckTextLength(caption, value, 255)) {
            DV->AddDFVErr(n, caption, DV->getMsgText());
            (this->*f.set)(modelutil::StrLeft(value, 255));
            changed = true;
        }
    }
    return changed;
}
