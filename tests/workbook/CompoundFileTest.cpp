#include "workbook/detail/CompoundFile.h"

#include "CompoundFileTestWriter.h"
#include "workbook/Error.h"

#include <QFile>
#include <gtest/gtest.h>

using workbook::detail::CompoundFile;

namespace {

QByteArray readFixture(const QString& name) {
    QFile f(QStringLiteral(KRV_TEST_DATA_DIR "/encrypted/") + name);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
    return f.readAll();
}

QByteArray pattern(int size, int seed) {
    QByteArray b(size, '\0');
    for (int i = 0; i < size; ++i)
        b[i] = char((i * 31 + seed) & 0xFF);
    return b;
}

} // namespace

TEST(CompoundFileTest, ReadsSmallAndLargeStreamsOfAnEncryptedPackage) {
    const CompoundFile cf(readFixture(QStringLiteral("agile.xlsx")));
    EXPECT_TRUE(cf.streamPaths().contains(QStringLiteral("EncryptionInfo")));
    // EncryptionInfo is below the small-stream cutoff, EncryptedPackage above it.
    const QByteArray info = cf.stream(QStringLiteral("EncryptionInfo"));
    ASSERT_GE(info.size(), 8);
    EXPECT_EQ(info.left(4), QByteArray("\x04\x00\x04\x00", 4));
    EXPECT_TRUE(info.contains("<keyData"));
    const QByteArray package = cf.stream(QStringLiteral("encryptedpackage"));
    const QByteArray plain = readFixture(QStringLiteral("plain.xlsx"));
    EXPECT_EQ(qFromLittleEndian<quint64>(package.constData()), quint64(plain.size()));
    EXPECT_GE(package.size(), plain.size() + 8);
}

TEST(CompoundFileTest, ReadsStreamsAcrossSectors) {
    const QByteArray a = pattern(5000, 1);
    const QByteArray b = pattern(4096 * 3 + 7, 2);
    const auto file = testsupport::writeTestCompoundFile(
        {{QStringLiteral("Alpha"), a}, {QStringLiteral("Beta"), b}});
    const CompoundFile cf(file.bytes);
    EXPECT_EQ(cf.streamPaths(), (QStringList{QStringLiteral("Alpha"), QStringLiteral("Beta")}));
    EXPECT_EQ(cf.stream(QStringLiteral("Alpha")), a);
    EXPECT_EQ(cf.stream(QStringLiteral("Beta")), b);
    EXPECT_FALSE(cf.hasStream(QStringLiteral("Gamma")));
    EXPECT_THROW(cf.stream(QStringLiteral("Gamma")), workbook::Error);
}

TEST(CompoundFileTest, ReadsSmallStreamsFromTheSmallSectorStream) {
    const QByteArray a = pattern(100, 3);
    const QByteArray b = pattern(4095, 4);
    const auto file = testsupport::writeTestCompoundFile(
        {{QStringLiteral("Alpha"), a}, {QStringLiteral("Beta"), b}});
    const CompoundFile cf(file.bytes);
    EXPECT_EQ(cf.stream(QStringLiteral("Alpha")), a);
    EXPECT_EQ(cf.stream(QStringLiteral("Beta")), b);
}

// Whichever chain is damaged, and whichever stream it holds, the container is refused on opening:
// a caller that only looks for a stream's name never takes it for a sound one.
TEST(CompoundFileTest, DamagedContainersFailOnOpeningWithADescription) {
    const auto good =
        testsupport::writeTestCompoundFile({{QStringLiteral("Alpha"), pattern(5000, 1)},
                                            {QStringLiteral("Beta"), pattern(6000, 2)},
                                            {QStringLiteral("Gamma"), pattern(200, 3)},
                                            {QStringLiteral("Delta"), pattern(300, 4)}});
    const uint32_t alpha = good.firstSector[0];
    const uint32_t beta = good.firstSector[1];
    const uint32_t gamma = good.firstSector[2];
    const uint32_t delta = good.firstSector[3];
    const auto setFat = [](qsizetype at, quint32 value) {
        return [at, value](QByteArray& b) { qToLittleEndian<quint32>(value, b.data() + at); };
    };
    const uint32_t alphaLast = alpha + 9; // 5000 bytes take ten sectors
    const struct {
        const char* what;
        std::function<void(QByteArray&)> damage;
        const char* fault;
    } cases[] = {
        {"not a compound file", [](QByteArray& b) { b[0] = 'P'; }, "not a compound file"},
        {"truncated", [](QByteArray& b) { b.truncate(1024); }, "truncated"},
        {"bad sector size", [](QByteArray& b) { b[0x1E] = 20; }, "sector size"},
        {"a stream's chain comes round to its first sector",
         setFat(good.fatEntryOffset(alphaLast), alpha), "loop"},
        {"the last stream's chain loops", setFat(good.fatEntryOffset(beta), beta), "loop"},
        {"a small stream's chain loops", setFat(good.miniFatEntryOffset(delta), delta), "loop"},
        {"the directory's chain loops",
         setFat(good.fatEntryOffset(good.firstDirSector), good.firstDirSector), "loop"},
        {"the small-sector table's chain loops",
         setFat(good.fatEntryOffset(good.firstMiniFatSector), good.firstMiniFatSector), "loop"},
        {"a chain runs into another stream's sectors", setFat(good.fatEntryOffset(alphaLast), beta),
         "two chains"},
        {"a small chain runs into another's", setFat(good.miniFatEntryOffset(gamma), delta),
         "two chains"},
        {"a chain runs past the end of the file", setFat(good.fatEntryOffset(alpha), 100),
         "truncated"},
        {"a chain leaves the allocation table", setFat(good.fatEntryOffset(alpha), 0x7FFFFFF0u),
         "sector chain"},
        {"a free sector in a chain", setFat(good.fatEntryOffset(alpha), 0xFFFFFFFFu),
         "sector chain"},
        {"a chain shorter than its stream", setFat(good.fatEntryOffset(alpha), 0xFFFFFFFEu),
         "shorter"},
    };
    for (const auto& c : cases) {
        QByteArray bytes = good.bytes;
        c.damage(bytes);
        try {
            const CompoundFile cf(bytes);
            ADD_FAILURE() << c.what << ": opened";
        } catch (const workbook::Error& e) {
            EXPECT_TRUE(e.description().contains(QStringLiteral("damaged"))) << c.what;
            EXPECT_TRUE(e.description().contains(QLatin1String(c.fault)))
                << c.what << ": " << e.description().toStdString();
            EXPECT_EQ(e.code(), workbook::kRejectedReference) << c.what;
        }
    }
}
