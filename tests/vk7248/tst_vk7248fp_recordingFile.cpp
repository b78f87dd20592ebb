// A recording's file, written block by block: read back by this panel's
// readers (and by sigrok-cli) to the same scans as the capture written at
// once; the trigger and an overrun said in it; and a disk that fills in the
// middle of a block leaving the file whole, cut back to the blocks before.
#include "CaptureTestSupport.h"
#include "PatternTestSupport.h"
#include "SigrokSupport.h"
#include "vk7248fp_exportMath.h"
#include "vk7248fp_loadedPattern.h"
#include "vk7248fp_patternFile.h"
#include "vk7248fp_recordingFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>

namespace em = vk7248fp_exportMath;

class tst_vk7248fp_recordingFile : public QObject
{
    Q_OBJECT

private slots:
    void readsBackAsTheCapture_data();
    void readsBackAsTheCapture();
    void sigrokReadsTheRecording();
    void aFullDiskLeavesAWholeFile_data();
    void aFullDiskLeavesAWholeFile();
    void aRemovedFileEndsTheRecording_data();
    void aRemovedFileEndsTheRecording();
    void aDeviceThatTakesNothing();
};

void tst_vk7248fp_recordingFile::readsBackAsTheCapture_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("mask");
    QTest::addColumn<double>("rate");
    QTest::addColumn<int>("block");
    QTest::addColumn<bool>("marks"); // a trigger mark and an overrun at the end
    for (int format : {int(vk7248fp_recordingFile::Vcd), int(vk7248fp_recordingFile::Csv)}) {
        const char *name = format == vk7248fp_recordingFile::Vcd ? "VCD" : "CSV";
        QTest::addRow("%s, one group, blocks of 1", name) << format << 0x01 << 10e3 << 1 << false;
        QTest::addRow("%s, six groups, blocks of 777", name)
            << format << 0x3F << 833333.333333 << 777 << false;
        QTest::addRow("%s, two groups, external clock, marks", name)
            << format << 0x12 << 0.0 << 100 << true;
        QTest::addRow("%s, three groups, 37 kHz, marks", name)
            << format << 0x15 << 37e3 << 4096 << true;
    }
}

// 3000 scans written in blocks, with or without a trigger mark among them
// and an overrun said at the end: this panel's reader gives back every scan,
// the groups and the rate, as from the capture written at once.
void tst_vk7248fp_recordingFile::readsBackAsTheCapture()
{
    QFETCH(int, format);
    QFETCH(int, mask);
    QFETCH(double, rate);
    QFETCH(int, block);
    QFETCH(bool, marks);
    const int scans = 3000;
    auto t = capturetest::make(mask, scans, rate, 3, rate > 0 ? 1 : 4);
    QTemporaryDir dir;
    const QString path =
        dir.filePath(format == vk7248fp_recordingFile::Vcd ? "rec.vcd" : "rec.csv");
    {
        vk7248fp_recordingFile file(vk7248fp_recordingFile::Format(format), t->capture);
        QString error;
        QVERIFY2(file.open(path, &error), qPrintable(error));
        const int stride = __builtin_popcount(unsigned(mask));
        for (int first = 0; first < scans; first += block) {
            if (marks && first <= 1234 && 1234 < first + block) {
                // The mark goes right before the trigger scan.
                QVERIFY(file.write(t->words.data() + size_t(first) * stride, 1234 - first, &error));
                QVERIFY(file.markTrigger(1234, &error));
                QVERIFY(file.write(t->words.data() + size_t(1234) * stride,
                                   std::min(block, scans - first) - (1234 - first), &error));
                continue;
            }
            QVERIFY2(file.write(t->words.data() + size_t(first) * stride,
                                std::min(block, scans - first), &error),
                     qPrintable(error));
        }
        QVERIFY(file.finish(marks, &error));
        QCOMPARE(file.scans(), qint64(scans));
        QCOMPARE(file.bytes(), QFileInfo(path).size());
    }
    vk7248fp_loadedPattern p;
    QString error;
    QVERIFY2(vk7248fp_patternFile::load(path, &p, &error), qPrintable(error));
    const vk7248fp_loadedPattern want = vk7248fp_loadedPattern::fromCapture(t->capture, 0, scans);
    QCOMPARE(p.scans, scans);
    QCOMPARE(p.groupMask, mask);
    QCOMPARE(patterntest::valuesText(p), patterntest::valuesText(want));
    QCOMPARE(p.scanRateHz.value_or(0.0), rate);
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    QCOMPARE(text.contains("Trigger: scan 1234."), marks);
    QCOMPARE(text.contains("FIFO overrun"), marks);
}

// sigrok-cli reads a recorded VCD (a trigger mark and an overrun in it),
// without options, to the same values at every scan's time.
void tst_vk7248fp_recordingFile::sigrokReadsTheRecording()
{
    const double rate = 37e3;
    const int scans = 2000;
    auto t = capturetest::make(0x05, scans, rate, 9, 1);
    QTemporaryDir dir;
    const QString path = dir.filePath("rec.vcd");
    {
        vk7248fp_recordingFile file(vk7248fp_recordingFile::Vcd, t->capture);
        QString error;
        QVERIFY(file.open(path, &error));
        QVERIFY(file.write(t->words.data(), 700, &error));
        QVERIFY(file.markTrigger(700, &error));
        QVERIFY(file.write(t->words.data() + 2 * 700, scans - 700, &error));
        QVERIFY(file.finish(true, &error));
    }
    const em::Timescale ts = em::timescaleFor(rate);
    std::vector<qint64> at;
    for (int k = 0; k < scans; ++k)
        at.push_back(em::scanTime(ts, k));
    QByteArray out;
    QString why;
    if (!sigroktest::run({"-i", path, "-O", "vcd"}, &out, &why))
        QFAIL(qPrintable(why));
    QVector<QVector<int>> rows;
    QVERIFY2(sigroktest::valuesAt(out, at, &rows, &why), qPrintable(why));
    QCOMPARE(rows.size(), scans);
    for (int k = 0; k < scans; ++k) {
        int column = 0;
        for (int g : {0, 2})
            for (int c = 0; c < 8; ++c, ++column)
                if (rows[k][column] != ((capturetest::value(t->capture, k, g) >> c) & 1))
                    QFAIL(qPrintable(
                        QStringLiteral("scan %1, G%2_CH%3 differs").arg(k).arg(g + 1).arg(c + 1)));
    }
}

