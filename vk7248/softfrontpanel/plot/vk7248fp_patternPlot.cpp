/*
 * Drives one tab's pattern plot: eight lanes of the chosen group's channels over a span of scans,
 * either a page of scansPerPage scans or a free view given by its left edge and width (m_free).
 * Data arrives through setBuffer() and newData(), showScans() or appendScans(). Each opens a
 * change, updates scans, pages and view, and the outermost endChange() draws once through
 * selGrpToPlot(), which rebuilds curves, axis, cursors and measurements only when a Drawn snapshot
 * differs from the last. Mouse, wheel and keys reach the canvas through eventFilter() and move the
 * two cursors, the view or the page. Measuring follows a quiet moment, on another thread for long
 * spans of a kept block.
 */
#include "vk7248fp_patternPlot.h"

#include "vk5927fp_messages.h"
#include "vk7248fp_cursorOverlay.h"
#include "vk7248fp_cursorReadout.h"
#include "vk7248fp_curveData.h"
#include "vk7248fp_findBar.h"
#include "vk7248fp_globals.h"
#include "vk7248fp_groupButton.h"
#include "vk7248fp_laneMarker.h"
#include "vk7248fp_laneScaleDraw.h"
#include "vk7248fp_measureMath.h"
#include "vk7248fp_measureTable.h"
#include "vk7248fp_plotSettings.h"
#include "vk7248fp_scanCondition.h"
#include "vk7248fp_scanScaleDraw.h"

#include <QAction>
#include <QApplication>
#include <QBrush>
#include <QCursor>
#include <QEvent>
#include <QFont>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPen>
#include <QRadioButton>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QtConcurrent>

#include <qwt_plot.h>
#include <qwt_plot_canvas.h>
#include <qwt_plot_curve.h>
#include <qwt_plot_marker.h>
#include <qwt_scale_draw.h>
#include <qwt_scale_map.h>
#include <qwt_scale_widget.h>
#include <qwt_text.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace pm = vk7248fp_plotMath;
namespace mm = vk7248fp_measureMath;
namespace vm = vk7248fp_viewMath;
namespace cm = vk7248fp_channelMeasure;

namespace {

const char *const cursorHelp =
    "Click places cursor A, Shift+click cursor B; dragging moves the\n"
    "nearer cursor, and past either end of the plot scrolls it. A cursor\n"
    "stands on the edge where its scan begins, and one placed within a\n"
    "few pixels of an edge of the channel clicked goes on that edge (not\n"
    "with Alt held). Esc removes both cursors.\n"
    "The keys move the cursor placed last, whose tag is filled (A or B\n"
    "chooses): Left/Right by one scan, Ctrl+Left/Ctrl+Right to the\n"
    "previous/next edge of the channel clicked last (its label is bold),\n"
    "Home/End to the first/last scan.\n"
    "The wheel zooms in and out around the mouse (down to 8 scans, out to\n"
    "the whole capture), Shift+wheel scrolls; +/- zoom, PgUp/PgDn turn a\n"
    "page; Ctrl+0 goes back to whole pages. Ctrl+F finds a value.\n"
    "The table under the readout measures the channel clicked last,\n"
    "between the cursors or over the scans shown. A right click opens the\n"
    "menu: saving, the image, zoom and the axis in seconds.";

const char *const canvasTip =
    "Click: cursor A, Shift+click: cursor B; wheel: zoom, Shift+wheel: scroll (What's This tells "
    "more)";

constexpr int wheelStep = 120; // one notch of a mouse wheel

// The full description of a measured span, for the clipboard; the last scan is computed in 64 bits
// so first + count cannot overflow an int. Example: group 2, lane 3, first 100, count 50 gives
// "CH20 (G3_CH4), scans 100 to 149".
QString scopeText(int group, int lane, int first, int count, bool cursors)
{
    return QStringLiteral("CH%1 (G%2_CH%3), scans %4 to %5 (%6)")
        .arg(8 * group + lane + 1)
        .arg(group + 1)
        .arg(lane + 1)
        .arg(first)
        .arg(int64_t(first) + count - 1)
        .arg(cursors ? QStringLiteral("between the cursors") : QStringLiteral("shown"));
}

} // namespace

// Everything a drawing of the lanes depends on; an equal snapshot means the canvas already shows
// it.
bool vk7248fp_patternPlot::Drawn::operator==(const Drawn &other) const
{
    return group == other.group && place == other.place && stride == other.stride &&
           start == other.start && count == other.count && generation == other.generation &&
           free == other.free && left == other.left && width == other.width &&
           columns == other.columns;
}

// The bottom axis's inputs: the x range, the rate (0 for scan numbers) and the canvas width in
// pixels.
bool vk7248fp_patternPlot::Axis::operator==(const Axis &other) const
{
    return left == other.left && right == other.right && rate == other.rate &&
           pixels == other.pixels;
}

// A measurement's inputs; the same generation, place, lane and span give the same result, so
// nothing is measured again.
bool vk7248fp_patternPlot::Measured::operator==(const Measured &other) const
{
    return generation == other.generation && place == other.place && lane == other.lane &&
           first == other.first && count == other.count;
}

