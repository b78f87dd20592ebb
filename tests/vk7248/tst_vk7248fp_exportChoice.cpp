/*
 * Tests the choices made around the export dialogs. targetFor turns a typed path and the chosen
 * filter into a final path and format index. filterIndex finds a filter's position in a list.
 * betweenCursors turns two cursor scans into an inclusive scan range, cut to the capture.
 * imageRefusal explains why a path cannot take a plot image.
 */
#include "vk7248fp_exportChoice.h"

#include <QtTest>

#include <climits>

namespace ec = vk7248fp_exportChoice;

class tst_vk7248fp_exportChoice : public QObject
{
    Q_OBJECT

private slots:
    void targetFor_data();
    void targetFor();
    void filterIndex_data();
    void filterIndex();
    void betweenCursors_data();
    void betweenCursors();
    void imageRefusal_data();
    void imageRefusal();
};

void tst_vk7248fp_exportChoice::targetFor_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("extensions");
    QTest::addColumn<int>("chosen");
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("format");

    // Format index follows list order: vcd 0, csv 1, sr 2.
    const QStringList data{"vcd", "csv", "sr"};
    const QStringList images = ec::imageExtensions();
    // A recognised extension, in any case, sets the format and overrides the chosen filter.
    QTest::newRow("typed extension beats the filter")
        << "/d/run.csv" << data << 0 << "/d/run.csv" << 1;
    QTest::newRow("typed extension in upper case")
        << "/d/run.VCD" << data << 1 << "/d/run.VCD" << 0;
    QTest::newRow("bare name takes the filter's extension")
        << "/d/run" << data << 1 << "/d/run.csv" << 1;
    QTest::newRow("bare name, first filter") << "/d/run" << data << 0 << "/d/run.vcd" << 0;
    // A trailing dot is completed to ".vcd", not "..vcd".
    QTest::newRow("name ending in a dot gets no second dot")
        << "/d/run." << data << 0 << "/d/run.vcd" << 0;
    // An unknown extension such as .txt stays on the path, and the format then comes from the
    // filter, here csv.
    QTest::newRow("other extension kept, format from the filter")
        << "/d/run.txt" << data << 1 << "/d/run.txt" << 1;
    // Only the last path component is searched for a dot, so "v1.2" adds nothing and the pdf
    // filter at index 2 appends ".pdf".
    QTest::newRow("dot in a folder name is no extension")
        << "/d/v1.2/run" << images << 2 << "/d/v1.2/run.pdf" << 2;
    QTest::newRow("dots in the name: the last part counts")
        << "/d/run.2024.svg" << images << 0 << "/d/run.2024.svg" << 1;
    QTest::newRow("third image format by name")
        << "/d/plot.pdf" << images << 0 << "/d/plot.pdf" << 2;
    QTest::newRow("a sigrok session by name") << "/d/run.sr" << data << 0 << "/d/run.sr" << 2;
    // The fourth image format answers to both .JPEG and .jpg; a bare name with that filter gets
    // .jpg.
    QTest::newRow("a format of two extensions, the second")
        << "/d/shot.JPEG" << images << 0 << "/d/shot.JPEG" << 3;
    QTest::newRow("a format of two extensions: a bare name gets the first")
        << "/d/shot" << images << 3 << "/d/shot.jpg" << 3;
    // Indices 7 and -1 lie outside the three filters and fall back to format 0.
    QTest::newRow("filter out of range taken as the first")
        << "/d/run" << data << 7 << "/d/run.vcd" << 0;
    QTest::newRow("negative filter taken as the first")
        << "/d/run" << data << -1 << "/d/run.vcd" << 0;
    // A cancelled dialog keeps the empty path but still reports the chosen index.
    QTest::newRow("cancelled dialog") << "" << data << 1 << "" << 1;
    QTest::newRow("a folder gets nothing appended") << "/d/" << data << 0 << "/d/" << 0;
    // With an empty extension list nothing is appended and the format is 0.
    QTest::newRow("no formats at all") << "/d/run" << QStringList() << 0 << "/d/run" << 0;
}

