// Keeping and sharing a capture from the real window: the plot's menu on both
// tabs, saving an acquisition taken on the bench as VCD (read back by the
// real sigrok-cli) and CSV, the ranges, images, the clipboard, failures that
// lose nothing, Ctrl+S, the generation tab's pattern and demo mode.
#include "ModalAnswerer.h"
#include "SigrokSupport.h"
#include "TabTestSupport.h"
#include "vk7248_fc.h"
#include "vk7248fp_App.h"
#include "vk7248fp_acqPatTab.h"
#include "vk7248fp_acqSetup.h"
#include "vk7248fp_captureExport.h"
#include "vk7248fp_exportMath.h"
#include "vk7248fp_genPatTab.h"
#include "vk7248fp_genSetup.h"
#include "vk7248fp_panelSettings.h"
#include "vk7248fp_patternPlot.h"

#include <QtTest>

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <qwt_plot.h>
#include <qwt_plot_marker.h>

#include <memory>
#include <unistd.h>

using namespace tabtest;
namespace em = vk7248fp_exportMath;

namespace {

constexpr int kScans = 1000;
constexpr int kMask = 0x0D; // groups 1, 3 and 4

struct Csv {
    QString comment;
    QString header;
    QVector<QStringList> rows;
};

Csv parseCsv(const QByteArray &bytes)
{
    Csv csv;
    QList<QByteArray> lines = bytes.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    csv.comment = QString::fromUtf8(lines.value(0));
    csv.header = QString::fromUtf8(lines.value(1));
    for (int i = 2; i < lines.size(); ++i)
        csv.rows << QString::fromUtf8(lines[i]).split(QLatin1Char(','));
    return csv;
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString hexValue(int value)
{
    return QStringLiteral("0x") +
           QStringLiteral("%1").arg(value & 0xFF, 2, 16, QLatin1Char('0')).toUpper();
}

// The first difference between the rows and scans [first, first + count)
// of the buffer (stride words a scan), as a message; empty when they agree.
// The rows keep the scans' numbers in the capture.
QString compareRows(const Csv &csv, const uint16_t *buffer, int stride, int first, int count)
{
    if (csv.rows.size() != count)
        return QStringLiteral("%1 rows, not %2").arg(csv.rows.size()).arg(count);
    for (int k = 0; k < count; ++k) {
        QStringList expected{QString::number(first + k), csv.rows[k].value(1)};
        for (int s = 0; s < stride; ++s)
            expected << hexValue(buffer[size_t(first + k) * stride + s]);
        if (csv.rows[k] != expected)
            return QStringLiteral("row %1: %2, not %3")
                .arg(k)
                .arg(csv.rows[k].join(','), expected.join(','));
    }
    return {};
}

QStringList folderEntries(const QString &path)
{
    return QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                QDir::NoDotAndDotDot);
}

} // namespace

class tst_vk7248fp_captureExport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void menuOnBothTabs();
    void savesAcquisition_data();
    void savesAcquisition();
    void rangesSaveThoseScans_data();
    void rangesSaveThoseScans();
    void copyValuesIsTheShownScans();
    void savesImages_data();
    void savesImages();
    void imageNamesThatCannotBeWritten();
    void failedSaveLosesNothing_data();
    void failedSaveLosesNothing();
    void dialogKeepsFolderAndFilter();
    void ctrlSSavesOnAcquisitionTab();
    void generationTabSavesItsPattern();
    void demoModeSaysDemo();
    void savesWhatWasShownWhenAsked();
    void loadedFileNamesTheLanesAndFiles();

private:
    // Builds a pattern from the generation tab's set-up: groups 2 and 5.
    void buildPattern();
    // A window on the bench's card, connected through "Auto Find".
    vk7248fp_App *cardWindow();
    // Acquires kScans scans of kMask at 100 kHz on the bench.
    bool acquire();
    // Triggers `action` and answers its file dialog with `path`, choosing
    // filter `filter` first unless it is -1; the boxes after the dialog get
    // `answers`. Returns every box seen, the file dialog first.
    QList<ModalAnswerer::Seen> saveThrough(QAction *action, const QString &path, int filter = -1,
                                           const QStringList &answers = {});
    vk7248fp_captureExport *acqExport() const { return app->acquisitionTab()->captureExport(); }
    QString aboutSerial() const
    {
        auto *label = app->findChild<QLabel *>(QStringLiteral("serialNumberLabel"));
        return label ? label->text() : QString();
    }

    vk7248_fc fc;
    std::unique_ptr<vk7248fp_App> app;
    std::unique_ptr<QTemporaryDir> dir;
    // What the last answered file dialog offered.
    QStringList dialogFilters;
    QString dialogFolder;
    QTemporaryDir settingsDir;
};

