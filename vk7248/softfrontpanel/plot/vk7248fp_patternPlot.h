#ifndef VK7248FP_PATTERNPLOT_H
#define VK7248FP_PATTERNPLOT_H

#include <QObject>
#include <QPoint>
#include <QPointer>

#include <qwt_plot.h>

#include "vk7248fp_plotMath.h"

#include <array>
#include <cstdint>

class QAction;
class QKeyEvent;
class QMouseEvent;
class QRadioButton;
class QScrollBar;
class QVBoxLayout;
class QWheelEvent;
class QWidget;
class QwtPlotCurve;
class QwtPlotMarker;
class vk7248fp_curveData;
class vk7248fp_cursorOverlay;
class vk7248fp_cursorReadout;

// The logic-analyser view of a sample buffer shared by the acquisition and
// generation tabs: one group at a time, each channel a square wave in its own
// lane, a scroll bar paging through the scans and six buttons choosing the
// group. The tab owns the buffer and says what it holds; the plot only reads.
//
// On top of the pages the user measures: cursors A and B with a readout row
// under the plot, edge jumps, and a zoom that narrows the view below a page.
// Every change asks Qt for a repaint and lets it merge them, so one user
// action paints the canvas once; moving a cursor repaints only its overlay.
class vk7248fp_patternPlot : public QObject
{
    Q_OBJECT

public:
    static constexpr int groupCount = 6;
    static constexpr int curveSlots = 48;
    static constexpr int markerSlots = 8;

    enum HelpTexts { HelpAsIs, HelpTranslated };
    enum ScanPitchRole { LeaveScanPitch, SetScanPitch };
    enum Cursor { CursorA, CursorB };

    // Builds the plot, the scroll bar, the readout row and the group-button
    // row into `layout`, all children of `tab`. `plotHelp` is the plot's
    // What's-This text; with HelpTranslated it and the group buttons' texts
    // pass through tr() (mark plotHelp with
    // QT_TRANSLATE_NOOP("vk7248fp_patternPlot", ...) then). SetScanPitch
    // makes this plot's font set the program's scanPitch.
    vk7248fp_patternPlot(QWidget *tab, QVBoxLayout *layout, const char *plotHelp,
                         HelpTexts helpTexts, ScanPitchRole scanPitchRole);
    ~vk7248fp_patternPlot() override;

    // The tab's sample buffer; it must outlive the plot (the tab holds both).
    void setBuffer(const uint16_t *buffer, int words);
    // What the buffer holds: `stride` words per scan, `scans` scans, bit g of
    // `groupMask` set for each group in the buffer. Draws nothing by itself.
    void setContent(int stride, int scans, int groupMask);
    // Scans per second of the buffer's scans, for the readout's times; 0 for
    // an external (unknown) clock. Set it before newData() with the data.
    void setScanRate(double scanRateHz);
    double scanRate() const { return m_scanRate; }

    QwtPlot *plot() const { return m_plot; }
    QScrollBar *scrollBar() const { return m_scrollBar; }
    QRadioButton *groupButton(int group) const;
    QwtPlotCurve *curve(int slot) const;
    QwtPlotMarker *marker(int slot) const;
    vk7248fp_cursorReadout *readout() const { return m_readout; }
    int currentPage() const { return m_currentPage; }
    int pageCount() const { return m_pageCount; }
    int scans() const { return m_scans; }

    // The scans on screen: the current page, or the zoomed view.
    vk7248fp_plotMath::PageSpan shownSpan() const;
    // Scans of the zoomed view; 0 while the page rule decides what is shown.
    int zoomScans() const { return m_zoomScans; }
    // Zooms `steps` steps (each halves the scans shown for steps > 0, doubles
    // them for steps < 0) keeping plot position `anchor` (in scans) where it
    // is; zooming out to a page or more goes back to the page rule.
    void zoom(int steps, double anchor);
    // Back to the page rule, on the page that holds the middle of the view.
    void resetZoom();

    // The cursor's scan, -1 when it is not placed.
    int cursorScan(Cursor cursor) const { return m_cursor[cursor]; }
    // The cursor that the keys move: the one placed or dragged last.
    Cursor activeCursor() const { return m_active; }
    // Places the cursor on `scan` (held to the scans there are) and makes it
    // the active one, turning the page when the scan is not on screen; -1
    // removes it.
    void setCursorScan(Cursor cursor, int scan);
    void clearCursors();
    // The lane (channel 0 to 7 of the shown group) whose edges the keys jump
    // to: the one clicked last.
    int edgeLane() const { return m_edgeLane; }

