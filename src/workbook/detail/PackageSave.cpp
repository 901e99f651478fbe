#include "workbook/detail/Package.h"

#include "platform/ScopeGuard.h"
#include "workbook/Error.h"
#include "workbook/WaitHook.h"
#include "workbook/detail/DeflateJobs.h"
#include "workbook/detail/OutputSave.h"
#include "workbook/detail/PartReader.h"
#include "workbook/detail/PartText.h"

#include <QFile>
#include <algorithm>
#include <exception>
#include <fcntl.h>
#include <new>
#include <unistd.h>
#include <zip.h>

// A package's save: its changed parts deflated on threads beside the caller, the archive
// written to a temporary file beside the target and put in its place.
namespace workbook::detail {

namespace {

QString zipMessage(zip_error_t* error) {
    return QString::fromUtf8(zip_error_strerror(error));
}

} // namespace

size_t Package::textSizeEstimate(const Entry& entry) {
    // A point of a chart cache is written as about 40 characters.
    constexpr size_t kPointText = 40;
    constexpr size_t kNewPart = 4096;
    if (entry.doc && entry.modified) {
        size_t size = entry.docText ? entry.textSize : kNewPart;
        for (const CachePoints& run : entry.points) {
            size += run.count() * kPointText;
        }
        return size;
    }
    return entry.replacement ? entry.replacement->size() : 0;
}

void Package::addDeflateJob(const std::string& part) {
    if (!deflating_) {
        // What a save compresses grows with what the run wrote, not with the file it was read
        // from: only what the machine has bounds it.
        saving_ =
            platform::MemoryLedger::create(platform::MemoryAllowance::current(),
                                           QStringLiteral("Saving the workbook"), 0, UINT64_MAX);
        deflating_ = std::make_unique<DeflateJobs>(
            &saving_->use(QStringLiteral("its changed parts, compressed")));
    }
    if (deflating_->has(part)) {
        return;
    }
    const Entry& entry = entries_.at(part);
    if (entry.doc && entry.modified) {
        // Streamed from the tree into the deflater: a large sheet is never held whole as text.
        deflating_->add(part, textSizeEstimate(entry), [&entry](const TextSink& sink) {
            writePart(*entry.doc, entry.points, sink);
        });
    } else if (entry.replacement) {
        const std::string& bytes = *entry.replacement;
        deflating_->add(part, bytes.size(), [&bytes](const TextSink& sink) { sink(bytes); });
    } else {
        // The bytes of a part without a tree come from the source archive, which is read on
        // this thread only; they are held until they are deflated.
        struct Original {
            std::string text;
            platform::MemoryCharge charge;
        };
        auto original = std::make_shared<Original>();
        original->text = bytes(part);
        original->charge = platform::MemoryCharge(
            &saving_->use(QStringLiteral("the parts it copies")), original->text.size());
        deflating_->add(part, original->text.size(),
                        [original](const TextSink& sink) { sink(original->text); });
    }
}

void Package::deflateAhead(const std::vector<std::string>& parts) {
    for (const std::string& part : parts) {
        // A template may hold tens of thousands of charts; handing one over to the deflating
        // threads may wait for them.
        waitPoint();
        if (has(part) && isModified(part)) {
            addDeflateJob(part);
        }
    }
}

void Package::stopDeflating() {
    deflating_.reset();
}

namespace {

// The beginning of every message of a failed save, naming the file.
QString unableToWrite(const QString& file) {
    return QStringLiteral("Unable to write the file %1").arg(file);
}

// What a save that could not get its memory says: the file named, what needed the memory and
// what to do.
Error saveOutOfMemory(const QString& path, const QString& need) {
    return Error(kRejectedReference, unableToWrite(path) + QStringLiteral(": ") +
                                         platform::sentence(need) +
                                         QStringLiteral(" The file was left as it was."));
}

Error saveOutOfMemory(const QString& path) {
    return saveOutOfMemory(
        path, QStringLiteral("there was not enough memory to compress its parts. Close other "
                             "programs, or use a computer with more memory."));
}

// Runs the wait hook while the archive is written (libzip asks after each piece it copies): the
// hook's exception cannot pass through libzip, so it is held, the writing cancelled, and raised
// once zip_close has returned.
struct WaitWhileClosing {
    std::exception_ptr raised;

