#ifndef VK7248FP_PATTERNPLOT_H
#define VK7248FP_PATTERNPLOT_H

#include <QFutureWatcher>
#include <QObject>
#include <QPoint>
#include <QPointer>

#include <qwt_plot.h>

#include "vk7248fp_channelMeasure.h"
#include "vk7248fp_plotMath.h"
#include "vk7248fp_scanReduction.h"
#include "vk7248fp_scanView.h"
#include "vk7248fp_viewMath.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class QAction;
class QKeyEvent;
class QMouseEvent;
class QRadioButton;
class QScrollBar;
class QTimer;
class QToolButton;
class QVBoxLayout;
class QWheelEvent;
class QWidget;
class QwtPlotCurve;
class QwtPlotMarker;
class vk7248fp_curveData;
class vk7248fp_cursorOverlay;
class vk7248fp_cursorReadout;
class vk7248fp_findBar;
class vk7248fp_laneMarker;
class vk7248fp_laneScaleDraw;
class vk7248fp_measureTable;
class vk7248fp_scanScaleDraw;

// The logic-analyser view of a block of scans shared by the acquisition and
// generation tabs: one group at a time, each channel a square wave in its own
// lane, a scroll bar paging through the scans and six buttons choosing the
// group. The tab owns the scans and says what they hold (its sample buffer,
// or a block of any length owned elsewhere); the plot only reads them.
//
// Besides the pages, a view of any width, from eight scans to the whole
// capture: zoomed with the wheel around the pointer, scrolled with Shift+
// wheel, "Zoom to Fit" and "Zoom to Cursors"; Ctrl+0 goes back to pages. A
// view wider than the canvas has pixels draws each channel from a min/max
// reduction of the scans, so it costs about as much as the canvas is wide
// and no pulse is lost. On top: cursors A and B with a readout, edge jumps,
// snapping to edges, a search, and the measurements of one channel.
// Every change asks Qt for a repaint and lets it merge them, so one user
// action paints the canvas once; moving a cursor repaints only its overlay.
class vk7248fp_patternPlot : public QObject
{
    Q_OBJECT

public:
    static constexpr int groupCount = 6;
    static constexpr int curveSlots = 48;
    static constexpr int markerSlots = 8;
    static constexpr int snapPixels = 5; // a cursor this near an edge goes on it
    // Spans of a block owned elsewhere at least this long are measured on
    // a thread of the global pool, so the window never waits for them.
    static constexpr int measureAwayScans = 1 << 22;
    // The measurements follow a change once nothing changed for this long.
    static constexpr int measureDelayMs = 15;

    enum HelpTexts { HelpAsIs, HelpTranslated };
    enum ScanPitchRole { LeaveScanPitch, SetScanPitch };
    enum Cursor { CursorA, CursorB };
    using View = vk7248fp_viewMath::View;

    // Builds the plot, the scroll bar, the readout with the search and the
    // measurements, and the group-button row into `layout`, all children of
    // `tab`. `plotHelp` is the plot's What's-This text; with HelpTranslated
    // it and the group buttons' texts pass through tr() (mark plotHelp with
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
    double scanRate() const { return m_scanView.scanRateHz; }
    // Names to label the channels with, group 1 channel 1 first (a loaded
    // file's); an empty name keeps the label "CH<n>".
    void setChannelNames(const std::array<QString, 48> &names);

    // The new-data step for scans owned elsewhere (a recording, a file read
    // into memory) of any length: the plot shows `scans` (its layout, groups
    // and rate) instead of the tab's buffer until the tab's next newData().
    void showScans(const vk7248fp_scanView &scans);
    // `scans` is the block shown with scans appended (its earlier scans
    // unchanged): the reduction grows by the new scans only, the cursors
    // and the view stay, a view that showed the last scans follows them.
    void appendScans(const vk7248fp_scanView &scans);
    // What the plot shows now.
    const vk7248fp_scanView &scanView() const { return m_scanView; }

    QwtPlot *plot() const { return m_plot; }
    QScrollBar *scrollBar() const { return m_scrollBar; }
    QRadioButton *groupButton(int group) const;
    QwtPlotCurve *curve(int slot) const;
    QwtPlotMarker *marker(int slot) const;
    vk7248fp_cursorReadout *readout() const { return m_readout; }
    vk7248fp_measureTable *measureTable() const { return m_measureTable; }
    vk7248fp_findBar *findBar() const { return m_findBar; }
    vk7248fp_cursorOverlay *overlay() const;
    vk7248fp_laneScaleDraw *laneLabels() const { return m_laneLabels; }
    QToolButton *zoomToFitButton() const { return m_fitButton; }
    QToolButton *zoomToCursorsButton() const { return m_cursorsButton; }
    QAction *zoomToFitAction() const { return m_fitAction; }
    QAction *zoomToCursorsAction() const { return m_cursorsAction; }
    QAction *pagesAction() const { return m_pagesAction; }
    QAction *timeAxisAction() const { return m_timeAction; }
    QAction *externalRateAction() const { return m_rateAction; }
    int currentPage() const { return m_currentPage; }
    int pageCount() const { return m_pageCount; }
    int scans() const { return m_scans; }