void tst_vk7248fp_captureExport::initTestCase()
{
    // The last folder is kept in a settings file of the test's own.
    QVERIFY(settingsDir.isValid());
    qputenv("ALLUSERSPROFILE", settingsDir.path().toLocal8Bit());
}

void tst_vk7248fp_captureExport::init()
{
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
}

void tst_vk7248fp_captureExport::cleanup()
{
    app.reset();
    dir.reset();
    benchtest::bench().clearFaults();
}

vk7248fp_App *tst_vk7248fp_captureExport::cardWindow()
{
    if (!benchtest::useBench(cardBench().c_str(), kStart))
        return nullptr;
    ModalAnswerer answerer;
    answerer.answer("Auto Find");
    app = std::make_unique<vk7248fp_App>(&fc, false);
    app->resize(900, 700);
    return app.get();
}

bool tst_vk7248fp_captureExport::acquire()
{
    app->tabs()->setCurrentIndex(1);
    vk7248fp_acqPatTab *tab = app->acquisitionTab();
    vk7248fp_acqSetup *setup = tab->setupDialog();
    for (int g = 0; g < 6; ++g)
        setup->groupCheckBox(g)->setChecked((kMask >> g) & 1);
    setup->setNumOfScansMax();
    setup->numOfScansBox()->setValue(kScans);
    setup->scanRateBox()->setValue(100.0);
    RunStepper stepper(tab->patternRun(), 100 * kUs);
    tab->acquireButton()->click();
    return waitForRunEnd(tab) && tab->scanCount() == kScans;
}

QList<ModalAnswerer::Seen> tst_vk7248fp_captureExport::saveThrough(QAction *action,
                                                                   const QString &path, int filter,
                                                                   const QStringList &answers)
{
    ModalAnswerer answerer;
    answerer.act([&](QDialog *d) {
        auto *files = qobject_cast<QFileDialog *>(d);
        if (!files) {
            d->reject();
            return;
        }
        dialogFilters = files->nameFilters();
        dialogFolder = files->directory().absolutePath();
        if (filter >= 0) {
            // As a user picks it, with the keys on the filter box.
            auto *types = files->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
            if (!types) {
                d->reject();
                return;
            }
            QTest::keyClick(types, Qt::Key_Home);
            for (int i = 0; i < filter; ++i)
                QTest::keyClick(types, Qt::Key_Down);
        }
        // The file name field takes a whole path, as a user may type it.
        if (auto *name = files->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
            name->setText(path);
        d->accept();
    });
    for (const QString &a : answers)
        answerer.answer(a);
    action->trigger();
    return answerer.seen;
}

void tst_vk7248fp_captureExport::buildPattern()
{
    app->tabs()->setCurrentIndex(2);
    ModalAnswerer answerer;
    answerer.act([](QDialog *d) {
        if (auto *setup = qobject_cast<vk7248fp_genSetup *>(d)) {
            const int codes[6] = {0, 2, 0, 0, 6, 0}; // flying one, incremental
            for (int g = 0; g < 6; ++g) {
                setup->patternBox(g)->setCurrentIndex(codes[g]);
                emit setup->patternBox(g)->activated(codes[g]);
            }
            setup->lengthBox()->setValue(300);
            setup->scanRateBox()->setValue(250.0);
        }
        d->accept();
    });
    app->generationTab()->setupButton()->click();
}

// A right click on either plot opens the menu with the entries: greyed
// until there is a capture (an acquisition, a pattern built); the one for
// the span between the cursors only works with both cursors placed.
void tst_vk7248fp_captureExport::menuOnBothTabs()
{
    QVERIFY(cardWindow());
    app->show();
    QVERIFY(QTest::qWaitForWindowExposed(app.get()));
    const QStringList entries{"Save Data As...", "Save Shown Scans As...",
                              "Save Scans Between Cursors As...", "Save Image As...",
                              "Copy Values"};
    QStringList greyed;
    for (const QString &e : entries)
        greyed << e + " (disabled)";
    for (vk7248fp_captureExport *e : {acqExport(), app->generationTab()->captureExport()})
        for (QAction *a : {e->saveDataAction(), e->saveShownAction(), e->saveBetweenCursorsAction(),
                           e->saveImageAction(), e->copyValuesAction()})
            QVERIFY2(!a->isEnabled(), qPrintable(a->text()));
    QVERIFY(acquire());
    buildPattern();
    for (int tabIndex : {1, 2}) {
        app->tabs()->setCurrentIndex(tabIndex);
        vk7248fp_patternPlot *plot = tabIndex == 1 ? app->acquisitionTab()->patternPlot()
                                                   : app->generationTab()->patternPlot();
        QWidget *canvas = plot->plot()->canvas();
        const auto openMenu = [&] {
            QStringList shown;
            QTimer::singleShot(0, [&] {
                auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
                if (!menu)
                    return;
                for (QAction *a : menu->actions()) {
                    if (entries.contains(a->text())) // the plot's own entries follow these
                        shown << a->text() + (a->isEnabled() ? "" : " (disabled)");
                }
                menu->close();
            });
            const QPoint at = canvas->rect().center();
            QContextMenuEvent event(QContextMenuEvent::Mouse, at, canvas->mapToGlobal(at));
            QApplication::sendEvent(canvas, &event);
            return shown;
        };
        QStringList expected = entries;
        expected[2] += " (disabled)";
        QCOMPARE(openMenu(), expected);
        plot->setCursorScan(vk7248fp_patternPlot::CursorA, 3);
        QCOMPARE(openMenu(), expected);
        plot->setCursorScan(vk7248fp_patternPlot::CursorB, 9);
        QCOMPARE(openMenu(), entries);
        plot->clearCursors();
        QCOMPARE(openMenu(), expected);

        for (QAction *a : canvas->actions()) {
            QVERIFY2(!a->whatsThis().isEmpty(), qPrintable(a->text()));
            QCOMPARE(a->toolTip(), a->whatsThis());
        }
    }
}

void tst_vk7248fp_captureExport::savesAcquisition_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("filter");
    QTest::addColumn<QString>("saved");

    QTest::newRow("VCD by name") << "run.vcd" << -1 << "run.vcd";
    QTest::newRow("CSV by name") << "run.csv" << -1 << "run.csv";
    QTest::newRow("name's extension beats the filter") << "run.csv" << 0 << "run.csv";
    QTest::newRow("bare name, VCD filter") << "run" << 0 << "run.vcd";
    QTest::newRow("bare name, CSV filter") << "run" << 1 << "run.csv";
    QTest::newRow("other extension, CSV filter") << "run.txt" << 1 << "run.txt";
    QTest::newRow("sigrok session by name") << "run.sr" << -1 << "run.sr";
    QTest::newRow("bare name, sigrok session filter") << "run" << 2 << "run.sr";
}

