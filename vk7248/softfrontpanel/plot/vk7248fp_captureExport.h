#ifndef VK7248FP_CAPTUREEXPORT_H
#define VK7248FP_CAPTUREEXPORT_H

#include "vk7248fp_capture.h"
#include "vk7248fp_exportChoice.h"
#include "vk7248fp_exportMath.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QAction;
class QWidget;
class vk7248fp_patternPlot;

// Keeping and sharing what a pattern plot shows: the entries of the plot's
// right-click menu that save the capture (whole, the scans on screen, or
// those from cursor A to cursor B, which keep their scan numbers and times)
// as VCD, CSV or a sigrok session, save the plot as an image and copy the
// scans on screen as CSV text. The tab says what its capture is through a
// function, and when it has one at all: until then the entries are greyed.
// This object adds the card's identity, asks for the file, writes it whole
// or not at all and reports a failure in the panel's warning box.
class vk7248fp_captureExport : public QObject
{
    Q_OBJECT

public:
    // Who took the capture, as the files name it.
    struct Identity {
        QString descriptor;
        int fcNumber = 0;
        QString serialNumber;
        bool demo = false;
        QString software;
    };
    // The capture as it is now: buffer, scans, groups, rate, clock, date.
    using Source = std::function<vk7248fp_capture()>;

    enum Range { WholeCapture, ShownScans, BetweenCursors };

    static const QStringList &dataFilters();
    static const QStringList &imageFilters();

    // The entries go into `plot`'s menu; `tab` (the owner of this object and
    // of the plot) is the parent of the file dialogs.
    vk7248fp_captureExport(vk7248fp_patternPlot *plot, Source source, QWidget *tab);
    ~vk7248fp_captureExport() override;

    void setIdentity(const Identity &identity);
    const Identity &identity() const { return m_identity; }

    // Whether there is a capture to keep: the entries are greyed before the
    // first (no acquisition yet, no pattern built).
    void setHasCapture(bool has);
    bool hasCapture() const { return m_hasCapture; }

    // The source's capture with the identity filled in.
    vk7248fp_capture capture() const;
    // The scans `range` stands for in the capture now; none for
    // BetweenCursors while a cursor is not placed.
    vk7248fp_exportMath::ScanRange scansOf(Range range) const;

    QAction *saveDataAction() const { return m_saveData; }
    QAction *saveShownAction() const { return m_saveShown; }
    QAction *saveBetweenCursorsAction() const { return m_saveBetween; }
    QAction *saveImageAction() const { return m_saveImage; }
    QAction *copyValuesAction() const { return m_copyValues; }

public slots:
    // Each asks for a file, then writes the scans of `range` as they were
    // when asked for, in the format the name or the chosen filter says.
    void saveData(Range range);
    void saveImage();
    // The scans on screen onto the clipboard as CSV text.
    void copyValues();

private:
    QAction *addEntry(const QString &text, const char *name, const QString &help);
    // Asks for a file in a dialog that starts with filter `lastFilter`;
    // the file and format the answer names, none when cancelled (or when
    // this object went meanwhile). The filter the user left selected is
    // kept in `lastFilter` for the next time.
    std::optional<vk7248fp_exportChoice::Target> askTarget(const QString &title,
                                                           const QStringList &filters,
                                                           const QStringList &extensions,
                                                           int *lastFilter);
    void updateEntries();

    QPointer<vk7248fp_patternPlot> m_plot;
    Source m_source;
    QWidget *m_tab = nullptr;
    Identity m_identity;
    bool m_hasCapture = false;
    int m_dataFilter = 0;
    int m_imageFilter = 0;
    QAction *m_saveData = nullptr;
    QAction *m_saveShown = nullptr;
    QAction *m_saveBetween = nullptr;
    QAction *m_saveImage = nullptr;
    QAction *m_copyValues = nullptr;
};

#endif