// Builds into the tab's layout, top to bottom: the plot, its scroll bar, the readout with the find
// bar beside its range, the measurement table and the row of group buttons with Fit and Cursors.
// With SetScanPitch the shared scanPitch becomes one and a half text lines.
vk7248fp_patternPlot::vk7248fp_patternPlot(QWidget *tab, QVBoxLayout *layout, const char *plotHelp,
                                           HelpTexts helpTexts, ScanPitchRole scanPitchRole)
    : QObject(tab), m_reduction(std::make_shared<vk7248fp_scanReduction>())
{
    const bool translate = helpTexts == HelpTranslated;

    const QFont plotFont(QStringLiteral("arial"), 8);
    const int lineHeight = QFontMetrics(plotFont).height();
    if (scanPitchRole == SetScanPitch)
        scanPitch = int(lineHeight * 1.5);

    m_plot = new QwtPlot(tab);
    // Two and a half text lines for each of the eight lanes; minimum and maximum alike, so the
    // plot never changes height.
    const int height = int(lineHeight * 2.5 * 8.0);
    m_plot->setMinimumHeight(height);
    m_plot->setMaximumHeight(height);
    m_plot->setCanvasBackground(QBrush(Qt::gray));
    m_plot->setAxisFont(QwtPlot::yLeft, plotFont);
    m_plot->enableAxis(QwtPlot::yLeft, false);
    // The left axis is hidden but fixes y from 0 to 10, the scale the lanes, their markers and
    // their margin labels are placed on.
    m_plot->setAxisScale(QwtPlot::yLeft, 0.0, 10.0, 10.0);
    m_plot->setAxisFont(QwtPlot::xBottom, plotFont);
    // The bottom axis follows the scans shown: their numbers, or times.
    m_scanAxis = new vk7248fp_scanScaleDraw;
    m_plot->setAxisScaleDraw(QwtPlot::xBottom, m_scanAxis);
    m_plot->setAxisAutoScale(QwtPlot::xBottom, true);
    // The channel labels live in the right margin, beside their lanes.
    m_laneLabels = new vk7248fp_laneScaleDraw;
    // Room for "CH48", the widest default label, in the axis's bold font.
    m_laneLabels->reserveFor(plotFont, tr("CH%1").arg(48));
    m_plot->setAxisScaleDraw(QwtPlot::yRight, m_laneLabels);
    m_plot->setAxisFont(QwtPlot::yRight, plotFont);
    m_plot->setAxisScaleDiv(QwtPlot::yRight, vk7248fp_laneScaleDraw::lanes());
    m_plot->enableAxis(QwtPlot::yRight, true);
    // The plot's help is translated only when the caller asks for it; otherwise it is taken as
    // Latin-1 text.
    m_plot->setWhatsThis(translate ? tr(plotHelp) : QString::fromLatin1(plotHelp));
    m_plot->setToolTip(m_plot->whatsThis());
    layout->addWidget(m_plot);

    // The canvas takes the cursors' clicks and keys. Its What's This adds
    // them to the plot's own text; its tooltip stays one line, so resting
    // the mouse hides little of the traces.
    QWidget *canvas = m_plot->canvas();
    m_canvas = canvas;
    canvas->setFocusPolicy(Qt::StrongFocus);
    canvas->setAccessibleName(QStringLiteral("Pattern plot"));
    canvas->setWhatsThis(m_plot->whatsThis() + QLatin1Char('\n') + QLatin1String(cursorHelp));
    canvas->setToolTip(QLatin1String(canvasTip));
    canvas->installEventFilter(this);
    canvas->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(canvas, &QWidget::customContextMenuRequested, this,
            &vk7248fp_patternPlot::showContextMenu);
    m_overlay = new vk7248fp_cursorOverlay(m_plot);
    // The cursors' tags go in a strip above the canvas: a top axis that
    // draws nothing but holds the room (the overlay draws only inside the
    // plot's contents).
    auto *strip = new QwtScaleDraw;
    strip->enableComponent(QwtAbstractScaleDraw::Backbone, false);
    strip->enableComponent(QwtAbstractScaleDraw::Ticks, false);
    strip->enableComponent(QwtAbstractScaleDraw::Labels, false);
    strip->setMinimumExtent(m_overlay->tagStripHeight());
    m_plot->setAxisScaleDraw(QwtPlot::xTop, strip);
    m_plot->enableAxis(QwtPlot::xTop, true);

    m_scrollBar = new QScrollBar(Qt::Horizontal, tab);
    // A range of 1 to 1 until pages or a view are known; setScrollBar() sets the real range.
    m_scrollBar->setMinimum(1);
    m_scrollBar->setMaximum(1);
    m_scrollBar->setSingleStep(1);
    m_scrollBar->setPageStep(1);
    m_scrollBar->setValue(1);
    // Every value change, by the user or by setValue(), reaches shiftToPart(), which ignores those
    // made by setScrollBar().
    connect(m_scrollBar, &QScrollBar::valueChanged, this, &vk7248fp_patternPlot::shiftToPart);
    layout->addWidget(m_scrollBar);

    m_readout = new vk7248fp_cursorReadout(tab);
    m_findBar = new vk7248fp_findBar(m_readout);
    m_readout->addBesideRange(m_findBar, 1);
    connect(m_findBar, &vk7248fp_findBar::findRequested, this,
            [this](bool forward) { find(m_findBar->condition(), forward); });
    layout->addWidget(m_readout);
    m_measureTable = new vk7248fp_measureTable(tab);
    layout->addWidget(m_measureTable);

    // The buttons share the tab as parent, so at most one is checked.
    auto *buttonRow = new QHBoxLayout;
    layout->addLayout(buttonRow);
    for (int g = 0; g < groupCount; ++g) {
        auto *button = new vk7248fp_groupButton(QStringLiteral("Group %1").arg(g + 1), tab);
        // Only group 1 is enabled and checked until newCapture() enables the groups the data
        // holds.
        button->setEnabled(g == 0);
        button->setChecked(g == 0);
        const QString help =
            translate ? tr("Selects the Group %1 to be displayed on the plot")
                      : QStringLiteral("Selects the Group %1 to be displayed on the plot");
        button->setWhatsThis(help.arg(g + 1));
        button->setToolTip(button->whatsThis());
        connect(button, &QRadioButton::toggled, this, &vk7248fp_patternPlot::selGrpToPlot);
        buttonRow->addWidget(button);
        m_groupButtons[g] = button;
    }
    buttonRow->addStretch();
    buildActions();
    // Short texts, so the row still fits a window at its narrowest; the
    // buttons' names and help are their entries'.
    for (QAction *action : {m_fitAction, m_cursorsAction}) {
        auto *button = new QToolButton(tab);
        button->setText(action == m_fitAction ? QStringLiteral("Fit") : QStringLiteral("Cursors"));
        button->setAccessibleName(action->text());
        button->setWhatsThis(action->whatsThis());
        button->setToolTip(action->text() + QStringLiteral(": ") + action->toolTip());
        connect(button, &QToolButton::clicked, action, &QAction::trigger);
        buttonRow->addWidget(button);
        (action == m_fitAction ? m_fitButton : m_cursorsButton) = button;
    }

    // While a drag stays past an end of the canvas, dragOutside() scrolls again every 30 ms.
    m_edgeTimer = new QTimer(this);
    m_edgeTimer->setInterval(30);
    connect(m_edgeTimer, &QTimer::timeout, this, &vk7248fp_patternPlot::dragOutside);
    // Measuring waits until the view and the cursors have been still for a
    // moment, so a burst of changes (a drag, a spinning wheel, a run of
    // toggles) measures once, after the drawing.
    m_measureTimer = new QTimer(this);
    m_measureTimer->setSingleShot(true);
    m_measureTimer->setInterval(measureDelayMs);
    connect(m_measureTimer, &QTimer::timeout, this, &vk7248fp_patternPlot::updateMeasurements);
    // m_measuring is true while a measurement runs on another thread and its result has not come
    // back.
    m_measureWatcher = new QFutureWatcher<cm::Result>(this);
    connect(m_measureWatcher, &QFutureWatcherBase::finished, this, [this] {
        // Only the measurement last asked for comes here: setFuture()
        // leaves the earlier ones unwatched.
        m_result = m_measureWatcher->result();
        m_measuring = false;
        showMeasurement();
    });
    connect(vk7248fp_plotSettings::instance(), &vk7248fp_plotSettings::timeAxisChanged, this,
            [this](bool on) {
                // setChecked() with the value the action already has emits nothing, so the round
                // trip through setTimeAxis() and the settings ends here.
                m_timeAction->setChecked(on);
                if (m_plot && updateAxis())
                    m_plot->replot();
            });

    // Fills the readout and the entries' enabled states before any data arrives.
    updateCursors();
}

// The plot widget deletes the lanes' items, whichever of the two goes first.
vk7248fp_patternPlot::~vk7248fp_patternPlot() = default;

// The plot's own right-click entries; each is added to the canvas and listed in m_ownActions, so
// showContextMenu() can put them after the tab's.
void vk7248fp_patternPlot::buildActions()
{
    const auto entry = [this](const QString &text, const char *name, const QString &help) {
        auto *action = new QAction(text, this);
        action->setObjectName(QLatin1String(name));
        action->setWhatsThis(help);
        action->setToolTip(action->whatsThis());
        action->setStatusTip(action->whatsThis());
        m_plot->canvas()->addAction(action);
        m_ownActions << action;
        return action;
    };
    m_fitAction =
        entry(QStringLiteral("Zoom to Fit"), "zoomToFitAction",
              QStringLiteral("Shows the whole capture at once, with every level each channel took "
                             "however many scans share a pixel"));
    m_cursorsAction = entry(QStringLiteral("Zoom to Cursors"), "zoomToCursorsAction",
                            QStringLiteral("Shows the scans from cursor A to cursor B, with a "
                                           "little to spare on either side"));
    m_pagesAction = entry(QStringLiteral("Back to Pages"), "pagesAction",
                          QStringLiteral("Shows whole pages again, from the page that holds the "
                                         "middle of the view"));
    // While the canvas has the focus, handlesKey() claims Ctrl+0 through ShortcutOverride, and
    // keyPress() resets the zoom itself.
    m_pagesAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_0));
    m_timeAction = entry(QStringLiteral("Time Axis in Seconds"), "timeAxisAction",
                         QStringLiteral("Shows on the axis the time since the first scan, from "
                                        "the scan rate (or the rate given for an external "
                                        "clock), instead of scan numbers; holds for both plots"));
    m_timeAction->setCheckable(true);
    m_timeAction->setChecked(timeAxis());
    m_rateAction = entry(QStringLiteral("Rate of External Clock..."), "externalRateAction",
                         QStringLiteral("Takes the scan rate of the external clock of a capture "
                                        "whose rate is unknown, for the times of the axis, the "
                                        "readout and the measurements"));
    connect(m_fitAction, &QAction::triggered, this, &vk7248fp_patternPlot::zoomToFit);
    connect(m_cursorsAction, &QAction::triggered, this, &vk7248fp_patternPlot::zoomToCursors);
    connect(m_pagesAction, &QAction::triggered, this, &vk7248fp_patternPlot::resetZoom);
    connect(m_timeAction, &QAction::toggled, this, &vk7248fp_patternPlot::setTimeAxis);
    connect(m_rateAction, &QAction::triggered, this, [this] {
        // The dialog runs its own event loop, during which the plot may be deleted; the guard is
        // checked before anything else is used.
        QPointer<vk7248fp_patternPlot> alive(this);
        QWidget *window = m_plot ? m_plot->window() : nullptr;
        bool ok = false;
        const QString typed = QInputDialog::getText(
            window, QStringLiteral("Rate of External Clock"),
            QStringLiteral("Scans per second of the external clock (e.g. 1 MHz or 250k);\n"
                           "empty for none:"),
            QLineEdit::Normal,
            m_typedRate > 0.0 ? QString::number(m_typedRate, 'g', 12) : QString(), &ok);
        if (!ok || !alive)
            return;
        // A negative result means the text could not be read as a rate; anything else goes to
        // setTypedRate(), which keeps only a finite positive rate and takes the rest as none.
        const double rate = mm::typedRate(typed);
        if (rate < 0.0) {
            showWarningMessage(QStringLiteral("\"%1\" is not a scan rate: type it as 1 MHz, 250k "
                                              "or 1000000, for example.")
                                   .arg(typed.trimmed()));
            return;
        }
        setTypedRate(rate);
    });
}

