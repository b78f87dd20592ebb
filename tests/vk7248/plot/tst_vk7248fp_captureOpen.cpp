// "Open Capture..." in the real window: files of every kind shown in the
// acquisition tab's plot with their scans, groups, rate, channel names and a
// recording's trigger; a file past the pattern limits opened whole; a
// cancelled read and a refused file changing nothing; the title; saving from
// the file shown; and "Acquire" going back to the card.
#include "CaptureTestSupport.h"
#include "ModalAnswerer.h"
#include "SigrokSupport.h"
#include "TabTestSupport.h"
#include "vk7248_fc.h"
#include "vk7248fp_App.h"
#include "vk7248fp_acqPatTab.h"
#include "vk7248fp_acqSetup.h"
#include "vk7248fp_captureExport.h"
#include "vk7248fp_captureOpen.h"
#include "vk7248fp_csvWriter.h"
#include "vk7248fp_cursorReadout.h"
#include "vk7248fp_importMath.h"
#include "vk7248fp_laneScaleDraw.h"
#include "vk7248fp_loadedPattern.h"
#include "vk7248fp_patternFile.h"
#include "vk7248fp_patternPlot.h"
#include "vk7248fp_recordingFile.h"
#include "vk7248fp_srWriter.h"
#include "vk7248fp_vcdWriter.h"

#include <QAction>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <qwt_plot.h>

#include <memory>

using namespace tabtest;

namespace {

constexpr const char *kBaseTitle = "Kestrion 7248 Soft Front Panel";

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

QByteArray contents(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A capture of three groups with two channels named, as the panel's files
// carry them.
std::unique_ptr<capturetest::TestCapture> namedCapture()
{
    auto t = capturetest::make(0x2D, 700, 37e3, 9);
    t->capture.channelNames[0] = QStringLiteral("CLK");
    t->capture.channelNames[17] = QStringLiteral("data out");
    return t;
}

// A recording of 3000 scans of groups 3 and 4 at the top rate, its trigger
// at scan 1234, as the recording run writes it.
bool writeRecording(const QString &path, vk7248fp_recordingFile::Format format, QString *error)
{
    auto t = capturetest::make(0x0C, 3000, 833333.333333, 7);
    vk7248fp_recordingFile file(format, t->capture);
    if (!file.open(path, error))
        return false;
    for (int first = 0; first < 3000; first += 500) {
        if (first == 1000 && !(file.write(t->words.data() + size_t(first) * 2, 234, error) &&
                               file.markTrigger(1234, error) &&
                               file.write(t->words.data() + size_t(1234) * 2, 266, error)))
            return false;
        if (first != 1000 && !file.write(t->words.data() + size_t(first) * 2, 500, error))
            return false;
    }
    return file.finish(false, error);
}

// The file a table row names, made in `dir`; false with the reason.
bool makeFile(const QString &kind, const QString &path, QString *why)
{
    auto t = namedCapture();
    QByteArray bytes;
    if (kind == "own.vcd")
        bytes = vk7248fp_vcdWriter::write(t->capture, 0, t->capture.scans);
    else if (kind == "own.csv")
        bytes = vk7248fp_csvWriter::write(t->capture, 0, t->capture.scans);
    else if (kind == "own.sr")
        bytes = vk7248fp_srWriter::write(t->capture, 0, t->capture.scans);
    else if (kind == "rec.vcd" || kind == "rec.csv")
        return writeRecording(
            path, kind == "rec.vcd" ? vk7248fp_recordingFile::Vcd : vk7248fp_recordingFile::Csv,
            why);
    else if (kind == "sigrok.vcd")
        return sigroktest::run({"-d", "demo:analog_channels=0:logic_channels=12", "--samples",
                                "500", "--config", "samplerate=3MHz", "-O", "vcd"},
                               &bytes, why) &&
               writeFile(path, bytes);
    else if (kind == "hand.csv")
        bytes = "time_us,CLK,DATA\n0,1,0\n10,0,1\n30,1,1\n";
    return writeFile(path, bytes);
}

// A VCD of 100000 scans of six groups, past 64 MiB by a long comment.
QString writeLongFile(const QString &folder)
{
    auto t = capturetest::make(0x3F, 100000, 100e3, 5);
    QByteArray file = vk7248fp_vcdWriter::write(t->capture, 0, t->capture.scans);
    file += "$comment" + QByteArray(int(vk7248fp_importMath::maxFileBytes) + 1000, ' ') + "$end\n";
    const QString path = folder + "/long.vcd";
    return writeFile(path, file) ? path : QString();
}

} // namespace

class tst_vk7248fp_captureOpen : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void opensEachKind_data();
    void opensEachKind();
    void buttonMenuAndKey();
    void wholeFileBeyondPatternLimits();
    void cancelledReadChangesNothing();
    void refusedFileChangesNothing_data();
    void refusedFileChangesNothing();
    void savesFromTheFileShown();
    void acquireReturnsToTheCard_data();
    void acquireReturnsToTheCard();
    void otherScansShownForgetTheFile();

private:
    vk7248fp_acqPatTab *tab() const { return app->acquisitionTab(); }
    vk7248fp_patternPlot *plot() const { return tab()->patternPlot(); }
    vk7248fp_captureOpen *opener() const { return tab()->captureOpener(); }
    void demoWindow();
    bool cardWindow();
    // Clicks "Open Capture...", answers the file dialog with `path` and the
    // boxes after it with `answers`; every box seen, the file dialog first.
    QList<ModalAnswerer::Seen> openThrough(QAbstractButton *button, const QString &path,
                                           const QStringList &answers = {});
    // Triggers a save entry of the plot and answers its dialog with `path`.
    void saveThrough(QAction *action, const QString &path);

