#include "PaintCounter.h"
#include "vk7248fp_cursorReadout.h"
#include "vk7248fp_curveData.h"
#include "vk7248fp_globals.h"
#include "vk7248fp_patternPlot.h"

#include <QtTest>

#include <QFontMetrics>
#include <QLabel>
#include <QRadioButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include <qwt_plot.h>
#include <qwt_plot_curve.h>
#include <qwt_plot_item.h>
#include <qwt_plot_marker.h>
#include <qwt_text.h>

#include <memory>
#include <vector>

using Plot = vk7248fp_patternPlot;
namespace pm = vk7248fp_plotMath;
using Scans = QVector<int>;
using Keys = QVector<int>;

Q_DECLARE_METATYPE(Plot::HelpTexts)
Q_DECLARE_METATYPE(Plot::ScanPitchRole)

namespace {

// An item that draws nothing but counts how often the canvas draws its
// items, that is how often the plot is really replotted.
class DrawProbe : public QwtPlotItem
{
public:
    mutable int draws = 0;
    void draw(QPainter *, const QwtScaleMap &, const QwtScaleMap &, const QRectF &) const override
    {
        ++draws;
    }
};

const double *curveArrays(const QwtPlotCurve *curve)
{
    return curve ? static_cast<const vk7248fp_curveData *>(curve->data())->xData() : nullptr;
}

} // namespace

class tst_vk7248fp_patternPlot : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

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

    void onePaintPerAction_data();
    void onePaintPerAction();
    void cursorMoveRepaintsOnlyTheOverlay();
    void readoutAfterClicks_data();
    void readoutAfterClicks();
    void dragMovesNearerCursor_data();
    void dragMovesNearerCursor();
    void keys_data();
    void keys();
    void edgeJumpsAcrossPages_data();
    void edgeJumpsAcrossPages();
    void cursorOnAnotherPage();
    void zoomLimits_data();
    void zoomLimits();
    void zoomedPaging();
    void zoomFollowsPageSize();
    void newDataKeepsCursorsThatExist();

private:
    // A tab holding a plot over `buffer`; built per test.
    void makePlot(Plot::HelpTexts texts = Plot::HelpAsIs,
                  Plot::ScanPitchRole role = Plot::LeaveScanPitch);
    QString shownLabel(int slot) const;
    // A shown plot over the capture below, 1000 scans of groups 1 and 3 at
    // 10 kHz on pages of 40, its events processed.
    void showCapture();
    QWidget *canvas() const { return plot->plot()->canvas(); }
    QWidget *overlay() const;
    // Canvas point of scan `scan` in the lane of channel `lane` (0 to 7).
    QPoint pointAt(int scan, int lane = 0) const;
    void click(int scan, bool shift = false, int lane = 0);
    void clickAll(const Scans &scans, const Scans &shifted); // shifted[i] 1: Shift+click
    void press(int combo); // a key with its modifiers, as Qt::Key | Qt::Modifier
    void wheel(int scan, int notches);
    QString line(int row) const; // 0, 1: cursors A, B; 2: between them

    std::unique_ptr<QWidget> tab;
    Plot *plot = nullptr;
    std::vector<uint16_t> buffer;
};

void tst_vk7248fp_patternPlot::init()
{
    scansPerPage = 40;
    buffer.assign(32768, 0);
}

void tst_vk7248fp_patternPlot::cleanup()
{
    tab.reset();
    plot = nullptr;
}

void tst_vk7248fp_patternPlot::makePlot(Plot::HelpTexts texts, Plot::ScanPitchRole role)
{
    tab = std::make_unique<QWidget>();
    auto *layout = new QVBoxLayout(tab.get());
    plot = new Plot(tab.get(), layout, "Displays the data acquired from the selected group", texts,
                    role);
    plot->setBuffer(buffer.data(), int(buffer.size()));
}

