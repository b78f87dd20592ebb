// Sigrok sessions as this panel writes them: the archive's entries as
// libsigrok reads them, and the real sigrok-cli reading them to the same
// bits, names and rate.
#include "CaptureTestSupport.h"
#include "SessionTestSupport.h"
#include "SigrokSupport.h"
#include "vk7248fp_exportMath.h"
#include "vk7248fp_srWriter.h"

#include <QtTest>

namespace em = vk7248fp_exportMath;
using capturetest::make;

using sessiontest::entries;

class tst_vk7248fp_srWriter : public QObject
{
    Q_OBJECT

private slots:
    void wholeArchive();
    void emptyCapture();
    void sigrokReadsTheSameBits_data();
    void sigrokReadsTheSameBits();
    void largeCaptureInChunks();
};

// Every entry of a small session, byte for byte.
void tst_vk7248fp_srWriter::wholeArchive()
{
    // Groups 2 and 6, rubbish in the upper bytes; saved from scan 1.
    const uint16_t words[] = {0x0000, 0xFF3F, 0x1280, 0x0001, 0x00AB, 0x00CD};
    auto t = make(0x22, 3, 2.5e6 / 3);
    t->capture.buffer = words;
    t->capture.channelNames[8] = QStringLiteral("CLK");
    t->capture.channelNames[47] = QStringLiteral("back\\slash");
    const QMap<QString, QByteArray> e = entries(vk7248fp_srWriter::write(t->capture, 1, 2));
    QCOMPARE(e.keys(), (QStringList{"logic-1-1", "metadata", "version"}));
    QCOMPARE(e["version"], QByteArray("2"));
    QCOMPARE(e["logic-1-1"], QByteArray("\x80\x01\xAB\xCD"));
    QCOMPARE(e["metadata"],
             QByteArray("[global]\n\n[device 1]\n"
                        "capturefile=logic-1\n"
                        "total probes=16\n"
                        "samplerate=833333 Hz\n"
                        "total analog=0\n"
                        "probe1=CLK\nprobe2=G2_CH2\nprobe3=G2_CH3\nprobe4=G2_CH4\n"
                        "probe5=G2_CH5\nprobe6=G2_CH6\nprobe7=G2_CH7\nprobe8=G2_CH8\n"
                        "probe9=G6_CH1\nprobe10=G6_CH2\nprobe11=G6_CH3\n"
                        "probe12=G6_CH4\nprobe13=G6_CH5\nprobe14=G6_CH6\n"
                        "probe15=G6_CH7\nprobe16=back_slash\n"
                        "unitsize=2\n\n[capture]\n"
                        "software=Kestrion 7248 Soft Front Panel 4.3.3\n"
                        "card=VXI0::1::INSTR FC 1 serial 0x72480001\n"
                        "groups=2 6\n"
                        "clock=Internal\n"
                        "scan rate=833333.3333333334 Hz\n"
                        "scans=1 to 2 of 3\n"
                        "date=2026-01-02T03:04:05\n"));
}

// No scans: the description alone, no sample entry (as sigrok writes a
// session it has no data for).
void tst_vk7248fp_srWriter::emptyCapture()
{
    auto t = make(0x01, 10, 10e3);
    const QMap<QString, QByteArray> e = entries(vk7248fp_srWriter::write(t->capture, 10, 5));
    QCOMPARE(e.keys(), (QStringList{"metadata", "version"}));
    QVERIFY(e["metadata"].contains("\nscans=none of 10\n"));
}

void tst_vk7248fp_srWriter::sigrokReadsTheSameBits_data()
{
    QTest::addColumn<int>("mask");
    QTest::addColumn<double>("rate");
    QTest::addColumn<int>("clock");
    QTest::addColumn<QString>("samplerate"); // as sigrok-cli --show states it

    QTest::newRow("six groups at 10 kHz") << 0x3F << 10e3 << 1 << "10000";
    QTest::newRow("groups 2 5 at the top rate") << 0x12 << 2.5e6 / 3 << 1 << "833333";
    QTest::newRow("group 6 at 37 kHz") << 0x20 << 37e3 << 1 << "37000";
    QTest::newRow("groups 1 3 4 on an external clock: one scan per 1 us")
        << 0x0D << 0.0 << 6 << "1000000";
}

