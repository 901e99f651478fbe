#pragma once

#include "platform/MemoryAllowance.h"
#include "workbook/Error.h"
#include "workbook/detail/PartText.h"
#include "workbook/detail/StructureMemory.h"

#include <pugixml.hpp>

#include <QString>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

struct zip;

namespace workbook::detail {

class ContentTypeIndex;
class DeflateJobs;
class PartReader;

// One relationship of a part, its target resolved to a part name ("xl/worksheets/sheet1.xml").
struct Relationship {
    std::string id;
    std::string type;
    std::string target;
    bool external = false;
};

// Part names in a package compare ignoring the case of a..z.
bool samePartName(const std::string& a, const std::string& b);
struct PartNameLess {
    bool operator()(const std::string& a, const std::string& b) const;
};

// What a package may take in memory, set from the largest task lists real workbooks hold: a
// header row and 1,048,575 rows of 30 numbers, every number a computed amount of 17 significant
// digits. As LibreOffice Calc writes it (seven attributes on each row; reference, style and type
// on each cell) the sheet holds 97 attributes a row, 101.7 million in all, in at most 1,869
// bytes a row: 1.83 GiB. As Excel writes it (three on each row, two on each cell), 66 million
// attributes in 1.59 GiB. Both count three tree nodes for each cell (its element, its value's
// element and the value's text): 95.4 million. Each limit is about half as much again; all
// parts together may hold such a sheet and a gigabyte beside it. The 160 million empty cells an
// inflation bomb packs into about a megabyte stay beyond the node limit.
// Opened and indexed, a sheet takes about 78 bytes for each empty cell and 46 for each attribute,
// their text included (StructureMemory.h). So these limits bound what a part's tree takes, whatever
// its XML holds, to about 19 GiB (as many nodes and attributes as allowed in the fewest bytes, and
// the rest of the part's text beside them), where the largest sheet above takes about 10 GiB as
// Calc writes it and 8.4 GiB as Excel does (bench_workbook largest). Nodes are counted as the text
// is inflated: every '<' that does not close an element and every '>' followed by text; attributes
// as every '=' (see MarkupCounts). No part may inflate to more than kMaxPartSize, nor all parts
// together to more than kMaxInflatedTotal: both are checked against the sizes the zip directory
// declares before a part is inflated, and a part may not inflate to more than its declared size.
// Within these limits, what the parts that are read take, and what is built from them, is
// charged to the package's memory ledger as it is taken: bounded by what the file holds and what
// the machine has (platform/MemoryAllowance.h). A part that is never read takes nothing.
inline constexpr uint64_t kMaxPartSize = uint64_t(3) << 30;
inline constexpr uint64_t kMaxInflatedTotal = uint64_t(4) << 30;
inline constexpr uint64_t kMaxPartNodes = 150'000'000;
inline constexpr uint64_t kMaxPartAttributes = 150'000'000;
// Parts declared at least this large are read through once, counted and not kept, before they
// are parsed: a part beyond the limits is then refused before its tree takes any memory (at
// the cost of inflating a sheet of a million rows twice). Below it no part can pass the node or
// attribute limits, and a tree of the densest XML takes about half a gigabyte.
inline constexpr uint64_t kCountedAheadSize = uint64_t(16) << 20;
// The deepest element nesting a part may have: real parts nest a few dozen levels at most, and
// removing a subtree recurses once per level.
inline constexpr int kMaxXmlDepth = 256;
// Worksheets and shared-strings parts from this size on are parsed while they are inflated (see
// StreamedParse.h).
inline constexpr uint64_t kStreamedParseSize = uint64_t(2) << 20;

// The OOXML package: the zip archive held in memory, one entry per part. A part is parsed on
// first use and edited in place; a part that was never marked modified is written back with its
// original compressed bytes, untouched. The memory its parts' texts and trees take is charged to
// its ledger, the trees' as they grow (each part's to the use "the part P"): beyond what the
// ledger allows, the work raises platform::MemoryRefused.
class Package {
public:
    // Reads the archive from memory; raises workbook::Error when it is not a zip archive. Its
    // ledger belongs to the operation this thread is in (or to one of its own), and may take what
    // the file's size justifies, or `memoryLimit` when given.
    Package(std::string archiveBytes, const QString& fileName,
            std::optional<uint64_t> memoryLimit = std::nullopt);
    ~Package();
    Package(const Package&) = delete;
    Package& operator=(const Package&) = delete;

