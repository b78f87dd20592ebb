#include "vk7248fp_patternPlot.h"

#include "vk7248fp_cursorOverlay.h"
#include "vk7248fp_cursorReadout.h"
#include "vk7248fp_curveData.h"
#include "vk7248fp_globals.h"
#include "vk7248fp_groupButton.h"
#include "vk7248fp_laneMarker.h"
#include "vk7248fp_measureMath.h"

#include <QAction>
#include <QApplication>
#include <QBrush>
#include <QEvent>
#include <QFont>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPen>
#include <QRadioButton>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <qwt_plot.h>
#include <qwt_plot_canvas.h>
#include <qwt_plot_curve.h>
#include <qwt_plot_marker.h>
#include <qwt_text.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace pm = vk7248fp_plotMath;
namespace mm = vk7248fp_measureMath;

namespace {

const char *const cursorHelp =
    "Click places cursor A, Shift+click cursor B; dragging moves the\n"
    "nearer cursor, Esc removes both. The keys move the cursor placed\n"
    "last (A or B chooses): Left/Right by one scan, Ctrl+Left/Ctrl+Right\n"
    "to the previous/next edge of the channel clicked last (turning the\n"
    "page), Home/End to the first/last scan.\n"
    "Ctrl+wheel zooms in and out around the mouse, Ctrl+0 goes back to\n"
    "whole pages.";

constexpr int wheelStep = 120; // one notch of a mouse wheel

} // namespace

bool vk7248fp_patternPlot::Drawn::operator==(const Drawn &other) const
{
    return group == other.group && place == other.place && stride == other.stride &&
           start == other.start && count == other.count && generation == other.generation;
}

