#pragma once

#include "platform/save/HeldFolder.h"

#include <QString>
#include <memory>
#include <vector>

namespace platform {

// What one save put aside beside its locked temporary file TEMP, recorded in the folder itself
// (SaveNames.h): each file moved away from a name the save was about to fill is kept as
// TEMP.aside-TAG.RANDOM, and each name found empty is marked by TEMP.absent-TAG.RANDOM (TAG: a
// short word the save gives each name, such as a backup copy's number; RANDOM drawn as the name is
// made, which is made only where nothing is, so that no name another user makes first can stop
// the save or take the place of what it keeps). While the save runs, it puts them back
// when it fails, or drops them once it stands. A save killed part-way leaves the record with its
// temporary file: the next save reads it from the folder (through the tags) and puts everything
// back before it changes anything. So what a save set aside is never removed before the save has
// ended or the file is back under its own name.
class PutAside {
public:
    // One name put aside (file) or found empty (not file), and the name it is kept under (the
    // file put aside, or the mark).
    struct Entry {
        QString name;
        QString tag;
        bool file;
        QString kept;
    };

    // The record of the save whose temporary file is `temp` in folder (empty at first), of a file
    // with those rights: a name that no user who may write it made is neither moved nor kept by
    // add.
    PutAside(std::shared_ptr<const HeldFolder> folder, QString temp,
             std::vector<Entry> entries = {}, FileRights rights = FileRights::ofNewFile());

    bool empty() const { return entries_.empty(); }

    // Puts the file under name aside, as the save is about to rename another file to that name;
    // when there is none, marks that the name was empty. Raises platform::Exception (ForeignName
    // when a name that no writer of the file made is there: it is neither moved nor replaced).
    void add(const QString& name, const QString& tag);
    // Undoes every add, the last first: each file goes back under its name (replacing what was
    // renamed there since), each name that was empty is emptied again. What cannot be put back
    // stays in the record (and in the folder, for the next save); the return says what and where
    // (empty when everything went back).
    QString putBack();
    // The save stands (its last rename is made): nothing goes back from now on. Raises nothing
    // and allocates nothing, so that no failure after the point of no return puts back.
    void stand() noexcept;
    // The save stands: what was put aside goes. What cannot be removed is left for the next
    // save's clean-up, which removes it once the temporary file is gone. Raises nothing.
    void drop() noexcept;
    // Puts back what a killed save left (the clean-up of the next save), then removes its
    // temporary file: only once every record of what was put aside is gone, so that an attempt
    // stopped part-way is done again by the next. A name that a user who may not write the file
    // of the file saved (given at construction) holds now is his: what the save moved there is
    // gone, and nothing is put back over it. Raises platform::Exception naming the file that could
    // not be put back or removed and the cause (another user's file, with its owner); nothing that
    // stays then reads as a finished save.
    void restore();

private:
    // Puts one entry back: empty, or what stays and why.
    QString back(const Entry& entry) const;
    // Records the entry, then moves the file under name aside (or, where there is none, marks
    // the name absent) under a name drawn anew: false when another entry holds that name.
    bool keep(const QString& name, const QString& tag);

    std::shared_ptr<const HeldFolder> folder_;
    QString temp_;
    std::vector<Entry> entries_;
    FileRights rights_;
    std::vector<Entry> standing_; // put aside by a save that stands: to be removed
};

} // namespace platform