// An acquisition on the bench saved through the menu: the VCD reads back in
// sigrok-cli to the same bits in every scan, the CSV's rows are the buffer,
// and both name the card, the software, the groups and the rate.
void tst_vk7248fp_captureExport::savesAcquisition()
{
    QFETCH(QString, typed);
    QFETCH(int, filter);
    QFETCH(QString, saved);
    QVERIFY(cardWindow());
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    QVERIFY(acquire());

    const QString path = dir->filePath(saved);
    const QList<ModalAnswerer::Seen> seen =
        saveThrough(acqExport()->saveDataAction(), dir->filePath(typed), filter);
    QCOMPARE(seen.size(), 1);
    QCOMPARE(seen[0].title, QString("Save Data As"));
    QCOMPARE(folderEntries(dir->path()), QStringList{saved});

    const QByteArray bytes = readAll(path);
    const QString card = QStringLiteral("VXI0::3::INSTR FC 1 serial ") + aboutSerial();
    QVERIFY(!aboutSerial().isEmpty());
    const QString software = QStringLiteral("Kestrion 7248 Soft Front Panel 4.3.3.12524");
    const uint16_t *buffer = app->acquisitionTab()->sampleBuffer();
    if (saved.endsWith(".vcd")) {
        const QString text = QString::fromUtf8(bytes);
        QVERIFY(text.startsWith("$date\n  "));
        const QDateTime date =
            QDateTime::fromString(text.section('\n', 1, 1).trimmed(), Qt::ISODate);
        QVERIFY2(date >= before && date <= QDateTime::currentDateTime(),
                 qPrintable(text.section('\n', 1, 1)));
        QVERIFY(text.contains("$version\n  " + software + "\n$end"));
        QVERIFY(text.contains("  Card: " + card +
                              "\n  Groups: 1 3 4\n"
                              "  Clock: Internal, scan rate 100000 Hz\n"));
        QVERIFY(text.contains("$timescale 10 us $end"));
    }
    if (saved.endsWith(".vcd") || saved.endsWith(".sr")) {
        // sigrok-cli reads the file to the same bits, without options: the
        // VCD's 100 kHz is one unit of 10 us a scan, a sample a scan.
        QByteArray csv;
        QString why;
        if (!sigroktest::run({"-i", path, "-O", "csv:header=false:label=off"}, &csv, &why))
            QFAIL(qPrintable(why));
        const QVector<QVector<int>> rows = sigroktest::bitRows(csv);
        QCOMPARE(rows.size(), kScans);
        for (int k = 0; k < kScans; ++k) {
            QVector<int> expected;
            for (int s = 0; s < 3; ++s)
                for (int c = 0; c < 8; ++c)
                    expected << ((buffer[3 * k + s] >> c) & 1);
            QCOMPARE(rows[k], expected);
        }
    }
    if (saved.endsWith(".sr")) {
        // At the capture's rate.
        QString why;
        QByteArray show;
        if (!sigroktest::run({"-i", path, "--show"}, &show, &why))
            QFAIL(qPrintable(why));
        QVERIFY2(show.contains("Samplerate: 100000\n"), show.constData());
    } else if (saved.endsWith(".csv") || saved.endsWith(".txt")) {
        const Csv csv = parseCsv(bytes);
        QCOMPARE(csv.comment, "# " + software + "; card " + card +
                                  "; groups 1 3 4; clock Internal; scan rate 100000 Hz; "
                                  "scans 0 to 999 of 1000");
        QCOMPARE(csv.header, QString("scan,time_s,G1,G3,G4"));
        const QString difference = compareRows(csv, buffer, 3, 0, kScans);
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
        QCOMPARE(csv.rows[1][1], QString("1e-05"));
        QCOMPARE(csv.rows[999][1], QString("0.00999"));
    }
}