vk7248fp_patternPlot::vk7248fp_patternPlot(QWidget *tab, QVBoxLayout *layout, const char *plotHelp,
                                           HelpTexts helpTexts, ScanPitchRole scanPitchRole)
    : QObject(tab)
{
    const bool translate = helpTexts == HelpTranslated;

    const QFont plotFont(QStringLiteral("arial"), 8);
    const int lineHeight = QFontMetrics(plotFont).height();
    if (scanPitchRole == SetScanPitch)
        scanPitch = int(lineHeight * 1.5);

    m_plot = new QwtPlot(tab);
    const int height = int(lineHeight * 2.5 * 8.0);
    m_plot->setMinimumHeight(height);
    m_plot->setMaximumHeight(height);
    m_plot->setCanvasBackground(QBrush(Qt::gray));
    m_plot->setAxisFont(QwtPlot::yLeft, plotFont);
    m_plot->enableAxis(QwtPlot::yLeft, false);
    m_plot->setAxisScale(QwtPlot::yLeft, 0.0, 10.0, 10.0);
    m_plot->setAxisFont(QwtPlot::xBottom, plotFont);
    m_plot->setAxisAutoScale(QwtPlot::xBottom, true);
    m_plot->setWhatsThis(translate ? tr(plotHelp) : QString::fromLatin1(plotHelp));
    m_plot->setToolTip(m_plot->whatsThis());
    layout->addWidget(m_plot);

    // The canvas takes the cursors' clicks and keys; its help adds them to
    // the plot's own text.
    QWidget *canvas = m_plot->canvas();
    m_canvas = canvas;
    canvas->setFocusPolicy(Qt::StrongFocus);
    canvas->setAccessibleName(QStringLiteral("Pattern plot"));
    canvas->setWhatsThis(m_plot->whatsThis() + QLatin1Char('\n') + QLatin1String(cursorHelp));
    canvas->setToolTip(canvas->whatsThis());
    canvas->installEventFilter(this);
    m_overlay = new vk7248fp_cursorOverlay(m_plot);

    m_scrollBar = new QScrollBar(Qt::Horizontal, tab);
    m_scrollBar->setMinimum(1);
    m_scrollBar->setMaximum(1);
    m_scrollBar->setSingleStep(1);
    m_scrollBar->setPageStep(1);
    m_scrollBar->setValue(1);
    connect(m_scrollBar, &QScrollBar::valueChanged, this, &vk7248fp_patternPlot::shiftToPart);
    layout->addWidget(m_scrollBar);

    m_readout = new vk7248fp_cursorReadout(tab);
    layout->addWidget(m_readout);

    // The buttons share the tab as parent, so at most one is checked.
    auto *buttonRow = new QHBoxLayout;
    layout->addLayout(buttonRow);
    for (int g = 0; g < groupCount; ++g) {
        auto *button = new vk7248fp_groupButton(QStringLiteral("Group %1").arg(g + 1), tab);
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

    updateCursors();
}

// The plot widget deletes the lanes' items, whichever of the two goes first.
vk7248fp_patternPlot::~vk7248fp_patternPlot() = default;

void vk7248fp_patternPlot::setBuffer(const uint16_t *buffer, int words)
{
    m_buffer = buffer;
    m_bufferWords = buffer ? std::max(words, 0) : 0;
    fitScans();
}

void vk7248fp_patternPlot::setContent(int stride, int scans, int groupMask)
{
    m_stride = std::max(stride, 1);
    m_groupMask = groupMask & 0x3F;
    m_requestedScans = scans;
    fitScans();
}

void vk7248fp_patternPlot::fitScans()
{
    // Never more scans than the buffer holds at this stride.
    m_scans = std::clamp(m_requestedScans, 0, m_bufferWords / m_stride);
    ++m_generation;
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
    m_scanRate = std::isfinite(scanRateHz) && scanRateHz > 0.0 ? scanRateHz : 0.0;
    updateCursors();
}

QRadioButton *vk7248fp_patternPlot::groupButton(int group) const
{
    return group >= 0 && group < groupCount ? m_groupButtons[group] : nullptr;
}

QwtPlotCurve *vk7248fp_patternPlot::curve(int slot) const
{
    return m_plot && slot >= 0 && slot < curveSlots ? m_curves[slot] : nullptr;
}

QwtPlotMarker *vk7248fp_patternPlot::marker(int slot) const
{
    return m_plot && slot >= 0 && slot < markerSlots ? m_markers[slot] : nullptr;
}

pm::PageSpan vk7248fp_patternPlot::shownSpan() const
{
    if (m_zoomScans > 0) {
        const int start = std::clamp(m_viewStart, 0, m_scans);
        return {start, std::min(m_zoomScans, m_scans - start)};
    }
    return pm::pageSpan(m_currentPage, m_pageCount, scansPerPage, m_scans);
}

int vk7248fp_patternPlot::displayedGroup(int *place) const
{
    int k = 0;
    for (int g = 0; g < groupCount; ++g) {
        if (!((m_groupMask >> g) & 1))
            continue;
        const QRadioButton *button = m_groupButtons[g];
        if (button->isChecked() && button->isEnabled()) {
            *place = k;
            return g;
        }
        ++k;
    }
    *place = 0;
    return -1;
}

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
        marker->setValue(0.0, pm::laneLine(c));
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

void vk7248fp_patternPlot::rebuild(const Drawn &drawn)
{
    if (drawn.group < 0) {
        showItems(false);
        return;
    }
    createItems();
    if (m_labelledGroup != drawn.group) {
        // The labels run from channel 1 of group 1 to channel 48 of group 6.
        for (int c = 0; c < markerSlots; ++c)
            m_laneMarkers[c]->setLabel(QwtText(tr("CH%1").arg(8 * drawn.group + c + 1)));
        m_labelledGroup = drawn.group;
    }
    for (int c = 0; c < markerSlots; ++c)
        m_laneData[c]->fill(m_buffer, m_bufferWords, drawn.stride, drawn.place, c, drawn.start,
                            drawn.count, pm::laneLow(c));
    showItems(true);
}

void vk7248fp_patternPlot::selGrpToPlot()
{
    if (!m_plot || m_changeDepth > 0)
        return; // a change in progress updates once at its end
    int place = 0;
    const int group = displayedGroup(&place);
    const pm::PageSpan span = shownSpan();
    const Drawn drawn{group, place, m_stride, span.start, span.count, m_generation};
    // A radio-button toggle comes here twice with the same inputs; the
    // second time nothing is left to do.
    if (!m_drawnValid || !(drawn == m_drawn)) {
        const bool viewMoved = !m_drawnValid || drawn.start != m_drawn.start ||
                               drawn.count != m_drawn.count ||
                               drawn.generation != m_drawn.generation;
        // Another group over the same scans: the curves span the same x, so
        // the autoscaled axis stays as it is and only the canvas is redrawn.
        const bool sameAxes =
            !viewMoved && drawn.stride == m_drawn.stride && drawn.group >= 0 && m_drawn.group >= 0;
        rebuild(drawn);
        m_drawn = drawn;
        m_drawnValid = true;
        // Asks for a repaint: Qt merges it with whatever else the same
        // action changed on the canvas.
        auto *canvas = qobject_cast<QwtPlotCanvas *>(m_plot->canvas());
        if (sameAxes && canvas)
            canvas->replot();
        else
            m_plot->replot();
        updateCursors();
        if (viewMoved)
            emit viewChanged();
    }
    emit redrawn();
}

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
    if (m_zoomScans > 0) {
        // Zoomed, the scroll bar runs over the first scan shown (+ 1) and
        // steps by whole views.
        m_scrollBar->setMaximum(std::max(m_scans - m_zoomScans, 0) + 1);
        m_scrollBar->setSingleStep(m_zoomScans);
        m_scrollBar->setPageStep(m_zoomScans);
        m_scrollBar->setValue(m_viewStart + 1);
    } else {
        m_scrollBar->setSingleStep(1);
        m_scrollBar->setPageStep(1);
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
    if (m_zoomScans > 0) {
        m_viewStart = std::clamp(m_scrollBar->value() - 1, 0, std::max(m_scans - m_zoomScans, 0));
        m_currentPage = pm::pageOfScan(m_viewStart, m_pageCount, scansPerPage, m_scans);
    } else {
        m_currentPage = std::clamp(m_scrollBar->value(), 1, m_pageCount);
    }
    selGrpToPlot();
}

void vk7248fp_patternPlot::newData(int stride, int scans, int groupMask)
{
    beginChange();
    setContent(stride, scans, groupMask);

    bool checkedDisabled = false;
    for (int g = 0; g < groupCount; ++g) {
        const bool inBuffer = (m_groupMask >> g) & 1;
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
    endChange();
}

void vk7248fp_patternPlot::refitPages()
{
    beginChange();
    m_pageCount = pm::pageCount(m_scans, scansPerPage);
    m_currentPage = 1;
    // A zoom stays while it shows less than a page of the new size.
    if (m_zoomScans > 0)
        m_zoomScans = mm::zoomedScans(m_zoomScans, 0,
                                      pm::pageSpan(1, m_pageCount, scansPerPage, m_scans).count);
    m_viewStart = 0;
    setScrollBar();
    endChange();
}

void vk7248fp_patternPlot::showScan(int scan)
{
    const pm::PageSpan span = shownSpan();
    if (scan >= span.start && scan < span.start + span.count)
        return;
    beginChange();
    if (m_zoomScans > 0) {
        m_viewStart = mm::viewStartShowing(m_scans, m_viewStart, m_zoomScans, scan);
        m_currentPage = pm::pageOfScan(m_viewStart, m_pageCount, scansPerPage, m_scans);
    } else {
        m_currentPage = pm::pageOfScan(scan, m_pageCount, scansPerPage, m_scans);
    }
    setScrollBar();
    endChange();
}

void vk7248fp_patternPlot::zoom(int steps, double anchor)
{
    if (m_scans == 0 || steps == 0)
        return;
    const pm::PageSpan span = shownSpan();
    const int pageScans = pm::pageSpan(1, m_pageCount, scansPerPage, m_scans).count;
    const int count = mm::zoomedScans(span.count, steps, pageScans);
    if (count == m_zoomScans)
        return;
    if (count == 0) {
        leaveZoom(int(std::clamp(std::round(anchor), 0.0, double(m_scans - 1))));
        return;
    }
    beginChange();
    m_viewStart = mm::zoomStart(m_scans, span.start, span.count, anchor, count);
    m_zoomScans = count;
    m_currentPage = pm::pageOfScan(m_viewStart, m_pageCount, scansPerPage, m_scans);
    setScrollBar();
    endChange();
}

void vk7248fp_patternPlot::resetZoom()
{
    if (m_zoomScans == 0)
        return;
    const pm::PageSpan span = shownSpan();
    leaveZoom(span.start + span.count / 2);
}

void vk7248fp_patternPlot::leaveZoom(int keepScan)
{
    beginChange();
    m_zoomScans = 0;
    m_currentPage = pm::pageOfScan(keepScan, m_pageCount, scansPerPage, m_scans);
    setScrollBar();
    endChange();
}

void vk7248fp_patternPlot::setCursorScan(Cursor cursor, int scan)
{
    int &at = m_cursor[cursor];
    if (scan < 0 || m_scans == 0) {
        if (at < 0)
            return;
        at = -1;
        updateCursors();
        emit cursorsChanged();
        return;
    }
    scan = std::min(scan, m_scans - 1);
    m_active = cursor;
    const bool moved = at != scan;
    at = scan;
    showScan(scan);
    updateCursors();
    if (moved)
        emit cursorsChanged();
}

void vk7248fp_patternPlot::clearCursors()
{
    if (m_cursor[0] < 0 && m_cursor[1] < 0)
        return;
    m_cursor = {{-1, -1}};
    m_active = CursorA;
    updateCursors();
    emit cursorsChanged();
}

void vk7248fp_patternPlot::updateCursors()
{
    const pm::PageSpan span = shownSpan();
    std::array<int, 2> shown{{-1, -1}};
    QString lines[2];
    for (int c = 0; c < 2; ++c) {
        const int scan = m_cursor[c];
        int page = 0;
        if (scan >= span.start && scan < span.start + span.count)
            shown[c] = scan;
        else if (scan >= 0)
            page = pm::pageOfScan(scan, m_pageCount, scansPerPage, m_scans);
        const QString values =
            scan >= 0 ? mm::groupValues(m_buffer, m_bufferWords, m_stride, m_groupMask, scan)
                      : QString();
        lines[c] = mm::cursorLine(c == 0 ? 'A' : 'B', scan, page, m_scanRate, values);
    }
    if (m_overlay)
        m_overlay->setCursors(shown[0], shown[1]);
    m_readout->setLines(lines[0], lines[1], mm::deltaLine(m_cursor[0], m_cursor[1], m_scanRate));
}

void vk7248fp_patternPlot::addContextAction(QAction *action)
{
    if (!m_plot)
        return;
    m_plot->canvas()->setContextMenuPolicy(Qt::ActionsContextMenu);
    m_plot->canvas()->addAction(action);
}

int vk7248fp_patternPlot::scanAtPixel(int x) const
{
    const pm::PageSpan span = shownSpan();
    if (!m_plot || span.count <= 0)
        return -1;
    const double at = m_plot->invTransform(QwtPlot::xBottom, x);
    if (!std::isfinite(at))
        return span.start;
    return int(std::clamp(std::round(at), double(span.start), double(span.start + span.count - 1)));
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
        if (mouse->button() != Qt::LeftButton)
            return false;
        mousePress(mouse);
        return true;
    }
    case QEvent::MouseMove: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        // A release that never came (a box popped up meanwhile) ends the drag.
        if (!(mouse->buttons() & Qt::LeftButton))
            m_pressed = m_dragging = false;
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
    case QEvent::Resize:
        // The scans lie elsewhere on a canvas of another size.
        updateCursors();
        return false;
    default: return false;
    }
}

