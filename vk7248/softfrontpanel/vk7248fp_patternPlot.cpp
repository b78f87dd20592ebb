/*
 * Draws one group of a shared sample buffer as eight square-wave curves with channel markers, one
 * page of scans at a time. setBuffer and setContent only record the buffer and its layout and
 * clamp the scan count; newData and refitPages turn that into a page count from scansPerPage, and
 * selGrpToPlot rebuilds the items for the current page. Scroll bar changes arrive through
 * shiftToPart, group buttons call selGrpToPlot directly, and every redraw ends with redrawn. The
 * plot is held by a QPointer, so the destructor and selGrpToPlot can tell when Qt already deleted
 * it with the tab.
 */
#include "vk7248fp_patternPlot.h"

#include "vk7248fp_curveData.h"
#include "vk7248fp_globals.h"

#include <QBrush>
#include <QFont>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPen>
#include <QRadioButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include <qwt_plot.h>
#include <qwt_plot_canvas.h>
#include <qwt_plot_curve.h>
#include <qwt_plot_marker.h>
#include <qwt_text.h>

#include <algorithm>

namespace pm = vk7248fp_plotMath;

vk7248fp_patternPlot::vk7248fp_patternPlot(QWidget *tab, QVBoxLayout *layout, const char *plotHelp,
                                           HelpTexts helpTexts, ScanPitchRole scanPitchRole)
    : QObject(tab)
{
    const bool translate = helpTexts == HelpTranslated;

    const QFont plotFont(QStringLiteral("arial"), 8);
    const int lineHeight = QFontMetrics(plotFont).height();
    // One and a half line heights: a 13-pixel line gives int(19.5) = 19.
    if (scanPitchRole == SetScanPitch)
        scanPitch = int(lineHeight * 1.5);

    m_plot = new QwtPlot(tab);
    // Eight lanes of 2.5 lines each; 13-pixel lines give 260 pixels, fixed by equal minimum and
    // maximum.
    const int height = int(lineHeight * 2.5 * 8.0);
    m_plot->setMinimumHeight(height);
    m_plot->setMaximumHeight(height);
    // Paint within replot(), so an update is on screen when it returns, also
    // inside a run's polling loop.
    if (auto *canvas = qobject_cast<QwtPlotCanvas *>(m_plot->canvas()))
        canvas->setPaintAttribute(QwtPlotCanvas::ImmediatePaint, true);
    m_plot->setCanvasBackground(QBrush(Qt::gray));
    m_plot->setAxisFont(QwtPlot::yLeft, plotFont);
    m_plot->enableAxis(QwtPlot::yLeft, false);
    m_plot->setAxisFont(QwtPlot::xBottom, plotFont);
    m_plot->setAxisAutoScale(QwtPlot::xBottom, true);
    m_plot->setWhatsThis(translate ? tr(plotHelp) : QString::fromLatin1(plotHelp));
    m_plot->setToolTip(m_plot->whatsThis());
    layout->addWidget(m_plot);

    m_scrollBar = new QScrollBar(Qt::Horizontal, tab);
    // Pages count from 1; the range stays 1 to 1 until refitPages sets the page count.
    m_scrollBar->setMinimum(1);
    m_scrollBar->setMaximum(1);
    m_scrollBar->setSingleStep(1);
    m_scrollBar->setPageStep(1);
    m_scrollBar->setValue(1);
    // Every value change, including one made by setValue, runs shiftToPart and so redraws.
    connect(m_scrollBar, &QScrollBar::valueChanged, this, &vk7248fp_patternPlot::shiftToPart);
    layout->addWidget(m_scrollBar);

    // The buttons share the tab as parent, so at most one is checked.
    auto *buttonRow = new QHBoxLayout;
    layout->addLayout(buttonRow);
    for (int g = 0; g < groupCount; ++g) {
        auto *button = new QRadioButton(QStringLiteral("Group %1").arg(g + 1), tab);
        // Only Group 1 is usable before the first newData.
        button->setEnabled(g == 0);
        button->setChecked(g == 0);
        const QString help =
            translate ? tr("Selects the Group %1 to be displayed on the plot")
                      : QStringLiteral("Selects the Group %1 to be displayed on the plot");
        button->setWhatsThis(help.arg(g + 1));
        button->setToolTip(button->whatsThis());
        // toggled fires for the button losing the check and for the one gaining it, so a switch
        // redraws twice.
        connect(button, &QRadioButton::toggled, this, &vk7248fp_patternPlot::selGrpToPlot);
        buttonRow->addWidget(button);
        m_groupButtons[g] = button;
    }
    buttonRow->addStretch();
}

vk7248fp_patternPlot::~vk7248fp_patternPlot()
{
    // When the plot widget went first it took its items with it.
    if (m_plot)
        clearItems();
}

void vk7248fp_patternPlot::setBuffer(const uint16_t *buffer, int words)
{
    m_buffer = buffer;
    // A null buffer means zero words, and a negative count becomes 0.
    m_bufferWords = buffer ? std::max(words, 0) : 0;
    fitScans();
}

void vk7248fp_patternPlot::setContent(int stride, int scans, int groupMask)
{
    // A stride of at least 1 keeps fitScans from dividing by zero.
    m_stride = std::max(stride, 1);
    // Only the six low bits are kept, one per group.
    m_groupMask = groupMask & 0x3F;
    m_requestedScans = scans;
    fitScans();
}

