/*
 * Tests vk7248fp_csvWriter::write on captures built by capturetest::make. The output is a '#'
 * comment line naming the card, groups, clock, rate and scan span, then a header of scan, time_s
 * and one G column per group in the mask, then one row per scan in the span. Rows are checked
 * against the capture's values and against em::scanRange clipping. Other tests check the comment
 * text for each clock, serial and rate case, and check that an empty capture writes only the
 * comment and the header.
 */
#include "CaptureTestSupport.h"
#include "vk7248fp_csvWriter.h"
#include "vk7248fp_exportMath.h"

#include <QtTest>

namespace em = vk7248fp_exportMath;
using capturetest::make;

class tst_vk7248fp_csvWriter : public QObject
{
    Q_OBJECT

private slots:
    void wholeFile();
    void rowsEqualTheBuffer_data();
    void rowsEqualTheBuffer();
    void comment_data();
    void comment();
    void emptyCapture_data();
    void emptyCapture();
};

void tst_vk7248fp_csvWriter::wholeFile()
{
    // Groups 2 and 6 at the top rate; rubbish in the upper bytes.
    const uint16_t words[] = {0x0000, 0xFF3F, 0x1280, 0x0001, 0x00AB, 0x00CD};
    auto t = make(0x22, 3, 833.333333e3);
    t->capture.buffer = words;
    t->capture.demo = true;
    // Scan 1 lies at 1 / 833333.333 Hz = 1.2e-06 s, and the span names its last scan inclusively:
    // "0 to 2 of 3".
    const QByteArray expected =
        "# Kestrion 7248 Soft Front Panel 4.3.3; card demo; groups 2 6; clock Internal; "
        "scan rate 833333.333 Hz; scans 0 to 2 of 3\n"
        "scan,time_s,G2,G6\n"
        "0,0,0x00,0x3F\n"
        "1,1.2e-06,0x80,0x01\n"
        "2,2.4e-06,0xAB,0xCD\n";
    QCOMPARE(vk7248fp_csvWriter::write(t->capture, 0, 3), expected);
}

void tst_vk7248fp_csvWriter::rowsEqualTheBuffer_data()
{
    QTest::addColumn<int>("mask");
    QTest::addColumn<double>("rate");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("count");

    QTest::newRow("group 1, 10 kHz") << 0x01 << 10e3 << 0 << 200;
    QTest::newRow("groups 3 4, 3 kHz") << 0x0C << 3e3 << 0 << 200;
    QTest::newRow("groups 1 2 6, top rate") << 0x23 << 833.333333e3 << 0 << 200;
    QTest::newRow("groups 2 3 4 5, 12.5 kHz, a page") << 0x1E << 12.5e3 << 50 << 40;
    QTest::newRow("five groups, 1 Hz") << 0x3D << 1.0 << 0 << 200;
    // First 150 and count 500 on 200 scans are cut to scans 150 to 199, which is 50 rows.
    QTest::newRow("six groups, external clock, to the end") << 0x3F << 0.0 << 150 << 500;
}

// Row k is scan first + k of the buffer: its number, its time as %.9g
// (empty without a rate), each saved group in its column.
void tst_vk7248fp_csvWriter::rowsEqualTheBuffer()
{
    QFETCH(int, mask);
    QFETCH(double, rate);
    QFETCH(int, first);
    QFETCH(int, count);
    auto t = make(mask, 200, rate, uint32_t(mask) * 7);
    const QList<QByteArray> lines = vk7248fp_csvWriter::write(t->capture, first, count).split('\n');
    // The expected rows follow the same clipping the writer gets, so a span past the end still
    // lines up.
    const em::ScanRange range = em::scanRange(200, first, count);

    QStringList header{"scan", "time_s"};
    for (int g = 0; g < 6; ++g)
        if ((mask >> g) & 1)
            header << QStringLiteral("G%1").arg(g + 1);
    QCOMPARE(QString::fromLatin1(lines[1]), header.join(','));
    // The lines are the comment, the header, the rows and one empty piece after the final newline,
    // e.g. 1 + 1 + 200 + 1 = 203 for the whole capture.
    QCOMPARE(lines.size(), 2 + range.count + 1); // the last line ends in "\n"
    QVERIFY(lines.last().isEmpty());
    for (int k = 0; k < range.count; ++k) {
        // Scans keep their numbers and times in the capture.
        const int scan = range.first + k;
        QStringList want{QString::number(scan),
                         rate > 0 ? QString::asprintf("%.9g", scan / rate) : ""};
        for (int g = 0; g < 6; ++g)
            if ((mask >> g) & 1)
                want << QStringLiteral("0x%1")
                            .arg(capturetest::value(t->capture, range.first + k, g), 2, 16,
                                 QLatin1Char('0'))
                            .toUpper()
                            .replace("0X", "0x");
        QCOMPARE(QString::fromLatin1(lines[2 + k]), want.join(','));
    }
}