// Group 1 counts the scans; group 3 carries a pulse on channel 3 (bit 2)
// from scan 100 to 599 and toggles channel 1 (bit 0) every scan.
void tst_vk7248fp_patternPlot::showCapture()
{
    for (int i = 0; i < 1000; ++i) {
        buffer[size_t(2 * i)] = uint16_t(i & 0xFF);
        buffer[size_t(2 * i + 1)] = uint16_t((i & 1) | (i >= 100 && i < 600 ? 0x04 : 0));
    }
    makePlot();
    plot->setScanRate(10000.0);
    plot->newData(2, 1000, 0x05);
    tab->resize(1000, 600);
    tab->show();
    QVERIFY(QTest::qWaitForWindowExposed(tab.get()));
    QCoreApplication::processEvents();
}

QWidget *tst_vk7248fp_patternPlot::overlay() const
{
    // The canvas's only child widget.
    const QList<QWidget *> children = canvas()->findChildren<QWidget *>();
    return children.size() == 1 ? children.front() : nullptr;
}

QPoint tst_vk7248fp_patternPlot::pointAt(int scan, int lane) const
{
    const QwtPlot *p = plot->plot();
    return QPoint(qRound(p->transform(QwtPlot::xBottom, scan)),
                  qRound(p->transform(QwtPlot::yLeft, pm::laneLow(lane) + 0.4)));
}

void tst_vk7248fp_patternPlot::click(int scan, bool shift, int lane)
{
    QTest::mouseClick(canvas(), Qt::LeftButton, shift ? Qt::ShiftModifier : Qt::NoModifier,
                      pointAt(scan, lane));
}

void tst_vk7248fp_patternPlot::clickAll(const Scans &scans, const Scans &shifted)
{
    for (int i = 0; i < scans.size(); ++i)
        click(scans[i], shifted.value(i) != 0);
}

void tst_vk7248fp_patternPlot::press(int combo)
{
    QTest::keyClick(canvas(), Qt::Key(combo & ~Qt::KeyboardModifierMask),
                    Qt::KeyboardModifiers(combo & Qt::KeyboardModifierMask));
}

void tst_vk7248fp_patternPlot::wheel(int scan, int notches)
{
    const QPoint at = pointAt(scan);
    QWheelEvent event(at, canvas()->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches),
                      Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(canvas(), &event);
}

QString tst_vk7248fp_patternPlot::line(int row) const
{
    const vk7248fp_cursorReadout *readout = plot->readout();
    return row < 2 ? readout->cursorLabel(row)->text() : readout->betweenLabel()->text();
}

QString tst_vk7248fp_patternPlot::shownLabel(int slot) const
{
    const QwtPlotMarker *marker = plot->marker(slot);
    return marker ? marker->label().text() : QString();
}

void tst_vk7248fp_patternPlot::construction_data()
{
    QTest::addColumn<Plot::HelpTexts>("texts");
    QTest::addColumn<Plot::ScanPitchRole>("role");

    QTest::newRow("acquisition tab") << Plot::HelpAsIs << Plot::SetScanPitch;
    QTest::newRow("generation tab") << Plot::HelpTranslated << Plot::LeaveScanPitch;
}

void tst_vk7248fp_patternPlot::construction()
{
    QFETCH(Plot::HelpTexts, texts);
    QFETCH(Plot::ScanPitchRole, role);

    scanPitch = -99;
    makePlot(texts, role);

    const QFont font(QStringLiteral("arial"), 8);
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
    QCOMPARE(bar->minimum(), 1);
    QCOMPARE(bar->maximum(), 1);
    QCOMPARE(bar->value(), 1);
    QCOMPARE(plot->currentPage(), 1);
    QCOMPARE(plot->pageCount(), 1);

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

    std::fill(buffer.begin(), buffer.end(), 0x00FF);
    makePlot();
    plot->newData(6, 20, 0x3F);
    plot->groupButton(group)->click();

    QTEST(shownLabel(channel), "label");
    const QwtPlotMarker *marker = plot->marker(channel);
    QCOMPARE(marker->lineStyle(), QwtPlotMarker::HLine);
    QCOMPARE(marker->linePen().style(), Qt::DashDotLine);
    QTEST(marker->yValue(), "line");

    const QwtPlotCurve *curve = plot->curve(channel);
    QCOMPARE(curve->title().text(), QStringLiteral("c1"));
    QCOMPARE(int(curve->dataSize()), 40);
    for (size_t i = 0; i < curve->dataSize(); ++i)
        QCOMPARE(curve->sample(i).y(), high);
    QVERIFY(!plot->curve(8));
}

