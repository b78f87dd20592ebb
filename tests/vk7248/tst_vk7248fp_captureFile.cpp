/*
 * Tests the capture-file module: choosing a format from a file name, writing a capture as text,
 * and saving bytes or a capture range to disk. The save tests check that a good save leaves only
 * the target file with the new bytes. They also check that a failed save reports one message
 * naming the file and the reason, and leaves the folder and any earlier file untouched.
 * FileSizeLimit makes writes fail like a full disk, and contents() reads a file back for
 * comparison.
 */
#include "CaptureTestSupport.h"
#include "vk7248fp_captureFile.h"

#include <QtTest>

#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

namespace cf = vk7248fp_captureFile;
using Format = cf::Format;

// Lets Format be a QTest data column and be fetched with QFETCH.
Q_DECLARE_METATYPE(cf::Format)

namespace {

// While alive, no file of this process may grow past `bytes`: writes past it
// fail as on a full disk, for root as for anyone.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        // The old limit is kept so the destructor can put it back.
        getrlimit(RLIMIT_FSIZE, &old_);
        // The default action of SIGXFSZ ends the process; ignored, a write past the limit fails
        // instead with EFBIG, whose text is "File too large".
        previous_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = old_;
        // Only the soft limit is lowered; the hard limit stays as it was.
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        // Restores the limit before the signal, so no write between the two can raise SIGXFSZ with
        // its old handler.
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, previous_);
    }

private:
    rlimit old_{};
    void (*previous_)(int) = nullptr;
};

QByteArray contents(const QString &path)
{
    QFile f(path);
    // A fixed marker instead of an empty array keeps a missing file from comparing equal to an
    // empty one.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

} // namespace

class tst_vk7248fp_captureFile : public QObject
{
    Q_OBJECT

private slots:
    void formatFor_data();
    void formatFor();
    void writesTheChosenFormat();
    void saveReplacesTheFile();
    void failureLeavesNothingBehind_data();
    void failureLeavesNothingBehind();
    void savedPieceByPiece_data();
    void savedPieceByPiece();
    void pieceByPieceFailsWhole();
};

void tst_vk7248fp_captureFile::formatFor_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<Format>("fallback");
    QTest::addColumn<Format>("format");

    QTest::newRow("vcd") << "a.vcd" << Format::Csv << Format::Vcd;
    QTest::newRow("csv") << "/tmp/x/a.csv" << Format::Vcd << Format::Csv;
    QTest::newRow("upper case") << "A.VCD" << Format::Csv << Format::Vcd;
    QTest::newRow("no extension: the filter") << "capture" << Format::Csv << Format::Csv;
    QTest::newRow("other extension: the filter") << "capture.txt" << Format::Vcd << Format::Vcd;
    // Only the suffix after the last dot decides, so "a.csv.vcd" is VCD.
    QTest::newRow("only the last suffix counts") << "a.csv.vcd" << Format::Csv << Format::Vcd;
    // The ".vcd" belongs to the folder, not the file name, so the fallback is used.
    QTest::newRow("a folder named like a file") << "x.vcd/capture" << Format::Csv << Format::Csv;
}

void tst_vk7248fp_captureFile::formatFor()
{
    QFETCH(QString, name);
    QFETCH(Format, fallback);
    QTEST(cf::formatFor(name, fallback), "format");
}

void tst_vk7248fp_captureFile::writesTheChosenFormat()
{
    auto t = capturetest::make(0x03, 4, 10e3);
    QVERIFY(cf::write(Format::Vcd, t->capture, 0, 4).startsWith("$date"));
    QVERIFY(cf::write(Format::Csv, t->capture, 0, 4).contains("\nscan,time_s,G1,G2\n"));
}

void tst_vk7248fp_captureFile::saveReplacesTheFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("capture.csv");
    QString error;
    // The first text is longer, so a save that overwrote in place without truncating would leave
    // its tail behind the second.
    QVERIFY(cf::save(path, "first version, longer than the second", &error));
    QVERIFY(cf::save(path, "second", &error));
    QCOMPARE(contents(path), QByteArray("second"));
    // Only capture.csv may remain, so no temporary or backup file is left beside it.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"capture.csv"});
    QVERIFY(error.isEmpty());
}

void tst_vk7248fp_captureFile::failureLeavesNothingBehind_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("size");
    QTest::addColumn<QString>("reason");

    QTest::newRow("missing folder") << "missing" << 100 << "does not exist";
    QTest::newRow("parent is a file") << "fileParent" << 100 << "is not a folder";
    QTest::newRow("path is a folder") << "folder" << 100 << "it is a folder";
    // Qt buffers small writes and fails only when flushing them.
    QTest::newRow("disk full, buffered write") << "full" << 10 * 1024 << "File too large";
    // At 256 KiB the write is far past the 4096-byte limit and fails in the write call itself.
    QTest::newRow("disk full, large write") << "full" << 256 * 1024 << "File too large";
    QTest::newRow("read-only folder") << "readOnly" << 100 << "Permission denied";
}

