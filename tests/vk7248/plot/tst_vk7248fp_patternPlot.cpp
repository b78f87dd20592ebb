/*
 * Builds vk7248fp_patternPlot in a bare tab over a 32768-word buffer and checks what it shows and
 * how it answers the user. The areas covered are pages and group buttons, curves and lane markers,
 * cursors and their readout, zoomed views, the axis, measurements, the find bar and the context
 * menu. Most tests send real mouse, wheel and key events to the canvas. init resets the global
 * page size and the shared time-axis choice, makePlot builds the tab and plot, and newData or
 * showScans must come before any curve exists. showCapture writes a capture whose words follow
 * from the scan number, so expected readout texts can be worked out by hand. Pixel helpers go
 * through the plot's own transform, so expectations hold at whatever size the canvas gets.
 */
#include "ModalAnswerer.h"
#include "PaintCounter.h"
#include "vk7248fp_cursorOverlay.h"
#include "vk7248fp_cursorReadout.h"
#include "vk7248fp_curveData.h"
#include "vk7248fp_findBar.h"
#include "vk7248fp_globals.h"
#include "vk7248fp_laneMarker.h"
#include "vk7248fp_laneScaleDraw.h"
#include "vk7248fp_measureTable.h"
#include "vk7248fp_patternPlot.h"
#include "vk7248fp_plotSettings.h"

#include <QtTest>

#include <QClipboard>
#include <QFontMetrics>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <qwt_plot.h>
#include <qwt_plot_canvas.h>
#include <qwt_plot_curve.h>
#include <qwt_plot_item.h>
#include <qwt_plot_marker.h>
#include <qwt_scale_draw.h>
#include <qwt_scale_widget.h>
#include <qwt_text.h>

#include <cmath>
#include <memory>
#include <vector>

using Plot = vk7248fp_patternPlot;
namespace pm = vk7248fp_plotMath;
namespace vm = vk7248fp_viewMath;
using Scans = QVector<int>;
using Keys = QVector<int>;

// Registers the plot's enums so they can serve as QTest data columns.
Q_DECLARE_METATYPE(Plot::HelpTexts)
Q_DECLARE_METATYPE(Plot::ScanPitchRole)

namespace {

// An item that draws nothing but counts how often the canvas draws its
// items, that is how often the plot is really replotted.
class DrawProbe : public QwtPlotItem
{
public:
    // mutable because Qwt calls draw on a const item; each call means the canvas drew its items
    // once.
    mutable int draws = 0;
    void draw(QPainter *, const QwtScaleMap &, const QwtScaleMap &, const QRectF &) const override
    {
        ++draws;
    }
};

// The address of a curve's x array identifies its point arrays, so tests compare it to see whether
// a redraw refilled them in place; this assumes the curve's data is a vk7248fp_curveData, and a
// missing curve gives null.
const double *curveArrays(const QwtPlotCurve *curve)
{
    return curve ? static_cast<const vk7248fp_curveData *>(curve->data())->xData() : nullptr;
}

// The highest level a curve reaches between plot x `from` and `to`.
double highestBetween(const QwtPlotCurve *curve, double from, double to)
{
    // -1 is returned when no sample lies between from and to, which is below every lane's level.
    double highest = -1.0;
    for (size_t i = 0; i < curve->dataSize(); ++i) {
        const QPointF p = curve->sample(i);
        if (p.x() >= from && p.x() <= to)
            highest = std::max(highest, p.y());
    }
    return highest;
}

} // namespace

// Each slot builds its own plot through makePlot or showCapture, and cleanup destroys it again.
class tst_vk7248fp_patternPlot : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    // The page rule.
    void construction_data();
    void construction();
    void lanesAndLabels_data();
    void lanesAndLabels();
    void groupPlaceInBuffer_data();
    void groupPlaceInBuffer();
    void pages_data();
    void pages();
    void toggleRedrawsTwice();
    void newDataButtons_data();
    void newDataButtons();
    void newDataGoesBackToPageOne();
    void refitPagesFollowsPageSize();
    void emptyBufferDrawsLinesOnly();
    void oddValuesStayInsideArrays_data();
    void oddValuesStayInsideArrays();
    void updatesDoNotPileUpItems();
    void plotWidgetDestroyedFirst();

    // Cursors and their readout.
    void onePaintPerAction_data();
    void onePaintPerAction();
    void cursorMoveRepaintsOnlyTheOverlay();
    void scanUnderThePointer_data();
    void scanUnderThePointer();
    void clickReadsTheLevelItPointsAt_data();
    void clickReadsTheLevelItPointsAt();
    void snapsToEdges_data();
    void snapsToEdges();
    void readoutAfterClicks_data();
    void readoutAfterClicks();
    void dragMovesNearerCursor_data();
    void dragMovesNearerCursor();
    void dragPastTheEndScrolls_data();
    void dragPastTheEndScrolls();
    void keys_data();
    void keys();
    void edgeJumps_data();
    void edgeJumps();
    void cursorOffTheView();
    void newDataKeepsCursorsThatExist();
    void readoutNamesTheShownScans_data();
    void readoutNamesTheShownScans();

    // Views.
    void zoomKeepsThePointer_data();
    void zoomKeepsThePointer();
    void navigation_data();
    void navigation();
    void zoomToFitAndToCursors();
    void viewedPaging();
    void viewOutlivesPageSizeAndNewData();
    void resizeKeepsTheView_data();
    void resizeKeepsTheView();
    void onePulseAmongAMillionScans();
    void scansOwnedElsewhere();
    void appendedScans();

    // Axis, measurements, search, menu and looks.
    void timeAxis_data();
    void timeAxis();
    void externalClockRate();
    void measurements_data();
    void measurements();
    void longSpansMeasuredAway();
    void find_data();
    void find();
    void findKeys();
    void contextMenu();
    void overlaysHideNoLevel();

private:
    // A tab holding a plot over `buffer`; built per test.
    void makePlot(Plot::HelpTexts texts = Plot::HelpAsIs,
                  Plot::ScanPitchRole role = Plot::LeaveScanPitch);
    // The label text of the lane marker in slot `slot`, or an empty string when the plot has no
    // marker there yet.
    QString shownLabel(int slot) const;
    // A shown plot over the capture below, 1000 scans of groups 1 and 3 at
    // 10 kHz on pages of 40, its events processed.
    void showCapture();
    // The capture shown, then the view from `left`, `width` scans wide, or
    // with a width of 0 page `page`; events processed.
    void showAt(double left, double width, int page);
    QWidget *canvas() const { return plot->plot()->canvas(); }
    QWidget *overlay() const { return plot->overlay(); }
    // Canvas pixel of plot x `x`.
    int pixel(double x) const;
    // Canvas point in the middle of scan `scan`'s drawn stretch (from
    // x = scan - 1 to scan), in the lane of channel `lane` (0 to 7).
    QPoint pointAt(int scan, int lane = 0) const;
    void click(int scan, bool shift = false, int lane = 0);
    void clickAll(const Scans &scans, const Scans &shifted); // shifted[i] 1: Shift+click
    void press(int combo); // a key with its modifiers, as Qt::Key | Qt::Modifier
    void wheel(int scan, int notches, Qt::KeyboardModifiers modifiers = Qt::ControlModifier);
    void wheelAt(QPoint at, QPoint angle, Qt::KeyboardModifiers modifiers);
    QString line(int row) const; // 0, 1: cursors A, B; 2: between them

    // The tab is the plot's parent widget; destroying it in cleanup takes the plot's widgets with
    // it.
    std::unique_ptr<QWidget> tab;
    Plot *plot = nullptr;
    // The words newData reads; a test must fill it before calling newData.
    std::vector<uint16_t> buffer;
};

void tst_vk7248fp_patternPlot::init()
{
    // scansPerPage is a global the plot reads, so tests that change it rely on this reset to start
    // again from pages of 40.
    scansPerPage = 40;
    buffer.assign(32768, 0);
    // The time-axis choice is shared by every plot (timeAxis shows a second plot following it), so
    // each test starts on scan numbers.
    vk7248fp_plotSettings::instance()->setTimeAxis(false);
}

void tst_vk7248fp_patternPlot::cleanup()
{
    // Setting plot to null as well keeps any later helper from reaching a plot that is gone.
    tab.reset();
    plot = nullptr;
}

void tst_vk7248fp_patternPlot::makePlot(Plot::HelpTexts texts, Plot::ScanPitchRole role)
{
    tab = std::make_unique<QWidget>();
    auto *layout = new QVBoxLayout(tab.get());
    // The plot places its widgets in the layout it is given; the text becomes the plot's What's
    // This and tooltip, as construction checks.
    plot = new Plot(tab.get(), layout, "Displays the data acquired from the selected group", texts,
                    role);
    // Only the address and size are handed over; the plot reads the words at each newData.
    plot->setBuffer(buffer.data(), int(buffer.size()));
}

// Group 1 counts the scans; group 3 carries a pulse on channel 3 (bit 2)
// from scan 100 to 599 and toggles channel 1 (bit 0) every scan.
void tst_vk7248fp_patternPlot::showCapture()
{
    // Two words per scan: the even word is group 1, the odd word group 3. For example scan 35
    // gives 0x23 and 0x01, and scan 100 gives 0x64 and 0x04.
    for (int i = 0; i < 1000; ++i) {
        buffer[size_t(2 * i)] = uint16_t(i & 0xFF);
        buffer[size_t(2 * i + 1)] = uint16_t((i & 1) | (i >= 100 && i < 600 ? 0x04 : 0));
    }
    makePlot();
    plot->setScanRate(10000.0);
    // Stride 2, 1000 scans and mask 0x05 (groups 1 and 3) match the words written above; at 40
    // scans a page that makes 26 pages, as later tests expect.
    plot->newData(2, 1000, 0x05);
    tab->resize(1000, 700);
    tab->show();
    // Waiting for the window to be exposed gives the canvas its final size before any pixel is
    // worked out.
    QVERIFY(QTest::qWaitForWindowExposed(tab.get()));
    QCoreApplication::processEvents();
}

void tst_vk7248fp_patternPlot::showAt(double left, double width, int page)
{
    showCapture();
    // A positive width asks for a zoomed view whose left edge is x `left`; otherwise the scroll
    // bar is set to the page, as a user would set it.
    if (width > 0.0)
        plot->setView({left, width});
    else
        plot->scrollBar()->setValue(page);
    QCoreApplication::processEvents();
}

int tst_vk7248fp_patternPlot::pixel(double x) const
{
    // Rounded to whole pixels, which is where the events are sent.
    return qRound(plot->plot()->transform(QwtPlot::xBottom, x));
}

QPoint tst_vk7248fp_patternPlot::pointAt(int scan, int lane) const
{
    // x is half a scan before `scan`, the middle of its stretch, and y is 0.4 above the lane's low
    // level, halfway to its high level, 0.8 higher.
    return QPoint(pixel(scan - 0.5),
                  qRound(plot->plot()->transform(QwtPlot::yLeft, pm::laneLow(lane) + 0.4)));
}

void tst_vk7248fp_patternPlot::click(int scan, bool shift, int lane)
{
    // With Shift held, the click places cursor B instead of A.
    QTest::mouseClick(canvas(), Qt::LeftButton, shift ? Qt::ShiftModifier : Qt::NoModifier,
                      pointAt(scan, lane));
}

void tst_vk7248fp_patternPlot::clickAll(const Scans &scans, const Scans &shifted)
{
    // shifted.value(i) gives 0 past its end, so a shorter list means plain clicks for the rest.
    for (int i = 0; i < scans.size(); ++i)
        click(scans[i], shifted.value(i) != 0);
}

void tst_vk7248fp_patternPlot::press(int combo)
{
    // combo is split into the key and its modifier bits, so Qt::Key_Right | Qt::ControlModifier
    // sends Ctrl+Right.
    QTest::keyClick(canvas(), Qt::Key(combo & ~Qt::KeyboardModifierMask),
                    Qt::KeyboardModifiers(combo & Qt::KeyboardModifierMask));
}

void tst_vk7248fp_patternPlot::wheel(int scan, int notches, Qt::KeyboardModifiers modifiers)
{
    // One notch is 120 units of wheel angle; a negative count turns the wheel the other way.
    wheelAt(pointAt(scan), QPoint(0, 120 * notches), modifiers);
}