void tst_vk7248fp_patternPlot::groupPlaceInBuffer_data()
{
    QTest::addColumn<int>("group");
    QTest::addColumn<int>("bits"); // what the shown group's words hold

    // Groups 1, 3 and 5 in the buffer: words 0x01, 0x80, 0x0F in each scan.
    QTest::newRow("group 1, place 0") << 0 << 0x01;
    QTest::newRow("group 3, place 1") << 2 << 0x80;
    QTest::newRow("group 5, place 2") << 4 << 0x0F;
}

void tst_vk7248fp_patternPlot::groupPlaceInBuffer()
{
    QFETCH(int, group);
    QFETCH(int, bits);

    const uint16_t words[3] = {0x01, 0x80, 0x0F};
    for (int i = 0; i < 30; ++i)
        buffer[i] = words[i % 3];
    makePlot();
    plot->newData(3, 10, 0x15);
    plot->groupButton(group)->click();

    for (int c = 0; c < 8; ++c) {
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

    scansPerPage = perPage;
    makePlot();
    plot->newData(1, scans, 0x01);
    QCOMPARE(plot->scrollBar()->maximum(), pageCount);
    QCOMPARE(plot->pageCount(), pageCount);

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

    plot->groupButton(2)->click();
    QCOMPARE(redraws.count(), 2);
    QCOMPARE(shownLabel(0), QStringLiteral("CH17"));
    QVERIFY(plot->groupButton(2)->isChecked());
    QVERIFY(!plot->groupButton(0)->isChecked());
}

void tst_vk7248fp_patternPlot::newDataButtons_data()
{
    QTest::addColumn<int>("checkedBefore");
    QTest::addColumn<int>("firstMask"); // a step before, after the check was set
    QTest::addColumn<int>("mask");
    QTest::addColumn<int>("checkedAfter");
    QTest::addColumn<QString>("drawn"); // label of the first lane, "" for nothing

    QTest::newRow("checked group leaves: first enabled") << 1 << 0x3F << 0x05 << 0 << "CH1";
    QTest::newRow("first enabled counted from group 1") << 0 << 0x3F << 0x30 << 4 << "CH33";
    QTest::newRow("checked group stays") << 2 << 0x3F << 0x04 << 2 << "CH17";
    QTest::newRow("no group: nothing drawn") << 3 << 0x3F << 0x00 << 3 << "";
    QTest::newRow("after an empty step the check moves") << 3 << 0x00 << 0x02 << 1 << "CH9";
}

void tst_vk7248fp_patternPlot::newDataButtons()
{
    QFETCH(int, checkedBefore);
    QFETCH(int, firstMask);
    QFETCH(int, mask);

    makePlot();
    plot->newData(6, 20, 0x3F);
    plot->groupButton(checkedBefore)->click();
    plot->newData(6, 20, firstMask);
    plot->newData(6, 20, mask);

    int checked = -1;
    for (int g = 0; g < Plot::groupCount; ++g) {
        QCOMPARE(plot->groupButton(g)->isEnabled(), bool((mask >> g) & 1));
        if (plot->groupButton(g)->isChecked())
            checked = g;
    }
    QTEST(checked, "checkedAfter");
    QTEST(shownLabel(0), "drawn");
    QCOMPARE(plot->curve(0) != nullptr, mask != 0);
}

void tst_vk7248fp_patternPlot::newDataGoesBackToPageOne()
{
    makePlot();
    plot->newData(1, 250, 0x01);
    QCOMPARE(plot->pageCount(), 7);
    plot->scrollBar()->setValue(5);
    QCOMPARE(plot->currentPage(), 5);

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

    QTest::newRow("largest page") << 1 << 32768 << 8192 << 8192 << 16384;
    QTest::newRow("page size above the arrays") << 1 << 32768 << 100000 << 100000 << 16384;
    QTest::newRow("page size 0") << 1 << 100 << 0 << 0 << 2;
    QTest::newRow("more scans than the buffer") << 6 << 40000 << 8192 << 8192 << 16384;
    QTest::newRow("page grown under a stale count") << 1 << 5000 << 40 << 8192 << 16384;
    QTest::newRow("page shrunk under a stale count") << 1 << 5000 << 8192 << 1 << 2;
    QTest::newRow("negative scans") << 1 << -7 << 40 << 40 << 0;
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
    plot->newData(stride, scans, 0x01);
    plot->scrollBar()->setValue(plot->scrollBar()->maximum());
    scansPerPage = perPageLater;
    plot->selGrpToPlot();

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
    delete plot->plot();
    QVERIFY(!plot->plot());
    plot->selGrpToPlot();
    delete plot;
}

enum class Action { Toggle, Scroll, NewData, ZoomIn, ZoomBack };
Q_DECLARE_METATYPE(Action)

void tst_vk7248fp_patternPlot::onePaintPerAction_data()
{
    QTest::addColumn<Action>("action");
    QTest::addColumn<int>("firstScan"); // shown after the action
    QTest::addColumn<QString>("label"); // of the first lane after the action

    QTest::newRow("group toggle") << Action::Toggle << 0 << "CH17";
    QTest::newRow("page scroll") << Action::Scroll << 40 << "CH1";
    QTest::newRow("new data") << Action::NewData << 0 << "CH1";
    QTest::newRow("zoom in") << Action::ZoomIn << 10 << "CH1";
    QTest::newRow("zoom back to the page") << Action::ZoomBack << 0 << "CH1";
}

// Every action that changes what the plot shows repaints the canvas once
// and draws its items once, refilling the curves' arrays in place.
void tst_vk7248fp_patternPlot::onePaintPerAction()
{
    QFETCH(Action, action);

    showCapture();
    if (action == Action::ZoomBack) {
        wheel(20, 1);
        QCoreApplication::processEvents();
    }
    const double *arrays = curveArrays(plot->curve(0));
    PaintCounter counter(canvas());
    auto *probe = new DrawProbe; // the plot deletes it
    probe->attach(plot->plot());

    switch (action) {
    case Action::Toggle: plot->groupButton(2)->click(); break;
    case Action::Scroll:
        plot->scrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        break;
    case Action::NewData: plot->newData(2, 900, 0x05); break;
    case Action::ZoomIn: wheel(20, 1); break;
    case Action::ZoomBack: press(Qt::Key_0 | Qt::ControlModifier); break;
    }
    QTEST(int(plot->curve(0)->sample(0).x()), "firstScan");
    QTEST(shownLabel(0), "label");
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QCOMPARE(counter.paints, 1);
    QCOMPARE(probe->draws, 1);
    QCOMPARE(curveArrays(plot->curve(0)), arrays);
}

// Cursors move over the canvas's backing store: no replot, whether by key,
// click or drag, while the overlay and the readout follow.
void tst_vk7248fp_patternPlot::cursorMoveRepaintsOnlyTheOverlay()
{
    showCapture();
    click(10);
    QCoreApplication::processEvents();
    QVERIFY(overlay() && overlay()->isVisible());
    auto *probe = new DrawProbe;
    probe->attach(plot->plot());
    PaintCounter overlayPaints(overlay());

    press(Qt::Key_Right);
    QCOMPARE(plot->cursorScan(Plot::CursorA), 11);
    QVERIFY(line(0).startsWith(QStringLiteral("A: scan 11,")));
    QCoreApplication::processEvents();
    QVERIFY(overlayPaints.paints > 0);
    click(30, true);
    QTest::mousePress(canvas(), Qt::LeftButton, Qt::NoModifier, pointAt(11));
    QMouseEvent move(QEvent::MouseMove, pointAt(20), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(canvas(), &move);
    QTest::mouseRelease(canvas(), Qt::LeftButton, Qt::NoModifier, pointAt(20));
    QCoreApplication::processEvents();
    QCOMPARE(plot->cursorScan(Plot::CursorA), 20);
    QCOMPARE(probe->draws, 0);
}

void tst_vk7248fp_patternPlot::readoutAfterClicks_data()
{
    QTest::addColumn<double>("rate");
    QTest::addColumn<Scans>("clicks");  // scans clicked in turn
    QTest::addColumn<Scans>("shifted"); // 1 for a Shift+click
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<QString>("between");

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
    QTest::newRow("top rate") << 833333.333 << Scans{5, 6} << Scans{0, 1}
                              << "A: scan 5, 6.000 us, G1=0x05 G3=0x01"
                              << "B: scan 6, 7.200 us, G1=0x06 G3=0x00"
                              << QString::fromUtf8("B-A: 1 scan, Δt = 1.200 us, 1/Δt = 833.3 kHz");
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
    plot->setScanRate(rate);
    clickAll(clicks, shifted);
    QTEST(line(0), "a");
    QTEST(line(1), "b");
    QTEST(line(2), "between");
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

    QTest::newRow("B is nearer") << Scans{5, 30} << Scans{0, 1} << false << 28 << 20 << 5 << 20;
    QTest::newRow("A is nearer") << Scans{5, 30} << Scans{0, 1} << false << 7 << 15 << 15 << 30;
    QTest::newRow("only A: A follows") << Scans{5} << Scans{0} << false << 35 << 25 << 25 << -1;
    QTest::newRow("none: A comes") << Scans{} << Scans{} << false << 10 << 12 << 12 << -1;
    QTest::newRow("none, with Shift: B comes")
        << Scans{} << Scans{} << true << 10 << 12 << -1 << 12;
    QTest::newRow("held to the page") << Scans{5} << Scans{0} << false << 5 << 900 << 39 << -1;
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
    // Past the end of the page the mouse leaves the canvas.
    const QPoint end = to < 40 ? pointAt(to) : QPoint(canvas()->width() + 50, pointAt(0).y());
    for (const QPoint &at : {QPoint((pointAt(from) + end) / 2), end}) {
        QMouseEvent move(QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton, modifiers);
        QCoreApplication::sendEvent(canvas(), &move);
    }
    QTest::mouseRelease(canvas(), Qt::LeftButton, modifiers, end);
    QTEST(plot->cursorScan(Plot::CursorA), "a");
    QTEST(plot->cursorScan(Plot::CursorB), "b");
}

void tst_vk7248fp_patternPlot::keys_data()
{
    QTest::addColumn<Scans>("clicks");
    QTest::addColumn<Scans>("shifted");
    QTest::addColumn<Keys>("keys");
    QTest::addColumn<int>("a");
    QTest::addColumn<int>("b");
    QTest::addColumn<int>("page");

    QTest::newRow("Right") << Scans{10} << Scans{0} << Keys{Qt::Key_Right} << 11 << -1 << 1;
    QTest::newRow("Left") << Scans{10} << Scans{0} << Keys{Qt::Key_Left} << 9 << -1 << 1;
    QTest::newRow("Left at the first scan stays")
        << Scans{} << Scans{} << Keys{Qt::Key_Home, Qt::Key_Left} << 0 << -1 << 1;
    QTest::newRow("End turns to the last page")
        << Scans{} << Scans{} << Keys{Qt::Key_End} << 999 << -1 << 25;
    QTest::newRow("Right at the last scan stays")
        << Scans{} << Scans{} << Keys{Qt::Key_End, Qt::Key_Right} << 999 << -1 << 25;
    QTest::newRow("Home turns back to page 1")
        << Scans{20} << Scans{0} << Keys{Qt::Key_End, Qt::Key_Home} << 0 << -1 << 1;
    QTest::newRow("Right off the page turns it")
        << Scans{39} << Scans{0} << Keys{Qt::Key_Right} << 40 << -1 << 2;
    QTest::newRow("the cursor placed last moves")
        << Scans{10, 20} << Scans{0, 1} << Keys{Qt::Key_Right} << 10 << 21 << 1;
    QTest::newRow("Right with none placed: A at the first shown scan")
        << Scans{} << Scans{} << Keys{Qt::Key_Right} << 0 << -1 << 1;
    QTest::newRow("B chooses B: it comes to A")
        << Scans{10} << Scans{0} << Keys{Qt::Key_B, Qt::Key_Right} << 10 << 11 << 1;
    QTest::newRow("A chooses A again")
        << Scans{10, 20} << Scans{0, 1} << Keys{Qt::Key_A, Qt::Key_Left} << 9 << 20 << 1;
    QTest::newRow("Esc removes both")
        << Scans{10, 20} << Scans{0, 1} << Keys{Qt::Key_Escape} << -1 << -1 << 1;
    QTest::newRow("after Esc A moves again")
        << Scans{10, 20} << Scans{0, 1} << Keys{Qt::Key_Escape, Qt::Key_End} << 999 << -1 << 25;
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
    QCOMPARE(plot->scrollBar()->value(), plot->currentPage());
}

void tst_vk7248fp_patternPlot::edgeJumpsAcrossPages_data()
{
    QTest::addColumn<int>("lane");   // clicked with the first click
    QTest::addColumn<Scans>("zoom"); // Ctrl+wheel notches before
    QTest::addColumn<Keys>("keys");
    QTest::addColumn<int>("a");
    QTest::addColumn<int>("firstShown");

    const int next = Qt::Key_Right | Qt::ControlModifier;
    const int previous = Qt::Key_Left | Qt::ControlModifier;
    // Channel 3 of group 3 rises between scans 99 and 100 and falls between
    // 599 and 600: its edges are 99 and 599.
    QTest::newRow("next edge: page 3") << 2 << Scans{} << Keys{next} << 99 << 80;
    QTest::newRow("the edge after: page 15") << 2 << Scans{} << Keys{next, next} << 599 << 560;
    QTest::newRow("none after the last: stays")
        << 2 << Scans{} << Keys{next, next, next} << 599 << 560;
    QTest::newRow("back to the first edge")
        << 2 << Scans{} << Keys{next, next, previous} << 99 << 80;
    QTest::newRow("none before the first: stays")
        << 2 << Scans{} << Keys{next, previous} << 99 << 80;
    QTest::newRow("the lane clicked decides: channel 1 toggles")
        << 0 << Scans{} << Keys{next, next} << 7 << 0;
    QTest::newRow("zoomed: the view follows, centred")
        << 2 << Scans{1, 1} << Keys{next} << 99 << 94;
}

void tst_vk7248fp_patternPlot::edgeJumpsAcrossPages()
{
    QFETCH(int, lane);
    QFETCH(Scans, zoom);
    QFETCH(Keys, keys);

    showCapture();
    plot->groupButton(2)->click();
    for (int notches : zoom)
        wheel(20, notches);
    click(plot->shownSpan().start + 5, false, lane);
    QCOMPARE(plot->edgeLane(), lane);
    for (int combo : keys)
        press(combo);
    QTEST(plot->cursorScan(Plot::CursorA), "a");
    QTEST(plot->shownSpan().start, "firstShown");
    QTEST(int(plot->curve(0)->sample(0).x()), "firstShown");
    QVERIFY(line(0).startsWith(QStringLiteral("A: scan %1,").arg(plot->cursorScan(Plot::CursorA))));
}

// A cursor off the shown scans keeps its values and says where it is.
void tst_vk7248fp_patternPlot::cursorOnAnotherPage()
{
    showCapture();
    click(10);
    plot->scrollBar()->setValue(3);
    QCOMPARE(line(0), QStringLiteral("A: scan 10 on page 1, 1.000 ms, G1=0x0A G3=0x00"));
    QVERIFY(overlay()->isHidden());
    click(90, true);
    QCOMPARE(line(2), QString::fromUtf8("B-A: 80 scans, Δt = 8.000 ms, 1/Δt = 125.0 Hz"));
    plot->scrollBar()->setValue(1);
    QCOMPARE(line(0), QStringLiteral("A: scan 10, 1.000 ms, G1=0x0A G3=0x00"));
    QCOMPARE(line(1), QStringLiteral("B: scan 90 on page 3, 9.000 ms, G1=0x5A G3=0x00"));
    QVERIFY(!overlay()->isHidden());
}

void tst_vk7248fp_patternPlot::zoomLimits_data()
{
    QTest::addColumn<Scans>("notches"); // Ctrl+wheel at scan 20, one event each
    QTest::addColumn<int>("zoomScans");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("count");

    QTest::newRow("in: half the page around the mouse") << Scans{1} << 20 << 10 << 20;
    QTest::newRow("in twice") << Scans{1, 1} << 10 << 15 << 10;
    QTest::newRow("down to 8 scans, no further") << Scans{1, 1, 1, 1, 1} << 8 << 16 << 8;
    QTest::newRow("two notches in one event") << Scans{2} << 10 << 15 << 10;
    QTest::newRow("in and out: the page again") << Scans{1, -1} << 0 << 0 << 40;
    QTest::newRow("out of a page: nothing") << Scans{-1} << 0 << 0 << 40;
    QTest::newRow("out from 8 to 16") << Scans{3, -1} << 16 << 12 << 16;
}

void tst_vk7248fp_patternPlot::zoomLimits()
{
    QFETCH(Scans, notches);

    showCapture();
    for (int n : notches)
        wheel(20, n);
    QTEST(plot->zoomScans(), "zoomScans");
    QTEST(plot->shownSpan().start, "start");
    QTEST(plot->shownSpan().count, "count");
    const QwtPlotCurve *curve = plot->curve(0);
    QTEST(int(curve->sample(0).x()), "start");
    QCOMPARE(int(curve->dataSize()), 2 * plot->shownSpan().count);
}

// Zoomed, the scroll bar runs over the scans and steps by views; Ctrl+0
// goes back to the page that holds the middle of the view.
void tst_vk7248fp_patternPlot::zoomedPaging()
{
    showCapture();
    wheel(20, 1);
    QScrollBar *bar = plot->scrollBar();
    QCOMPARE(bar->maximum(), 1000 - 20 + 1);
    QCOMPARE(bar->value(), 11);
    QCOMPARE(bar->singleStep(), 20);
    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    QCOMPARE(plot->shownSpan().start, 30);
    bar->setValue(bar->maximum());
    QCOMPARE(plot->shownSpan().start, 980);
    QCOMPARE(plot->shownSpan().count, 20);
    bar->setValue(101);
    press(Qt::Key_0 | Qt::ControlModifier);
    QCOMPARE(plot->zoomScans(), 0);
    QCOMPARE(plot->currentPage(), 3); // scan 110 is on page 3
    QCOMPARE(bar->value(), 3);
    QCOMPARE(bar->maximum(), 26);
    QCOMPARE(bar->singleStep(), 1);
    QCOMPARE(plot->shownSpan().start, 80);
}

// A new page size (the main window's resize) keeps a zoom that is still
// narrower than a page, from scan 0, and ends one that is not.
void tst_vk7248fp_patternPlot::zoomFollowsPageSize()
{
    showCapture();
    wheel(20, 1);
    plot->scrollBar()->setValue(500);
    scansPerPage = 100;
    plot->refitPages();
    QCOMPARE(plot->zoomScans(), 20);
    QCOMPARE(plot->shownSpan().start, 0);
    QCOMPARE(plot->scrollBar()->value(), 1);
    QCOMPARE(plot->pageCount(), 11);
    scansPerPage = 20;
    plot->refitPages();
    QCOMPARE(plot->zoomScans(), 0);
    QCOMPARE(plot->shownSpan().count, 20);
    QCOMPARE(plot->scrollBar()->maximum(), 51);
}

void tst_vk7248fp_patternPlot::newDataKeepsCursorsThatExist()
{
    showCapture();
    click(10);
    click(30, true);
    QSignalSpy changes(plot, &Plot::cursorsChanged);
    plot->newData(2, 20, 0x05);
    QCOMPARE(plot->cursorScan(Plot::CursorA), 10);
    QCOMPARE(plot->cursorScan(Plot::CursorB), -1);
    QCOMPARE(changes.count(), 1);
    QCOMPARE(line(1), QStringLiteral("B: Shift+click on the plot to place it"));
    plot->newData(2, 0, 0x05);
    QCOMPARE(plot->cursorScan(Plot::CursorA), -1);
    press(Qt::Key_Right); // nothing to place a cursor on
    QCOMPARE(plot->cursorScan(Plot::CursorA), -1);
}

QTEST_MAIN(tst_vk7248fp_patternPlot)
#include "tst_vk7248fp_patternPlot.moc"