    // The scans on screen (any part of them): the current page, or the view.
    vk7248fp_plotMath::PageSpan shownSpan() const;
    // True while the page rule decides what is shown; false in a view.
    bool pagesShown() const { return !m_free; }
    // The stretch of x on the canvas: the page's (start to start + n - 1,
    // as the page rule draws it) or the view's.
    View view() const;
    // True while the view shows the whole capture and keeps doing so when
    // the capture or the canvas changes.
    bool fitsWhole() const { return m_free && m_fit; }

    // Zooms `steps` steps (each halves the width for steps > 0, doubles it
    // for steps < 0) keeping plot x `anchor` where it is on the canvas; from
    // the pages this starts a view.
    void zoom(int steps, double anchor);
    void zoomBy(double factor, double anchor);
    void zoomToFit();
    // The view from cursor A to cursor B; nothing unless both are placed.
    void zoomToCursors();
    // Back to the page rule, on the page that holds the middle of the view.
    void resetZoom();
    // Moves the view by `dx` (in scans; from the pages this starts a view).
    void scrollBy(double dx);
    // Shows the stretch of x `view`, held inside the capture.
    void setView(View view);
    // Pages: the next or previous one; a view: by its width.
    void turnPage(int pages);

    // The scan whose drawn stretch holds canvas x `x` (pixels), -1 with no
    // scans; a point beyond the scans shown is on the nearest one.
    int scanAtPixel(int x) const;
    // Canvas x (pixels) of the cursor line of `scan`, at the edge where the
    // scan begins (the canvas's left end for a first scan shown in part);
    // -1 when the scan is not shown.
    int pixelOfScan(int scan) const;

    // The cursor's scan, -1 when it is not placed.
    int cursorScan(Cursor cursor) const { return m_cursor[cursor]; }
    // The cursor that the keys move: the one placed or dragged last.
    Cursor activeCursor() const { return m_active; }
    // Places the cursor on `scan` (held to the scans there are) and makes it
    // the active one, bringing the scan into view when no part of it is
    // shown; -1 removes it.
    void setCursorScan(Cursor cursor, int scan);
    void clearCursors();
    // The lane (channel 0 to 7 of the shown group) whose edges the keys jump
    // to, the cursors snap to and the measurements are of: the one clicked
    // last.
    int edgeLane() const { return m_edgeLane; }
    void setEdgeLane(int lane);

    // The axis in seconds (from the scan rate, or the rate typed for an
    // external clock) or in scans; the choice holds for both plots.
    bool timeAxis() const;
    void setTimeAxis(bool on);
    // The scan rate the user typed for captures with an external clock, 0
    // for none; captures with a known rate keep theirs.
    double typedRate() const { return m_typedRate; }
    void setTypedRate(double scanRateHz);
    // The rate times are given at: the capture's, else the typed one, else 0.
    double timeRate() const;

    // Searches `condition` (see vk7248fp_scanCondition) from cursor A (from
    // the view's edge when A is not placed) and places A on the scan found.
    // False when the condition cannot be used or no scan meets it; the find
    // bar says which.
    bool find(const QString &condition, bool forward);

    // The measurements the table shows now (brought up to date first, and
    // waited for when they are measured on another thread).
    vk7248fp_channelMeasure::Result measurement();
    // Brings the readout's measurements up to date at once, rather than
    // when the plot has been still for measureDelayMs.
    void updateMeasurements();