    // The name of the workbook's file, as messages name it.
    const QString& fileName() const { return fileName_; }
    bool has(const std::string& part) const;
    // Part names in archive order (added parts last).
    std::vector<std::string> partNames() const;

    // The part's current bytes (serialised again when its XML was edited).
    std::string bytes(const std::string& part) const;
    // Hands the part's current text to `take` piece by piece, in order, in UTF-8 whatever it is
    // written in, without keeping it: an untouched part is inflated once, within the limits a
    // parse of it would meet.
    void scan(const std::string& part, const std::function<void(std::string_view)>& take) const;
    // The part's XML tree, parsed on first use with whitespace-only text kept (a part written in
    // UTF-16 is converted to UTF-8 first, and is written in UTF-8 when saved edited).
    pugi::xml_document& xml(const std::string& part);
    bool isParsed(const std::string& part) const;
    // The chart points that markers in the part's XML tree stand for (see ChartCache.h), put in
    // their places whenever the part is serialised.
    std::vector<CachePoints>& points(const std::string& part);
    // Records that the part's XML tree was changed; it is serialised and deflated on save.
    void markModified(const std::string& part);
    bool isModified(const std::string& part) const;
    // Adds or replaces a part with raw bytes.
    void setBytes(const std::string& part, std::string bytes);
    void remove(const std::string& part);

    // What the package's parts and what is built from them take, and may take.
    platform::MemoryLedger& ledger() const { return *ledger_; }
    // The memory use the part's text and tree are charged to ("the part P" of its ledger).
    platform::MemoryUse& memoryOf(const std::string& part);
    // The memory use what the program writes into the part (values, rows, what grows with them)
    // is charged to: its caller's, when the thread has a requester (a run's project), else the
    // part's own, held to the operation's allowance only, as the file does not decide it.
    platform::MemoryUse& writtenMemoryOf(const std::string& part);
    // The part will be read as `role`: a part large enough to be counted before it is parsed is
    // refused then when its tree and what its role builds would plainly take more than the
    // ledger allows.
    void setRole(const std::string& part, PartRole role);
    // The failure of running out of memory while the part is read or used.
    Error outOfMemory(const std::string& part) const;

    // Relationships of a part (from its _rels part), targets resolved.
    std::vector<Relationship> relationships(const std::string& part);
    static std::string relsPartOf(const std::string& part);
    static std::string resolveTarget(const std::string& sourcePart, const std::string& target);
    // Removes the relationships with those resolved targets from the part's _rels part, in one
    // walk of it however many there are.
    void removeRelationshipsTo(const std::string& sourcePart,
                               const std::set<std::string, PartNameLess>& targets);
    void removeRelationshipTo(const std::string& sourcePart, const std::string& target) {
        removeRelationshipsTo(sourcePart, {target});
    }

    // Content type of a part from [Content_Types].xml (override, then default by extension).
    std::string contentType(const std::string& part);
    void setContentTypeOverride(const std::string& part, const std::string& type);
    void removeContentTypeOverride(const std::string& part);

    // Starts deflating the changed parts among `parts` on threads while the caller goes on:
    // their text must not change until writeTo, which takes them from there. What they take
    // compressed is charged to a ledger of the save's own, bounded by the machine.
    void deflateAhead(const std::vector<std::string>& parts);
    // Drops what deflateAhead started and not yet written.
    void stopDeflating();
    // Writes the package to `path`: untouched parts copied without recompression, changed
    // parts deflated at a fast level. Raises workbook::Error when it is not written, also when
    // it cannot get its memory. The thread's wait hook runs every slice until the new file
    // replaces the old one, never after: an exception it raises goes on unchanged, with the old
    // file as it was and no temporary file left. Once the new file is in place the save stands:
    // returns why a power cut may undo it (its folder could not be flushed to the disk), else an
    // empty text.
    QString writeTo(const QString& path);

private:
    // Hands a changed part to the deflating threads (once).
    void addDeflateJob(const std::string& part);