    vk7248_fc fc;
    std::unique_ptr<vk7248fp_App> app;
    std::unique_ptr<QTemporaryDir> dir;
    QTemporaryDir settingsDir;
};

void tst_vk7248fp_captureOpen::initTestCase()
{
    // The last folder is kept in a settings file of the test's own.
    QVERIFY(settingsDir.isValid());
    qputenv("ALLUSERSPROFILE", settingsDir.path().toLocal8Bit());
}

void tst_vk7248fp_captureOpen::init()
{
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
}

void tst_vk7248fp_captureOpen::cleanup()
{
    app.reset();
    dir.reset();
}

void tst_vk7248fp_captureOpen::demoWindow()
{
    app = std::make_unique<vk7248fp_App>(&fc, true);
    app->resize(900, 700);
    app->show();
    app->tabs()->setCurrentIndex(1);
}

bool tst_vk7248fp_captureOpen::cardWindow()
{
    if (!benchtest::useBench(cardBench().c_str(), kStart))
        return false;
    ModalAnswerer answerer;
    answerer.answer("Auto Find");
    app = std::make_unique<vk7248fp_App>(&fc, false);
    app->resize(900, 700);
    app->show();
    app->tabs()->setCurrentIndex(1);
    return true;
}

namespace {
// The next file dialog takes `path` as typed; any other dialog is refused.
void chooseFile(ModalAnswerer &answerer, const QString &path)
{
    answerer.act([path](QDialog *d) {
        auto *files = qobject_cast<QFileDialog *>(d);
        auto *name =
            files ? files->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")) : nullptr;
        if (!name) {
            d->reject();
            return;
        }
        name->setText(path);
        d->accept();
    });
}
} // namespace

QList<ModalAnswerer::Seen> tst_vk7248fp_captureOpen::openThrough(QAbstractButton *button,
                                                                 const QString &path,
                                                                 const QStringList &answers)
{
    ModalAnswerer answerer;
    chooseFile(answerer, path);
    for (const QString &a : answers)
        answerer.answer(a);
    button->click();
    return answerer.seen;
}

void tst_vk7248fp_captureOpen::saveThrough(QAction *action, const QString &path)
{
    ModalAnswerer answerer;
    chooseFile(answerer, path);
    action->trigger();
}

void tst_vk7248fp_captureOpen::opensEachKind_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("scans");
    QTest::addColumn<int>("mask");
    QTest::addColumn<double>("rate");
    QTest::addColumn<QStringList>("names"); // "channel=name", channel 0 to 47
    QTest::addColumn<int>("trigger");       // cursor A; -1: not placed
    QTest::addColumn<bool>("noted");        // an information box says how it was read

    const QStringList own{"0=CLK", "17=data_out", "1=CH2"};
    QTest::newRow("this panel's VCD") << "own.vcd" << 700 << 0x2D << 37e3 << own << -1 << false;
    QTest::newRow("this panel's CSV") << "own.csv" << 700 << 0x2D << 37e3 << own << -1 << false;
    QTest::newRow("this panel's session") << "own.sr" << 700 << 0x2D << 37e3 << own << -1 << false;
    QTest::newRow("a recording's VCD, its trigger")
        << "rec.vcd" << 3000 << 0x0C << 833333.333333 << QStringList{} << 1234 << false;
    QTest::newRow("a recording's CSV, its trigger")
        << "rec.csv" << 3000 << 0x0C << 833333.333333 << QStringList{} << 1234 << false;
    QTest::newRow("sigrok-cli's VCD")
        << "sigrok.vcd" << 500 << 0x03 << 3e6 << QStringList{"0=D0", "11=D11"} << -1 << false;
    QTest::newRow("a hand-made CSV timed in us")
        << "hand.csv" << 4 << 0x01 << 100e3 << QStringList{"0=CLK", "1=DATA"} << -1 << true;
}