    // Adds `action` to the menu that a right click on the plot opens (e.g.
    // saving the capture, the page or the span between the cursors); the
    // plot's own entries follow these.
    void addContextAction(QAction *action);

public slots:
    // The plot update: brings the curves and markers to the checked group
    // and the shown scans and asks for a repaint. Inputs that did not change
    // since the last update (the other half of a radio-button toggle) cost
    // nothing.
    void selGrpToPlot();
    // Takes the scroll bar's value as the current page (as the first scan
    // shown, plus 1, in a view), then the plot update.
    void shiftToPart();
    // After new data in the tab's buffer: group buttons follow `groupMask`
    // (the check moves to the first enabled button if its own was
    // disabled), back to page 1 with the page count from scansPerPage, then
    // the plot update. A view stays where it was (held to the new scans; a
    // whole-capture view shows the whole new one); cursors stay on scans
    // that still exist.
    void newData(int stride, int scans, int groupMask);
    // Page count anew from scansPerPage, back to page 1, plot update: for a
    // changed page size. A view stays as it is.
    void refitPages();

signals:
    // After every plot update, when the items show the checked group and
    // the shown scans.
    void redrawn();
    // A cursor was placed, moved or removed.
    void cursorsChanged();
    // Other scans are on screen (page, view or new data).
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
        bool free;
        double left;
        double width;
        int columns;
        bool operator==(const Drawn &other) const;
    };
    struct Axis {
        double left;
        double right;
        double rate;
        int pixels;
        bool operator==(const Axis &other) const;
    };
    struct Measured {
        quint64 generation;
        int place;
        int lane;
        int first;
        int count;
        bool operator==(const Measured &other) const;
    };

    void buildActions();
    void showContextMenu(const QPoint &at);
    void fitScans();
    void newCapture();
    void createItems();
    void showItems(bool shown);
    void rebuild(const Drawn &drawn);
    bool updateAxis();
    void updateLaneLabels(int group);
    QString laneLabel(int group, int channel) const;
    void beginChange() { ++m_changeDepth; }
    void endChange();
    void setScrollBar();
    void showScan(int scan);
    void updateCursors();
    void updateEntries();
    void scheduleMeasure();
    void showMeasurement();
    int canvasColumns() const;
    vk7248fp_scanReduction &reducedForDrawing();
    int displayedGroup(int *place) const;
    double xAtPixel(int x) const;
    int snapped(int x, int scan) const;
    int cursorAt(const QPoint &pos, Qt::KeyboardModifiers modifiers) const;
    bool keyPress(QKeyEvent *event);
    bool handlesKey(const QKeyEvent *event) const;
    void mousePress(QMouseEvent *event);
    void mouseMove(QMouseEvent *event);
    void mouseRelease(QMouseEvent *event);
    void dragOutside();
    bool wheel(QWheelEvent *event);
    void canvasResized(int oldWidth, int newWidth);

    QPointer<QwtPlot> m_plot;
    const QObject *m_canvas = nullptr; // compared with, never followed
    QScrollBar *m_scrollBar = nullptr;
    vk7248fp_cursorReadout *m_readout = nullptr;
    vk7248fp_measureTable *m_measureTable = nullptr;
    vk7248fp_findBar *m_findBar = nullptr;
    QPointer<vk7248fp_cursorOverlay> m_overlay;
    vk7248fp_scanScaleDraw *m_scanAxis = nullptr;   // owned by the axis widget
    vk7248fp_laneScaleDraw *m_laneLabels = nullptr; // owned by the axis widget
    QToolButton *m_fitButton = nullptr;
    QToolButton *m_cursorsButton = nullptr;
    QAction *m_fitAction = nullptr;
    QAction *m_cursorsAction = nullptr;
    QAction *m_pagesAction = nullptr;
    QAction *m_timeAction = nullptr;
    QAction *m_rateAction = nullptr;
    QList<QAction *> m_ownActions;
    std::array<QRadioButton *, groupCount> m_groupButtons{};
    std::array<QwtPlotCurve *, curveSlots> m_curves{};
    std::array<QwtPlotMarker *, markerSlots> m_markers{};
    int m_currentPage = 1;
    int m_pageCount = 1;

    // The lanes' items live as long as the plot widget (which deletes
    // them); an update refills them instead of building new ones.
    std::array<QwtPlotCurve *, markerSlots> m_laneCurves{};
    std::array<vk7248fp_curveData *, markerSlots> m_laneData{};
    std::array<vk7248fp_laneMarker *, markerSlots> m_laneMarkers{};
    int m_labelledGroup = -1;
    std::array<QString, 48> m_channelNames;
    bool m_drawnValid = false;
    Drawn m_drawn{};
    bool m_axisValid = false;
    Axis m_axis{};
    quint64 m_generation = 0; // counts changes of the scans shown
    int m_changeDepth = 0;    // > 0 while an operation changes several inputs
    bool m_settingScrollBar = false;

    // The tab's buffer, and what is shown: that buffer or a block handed over.
    const uint16_t *m_buffer = nullptr;
    int m_bufferWords = 0;
    bool m_showsBuffer = true;
    vk7248fp_scanView m_scanView;
    int m_requestedScans = 0;
    int m_scans = 0; // what the words hold of m_requestedScans
    double m_typedRate = 0.0;
    // Shared with a measurement on another thread, which only reads it: a
    // new capture gets a new one, and one that must grow while shared is
    // copied first (reducedForDrawing).
    std::shared_ptr<vk7248fp_scanReduction> m_reduction;
    std::vector<vk7248fp_scanReduction::Fold> m_folds;

    bool m_free = false; // a view, not the pages
    bool m_fit = false;  // the view is the whole capture and stays so
    View m_view{};
    int m_canvasWidth = 0;
    int m_wheelDelta = 0;
    int m_scrollDelta = 0;

    std::array<int, 2> m_cursor{{-1, -1}};
    Cursor m_active = CursorA;
    int m_edgeLane = 0;
    QPoint m_pressPos;
    bool m_pressShift = false;
    bool m_pressed = false;
    bool m_dragging = false;
    Cursor m_dragged = CursorA;
    QPoint m_dragPos;
    Qt::KeyboardModifiers m_dragModifiers;
    QTimer *m_edgeTimer = nullptr;

    QTimer *m_measureTimer = nullptr;
    bool m_measuredValid = false;
    Measured m_measured{};
    vk7248fp_channelMeasure::Result m_result;
    QFutureWatcher<vk7248fp_channelMeasure::Result> *m_measureWatcher = nullptr;
    bool m_measuring = false; // m_measured is being measured on another thread
};

#endif
