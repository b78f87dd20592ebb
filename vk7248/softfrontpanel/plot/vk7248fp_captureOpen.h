#ifndef VK7248FP_CAPTUREOPEN_H
#define VK7248FP_CAPTUREOPEN_H

#include "vk7248fp_capture.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class QAction;
class QWidget;
class vk7248fp_patternPlot;
struct vk7248fp_loadedPattern;

// "Open Capture...": a VCD, CSV or sigrok session file (this panel's, a
// recording, sigrok-cli's, PulseView's, hand-made) read whole, up to 16 M
// scans, on a thread of the global pool with a progress dialog and Cancel,
// then shown in a pattern plot at fit with its rate and channel names, and
// cursor A on the trigger scan a recording names. The scans stay in one
// block of words that the plot, its measurements and the save entries share
// without copies. A file that cannot be read says why in the panel's warning
// box and changes nothing; what a reader noted about the file is said in an
// information box once it is shown. The file is forgotten as soon as the
// plot shows other scans (a new acquisition).
class vk7248fp_captureOpen : public QObject
{
    Q_OBJECT

public:
    // The entry goes first into `plot`'s menu (before the save entries, when
    // made before them); `tab` (the owner of this object and of the plot) is
    // the parent of the dialogs.
    vk7248fp_captureOpen(vk7248fp_patternPlot *plot, QWidget *tab);
    ~vk7248fp_captureOpen() override;

    // "Open Capture...", Ctrl+O while the plot is on screen; also for a
    // button beside the run buttons (greyed while a run lasts: the caller
    // disables it).
    QAction *openAction() const { return m_open; }

    // True while the plot shows a file's scans.
    bool isShown() const { return bool(m_file); }
    // The file shown; empty when none.
    QString path() const { return m_path; }
    // The file shown as the save entries take it: its scans (kept alive by
    // the capture itself), groups, rate, channel names and the file as its
    // origin; a capture without scans when none is shown.
    vk7248fp_capture capture() const;

public slots:
    // Asks for a file and opens it.
    void open();
    // Reads `path` and shows it; false when it could not be read (said in a
    // warning box) or the read was cancelled (said by nobody: the user
    // chose it); the plot and this object are then as they were.
    bool openFile(const QString &path);

signals:
    // A file is shown, or the plot went back to other scans.
    void shownChanged();

private:
    void forget();

    QPointer<vk7248fp_patternPlot> m_plot;
    QWidget *m_tab = nullptr;
    QAction *m_open = nullptr;
    std::shared_ptr<const vk7248fp_loadedPattern> m_file;
    QString m_path;
    bool m_reading = false;
};

#endif