// The file's scans in the plot, whole at once: its groups, rate and channel
// names, cursor A on a recording's trigger, the title naming the file, and
// the save entries ready.
void tst_vk7248fp_captureOpen::opensEachKind()
{
    QFETCH(QString, kind);
    QFETCH(int, scans);
    QFETCH(int, mask);
    QFETCH(double, rate);
    QFETCH(QStringList, names);
    QFETCH(int, trigger);
    QFETCH(bool, noted);
    const QString path = dir->filePath(kind);
    QString why;
    QVERIFY2(makeFile(kind, path, &why), qPrintable(why));
    demoWindow();
    QCOMPARE(app->windowTitle(), QString(kBaseTitle));

    const QList<ModalAnswerer::Seen> seen =
        openThrough(tab()->openCaptureButton(), path, {QStringLiteral("OK")});
    QCOMPARE(seen.size(), noted ? 2 : 1);
    if (noted)
        QVERIFY2(seen[1].text.startsWith(QStringLiteral("\"%1\": ").arg(path)),
                 qPrintable(seen[1].text));
    QVERIFY(opener()->isShown());
    const vk7248fp_scanView &view = plot()->scanView();
    QCOMPARE(view.scans, scans);
    QCOMPARE(plot()->scans(), scans);
    QCOMPARE(view.groupMask, mask);
    QCOMPARE(plot()->scanRate(), rate);
    for (int g = 0; g < 6; ++g)
        QCOMPARE(plot()->groupButton(g)->isEnabled(), bool((mask >> g) & 1));
    QVERIFY(plot()->fitsWhole());
    QCOMPARE(plot()->cursorScan(vk7248fp_patternPlot::CursorA), trigger);
    QCOMPARE(plot()->cursorScan(vk7248fp_patternPlot::CursorB), -1);
    for (const QString &entry : names) {
        const int channel = entry.section('=', 0, 0).toInt();
        plot()->groupButton(channel / 8)->click();
        QCOMPARE(plot()->laneLabels()->labels().value(channel % 8), entry.section('=', 1));
    }
    QCOMPARE(app->windowTitle(), QStringLiteral("%1 - %2").arg(kind, kBaseTitle));
    vk7248fp_captureExport *exporter = tab()->captureExport();
    QVERIFY(exporter->hasCapture());
    QCOMPARE(exporter->capture().scans, scans);
    QCOMPARE(exporter->capture().origin, "file " + kind);
}

