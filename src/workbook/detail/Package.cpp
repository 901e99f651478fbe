/*
 * Holds an OOXML zip package in memory and serves its parts as raw bytes, as streamed UTF-8
 * pieces, or as pugixml trees parsed on first use. The constructor opens the archive over the held
 * bytes, records each file entry both in archive order and in a case-insensitive map, and refuses
 * duplicate names or oversized declared sizes before anything is inflated. Reads go through
 * openPart, which counts a large part ahead first, and then through readAll or the streamed
 * parser; each part's inflated size is added once to inflatedTotal_, which every new PartReader is
 * given. Edits either change a parsed tree and call markModified, or replace a part's bytes
 * through setBytes; bytes() prefers the edited tree, then the replacement, then the original. The
 * relationship and content-type helpers work on the _rels parts and [Content_Types].xml through
 * the same trees, the latter through an index built on first use and dropped whenever that part's
 * tree goes.
 */
#include "workbook/detail/Package.h"

#include "platform/Exception.h"
#include "platform/FileAccess.h"
#include "workbook/Error.h"
#include "workbook/WaitHook.h"
#include "workbook/detail/ContentTypes.h"
#include "workbook/detail/DeflateJobs.h"
#include "workbook/detail/PartEncoding.h"
#include "workbook/detail/PartReader.h"
#include "workbook/detail/PartText.h"
#include "workbook/detail/StreamedParse.h"
#include "workbook/detail/TreeMemory.h"
#include "workbook/detail/XmlEdit.h"

#include <algorithm>
#include <exception>
#include <new>
#include <optional>
#include <zip.h>

namespace workbook::detail {

namespace {

// libzip's text for the error recorded while opening, used in the "not a valid workbook package"
// message.
QString zipMessage(zip_error_t* error) {
    return QString::fromUtf8(zip_error_strerror(error));
}

// Folds only A..Z, independent of locale, so part-name comparisons match for every byte outside
// that range.
char asciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? char(c + ('a' - 'A')) : c;
}

// True when the tree nests deeper than `limit` levels. pugixml's own walk goes without recursion
// and without a call into the library for each step (a large sheet has a million nodes), passing
// a wait point every few thousand nodes.
bool deeperThan(const pugi::xml_document& doc, int limit) {
    // Walker that stops the traversal at the first node deep enough; the wait counter lets the
    // wait hook run during a long walk.
    class DepthWalker : public pugi::xml_tree_walker {
    public:
        explicit DepthWalker(int limit) : limit_(limit) {}
        bool deeper = false;
        bool for_each(pugi::xml_node&) override {
            wait_.step();
            // The document's children are at depth 0 here and at level 1 of the limit.
            deeper = depth() >= limit_;
            return !deeper;
        }

    private:
        int limit_;
        WaitCounter wait_;
    } walker(limit);
    // traverse takes a non-const document, but the walker only reads nodes, so the cast leaves the
    // tree unchanged.
    const_cast<pugi::xml_document&>(doc).traverse(walker);
    return walker.deeper;
}

} // namespace

// Equal lengths are required first, so "xl/A.xml" matches "XL/a.xml" but never a longer name.
bool samePartName(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (asciiLower(a[i]) != asciiLower(b[i])) {
            return false;
        }
    }
    return true;
}

// Orders by folded bytes compared as unsigned, and a prefix sorts first ("xl" before "xl/"). Names
// differing only in case are equivalent keys, so the map holds at most one entry for them.
bool PartNameLess::operator()(const std::string& a, const std::string& b) const {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const char x = asciiLower(a[i]);
        const char y = asciiLower(b[i]);
        if (x != y) {
            return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
        }
    }
    return a.size() < b.size();
}