// 1000 words at stride 3 hold 333 scans, so a request for 500 gives 333 and a negative request
// gives 0.
void vk7248fp_patternPlot::fitScans()
{
    // Never more scans than the buffer holds at this stride.
    m_scans = std::clamp(m_requestedScans, 0, m_bufferWords / m_stride);
}

QRadioButton *vk7248fp_patternPlot::groupButton(int group) const
{
    return group >= 0 && group < groupCount ? m_groupButtons[group] : nullptr;
}

QwtPlotCurve *vk7248fp_patternPlot::curve(int slot) const
{
    return slot >= 0 && slot < curveSlots ? m_curves[slot] : nullptr;
}

QwtPlotMarker *vk7248fp_patternPlot::marker(int slot) const
{
    return slot >= 0 && slot < markerSlots ? m_markers[slot] : nullptr;
}

void vk7248fp_patternPlot::clearItems()
{
    // Each slot goes back to null, so a second call, or the destructor after one, deletes nothing
    // twice.
    for (auto &marker : m_markers) {
        if (marker) {
            marker->detach();
            delete marker;
            marker = nullptr;
        }
    }
    for (auto &curve : m_curves) {
        if (curve) {
            curve->detach();
            delete curve;
            curve = nullptr;
        }
    }
}

void vk7248fp_patternPlot::selGrpToPlot()
{
    if (!m_plot)
        return;
    // The span is worked out from the current page, the page count and the global scansPerPage
    // before anything is cleared.
    const pm::PageSpan span = pm::pageSpan(m_currentPage, m_pageCount, scansPerPage, m_scans);

    clearItems();

    const QPen linePen(QBrush(Qt::black), 0, Qt::DashDotLine, Qt::SquareCap, Qt::BevelJoin);
    const QPen curvePen(QColor(Qt::green), 0);
    int place = 0;
    for (int g = 0; g < groupCount; ++g) {
        if (!((m_groupMask >> g) & 1))
            continue;
        // k counts only groups present in the buffer, so it is the group's position within a scan:
        // mask 0b1010 puts group 4 at k 1.
        const int k = place++;
        const QRadioButton *button = m_groupButtons[g];
        // A button left checked after its group was disabled draws nothing.
        if (!button->isChecked() || !button->isEnabled())
            continue;
        for (int c = 0; c < markerSlots; ++c) {
            auto *marker = new QwtPlotMarker;
            marker->setLineStyle(QwtPlotMarker::HLine);
            // Channels count across groups: channel c of group g is CH(8g+c+1), so group 2's first
            // is CH9.
            marker->setLabel(QwtText(tr("CH%1").arg(8 * g + c + 1)));
            marker->setLabelAlignment(Qt::AlignRight | Qt::AlignTop);
            marker->setLinePen(linePen);
            marker->setValue(0.0, pm::laneLine(c));
            marker->attach(m_plot);
            m_markers[c] = marker;

            // channelPoints writes at most m_x.size() points into the shared arrays and returns
            // how many; laneLow(c) gives the lane's low level.
            const int points =
                pm::channelPoints(m_buffer, m_bufferWords, m_stride, k, c, span.start, span.count,
                                  pm::laneLow(c), m_x.data(), m_y.data(), int(m_x.size()));
            auto *curve = new QwtPlotCurve(QStringLiteral("c1"));
            curve->setData(new vk7248fp_curveData(m_x.data(), m_y.data(), points));
            curve->setPen(curvePen);
            curve->attach(m_plot);
            m_curves[c] = curve;
        }
        break; // the buttons are exclusive: one group fills the slots
    }

    // A fixed y range of 0 to 10 holds all eight lanes whatever the data.
    m_plot->setAxisScale(QwtPlot::yLeft, 0.0, 10.0, 10.0);
    m_plot->replot();
    emit redrawn();
}

void vk7248fp_patternPlot::shiftToPart()
{
    // The value is clamped to 1..m_pageCount.
    m_currentPage = std::clamp(m_scrollBar->value(), 1, m_pageCount);
    selGrpToPlot();
}

void vk7248fp_patternPlot::newData(int stride, int scans, int groupMask)
{
    setContent(stride, scans, groupMask);

    // Set when a checked button's group has left the buffer.
    bool checkedDisabled = false;
    for (int g = 0; g < groupCount; ++g) {
        const bool inBuffer = (m_groupMask >> g) & 1;
        // Also a button left checked by an earlier step that disabled it.
        if (!inBuffer && m_groupButtons[g]->isChecked())
            checkedDisabled = true;
        m_groupButtons[g]->setEnabled(inBuffer);
    }
    // With no group in the buffer no button is enabled, the check stays where it was and nothing
    // is drawn.
    if (checkedDisabled) {
        for (QRadioButton *button : m_groupButtons) {
            if (button->isEnabled()) {
                button->setChecked(true);
                break;
            }
        }
    }
    refitPages();
}

void vk7248fp_patternPlot::refitPages()
{
    m_pageCount = pm::pageCount(m_scans, scansPerPage);
    m_currentPage = 1;
    // The value goes to 1 before the maximum can shrink below it, so setMaximum never clamps; a
    // value already at 1 emits nothing, which is why selGrpToPlot is called explicitly.
    m_scrollBar->setValue(1);
    m_scrollBar->setMaximum(m_pageCount);
    selGrpToPlot();
}