// The button beside the run buttons, the first entry of the plot's menu and
// Ctrl+O on the plot all open a file.
void tst_vk7248fp_captureOpen::buttonMenuAndKey()
{
    demoWindow();
    QPushButton *button = tab()->openCaptureButton();
    QCOMPARE(button->text(), QStringLiteral("Open Capture..."));
    QCOMPARE(button->toolTip(), button->whatsThis());
    QVERIFY(button->whatsThis().contains("16 M scans"));
    // Right of "Acquire", in the same row.
    QCOMPARE(button->parentWidget(), tab()->acquireButton()->parentWidget());
    QVERIFY(button->geometry().left() > tab()->acquireButton()->geometry().right());
    QAction *entry = opener()->openAction();
    // The menu lists the tab's entries first, the plot's own after them.
    QList<QAction *> tabEntries = plot()->plot()->canvas()->actions();
    for (QAction *own :
         {plot()->zoomToFitAction(), plot()->zoomToCursorsAction(), plot()->pagesAction(),
          plot()->timeAxisAction(), plot()->externalRateAction()})
        tabEntries.removeAll(own);
    QCOMPARE(tabEntries.value(0), entry);
    QCOMPARE(tabEntries.value(1), tab()->captureExport()->saveDataAction());
    QCOMPARE(entry->shortcut(), QKeySequence(QKeySequence::Open));

    const QString first = dir->filePath("own.csv");
    const QString second = dir->filePath("own.vcd");
    QString why;
    QVERIFY(makeFile("own.csv", first, &why) && makeFile("own.vcd", second, &why));
    ModalAnswerer answerer;
    for (const QString &path : {first, second}) {
        answerer.act([path](QDialog *d) {
            auto *files = qobject_cast<QFileDialog *>(d);
            if (auto *name = files ? files->findChild<QLineEdit *>("fileNameEdit") : nullptr) {
                name->setText(path);
                d->accept();
            } else {
                d->reject();
            }
        });
    }
    entry->trigger();
    QCOMPARE(opener()->path(), first);
    QCOMPARE(app->windowTitle(), QStringLiteral("own.csv - %1").arg(kBaseTitle));
    QApplication::setActiveWindow(app.get());
    QVERIFY(QTest::qWaitForWindowActive(app.get()));
    QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : app.get();
    QTest::keyClick(target, Qt::Key_O, Qt::ControlModifier);
    QCOMPARE(opener()->path(), second);
    QCOMPARE(app->windowTitle(), QStringLiteral("own.vcd - %1").arg(kBaseTitle));
    QCOMPARE(answerer.pending(), 0);

    // Only the acquisition tab opens captures.
    for (int other : {0, 2}) {
        app->tabs()->setCurrentIndex(other);
        ModalAnswerer none;
        none.act([](QDialog *d) { d->reject(); });
        target = QApplication::focusWidget() ? QApplication::focusWidget() : app.get();
        QTest::keyClick(target, Qt::Key_O, Qt::ControlModifier);
        QVERIFY(none.seen.isEmpty());
    }
}

// More scans than a pattern keeps, in a file larger than "From File" reads:
// opened whole.
void tst_vk7248fp_captureOpen::wholeFileBeyondPatternLimits()
{
    const QString path = writeLongFile(dir->path());
    QVERIFY(!path.isEmpty());
    QVERIFY(QFileInfo(path).size() > vk7248fp_importMath::maxFileBytes);
    demoWindow();
    QVERIFY(opener()->openFile(path));
    QCOMPARE(plot()->scans(), 100000);
    QCOMPARE(plot()->scanView().groupMask, 0x3F);
    QVERIFY(plot()->fitsWhole());
    QVERIFY2(plot()->readout()->rangeLabel()->text().startsWith("Shown: scans 0-99999 of 100000"),
             qPrintable(plot()->readout()->rangeLabel()->text()));
    QCOMPARE(app->windowTitle(), QStringLiteral("long.vcd - %1").arg(kBaseTitle));
}

// Cancel in the progress dialog: no box, and the plot, the title and the
// save entries as they were.
void tst_vk7248fp_captureOpen::cancelledReadChangesNothing()
{
    const QString path = writeLongFile(dir->path());
    QVERIFY(!path.isEmpty());
    demoWindow();
    const vk7248fp_scanView before = plot()->scanView();
    bool cancelled = false;
    QTimer cancel;
    cancel.setInterval(0);
    connect(&cancel, &QTimer::timeout, this, [&] {
        if (auto *progress = app->findChild<QProgressDialog *>()) {
            if (auto *button = progress->findChild<QPushButton *>()) {
                button->click();
                cancelled = true;
                cancel.stop();
            }
        }
    });
    cancel.start();
    ModalAnswerer boxes;
    QVERIFY(!opener()->openFile(path));
    QVERIFY(cancelled);
    QVERIFY(boxes.seen.isEmpty());
    QVERIFY(!opener()->isShown());
    QCOMPARE(plot()->scanView().words, before.words);
    QCOMPARE(plot()->scans(), before.scans);
    QVERIFY(!plot()->scanView().keeper);
    QCOMPARE(app->windowTitle(), QString(kBaseTitle));
    QVERIFY(!tab()->captureExport()->hasCapture());
    QVERIFY(!app->findChild<QProgressDialog *>());
}

void tst_vk7248fp_captureOpen::refusedFileChangesNothing_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("reason");

    QTest::newRow("a PNG image")
        << "shot.vcd" << QByteArray("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16)
        << "It holds binary data, starting with the bytes 89 50 4E 47 0D 0A 1A 0A (a PNG "
           "image): no VCD, CSV or sigrok session.";
    QTest::newRow("a CSV syntax error") << "bad.csv" << QByteArray("G1\n0x01\n0x100\n")
                                        << "Line 3: A value in column \"G1\" is above 255.";
    QTest::newRow("empty") << "empty.vcd" << QByteArray() << "The file is empty.";
}