void tst_vk7248fp_patternPlot::wheelAt(QPoint at, QPoint angle, Qt::KeyboardModifiers modifiers)
{
    // The event is built and sent directly to the canvas, with its global position worked out
    // through mapToGlobal, so nothing depends on where the real mouse is.
    QWheelEvent event(at, canvas()->mapToGlobal(at), QPoint(), angle, Qt::NoButton, modifiers,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(canvas(), &event);
}

QString tst_vk7248fp_patternPlot::line(int row) const
{
    // fullLine returns the whole text, even where the label shows it cut short.
    return plot->readout()->fullLine(row);
}

QString tst_vk7248fp_patternPlot::shownLabel(int slot) const
{
    const QwtPlotMarker *marker = plot->marker(slot);
    return marker ? marker->label().text() : QString();
}

void tst_vk7248fp_patternPlot::construction_data()
{
    // The two kinds of tab the plot serves, each with its help texts and its scan pitch role.
    QTest::addColumn<Plot::HelpTexts>("texts");
    QTest::addColumn<Plot::ScanPitchRole>("role");

    QTest::newRow("acquisition tab") << Plot::HelpAsIs << Plot::SetScanPitch;
    QTest::newRow("generation tab") << Plot::HelpTranslated << Plot::LeaveScanPitch;
}

void tst_vk7248fp_patternPlot::construction()
{
    QFETCH(Plot::HelpTexts, texts);
    QFETCH(Plot::ScanPitchRole, role);

    // scanPitch is a global; -99 shows whether the plot wrote it.
    scanPitch = -99;
    makePlot(texts, role);

    const QFont font(QStringLiteral("arial"), 8);
    // Both values are worked out from the height of an 8 pt arial line; with a 13 pixel line, for
    // example, the pitch is 19 and the plot is 260 pixels tall (2.5 lines for each of 8 lanes).
    const int line = QFontMetrics(font).height();
    QCOMPARE(scanPitch, role == Plot::SetScanPitch ? int(line * 1.5) : -99);
    QCOMPARE(plot->plot()->minimumHeight(), int(line * 2.5 * 8.0));
    QCOMPARE(plot->plot()->maximumHeight(), int(line * 2.5 * 8.0));
    QCOMPARE(plot->plot()->axisFont(QwtPlot::xBottom).family(), font.family());
    QCOMPARE(plot->plot()->axisFont(QwtPlot::xBottom).pointSize(), 8);
    QVERIFY(!plot->plot()->axisEnabled(QwtPlot::yLeft));
    QCOMPARE(plot->plot()->whatsThis(),
             QStringLiteral("Displays the data acquired from the selected group"));
    QCOMPARE(plot->plot()->toolTip(), plot->plot()->whatsThis());

    QScrollBar *bar = plot->scrollBar();
    QCOMPARE(bar->orientation(), Qt::Horizontal);
    // Before any data there is a single page, so the scroll bar is held at 1.
    QCOMPARE(bar->minimum(), 1);
    QCOMPARE(bar->maximum(), 1);
    QCOMPARE(bar->value(), 1);
    QCOMPARE(plot->currentPage(), 1);
    QCOMPARE(plot->pageCount(), 1);

    // Before any data, group 1 is the only group enabled and checked.
    for (int g = 0; g < Plot::groupCount; ++g) {
        QRadioButton *button = plot->groupButton(g);
        QCOMPARE(button->text(), QStringLiteral("Group %1").arg(g + 1));
        QCOMPARE(button->isEnabled(), g == 0);
        QCOMPARE(button->isChecked(), g == 0);
        QCOMPARE(button->whatsThis(),
                 QStringLiteral("Selects the Group %1 to be displayed on the plot").arg(g + 1));
        QCOMPARE(button->toolTip(), button->whatsThis());
    }
    // Nothing is drawn until the tab asks.
    QVERIFY(!plot->curve(0));
    QVERIFY(!plot->marker(0));
}

void tst_vk7248fp_patternPlot::lanesAndLabels_data()
{
    QTest::addColumn<int>("group");
    QTest::addColumn<int>("channel"); // 0 to 7
    QTest::addColumn<QString>("label");
    QTest::addColumn<double>("high");
    QTest::addColumn<double>("line");

    // A label is CH plus group times 8 plus channel plus 1, so group index 1 and channel 4 give
    // CH13. Lanes are 1.2 apart: the line is at 1.2 times the channel plus 0.1, and the high level
    // is 0.9 above the line.
    QTest::newRow("group 1 channel 1") << 0 << 0 << "CH1" << 1.0 << 0.1;
    QTest::newRow("group 2 channel 5") << 1 << 4 << "CH13" << 5.8 << 4.9;
    QTest::newRow("group 6 channel 8") << 5 << 7 << "CH48" << 9.4 << 8.5;
}

// Every bit high, so each curve runs at its channel's high level.
void tst_vk7248fp_patternPlot::lanesAndLabels()
{
    QFETCH(int, group);
    QFETCH(int, channel);
    QFETCH(double, high);

    // 0x00FF sets all eight channel bits in every word, so every curve stays at its high level.
    std::fill(buffer.begin(), buffer.end(), 0x00FF);
    makePlot();
    // Six groups at stride 6 and mask 0x3F: every group button is enabled, so any of them can be
    // clicked.
    plot->newData(6, 20, 0x3F);
    plot->groupButton(group)->click();

    QTEST(shownLabel(channel), "label");
    const QwtPlotMarker *marker = plot->marker(channel);
    QCOMPARE(marker->lineStyle(), QwtPlotMarker::HLine);
    QCOMPARE(marker->linePen().style(), Qt::DashDotLine);
    QTEST(marker->yValue(), "line");

    const QwtPlotCurve *curve = plot->curve(channel);
    // The expected curve title is c1 whatever the group and channel shown.
    QCOMPARE(curve->title().text(), QStringLiteral("c1"));
    // 20 scans give 40 points, two per scan.
    QCOMPARE(int(curve->dataSize()), 40);
    for (size_t i = 0; i < curve->dataSize(); ++i)
        QCOMPARE(curve->sample(i).y(), high);
    // There are eight lanes, so slot 8 has no curve.
    QVERIFY(!plot->curve(8));
}

void tst_vk7248fp_patternPlot::groupPlaceInBuffer_data()
{
    QTest::addColumn<int>("group");
    QTest::addColumn<int>("bits"); // what the shown group's words hold

    // Groups 1, 3 and 5 in the buffer: words 0x01, 0x80, 0x0F in each scan.
    QTest::newRow("group 1, place 0") << 0 << 0x01;
    // With mask 0x15 (groups 1, 3 and 5) the words of each scan hold those groups in that order,
    // so group 5 takes the third word.
    QTest::newRow("group 3, place 1") << 2 << 0x80;
    QTest::newRow("group 5, place 2") << 4 << 0x0F;
}

void tst_vk7248fp_patternPlot::groupPlaceInBuffer()
{
    QFETCH(int, group);
    QFETCH(int, bits);

    // 30 words at stride 3 give 10 scans, and each scan gets the same three words.
    const uint16_t words[3] = {0x01, 0x80, 0x0F};
    for (int i = 0; i < 30; ++i)
        buffer[i] = words[i % 3];
    makePlot();
    plot->newData(3, 10, 0x15);
    plot->groupButton(group)->click();

    for (int c = 0; c < 8; ++c) {
        // The low level is 0.1 above the lane's line and the high level 0.8 above that, so each
        // channel's bit in `bits` picks one of them; samples 0 and 19 are the first and last of
        // the 20 points.
        const double low = plot->marker(c)->yValue() + 0.1;
        const double expected = (bits >> c) & 1 ? low + 0.8 : low;
        QCOMPARE(plot->curve(c)->sample(0).y(), expected);
        QCOMPARE(plot->curve(c)->sample(19).y(), expected);
    }
}

void tst_vk7248fp_patternPlot::pages_data()
{
    QTest::addColumn<int>("scans");
    QTest::addColumn<int>("perPage");
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("pageCount");
    QTest::addColumn<int>("firstX");
    QTest::addColumn<int>("lastX");

    // The expected counts follow scans / page size + 1 in whole numbers, so 200 scans at 100 still
    // get a third page. A page past the last full one shows the last page-size scans: 100 to 199
    // here, and 150 to 249 for 250 scans.
    QTest::newRow("N20 G40") << 20 << 40 << 1 << 1 << 0 << 19;
    QTest::newRow("N250 G100 page 1") << 250 << 100 << 1 << 3 << 0 << 99;
    QTest::newRow("N250 G100 page 2") << 250 << 100 << 2 << 3 << 100 << 199;
    QTest::newRow("N250 G100 page 3") << 250 << 100 << 3 << 3 << 150 << 249;
    QTest::newRow("N200 G100 page 3") << 200 << 100 << 3 << 3 << 100 << 199;
}

// The scroll bar drives the page, as the user does.
void tst_vk7248fp_patternPlot::pages()
{
    QFETCH(int, scans);
    QFETCH(int, perPage);
    QFETCH(int, page);
    QFETCH(int, pageCount);

    // The page size is set before the plot is made, and newData reads it.
    scansPerPage = perPage;
    makePlot();
    plot->newData(1, scans, 0x01);
    QCOMPARE(plot->scrollBar()->maximum(), pageCount);
    QCOMPARE(plot->pageCount(), pageCount);

    // Setting the scroll bar value turns the page, as a user's drag of the bar does.
    plot->scrollBar()->setValue(page);
    QCOMPARE(plot->currentPage(), page);
    const QwtPlotCurve *curve = plot->curve(0);
    QTEST(int(curve->sample(0).x()), "firstX");
    QTEST(int(curve->sample(curve->dataSize() - 1).x()), "lastX");
}

void tst_vk7248fp_patternPlot::toggleRedrawsTwice()
{
    makePlot();
    plot->newData(2, 20, 0x05);
    QSignalSpy redraws(plot, &Plot::redrawn);

    // The click moves the check from group 1 to group 3 and is expected to redraw twice; the plot
    // ends on group 3, whose first label is CH17 (2 times 8 plus 1).
    plot->groupButton(2)->click();
    QCOMPARE(redraws.count(), 2);
    QCOMPARE(shownLabel(0), QStringLiteral("CH17"));
    QVERIFY(plot->groupButton(2)->isChecked());
    QVERIFY(!plot->groupButton(0)->isChecked());
}

void tst_vk7248fp_patternPlot::newDataButtons_data()
{
    // A group is given by its button index (0 for group 1), and masks are group bits, bit 0 for
    // group 1.
    QTest::addColumn<int>("checkedBefore");
    QTest::addColumn<int>("firstMask"); // a step before, after the check was set
    QTest::addColumn<int>("mask");
    QTest::addColumn<int>("checkedAfter");
    QTest::addColumn<QString>("drawn"); // label of the first lane, "" for nothing

    QTest::newRow("checked group leaves: first enabled") << 1 << 0x3F << 0x05 << 0 << "CH1";
    // Mask 0x30 leaves groups 5 and 6 enabled, so the check moves to index 4 and the first label
    // is CH33 (4 times 8 plus 1).
    QTest::newRow("first enabled counted from group 1") << 0 << 0x3F << 0x30 << 4 << "CH33";
    QTest::newRow("checked group stays") << 2 << 0x3F << 0x04 << 2 << "CH17";
    // An empty mask enables no button, leaves the check where it was and draws nothing.
    QTest::newRow("no group: nothing drawn") << 3 << 0x3F << 0x00 << 3 << "";
    // The empty step keeps the check on index 3; then mask 0x02 enables only group 2, so the check
    // moves to index 1 and the first label is CH9.
    QTest::newRow("after an empty step the check moves") << 3 << 0x00 << 0x02 << 1 << "CH9";
}

void tst_vk7248fp_patternPlot::newDataButtons()
{
    QFETCH(int, checkedBefore);
    QFETCH(int, firstMask);
    QFETCH(int, mask);

    makePlot();
    // All six groups first, so that any button in the rows can be clicked before the two steps
    // under test.
    plot->newData(6, 20, 0x3F);
    plot->groupButton(checkedBefore)->click();
    plot->newData(6, 20, firstMask);
    plot->newData(6, 20, mask);

    int checked = -1;
    for (int g = 0; g < Plot::groupCount; ++g) {
        // Each button is enabled exactly when its bit is set in the last mask.
        QCOMPARE(plot->groupButton(g)->isEnabled(), bool((mask >> g) & 1));
        if (plot->groupButton(g)->isChecked())
            checked = g;
    }
    QTEST(checked, "checkedAfter");
    QTEST(shownLabel(0), "drawn");
    // A curve exists only while some group is shown.
    QCOMPARE(plot->curve(0) != nullptr, mask != 0);
}

void tst_vk7248fp_patternPlot::newDataGoesBackToPageOne()
{
    makePlot();
    plot->newData(1, 250, 0x01);
    // 250 scans at 40 a page give 250 / 40 + 1 = 7 pages.
    QCOMPARE(plot->pageCount(), 7);
    plot->scrollBar()->setValue(5);
    QCOMPARE(plot->currentPage(), 5);

    // New data returns to page 1 and refits the scroll bar: 100 scans give 3 pages.
    plot->newData(1, 100, 0x01);
    QCOMPARE(plot->currentPage(), 1);
    QCOMPARE(plot->pageCount(), 3);
    QCOMPARE(plot->scrollBar()->value(), 1);
    QCOMPARE(plot->scrollBar()->maximum(), 3);
    QCOMPARE(plot->curve(0)->sample(0).x(), 0.0);
}

void tst_vk7248fp_patternPlot::refitPagesFollowsPageSize()
{
    makePlot();
    plot->newData(1, 250, 0x01);
    plot->scrollBar()->setValue(4);

    // The global page size changes first, and refitPages reads it: 250 / 100 + 1 = 3 pages. The
    // view starts again on page 1, whose last point stands at x 99.
    scansPerPage = 100;
    plot->refitPages();
    QCOMPARE(plot->pageCount(), 3);
    QCOMPARE(plot->currentPage(), 1);
    QCOMPARE(plot->scrollBar()->maximum(), 3);
    const QwtPlotCurve *curve = plot->curve(0);
    QCOMPARE(curve->sample(curve->dataSize() - 1).x(), 99.0);
}

// A read-back of 0 scans: the lanes and labels stay, the curves are empty.
void tst_vk7248fp_patternPlot::emptyBufferDrawsLinesOnly()
{
    makePlot();
    // The lanes and labels stay, but the curves are empty.
    plot->newData(1, 0, 0x01);
    for (int c = 0; c < 8; ++c) {
        QCOMPARE(shownLabel(c), QStringLiteral("CH%1").arg(c + 1));
        QCOMPARE(int(plot->curve(c)->dataSize()), 0);
    }
}

void tst_vk7248fp_patternPlot::oddValuesStayInsideArrays_data()
{
    QTest::addColumn<int>("stride");
    QTest::addColumn<int>("scans");
    QTest::addColumn<int>("perPage");
    QTest::addColumn<int>("perPageLater"); // changed without a refit
    QTest::addColumn<int>("maxPoints");

    // 16384 points are two for each of 8192 scans, the expected upper bound whatever the page size
    // says.
    QTest::newRow("largest page") << 1 << 32768 << 8192 << 8192 << 16384;
    QTest::newRow("page size above the arrays") << 1 << 32768 << 100000 << 100000 << 16384;
    // A page size of 0 is expected to draw one scan, 2 points.
    QTest::newRow("page size 0") << 1 << 100 << 0 << 0 << 2;
    // Stride 6 holds only 32768 / 6 = 5461 scans, far fewer than the 40000 claimed.
    QTest::newRow("more scans than the buffer") << 6 << 40000 << 8192 << 8192 << 16384;
    // These rows change the global page size after the page count was worked out, without a refit,
    // so the count is stale when the plot redraws.
    QTest::newRow("page grown under a stale count") << 1 << 5000 << 40 << 8192 << 16384;
    QTest::newRow("page shrunk under a stale count") << 1 << 5000 << 8192 << 1 << 2;
    QTest::newRow("negative scans") << 1 << -7 << 40 << 40 << 0;
    // A stride of 0 still draws the 20 scans claimed, 40 points.
    QTest::newRow("stride 0") << 0 << 20 << 40 << 40 << 40;
}

// Whatever the tab and the page size say, every point lies on an existing
// scan and no curve outgrows the point arrays.
void tst_vk7248fp_patternPlot::oddValuesStayInsideArrays()
{
    QFETCH(int, stride);
    QFETCH(int, scans);
    QFETCH(int, perPage);
    QFETCH(int, perPageLater);
    QFETCH(int, maxPoints);

    scansPerPage = perPage;
    makePlot();
    // Turning to the last page as the scroll bar allows, then changing the page size without a
    // refit, makes selGrpToPlot redraw under a stale page count.
    plot->newData(stride, scans, 0x01);
    plot->scrollBar()->setValue(plot->scrollBar()->maximum());
    scansPerPage = perPageLater;
    plot->selGrpToPlot();

    // The scans that really exist: the claimed count, clamped to 0 and to what the buffer holds at
    // that stride, with a stride of 0 counted as 1. For stride 6 and 40000 scans that is 5461, so
    // every x must be below 5461.
    const int held = std::min(std::max(scans, 0), 32768 / std::max(stride, 1));
    const QwtPlotCurve *curve = plot->curve(0);
    QVERIFY(int(curve->dataSize()) <= maxPoints);
    for (size_t i = 0; i < curve->dataSize(); ++i) {
        QVERIFY(curve->sample(i).x() >= 0);
        QVERIFY(curve->sample(i).x() < held);
    }
}

void tst_vk7248fp_patternPlot::updatesDoNotPileUpItems()
{
    makePlot();
    plot->newData(1, 100, 0x01);
    // Redrawing over and over must replace the plot's items rather than add to them; 16 is the
    // count expected after any number of redraws.
    for (int i = 0; i < 20; ++i)
        plot->selGrpToPlot();
    QCOMPARE(plot->plot()->itemList().size(), 16);
}

// The plot widget takes its items along when it goes; the plot object must
// not delete them again.
void tst_vk7248fp_patternPlot::plotWidgetDestroyedFirst()
{
    makePlot();
    plot->newData(1, 20, 0x01);
    // The QwtPlot widget is deleted first; plot() is then expected to return null, and both a
    // redraw and the plot's own deletion must cope without it.
    delete plot->plot();
    QVERIFY(!plot->plot());
    plot->selGrpToPlot();
    delete plot;
}

// The actions that change what is shown, each expected to cost one canvas paint.
enum class Action { Toggle, Scroll, NewData, ZoomIn, ZoomBack, Fit, ScrollView };
Q_DECLARE_METATYPE(Action)

void tst_vk7248fp_patternPlot::onePaintPerAction_data()
{
    QTest::addColumn<Action>("action");
    QTest::addColumn<int>("firstScan");   // shown after the action
    QTest::addColumn<QString>("label");   // of the first lane after the action
    QTest::addColumn<bool>("sameArrays"); // refilled in place

    // firstScan is the first scan shown after the action: a page step from page 1 shows scans from
    // 40, and one wheel notch at scan 20 is expected to start the view at 10.
    QTest::newRow("group toggle") << Action::Toggle << 0 << "CH17" << true;
    QTest::newRow("page scroll") << Action::Scroll << 40 << "CH1" << true;
    QTest::newRow("new data") << Action::NewData << 0 << "CH1" << true;
    QTest::newRow("zoom in") << Action::ZoomIn << 10 << "CH1" << true;
    QTest::newRow("zoom back to the page") << Action::ZoomBack << 0 << "CH1" << true;
    // Fitting the whole capture is the one action expected to use other point arrays.
    QTest::newRow("zoom to fit") << Action::Fit << 0 << "CH1" << false;
    QTest::newRow("scroll a view") << Action::ScrollView << 13 << "CH1" << true;
}

// Every action that changes what the plot shows repaints the canvas once
// and draws its items once.
void tst_vk7248fp_patternPlot::onePaintPerAction()
{
    QFETCH(Action, action);
    QFETCH(bool, sameArrays);

    showCapture();
    // Zooming back and scrolling a view both need a zoomed view first, made before anything is
    // counted.
    if (action == Action::ZoomBack || action == Action::ScrollView) {
        wheel(20, 1, Qt::NoModifier);
        QCoreApplication::processEvents();
    }
    // The arrays before the action, compared afterwards when sameArrays is set.
    const double *arrays = curveArrays(plot->curve(0));
    PaintCounter counter(canvas());
    // The probe is attached only now, so only the action's own replot counts.
    auto *probe = new DrawProbe; // the plot deletes it
    probe->attach(plot->plot());

    switch (action) {
    case Action::Toggle: plot->groupButton(2)->click(); break;
    case Action::Scroll:
        plot->scrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        break;
    case Action::NewData: plot->newData(2, 900, 0x05); break;
    case Action::ZoomIn: wheel(20, 1, Qt::NoModifier); break;
    case Action::ZoomBack: press(Qt::Key_0 | Qt::ControlModifier); break;
    case Action::Fit: plot->zoomToFitButton()->click(); break;
    case Action::ScrollView: wheel(20, -1, Qt::ShiftModifier); break;
    }
    // The span and the labels are read before any events run: the plot's state changes at once,
    // while painting waits for the event loop.
    QTEST(plot->shownSpan().start, "firstScan");
    QTEST(shownLabel(0), "label");
    // Two rounds of events let a paint queued by the first round happen too, so a second paint
    // would be caught.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QCOMPARE(counter.paints, 1);
    QCOMPARE(probe->draws, 1);
    // The same address means the curve was refilled in place, not given new arrays.
    if (sameArrays)
        QCOMPARE(curveArrays(plot->curve(0)), arrays);
}

// Cursors move over the canvas's backing store: no replot, whether by key,
// click or drag, while the overlay and the readout follow.
void tst_vk7248fp_patternPlot::cursorMoveRepaintsOnlyTheOverlay()
{
    showCapture();
    // A click places cursor A and shows the overlay that draws the cursors.
    click(10);
    QCoreApplication::processEvents();
    QVERIFY(overlay() && overlay()->isVisible());
    // From here on, any replot would show as a draw of the probe.
    auto *probe = new DrawProbe;
    probe->attach(plot->plot());
    PaintCounter overlayPaints(overlay());

    // Right moves the active cursor one scan, and the readout follows at once.
    press(Qt::Key_Right);
    QCOMPARE(plot->cursorScan(Plot::CursorA), 11);
    QVERIFY(line(0).startsWith(QStringLiteral("A: scan 11,")));
    QCoreApplication::processEvents();
    QVERIFY(overlayPaints.paints > 0);
    // B at 30 makes A at 11 the nearer cursor, so the drag that starts on scan 11 moves A.
    click(30, true);
    QTest::mousePress(canvas(), Qt::LeftButton, Qt::NoModifier, pointAt(11));
    QMouseEvent move(QEvent::MouseMove, pointAt(20), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(canvas(), &move);
    QTest::mouseRelease(canvas(), Qt::LeftButton, Qt::NoModifier, pointAt(20));
    QCoreApplication::processEvents();
    QCOMPARE(plot->cursorScan(Plot::CursorA), 20);
    // The key, the click and the drag repainted only the overlay; the canvas items were never
    // drawn again.
    QCOMPARE(probe->draws, 0);
}

// Where within the scan's drawn stretch the click lands.
enum class Within { LeftEnd, Middle, RightEnd };
Q_DECLARE_METATYPE(Within)

void tst_vk7248fp_patternPlot::scanUnderThePointer_data()
{
    // For each view the same scan is clicked at three places in its stretch; a left of 99.5 puts
    // the scan edges half a scan off the view's start.
    QTest::addColumn<double>("left"); // the view; a width of 0: page 3 of 40
    QTest::addColumn<double>("width");
    QTest::addColumn<int>("scan");
    QTest::addColumn<Within>("within");

    // Each tuple gives a row name, the view's left and width, and the scan clicked.
    for (const auto &[name, left, width, scan] :
         {std::tuple{"page of 40", 0.0, 0.0, 95}, std::tuple{"8 scans", 99.0, 8.0, 103},
          std::tuple{"40 scans, half a scan in", 99.5, 40.0, 120},
          std::tuple{"200 scans", 99.0, 200.0, 150}}) {
        QTest::addRow("%s, left end of the scan", name) << left << width << scan << Within::LeftEnd;
        QTest::addRow("%s, middle", name) << left << width << scan << Within::Middle;
        QTest::addRow("%s, right end", name) << left << width << scan << Within::RightEnd;
    }
}

// A click anywhere on a scan's drawn stretch places the cursor on that
// scan, at every zoom; the cursor's line stands on the edge where the scan
// begins and the readout reads that scan.
void tst_vk7248fp_patternPlot::scanUnderThePointer()
{
    QFETCH(double, left);
    QFETCH(double, width);
    QFETCH(int, scan);
    QFETCH(Within, within);

    showAt(left, width, 3);
    // The stretch of `scan` reaches from the edge at x = scan - 1 to the
    // next one; its end pixels are those next to them.
    const int from = pixel(scan - 1.0);
    const int to = pixel(double(scan));
    // At least four pixels per scan keep from + 1 and to - 1 distinct and inside the stretch.
    QVERIFY2(to - from >= 4, qPrintable(QStringLiteral("%1 to %2").arg(from).arg(to)));
    // One pixel in from either edge, or the middle of the stretch.
    const int x = within == Within::LeftEnd    ? from + 1
                  : within == Within::RightEnd ? to - 1
                                               : (from + to) / 2;
    // scanAtPixel maps a pixel to the scan whose stretch contains it.
    QCOMPARE(plot->scanAtPixel(x), scan);
    // Alt: no snapping to an edge of the channel clicked.
    QTest::mouseClick(canvas(), Qt::LeftButton, Qt::AltModifier, QPoint(x, pointAt(scan).y()));
    // Alt keeps the cursor on the scan clicked rather than snapping it to a nearby edge.
    QCOMPARE(plot->cursorScan(Plot::CursorA), scan);
    // The cursor's line stands on the edge where the scan begins, the pixel of x = scan - 1.
    QCOMPARE(plot->pixelOfScan(scan), from);
    QCOMPARE(static_cast<vk7248fp_cursorOverlay *>(overlay())->lineX(0), from);
    QVERIFY2(line(0).startsWith(QStringLiteral("A: scan %1, ").arg(scan)), qPrintable(line(0)));
    // Two upper-case hex digits, as the readout writes them: 10 gives 0A.
    const auto hex = [](int v) { return QString::number(v, 16).toUpper().rightJustified(2, '0'); };
    // Group 3's word as showCapture wrote it for this scan.
    const int group3 = (scan & 1) | (scan >= 100 && scan < 600 ? 4 : 0);
    QVERIFY2(line(0).endsWith(QStringLiteral("G1=0x%1 G3=0x%2").arg(hex(scan & 0xFF), hex(group3))),
             qPrintable(line(0)));
}

void tst_vk7248fp_patternPlot::clickReadsTheLevelItPointsAt_data()
{
    QTest::addColumn<double>("x"); // where on the plot the click goes
    QTest::addColumn<int>("scan");
    QTest::addColumn<QString>("value");

    // G1 is 0x9F (channel 1 high) on scans 200 to 209, else 0x9E; scan s is
    // drawn from x = s - 1 to s.
    QTest::newRow("left quarter of the pulse's first scan") << 199.25 << 200 << "G1=0x9F";
    // x 198.75 is a quarter scan before the edge where scan 200 begins, so it still lies in scan
    // 199's stretch.
    QTest::newRow("right quarter of the scan before it") << 198.75 << 199 << "G1=0x9E";
    QTest::newRow("right quarter of the pulse's last scan") << 208.75 << 209 << "G1=0x9F";
    QTest::newRow("left quarter of the scan after it") << 209.25 << 210 << "G1=0x9E";
}

// The measured fault: a click on the left half of a visibly high pulse read
// the low level of the scan before. Edge jumps land on the scan after the
// edge, whose level is the one right of the line.
void tst_vk7248fp_patternPlot::clickReadsTheLevelItPointsAt()
{
    QFETCH(double, x);
    // A single group at stride 1: 0x9E has channel 1 low, and 0x9F sets it high on scans 200 to
    // 209.
    for (int i = 0; i < 1000; ++i)
        buffer[size_t(i)] = i >= 200 && i < 210 ? 0x9F : 0x9E;
    makePlot();
    plot->newData(1, 1000, 0x01);
    tab->resize(1000, 700);
    tab->show();
    QVERIFY(QTest::qWaitForWindowExposed(tab.get()));
    // The view from x 189, 30 scans wide, shows scans 190 to 219 with the pulse in the middle.
    plot->setView({189.0, 30.0});
    QCoreApplication::processEvents();
    QTest::mouseClick(canvas(), Qt::LeftButton, Qt::NoModifier, QPoint(pixel(x), pointAt(0).y()));
    QTEST(plot->cursorScan(Plot::CursorA), "scan");
    QFETCH(QString, value);
    QVERIFY2(line(0).endsWith(value), qPrintable(line(0)));

    // Ctrl+Right from 195 is expected to land on 200, the scan after the rise; the next Ctrl+Right
    // lands on 210, after the fall, and Ctrl+Left goes back to 200.
    plot->setCursorScan(Plot::CursorA, 195);
    press(Qt::Key_Right | Qt::ControlModifier);
    QCOMPARE(plot->cursorScan(Plot::CursorA), 200);
    QVERIFY(line(0).endsWith(QStringLiteral("G1=0x9F")));
    QCOMPARE(plot->pixelOfScan(200), pixel(199.0)); // on the rising edge
    press(Qt::Key_Right | Qt::ControlModifier);
    QCOMPARE(plot->cursorScan(Plot::CursorA), 210);
    QVERIFY(line(0).endsWith(QStringLiteral("G1=0x9E")));
    press(Qt::Key_Left | Qt::ControlModifier);
    QCOMPARE(plot->cursorScan(Plot::CursorA), 200);
}

void tst_vk7248fp_patternPlot::snapsToEdges_data()
{
    // Scan 100 begins at pixel(99.0); offsets are counted from there.
    QTest::addColumn<int>("offset"); // pixels from the edge where scan 100 begins
    QTest::addColumn<int>("lane");
    QTest::addColumn<bool>("alt");
    QTest::addColumn<bool>("drag");
    QTest::addColumn<int>("scan");

    // Channel 3 of group 3 rises where scan 100 begins.
    QTest::newRow("3 px before the edge: on it") << -3 << 2 << false << false << 100;
    QTest::newRow("3 px after it") << 3 << 2 << false << false << 100;
    // Five pixels away still snaps to the edge, and nine pixels away does not, so the row expects
    // the scan under the pointer.
    QTest::newRow("5 px before: on it") << -5 << 2 << false << false << 100;
    QTest::newRow("9 px before: the scan there") << -9 << 2 << false << false << 99;
    QTest::newRow("Alt held: no snap") << -3 << 2 << true << false << 99;
    // Lane 1 is channel 2, which has no edge there, so the click stays on scan 99.
    QTest::newRow("another channel without an edge there") << -3 << 1 << false << false << 99;
    QTest::newRow("a drag snaps too") << -3 << 2 << false << true << 100;
    QTest::newRow("a drag with Alt does not") << -3 << 2 << true << true << 99;
}

void tst_vk7248fp_patternPlot::snapsToEdges()
{
    QFETCH(int, offset);
    QFETCH(int, lane);
    QFETCH(bool, alt);
    QFETCH(bool, drag);

    showCapture();
    // Group 3 has the rising edge, and page 3 (scans 80 to 119) shows it.
    plot->groupButton(2)->click();
    plot->scrollBar()->setValue(3); // scans 80 to 119
    QCoreApplication::processEvents();
    // The pointer goes `offset` pixels from the edge, in the lane under test.
    const QPoint at(pixel(99.0) + offset, pointAt(0, lane).y());
    const Qt::KeyboardModifiers modifiers = alt ? Qt::AltModifier : Qt::NoModifier;
    if (drag) {
        // For a drag, A starts at 90 and is pressed there, so the drag holds A; it then moves
        // halfway to `at` and onto it before release.
        plot->setCursorScan(Plot::CursorA, 90);
        QTest::mousePress(canvas(), Qt::LeftButton, modifiers, pointAt(90, lane));
        for (const QPoint &to : {(pointAt(90, lane) + at) / 2, at}) {
            QMouseEvent move(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton, modifiers);
            QCoreApplication::sendEvent(canvas(), &move);
        }
        QTest::mouseRelease(canvas(), Qt::LeftButton, modifiers, at);
    } else {
        QTest::mouseClick(canvas(), Qt::LeftButton, modifiers, at);
    }
    // The lane pressed in becomes the lane edges are taken from, whether or not the cursor
    // snapped.
    QCOMPARE(plot->edgeLane(), lane);
    QTEST(plot->cursorScan(Plot::CursorA), "scan");
}

void tst_vk7248fp_patternPlot::readoutAfterClicks_data()
{
    QTest::addColumn<double>("rate");
    QTest::addColumn<Scans>("clicks");  // scans clicked in turn
    QTest::addColumn<Scans>("shifted"); // 1 for a Shift+click
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<QString>("between");

    // What each line reads while its cursor is not placed.
    const QString noA = QStringLiteral("A: click on the plot to place it");
    const QString noB = QStringLiteral("B: Shift+click on the plot to place it");
    const QString noSpan = QStringLiteral("B-A: place both cursors to measure between them");
    QTest::newRow("nothing placed") << 1e4 << Scans{} << Scans{} << noA << noB << noSpan;
    QTest::newRow("click places A")
        << 1e4 << Scans{10} << Scans{0} << "A: scan 10, 1.000 ms, G1=0x0A G3=0x00" << noB << noSpan;
    QTest::newRow("Shift+click places B")
        << 1e4 << Scans{13} << Scans{1} << noA << "B: scan 13, 1.300 ms, G1=0x0D G3=0x01" << noSpan;
    QTest::newRow("both: time and frequency between")
        << 1e4 << Scans{10, 30} << Scans{0, 1} << "A: scan 10, 1.000 ms, G1=0x0A G3=0x00"
        << "B: scan 30, 3.000 ms, G1=0x1E G3=0x00"
        << QString::fromUtf8("B-A: 20 scans, Δt = 2.000 ms, 1/Δt = 500.0 Hz");
    QTest::newRow("a second click moves A")
        << 1e4 << Scans{10, 30, 35} << Scans{0, 1, 0} << "A: scan 35, 3.500 ms, G1=0x23 G3=0x01"
        << "B: scan 30, 3.000 ms, G1=0x1E G3=0x00"
        << QString::fromUtf8("B-A: -5 scans, Δt = -500.0 us, 1/Δt = 2.000 kHz");
    // At 833333.333 Hz a scan takes 1.2 us, so scan 5 begins at 6.000 us and one scan gives 833.3
    // kHz.
    QTest::newRow("top rate") << 833333.333 << Scans{5, 6} << Scans{0, 1}
                              << "A: scan 5, 6.000 us, G1=0x05 G3=0x01"
                              << "B: scan 6, 7.200 us, G1=0x06 G3=0x00"
                              << QString::fromUtf8("B-A: 1 scan, Δt = 1.200 us, 1/Δt = 833.3 kHz");
    // A rate of 0 means an external clock: scans are counted but not timed.
    QTest::newRow("external clock")
        << 0.0 << Scans{10, 30} << Scans{0, 1} << "A: scan 10, external clock, G1=0x0A G3=0x00"
        << "B: scan 30, external clock, G1=0x1E G3=0x00"
        << "B-A: 20 scans, external clock";
}

void tst_vk7248fp_patternPlot::readoutAfterClicks()
{
    QFETCH(double, rate);
    QFETCH(Scans, clicks);
    QFETCH(Scans, shifted);

    showCapture();
    // The rate is set after the capture is shown, so the readout must work it into lines that
    // already exist.
    plot->setScanRate(rate);
    clickAll(clicks, shifted);
    QTEST(line(0), "a");
    QTEST(line(1), "b");
    QTEST(line(2), "between");
    // Each line is whole on a wide enough readout.
    QCOMPARE(plot->readout()->cursorLabel(0)->text(), line(0));
}

void tst_vk7248fp_patternPlot::dragMovesNearerCursor_data()
{
    QTest::addColumn<Scans>("clicks");
    QTest::addColumn<Scans>("shifted");
    QTest::addColumn<bool>("shiftDrag");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<int>("a");
    QTest::addColumn<int>("b");

    // The drag starts at `from` and ends at `to`; -1 means no cursor. From 28, B at 30 is nearer
    // than A at 5, so B moves to 20.
    QTest::newRow("B is nearer") << Scans{5, 30} << Scans{0, 1} << false << 28 << 20 << 5 << 20;
    QTest::newRow("A is nearer") << Scans{5, 30} << Scans{0, 1} << false << 7 << 15 << 15 << 30;
    QTest::newRow("only A: A follows") << Scans{5} << Scans{0} << false << 35 << 25 << 25 << -1;
    // With no cursor placed, a plain drag brings A and a Shift drag brings B.
    QTest::newRow("none: A comes") << Scans{} << Scans{} << false << 10 << 12 << 12 << -1;
    QTest::newRow("none, with Shift: B comes")
        << Scans{} << Scans{} << true << 10 << 12 << -1 << 12;
}

void tst_vk7248fp_patternPlot::dragMovesNearerCursor()
{
    QFETCH(Scans, clicks);
    QFETCH(Scans, shifted);
    QFETCH(bool, shiftDrag);
    QFETCH(int, from);
    QFETCH(int, to);

    showCapture();
    clickAll(clicks, shifted);
    const Qt::KeyboardModifiers modifiers = shiftDrag ? Qt::ShiftModifier : Qt::NoModifier;
    QTest::mousePress(canvas(), Qt::LeftButton, modifiers, pointAt(from));
    // Halfway first, then the end, as a real drag moves.
    for (const QPoint &at : {QPoint((pointAt(from) + pointAt(to)) / 2), pointAt(to)}) {
        QMouseEvent move(QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton, modifiers);
        QCoreApplication::sendEvent(canvas(), &move);
    }
    QTest::mouseRelease(canvas(), Qt::LeftButton, modifiers, pointAt(to));
    QTEST(plot->cursorScan(Plot::CursorA), "a");
    QTEST(plot->cursorScan(Plot::CursorB), "b");
}

void tst_vk7248fp_patternPlot::dragPastTheEndScrolls_data()
{
    // A view from x 499, 40 scans wide, shows scans 500 to 539.
    QTest::addColumn<bool>("fromPage"); // else from a view of scans 500 to 539
    QTest::addColumn<bool>("right");
    QTest::addColumn<int>("beyond"); // pixels past the end

    QTest::newRow("page, past the right end") << true << true << 60;
    QTest::newRow("page, past the left end: nothing before scan 0") << true << false << 60;
    QTest::newRow("view, past the right end") << false << true << 30;
    QTest::newRow("view, past the left end") << false << false << 30;
}

// A cursor dragged past either end of the plot scrolls it, as far as the
// mouse is past the end, and rides on the last scan shown there.
void tst_vk7248fp_patternPlot::dragPastTheEndScrolls()
{
    QFETCH(bool, fromPage);
    QFETCH(bool, right);
    QFETCH(int, beyond);

    showCapture();
    if (!fromPage)
        plot->setView({499.0, 40.0});
    // A starts 20 scans into what is shown and is pressed there, so the drag holds A.
    const vk7248fp_plotMath::PageSpan before = plot->shownSpan();
    const int start = before.start + 20;
    plot->setCursorScan(Plot::CursorA, start);
    QTest::mousePress(canvas(), Qt::LeftButton, Qt::NoModifier, pointAt(start));
    const int y = pointAt(start).y();
    // The end point lies `beyond` pixels past the canvas contents on the chosen side.
    const int end = right ? canvas()->contentsRect().right() + beyond
                          : canvas()->contentsRect().left() - beyond;
    // The third move differs from the second only by one pixel in y: a new position at the same
    // distance past the end, expected to scroll a second time.
    for (const QPoint &at :
         {QPoint((pointAt(start).x() + end) / 2, y), QPoint(end, y), QPoint(end, y + 1)}) {
        QMouseEvent move(QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(canvas(), &move);
    }
    QTest::mouseRelease(canvas(), Qt::LeftButton, Qt::NoModifier, QPoint(end, y + 1));
    const vk7248fp_plotMath::PageSpan after = plot->shownSpan();
    const int a = plot->cursorScan(Plot::CursorA);
    if (right) {
        // Scrolling right leaves the pages for a view, and A rides on the last scan shown.
        QVERIFY(!plot->pagesShown());
        QVERIFY2(after.start > before.start, qPrintable(QString::number(after.start)));
        QCOMPARE(a, after.start + after.count - 1);
    } else if (fromPage) {
        // Page 1 already starts at scan 0, so nothing scrolls and A stops on scan 0.
        QCOMPARE(after.start, 0);
        QCOMPARE(a, 0);
    } else {
        QVERIFY2(after.start < before.start, qPrintable(QString::number(after.start)));
        QCOMPARE(a, after.start);
    }
    // Two moves past the end scrolled twice as far as one.
    if (!fromPage) {
        // Each move past the end scrolls `beyond` pixels' worth of scans; with 30 pixels on an 800
        // pixel canvas that is 1.5 scans a move and 3 for both.
        const double perPixel = 40.0 / canvas()->contentsRect().width();
        QVERIFY(std::fabs(std::fabs(plot->view().left - 499.0) - 2 * beyond * perPixel) < 1e-6);
    }
}

void tst_vk7248fp_patternPlot::keys_data()
{
    QTest::addColumn<Scans>("clicks");
    QTest::addColumn<Scans>("shifted");
    QTest::addColumn<Keys>("keys");
    QTest::addColumn<int>("a");
    QTest::addColumn<int>("b");
    QTest::addColumn<int>("page");

    // Pages hold 40 scans; -1 means the cursor is not placed.
    QTest::newRow("Right") << Scans{10} << Scans{0} << Keys{Qt::Key_Right} << 11 << -1 << 1;
    QTest::newRow("Left") << Scans{10} << Scans{0} << Keys{Qt::Key_Left} << 9 << -1 << 1;
    QTest::newRow("Left at the first scan stays")
        << Scans{} << Scans{} << Keys{Qt::Key_Home, Qt::Key_Left} << 0 << -1 << 1;
    // End goes to scan 999, on page 25 (scans 960 to 999).
    QTest::newRow("End turns to the last page")
        << Scans{} << Scans{} << Keys{Qt::Key_End} << 999 << -1 << 25;
    QTest::newRow("Right at the last scan stays")
        << Scans{} << Scans{} << Keys{Qt::Key_End, Qt::Key_Right} << 999 << -1 << 25;
    QTest::newRow("Home turns back to page 1")
        << Scans{20} << Scans{0} << Keys{Qt::Key_End, Qt::Key_Home} << 0 << -1 << 1;
    QTest::newRow("Right off the page turns it")
        << Scans{39} << Scans{0} << Keys{Qt::Key_Right} << 40 << -1 << 2;
    // B, placed last, is the active cursor, so Right moves it to 21 and leaves A.
    QTest::newRow("the cursor placed last moves")
        << Scans{10, 20} << Scans{0, 1} << Keys{Qt::Key_Right} << 10 << 21 << 1;
    QTest::newRow("Right with none placed: A at the first shown scan")
        << Scans{} << Scans{} << Keys{Qt::Key_Right} << 0 << -1 << 1;
    // B chooses cursor B; placed where A is, it moves on to 11.
    QTest::newRow("B chooses B: it comes to A")
        << Scans{10} << Scans{0} << Keys{Qt::Key_B, Qt::Key_Right} << 10 << 11 << 1;
    QTest::newRow("A chooses A again")
        << Scans{10, 20} << Scans{0, 1} << Keys{Qt::Key_A, Qt::Key_Left} << 9 << 20 << 1;
    QTest::newRow("Esc removes both")
        << Scans{10, 20} << Scans{0, 1} << Keys{Qt::Key_Escape} << -1 << -1 << 1;
    QTest::newRow("after Esc A moves again")
        << Scans{10, 20} << Scans{0, 1} << Keys{Qt::Key_Escape, Qt::Key_End} << 999 << -1 << 25;
    // Page keys turn pages without moving the cursor: two of them from page 1 reach page 3.
    QTest::newRow("PgDn turns a page, the cursor stays")
        << Scans{10} << Scans{0} << Keys{Qt::Key_PageDown, Qt::Key_PageDown} << 10 << -1 << 3;
    QTest::newRow("PgUp on page 1 stays")
        << Scans{} << Scans{} << Keys{Qt::Key_PageUp} << -1 << -1 << 1;
}

void tst_vk7248fp_patternPlot::keys()
{
    QFETCH(Scans, clicks);
    QFETCH(Scans, shifted);
    QFETCH(Keys, keys);

    showCapture();
    clickAll(clicks, shifted);
    for (int combo : keys)
        press(combo);
    QTEST(plot->cursorScan(Plot::CursorA), "a");
    QTEST(plot->cursorScan(Plot::CursorB), "b");
    QTEST(plot->currentPage(), "page");
    // Keys never leave the pages, and the scroll bar follows the page.
    QVERIFY(plot->pagesShown());
    QCOMPARE(plot->scrollBar()->value(), plot->currentPage());
    // The tag of the cursor the keys move is the filled one.
    QCOMPARE(plot->overlay()->activeCursor(), int(plot->activeCursor()));
    // The readout marks the active cursor's line in bold; 1 - active picks the other line.
    QCOMPARE(plot->readout()->cursorLabel(plot->activeCursor())->font().bold(), true);
    QCOMPARE(plot->readout()->cursorLabel(1 - plot->activeCursor())->font().bold(), false);
}

void tst_vk7248fp_patternPlot::edgeJumps_data()
{
    // Lanes are channels 0 to 7; wheel notches are turned at scan 20 before the click.
    QTest::addColumn<int>("lane");   // clicked with the first click
    QTest::addColumn<Scans>("zoom"); // wheel notches at scan 20 before
    QTest::addColumn<Keys>("keys");
    QTest::addColumn<int>("a");
    QTest::addColumn<int>("firstShown");

    const int next = Qt::Key_Right | Qt::ControlModifier;
    const int previous = Qt::Key_Left | Qt::ControlModifier;
    // Channel 3 of group 3 rises where scan 100 begins and falls where
    // scan 600 does: a jump lands on the scan after the edge.
    QTest::newRow("next edge: page 3") << 2 << Scans{} << Keys{next} << 100 << 80;
    // The fall lies where scan 600 begins; 600 is page 16's first scan (15 times 40).
    QTest::newRow("the edge after: page 16") << 2 << Scans{} << Keys{next, next} << 600 << 600;
    // There is no edge after the fall, so the third jump leaves A where it was.
    QTest::newRow("none after the last: stays")
        << 2 << Scans{} << Keys{next, next, next} << 600 << 600;
    QTest::newRow("back to the first edge")
        << 2 << Scans{} << Keys{next, next, previous} << 100 << 80;
    QTest::newRow("none before the first: stays")
        << 2 << Scans{} << Keys{next, previous} << 100 << 80;
    // Channel 1 toggles every scan: from scan 5, which is high, one jump lands on 6 and the next
    // on 7, both on page 1.
    QTest::newRow("the lane clicked decides: channel 1 toggles")
        << 0 << Scans{} << Keys{next, next} << 7 << 0;
    // Two notches narrow the view, and the jump to 100 centres it, so the first scan shown is 95.
    QTest::newRow("zoomed: the view follows, centred")
        << 2 << Scans{1, 1} << Keys{next} << 100 << 95;
}

void tst_vk7248fp_patternPlot::edgeJumps()
{
    QFETCH(int, lane);
    QFETCH(Scans, zoom);
    QFETCH(Keys, keys);

    showCapture();
    // Group 3 carries both edges of channel 3.
    plot->groupButton(2)->click();
    for (int notches : zoom)
        wheel(20, notches, Qt::NoModifier);
    // The click, five scans into what is shown and in the lane given, places A and picks the lane
    // edges are taken from.
    click(plot->shownSpan().start + 5, false, lane);
    QCOMPARE(plot->edgeLane(), lane);
    for (int combo : keys)
        press(combo);
    QTEST(plot->cursorScan(Plot::CursorA), "a");
    QTEST(plot->shownSpan().start, "firstShown");
    const int a = plot->cursorScan(Plot::CursorA);
    QVERIFY(line(0).startsWith(QStringLiteral("A: scan %1,").arg(a)));
    // A non-negative pixel means the cursor is on screen after the jump.
    QVERIFY(plot->pixelOfScan(a) >= 0);
}

// A cursor off the shown scans keeps its values and says on which side of
// the view it is.
void tst_vk7248fp_patternPlot::cursorOffTheView()
{
    // Page 3 shows scans 80 to 119, so A at 10 lies left of the view and the overlay hides.
    showCapture();
    click(10);
    plot->scrollBar()->setValue(3);
    QCOMPARE(line(0), QStringLiteral("A: scan 10 (left of view), 1.000 ms, G1=0x0A G3=0x00"));
    QVERIFY(overlay()->isHidden());
    // B at 90 is on page 3: 80 scans from A at 10 are 8.000 ms at 10 kHz, and 1/Δt is 125.0 Hz.
    click(90, true);
    QCOMPARE(line(2), QString::fromUtf8("B-A: 80 scans, Δt = 8.000 ms, 1/Δt = 125.0 Hz"));
    // Back on page 1, A is on view and B at 90 lies right of it.
    plot->scrollBar()->setValue(1);
    QCOMPARE(line(0), QStringLiteral("A: scan 10, 1.000 ms, G1=0x0A G3=0x00"));
    QCOMPARE(line(1), QStringLiteral("B: scan 90 (right of view), 9.000 ms, G1=0x5A G3=0x00"));
    QVERIFY(!overlay()->isHidden());
}

void tst_vk7248fp_patternPlot::newDataKeepsCursorsThatExist()
{
    showCapture();
    click(10);
    click(30, true);
    QSignalSpy changes(plot, &Plot::cursorsChanged);
    // 20 new scans still include scan 10 but not 30, so only B is removed; that costs one
    // cursorsChanged signal.
    plot->newData(2, 20, 0x05);
    QCOMPARE(plot->cursorScan(Plot::CursorA), 10);
    QCOMPARE(plot->cursorScan(Plot::CursorB), -1);
    QCOMPARE(changes.count(), 1);
    QCOMPARE(line(1), QStringLiteral("B: Shift+click on the plot to place it"));
    // With no scans there is nothing to place a cursor on, so A goes and Right cannot place it
    // again.
    plot->newData(2, 0, 0x05);
    QCOMPARE(plot->cursorScan(Plot::CursorA), -1);
    press(Qt::Key_Right); // nothing to place a cursor on
    QCOMPARE(plot->cursorScan(Plot::CursorA), -1);
}

void tst_vk7248fp_patternPlot::readoutNamesTheShownScans_data()
{
    QTest::addColumn<double>("left"); // width 0: page 2
    QTest::addColumn<double>("width");
    QTest::addColumn<QString>("range");

    // Page 2 holds scans 40 to 79, 40 scans or 4.000 ms at 10 kHz.
    QTest::newRow("page 2") << 0.0 << 0.0 << "Shown: scans 40-79 of 1000, 4.000 ms";
    // A view whose left edge is x 201 begins with scan 202; 15 scans take 1.500 ms.
    QTest::newRow("zoomed on 202 to 216")
        << 201.0 << 15.0 << "Shown: scans 202-216 of 1000, 1.500 ms";
    QTest::newRow("the whole capture") << -1.0 << 1000.0 << "Shown: scans 0-999 of 1000, 100.0 ms";
}

// The readout names the scans on screen, as the panel shows no page number.
void tst_vk7248fp_patternPlot::readoutNamesTheShownScans()
{
    QFETCH(double, left);
    QFETCH(double, width);
    showAt(left, width, 2);
    QTEST(plot->readout()->rangeLabel()->text(), "range");
}

void tst_vk7248fp_patternPlot::zoomKeepsThePointer_data()
{
    QTest::addColumn<double>("left"); // width 0: page 2
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("x"); // where the mouse is, on the plot
    QTest::addColumn<Scans>("notches");
    QTest::addColumn<bool>("ctrl");

    // x is a point on the plot, turned into the pixel the wheel events are sent to.
    QTest::newRow("one notch in, plain wheel") << 0.0 << 0.0 << 61.3 << Scans{1} << false;
    QTest::newRow("three notches in, Ctrl+wheel") << 0.0 << 0.0 << 61.3 << Scans{1, 1, 1} << true;
    QTest::newRow("three notches in one event") << 0.0 << 0.0 << 47.8 << Scans{3} << false;
    QTest::newRow("in, in, out") << 0.0 << 0.0 << 70.2 << Scans{1, 1, -1} << false;
    // Two notches out from a view 100 scans wide.
    QTest::newRow("out from a view of 100") << 399.0 << 100.0 << 430.7 << Scans{-1, -1} << false;
    // Six notches in reach the narrowest view, which further notches cannot narrow.
    QTest::newRow("in down to 8 scans and on")
        << 0.0 << 0.0 << 55.5 << Scans{1, 1, 1, 1, 1, 1} << false;
}

// Zooming keeps the point under the mouse where it is, within a pixel,
// however many notches; the narrowest view is 8 scans.
void tst_vk7248fp_patternPlot::zoomKeepsThePointer()
{
    QFETCH(double, left);
    QFETCH(double, width);
    QFETCH(double, x);
    QFETCH(Scans, notches);
    QFETCH(bool, ctrl);

    showAt(left, width, 2);
    const int px = pixel(x);
    const QwtPlot *p = plot->plot();
    // The plot x under the pointer and the scan there before any notch.
    const double before = p->invTransform(QwtPlot::xBottom, px);
    const int scan = plot->scanAtPixel(px);
    for (int n : notches) {
        wheelAt(QPoint(px, pointAt(0).y()), QPoint(0, 120 * n),
                ctrl ? Qt::ControlModifier : Qt::NoModifier);
        // After each notch the plot x under the same pixel may move by at most one pixel's worth
        // of scans at the new width.
        const double after = p->invTransform(QwtPlot::xBottom, px);
        const double perPixel = plot->view().width / canvas()->contentsRect().width();
        QVERIFY2(std::fabs(after - before) <= perPixel,
                 qPrintable(QStringLiteral("x %1 became %2").arg(before).arg(after)));
    }
    QCOMPARE(plot->scanAtPixel(px), scan);
    QVERIFY(!plot->pagesShown());
    // The view never gets narrower than minViewScans, and six notches are expected to reach it
    // exactly.
    QVERIFY(plot->view().width >= vm::minViewScans);
    if (notches.size() == 6)
        QCOMPARE(plot->view().width, vm::minViewScans);
}

// The moves compared from pages and from a view.
enum class Move { ShiftWheel, SidewaysWheel, PageDown, PageUp, Plus, Minus };
Q_DECLARE_METATYPE(Move)

void tst_vk7248fp_patternPlot::navigation_data()
{
    // Page 2 shows scans 40 to 79; the view from x 399, 40 wide, shows scans 400 to 439.
    QTest::addColumn<bool>("fromPage"); // page 2, else a view from scan 400, 40 wide
    QTest::addColumn<Move>("move");
    QTest::addColumn<bool>("pages");
    QTest::addColumn<int>("page");
    QTest::addColumn<double>("left"); // of the view after it
    QTest::addColumn<double>("width");

    QTest::newRow("pages: Shift+wheel turns a page")
        << true << Move::ShiftWheel << true << 3 << 0.0 << 0.0;
    QTest::newRow("pages: a sideways wheel turns a page")
        << true << Move::SidewaysWheel << true << 3 << 0.0 << 0.0;
    QTest::newRow("pages: PgDn") << true << Move::PageDown << true << 3 << 0.0 << 0.0;
    QTest::newRow("pages: PgUp") << true << Move::PageUp << true << 1 << 0.0 << 0.0;
    QTest::newRow("pages: + zooms in") << true << Move::Plus << false << 0 << 49.75 << 19.5;
    QTest::newRow("pages: - zooms out") << true << Move::Minus << false << 0 << 20.5 << 78.0;
    // An eighth of a 40-scan view is 5 scans, so the left edge moves from 399 to 404.
    QTest::newRow("view: Shift+wheel scrolls an eighth")
        << false << Move::ShiftWheel << false << 0 << 404.0 << 40.0;
    QTest::newRow("view: a sideways wheel too")
        << false << Move::SidewaysWheel << false << 0 << 404.0 << 40.0;
    // Page keys move a view by its width: from 399 to 439 or to 359.
    QTest::newRow("view: PgDn, a view on")
        << false << Move::PageDown << false << 0 << 439.0 << 40.0;
    QTest::newRow("view: PgUp, a view back")
        << false << Move::PageUp << false << 0 << 359.0 << 40.0;
    // + halves the width about the middle, x 419: 20 wide from 409; - doubles it to 80 wide from
    // 379.
    QTest::newRow("view: +") << false << Move::Plus << false << 0 << 409.0 << 20.0;
    QTest::newRow("view: -") << false << Move::Minus << false << 0 << 379.0 << 80.0;
}

// PulseView's habits: the wheel zooms, Shift or a sideways wheel scrolls,
// +/- zoom; the pages stay pages for page keys and scrolling.
void tst_vk7248fp_patternPlot::navigation()
{
    QFETCH(bool, fromPage);
    QFETCH(Move, move);
    QFETCH(bool, pages);

    showCapture();
    if (fromPage)
        plot->scrollBar()->setValue(2);
    else
        plot->setView({399.0, 40.0});
    // The mouse is away from the canvas: +/- zoom around the middle.
    QCursor::setPos(tab->mapToGlobal(QPoint(-200, -200)));
    // The wheel events go three scans into what is shown.
    const QPoint at = pointAt(plot->shownSpan().start + 3);
    switch (move) {
    case Move::ShiftWheel: wheelAt(at, QPoint(0, -120), Qt::ShiftModifier); break;
    case Move::SidewaysWheel: wheelAt(at, QPoint(-120, 0), Qt::NoModifier); break;
    case Move::PageDown: press(Qt::Key_PageDown); break;
    case Move::PageUp: press(Qt::Key_PageUp); break;
    case Move::Plus: press(Qt::Key_Plus); break;
    case Move::Minus: press(Qt::Key_Minus); break;
    }
    QCOMPARE(plot->pagesShown(), pages);
    if (pages) {
        QTEST(plot->currentPage(), "page");
        QCOMPARE(plot->scrollBar()->value(), plot->currentPage());
    } else {
        QTEST(plot->view().left, "left");
        QTEST(plot->view().width, "width");
    }
}

void tst_vk7248fp_patternPlot::zoomToFitAndToCursors()
{
    showCapture();
    QToolButton *fit = plot->zoomToFitButton();
    QToolButton *cursors = plot->zoomToCursorsButton();
    // Zoom to Cursors needs both cursors, and Back to Pages is disabled while pages are already
    // shown.
    QVERIFY(fit->isEnabled());
    QVERIFY(!cursors->isEnabled());
    QVERIFY(!plot->pagesAction()->isEnabled());
    fit->click();
    // After fitting, one view holds all 1000 scans, so the scroll bar's range is just 1.
    QVERIFY(plot->fitsWhole());
    QCOMPARE(plot->shownSpan().start, 0);
    QCOMPARE(plot->shownSpan().count, 1000);
    QCOMPARE(plot->scrollBar()->maximum(), 1);
    QVERIFY(plot->pagesAction()->isEnabled());

    // One cursor is not enough; Zoom to Cursors is enabled only once B is placed too.
    plot->setCursorScan(Plot::CursorA, 300);
    QVERIFY(!cursors->isEnabled());
    plot->setCursorScan(Plot::CursorB, 200);
    QVERIFY(cursors->isEnabled());
    QVERIFY(plot->zoomToCursorsAction()->isEnabled());
    cursors->click();
    QVERIFY(!plot->fitsWhole());
    // The view reaches past both cursors, and their pixels show both on the canvas, 200 before
    // 300.
    QCOMPARE(plot->view().left, 189.0);
    QCOMPARE(plot->view().width, 120.0);
    QVERIFY(plot->pixelOfScan(200) > 0 && plot->pixelOfScan(300) > plot->pixelOfScan(200));

    // Ctrl+0 goes back to the page that holds the middle of the view.
    press(Qt::Key_0 | Qt::ControlModifier);
    // The view's middle, scan 250, lies on page 7 (scans 240 to 279).
    QVERIFY(plot->pagesShown());
    QCOMPARE(plot->currentPage(), 7); // scan 250
    // 1000 scans at 40 a page give 26 pages.
    QCOMPARE(plot->scrollBar()->maximum(), 26);
    // Clearing the cursors disables Zoom to Cursors again, and a capture of 0 scans disables Zoom
    // to Fit.
    plot->clearCursors();
    QVERIFY(!cursors->isEnabled());
    plot->newData(2, 0, 0x05);
    QVERIFY(!fit->isEnabled());
}

// In a view the scroll bar runs over the scans and steps by views; Ctrl+0
// goes back to the page that holds the middle of the view.
void tst_vk7248fp_patternPlot::viewedPaging()
{
    showCapture();
    // The view from x 19, 20 wide, shows scans 20 to 39; the bar's value is its first scan plus
    // one.
    plot->setView({19.0, 20.0});
    QScrollBar *bar = plot->scrollBar();
    // The bar runs over the scans: 1000 - 20 + 1 places for a 20-scan view.
    QCOMPARE(bar->maximum(), 1000 - 20 + 1);
    QCOMPARE(bar->value(), 21);
    QCOMPARE(bar->singleStep(), 20);
    // A single step moves the view by its own width, from scan 20 to scan 40.
    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    QCOMPARE(plot->shownSpan().start, 40);
    // At its maximum the bar shows the last 20 scans, 980 to 999.
    bar->setValue(bar->maximum());
    QCOMPARE(plot->shownSpan().start, 980);
    QCOMPARE(plot->shownSpan().count, 20);
    // Value 101 shows scans 100 to 119, whose middle is scan 110.
    bar->setValue(101);
    press(Qt::Key_0 | Qt::ControlModifier);
    QVERIFY(plot->pagesShown());
    QCOMPARE(plot->currentPage(), 3); // scan 110 is on page 3
    QCOMPARE(bar->value(), 3);
    // Back on pages, the bar again counts pages and steps by one.
    QCOMPARE(bar->maximum(), 26);
    QCOMPARE(bar->singleStep(), 1);
    QCOMPARE(plot->shownSpan().start, 80);
}

// A view is the user's: a new page size (the main window's resize) and new
// data leave it where it is, held to the scans there are; a view of the
// whole capture shows the whole of the next one.
void tst_vk7248fp_patternPlot::viewOutlivesPageSizeAndNewData()
{
    showCapture();
    plot->setView({199.0, 20.0});
    scansPerPage = 100;
    plot->refitPages();
    // The view keeps its place under the new page size; the pages become 1000 / 100 + 1 = 11, and
    // the bar reads scan 200 plus one.
    QCOMPARE(plot->view().left, 199.0);
    QCOMPARE(plot->pageCount(), 11);
    QCOMPARE(plot->scrollBar()->value(), 201);
    // 500 scans still include the view's scans 200 to 219, so it stays.
    plot->newData(2, 500, 0x05);
    QCOMPARE(plot->view().left, 199.0);
    QCOMPARE(plot->view().width, 20.0);
    // With only 100 scans the view keeps its width and moves back to x 79, showing the last 20
    // scans, 80 to 99.
    plot->newData(2, 100, 0x05);
    QCOMPARE(plot->view().left, 79.0);
    plot->zoomToFit();
    // A view of the whole capture stays whole: 900 new scans are all shown, the last at x 899.
    plot->newData(2, 900, 0x05);
    QVERIFY(plot->fitsWhole());
    QCOMPARE(plot->shownSpan().count, 900);
    QCOMPARE(int(plot->curve(0)->boundingRect().right()), 899);
}

void tst_vk7248fp_patternPlot::resizeKeepsTheView_data()
{
    QTest::addColumn<double>("left"); // the view before; width 0: the whole capture
    QTest::addColumn<double>("width");
    QTest::addColumn<int>("cursor"); // cursor A, -1: none
    QTest::addColumn<int>("newWidth");

    // The new width is the tab's width in pixels, and a cursor of -1 means none is placed.
    QTest::newRow("wider: the same first scan, more of them") << 201.0 << 15.0 << -1 << 1400;
    QTest::newRow("narrower: the same first scan") << 201.0 << 30.0 << -1 << 600;
    QTest::newRow("narrower: a cursor near the right end stays") << 201.0 << 30.0 << 229 << 600;
    QTest::newRow("the whole capture stays whole") << -1.0 << 0.0 << -1 << 600;
}

// The measured fault: widening the window jumped from scans 202-216 back to
// 0-14 with the cursors off view. A view keeps its first scan and its scans
// per pixel, and the cursors in it stay in it.
void tst_vk7248fp_patternPlot::resizeKeepsTheView()
{
    QFETCH(double, left);
    QFETCH(double, width);
    QFETCH(int, cursor);
    QFETCH(int, newWidth);

    showCapture();
    if (width > 0.0)
        plot->setView({left, width});
    else
        plot->zoomToFit();
    if (cursor >= 0)
        plot->setCursorScan(Plot::CursorA, cursor);
    QCoreApplication::processEvents();
    // Canvas widths before and after the resize, whose ratio scales the view.
    const int oldPixels = canvas()->width();
    const Plot::View before = plot->view();
    tab->resize(newWidth, 700);
    QCoreApplication::processEvents();
    const int newPixels = canvas()->width();
    QVERIFY(newPixels != oldPixels);
    if (width == 0.0) {
        QVERIFY(plot->fitsWhole());
        QCOMPARE(plot->shownSpan().count, 1000);
        return;
    }
    // The scans per pixel stay the same: a 15-scan view on 800 pixels becomes 22.5 scans on 1200.
    QCOMPARE(plot->view().width, before.width * newPixels / oldPixels);
    if (cursor < 0)
        QCOMPARE(plot->shownSpan().start, 202);
    else
        QVERIFY(plot->pixelOfScan(cursor) >= 0);
    // The bar shows the first scan plus one, as in any view.
    QCOMPARE(plot->scrollBar()->value(), plot->shownSpan().start + 1);
}

// A pulse of one scan among 2^20 shows in the whole capture's view, from
// a curve of about three points a pixel column.
void tst_vk7248fp_patternPlot::onePulseAmongAMillionScans()
{
    // 2^20 scans of a single group at stride 1, all low but for channel 3 (bit 2) at scan 654321.
    const int scans = 1 << 20;
    const int pulse = 654321;
    auto block = std::make_shared<std::vector<uint16_t>>(size_t(scans), 0x00);
    (*block)[size_t(pulse)] = 0x04; // channel 3
    vk7248fp_scanView view;
    view.words = block->data();
    // The view describes a block the plot does not own; keeper holds a share of it, so the words
    // live as long as the plot keeps the view.
    view.wordCount = int64_t(block->size());
    view.scans = scans;
    view.groupMask = 0x01;
    view.scanRateHz = 1e6;
    view.keeper = block;
    makePlot();
    tab->resize(1000, 700);
    tab->show();
    QVERIFY(QTest::qWaitForWindowExposed(tab.get()));
    // The block is shown, then fitted whole, so each pixel column covers about a thousand scans.
    plot->showScans(view);
    plot->zoomToFit();
    QCoreApplication::processEvents();

    const QwtPlotCurve *ch3 = plot->curve(2);
    const int columns = canvas()->contentsRect().width();
    // At most three points per pixel column, plus two.
    QVERIFY2(int(ch3->dataSize()) <= 3 * columns + 2, qPrintable(QString::number(ch3->dataSize())));
    // Scans per column: with 1000 columns about 1048.6. The high level must appear within a column
    // before the pulse's stretch, and only the low level further away.
    const double perColumn = double(scans) / columns;
    QCOMPARE(highestBetween(ch3, pulse - 1 - perColumn, pulse), pm::laneHigh(2));
    QCOMPARE(highestBetween(ch3, -1.0, pulse - 1 - 2 * perColumn), pm::laneLow(2));
    QCOMPARE(highestBetween(ch3, pulse + perColumn, scans), pm::laneLow(2));

    // And on the screen: green at the lane's high level near the pulse.
    const QImage image = canvas()->grab().toImage();
    // The column of the edge where the pulse begins, with two columns on either side, must hold
    // the curve's green at the high level's row.
    const int x = pixel(pulse - 1.0);
    const int high = qRound(plot->plot()->transform(QwtPlot::yLeft, pm::laneHigh(2)));
    bool green = false;
    for (int dx = -2; dx <= 2; ++dx) {
        const QColor c = image.pixelColor(x + dx, high);
        green = green || (c.green() > 200 && c.red() < 80);
    }
    QVERIFY(green);
}

// The plot shows a block of scans owned elsewhere, as long as the block's
// keeper lives, until the tab's next new data in its own buffer.
void tst_vk7248fp_patternPlot::scansOwnedElsewhere()
{
    makePlot();
    // The plot first shows its own buffer, so the block replaces it.
    plot->newData(1, 20, 0x01);
    auto block = std::make_shared<std::vector<uint16_t>>(size_t(3 * 50000));
    // Three words per scan: the third, which belongs to group 6 under mask 0x2A, is 0xFF in every
    // scan.
    for (size_t i = 0; i < block->size(); ++i)
        (*block)[i] = uint16_t(i % 3 == 2 ? 0xFF : 0x00);
    vk7248fp_scanView view;
    view.words = block->data();
    view.wordCount = int64_t(block->size());
    view.stride = 3;
    view.scans = 50000;
    view.groupMask = 0x2A; // groups 2, 4, 6
    view.keeper = block;
    plot->showScans(view);
    // Clearing the test's copy leaves only the plot holding a share of the block next to `block`,
    // hence a use count of 2.
    view = vk7248fp_scanView();
    QCOMPARE(plot->scans(), 50000);
    // 50000 scans at 40 a page give 1251 pages.
    QCOMPARE(plot->pageCount(), 50000 / 40 + 1);
    for (int g = 0; g < 6; ++g)
        QCOMPARE(plot->groupButton(g)->isEnabled(), g % 2 == 1);
    // Group 2, the first enabled, is expected to be checked.
    QVERIFY(plot->groupButton(1)->isChecked());
    plot->groupButton(5)->click();
    // Group 6's 0xFF puts channel 1 at its high level.
    QCOMPARE(plot->curve(0)->sample(0).y(), pm::laneHigh(0));
    QCOMPARE(block.use_count(), 2);
    // Once the test's pointer is dropped, the plot's share alone keeps the words readable.
    block.reset();
    QCOMPARE(plot->scanView().words[2], uint16_t(0xFF)); // still there

    // New data in the tab's buffer replaces the block and lets go of its keeper.
    plot->newData(1, 30, 0x01);
    QCOMPARE(plot->scanView().words, buffer.data());
    QVERIFY(!plot->scanView().keeper);
    QCOMPARE(plot->scans(), 30);
}

// Scans appended to the block shown: the whole-capture view grows with it,
// a view of the last scans follows them, any other view and the cursors
// stay; the curves are those of the whole block shown at once.
void tst_vk7248fp_patternPlot::appendedScans()
{
    const int total = 300000;
    // One word per scan for 300000 scans; the value steps every 7 scans.
    std::vector<uint16_t> words(static_cast<size_t>(total));
    for (int i = 0; i < total; ++i)
        words[size_t(i)] = uint16_t((i / 7) & 0xFF);
    vk7248fp_scanView view;
    view.words = words.data();
    view.wordCount = int64_t(words.size());
    view.scans = 100000;
    view.groupMask = 0x01;
    makePlot();
    tab->resize(1000, 700);
    tab->show();
    QVERIFY(QTest::qWaitForWindowExposed(tab.get()));
    plot->showScans(view);
    plot->zoomToFit();
    // A cursor placed before the append must stay where it is, and the spy shows the append sends
    // no cursor change.
    plot->setCursorScan(Plot::CursorA, 5000);
    QSignalSpy cursors(plot, &Plot::cursorsChanged);
    // Only the scan count grows; the words are the same block.
    view.scans = 200000;
    plot->appendScans(view);
    QVERIFY(plot->fitsWhole());
    QCOMPARE(plot->shownSpan().count, 200000);
    QCOMPARE(plot->cursorScan(Plot::CursorA), 5000);
    QCOMPARE(cursors.count(), 0);
    QVector<QPointF> grown;
    for (size_t i = 0; i < plot->curve(3)->dataSize(); ++i)
        grown << plot->curve(3)->sample(i);

    // A view ending at x 199999, the last 500 scans, follows the appended scans to end at x
    // 299999.
    plot->setView({200000 - 1.0 - 500.0, 500.0}); // the last 500 scans
    view.scans = total;
    plot->appendScans(view);
    QCOMPARE(plot->view().right(), total - 1.0);
    // A view elsewhere stays put when the count does not grow.
    plot->setView({999.0, 500.0});
    view.scans = total; // nothing new: a view elsewhere stays
    plot->appendScans(view);
    QCOMPARE(plot->view().left, 999.0);

    // The same block shown anew, 200000 scans: the same curve.
    view.scans = 200000;
    // Showing the same 200000 scans afresh must give exactly the points the grown curve had.
    plot->showScans(view);
    plot->zoomToFit();
    QVector<QPointF> fresh;
    for (size_t i = 0; i < plot->curve(3)->dataSize(); ++i)
        fresh << plot->curve(3)->sample(i);
    QCOMPARE(grown, fresh);
}

void tst_vk7248fp_patternPlot::timeAxis_data()
{
    // A typed rate stands for an external clock; an empty unit means the labels are plain scan
    // numbers.
    QTest::addColumn<double>("rate");
    QTest::addColumn<double>("typed"); // for an external clock
    QTest::addColumn<bool>("time");
    QTest::addColumn<QString>("unit"); // of every label; empty: scan numbers

    QTest::newRow("scans") << 1e4 << 0.0 << false << "";
    QTest::newRow("time at 10 kHz") << 1e4 << 0.0 << true << " ms";
    // At 833333.333 Hz a scan takes 1.2 us, so the labels are written in us.
    QTest::newRow("time at the top rate") << 833333.333 << 0.0 << true << " us";
    QTest::newRow("external clock: scans all the same") << 0.0 << 0.0 << true << "";
    QTest::newRow("external clock at a typed 1 MHz") << 0.0 << 1e6 << true << " us";
    // The typed 1 MHz is ignored while the capture's own rate, 10 kHz, is known.
    QTest::newRow("a typed rate does not beat a known one") << 1e4 << 1e6 << true << " ms";
}

// Ticks stand on edges where scans begin, labelled with that scan's number
// or the time it began, on round values of either.
void tst_vk7248fp_patternPlot::timeAxis()
{
    QFETCH(double, rate);
    QFETCH(double, typed);
    QFETCH(bool, time);
    QFETCH(QString, unit);

    showCapture();
    plot->setScanRate(rate);
    plot->setTypedRate(typed);
    // The action's check drives the plot's time axis setting.
    plot->timeAxisAction()->setChecked(time);
    QCOMPARE(plot->timeAxis(), time);
    // The rate the labels are worked out from: the capture's own if known, else the typed one.
    const double timeRate = rate > 0.0 ? rate : typed;
    const QwtScaleDiv &div = plot->plot()->axisScaleDiv(QwtPlot::xBottom);
    const QList<double> ticks = div.ticks(QwtScaleDiv::MajorTick);
    QVERIFY(ticks.size() >= 3);
    QCOMPARE(div.lowerBound(), 0.0); // page 1 is drawn from x = 0 to 39
    QCOMPARE(div.upperBound(), 39.0);
    const QwtScaleDraw *draw = plot->plot()->axisScaleDraw(QwtPlot::xBottom);
    for (double x : ticks) {
        const QString label = draw->label(x).text();
        if (unit.isEmpty()) {
            // A tick at edge x is labelled with the scan that begins there, x + 1, and stands on a
            // whole number.
            QCOMPARE(label, QString::number(qRound(x + 1)));
            QVERIFY(std::fabs(x - std::round(x)) < 1e-9);
        } else {
            QVERIFY2(label.endsWith(unit), qPrintable(label));
            // The label is turned back into x: at 10 kHz, 1 ms times 10000 is scan 10, and scan 10
            // begins at x 9.
            const double shown = label.chopped(unit.size()).toDouble();
            const double scale = unit == QLatin1String(" ms") ? 1e3 : 1e6;
            QVERIFY2(std::fabs(shown / scale * timeRate - 1.0 - x) < 1e-6, qPrintable(label));
        }
    }
    // The choice holds for every plot: another tab's plot follows.
    QWidget other;
    // A second plot in another widget must take up the shared choice now and follow later changes
    // of it.
    auto *layout = new QVBoxLayout(&other);
    Plot second(&other, layout, "", Plot::HelpAsIs, Plot::LeaveScanPitch);
    QCOMPARE(second.timeAxisAction()->isChecked(), time);
    plot->timeAxisAction()->setChecked(!time);
    QCOMPARE(second.timeAxis(), !time);
    QCOMPARE(second.timeAxisAction()->isChecked(), !time);
}

// A capture of an external clock gets a rate the user types; the times of
// the readout follow it, a text that is no rate is refused with a message.
void tst_vk7248fp_patternPlot::externalClockRate()
{
    showCapture();
    // The action is disabled while the capture's own rate is known and enabled once the rate is 0.
    QVERIFY(!plot->externalRateAction()->isEnabled());
    plot->setScanRate(0.0);
    QVERIFY(plot->externalRateAction()->isEnabled());
    plot->setCursorScan(Plot::CursorA, 10);
    QCOMPARE(line(0), QStringLiteral("A: scan 10, external clock, G1=0x0A G3=0x00"));

    // typeRate triggers the action while the answerer is set to type `text` into the dialog and
    // accept it; it returns what the answerer saw. A refused text also brings a message, so a
    // second entry appears.
    const auto typeRate = [this](const QString &text) {
        ModalAnswerer answerer;
        answerer.act([text](QDialog *dialog) {
            dialog->findChild<QLineEdit *>()->setText(text);
            dialog->accept();
        });
        answerer.answer(QStringLiteral("OK"));
        plot->externalRateAction()->trigger();
        return answerer.seen;
    };
    QList<ModalAnswerer::Seen> seen = typeRate(QStringLiteral("1 MHz"));
    QCOMPARE(seen.size(), 1);
    QCOMPARE(seen[0].title, QStringLiteral("Rate of External Clock"));
    // The typed 1 MHz times the readout: scan 10 begins at 10.00 us.
    QCOMPARE(plot->typedRate(), 1e6);
    QCOMPARE(line(0), QStringLiteral("A: scan 10, 10.00 us, G1=0x0A G3=0x00"));

    seen = typeRate(QStringLiteral("fast"));
    QCOMPARE(seen.size(), 2);
    QCOMPARE(seen[1].text,
             QStringLiteral("\"fast\" is not a scan rate: type it as 1 MHz, 250k or 1000000, for "
                            "example."));
    // A refused text leaves the earlier rate in place.
    QCOMPARE(plot->typedRate(), 1e6);

    // An empty text clears the typed rate, and the readout goes back to the external clock.
    typeRate(QString());
    QCOMPARE(plot->typedRate(), 0.0);
    QCOMPARE(line(0), QStringLiteral("A: scan 10, external clock, G1=0x0A G3=0x00"));
}

void tst_vk7248fp_patternPlot::measurements_data()
{
    // a and b are cursor scans, with -1 meaning no cursors and a measure over the view (page 1).
    QTest::addColumn<int>("lane");
    QTest::addColumn<int>("a"); // -1: over the view (page 1)
    QTest::addColumn<int>("b");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("means"); // the mean row

    // Group 3: channel 3 is high on scans 100 to 599, channel 1 toggles.
    QTest::newRow("channel 3 over page 1: no edge")
        << 2 << -1 << -1 << "CH19, view" << QStringList{"0", "0", "-", "-", "-", "-", "-"};
    // CH19 is group 3's channel 3. The pulse lies on scans 100 to 599: one rising and one falling
    // edge, and a width of 500 scans, or 50.00 ms at 10 kHz.
    QTest::newRow("channel 3 between the cursors: one pulse")
        << 2 << 50 << 700 << "CH19, cursors"
        << QStringList{"1", "1", "-", "-", "50.00 ms", "-", "-"};
    QTest::newRow("cursors in either order")
        << 2 << 700 << 50 << "CH19, cursors"
        << QStringList{"1", "1", "-", "-", "50.00 ms", "-", "-"};
    // On page 1 channel 1 rises at the odd scans 1 to 39 (20 edges) and falls at the even scans 2
    // to 38 (19 edges). Each level lasts one scan, 100 us, so the period is 200 us, 5 kHz at 50 %.
    QTest::newRow("channel 1 over page 1: a clock")
        << 0 << -1 << -1 << "CH17, view"
        << QStringList{"20", "19", "200.0 us", "5.000 kHz", "100.0 us", "100.0 us", "50.0 %"};
}

// The table measures the channel clicked last, between the cursors or
// over the view, and "Copy Values" copies what it shows.
void tst_vk7248fp_patternPlot::measurements()
{
    QFETCH(int, lane);
    QFETCH(int, a);
    QFETCH(int, b);
    QFETCH(QStringList, means);

    showCapture();
    plot->groupButton(2)->click();
    // Clicking a lane picks the channel measured; scan 30 lies on page 1.
    click(30, false, lane); // the lane clicked is the one measured
    if (a >= 0) {
        plot->setCursorScan(Plot::CursorA, a);
        plot->setCursorScan(Plot::CursorB, b);
    } else {
        plot->clearCursors();
    }
    // Measuring waits until the plot has been still for a moment.
    plot->updateMeasurements();
    vk7248fp_measureTable *table = plot->measureTable();
    QTEST(table->title(), "title");
    QStringList got;
    for (int q = 0; q < 7; ++q)
        got << table->cell(q, 0);
    QCOMPARE(got, means);
    // The lane labels follow the lane measured.
    QCOMPARE(plot->laneLabels()->followed(), lane);

    // The clipboard is cleared first, so the text read back can only come from Copy Values.
    QGuiApplication::clipboard()->clear();
    table->copyAction()->trigger();
    const QStringList copied = QGuiApplication::clipboard()->text().split(QLatin1Char('\n'));
    QCOMPARE(
        copied.value(0),
        a >= 0
            ? QStringLiteral("CH%1 (G3_CH%2), scans 50 to 700 (between the cursors)")
                  .arg(17 + lane)
                  .arg(lane + 1)
            : QStringLiteral("CH%1 (G3_CH%2), scans 0 to 39 (shown)").arg(17 + lane).arg(lane + 1));
    // After the title line come the column headers and then one row per quantity, tab separated.
    QCOMPARE(copied.value(1), QStringLiteral("Quantity\tMean\tMin\tMax"));
    QCOMPARE(copied.value(2), QStringLiteral("Rising edges\t") + means[0]);
}

// A long span of a block owned elsewhere is measured on another thread:
// the table says so meanwhile, and then shows what the rules measure.
void tst_vk7248fp_patternPlot::longSpansMeasuredAway()
{
    // Channel 2 (bit 1) flips every 3 scans and channel 3 (bit 2) every 5, giving periods of 6 and
    // 10 scans, 6 and 10 us at 1 MHz.
    const int scans = Plot::measureAwayScans * 2;
    auto block = std::make_shared<std::vector<uint16_t>>(size_t(scans));
    for (int s = 0; s < scans; ++s)
        (*block)[size_t(s)] = uint16_t(((s / 3) & 1) << 1 | ((s / 5) & 1) << 2);
    vk7248fp_scanView view;
    view.words = block->data();
    view.wordCount = int64_t(block->size());
    view.scans = scans;
    view.groupMask = 0x01;
    view.scanRateHz = 1e6;
    view.keeper = block;
    makePlot();
    plot->showScans(view);
    plot->zoomToFit();
    plot->setEdgeLane(1);
    // The plot's result for channel 2 must equal measure() run directly over every scan of the
    // block.
    const vk7248fp_channelMeasure::Result clock = plot->measurement();
    const vk7248fp_channelMeasure::Result direct =
        vk7248fp_channelMeasure::measure(view, 0, 1, 0, scans);
    QCOMPARE(clock.rising, direct.rising);
    QCOMPARE(clock.period.sum, direct.period.sum);
    QCOMPARE(plot->measureTable()->title(), QStringLiteral("CH2, view"));
    QCOMPARE(plot->measureTable()->cell(2, 0), QStringLiteral("6.000 us"));

    // For channel 3 over the whole long block, the title carries " ..." and the cells stay empty
    // until the work done away arrives; QTRY waits for it.
    plot->setEdgeLane(2);
    plot->updateMeasurements();
    QCOMPARE(plot->measureTable()->title(), QStringLiteral("CH3, view ..."));
    QCOMPARE(plot->measureTable()->cell(2, 0), QString());
    QTRY_COMPARE(plot->measureTable()->title(), QStringLiteral("CH3, view"));
    QCOMPARE(plot->measureTable()->cell(2, 0), QStringLiteral("10.00 us"));
    // A page of the same block is measured at once.
    plot->resetZoom();
    // Back on a page of 40 scans, the title has no " ..." at once.
    plot->updateMeasurements();
    QCOMPARE(plot->measureTable()->title(), QStringLiteral("CH3, view"));
}

void tst_vk7248fp_patternPlot::find_data()
{
    QTest::addColumn<int>("a");         // cursor A before, -1: none
    QTest::addColumn<QString>("typed"); // into the find box
    QTest::addColumn<bool>("forward");
    QTest::addColumn<int>("found"); // cursor A after
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("problem");

    // Group 1 counts the scans; group 3's channel 3 is high on 100 to 599.
    QTest::newRow("next, from the view")
        << -1 << "G1=0x3F" << true << 63 << "Found: scan 63" << false;
    // Group 1 counts the scans, so 0x3F recurs every 256 scans: 63, then 319, then 575.
    QTest::newRow("next after A") << 63 << "G1=0x3F" << true << 319 << "Found: scan 319" << false;
    // The condition is read regardless of case and spaces.
    QTest::newRow("previous before A")
        << 400 << "g1 = 0x3f" << false << 319 << "Found: scan 319" << false;
    // G1's top nibble must be 3 and channel 3 of group 3 high: the first such scan on or after 100
    // is 304 (0x130).
    QTest::newRow("a mask and two groups")
        << -1 << "G1=0x30/0xF0 G3_CH3=1" << true << 304 << "Found: scan 304" << false;
    // Channel 3 is high only up to 599, so nothing matches after 900, and A stays.
    QTest::newRow("none after A") << 900 << "G1=0x3F/0x3F G3_CH3=1" << true << 900
                                  << "No match after scan 900" << true;
    QTest::newRow("none at all") << -1 << "G3=0x80" << true << -1 << "No match" << true;
    // Groups 2 and 5 are not in this capture's mask 0x05.
    QTest::newRow("a group not in the capture")
        << -1 << "G2=1 G5=0" << true << -1 << "G2 G5 are not in these scans." << true;
    QTest::newRow("a condition that cannot be read")
        << 10 << "G1=0x3F G9=1" << true << 10
        << "\"G9=1\": there is no such group; the groups are G1 to G6." << true;
}

// The search places cursor A on the next or previous scan that meets the
// condition, turning the page to it, and says what it found.
void tst_vk7248fp_patternPlot::find()
{
    QFETCH(int, a);
    QFETCH(QString, typed);
    QFETCH(bool, forward);
    QFETCH(int, found);

    showCapture();
    if (a >= 0)
        plot->setCursorScan(Plot::CursorA, a);
    vk7248fp_findBar *bar = plot->findBar();
    // The condition is typed into the box, then Next or Previous is clicked.
    bar->edit()->setText(typed);
    (forward ? bar->nextButton() : bar->previousButton())->click();
    QCOMPARE(plot->cursorScan(Plot::CursorA), found);
    QTEST(bar->messageLabel()->toolTip(), "message");
    QFETCH(bool, problem);
    // Problems are shown in dark red (170, 0, 0) and other messages in another colour.
    QCOMPARE(bar->messageLabel()->palette().color(QPalette::WindowText) == QColor(170, 0, 0),
             problem);
    // A found scan is on screen: the page turned to it.
    if (found >= 0) {
        const vk7248fp_plotMath::PageSpan span = plot->shownSpan();
        QVERIFY(found >= span.start && found < span.start + span.count);
    }
}

// Ctrl+F goes to the box, Return finds, F3 and Shift+F3 repeat, while the
// plot's tab is shown.
void tst_vk7248fp_patternPlot::findKeys()
{
    showCapture();
    // The window must be active for the shortcuts to reach the plot.
    tab->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(tab.get()));
    canvas()->setFocus();
    QLineEdit *edit = plot->findBar()->edit();
    // Ctrl+F moves the focus to the box, and Return there finds the first match, scan 63.
    QTest::keyClick(canvas(), Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(QApplication::focusWidget(), edit);
    QTest::keyClicks(edit, QStringLiteral("G1=0x3F"));
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(plot->cursorScan(Plot::CursorA), 63);
    canvas()->setFocus();
    // F3 repeats the search from A forward (319, then 575), and Shift+F3 goes back to 319.
    QTest::keyClick(canvas(), Qt::Key_F3);
    QCOMPARE(plot->cursorScan(Plot::CursorA), 319);
    QTest::keyClick(canvas(), Qt::Key_F3);
    QCOMPARE(plot->cursorScan(Plot::CursorA), 575);
    QTest::keyClick(canvas(), Qt::Key_F3, Qt::ShiftModifier);
    QCOMPARE(plot->cursorScan(Plot::CursorA), 319);
}

// A right click opens the tab's entries, then the plot's own.
void tst_vk7248fp_patternPlot::contextMenu()
{
    showCapture();
    // The tab's own action comes first in the menu, followed by a separator and the plot's
    // entries.
    auto *save = new QAction(QStringLiteral("Save Data As..."), tab.get());
    plot->addContextAction(save);
    const auto openMenu = [this] {
        QStringList shown;
        // The expected lists rely on the menu running its own event loop while the event is sent:
        // the timer then fires inside it, records each entry, marking separators and disabled
        // ones, and closes the menu.
        QTimer::singleShot(0, [&] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!menu)
                return;
            for (QAction *a : menu->actions())
                shown << (a->isSeparator() ? QStringLiteral("-")
                                           : a->text() + (a->isEnabled() ? "" : " (disabled)"));
            menu->close();
        });
        const QPoint at = canvas()->rect().center();
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, canvas()->mapToGlobal(at));
        QApplication::sendEvent(canvas(), &event);
        return shown;
    };
    // No cursors, pages shown and a known rate leave the three entries that need them disabled.
    QCOMPARE(openMenu(),
             (QStringList{"Save Data As...", "-", "Zoom to Fit", "Zoom to Cursors (disabled)",
                          "Back to Pages (disabled)", "-", "Time Axis in Seconds",
                          "Rate of External Clock... (disabled)"}));
    // Two cursors, a view and an external clock enable every entry.
    plot->setCursorScan(Plot::CursorA, 5);
    plot->setCursorScan(Plot::CursorB, 9);
    plot->zoomToFit();
    plot->setScanRate(0.0);
    QCOMPARE(openMenu(),
             (QStringList{"Save Data As...", "-", "Zoom to Fit", "Zoom to Cursors", "Back to Pages",
                          "-", "Time Axis in Seconds", "Rate of External Clock..."}));
    // Each of the canvas's actions but the tab's own carries a What's This and a tooltip equal to
    // it.
    for (QAction *a : canvas()->actions()) {
        QVERIFY2(!a->whatsThis().isEmpty() || a == save, qPrintable(a->text()));
        QVERIFY(a == save || a->toolTip() == a->whatsThis());
    }
}