void tst_vk7248fp_captureExport::rangesSaveThoseScans_data()
{
    QTest::addColumn<QString>("range");
    QTest::addColumn<int>("cursorA");
    QTest::addColumn<int>("cursorB");

    QTest::newRow("whole capture from a later page") << "whole" << -1 << -1;
    QTest::newRow("shown page") << "shown" << -1 << -1;
    QTest::newRow("zoomed view") << "zoom" << -1 << -1;
    QTest::newRow("between cursors, A after B") << "cursors" << 612 << 377;
    QTest::newRow("between cursors on one scan") << "cursors" << 500 << 500;
    QTest::newRow("between cursors at both ends") << "cursors" << 0 << 999;
}

// Each range entry saves exactly its scans, with their numbers and times in
// the capture, and the comment says which scans of the capture they were.
void tst_vk7248fp_captureExport::rangesSaveThoseScans()
{
    QFETCH(QString, range);
    QFETCH(int, cursorA);
    QFETCH(int, cursorB);
    QVERIFY(cardWindow());
    QVERIFY(acquire());
    vk7248fp_patternPlot *plot = app->acquisitionTab()->patternPlot();
    QVERIFY(plot->pageCount() > 3);
    plot->scrollBar()->setValue(3);

    int first = 0;
    int count = kScans;
    QAction *action = acqExport()->saveDataAction();
    if (range == "shown" || range == "zoom") {
        if (range == "zoom")
            plot->zoom(2, plot->shownSpan().start + 10);
        first = plot->shownSpan().start;
        count = plot->shownSpan().count;
        QVERIFY(first > 0 && count > 0 && count < kScans);
        action = acqExport()->saveShownAction();
    } else if (range == "cursors") {
        plot->setCursorScan(vk7248fp_patternPlot::CursorA, cursorA);
        plot->setCursorScan(vk7248fp_patternPlot::CursorB, cursorB);
        // The page turned to cursor B; the span is the cursors' all the same.
        plot->scrollBar()->setValue(1);
        first = std::min(cursorA, cursorB);
        count = std::abs(cursorA - cursorB) + 1;
        action = acqExport()->saveBetweenCursorsAction();
        QVERIFY(action->isEnabled());
    }

    const QString path = dir->filePath("range.csv");
    QCOMPARE(saveThrough(action, path).size(), 1);
    const Csv csv = parseCsv(readAll(path));
    QVERIFY2(
        csv.comment.endsWith(
            QStringLiteral("; scans %1 to %2 of %3").arg(first).arg(first + count - 1).arg(kScans)),
        qPrintable(csv.comment));
    const QString difference =
        compareRows(csv, app->acquisitionTab()->sampleBuffer(), 3, first, count);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
    QCOMPARE(csv.rows.first().value(1), QString::number(first / 100e3, 'g', 9));

    // The VCD alike: its first time stamp is the first scan's, one unit of
    // 10 us a scan at 100 kHz.
    const QString vcdPath = dir->filePath("range.vcd");
    QCOMPARE(saveThrough(action, vcdPath).size(), 1);
    const QByteArray vcd = readAll(vcdPath);
    QVERIFY(vcd.contains(QStringLiteral("\n  Scans: %1 to %2 of %3\n")
                             .arg(first)
                             .arg(first + count - 1)
                             .arg(kScans)
                             .toLatin1()));
    QVERIFY(vcd.contains("$enddefinitions $end\n#" + QByteArray::number(first) + "\n$dumpvars\n"));
    QVERIFY(vcd.endsWith("\n#" + QByteArray::number(first + count) + "\n"));
}