// Members are initialised in declaration order, so archiveBytes_ already holds the moved bytes
// when the ledger and archiveCharge_ read its size. A ledger refusal surfaces as a workbook Error.
Package::Package(std::string archiveBytes, const QString& fileName,
                 std::optional<uint64_t> memoryLimit)
    : archiveBytes_(std::move(archiveBytes)), fileName_(fileName),
      ledger_(platform::MemoryLedger::create(
          platform::MemoryAllowance::current(), QStringLiteral("The workbook %1").arg(fileName),
          archiveBytes_.size(), memoryLimit,
          [](const QString& message) { throw Error(kRejectedReference, message); })),
      archiveCharge_(&ledger_->use(QStringLiteral("its file")), archiveBytes_.size()),
      partsCharge_(&ledger_->use(QStringLiteral("the list of its parts")), 0) {
    useTreeMemory();
    zip_error_t error;
    zip_error_init(&error);
    // freep is 0, so libzip reads the held bytes without owning them; archiveBytes_ must outlive
    // archive_.
    zip_source_t* source =
        zip_source_buffer_create(archiveBytes_.data(), archiveBytes_.size(), 0, &error);
    if (source != nullptr) {
        archive_ = zip_open_from_source(source, ZIP_RDONLY, &error);
        if (archive_ == nullptr) {
            // A source whose open failed is still the caller's to free; once the open succeeds,
            // the archive owns it.
            zip_source_free(source);
        }
    }
    // A throwing constructor runs no destructor, so every later refusal below discards archive_
    // itself before it throws.
    if (archive_ == nullptr) {
        const QString message = zipMessage(&error);
        zip_error_fini(&error);
        throw Error(kRejectedReference,
                    QStringLiteral("The file %1 is not a valid workbook package: %2.")
                        .arg(fileName, message));
    }
    zip_error_fini(&error);
    const zip_int64_t count = zip_get_num_entries(archive_, 0);
    uint64_t declaredTotal = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* name = zip_get_name(archive_, zip_uint64_t(i), 0);
        if (name == nullptr) {
            continue;
        }
        std::string part(name);
        // Unnamed entries and directory entries (names ending in '/') are not parts and are left
        // out of order_ and entries_.
        if (part.empty() || part.back() == '/') {
            continue;
        }
        // The map compares names case-insensitively, so "xl/a.xml" and "XL/A.xml" in one archive
        // are refused as the same part.
        if (entries_.count(part) != 0) {
            zip_discard(archive_);
            archive_ = nullptr;
            throw Error(kRejectedReference,
                        QStringLiteral("The file %1 is not a valid workbook package: it holds the "
                                       "part %2 twice.")
                            .arg(fileName, QString::fromStdString(part)));
        }
        try {
            // The part's entry and its name, twice, charged before they are made.
            partsCharge_.hold(partsCharge_.bytes() + kNameMapEntryMemory + sizeof(Entry) +
                              2 * (part.capacity() + 1));
            platform::reserveCharged(order_, order_.size() + 1, partsCharge_);
        } catch (...) {
            zip_discard(archive_);
            archive_ = nullptr;
            throw;
        }
        // Skipped when the charge fails: a refused entry is never half recorded.
        order_.push_back(part);
        Entry& entry = entries_[part];
        entry.index = i;
        // Refused before anything is inflated when the directory declares more than a
        // workbook can hold (parts are then held to their declared sizes as they inflate).
        zip_stat_t stat;
        zip_stat_init(&stat);
        // Entries whose size libzip cannot state are not added to declaredTotal; the readers still
        // hold each part to its declared size as it inflates.
        if (zip_stat_index(archive_, zip_uint64_t(i), 0, &stat) == 0 &&
            (stat.valid & ZIP_STAT_SIZE) != 0) {
            declaredTotal += stat.size;
            // A single part declaring 3.5 GiB passes the 3 GiB part limit and is refused on its
            // own. Three parts of 1.5 GiB each pass no part limit, but the third brings the total
            // to 4.5 GiB over 4 GiB, so the message adds "with the parts before it".
            if (stat.size > kMaxPartSize || declaredTotal > kMaxInflatedTotal) {
                zip_discard(archive_);
                archive_ = nullptr;
                throw Error(kRejectedReference,
                            QStringLiteral("The part %1 of %2 inflates to more than a workbook "
                                           "can hold%3; the file is damaged or built to exhaust "
                                           "memory.")
                                .arg(QString::fromStdString(part), fileName,
                                     stat.size > kMaxPartSize
                                         ? QString()
                                         : QStringLiteral(" with the parts before it")));
            }
        }
    }
}

// zip_discard closes the read-only archive without writing anything back.
Package::~Package() {
    if (archive_ != nullptr) {
        zip_discard(archive_);
    }
}

// A removed part keeps its entry, but counts as absent here and everywhere this check is used.
bool Package::has(const std::string& part) const {
    const auto it = entries_.find(part);
    return it != entries_.end() && !it->second.removed;
}

// order_ receives each name once (setBytes appends only unknown names), so the result has no
// duplicates; removed parts are filtered out.
std::vector<std::string> Package::partNames() const {
    std::vector<std::string> names;
    for (const std::string& part : order_) {
        if (has(part)) {
            names.push_back(part);
        }
    }
    return names;
}