// The measured faults: a seven-line tooltip over the traces, tags over the
// top lane, labels over the last scans of every page. Now the tags sit
// above the canvas, the labels in a margin of their own beside their lanes,
// and the canvas's tooltip is one line (What's This has the rest).
void tst_vk7248fp_patternPlot::overlaysHideNoLevel()
{
    showCapture();
    // Group 3 with A at 10 and B at 11, one scan apart; B, placed last, is active.
    plot->groupButton(2)->click();
    click(10);
    click(11, true);
    QCoreApplication::processEvents();
    // The tags must lie above the canvas, inside the plot widget, and apart from each other.
    const QRect canvasArea = canvas()->geometry();
    const vk7248fp_cursorOverlay *tags = plot->overlay();
    for (int c = 0; c < 2; ++c) {
        const QRect tag = tags->tagRect(c);
        QVERIFY(!tag.isEmpty());
        QVERIFY2(tag.bottom() < canvasArea.top(), qPrintable(QString::number(tag.bottom())));
        QVERIFY(tag.top() >= 0);
    }
    QVERIFY(!tags->tagRect(0).intersects(tags->tagRect(1)));
    // And they are painted there: each tag's colour at its left edge,
    // filled for B (the active cursor), outlined for A.
    const QImage shown = tab->grab().toImage();
    // Each tag's left edge is mapped into the tab's picture: the cursor's colour there, and two
    // pixels inside it, B's fill or A's white.
    for (int c = 0; c < 2; ++c) {
        const QRect tag = tags->tagRect(c);
        const QPoint edge = plot->plot()->mapTo(tab.get(), QPoint(tag.left(), tag.center().y()));
        QCOMPARE(shown.pixelColor(edge), vk7248fp_cursorOverlay::color(c));
        const QPoint inside = edge + QPoint(2, 0);
        QCOMPARE(shown.pixelColor(inside),
                 c == 1 ? vk7248fp_cursorOverlay::color(c) : QColor(Qt::white));
    }

    // Close cursors at the very left of a whole capture: both tags whole,
    // apart, on the plot.
    plot->zoomToFit();
    // Scans 1 and 2 of 1000 fall on nearly the same pixel at the canvas's left end, so the tags
    // must be moved apart and kept within the plot's width.
    plot->setCursorScan(Plot::CursorA, 1);
    plot->setCursorScan(Plot::CursorB, 2);
    for (const auto &[first, second] : {std::pair{0, 1}, std::pair{1, 0}}) {
        const QRect a = tags->tagRect(first), b = tags->tagRect(second);
        QVERIFY(a.left() >= 0 && b.left() >= 0);
        QVERIFY(a.right() < plot->plot()->width() && b.right() < plot->plot()->width());
        QVERIFY(!a.intersects(b));
    }
    plot->resetZoom();

    // The right axis serves as the margin for the lane labels: eight of them, CH17 to CH24 for
    // group 3.
    QVERIFY(plot->plot()->axisEnabled(QwtPlot::yRight));
    const QStringList labels = plot->laneLabels()->labels();
    QCOMPARE(labels.size(), 8);
    QCOMPARE(labels.first(), QStringLiteral("CH17"));
    QCOMPARE(labels.last(), QStringLiteral("CH24"));
    const QwtScaleWidget *margin = plot->plot()->axisWidget(QwtPlot::yRight);
    QVERIFY(margin->geometry().left() >= canvasArea.right());
    for (int c = 0; c < 8; ++c) {
        const auto *marker = static_cast<const vk7248fp_laneMarker *>(plot->marker(c));
        // The marker keeps its label text but does not paint it on the canvas.
        QVERIFY(!marker->labelShown());
        QCOMPARE(marker->label().text(), labels[c]); // the marker keeps its label
        // Each label stands beside the middle of its lane.
        const double middle = (pm::laneLow(c) + pm::laneHigh(c)) / 2.0;
        // The lane's middle is mapped both onto the canvas and into the margin; the two must meet
        // within 1.5 pixels.
        const double onCanvas = plot->plot()->transform(QwtPlot::yLeft, middle) + canvasArea.top();
        const double inMargin =
            margin->scaleDraw()->scaleMap().transform(middle) + margin->geometry().top();
        QVERIFY2(
            std::fabs(onCanvas - inMargin) <= 1.5,
            qPrintable(QStringLiteral("lane %1: %2 and %3").arg(c).arg(onCanvas).arg(inMargin)));
    }
    // Nothing of the labels is painted on the canvas's right end.
    plot->clearCursors();
    // With the cursors cleared, the last 21 columns inside the canvas frame may show only its
    // gray, black within a pixel of a lane's line, or a curve's green.
    QCoreApplication::processEvents();
    const QImage image = canvas()->grab().toImage();
    const QRect inside = canvas()->contentsRect().adjusted(1, 1, -1, -1);
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.right() - 20; x <= inside.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // The canvas's gray, a lane's black line or a curve's green.
            bool onLine = false;
            // The lanes' lines, where black is allowed.
            for (int lane = 0; lane < 8; ++lane)
                onLine = onLine || std::abs(y - qRound(plot->plot()->transform(
                                                    QwtPlot::yLeft, pm::laneLine(lane)))) <= 1;
            const bool gray = c == QColor(Qt::gray) || (onLine && c == QColor(Qt::black));
            const bool green = c.green() > 200 && c.red() < 80;
            QVERIFY2(gray || green,
                     qPrintable(QStringLiteral("%1,%2: %3").arg(x).arg(y).arg(c.name())));
        }
    }

    // The tooltip is one line, while What's This begins with the plot's text and holds more than
    // five line breaks.
    QVERIFY(!canvas()->toolTip().contains(QLatin1Char('\n')));
    QVERIFY(canvas()->whatsThis().count(QLatin1Char('\n')) > 5);
    QVERIFY(canvas()->whatsThis().startsWith(plot->plot()->whatsThis()));
}

QTEST_MAIN(tst_vk7248fp_patternPlot)
#include "tst_vk7248fp_patternPlot.moc"