void vk7248fp_patternPlot::addContextAction(QAction *action)
{
    if (!m_plot)
        return;
    m_plot->canvas()->addAction(action);
}

void vk7248fp_patternPlot::showContextMenu(const QPoint &at)
{
    if (!m_plot)
        return;
    QWidget *canvas = m_plot->canvas();
    // The entries' enabled states depend on the cursors and the view at this moment.
    updateEntries();
    // The entries the tab added come first, the plot's own after them.
    QMenu menu(canvas);
    for (QAction *action : canvas->actions()) {
        if (!m_ownActions.contains(action))
            menu.addAction(action);
    }
    if (!menu.isEmpty())
        menu.addSeparator();
    for (QAction *action : qAsConst(m_ownActions)) {
        // A separator sets the time and rate entries apart from the zoom ones before them.
        if (action == m_timeAction)
            menu.addSeparator();
        menu.addAction(action);
    }
    menu.exec(canvas->mapToGlobal(at));
}

// The tab's buffer is shown only while m_showsBuffer is set; otherwise it is kept for the next
// newData(). A null buffer counts as no words. Its view has no keeper, so it is always measured on
// this thread.
void vk7248fp_patternPlot::setBuffer(const uint16_t *buffer, int words)
{
    m_buffer = buffer;
    m_bufferWords = buffer ? std::max(words, 0) : 0;
    if (m_showsBuffer) {
        m_scanView.words = m_buffer;
        m_scanView.wordCount = m_bufferWords;
        m_scanView.keeper.reset();
    }
    // Either way the scans are fitted again, so cursors past the new end are dropped.
    fitScans();
}

// Stride at least 1, and only the low six bits of the mask, one per group.
void vk7248fp_patternPlot::setContent(int stride, int scans, int groupMask)
{
    m_scanView.stride = std::max(stride, 1);
    m_scanView.groupMask = groupMask & 0x3F;
    m_requestedScans = scans;
    fitScans();
}

// Starts drawing and measuring over: a new generation, a fresh reduction, no valid measurement,
// and cursors past the last scan removed.
void vk7248fp_patternPlot::fitScans()
{
    // Never more scans than the words hold at this stride.
    m_scanView.scans = std::max(m_requestedScans, 0);
    m_scans = m_scanView.usableScans();
    ++m_generation;
    // A new object rather than the old one cleared, since a running measurement may still hold the
    // old one.
    m_reduction = std::make_shared<vk7248fp_scanReduction>();
    m_measuredValid = false;
    bool dropped = false;
    for (int &scan : m_cursor) {
        if (scan >= m_scans) {
            scan = -1;
            dropped = true;
        }
    }
    if (dropped) {
        updateCursors();
        emit cursorsChanged();
    }
}

void vk7248fp_patternPlot::setScanRate(double scanRateHz)
{
    // A rate that is not finite and positive becomes 0, an unknown rate. The axis is only redone
    // once it has been built.
    m_scanView.scanRateHz = std::isfinite(scanRateHz) && scanRateHz > 0.0 ? scanRateHz : 0.0;
    if (m_plot && m_axisValid && updateAxis())
        m_plot->replot();
    updateCursors();
    scheduleMeasure();
}

QRadioButton *vk7248fp_patternPlot::groupButton(int group) const
{
    return group >= 0 && group < groupCount ? m_groupButtons[group] : nullptr;
}

QwtPlotCurve *vk7248fp_patternPlot::curve(int slot) const
{
    return m_plot && slot >= 0 && slot < curveSlots ? m_curves[slot] : nullptr;
}

vk7248fp_cursorOverlay *vk7248fp_patternPlot::overlay() const
{
    return m_overlay;
}

QwtPlotMarker *vk7248fp_patternPlot::marker(int slot) const
{
    return m_plot && slot >= 0 && slot < markerSlots ? m_markers[slot] : nullptr;
}

pm::PageSpan vk7248fp_patternPlot::shownSpan() const
{
    // A view counts the scans it touches; a page is the page rule's span, the last page possibly
    // shorter.
    if (m_free)
        return vm::shownScans(m_view, m_scans);
    return pm::pageSpan(m_currentPage, m_pageCount, scansPerPage, m_scans);
}

vk7248fp_patternPlot::View vk7248fp_patternPlot::view() const
{
    if (m_free)
        return m_view;
    // The page rule draws its scans from x = start to start + n - 1.
    const pm::PageSpan span = shownSpan();
    // Example: a page of scans 100 to 199 gives left 100 and width 99; a single scan 5 gives left
    // 4 and width 1; no scans give 0 and 1.
    if (span.count >= 2)
        return {double(span.start), double(span.count - 1)};
    if (span.count == 1)
        return {span.start - 1.0, 1.0};
    return {0.0, 1.0};
}

// The checked, enabled button among the groups in the mask; its place counts the groups in the
// mask before it. Example: groups 1, 3, 4 and 6 in the mask with group 4 checked give place 2. A
// place not below the stride yields place -1 and group -1; none checked yields place 0 and -1.
int vk7248fp_patternPlot::displayedGroup(int *place) const
{
    int k = 0;
    for (int g = 0; g < groupCount; ++g) {
        if (!((m_scanView.groupMask >> g) & 1))
            continue;
        const QRadioButton *button = m_groupButtons[g];
        if (button->isChecked() && button->isEnabled()) {
            *place = k < m_scanView.stride ? k : -1;
            return *place < 0 ? -1 : g;
        }
        ++k;
    }
    *place = 0;
    return -1;
}

int vk7248fp_patternPlot::canvasColumns() const
{
    if (!m_plot)
        return 1;
    const QWidget *canvas = m_plot->canvas();
    // Device pixels: a high-resolution screen gets its finer columns.
    return std::max(int(canvas->contentsRect().width() * canvas->devicePixelRatioF()), 1);
}

vk7248fp_scanReduction &vk7248fp_patternPlot::reducedForDrawing()
{
    // A measurement on another thread may still read this one.
    if (m_reduction.use_count() > 1)
        m_reduction = std::make_shared<vk7248fp_scanReduction>(*m_reduction);
    return *m_reduction;
}