void vk7248fp_patternPlot::mousePress(QMouseEvent *event)
{
    m_pressed = true;
    m_dragging = false;
    m_pressPos = event->pos();
    m_pressShift = event->modifiers() & Qt::ShiftModifier;
    m_edgeLane = pm::laneAt(m_plot->invTransform(QwtPlot::yLeft, event->pos().y()));
}

void vk7248fp_patternPlot::mouseMove(QMouseEvent *event)
{
    if (!m_dragging) {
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
    const int scan = scanAtPixel(event->pos().x());
    if (scan >= 0)
        setCursorScan(m_dragged, scan);
}

void vk7248fp_patternPlot::mouseRelease(QMouseEvent *event)
{
    if (!m_dragging) {
        const int scan = scanAtPixel(event->pos().x());
        if (scan >= 0)
            setCursorScan(m_pressShift ? CursorB : CursorA, scan);
    }
    m_pressed = false;
    m_dragging = false;
}

bool vk7248fp_patternPlot::wheel(QWheelEvent *event)
{
    if (!(event->modifiers() & Qt::ControlModifier))
        return false;
    // Wheels that report in finer steps than a notch add up to one.
    m_wheelDelta += event->angleDelta().y();
    const int steps = m_wheelDelta / wheelStep;
    m_wheelDelta -= steps * wheelStep;
    if (steps != 0)
        zoom(steps, m_plot->invTransform(QwtPlot::xBottom, event->position().toPoint().x()));
    return true;
}

bool vk7248fp_patternPlot::handlesKey(const QKeyEvent *event) const
{
    const Qt::KeyboardModifiers modifiers =
        event->modifiers() &
        (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    const bool plain = modifiers == Qt::NoModifier;
    const bool ctrl = modifiers == Qt::ControlModifier;
    switch (event->key()) {
    case Qt::Key_0: return ctrl;
    case Qt::Key_Escape: return plain && (m_cursor[0] >= 0 || m_cursor[1] >= 0);
    case Qt::Key_Left:
    case Qt::Key_Right: return m_scans > 0 && (plain || ctrl);
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_A:
    case Qt::Key_B: return m_scans > 0 && plain;
    default: return false;
    }
}

bool vk7248fp_patternPlot::keyPress(QKeyEvent *event)
{
    if (!handlesKey(event))
        return false;
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    const int from = m_cursor[m_active];
    switch (event->key()) {
    case Qt::Key_0: resetZoom(); break;
    case Qt::Key_Escape: clearCursors(); break;
    case Qt::Key_Home: setCursorScan(m_active, 0); break;
    case Qt::Key_End: setCursorScan(m_active, m_scans - 1); break;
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
            const int scan = from < 0 ? span.start : from + (right ? 1 : -1);
            setCursorScan(m_active, std::max(scan, 0));
            break;
        }
        int place = 0;
        if (displayedGroup(&place) < 0)
            break;
        // An unplaced cursor searches from the edge of the view it enters by.
        const int origin = from >= 0 ? from : right ? span.start - 1 : span.start + span.count;
        const int edge = right ? mm::nextEdge(m_buffer, m_bufferWords, m_stride, place, m_edgeLane,
                                              m_scans, origin)
                               : mm::previousEdge(m_buffer, m_bufferWords, m_stride, place,
                                                  m_edgeLane, m_scans, origin);
        if (edge >= 0)
            setCursorScan(m_active, edge);
        break;
    }
    default: break;
    }
    return true;
}