// The real peer reads our session: its channels carry our names in our
// order, its rate is ours in whole Hz, and every sample is our scan.
void tst_vk7248fp_srWriter::sigrokReadsTheSameBits()
{
    QFETCH(int, mask);
    QFETCH(double, rate);
    QFETCH(int, clock);
    QFETCH(QString, samplerate);
    const int scans = 700;
    auto t = make(mask, scans, rate, 23, clock);
    // Channel 3 of the lowest group has a name of its own.
    int lowest = 0;
    while (!((mask >> lowest) & 1))
        ++lowest;
    t->capture.channelNames[size_t(8 * lowest + 2)] = QStringLiteral("data out");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("capture.sr");
    QVERIFY(sigroktest::writeFile(path, vk7248fp_srWriter::write(t->capture, 0, scans)));

    QByteArray show;
    QString why;
    if (!sigroktest::run({"-i", path, "--show"}, &show, &why))
        QFAIL(qPrintable(why));
    QVERIFY2(show.contains("Samplerate: " + samplerate.toLatin1() + "\n"), show.constData());
    QVERIFY2(show.contains("Logic sample count: " + QByteArray::number(scans)), show.constData());
    QStringList names;
    for (int c = 0; c < 48; ++c)
        if ((mask >> (c / 8)) & 1)
            names << em::channelName(t->capture, c);
    QStringList shown;
    for (const QByteArray &line : show.split('\n'))
        if (line.startsWith("- ") && line.endsWith(": logic"))
            shown << QString::fromUtf8(line.mid(2, line.size() - 9));
    QCOMPARE(shown, names);
    QVERIFY(names.contains("data_out"));

    QByteArray csv;
    if (!sigroktest::run({"-i", path, "-O", "csv:header=false:label=off"}, &csv, &why))
        QFAIL(qPrintable(why));
    const QVector<QVector<int>> rows = sigroktest::bitRows(csv);
    QCOMPARE(rows.size(), scans);
    for (int k = 0; k < scans; ++k) {
        QVector<int> expected;
        for (int g = 0; g < 6; ++g)
            if ((mask >> g) & 1)
                for (int c = 0; c < 8; ++c)
                    expected << ((capturetest::value(t->capture, k, g) >> c) & 1);
        if (rows[k] != expected)
            QFAIL(qPrintable(QStringLiteral("scan %1 differs").arg(k)));
    }
}

// Past 4 MiB of samples the data go into a second chunk, as sigrok cuts
// its own; sigrok-cli reads them in turn, across the seam.
void tst_vk7248fp_srWriter::largeCaptureInChunks()
{
    const int scans = 800000;
    std::vector<uint16_t> words(size_t(scans) * 6);
    // A counter on group 1 that steps every 1000 scans; group 6 mirrors it.
    for (int k = 0; k < scans; ++k) {
        words[size_t(k) * 6] = uint16_t((k / 1000) & 0xFF);
        words[size_t(k) * 6 + 5] = uint16_t(~(k / 1000) & 0xFF);
    }
    vk7248fp_capture c;
    c.buffer = words.data();
    c.scans = scans;
    c.groupMask = 0x3F;
    c.scanRateHz = 100e3;
    c.demo = true;
    c.software = QStringLiteral("test");
    const QByteArray archive = vk7248fp_srWriter::write(c, 0, scans);
    const QMap<QString, QByteArray> e = entries(archive);
    QCOMPARE(e.keys(), (QStringList{"logic-1-1", "logic-1-2", "metadata", "version"}));
    QCOMPARE(e["logic-1-1"].size(), 4 * 1024 * 1024 / 6 * 6);
    QCOMPARE(e["logic-1-1"].size() + e["logic-1-2"].size(), scans * 6);

    QTemporaryDir dir;
    const QString path = dir.filePath("large.sr");
    QVERIFY(sigroktest::writeFile(path, archive));
    QByteArray vcd;
    QString why;
    if (!sigroktest::run({"-i", path, "-O", "vcd"}, &vcd, &why))
        QFAIL(qPrintable(why));
    const qint64 seam = 4 * 1024 * 1024 / 6;
    const std::vector<qint64> at{0, 999, 1000, seam - 1, seam, seam + 1, scans - 1};
    QVector<QVector<int>> rows;
    QVERIFY2(sigroktest::valuesAt(vcd, at, &rows, &why), qPrintable(why));
    for (size_t i = 0; i < at.size(); ++i) {
        const int count = int(at[i] / 1000) & 0xFF;
        for (int b = 0; b < 8; ++b) {
            QCOMPARE(rows[int(i)][b], (count >> b) & 1);
            QCOMPARE(rows[int(i)][40 + b], 1 - ((count >> b) & 1));
        }
    }
}

QTEST_GUILESS_MAIN(tst_vk7248fp_srWriter)
#include "tst_vk7248fp_srWriter.moc"