    struct Entry {
        int64_t index = -1; // in the source archive, -1 for an added part
        bool modified = false;
        bool removed = false;
        // The part's tree, and the text it was parsed from in place (declared first so that
        // it outlives the tree).
        std::unique_ptr<std::string> docText;
        std::unique_ptr<pugi::xml_document> doc;
        size_t textSize = 0; // of the text the tree was parsed from
        std::unique_ptr<std::string> replacement;
        std::vector<CachePoints> points;
        mutable bool counted = false; // its inflated size is in inflatedTotal_
        // Read through within the limits before it was parsed: what its text makes.
        mutable std::optional<MarkupCounts> countedAhead;
        PartRole role = PartRole::Tree;
        platform::MemoryUse* memory = nullptr; // made on first use
        platform::MemoryCharge textCharge;     // the text its tree was parsed from
    };
    platform::MemoryUse& memoryOf(Entry& entry, const std::string& part);
    std::string readOriginal(const Entry& entry, const std::string& part) const;
    // Reads a large part through once without keeping it, so that it is refused before any
    // memory is taken when it passes the limits, or when what it makes would pass what its
    // ledger allows.
    void checkAhead(const Entry& entry, const std::string& part) const;
    // A reader of the part's original bytes, once a large part was read through.
    std::unique_ptr<PartReader> openPart(const Entry& entry, const std::string& part) const;
    // The part's whole text; `charge`, when given, holds what its memory takes as it is taken.
    std::string readAll(const Entry& entry, PartReader& reader,
                        platform::MemoryCharge* charge = nullptr) const;
    // Counts the part's inflated size against the package's total, once.
    void countInflated(const Entry& entry, uint64_t size) const;
    // Parses the part, its memory charged to its use; running out of memory is reported so.
    void parse(Entry& entry, const std::string& part);
    void parseCharged(Entry& entry, const std::string& part);
    // Raises when the tree nests deeper than a part may.
    void checkParsed(const pugi::xml_document& doc, const std::string& part) const;
    // The index of the content types, made on first use.
    ContentTypeIndex& contentTypeIndex();
    // Drops what indexes the part's tree, which is about to go.
    void forgetIndexesOf(const std::string& part);
    // About how long a changed part's text is (its original text, its chart points), to spread
    // the deflating over threads.
    static size_t textSizeEstimate(const Entry& entry);

    std::string archiveBytes_;
    QString fileName_;
    std::shared_ptr<platform::MemoryLedger> ledger_;
    platform::MemoryCharge archiveCharge_; // the file itself, held in memory
    platform::MemoryCharge partsCharge_;   // its list of parts
    zip* archive_ = nullptr;
    std::vector<std::string> order_;
    std::map<std::string, Entry, PartNameLess> entries_;
    mutable uint64_t inflatedTotal_ = 0;
    // The content types' elements, indexed on first use (see contentType).
    std::unique_ptr<ContentTypeIndex> contentTypes_;
    // What a save's compressed parts take (see addDeflateJob).
    std::shared_ptr<platform::MemoryLedger> saving_;
    // Declared last: its threads stop before the trees they read go.
    std::unique_ptr<DeflateJobs> deflating_;
};

// Parse options every part uses. An element's leading character data is kept as the element's
// value rather than as a node of its own (a sheet's <v>1</v> is one node, not two: a quarter
// less memory for a large sheet); text() and child_value() read it either way, and it is
// written back where it stood.
inline constexpr unsigned kParseOptions = pugi::parse_default | pugi::parse_declaration |
                                          pugi::parse_ws_pcdata | pugi::parse_embed_pcdata;

} // namespace workbook::detail