// One message naming the file and the reason; the folder holds what it held,
// and a file that was there keeps its contents.
void tst_vk7248fp_captureFile::failureLeavesNothingBehind()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString old = dir.filePath("capture.vcd");
    {
        QFile f(old);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("old contents");
    }
    QString path = old;
    QFETCH(int, size);
    const QByteArray bytes(size, 'x');
    QString error;
    bool saved = true;
    if (kind == "missing") {
        path = dir.filePath("no/such/folder/capture.vcd");
        saved = cf::save(path, bytes, &error);
    } else if (kind == "fileParent") {
        path = old + "/capture.vcd";
        saved = cf::save(path, bytes, &error);
    } else if (kind == "folder") {
        // The temporary folder itself is the target path.
        path = dir.path();
        saved = cf::save(path, bytes, &error);
    } else if (kind == "full") {
        // The limit lives only for this block, so the checks below run without it.
        FileSizeLimit limit(4096);
        saved = cf::save(path, bytes, &error);
    } else if (kind == "readOnly") {
        if (geteuid() == 0)
            QSKIP("root writes into read-only folders; the disk-full row covers this for root");
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
        saved = cf::save(path, bytes, &error);
        // Write permission comes back before any QVERIFY, because a failing check returns at once
        // and would leave a folder QTemporaryDir cannot remove.
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QVERIFY(!saved);
    // The path in the message uses native separators, e.g. backslashes on Windows.
    QVERIFY2(error.startsWith(
                 QStringLiteral("Cannot save \"%1\": ").arg(QDir::toNativeSeparators(path))),
             qPrintable(error));
    QVERIFY2(error.contains(reason), qPrintable(error));
    QCOMPARE(contents(old), QByteArray("old contents"));
    // Hidden entries are listed too, so a dot-named temporary file left by the save would also
    // fail the check.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{"capture.vcd"});
}

void tst_vk7248fp_captureFile::savedPieceByPiece_data()
{
    QTest::addColumn<Format>("format");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("count");

    // Two full blocks and 1000 scans more, so a whole save spans three blocks, the last one
    // partial.
    const int past = 2 * cf::blockScans + 1000;
    for (Format format : {Format::Vcd, Format::Csv, Format::Sr}) {
        const char *name = format == Format::Vcd ? "VCD" : format == Format::Csv ? "CSV" : "SR";
        QTest::addRow("%s, all of several blocks", name) << format << 0 << past;
        // 12345 plus past runs beyond the capture's scans, so save() must treat the overrun range
        // the same way write() does.
        QTest::addRow("%s, from mid-block, past the end", name) << format << 12345 << past;
        // Starting at scan 7, one block's worth of scans straddles a block boundary.
        QTest::addRow("%s, exactly one block", name) << format << 7 << int(cf::blockScans);
        QTest::addRow("%s, one scan", name) << format << 100 << 1;
        QTest::addRow("%s, none", name) << format << 5 << 0;
    }
}

// Written block by block, a file is byte for byte what write() makes, and a
// capture read from a file names that file instead of a card.
void tst_vk7248fp_captureFile::savedPieceByPiece()
{
    QFETCH(Format, format);
    QFETCH(int, first);
    QFETCH(int, count);
    // The capture has exactly past scans, matching the rows' counts.
    auto t = capturetest::make(0x29, 2 * cf::blockScans + 1000, 100e3, 6);
    t->capture.origin = QStringLiteral("file long.vcd");
    // A named channel, so the output carries a name besides the defaults.
    t->capture.channelNames[40] = QStringLiteral("CS");
    QTemporaryDir dir;
    const QString path = dir.filePath("piece");
    QString error;
    QVERIFY2(cf::save(path, format, t->capture, first, count, &error), qPrintable(error));
    const QByteArray whole = cf::write(format, t->capture, first, count);
    if (format == Format::Sr) // zip entries carry their own times
        QCOMPARE(contents(path).size(), whole.size());
    else
        QVERIFY(contents(path) == whole);
    if (format == Format::Vcd)
        QVERIFY(whole.contains("\n  Card: file long.vcd\n"));
    if (format == Format::Csv)
        QVERIFY(whole.startsWith("# Kestrion 7248 Soft Front Panel 4.3.3; card file long.vcd; "));
}

// A disk that fills after the first blocks: nothing of the file is kept and
// what was there stays.
void tst_vk7248fp_captureFile::pieceByPieceFailsWhole()
{
    auto t = capturetest::make(0x3F, 3 * cf::blockScans, 10e3, 8);
    QTemporaryDir dir;
    const QString path = dir.filePath("capture.csv");
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("old contents");
    }
    QString error;
    bool saved = true;
    {
        // The limit is set so that writing the three blocks runs out of room partway, after some
        // blocks are already written.
        FileSizeLimit limit(5 * 1024 * 1024);
        saved = cf::save(path, Format::Csv, t->capture, 0, t->capture.scans, &error);
    }
    QVERIFY(!saved);
    QVERIFY2(error.contains("File too large"), qPrintable(error));
    // The earlier contents survive a save that failed partway.
    QCOMPARE(contents(path), QByteArray("old contents"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"capture.csv"});
}

QTEST_GUILESS_MAIN(tst_vk7248fp_captureFile)
#include "tst_vk7248fp_captureFile.moc"