// Makes the eight lane markers and curves once, on the first drawing of a group; m_laneCurves[0]
// tells whether they exist.
void vk7248fp_patternPlot::createItems()
{
    if (m_laneCurves[0])
        return;
    const QPen linePen(QBrush(Qt::black), 0, Qt::DashDotLine, Qt::SquareCap, Qt::BevelJoin);
    const QPen curvePen(QColor(Qt::green), 0);
    for (int c = 0; c < markerSlots; ++c) {
        auto *marker = new vk7248fp_laneMarker;
        marker->setLineStyle(QwtPlotMarker::HLine);
        marker->setLabelAlignment(Qt::AlignRight | Qt::AlignTop);
        marker->setLinePen(linePen);
        // Each marker's dashed line sits at its lane's line on the 0 to 10 scale.
        marker->setValue(0.0, pm::laneLine(c));
        // The label is shown in the margin beside the lane instead.
        marker->setLabelShown(false);
        marker->attach(m_plot);
        m_laneMarkers[c] = marker;

        auto *curve = new QwtPlotCurve(QStringLiteral("c1"));
        m_laneData[c] = new vk7248fp_curveData;
        curve->setData(m_laneData[c]); // the curve owns its data
        curve->setPen(curvePen);
        curve->attach(m_plot);
        m_laneCurves[c] = curve;
    }
}

// Hidden items stay attached, but marker() and curve() then return null for every lane.
void vk7248fp_patternPlot::showItems(bool shown)
{
    for (int c = 0; c < markerSlots; ++c) {
        if (!m_laneCurves[c])
            continue;
        m_laneMarkers[c]->setVisible(shown);
        m_laneCurves[c]->setVisible(shown);
        m_markers[c] = shown ? m_laneMarkers[c] : nullptr;
        m_curves[c] = shown ? m_laneCurves[c] : nullptr;
    }
}

QString vk7248fp_patternPlot::laneLabel(int group, int c) const
{
    // The labels run from channel 1 of group 1 to channel 48 of group 6,
    // unless the channel has a name of its own (a loaded file's).
    const QString &name = m_channelNames[size_t(8 * group + c)];
    // Example: lane 3 of group 2 without a name gives "CH20".
    return name.isEmpty() ? tr("CH%1").arg(8 * group + c + 1) : name;
}

// New names force the marker labels to be redone. When a group is drawn they change now, with a
// replot; otherwise rebuild() sets them at the next drawing.
void vk7248fp_patternPlot::setChannelNames(const std::array<QString, 48> &names)
{
    if (names == m_channelNames)
        return;
    m_channelNames = names;
    m_labelledGroup = -1;
    if (m_plot && m_drawnValid && m_drawn.group >= 0 && m_laneMarkers[0]) {
        updateLaneLabels(m_drawn.group);
        for (int c = 0; c < markerSlots; ++c)
            m_laneMarkers[c]->setLabel(QwtText(laneLabel(m_drawn.group, c)));
        m_labelledGroup = m_drawn.group;
        m_plot->replot();
    }
}

// Group -1 clears all eight labels; the axis is repainted only when setLabels() reports a change,
// and the followed lane is bold only with a group shown.
void vk7248fp_patternPlot::updateLaneLabels(int group)
{
    QStringList labels;
    for (int c = 0; c < markerSlots; ++c)
        labels << (group >= 0 ? laneLabel(group, c) : QString());
    if (m_laneLabels->setLabels(labels, group >= 0 ? m_edgeLane : -1) && m_plot)
        m_plot->axisWidget(QwtPlot::yRight)->update();
}

// Fills the eight lane curves for `drawn`, or hides them when no group is shown. Labels are set
// again only when the group differs from the one labelled last.
void vk7248fp_patternPlot::rebuild(const Drawn &drawn)
{
    updateLaneLabels(drawn.group);
    if (drawn.group < 0) {
        showItems(false);
        return;
    }
    createItems();
    if (m_labelledGroup != drawn.group) {
        for (int c = 0; c < markerSlots; ++c)
            m_laneMarkers[c]->setLabel(QwtText(laneLabel(drawn.group, c)));
        m_labelledGroup = drawn.group;
    }
    if (!drawn.free) {
        // A page is drawn scan by scan, as the page rule has it.
        for (int c = 0; c < markerSlots; ++c)
            m_laneData[c]->fill(m_scanView.words,
                                int(std::min<int64_t>(m_scanView.wordCount, INT_MAX)), drawn.stride,
                                drawn.place, c, drawn.start, drawn.count, pm::laneLow(c));
    } else {
        // A view is drawn from runs of scans, about one a pixel column,
        // folded once for all eight channels.
        vk7248fp_scanReduction &reduction = reducedForDrawing();
        reduction.prepare(m_scanView, drawn.place);
        reduction.foldColumns(m_scanView, drawn.place, drawn.start, drawn.count, drawn.columns,
                              &m_folds);
        for (int c = 0; c < markerSlots; ++c)
            m_laneData[c]->fillFolded(m_folds, drawn.start, drawn.count, c, pm::laneLow(c));
    }
    showItems(true);
}

// Divides the bottom axis only when its range, rate or width changed, and returns whether it did,
// so the caller knows a full replot is needed. Example of the label count: a width of 900 gives
// 10, 100 gives 2, 1500 gives 12.
bool vk7248fp_patternPlot::updateAxis()
{
    if (!m_plot)
        return false;
    const View v = view();
    const int width = m_plot->canvas()->contentsRect().width();
    const Axis axis{v.left, v.right(), timeAxis() ? timeRate() : 0.0, width};
    if (m_axisValid && axis == m_axis)
        return false;
    m_axis = axis;
    m_axisValid = true;
    const QFontMetrics metrics(m_plot->axisWidget(QwtPlot::xBottom)->font());
    // About a label every 90 pixels.
    m_plot->setAxisScaleDiv(QwtPlot::xBottom,
                            m_scanAxis->divide(axis.left, axis.right, std::clamp(width / 90, 2, 12),
                                               axis.rate, metrics, width));
    return true;
}

// The one place that draws. It snapshots group, span, view and canvas columns into Drawn, then
// rebuilds, replots, updates the cursors and schedules a measurement only when the snapshot
// changed; redrawn is emitted on every call not deferred by a change in progress.
void vk7248fp_patternPlot::selGrpToPlot()
{
    if (!m_plot || m_changeDepth > 0)
        return; // a change in progress updates once at its end
    int place = 0;
    const int group = displayedGroup(&place);
    const pm::PageSpan span = shownSpan();
    const View v = view();
    const Drawn drawn{
        group,  place,   m_scanView.stride,           span.start, span.count, m_generation, m_free,
        v.left, v.width, m_free ? canvasColumns() : 0};
    // A radio-button toggle comes here twice with the same inputs; the
    // second time nothing is left to do.
    if (!m_drawnValid || !(drawn == m_drawn)) {
        // viewChanged is about the span only: another group over the same scans does not send it.
        const bool viewMoved =
            !m_drawnValid || drawn.start != m_drawn.start || drawn.count != m_drawn.count ||
            drawn.generation != m_drawn.generation || drawn.free != m_drawn.free ||
            drawn.left != m_drawn.left || drawn.width != m_drawn.width;
        rebuild(drawn);
        m_drawn = drawn;
        m_drawnValid = true;
        // Another group over the same scans leaves the axis as it is, and
        // only the canvas is redrawn. Either way the repaint is asked for:
        // Qt merges it with whatever else the same action changed.
        const bool axisChanged = updateAxis();
        auto *canvas = qobject_cast<QwtPlotCanvas *>(m_plot->canvas());
        if (!axisChanged && canvas)
            canvas->replot();
        else
            m_plot->replot();
        updateCursors();
        if (viewMoved)
            emit viewChanged();
        scheduleMeasure();
    }
    emit redrawn();
}

// Changes nest; only the outermost end draws.
void vk7248fp_patternPlot::endChange()
{
    if (--m_changeDepth == 0)
        selGrpToPlot();
}

void vk7248fp_patternPlot::setScrollBar()
{
    // The values set here are what the plot already uses: the scroll bar's
    // own signal must not run the page logic over them again.
    m_settingScrollBar = true;
    if (m_free) {
        // In a view the scroll bar runs over the first scan shown (+ 1)
        // and steps by whole views.
        const int step = std::max(int(std::lround(m_view.width)), 1);
        m_scrollBar->setMaximum(vm::scrollMaximum(m_view, m_scans));
        m_scrollBar->setSingleStep(step);
        m_scrollBar->setPageStep(step);
        m_scrollBar->setValue(vm::scrollValue(m_view, m_scans));
    } else {
        m_scrollBar->setSingleStep(1);
        m_scrollBar->setPageStep(1);
        // Set before the maximum and again after it: the first keeps a shrinking maximum from
        // clamping a stale value, the second lands on a page beyond the old maximum. Example: old
        // maximum 3, new page count 10, page 7: setValue(7) gives 3, then 7 after the maximum.
        m_scrollBar->setValue(m_currentPage);
        m_scrollBar->setMaximum(m_pageCount);
        m_scrollBar->setValue(m_currentPage);
    }
    m_settingScrollBar = false;
}