// "Copy Values" puts the scans on screen on the clipboard as the CSV a file
// would hold, and follows the page.
void tst_vk7248fp_captureExport::copyValuesIsTheShownScans()
{
    QVERIFY(cardWindow());
    QVERIFY(acquire());
    vk7248fp_patternPlot *plot = app->acquisitionTab()->patternPlot();
    for (int page : {1, 2}) {
        plot->scrollBar()->setValue(page);
        const vk7248fp_plotMath::PageSpan shown = plot->shownSpan();
        QGuiApplication::clipboard()->clear();
        acqExport()->copyValuesAction()->trigger();
        const Csv csv = parseCsv(QGuiApplication::clipboard()->text().toUtf8());
        QCOMPARE(csv.header, QString("scan,time_s,G1,G3,G4"));
        QVERIFY(csv.comment.startsWith("# Kestrion 7248 Soft Front Panel"));
        const QString difference =
            compareRows(csv, app->acquisitionTab()->sampleBuffer(), 3, shown.start, shown.count);
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }
}

void tst_vk7248fp_captureExport::savesImages_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("filter");
    QTest::addColumn<QString>("saved");

    QTest::newRow("PNG") << "plot.png" << -1 << "plot.png";
    QTest::newRow("SVG") << "plot.svg" << -1 << "plot.svg";
    QTest::newRow("PDF") << "plot.pdf" << -1 << "plot.pdf";
    QTest::newRow("bare name, SVG filter") << "plot" << 1 << "plot.svg";
    QTest::newRow("upper-case PDF by name, PNG filter") << "plot.PDF" << 0 << "plot.PDF";
    QTest::newRow("JPEG") << "shot.jpg" << -1 << "shot.jpg";
    QTest::newRow("JPEG, long extension") << "shot.jpeg" << 0 << "shot.jpeg";
    QTest::newRow("bare name, JPEG filter") << "shot" << 3 << "shot.jpg";
}

// "Save Image As..." writes a file that opens as what its name says, at the
// plot's size on screen.
void tst_vk7248fp_captureExport::savesImages()
{
    QFETCH(QString, typed);
    QFETCH(int, filter);
    QFETCH(QString, saved);
    QVERIFY(cardWindow());
    app->show();
    QVERIFY(QTest::qWaitForWindowExposed(app.get()));
    QVERIFY(acquire());
    QwtPlot *plot = app->acquisitionTab()->patternPlot()->plot();

    const QList<ModalAnswerer::Seen> seen =
        saveThrough(acqExport()->saveImageAction(), dir->filePath(typed), filter);
    QCOMPARE(seen.size(), 1);
    QCOMPARE(seen[0].title, QString("Save Image As"));
    QCOMPARE(folderEntries(dir->path()), QStringList{saved});
    const QByteArray bytes = readAll(dir->filePath(saved));
    const QString kind = saved.section('.', -1).toLower();
    if (kind == "png" || kind == "jpg" || kind == "jpeg") {
        // The bytes are what the name says, whatever a reader guesses.
        QImage image;
        QVERIFY(image.loadFromData(bytes, kind == "png" ? "PNG" : "JPEG"));
        QCOMPARE(bytes.startsWith("\x89PNG"), kind == "png");
        QCOMPARE(image.size(), plot->size() * plot->devicePixelRatioF());
    } else if (kind == "svg") {
        QXmlStreamReader xml(bytes);
        while (!xml.atEnd())
            xml.readNext();
        QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
        QVERIFY(bytes.contains(QStringLiteral("viewBox=\"0 0 %1 %2\"")
                                   .arg(plot->width())
                                   .arg(plot->height())
                                   .toLatin1()));
    } else {
        QVERIFY(bytes.startsWith("%PDF"));
    }
}