void tst_vk7248fp_recordingFile::aFullDiskLeavesAWholeFile_data()
{
    QTest::addColumn<int>("format");
    QTest::newRow("VCD") << int(vk7248fp_recordingFile::Vcd);
    QTest::newRow("CSV") << int(vk7248fp_recordingFile::Csv);
}

// The disk fills in the middle of a block (a file size limit stands in for
// it): the write fails with the reason, the file is cut back to the whole
// blocks before, and this panel's reader reads those scans from it.
void tst_vk7248fp_recordingFile::aFullDiskLeavesAWholeFile()
{
    QFETCH(int, format);
    auto t = capturetest::make(0x3F, 20000, 10e3, 5, 1);
    QTemporaryDir dir;
    const QString path = dir.filePath(format == vk7248fp_recordingFile::Vcd ? "f.vcd" : "f.csv");
    vk7248fp_recordingFile file(vk7248fp_recordingFile::Format(format), t->capture);
    QString error;
    QVERIFY(file.open(path, &error));
    QVERIFY(file.write(t->words.data(), 1000, &error));
    const qint64 whole = file.bytes();
    // Room for a little more than the file holds now.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit before{};
    getrlimit(RLIMIT_FSIZE, &before);
    rlimit tight = before;
    tight.rlim_cur = rlim_t(whole + 100);
    setrlimit(RLIMIT_FSIZE, &tight);
    const bool wrote = file.write(t->words.data() + 6000, 1000, &error);
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, SIG_DFL);
    QVERIFY(!wrote);
    QVERIFY2(error.startsWith(QStringLiteral("Cannot record to \"%1\": ").arg(path)),
             qPrintable(error));
    QVERIFY2(error.endsWith("The file keeps the 1000 scans written before."), qPrintable(error));
    QVERIFY(!file.write(t->words.data(), 1, &error));
    QVERIFY(!file.finish(false, &error));
    QCOMPARE(QFileInfo(path).size(), whole);
    vk7248fp_loadedPattern p;
    QVERIFY2(vk7248fp_patternFile::load(path, &p, &error), qPrintable(error));
    QCOMPARE(p.scans, 1000);
    QCOMPARE(patterntest::valuesText(p),
             patterntest::valuesText(vk7248fp_loadedPattern::fromCapture(t->capture, 0, 1000)));
}

void tst_vk7248fp_recordingFile::aRemovedFileEndsTheRecording_data()
{
    QTest::addColumn<bool>("replaced"); // another file now has the name
    QTest::newRow("its folder removed") << false;
    QTest::newRow("another file put in its place") << true;
}

// Writes to a file whose name is gone succeed on this system and reach
// nothing: the next block ends the recording with the reason instead.
void tst_vk7248fp_recordingFile::aRemovedFileEndsTheRecording()
{
    QFETCH(bool, replaced);
    auto t = capturetest::make(0x01, 2000, 10e3, 1, 1);
    QTemporaryDir dir;
    const QString folder = dir.filePath("run");
    QVERIFY(QDir().mkpath(folder));
    const QString path = folder + "/r.vcd";
    vk7248fp_recordingFile file(vk7248fp_recordingFile::Vcd, t->capture);
    QString error;
    QVERIFY(file.open(path, &error));
    QVERIFY(file.write(t->words.data(), 1000, &error));
    if (replaced) {
        QFile other(folder + "/other.vcd");
        QVERIFY(other.open(QIODevice::WriteOnly));
        other.close();
        QVERIFY(QFile::remove(path));
        QVERIFY(QFile::rename(folder + "/other.vcd", path));
    } else {
        QVERIFY(QDir(folder).removeRecursively());
    }
    QVERIFY(!file.write(t->words.data() + 1000, 1000, &error));
    QCOMPARE(error, QStringLiteral("Cannot record to \"%1\": the file is gone (it or its folder "
                                   "was removed) after 1000 scans.")
                        .arg(path));
    QVERIFY(!file.finish(false, &error));
    if (replaced)
        QCOMPARE(QFileInfo(path).size(), qint64(0)); // the other file untouched
}

// A device that takes nothing (/dev/full): the first write fails, with the
// system's reason.
void tst_vk7248fp_recordingFile::aDeviceThatTakesNothing()
{
    auto t = capturetest::make(0x01, 100, 10e3, 1, 1);
    vk7248fp_recordingFile file(vk7248fp_recordingFile::Csv, t->capture);
    QString error;
    QVERIFY(!file.open(QStringLiteral("/dev/full"), &error));
    QVERIFY2(error.contains("No space left on device"), qPrintable(error));
}

QTEST_GUILESS_MAIN(tst_vk7248fp_recordingFile)
#include "tst_vk7248fp_recordingFile.moc"