void vk7248fp_patternPlot::shiftToPart()
{
    if (m_settingScrollBar)
        return;
    if (m_free) {
        // The scroll value moves the view's left edge; a view as wide as the fit stays a fit, and
        // the page follows the first scan shown.
        m_view = vm::viewAtScroll(m_view, m_scrollBar->value(), m_scans);
        m_fit = m_view.width >= vm::fitView(m_scans).width;
        m_currentPage = pm::pageOfScan(shownSpan().start, m_pageCount, scansPerPage, m_scans);
    } else {
        m_currentPage = std::clamp(m_scrollBar->value(), 1, m_pageCount);
    }
    selGrpToPlot();
}

// Enables only the groups in the mask. When the checked button lost its group, the first enabled
// one is checked instead, and its toggles draw through selGrpToPlot() (deferred inside a change).
// With no group in the mask nothing is shown. Pages then start over at page 1.
void vk7248fp_patternPlot::newCapture()
{
    bool checkedDisabled = false;
    for (int g = 0; g < groupCount; ++g) {
        const bool inBuffer = (m_scanView.groupMask >> g) & 1;
        // Also a button left checked by an earlier step that disabled it.
        if (!inBuffer && m_groupButtons[g]->isChecked())
            checkedDisabled = true;
        m_groupButtons[g]->setEnabled(inBuffer);
    }
    if (checkedDisabled) {
        for (QRadioButton *button : m_groupButtons) {
            if (button->isEnabled()) {
                button->setChecked(true);
                break;
            }
        }
    }
    refitPages();
    updateEntries();
}

void vk7248fp_patternPlot::newData(int stride, int scans, int groupMask)
{
    // All steps run inside one change, so the plot is drawn once at the end.
    beginChange();
    if (!m_showsBuffer) {
        // New data in the tab's buffer: the block handed over before is done.
        m_showsBuffer = true;
        m_scanView.words = m_buffer;
        m_scanView.wordCount = m_bufferWords;
        m_scanView.keeper.reset();
    }
    setContent(stride, scans, groupMask);
    newCapture();
    endChange();
}

// Shows a block other than the tab's buffer, with its own keeper; stride, groups and rate are held
// as setContent() and setScanRate() hold them. The buffer stays set for a later newData().
void vk7248fp_patternPlot::showScans(const vk7248fp_scanView &scans)
{
    beginChange();
    m_showsBuffer = false;
    m_scanView = scans;
    m_scanView.stride = std::max(scans.stride, 1);
    m_scanView.groupMask = scans.groupMask & 0x3F;
    m_scanView.scanRateHz =
        std::isfinite(scans.scanRateHz) && scans.scanRateHz > 0.0 ? scans.scanRateHz : 0.0;
    m_requestedScans = scans.scans;
    fitScans();
    newCapture();
    endChange();
}

// Grows the shown block in place when stride and groups are the same and there are at least as
// many scans; anything else is a new capture. The page stays where it was, held to the new count,
// and a view keeps its place unless it fitted or reached the end.
void vk7248fp_patternPlot::appendScans(const vk7248fp_scanView &scans)
{
    if (m_showsBuffer || scans.stride != m_scanView.stride ||
        (scans.groupMask & 0x3F) != m_scanView.groupMask || scans.scans < m_scans) {
        showScans(scans); // not the same block grown: a new capture
        return;
    }
    beginChange();
    const int before = m_scans;
    // Whether the view's right edge reached the last scan before growing, with a little slack for
    // rounding.
    const bool showedEnd = m_free && m_view.right() >= before - 1.0 - 1e-9;
    m_scanView.words = scans.words;
    m_scanView.wordCount = scans.wordCount;
    m_scanView.keeper = scans.keeper;
    m_requestedScans = scans.scans;
    m_scanView.scans = scans.scans;
    m_scans = m_scanView.usableScans();
    ++m_generation; // the reduction keeps what it has and grows when drawn
    m_measuredValid = false;
    m_pageCount = pm::pageCount(m_scans, scansPerPage);
    m_currentPage = std::clamp(m_currentPage, 1, m_pageCount);
    if (m_free) {
        if (m_fit)
            m_view = vm::fitView(m_scans);
        else if (showedEnd)
            m_view = vm::clampView({m_scans - 1.0 - m_view.width, m_view.width}, m_scans);
        else
            m_view = vm::clampView(m_view, m_scans);
    }
    setScrollBar();
    endChange();
}

void vk7248fp_patternPlot::refitPages()
{
    beginChange();
    m_pageCount = pm::pageCount(m_scans, scansPerPage);
    m_currentPage = 1;
    // A view stays as it is, held to the scans there are.
    if (m_free)
        m_view = m_fit ? vm::fitView(m_scans) : vm::clampView(m_view, m_scans);
    setScrollBar();
    endChange();
}

// Every zoom and scroll of a view ends here: the view is held to the scans, m_fit says whether it
// covers the whole capture, and the page follows its first scan.
void vk7248fp_patternPlot::setView(View v)
{
    beginChange();
    m_free = true;
    m_view = vm::clampView(v, m_scans);
    m_fit = m_view.width >= vm::fitView(m_scans).width;
    m_currentPage = pm::pageOfScan(shownSpan().start, m_pageCount, scansPerPage, m_scans);
    setScrollBar();
    endChange();
}

void vk7248fp_patternPlot::showScan(int scan)
{
    // Shown in part is shown: a click on the first scan moves nothing.
    const pm::PageSpan span = shownSpan();
    if (scan >= span.start && scan < span.start + span.count)
        return;
    if (m_free) {
        setView(vm::viewShowing(m_view, scan, m_scans));
        return;
    }
    beginChange();
    // On pages, the page holding the scan is turned to.
    m_currentPage = pm::pageOfScan(scan, m_pageCount, scansPerPage, m_scans);
    setScrollBar();
    endChange();
}

void vk7248fp_patternPlot::zoom(int steps, double anchor)
{
    // Factor 2 to the power -steps: a wheel turned forward gives positive steps and a factor below
    // 1. Example: 2 steps give 0.25, -1 gives 2.
    if (steps != 0)
        zoomBy(std::pow(2.0, -steps), anchor);
}

void vk7248fp_patternPlot::zoomBy(double factor, double anchor)
{
    // No scans, or a factor that is zero, negative or NaN, changes nothing.
    if (m_scans == 0 || !(factor > 0.0))
        return;
    // From what is on the canvas, so the anchor stays on its pixel.
    const View v = vm::zoomView(view(), factor, anchor, m_scans);
    // An unchanged view returns early: no redraw, no signals.
    if (m_free && v.left == m_view.left && v.width == m_view.width)
        return;
    setView(v);
}

void vk7248fp_patternPlot::zoomToFit()
{
    setView(vm::fitView(m_scans));
}

void vk7248fp_patternPlot::zoomToCursors()
{
    // Needs both cursors placed.
    if (m_cursor[0] < 0 || m_cursor[1] < 0)
        return;
    setView(vm::viewAround(m_cursor[0], m_cursor[1], m_scans));
}

void vk7248fp_patternPlot::resetZoom()
{
    if (!m_free)
        return;
    // The page holding the middle scan of what was shown.
    const pm::PageSpan span = shownSpan();
    beginChange();
    m_free = false;
    m_fit = false;
    m_currentPage = pm::pageOfScan(span.start + span.count / 2, m_pageCount, scansPerPage, m_scans);
    setScrollBar();
    endChange();
}