// A name whose extension is an image format the panel does not write is
// refused with a box, and nothing is written.
void tst_vk7248fp_captureExport::imageNamesThatCannotBeWritten()
{
    QVERIFY(cardWindow());
    app->show();
    QVERIFY(QTest::qWaitForWindowExposed(app.get()));
    QVERIFY(acquire());
    for (const QString name : {"shot.gif", "shot.tiff", "plot.final"}) {
        const QString path = dir->filePath(name);
        const QList<ModalAnswerer::Seen> seen =
            saveThrough(acqExport()->saveImageAction(), path, -1, {"OK"});
        QCOMPARE(seen.size(), 2);
        QCOMPARE(seen[1].icon, QMessageBox::Warning);
        QCOMPARE(seen[1].text, QStringLiteral("Cannot save \"%1\": a plot image is saved as PNG, "
                                              "JPEG, SVG or PDF (.png, .jpg, .svg or .pdf), not "
                                              "as .%2.")
                                   .arg(QDir::toNativeSeparators(path), name.section('.', -1)));
        QVERIFY(folderEntries(dir->path()).isEmpty());
    }
}

void tst_vk7248fp_captureExport::failedSaveLosesNothing_data()
{
    QTest::addColumn<QString>("where");
    QTest::addColumn<bool>("image");
    QTest::addColumn<QString>("reason");

    for (bool image : {false, true}) {
        const char *what = image ? "image" : "data";
        QTest::addRow("%s into a missing folder", what)
            << "missing/x" << image << "the folder \"%1\" does not exist";
        QTest::addRow("%s under a regular file", what)
            << "file.txt/x" << image << "\"%1\" is not a folder";
        QTest::addRow("%s over a file in a read-only folder", what)
            << "readonly/old" << image << "";
    }
}