    static int ask(zip_t*, void* state) {
        auto* wait = static_cast<WaitWhileClosing*>(state);
        try {
            waitPoint();
        } catch (...) {
            wait->raised = std::current_exception();
            return 1;
        }
        return 0;
    }
};

// Sends the file's bytes to the disk a few megabytes at a time, the wait hook run between: the
// commit then flushes it with little left to write, where a large workbook could take seconds to
// reach a slow disk in one call. A file system that cannot do so leaves it all to the commit.
void flushInPieces(const QString& file) {
    constexpr off_t kPiece = off_t(4) << 20;
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return;
    }
    const platform::ScopeExit close([fd] { ::close(fd); });
    const off_t size = ::lseek(fd, 0, SEEK_END);
    for (off_t at = 0; at < size; at += kPiece) {
        if (::sync_file_range(fd, at, kPiece,
                              SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE |
                                  SYNC_FILE_RANGE_WAIT_AFTER) != 0) {
            return;
        }
        waitPoint();
    }
}

} // namespace

QString Package::writeTo(const QString& path) {
    // The archive is written beside the target under the name of a locked temporary file, so
    // that a save killed midway leaves files the next save recognises and removes; any other way
    // out of here (a failure, the wait hook's exception) removes it, and the target stays as it
    // was until the commit.
    OutputSave save(path, &unableToWrite);
    const QString temporary = save.claim().archiveCompanion();
    // Changed parts are serialised and deflated first, on threads (those handed over ahead
    // already under way), the wait hook run meanwhile; the archive then copies them as it copies
    // untouched parts.
    const platform::ScopeExit stopDeflating([this] { deflating_.reset(); });
    std::map<std::string, DeflatedPart> deflated;
    try {
        for (const std::string& part : order_) {
            const Entry& entry = entries_.at(part);
            if (!entry.removed && (entry.modified || entry.index < 0)) {
                addDeflateJob(part);
            }
        }
    } catch (const std::bad_alloc&) {
        throw saveOutOfMemory(path);
    } catch (const platform::MemoryRefused& e) {
        throw saveOutOfMemory(path, e.message());
    }
    if (deflating_) {
        // Settled a fifth of a slice at a time, so that the hook runs close to every slice.
        while (!deflating_->settle(kWaitSlice / 5)) {
            waitPoint();
        }
        try {
            deflated = deflating_->results();
        } catch (const std::bad_alloc&) {
            throw saveOutOfMemory(path);
        } catch (const platform::MemoryRefused& e) {
            throw saveOutOfMemory(path, e.message());
        } catch (const std::exception& e) {
            throw save.failure(QString::fromLocal8Bit(e.what()));
        }
    }
    const QByteArray temporaryName = QFile::encodeName(temporary);
    int code = 0;
    zip_t* out = zip_open(temporaryName.constData(), ZIP_CREATE | ZIP_EXCL, &code);
    if (out == nullptr) {
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        const QString message = zipMessage(&error);
        zip_error_fini(&error);
        throw save.failure(message);
    }
    WaitWhileClosing wait;
    auto fail = [&]() {
        zip_error_t* error = zip_get_error(out);
        const bool memory = isOutOfMemory(error);
        const QString message = zipMessage(error);
        zip_discard(out);
        QFile::remove(temporary);
        if (wait.raised) {
            std::rethrow_exception(wait.raised);
        }
        if (memory) {
            throw saveOutOfMemory(path);
        }
        throw save.failure(message);
    };
    for (const std::string& part : order_) {
        const Entry& entry = entries_.at(part);
        if (entry.removed) {
            continue;
        }
        const auto changed = deflated.find(part);
        zip_source_t* source =
            changed == deflated.end()
                ? zip_source_zip(out, archive_, zip_uint64_t(entry.index), 0, 0, 0)
                : deflatedSource(out, changed->second);
        if (source == nullptr) {
            fail();
        }
        const zip_int64_t index = zip_file_add(out, part.c_str(), source, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            zip_source_free(source);
            fail();
        }
    }
    zip_register_cancel_callback_with_state(out, &WaitWhileClosing::ask, nullptr, &wait);
    if (zip_close(out) != 0) {
        fail();
    }
    flushInPieces(temporary);
    // The workbook replaced keeps its mode and group. Nothing calls the wait hook from here on:
    // once the new file is in place the save stands.
    return save.commit(temporary);
}

} // namespace workbook::detail