void vk7248fp_patternPlot::scrollBy(double dx)
{
    if (m_scans == 0 || dx == 0.0)
        return;
    // dx is in scans; a page moves as a view from its x range.
    setView(vm::scrollView(view(), dx, m_scans));
}

void vk7248fp_patternPlot::turnPage(int pages)
{
    // On pages the scroll bar's value is set (the bar holds it to its range), and its signal turns
    // the page through shiftToPart(). In a view a page is the view's width.
    if (!m_free)
        m_scrollBar->setValue(m_currentPage + pages);
    else
        scrollBy(pages * m_view.width);
}

double vk7248fp_patternPlot::xAtPixel(int x) const
{
    return m_plot ? m_plot->invTransform(QwtPlot::xBottom, x) : 0.0;
}

int vk7248fp_patternPlot::scanAtPixel(int x) const
{
    const pm::PageSpan span = shownSpan();
    if (!m_plot || span.count <= 0)
        return -1;
    const int scan = vm::scanAt(xAtPixel(x), m_scans);
    // A pixel past the scans shown gives the first or last of them.
    return std::clamp(scan, span.start, span.start + span.count - 1);
}

int vk7248fp_patternPlot::pixelOfScan(int scan) const
{
    const pm::PageSpan span = shownSpan();
    // -1 for a scan not shown or a position that is not finite; otherwise a pixel held inside the
    // canvas.
    if (!m_plot || scan < span.start || scan >= span.start + span.count)
        return -1;
    // A first scan shown only in part has its edge just left of the canvas.
    const double px = m_plot->transform(QwtPlot::xBottom, vm::lineX(scan));
    const QRect area = m_plot->canvas()->contentsRect();
    if (!std::isfinite(px))
        return -1;
    return int(std::lround(std::clamp(px, double(area.left()), double(std::max(area.right(), 0)))));
}

// A negative scan, or no scans at all, removes the cursor. Otherwise the cursor becomes the active
// one, is held to the last scan, and the view moves to show it. The readout is updated even for
// the same scan, since the active cursor may have changed; signals and a measurement follow only a
// move.
void vk7248fp_patternPlot::setCursorScan(Cursor cursor, int scan)
{
    int &at = m_cursor[cursor];
    if (scan < 0 || m_scans == 0) {
        if (at < 0)
            return;
        at = -1;
        updateCursors();
        emit cursorsChanged();
        scheduleMeasure();
        return;
    }
    scan = std::min(scan, m_scans - 1);
    m_active = cursor;
    const bool moved = at != scan;
    at = scan;
    showScan(scan);
    updateCursors();
    if (moved) {
        emit cursorsChanged();
        scheduleMeasure();
    }
}

void vk7248fp_patternPlot::clearCursors()
{
    if (m_cursor[0] < 0 && m_cursor[1] < 0)
        return;
    m_cursor = {{-1, -1}};
    // With both cursors gone, A is the one the keys place next.
    m_active = CursorA;
    updateCursors();
    emit cursorsChanged();
    scheduleMeasure();
}

// The followed lane is drawn bold in the margin, and is the one measured and searched for edges.
void vk7248fp_patternPlot::setEdgeLane(int lane)
{
    lane = std::clamp(lane, 0, markerSlots - 1);
    if (lane == m_edgeLane)
        return;
    m_edgeLane = lane;
    int place = 0;
    updateLaneLabels(displayedGroup(&place));
    scheduleMeasure();
}

void vk7248fp_patternPlot::updateCursors()
{
    const pm::PageSpan span = shownSpan();
    const double rate = timeRate();
    std::array<int, 2> pixels{{-1, -1}};
    QString lines[2];
    for (int c = 0; c < 2; ++c) {
        const int scan = m_cursor[c];
        // side tells the readout where a placed cursor lies: -1 left of the shown scans, 1 right
        // of them, 0 in view or unplaced. Only a cursor in view gets a line in the overlay.
        const int side = scan < 0                          ? 0
                         : scan < span.start               ? -1
                         : scan >= span.start + span.count ? 1
                                                           : 0;
        if (scan >= 0 && side == 0)
            pixels[size_t(c)] = pixelOfScan(scan);
        const QString values = scan >= 0
                                   ? mm::groupValues(m_scanView.words, m_scanView.wordCount,
                                                     m_scanView.stride, m_scanView.groupMask, scan)
                                   : QString();
        lines[c] = mm::cursorLine(c == 0 ? 'A' : 'B', scan, side, rate, values);
    }
    if (m_overlay)
        m_overlay->setCursors(pixels[0], pixels[1], m_active);
    m_readout->setLines(lines[0], lines[1], mm::deltaLine(m_cursor[0], m_cursor[1], rate));
    m_readout->setActiveCursor(m_active);
    m_readout->setRange(mm::rangeLine(span.start, span.count, m_scans, rate));
    updateEntries();
}

void vk7248fp_patternPlot::updateEntries()
{
    const bool both = m_cursor[0] >= 0 && m_cursor[1] >= 0;
    // Nothing happens until the Fit and Cursors buttons exist. The rate entry is offered only when
    // the capture has no rate of its own.
    if (m_cursorsButton) {
        m_cursorsAction->setEnabled(both);
        m_cursorsButton->setEnabled(both);
        m_fitAction->setEnabled(m_scans > 0);
        m_fitButton->setEnabled(m_scans > 0);
        m_pagesAction->setEnabled(m_free);
        m_rateAction->setEnabled(m_scanView.scanRateHz <= 0.0);
    }
}

bool vk7248fp_patternPlot::timeAxis() const
{
    // Shared by both plots through the settings object.
    return vk7248fp_plotSettings::instance()->timeAxis();
}

void vk7248fp_patternPlot::setTimeAxis(bool on)
{
    vk7248fp_plotSettings::instance()->setTimeAxis(on);
}

void vk7248fp_patternPlot::setTypedRate(double scanRateHz)
{
    m_typedRate = std::isfinite(scanRateHz) && scanRateHz > 0.0 ? scanRateHz : 0.0;
    if (m_plot && m_axisValid && updateAxis())
        m_plot->replot();
    updateCursors();
    scheduleMeasure();
}

double vk7248fp_patternPlot::timeRate() const
{
    // The capture's own rate wins; the typed one fills in only when it is unknown, and 0 means no
    // times.
    return m_scanView.scanRateHz > 0.0 ? m_scanView.scanRateHz : m_typedRate;
}

// Parses the condition, checks that its groups are in these scans, then searches from cursor A, or
// with A unplaced from just outside the span shown. A forward search from start - 1 can thus match
// the first shown scan itself, a backward one from start + count the last. A match moves cursor A,
// and the view follows.
bool vk7248fp_patternPlot::find(const QString &text, bool forward)
{
    vk7248fp_scanCondition condition;
    QString error;
    if (!condition.parse(text, &error)) {
        m_findBar->setMessage(error, true);
        return false;
    }
    const QString missing = condition.missingGroups(m_scanView);
    if (!missing.isEmpty()) {
        // A space in the list means more than one group, and the verb agrees.
        m_findBar->setMessage((missing.contains(QLatin1Char(' '))
                                   ? QStringLiteral("%1 are not in these scans.")
                                   : QStringLiteral("%1 is not in these scans."))
                                  .arg(missing),
                              true);
        return false;
    }
    const int a = m_cursor[CursorA];
    const pm::PageSpan span = shownSpan();
    const int from = a >= 0 ? a : forward ? span.start - 1 : span.start + span.count;
    const int scan =
        forward ? condition.next(m_scanView, from) : condition.previous(m_scanView, from);
    // Short: the bar has little room in a narrow window, and the
    // condition stands in the box beside it.
    if (scan < 0) {
        m_findBar->setMessage(a < 0     ? QStringLiteral("No match")
                              : forward ? QStringLiteral("No match after scan %1").arg(a)
                                        : QStringLiteral("No match before scan %1").arg(a),
                              true);
        return false;
    }
    setCursorScan(CursorA, scan);
    m_findBar->setMessage(QStringLiteral("Found: scan %1").arg(scan), false);
    return true;
}

// Restarts the single-shot timer, so each new change pushes measuring back by measureDelayMs.
void vk7248fp_patternPlot::scheduleMeasure()
{
    if (m_measureTimer)
        m_measureTimer->start();
}