void tst_vk7248fp_csvWriter::comment_data()
{
    QTest::addColumn<int>("clock");
    QTest::addColumn<double>("rate");
    QTest::addColumn<QString>("serial");
    QTest::addColumn<QString>("comment");

    // Clock codes 1, 10 and 2 read Internal, Channel 8 and Motherboard; an empty serial drops the
    // "serial" part, and rate 0 gives "scan rate unknown".
    QTest::newRow("internal, with serial")
        << 1 << 10e3 << "0x72480001"
        << "# Kestrion 7248 Soft Front Panel 4.3.3; card VXI0::1::INSTR FC 1 serial 0x72480001; "
           "groups 1; clock Internal; scan rate 10000 Hz; scans 0 to 9 of 10";
    QTest::newRow("channel 8, no serial")
        << 10 << 0.0 << ""
        << "# Kestrion 7248 Soft Front Panel 4.3.3; card VXI0::1::INSTR FC 1; groups 1; "
           "clock Channel 8; scan rate unknown; scans 0 to 9 of 10";
    QTest::newRow("motherboard")
        << 2 << 0.0 << "0x1"
        << "# Kestrion 7248 Soft Front Panel 4.3.3; card VXI0::1::INSTR FC 1 serial 0x1; groups 1; "
           "clock Motherboard; scan rate unknown; scans 0 to 9 of 10";
}

// One line, one field: no comma, so that a spreadsheet keeps it in one cell.
void tst_vk7248fp_csvWriter::comment()
{
    QFETCH(int, clock);
    QFETCH(double, rate);
    QFETCH(QString, serial);
    auto t = make(0x01, 10, rate, 1, clock);
    t->capture.serialNumber = serial;
    const QByteArray csv = vk7248fp_csvWriter::write(t->capture, 0, 10);
    const QString first = QString::fromLatin1(csv.left(csv.indexOf('\n')));
    QTEST(first, "comment");
    QVERIFY(!first.contains(','));
}

void tst_vk7248fp_csvWriter::emptyCapture_data()
{
    QTest::addColumn<int>("mask");
    QTest::addColumn<int>("scans");
    QTest::addColumn<bool>("buffer");
    QTest::addColumn<QByteArray>("header");

    // No scans, a null buffer and an empty mask each give "scans none of" in the comment, and no
    // data rows, even when 10 scans exist.
    QTest::newRow("no scans") << 0x05 << 0 << true << QByteArray("scan,time_s,G1,G3\n");
    QTest::newRow("no buffer") << 0x05 << 10 << false << QByteArray("scan,time_s,G1,G3\n");
    QTest::newRow("no groups") << 0x00 << 10 << true << QByteArray("scan,time_s\n");
}

void tst_vk7248fp_csvWriter::emptyCapture()
{
    QFETCH(int, mask);
    QFETCH(int, scans);
    QFETCH(bool, buffer);
    auto t = make(mask, scans, 10e3);
    if (!buffer)
        t->capture.buffer = nullptr;
    const QByteArray csv = vk7248fp_csvWriter::write(t->capture, 0, scans);
    QVERIFY(csv.startsWith('#'));
    QVERIFY(csv.contains("; scans none of "));
    // Everything after the first newline must be exactly the header, so not even an empty data row
    // may follow it.
    QTEST(csv.mid(csv.indexOf('\n') + 1), "header");
}

QTEST_GUILESS_MAIN(tst_vk7248fp_csvWriter)
#include "tst_vk7248fp_csvWriter.moc"