std::string Package::readOriginal(const Entry& entry, const std::string& part) const {
    return readAll(entry, *openPart(entry, part));
}

// The counts are kept in the entry, so once a large part has counts, later calls return at once.
// Parts declared under kCountedAheadSize are never counted ahead.
void Package::checkAhead(const Entry& entry, const std::string& part) const {
    if (entry.countedAhead) {
        return;
    }
    PartReader reader(archive_, entry.index, archiveBytes_.size(), inflatedTotal_,
                      QString::fromStdString(part), fileName_);
    if (reader.declaredSize() < kCountedAheadSize) {
        return;
    }
    // A part whose tree is charged is refused as soon as what it was counted to make so far, with
    // what its role builds, passes what its ledger allows.
    const platform::MemoryUse* use = entry.memory;
    // While the part is read through, its use is asked for what the tree and its role would take,
    // so an over-large part is refused before its tree is built.
    entry.countedAhead = reader.readThrough([&reader, &entry, use] {
        if (use != nullptr) {
            use->require(projectedMemory(reader.total(), reader.counted(), entry.role));
        }
    });
}

// Opens a fresh reader after the count ahead, because the counting reader was consumed; the counts
// are passed on to it.
std::unique_ptr<PartReader> Package::openPart(const Entry& entry, const std::string& part) const {
    checkAhead(entry, part);
    auto reader =
        std::make_unique<PartReader>(archive_, entry.index, archiveBytes_.size(), inflatedTotal_,
                                     QString::fromStdString(part), fileName_);
    if (entry.countedAhead) {
        reader->countedAhead(*entry.countedAhead);
    }
    return reader;
}

// The charge is raised before each reserve, so a ledger refusal comes before the allocation.
std::string Package::readAll(const Entry& entry, PartReader& reader,
                             platform::MemoryCharge* charge) const {
    std::string data;
    // The declared size, which the part may not pass (a large part was read through first), and
    // one byte beyond it: the read that finds the end then needs no new block.
    const auto reserve = [&data, charge](size_t capacity) {
        if (charge != nullptr) {
            charge->hold(capacity);
        }
        data.reserve(capacity);
    };
    // Example: a declared size of 10 reserves 11. The first read fills 10 bytes; the next pass has
    // room 1, reads 0 and ends, with no reallocation.
    reserve(size_t(reader.declaredSize()) + 1);
    constexpr size_t kPiece = size_t(1) << 20;
    for (;;) {
        const size_t at = data.size();
        const size_t room = data.capacity() - at;
        if (room == 0) {
            // Growth only when the buffer is full: at least doubling, and at least 1 MiB more.
            reserve(std::max(data.capacity() * 2, at + kPiece));
        }
        // Reads at most 1 MiB a pass into the spare capacity, then trims the string to what
        // arrived. A read of 0 marks the end.
        data.resize(at + std::min(data.capacity() - at, kPiece));
        const size_t got = reader.read(data.data() + at, data.size() - at);
        data.resize(at + got);
        if (got == 0) {
            break;
        }
    }
    countInflated(entry, data.size());
    return data;
}

// The counted flag makes re-reading a part (for example by bytes() on each save) leave the package
// total unchanged.
void Package::countInflated(const Entry& entry, uint64_t size) const {
    if (!entry.counted) {
        entry.counted = true;
        inflatedTotal_ += size;
    }
}

std::string Package::bytes(const std::string& part) const {
    const auto it = entries_.find(part);
    if (it == entries_.end() || it->second.removed) {
        throw Error(kRejectedReference, QStringLiteral("The part %1 is missing from %2.")
                                            .arg(QString::fromStdString(part), fileName_));
    }
    const Entry& entry = it->second;
    try {
        // An edited tree wins, serialised with its chart points. A parsed but unmodified tree
        // falls through to the replacement or to the original bytes.
        if (entry.doc && entry.modified) {
            return serialise(*entry.doc, entry.points);
        }
        if (entry.replacement) {
            return *entry.replacement;
        }
        return readOriginal(entry, part);
    } catch (const std::bad_alloc&) {
        throw outOfMemory(part);
    }
}