// A save that cannot be done says so once, naming the file and the reason,
// and leaves the folders as they were: no file, no temporary, an existing
// file unchanged.
void tst_vk7248fp_captureExport::failedSaveLosesNothing()
{
    QFETCH(QString, where);
    QFETCH(bool, image);
    QFETCH(QString, reason);
    QVERIFY(cardWindow());
    app->show();
    QVERIFY(QTest::qWaitForWindowExposed(app.get()));
    QVERIFY(acquire());

    {
        QFile file(dir->filePath("file.txt"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("kept\n");
    }
    const QString extension = image ? ".png" : ".csv";
    QStringList answers;
    QString readOnly;
    if (where.startsWith("readonly")) {
        if (geteuid() == 0)
            QSKIP("the superuser writes into read-only folders");
        readOnly = dir->filePath("readonly");
        QVERIFY(QDir().mkpath(readOnly));
        QFile old(readOnly + "/old" + extension);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old contents\n");
        old.close();
        QVERIFY(QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::ExeOwner));
        // Qt's dialog asks first whether to replace the file.
        answers << "Yes";
    }
    answers << "OK";
    const QString path = dir->filePath(where + extension);
    const QStringList before = folderEntries(dir->path());
    const QStringList beforeInside = readOnly.isEmpty() ? QStringList() : folderEntries(readOnly);

    QAction *action = image ? acqExport()->saveImageAction() : acqExport()->saveDataAction();
    const QList<ModalAnswerer::Seen> seen = saveThrough(action, path, -1, answers);
    if (!readOnly.isEmpty())
        QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QCOMPARE(seen.size(), answers.size() + 1);
    const ModalAnswerer::Seen &box = seen.last();
    QCOMPARE(box.icon, QMessageBox::Warning);
    const QString prefix =
        QStringLiteral("Cannot save \"%1\": ").arg(QDir::toNativeSeparators(path));
    QVERIFY2(box.text.startsWith(prefix), qPrintable(box.text));
    if (!reason.isEmpty())
        QCOMPARE(box.text,
                 prefix + reason.arg(QDir::toNativeSeparators(QFileInfo(path).absolutePath())) +
                     ".");
    QCOMPARE(folderEntries(dir->path()), before);
    QCOMPARE(readAll(dir->filePath("file.txt")), QByteArray("kept\n"));
    if (!readOnly.isEmpty()) {
        QCOMPARE(folderEntries(readOnly), beforeInside);
        QCOMPARE(readAll(path), QByteArray("old contents\n"));
    }
}

// The file dialogs offer the formats by their names, open in the folder the
// panel used last (saving or loading), in this run or the one before, and
// start with the filter chosen last.
void tst_vk7248fp_captureExport::dialogKeepsFolderAndFilter()
{
    QVERIFY(cardWindow());
    QVERIFY(acquire());
    QVERIFY(QDir().mkpath(dir->filePath("first")));
    QVERIFY(QDir().mkpath(dir->filePath("second")));

    saveThrough(acqExport()->saveDataAction(), dir->filePath("first/a"), 1);
    QCOMPARE(dialogFilters,
             (QStringList{"Value Change Dump (*.vcd)", "Comma-separated values (*.csv)",
                          "sigrok session (*.sr)"}));
    QVERIFY(QFile::exists(dir->filePath("first/a.csv")));

    // A bare name again: the CSV filter chosen last still holds.
    saveThrough(acqExport()->saveShownAction(), dir->filePath("second/b"));
    QCOMPARE(QFileInfo(dialogFolder).canonicalFilePath(),
             QFileInfo(dir->filePath("first")).canonicalFilePath());
    QVERIFY(QFile::exists(dir->filePath("second/b.csv")));

    // The generation tab's dialog follows the same folder.
    buildPattern();
    saveThrough(app->generationTab()->captureExport()->saveImageAction(),
                dir->filePath("second/c.png"));
    QCOMPARE(dialogFilters, (QStringList{"PNG image (*.png)", "SVG image (*.svg)",
                                         "PDF document (*.pdf)", "JPEG image (*.jpg *.jpeg)"}));
    QCOMPARE(QFileInfo(dialogFolder).canonicalFilePath(),
             QFileInfo(dir->filePath("second")).canonicalFilePath());

    // The next run of the panel starts there too.
    QCOMPARE(QFileInfo(vk7248fp_panelSettings::lastFolder()).canonicalFilePath(),
             QFileInfo(dir->filePath("second")).canonicalFilePath());
    app.reset();
    QVERIFY(cardWindow());
    QVERIFY(acquire());
    saveThrough(acqExport()->saveDataAction(), dir->filePath("second/d.csv"));
    QCOMPARE(QFileInfo(dialogFolder).canonicalFilePath(),
             QFileInfo(dir->filePath("second")).canonicalFilePath());
}

// Ctrl+S is "Save Data As..." on the acquisition tab, and only there.
void tst_vk7248fp_captureExport::ctrlSSavesOnAcquisitionTab()
{
    QVERIFY(cardWindow());
    QVERIFY(acquire());
    app->show();
    QApplication::setActiveWindow(app.get());
    QVERIFY(QTest::qWaitForWindowActive(app.get()));
    for (int tabIndex : {1, 2, 0}) {
        app->tabs()->setCurrentIndex(tabIndex);
        ModalAnswerer answerer;
        answerer.act([](QDialog *d) { d->reject(); });
        QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : app.get();
        QTest::keyClick(target, Qt::Key_S, Qt::ControlModifier);
        QStringList titles;
        for (const ModalAnswerer::Seen &s : answerer.seen)
            titles << s.title;
        QCOMPARE(titles, tabIndex == 1 ? QStringList{"Save Data As"} : QStringList());
    }
}

// The generation tab saves the pattern as built: one period of the used
// groups, with the set-up's rate.
void tst_vk7248fp_captureExport::generationTabSavesItsPattern()
{
    QVERIFY(cardWindow());
    buildPattern();
    vk7248fp_genPatTab *tab = app->generationTab();
    QCOMPARE(tab->scanCount(), 300);

    const QString path = dir->filePath("pattern.csv");
    QCOMPARE(saveThrough(tab->captureExport()->saveDataAction(), path).size(), 1);
    const Csv csv = parseCsv(readAll(path));
    QVERIFY2(csv.comment.endsWith("; groups 2 5; clock Internal; scan rate 250000 Hz; scans 0 "
                                  "to 299 of 300"),
             qPrintable(csv.comment));
    QCOMPARE(csv.header, QString("scan,time_s,G2,G5"));
    QCOMPARE(csv.rows.size(), 300);
    for (int k = 0; k < 300; ++k) {
        QCOMPARE(csv.rows[k].value(2), hexValue(1 << (k % 8)));
        QCOMPARE(csv.rows[k].value(3), hexValue(k % 256));
    }
    QCOMPARE(csv.rows[1].value(1), QString("4e-06"));
}

// In demo mode the files say so instead of naming a card.
void tst_vk7248fp_captureExport::demoModeSaysDemo()
{
    app = std::make_unique<vk7248fp_App>(&fc, true);
    app->tabs()->setCurrentIndex(1);
    app->acquisitionTab()->acquireButton()->click();
    buildPattern();

    const QString vcd = dir->filePath("demo.vcd");
    const QString csv = dir->filePath("demo.csv");
    saveThrough(acqExport()->saveDataAction(), vcd);
    saveThrough(app->generationTab()->captureExport()->saveDataAction(), csv);
    QVERIFY(QString::fromUtf8(readAll(vcd)).contains("\n  Card: demo\n"));
    QVERIFY(parseCsv(readAll(csv)).comment.contains("; card demo; "));
}

// A capture that comes in while the file dialog is open is not what the
// user asked to save: the file holds the scans shown when the entry was
// chosen, with their groups.
void tst_vk7248fp_captureExport::savesWhatWasShownWhenAsked()
{
    app = std::make_unique<vk7248fp_App>(&fc, true);
    vk7248fp_acqPatTab *tab = app->acquisitionTab();
    vk7248fp_acqSetup *setup = tab->setupDialog();
    for (int g = 0; g < 6; ++g)
        setup->groupCheckBox(g)->setChecked(g == 1);
    setup->setNumOfScansMax();
    setup->numOfScansBox()->setValue(30);
    tab->acquireButton()->click();
    const std::vector<uint16_t> shown(tab->sampleBuffer(), tab->sampleBuffer() + 30);

    const QString path = dir->filePath("asked.csv");
    ModalAnswerer answerer;
    answerer.act([&](QDialog *d) {
        // Another acquisition of other groups lands in the buffer meanwhile.
        for (int g = 0; g < 6; ++g)
            setup->groupCheckBox(g)->setChecked(true);
        setup->setNumOfScansMax();
        setup->numOfScansBox()->setValue(200);
        tab->acquireButton()->click();
        if (auto *name = d->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
            name->setText(path);
        d->accept();
    });
    acqExport()->saveDataAction()->trigger();
    QCOMPARE(tab->groupMask(), 0x3F);

    const Csv csv = parseCsv(readAll(path));
    QCOMPARE(csv.header, QString("scan,time_s,G2"));
    const QString difference = compareRows(csv, shown.data(), 1, 0, 30);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

// A file's channel names label the generation plot's lanes while it plays,
// and the pattern saved from the tab carries them; built-in patterns have
// the channels' numbers again.
void tst_vk7248fp_captureExport::loadedFileNamesTheLanesAndFiles()
{
    QVERIFY(cardWindow());
    app->tabs()->setCurrentIndex(2);
    vk7248fp_genPatTab *tab = app->generationTab();
    const QString file = dir->filePath("named.csv");
    {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("CLK,DATA out\n1,0\n0,1\n1,1\n");
    }
    const auto setUp = [&](bool fromFile) {
        ModalAnswerer answerer;
        answerer.act([&](QDialog *d) {
            if (auto *setup = qobject_cast<vk7248fp_genSetup *>(d)) {
                if (fromFile) {
                    QVERIFY(setup->loadFile(file));
                } else {
                    setup->patternBox(0)->setCurrentIndex(6);
                    emit setup->patternBox(0)->activated(6);
                }
            }
            d->accept();
        });
        tab->setupButton()->click();
    };
    setUp(true);
    vk7248fp_patternPlot *plot = tab->patternPlot();
    QCOMPARE(plot->marker(0)->label().text(), QString("CLK"));
    QCOMPARE(plot->marker(1)->label().text(), QString("DATA_out"));
    QCOMPARE(plot->marker(2)->label().text(), QString("CH3"));

    const QString path = dir->filePath("named.vcd");
    QCOMPARE(saveThrough(tab->captureExport()->saveDataAction(), path).size(), 1);
    const QByteArray vcd = readAll(path);
    QVERIFY(vcd.contains("\n$var wire 1 ! CLK $end\n$var wire 1 \" DATA_out $end\n"
                         "$var wire 1 # G1_CH3 $end\n"));

    setUp(false);
    QCOMPARE(plot->marker(0)->label().text(), QString("CH1"));
}

QTEST_MAIN(tst_vk7248fp_captureExport)
#include "tst_vk7248fp_captureExport.moc"