// For callers that need the result now: measures at once and, if the work went to another thread,
// waits for it.
cm::Result vk7248fp_patternPlot::measurement()
{
    updateMeasurements();
    if (m_measuring) {
        m_measureWatcher->waitForFinished();
        m_result = m_measureWatcher->result();
        m_measuring = false;
        showMeasurement();
    }
    return m_result;
}

// Measures the followed lane of the displayed group, unless the inputs equal those measured last;
// no group or no scans clears the table. Example: cursors at 300 and 120 give first 120 and count
// 181.
void vk7248fp_patternPlot::updateMeasurements()
{
    m_measureTimer->stop();
    int place = 0;
    const int group = displayedGroup(&place);
    if (group < 0 || m_scans == 0) {
        m_measuredValid = false;
        m_measuring = false;
        m_result = cm::Result();
        m_measureTable->setMeasurement(QString(), QString(), {});
        return;
    }
    // Between the cursors when both are placed, else over the scans shown.
    const bool cursors = m_cursor[0] >= 0 && m_cursor[1] >= 0;
    const pm::PageSpan span = shownSpan();
    const int first = cursors ? std::min(m_cursor[0], m_cursor[1]) : span.start;
    const int count = cursors ? std::abs(m_cursor[0] - m_cursor[1]) + 1 : span.count;
    const Measured measured{m_generation, place, m_edgeLane, first, count};
    if (!m_measuredValid || !(measured == m_measured)) {
        m_measured = measured;
        m_measuredValid = true;
        // Only spans of at least measureAwayScans in a block with a keeper go to another thread;
        // shorter ones, and the tab's buffer, are measured here at once.
        if (m_scanView.keeper && count >= measureAwayScans) {
            // The block cannot change while the copy of its view (and its
            // keeper) lives, so another thread may read it.
            const vk7248fp_scanView view = m_scanView;
            const std::shared_ptr<const vk7248fp_scanReduction> reduction = m_reduction;
            const int lane = m_edgeLane;
            m_measuring = true;
            m_measureWatcher->setFuture(
                QtConcurrent::run([view, reduction, place, lane, first, count] {
                    return cm::measure(view, place, lane, first, count, reduction.get());
                }));
        } else {
            m_measuring = false;
            m_result = cm::measure(m_scanView, place, m_edgeLane, first, count, m_reduction.get());
        }
    }
    showMeasurement();
}

void vk7248fp_patternPlot::showMeasurement()
{
    int place = 0;
    const int group = displayedGroup(&place);
    // Nothing is written until a measurement has been asked for with a group shown.
    if (!m_measuredValid || group < 0)
        return;
    const bool cursors = m_cursor[0] >= 0 && m_cursor[1] >= 0;
    const Measured &m = m_measured;
    const QString title = QStringLiteral("CH%1, %2")
                              .arg(8 * group + m.lane + 1)
                              .arg(cursors ? QStringLiteral("cursors") : QStringLiteral("view"));
    // While a long span is measured the table says so and keeps nothing
    // of the span before.
    if (m_measuring)
        m_measureTable->setMeasurement(title + QStringLiteral(" ..."), QString(), {});
    else
        m_measureTable->setMeasurement(title, scopeText(group, m.lane, m.first, m.count, cursors),
                                       cm::rows(m_result, timeRate()));
}

bool vk7248fp_patternPlot::eventFilter(QObject *watched, QEvent *event)
{
    // The canvas also sends events while the plot widget is being torn
    // down: only the pointer is compared, and only input and resizes go on.
    if (watched != m_canvas)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::ShortcutOverride:
    case QEvent::Resize: break;
    default: return false;
    }
    if (!m_plot)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        // Only the left button places cursors; other presses, the right click for the menu among
        // them, go on.
        if (mouse->button() != Qt::LeftButton)
            return false;
        mousePress(mouse);
        return true;
    }
    case QEvent::MouseMove: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        // A release that never came (a box popped up meanwhile) ends the drag.
        if (!(mouse->buttons() & Qt::LeftButton)) {
            m_pressed = m_dragging = false;
            m_edgeTimer->stop();
        }
        if (!m_pressed)
            return false;
        mouseMove(mouse);
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::LeftButton || !m_pressed)
            return false;
        mouseRelease(mouse);
        return true;
    }
    case QEvent::Wheel: return wheel(static_cast<QWheelEvent *>(event));
    case QEvent::KeyPress: return keyPress(static_cast<QKeyEvent *>(event));
    case QEvent::ShortcutOverride:
        // The cursor keys belong to the plot while it has the focus.
        if (handlesKey(static_cast<QKeyEvent *>(event))) {
            event->accept();
            return true;
        }
        return false;
    case QEvent::Resize: {
        auto *resize = static_cast<QResizeEvent *>(event);
        canvasResized(resize->oldSize().width(), resize->size().width());
        // The resize still reaches the canvas.
        return false;
    }
    default: return false;
    }
}

void vk7248fp_patternPlot::canvasResized(int oldWidth, int newWidth)
{
    if (m_free) {
        // The same first scan at the same scans per pixel (or still the
        // whole capture), and the cursors that were in view stay in it.
        std::array<int, 2> shown{{-1, -1}};
        for (int c = 0; c < 2; ++c) {
            if (pixelOfScan(m_cursor[c]) >= 0)
                shown[size_t(c)] = m_cursor[c];
        }
        View v =
            m_fit ? vm::fitView(m_scans) : vm::resizedView(m_view, oldWidth, newWidth, m_scans);
        // Cursors that were in view before the resize go in, so the new view keeps them shown.
        if (!m_fit)
            v = vm::viewKeeping(v, shown[size_t(1 - m_active)], shown[size_t(m_active)], m_scans);
        beginChange();
        m_view = v;
        setScrollBar();
        endChange();
    }
    // The scans lie elsewhere on a canvas of another size, and the axis
    // has room for another number of labels.
    if (m_drawnValid && updateAxis())
        m_plot->replot();
    updateCursors();
}

// A press only records where it was and follows the lane under it; the cursor moves on release, or
// once a drag starts.
void vk7248fp_patternPlot::mousePress(QMouseEvent *event)
{
    m_pressed = true;
    m_dragging = false;
    m_pressPos = event->pos();
    m_pressShift = event->modifiers() & Qt::ShiftModifier;
    // Clicking any lane makes it the followed one, for the measurement and Ctrl+Left/Right.
    setEdgeLane(pm::laneAt(m_plot->invTransform(QwtPlot::yLeft, event->pos().y())));
}

// Edges of the followed lane within snapPixels and half a pixel of x, converted to scans by the
// axis map, with the one nearest x chosen. Edge e lies between scans e and e + 1, so the cursor
// goes to e + 1. Without a group, or a scan, nothing snaps.
int vk7248fp_patternPlot::snapped(int x, int scan) const
{
    int place = 0;
    if (scan < 0 || displayedGroup(&place) < 0)
        return scan;
    // Edges whose pixel is within snapPixels of the mouse's, rounding as
    // the curve's edges are drawn.
    const QwtScaleMap map = m_plot->canvasMap(QwtPlot::xBottom);
    const double reach = snapPixels + 0.5;
    const int edge = mm::nearestEdge(m_scanView.words, m_scanView.wordCount, m_scanView.stride,
                                     place, m_edgeLane, m_scans, map.invTransform(x - reach),
                                     map.invTransform(x + reach), map.invTransform(x));
    // The scan that begins at the edge, as long as it is shown.
    const pm::PageSpan span = shownSpan();
    if (edge < 0 || edge + 1 < span.start || edge + 1 >= span.start + span.count)
        return scan;
    return edge + 1;
}

int vk7248fp_patternPlot::cursorAt(const QPoint &pos, Qt::KeyboardModifiers modifiers) const
{
    const int scan = scanAtPixel(pos.x());
    // Alt places the cursor on the scan under the mouse, without snapping.
    return modifiers & Qt::AltModifier ? scan : snapped(pos.x(), scan);
}