void Package::scan(const std::string& part,
                   const std::function<void(std::string_view)>& take) const {
    const auto it = entries_.find(part);
    const Entry* entry = it == entries_.end() ? nullptr : &it->second;
    Utf8Pieces utf8(QString::fromStdString(part), fileName_, take);
    // Missing, removed, edited or replaced parts go through bytes(), which raises for the first
    // two and otherwise yields the whole text at once.
    if (entry == nullptr || entry->removed || (entry->doc && entry->modified) ||
        entry->replacement) {
        utf8(bytes(part));
        utf8.finish();
        return;
    }
    // Nothing is kept, so a large part needs no count ahead: the reader counts as it goes.
    PartReader reader(archive_, entry->index, archiveBytes_.size(), inflatedTotal_,
                      QString::fromStdString(part), fileName_);
    if (entry->countedAhead) {
        reader.countedAhead(*entry->countedAhead);
    }
    reader.readPieces([&utf8](std::string_view piece) { utf8(piece); });
    utf8.finish();
    // Streamed pieces are counted after the read, through the same once-only rule as readAll.
    countInflated(*entry, reader.total());
}

pugi::xml_document& Package::xml(const std::string& part) {
    const auto it = entries_.find(part);
    if (it == entries_.end() || it->second.removed) {
        throw Error(kRejectedReference, QStringLiteral("The part %1 is missing from %2.")
                                            .arg(QString::fromStdString(part), fileName_));
    }
    Entry& entry = it->second;
    // Parsed once; later calls return the same tree with its edits, until setBytes or remove drops
    // it.
    if (!entry.doc) {
        parse(entry, part);
    }
    return *entry.doc;
}

void Package::parse(Entry& entry, const std::string& part) {
    // The whole parse runs within a scope on the part's own memory use; a bad_alloc anywhere in it
    // is reported as the part's out-of-memory Error.
    const platform::MemoryUse::Scope charged(&memoryOf(entry, part));
    try {
        parseCharged(entry, part);
    } catch (const std::bad_alloc&) {
        throw outOfMemory(part);
    }
}

void Package::parseCharged(Entry& entry, const std::string& part) {
    platform::MemoryUse& use = memoryOf(entry, part);
    auto doc = std::make_unique<pugi::xml_document>();
    std::unique_ptr<std::string> text;
    platform::MemoryCharge textCharge(&use, 0);
    // A replacement is copied rather than moved, because it stays in the entry as the part's bytes
    // and the tree parses its text in place.
    if (entry.replacement) {
        textCharge.hold(entry.replacement->size());
        text = std::make_unique<std::string>(*entry.replacement);
    } else {
        const std::unique_ptr<PartReader> opened = openPart(entry, part);
        PartReader& reader = *opened;
        // Parts declared under kStreamedParseSize are read whole and parsed in place.
        if (reader.declaredSize() < kStreamedParseSize) {
            text = std::make_unique<std::string>(readAll(entry, reader, &textCharge));
        } else {
            // A large worksheet or shared-strings part is parsed while it is inflated.
            StreamedText streamed;
            // When the streamed parse declines, the half-built tree is reset and the part is read
            // whole through a new reader, inflating it again.
            if (parseStreamed(reader, kParseOptions, *doc, streamed)) {
                countInflated(entry, reader.total());
                checkParsed(*doc, part);
                // Same rule as the in-place path below: several mentions of a namespace may bind
                // it to several prefixes.
                if (streamed.namespaceMentions > 1) {
                    unifyPrefixes(*doc);
                }
                textCharge.hold(streamed.shell->capacity());
                entry.textSize = size_t(reader.total());
                entry.doc = std::move(doc);
                entry.docText = std::move(streamed.shell);
                entry.textCharge = std::move(textCharge);
                return;
            }
            doc->reset();
            text =
                std::make_unique<std::string>(readAll(entry, *openPart(entry, part), &textCharge));
        }
    }
    // Conversion comes before parsing, so the in-place parse always sees UTF-8.
    convertToUtf8(*text, QString::fromStdString(part), fileName_, textCharge);
    // Parsed in place: the tree's names and values point into the part's text, which it keeps,
    // rather than into a copy of it.
    const pugi::xml_parse_result result =
        doc->load_buffer_inplace(text->data(), text->size(), kParseOptions, pugi::encoding_utf8);
    // Reported as running out of memory rather than as malformed XML.
    if (result.status == pugi::status_out_of_memory) {
        throw outOfMemory(part);
    }
    if (!result) {
        throw Error(kRejectedReference,
                    QStringLiteral("The part %1 of %2 is not well-formed XML: %3 "
                                   "at offset %4.")
                        .arg(QString::fromStdString(part), fileName_,
                             QString::fromUtf8(result.description()))
                        .arg(result.offset));
    }
    checkParsed(*doc, part);
    // A namespace written out more than once may be bound to more than one prefix. (The
    // text was parsed in place, but a namespace's characters stay where they were.)
    const char* uri = elementNamespace(doc->document_element());
    // An empty namespace (an element without one) skips the check.
    if (*uri != '\0') {
        // Example: a root bound by xmlns and a child binding the same URI to x: give two finds, so
        // prefixes are unified.
        const size_t first = text->find(uri);
        if (first != std::string::npos && text->find(uri, first + 1) != std::string::npos) {
            unifyPrefixes(*doc);
        }
    }
    // docText takes the text that the tree's names and values point into, so it must stay alive as
    // long as doc does.
    entry.textSize = text->size();
    entry.doc = std::move(doc);
    entry.docText = std::move(text);
    entry.textCharge = std::move(textCharge);
}