    // Adds `action` to the menu that a right click on the plot opens (e.g.
    // saving the capture, the page or the span between the cursors).
    void addContextAction(QAction *action);

public slots:
    // The plot update: brings the curves and markers to the checked group
    // and the shown scans and asks for a repaint. Inputs that did not change
    // since the last update (the other half of a radio-button toggle) cost
    // nothing.
    void selGrpToPlot();
    // Takes the scroll bar's value as the current page (as the first scan
    // shown, plus 1, while zoomed), then the plot update.
    void shiftToPart();
    // After new data: group buttons follow `groupMask` (the check moves to
    // the first enabled button if its own was disabled), back to page 1 with
    // the page count from scansPerPage, then the plot update. A zoom stays
    // (from scan 0) while it is narrower than a page; cursors stay on scans
    // that still exist.
    void newData(int stride, int scans, int groupMask);
    // Page count anew from scansPerPage, back to page 1, plot update: for a
    // changed page size.
    void refitPages();

signals:
    // After every plot update, when the items show the checked group and
    // the shown scans.
    void redrawn();
    // A cursor was placed, moved or removed.
    void cursorsChanged();
    // Other scans are on screen (page, zoom or new data).
    void viewChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Drawn {
        int group;
        int place;
        int stride;
        int start;
        int count;
        quint64 generation;
        bool operator==(const Drawn &other) const;
    };

    void fitScans();
    void createItems();
    void showItems(bool shown);
    void rebuild(const Drawn &drawn);
    void beginChange() { ++m_changeDepth; }
    void endChange();
    void setScrollBar();
    void showScan(int scan);
    void leaveZoom(int keepScan);
    void updateCursors();
    int scanAtPixel(int x) const;
    int displayedGroup(int *place) const;
    bool keyPress(QKeyEvent *event);
    bool handlesKey(const QKeyEvent *event) const;
    void mousePress(QMouseEvent *event);
    void mouseMove(QMouseEvent *event);
    void mouseRelease(QMouseEvent *event);
    bool wheel(QWheelEvent *event);

    QPointer<QwtPlot> m_plot;
    const QObject *m_canvas = nullptr; // compared with, never followed
    QScrollBar *m_scrollBar = nullptr;
    vk7248fp_cursorReadout *m_readout = nullptr;
    QPointer<vk7248fp_cursorOverlay> m_overlay;
    std::array<QRadioButton *, groupCount> m_groupButtons{};
    std::array<QwtPlotCurve *, curveSlots> m_curves{};
    std::array<QwtPlotMarker *, markerSlots> m_markers{};
    int m_currentPage = 1;
    int m_pageCount = 1;

    // The lanes' items live as long as the plot widget (which deletes
    // them); an update refills them instead of building new ones.
    std::array<QwtPlotCurve *, markerSlots> m_laneCurves{};
    std::array<vk7248fp_curveData *, markerSlots> m_laneData{};
    std::array<QwtPlotMarker *, markerSlots> m_laneMarkers{};
    int m_labelledGroup = -1;
    bool m_drawnValid = false;
    Drawn m_drawn{};
    quint64 m_generation = 0; // counts changes of buffer and content
    int m_changeDepth = 0;    // > 0 while an operation changes several inputs
    bool m_settingScrollBar = false;

    const uint16_t *m_buffer = nullptr;
    int m_bufferWords = 0;
    int m_stride = 1;
    int m_requestedScans = 0;
    int m_scans = 0; // what the buffer holds of m_requestedScans
    int m_groupMask = 0;
    double m_scanRate = 0.0;

    int m_zoomScans = 0;
    int m_viewStart = 0;
    int m_wheelDelta = 0;

    std::array<int, 2> m_cursor{{-1, -1}};
    Cursor m_active = CursorA;
    int m_edgeLane = 0;
    QPoint m_pressPos;
    bool m_pressShift = false;
    bool m_pressed = false;
    bool m_dragging = false;
    Cursor m_dragged = CursorA;
};

#endif
