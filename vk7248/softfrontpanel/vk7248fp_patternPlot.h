#ifndef VK7248FP_PATTERNPLOT_H
#define VK7248FP_PATTERNPLOT_H

#include <QObject>
#include <QPointer>

#include <qwt_plot.h>

#include "vk7248fp_plotMath.h"

#include <array>
#include <cstdint>

class QRadioButton;
class QScrollBar;
class QVBoxLayout;
class QWidget;
class QwtPlotCurve;
class QwtPlotMarker;

// The logic-analyser view of a sample buffer shared by the acquisition and
// generation tabs: one group at a time, each channel a square wave in its own
// lane, a scroll bar paging through the scans and six buttons choosing the
// group. The tab owns the buffer and says what it holds; the plot only reads.
class vk7248fp_patternPlot : public QObject
{
    Q_OBJECT

public:
    static constexpr int groupCount = 6;
    static constexpr int curveSlots = 48;
    static constexpr int markerSlots = 8;

    enum HelpTexts { HelpAsIs, HelpTranslated };
    enum ScanPitchRole { LeaveScanPitch, SetScanPitch };

    // Builds the plot, the scroll bar and the group-button row into `layout`,
    // all children of `tab`. `plotHelp` is the plot's What's-This text; with
    // HelpTranslated it and the group buttons' texts pass through tr() (mark
    // plotHelp with QT_TRANSLATE_NOOP("vk7248fp_patternPlot", ...) then).
    // SetScanPitch makes this plot's font set the program's scanPitch.
    vk7248fp_patternPlot(QWidget *tab, QVBoxLayout *layout, const char *plotHelp,
                         HelpTexts helpTexts, ScanPitchRole scanPitchRole);
    ~vk7248fp_patternPlot() override;

    // The tab's sample buffer; it must outlive the plot (the tab holds both).
    void setBuffer(const uint16_t *buffer, int words);
    // What the buffer holds: `stride` words per scan, `scans` scans, bit g of
    // `groupMask` set for each group in the buffer. Draws nothing by itself.
    void setContent(int stride, int scans, int groupMask);

    QwtPlot *plot() const { return m_plot; }
    QScrollBar *scrollBar() const { return m_scrollBar; }
    QRadioButton *groupButton(int group) const;
    QwtPlotCurve *curve(int slot) const;
    QwtPlotMarker *marker(int slot) const;
    int currentPage() const { return m_currentPage; }
    int pageCount() const { return m_pageCount; }
    int scans() const { return m_scans; }

public slots:
    // The plot update: rebuilds the displayed group's curves and markers and
    // replots.
    void selGrpToPlot();
    // Takes the scroll bar's value as the current page, then the plot update.
    void shiftToPart();
    // After new data: group buttons follow `groupMask` (the check moves to
    // the first enabled button if its own was disabled), back to page 1 with
    // the page count from scansPerPage, then the plot update.
    void newData(int stride, int scans, int groupMask);
    // Page count anew from scansPerPage, back to page 1, plot update: for a
    // changed page size.
    void refitPages();

signals:
    // After every plot update, once the replot is done.
    void redrawn();

private:
    void clearItems();
    void fitScans();

    QPointer<QwtPlot> m_plot;
    QScrollBar *m_scrollBar = nullptr;
    std::array<QRadioButton *, groupCount> m_groupButtons{};
    std::array<QwtPlotCurve *, curveSlots> m_curves{};
    std::array<QwtPlotMarker *, markerSlots> m_markers{};
    int m_currentPage = 1;
    int m_pageCount = 1;

    const uint16_t *m_buffer = nullptr;
    int m_bufferWords = 0;
    int m_stride = 1;
    int m_requestedScans = 0;
    int m_scans = 0; // what the buffer holds of m_requestedScans
    int m_groupMask = 0;

    // Fixed point arrays: a curve copies its points, so one pair serves all.
    std::array<double, vk7248fp_plotMath::pointCapacity> m_x{};
    std::array<double, vk7248fp_plotMath::pointCapacity> m_y{};
};

#endif