// Applied on both paths once a tree is built, before it is stored in the entry.
void Package::checkParsed(const pugi::xml_document& doc, const std::string& part) const {
    if (deeperThan(doc, kMaxXmlDepth)) {
        throw Error(kRejectedReference,
                    QStringLiteral("The part %1 of %2 nests its elements more than %3 levels "
                                   "deep.")
                        .arg(QString::fromStdString(part), fileName_)
                        .arg(kMaxXmlDepth));
    }
}

bool Package::isParsed(const std::string& part) const {
    const auto it = entries_.find(part);
    return it != entries_.end() && it->second.doc != nullptr;
}

// at() raises std::out_of_range for a part with no entry, unlike the checks above.
std::vector<CachePoints>& Package::points(const std::string& part) {
    return entries_.at(part).points;
}

void Package::markModified(const std::string& part) {
    entries_.at(part).modified = true;
}

bool Package::isModified(const std::string& part) const {
    const auto it = entries_.find(part);
    return it != entries_.end() && it->second.modified;
}

void Package::setBytes(const std::string& part, std::string bytes) {
    auto it = entries_.find(part);
    // An unknown name becomes an added part: last in order_, with no archive index.
    if (it == entries_.end()) {
        order_.push_back(part);
        it = entries_.emplace(part, Entry{}).first;
    }
    Entry& entry = it->second;
    // The content-type index points into the tree about to be dropped, so it is forgotten first.
    forgetIndexesOf(part);
    entry.removed = false;
    entry.doc.reset();
    entry.docText.reset();
    // The parsed text's charge is released along with the text; the replacement's own size is not
    // charged here.
    entry.textCharge.hold(0);
    entry.points.clear();
    entry.modified = true;
    entry.replacement = std::make_unique<std::string>(std::move(bytes));
}

// Only marks the entry: it stays in order_ and entries_, so a later setBytes restores the part at
// its original place. Unknown names are ignored.
void Package::remove(const std::string& part) {
    const auto it = entries_.find(part);
    if (it != entries_.end()) {
        forgetIndexesOf(part);
        it->second.removed = true;
        it->second.doc.reset();
        it->second.docText.reset();
        it->second.textCharge.hold(0);
        it->second.points.clear();
    }
}

// "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels"; the empty name gives "_rels/.rels", the
// package's own relationships.
std::string Package::relsPartOf(const std::string& part) {
    const size_t slash = part.rfind('/');
    if (slash == std::string::npos) {
        return "_rels/" + part + ".rels";
    }
    return part.substr(0, slash + 1) + "_rels/" + part.substr(slash + 1) + ".rels";
}

std::string Package::resolveTarget(const std::string& sourcePart, const std::string& target) {
    std::string path;
    // A leading '/' is resolved from the package root; anything else is resolved from the source
    // part's folder.
    if (!target.empty() && target[0] == '/') {
        path = target.substr(1);
    } else {
        const size_t slash = sourcePart.rfind('/');
        path =
            (slash == std::string::npos ? std::string() : sourcePart.substr(0, slash + 1)) + target;
    }
    std::vector<std::string> segments;
    size_t start = 0;
    // The `<=` also handles the segment after the last slash; a trailing slash yields an empty
    // segment, which is dropped.
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) {
            end = path.size();
        }
        const std::string segment = path.substr(start, end - start);
        // ".." never climbs above the root, and "." and empty segments vanish. Example:
        // "xl/worksheets/sheet1.xml" with "../drawings/d1.xml" gives "xl/drawings/d1.xml".
        if (segment == "..") {
            if (!segments.empty()) {
                segments.pop_back();
            }
        } else if (!segment.empty() && segment != ".") {
            segments.push_back(segment);
        }
        start = end + 1;
    }
    std::string resolved;
    for (const std::string& segment : segments) {
        if (!resolved.empty()) {
            resolved += '/';
        }
        resolved += segment;
    }
    return resolved;
}