void tst_vk7248fp_exportChoice::targetFor()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, extensions);
    QFETCH(int, chosen);
    QFETCH(QString, path);
    QFETCH(int, format);
    const ec::Target target = ec::targetFor(typed, extensions, chosen);
    QCOMPARE(target.path, path);
    QCOMPARE(target.format, format);
}

void tst_vk7248fp_exportChoice::filterIndex_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<int>("index");

    QTest::newRow("first") << "Value Change Dump (*.vcd)" << 0;
    QTest::newRow("second") << "Comma-separated values (*.csv)" << 1;
    // A filter not in the list, or no filter at all, gives index 0.
    QTest::newRow("unknown filter") << "All files (*)" << 0;
    QTest::newRow("none chosen") << "" << 0;
}

void tst_vk7248fp_exportChoice::filterIndex()
{
    QFETCH(QString, filter);
    QFETCH(int, index);
    QCOMPARE(
        ec::filterIndex({"Value Change Dump (*.vcd)", "Comma-separated values (*.csv)"}, filter),
        index);
}

void tst_vk7248fp_exportChoice::betweenCursors_data()
{
    QTest::addColumn<int>("a");
    QTest::addColumn<int>("b");
    QTest::addColumn<int>("scans");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("count");

    // The range includes both cursor scans: 250 - 130 + 1 = 121.
    QTest::newRow("A before B, both included") << 130 << 250 << 1000 << 130 << 121;
    QTest::newRow("B before A") << 250 << 130 << 1000 << 130 << 121;
    QTest::newRow("both on one scan") << 7 << 7 << 1000 << 7 << 1;
    QTest::newRow("first and last scan") << 0 << 999 << 1000 << 0 << 1000;
    // A cursor at -1 counts as not placed and gives an empty range at 0.
    QTest::newRow("A not placed") << -1 << 20 << 1000 << 0 << 0;
    QTest::newRow("B not placed") << 20 << -1 << 1000 << 0 << 0;
    QTest::newRow("far cursor past the end is cut") << 990 << 1500 << 1000 << 990 << 10;
    // When both cursors lie past the end, the range starts at the scan count and holds nothing.
    QTest::newRow("both past the end") << 1200 << 1500 << 1000 << 1000 << 0;
    QTest::newRow("no scans") << 0 << 5 << 0 << 0 << 0;
    // Scans 0 to INT_MAX would be INT_MAX + 1, but the range is cut to the INT_MAX scans there
    // are.
    QTest::newRow("cursors at the ends of int") << 0 << INT_MAX << INT_MAX << 0 << INT_MAX;
}

void tst_vk7248fp_exportChoice::betweenCursors()
{
    QFETCH(int, a);
    QFETCH(int, b);
    QFETCH(int, scans);
    QFETCH(int, first);
    QFETCH(int, count);
    const vk7248fp_exportMath::ScanRange range = ec::betweenCursors(a, b, scans);
    QCOMPARE(range.first, first);
    QCOMPARE(range.count, count);
}

void tst_vk7248fp_exportChoice::imageRefusal_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("refusal");
    // The refusal names the path, the accepted formats and the offending extension, with its dot.
    const QString formats = "a plot image is saved as PNG, JPEG, SVG or PDF (.png, .jpg, .svg or "
                            ".pdf), not as ";
    QTest::newRow("PNG") << "/d/a.png"
                         << "";
    QTest::newRow("JPEG, long, upper case") << "/d/a.JPEG"
                                            << "";
    // A path without an extension is accepted, matching targetFor appending the filter's
    // extension.
    QTest::newRow("no extension yet") << "/d/a"
                                      << "";
    QTest::newRow("GIF") << "/d/shot.gif"
                         << "Cannot save \"/d/shot.gif\": " + formats + ".gif.";
    QTest::newRow("any other") << "/d/plot.final"
                               << "Cannot save \"/d/plot.final\": " + formats + ".final.";
}

void tst_vk7248fp_exportChoice::imageRefusal()
{
    QFETCH(QString, path);
    QTEST(ec::imageRefusal(path), "refusal");
}

QTEST_APPLESS_MAIN(tst_vk7248fp_exportChoice)
#include "tst_vk7248fp_exportChoice.moc"
