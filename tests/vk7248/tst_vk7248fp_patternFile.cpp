#include "CaptureTestSupport.h"
#include "vk7248fp_importMath.h"
#include "vk7248fp_loadedPattern.h"
#include "vk7248fp_patternFile.h"
#include "vk7248fp_vcdWriter.h"

#include <QtTest>

namespace pf = vk7248fp_patternFile;
using Format = pf::Format;

Q_DECLARE_METATYPE(pf::Format)

class tst_vk7248fp_patternFile : public QObject
{
    Q_OBJECT

private slots:
    void formatOf_data();
    void formatOf();
    void loadsByContentWhateverTheName();
    void refused_data();
    void refused();
    void sizeLimitIsInclusive();
};

void tst_vk7248fp_patternFile::formatOf_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<Format>("format");

    QTest::newRow(".vcd wins over content") << "a.vcd" << QByteArray("a,b\n") << Format::Vcd;
    QTest::newRow(".CSV") << "a.CSV" << QByteArray("$date") << Format::Csv;
    QTest::newRow(".txt") << "a.txt" << QByteArray("$date") << Format::Csv;
    QTest::newRow("no extension, a $ command after blanks")
        << "capture" << QByteArray(" \r\n\t$timescale 1 us $end") << Format::Vcd;
    QTest::newRow("no extension, values") << "capture" << QByteArray("scan,G1\n") << Format::Csv;
    QTest::newRow("other extension, $ command") << "x.dat" << QByteArray("$var") << Format::Vcd;
    QTest::newRow("nothing to go by") << "x.dat" << QByteArray() << Format::Csv;
}

void tst_vk7248fp_patternFile::formatOf()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QTEST(pf::formatOf(name, content), "format");
}

void tst_vk7248fp_patternFile::loadsByContentWhateverTheName()
{
    auto t = capturetest::make(0x06, 50, 10e3);
    QTemporaryDir dir;
    const QString path = dir.filePath("capture.dat");
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(vk7248fp_vcdWriter::write(t->capture, 0, 50));
    f.close();
    vk7248fp_loadedPattern p;
    QString error;
    QVERIFY2(pf::load(path, &p, &error), qPrintable(error));
    QCOMPARE(p.format, QStringLiteral("VCD (this panel)"));
    QCOMPARE(p.scans, 50);
    QCOMPARE(p.groupMask, 0x06);
}

void tst_vk7248fp_patternFile::refused_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content"); // "<sparse N>" for a file of N zero bytes
    QTest::addColumn<QString>("reason");

    QTest::newRow("missing file") << "" << QByteArray() << "No such file or directory.";
    QTest::newRow("a folder") << "." << QByteArray() << "It is a folder.";
    QTest::newRow("a device") << "/dev/null" << QByteArray() << "It is not a regular file.";
    QTest::newRow("empty") << "empty.csv" << QByteArray("") << "The file is empty.";
    QTest::newRow("only blanks") << "blank.vcd" << QByteArray(" \n\r\n\t") << "The file is empty.";
    QTest::newRow("one byte over 64 MiB")
        << "big.vcd" << QByteArray("<sparse 67108865>") << "The file is larger than 64 MiB.";
    QTest::newRow("VCD syntax error")
        << "bad.vcd" << QByteArray("$var wire 1 ! a $end\n$enddefinitions $end\n#0 2!\n")
        << "Line 3: \"2!\" is not a value change.";
    QTest::newRow("CSV syntax error") << "bad.csv" << QByteArray("G1\n0x01\n0x100\n")
                                      << "Line 3: A value in column \"G1\" is above 255.";
}

// One message that names the file and says what is wrong.
void tst_vk7248fp_patternFile::refused()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    QString path = name.startsWith('/')
                       ? name
                       : dir.filePath(name.isEmpty() ? QStringLiteral("missing.vcd") : name);
    if (!name.isEmpty() && name != "." && !name.startsWith('/')) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        if (content.startsWith("<sparse "))
            QVERIFY(f.resize(content.mid(8).chopped(1).toLongLong()));
        else
            f.write(content);
    }
    if (name == ".")
        path = dir.path();
    vk7248fp_loadedPattern p;
    p.scans = 5;
    QString error;
    QVERIFY(!pf::load(path, &p, &error));
    QCOMPARE(error,
             QStringLiteral("Cannot load \"%1\": %2").arg(QDir::toNativeSeparators(path), reason));
    QCOMPARE(p.scans, 5);
}

// 64 MiB itself is read; what it holds decides.
void tst_vk7248fp_patternFile::sizeLimitIsInclusive()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("zeros.csv");
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QVERIFY(f.resize(vk7248fp_importMath::maxFileBytes));
    f.close();
    vk7248fp_loadedPattern p;
    QString error;
    QVERIFY(!pf::load(path, &p, &error));
    QVERIFY2(error.endsWith(": The file has no rows."), qPrintable(error));
}

QTEST_GUILESS_MAIN(tst_vk7248fp_patternFile)
#include "tst_vk7248fp_patternFile.moc"