// A file that cannot be opened says why; the file shown before, the title
// and the save entries stay as they were.
void tst_vk7248fp_captureOpen::refusedFileChangesNothing()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(QString, reason);
    const QString good = dir->filePath("own.vcd");
    const QString bad = dir->filePath(name);
    QString why;
    QVERIFY(makeFile("own.vcd", good, &why));
    QVERIFY(writeFile(bad, content));
    demoWindow();
    QVERIFY(opener()->openFile(good));
    plot()->setCursorScan(vk7248fp_patternPlot::CursorA, 300);
    const vk7248fp_scanView before = plot()->scanView();
    const QString title = app->windowTitle();

    const QList<ModalAnswerer::Seen> seen =
        openThrough(tab()->openCaptureButton(), bad, {QStringLiteral("OK")});
    QCOMPARE(seen.size(), 2);
    QCOMPARE(seen[1].icon, QMessageBox::Warning);
    QCOMPARE(seen[1].text,
             QStringLiteral("Cannot load \"%1\": %2").arg(QDir::toNativeSeparators(bad), reason));
    QCOMPARE(opener()->path(), good);
    QCOMPARE(plot()->scanView().words, before.words);
    QCOMPARE(plot()->scanView().keeper, before.keeper);
    QCOMPARE(plot()->scans(), 700);
    QCOMPARE(plot()->cursorScan(vk7248fp_patternPlot::CursorA), 300);
    QCOMPARE(app->windowTitle(), title);
    QCOMPARE(tab()->captureExport()->capture().origin, QStringLiteral("file own.vcd"));
}

// "Save Data As...", "Save Shown Scans As..." and "Save Scans Between
// Cursors As..." save the file's scans with the file's numbers, rate and
// channel names, naming the file they came from.
void tst_vk7248fp_captureOpen::savesFromTheFileShown()
{
    const QString path = dir->filePath("own.csv");
    QString why;
    QVERIFY(makeFile("own.csv", path, &why));
    demoWindow();
    QVERIFY(opener()->openFile(path));
    vk7248fp_captureExport *exporter = tab()->captureExport();
    auto t = namedCapture();

    // Whole, as a VCD: read back, the same capture.
    const QString whole = dir->filePath("whole.vcd");
    saveThrough(exporter->saveDataAction(), whole);
    vk7248fp_loadedPattern back;
    QString error;
    QVERIFY2(vk7248fp_patternFile::load(whole, &back, &error), qPrintable(error));
    const vk7248fp_loadedPattern want = vk7248fp_loadedPattern::fromCapture(t->capture, 0, 700);
    QVERIFY(back.generationBuffer() == want.generationBuffer());
    QCOMPARE(back.scanRateHz.value_or(0), 37e3);
    QCOMPARE(back.channelNames[0], QStringLiteral("CLK"));
    QCOMPARE(back.channelNames[17], QStringLiteral("data_out"));
    QVERIFY(contents(whole).contains("\n  Card: file own.csv\n"));

    // The scans shown, as a CSV: their own numbers and times.
    plot()->setView({99.0, 100.0});
    const vk7248fp_plotMath::PageSpan span = plot()->shownSpan();
    QCOMPARE(span.start, 100);
    const int last = span.start + span.count - 1;
    const QString shown = dir->filePath("shown.csv");
    saveThrough(exporter->saveShownAction(), shown);
    const QList<QByteArray> lines = contents(shown).split('\n');
    QVERIFY2(lines.value(0).endsWith(QStringLiteral("; card file own.csv; groups 1 3 4 6; clock "
                                                    "Internal; scan rate 37000 Hz; scans 100 to "
                                                    "%1 of 700")
                                         .arg(last)
                                         .toUtf8()),
             lines.value(0).constData());
    QCOMPARE(lines.value(1), QByteArray("# names G1_CH1 CLK; G3_CH2 data_out"));
    QCOMPARE(lines.value(2), QByteArray("scan,time_s,G1,G3,G4,G6"));
    QVERIFY2(lines.value(3).startsWith("100,0.0027027027,"), lines.value(3).constData());
    QVERIFY(lines.value(3 + last - 100).startsWith(QByteArray::number(last) + ","));

    // Between the cursors.
    plot()->setCursorScan(vk7248fp_patternPlot::CursorA, 650);
    plot()->setCursorScan(vk7248fp_patternPlot::CursorB, 640);
    const QString between = dir->filePath("between.csv");
    saveThrough(exporter->saveBetweenCursorsAction(), between);
    QVERIFY(contents(between).split('\n').value(0).endsWith("scans 640 to 650 of 700"));
}