void vk7248fp_patternPlot::mouseMove(QMouseEvent *event)
{
    if (!m_dragging) {
        // A move shorter than the system's drag distance still counts as a click.
        if ((event->pos() - m_pressPos).manhattanLength() < QApplication::startDragDistance())
            return;
        m_dragging = true;
        // The cursor nearer to where the drag began follows the mouse; with
        // none in view, the one a click would have placed.
        m_dragged = m_pressShift ? CursorB : CursorA;
        int nearest = -1;
        for (int c = 0; c < 2 && m_overlay; ++c) {
            const int x = m_overlay->lineX(c);
            if (x < 0)
                continue;
            const int distance = std::abs(x - m_pressPos.x());
            if (nearest < 0 || distance < nearest) {
                nearest = distance;
                m_dragged = Cursor(c);
            }
        }
    }
    m_dragPos = event->pos();
    m_dragModifiers = event->modifiers();
    const QRect area = m_plot->canvas()->contentsRect();
    if (m_dragPos.x() < area.left() || m_dragPos.x() > area.right()) {
        // Past an end the view scrolls, and goes on while the mouse stays.
        dragOutside();
        m_edgeTimer->start();
        return;
    }
    m_edgeTimer->stop();
    const int scan = cursorAt(m_dragPos, m_dragModifiers);
    if (scan >= 0)
        setCursorScan(m_dragged, scan);
}

// Scrolls in step with the timer while the mouse is past an end, and puts the dragged cursor on
// the scan at that end. Example: a view 800 scans wide on a 400-pixel canvas, the mouse 10 pixels
// past the right end: 20 scans a tick, the cursor on the last scan shown.
void vk7248fp_patternPlot::dragOutside()
{
    if (!m_plot || !m_pressed || !m_dragging || m_scans == 0) {
        m_edgeTimer->stop();
        return;
    }
    const QRect area = m_plot->canvas()->contentsRect();
    const int x = m_dragPos.x();
    const int beyond = x < area.left() ? x - area.left() : x - area.right();
    if (beyond == 0)
        return;
    // As fast as the mouse is far from the end: its distance in scans.
    const double perPixel = view().width / std::max(area.width(), 1);
    scrollBy(beyond * perPixel);
    const pm::PageSpan span = shownSpan();
    if (span.count > 0)
        setCursorScan(m_dragged, beyond < 0 ? span.start : span.start + span.count - 1);
}

void vk7248fp_patternPlot::mouseRelease(QMouseEvent *event)
{
    m_edgeTimer->stop();
    // A release without a drag places A, or B when Shift was held at the press.
    if (!m_dragging) {
        const int scan = cursorAt(event->pos(), event->modifiers());
        if (scan >= 0)
            setCursorScan(m_pressShift ? CursorB : CursorA, scan);
    }
    m_pressed = false;
    m_dragging = false;
}

// Each notch moves a view by an eighth of its width or turns one page; forward zooms in.
// Remainders carry over between events, so a device sending 40 a time acts once every third event.
bool vk7248fp_patternPlot::wheel(QWheelEvent *event)
{
    const QPoint delta = event->angleDelta();
    // A wheel turned sideways, or with Shift held, scrolls.
    if (delta.x() != 0 || (event->modifiers() & Qt::ShiftModifier)) {
        m_scrollDelta += delta.x() != 0 ? delta.x() : delta.y();
        const int steps = m_scrollDelta / wheelStep;
        m_scrollDelta -= steps * wheelStep;
        if (steps != 0) {
            if (m_free)
                scrollBy(-steps * m_view.width / 8.0);
            else
                turnPage(-steps);
        }
        return true;
    }
    // Wheels that report in finer steps than a notch add up to one.
    m_wheelDelta += delta.y();
    const int steps = m_wheelDelta / wheelStep;
    m_wheelDelta -= steps * wheelStep;
    if (steps != 0)
        zoom(steps, xAtPixel(event->position().toPoint().x()));
    return true;
}

bool vk7248fp_patternPlot::handlesKey(const QKeyEvent *event) const
{
    // Only Shift, Ctrl, Alt and Meta count, so other modifiers such as the keypad's do not block a
    // key.
    const Qt::KeyboardModifiers modifiers =
        event->modifiers() &
        (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    const bool plain = modifiers == Qt::NoModifier;
    const bool ctrl = modifiers == Qt::ControlModifier;
    switch (event->key()) {
    case Qt::Key_0: return ctrl;
    // Only with a cursor placed, so otherwise Esc goes on to the window.
    case Qt::Key_Escape: return plain && (m_cursor[0] >= 0 || m_cursor[1] >= 0);
    case Qt::Key_Left:
    case Qt::Key_Right: return m_scans > 0 && (plain || ctrl);
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Minus:
    case Qt::Key_A:
    case Qt::Key_B: return m_scans > 0 && plain;
    // "+" is a shifted key on many keyboards.
    case Qt::Key_Plus:
    case Qt::Key_Equal: return m_scans > 0 && (plain || modifiers == Qt::ShiftModifier);
    default: return false;
    }
}

bool vk7248fp_patternPlot::keyPress(QKeyEvent *event)
{
    if (!handlesKey(event))
        return false;
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    // The active cursor's scan, -1 when it is unplaced.
    const int from = m_cursor[m_active];
    switch (event->key()) {
    case Qt::Key_0: resetZoom(); break;
    case Qt::Key_Escape: clearCursors(); break;
    case Qt::Key_Home: setCursorScan(m_active, 0); break;
    case Qt::Key_End: setCursorScan(m_active, m_scans - 1); break;
    case Qt::Key_PageUp: turnPage(-1); break;
    case Qt::Key_PageDown: turnPage(1); break;
    case Qt::Key_Plus:
    case Qt::Key_Equal:
    case Qt::Key_Minus: {
        // Around the mouse when it is over the canvas, else around the
        // active cursor when it is shown, else around the middle.
        const QWidget *canvas = m_plot->canvas();
        const QPoint mouse = canvas->mapFromGlobal(QCursor::pos());
        const View v = view();
        double anchor = v.left + v.width / 2.0;
        if (canvas->rect().contains(mouse))
            anchor = xAtPixel(mouse.x());
        else if (pixelOfScan(from) >= 0)
            anchor = vm::lineX(from);
        zoom(event->key() == Qt::Key_Minus ? -1 : 1, anchor);
        break;
    }
    case Qt::Key_A:
    case Qt::Key_B: {
        // Chooses the cursor the keys move; one not yet placed comes where
        // the other one is, or at the first scan shown.
        const Cursor cursor = event->key() == Qt::Key_A ? CursorA : CursorB;
        const int other = m_cursor[1 - cursor];
        const int scan = m_cursor[cursor] >= 0 ? m_cursor[cursor]
                         : other >= 0          ? other
                                               : shownSpan().start;
        setCursorScan(cursor, scan);
        break;
    }
    case Qt::Key_Left:
    case Qt::Key_Right: {
        const bool right = event->key() == Qt::Key_Right;
        const pm::PageSpan span = shownSpan();
        if (!ctrl) {
            // An unplaced cursor starts at the first scan shown; left from scan 0 stays at 0, and
            // past the last scan setCursorScan() holds it there.
            const int scan = from < 0 ? span.start : from + (right ? 1 : -1);
            setCursorScan(m_active, std::max(scan, 0));
            break;
        }
        int place = 0;
        if (displayedGroup(&place) < 0)
            break;
        // Edge e stands where scan e + 1 begins, on the line of a cursor on
        // that scan. An unplaced cursor searches from the end of the view
        // it enters by.
        const int origin = from >= 0 ? from - 1 : right ? span.start - 2 : span.start + span.count;
        const int edge =
            right ? mm::nextEdge(m_scanView.words, m_scanView.wordCount, m_scanView.stride, place,
                                 m_edgeLane, m_scans, origin)
                  : mm::previousEdge(m_scanView.words, m_scanView.wordCount, m_scanView.stride,
                                     place, m_edgeLane, m_scans, origin);
        // No edge in that direction leaves the cursor where it is.
        if (edge >= 0)
            setCursorScan(m_active, edge + 1);
        break;
    }
    default: break;
    }
    return true;
}