std::vector<Relationship> Package::relationships(const std::string& part) {
    std::vector<Relationship> result;
    const std::string rels = relsPartOf(part);
    if (!has(rels)) {
        return result;
    }
    const pugi::xml_node root = xml(rels).document_element();
    const PartNames names(root);
    for (pugi::xml_node node : root.children(names("Relationship"))) {
        Relationship rel;
        rel.id = node.attribute("Id").value();
        rel.type = node.attribute("Type").value();
        // Only the exact value "External" marks a target outside the package; such targets are
        // kept as written, without resolution.
        rel.external = std::string(node.attribute("TargetMode").value()) == "External";
        rel.target = rel.external ? std::string(node.attribute("Target").value())
                                  : resolveTarget(part, node.attribute("Target").value());
        result.push_back(std::move(rel));
    }
    return result;
}

void Package::removeRelationshipsTo(const std::string& sourcePart,
                                    const std::set<std::string, PartNameLess>& targets) {
    const std::string rels = relsPartOf(sourcePart);
    if (targets.empty() || !has(rels)) {
        return;
    }
    pugi::xml_node root = xml(rels).document_element();
    const PartNames names(root);
    WaitCounter wait;
    // The next sibling is taken before a removal, because a removed node can no longer lead to it.
    for (pugi::xml_node node = root.child(names("Relationship")); node;) {
        wait.step();
        pugi::xml_node next = node.next_sibling(names("Relationship"));
        if (std::string(node.attribute("TargetMode").value()) != "External" &&
            targets.count(resolveTarget(sourcePart, node.attribute("Target").value())) != 0) {
            root.remove_child(node);
            markModified(rels);
        }
        node = next;
    }
}

// Only [Content_Types].xml has an index; any other part leaves it alone.
void Package::forgetIndexesOf(const std::string& part) {
    if (samePartName(part, "[Content_Types].xml")) {
        contentTypes_.reset();
    }
}

// Raises the missing-part Error when the package has no [Content_Types].xml.
ContentTypeIndex& Package::contentTypeIndex() {
    const std::string part = "[Content_Types].xml";
    return ContentTypeIndex::of(contentTypes_, xml(part).document_element(), &memoryOf(part));
}

std::string Package::contentType(const std::string& part) {
    const ContentTypeIndex& index = contentTypeIndex();
    // Overrides are keyed by the part name with a leading '/', as the package writes them.
    if (const pugi::xml_node node = index.overrideOf("/" + part)) {
        return node.attribute("ContentType").value();
    }
    // A name without a dot looks up the empty extension. A missing default yields an empty type,
    // since pugixml's null node gives an empty value.
    const size_t dot = part.rfind('.');
    const std::string extension = dot == std::string::npos ? std::string() : part.substr(dot + 1);
    return index.defaultOf(extension).attribute("ContentType").value();
}

void Package::setContentTypeOverride(const std::string& part, const std::string& type) {
    ContentTypeIndex& index = contentTypeIndex();
    pugi::xml_node types = xml("[Content_Types].xml").document_element();
    const std::string name = "/" + part;
    // An existing override is changed in place; the index still finds the same node.
    if (const pugi::xml_node node = index.overrideOf(name)) {
        node.attribute("ContentType").set_value(type.c_str());
        markModified("[Content_Types].xml");
        return;
    }
    const PartNames names(types);
    pugi::xml_node node = types.append_child(names("Override"));
    node.append_attribute("PartName").set_value(name.c_str());
    node.append_attribute("ContentType").set_value(type.c_str());
    // Registered in the index so that later lookups find it without rebuilding the index.
    index.added(node);
    markModified("[Content_Types].xml");
}

void Package::removeContentTypeOverride(const std::string& part) {
    ContentTypeIndex& index = contentTypeIndex();
    pugi::xml_node types = xml("[Content_Types].xml").document_element();
    if (const pugi::xml_node node = index.overrideOf("/" + part)) {
        // The index is told before remove_child, while the node is still valid.
        index.removing(node);
        types.remove_child(node);
        markModified("[Content_Types].xml");
    }
}

} // namespace workbook::detail