void tst_vk7248fp_captureOpen::acquireReturnsToTheCard_data()
{
    QTest::addColumn<bool>("demo");
    QTest::newRow("demo mode") << true;
    QTest::newRow("the bench's card") << false;
}

// "Acquire" shows the card's new scans and forgets the file: the title, the
// lanes' names and what is saved are the card's again. While the run lasts
// no file is opened.
void tst_vk7248fp_captureOpen::acquireReturnsToTheCard()
{
    QFETCH(bool, demo);
    const QString path = dir->filePath("own.vcd");
    QString why;
    QVERIFY(makeFile("own.vcd", path, &why));
    if (demo)
        demoWindow();
    else
        QVERIFY(cardWindow());
    QVERIFY(opener()->openFile(path));
    QCOMPARE(plot()->laneLabels()->labels().value(0), QStringLiteral("CLK"));
    vk7248fp_acqSetup *setup = tab()->setupDialog();
    for (int g = 0; g < 6; ++g)
        setup->groupCheckBox(g)->setChecked(g == 0 || g == 2);
    setup->setNumOfScansMax();
    setup->numOfScansBox()->setValue(400);
    setup->scanRateBox()->setValue(100.0);

    if (demo) {
        tab()->acquireButton()->click();
    } else {
        RunStepper stepper(tab()->patternRun(), 100 * kUs);
        tab()->acquireButton()->click();
        QVERIFY(tab()->isRunning());
        QVERIFY(!tab()->openCaptureButton()->isEnabled());
        QVERIFY(!opener()->openAction()->isEnabled());
        // The file stays until the run brings scans.
        QVERIFY(opener()->isShown());
        QVERIFY(waitForRunEnd(tab()));
        QVERIFY(tab()->openCaptureButton()->isEnabled());
        QVERIFY(opener()->openAction()->isEnabled());
    }
    QVERIFY(!opener()->isShown());
    QCOMPARE(opener()->path(), QString());
    QVERIFY(!plot()->scanView().keeper);
    QCOMPARE(plot()->scanView().words, tab()->sampleBuffer());
    QCOMPARE(plot()->scans(), 400);
    QCOMPARE(plot()->scanView().groupMask, 0x05);
    QCOMPARE(plot()->scanRate(), 100e3);
    QCOMPARE(plot()->laneLabels()->labels().value(0), QStringLiteral("CH1"));
    QCOMPARE(app->windowTitle().startsWith(kBaseTitle), true);
    QVERIFY(!app->windowTitle().contains("own.vcd"));
    const vk7248fp_capture saved = tab()->captureExport()->capture();
    QCOMPARE(saved.origin, QString());
    QCOMPARE(saved.buffer, tab()->sampleBuffer());
    QCOMPARE(saved.scans, 400);
    QCOMPARE(saved.demo, demo);
}

// Other scans handed to the plot (a recording's last ones) also end the
// file's showing; before any acquisition there is then nothing to save.
void tst_vk7248fp_captureOpen::otherScansShownForgetTheFile()
{
    const QString path = dir->filePath("own.sr");
    QString why;
    QVERIFY(makeFile("own.sr", path, &why));
    demoWindow();
    QVERIFY(opener()->openFile(path));
    QVERIFY(tab()->captureExport()->hasCapture());
    QSignalSpy shown(opener(), &vk7248fp_captureOpen::shownChanged);
    auto words = std::make_shared<std::vector<uint16_t>>(300, uint16_t(0x0F));
    vk7248fp_scanView view;
    view.words = words->data();
    view.wordCount = int64_t(words->size());
    view.stride = 1;
    view.scans = 300;
    view.groupMask = 0x02;
    view.keeper = words;
    plot()->showScans(view);
    QCOMPARE(shown.count(), 1);
    QVERIFY(!opener()->isShown());
    QCOMPARE(app->windowTitle(), QString(kBaseTitle));
    QVERIFY(!tab()->captureExport()->hasCapture());
    QCOMPARE(plot()->laneLabels()->labels().value(0), QStringLiteral("CH9"));
    // Scrolling the new scans says nothing more.
    plot()->scrollBy(10);
    QCOMPARE(shown.count(), 1);
}

QTEST_MAIN(tst_vk7248fp_captureOpen)
#include "tst_vk7248fp_captureOpen.moc"
