/*
 * Puts a capture file into the pattern plot. open asks for a path in a file dialog, and openFile
 * reads that path on a pool thread while a local event loop keeps the window alive. It then points
 * a scan view at the loaded words and keeps the loaded pattern in m_file. The same shared pointer
 * becomes the view's keeper and the capture's keeper, so the plot and the save entries keep the
 * words alive without copying them. m_reading turns away a second read while one runs. A
 * viewChanged whose keeper is not m_file drops the file through forget.
 */
#include "vk7248fp_captureOpen.h"

#include "vk5927fp_messages.h"
#include "vk7248fp_exportMath.h"
#include "vk7248fp_fileFolder.h"
#include "vk7248fp_loadProgress.h"
#include "vk7248fp_loadedPattern.h"
#include "vk7248fp_patternFile.h"
#include "vk7248fp_patternPlot.h"

#include <QAction>
#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QKeySequence>
#include <QProgressDialog>
#include <QTimer>
#include <QWidget>
#include <QtConcurrent>

#include <algorithm>

namespace em = vk7248fp_exportMath;

vk7248fp_captureOpen::vk7248fp_captureOpen(vk7248fp_patternPlot *plot, QWidget *tab)
    : QObject(tab), m_plot(plot), m_tab(tab)
{
    m_open = new QAction(QStringLiteral("Open Capture..."), this);
    m_open->setObjectName(QStringLiteral("openCaptureAction"));
    m_open->setWhatsThis(QStringLiteral(
        "Shows a capture from a Value Change Dump (VCD), comma-separated values (CSV) or sigrok "
        "session (SR) file in the plot, up to 16 M scans: this panel's files and recordings, "
        "sigrok-cli's and PulseView's, or hand-made ones; Acquire returns to the card's scans"));
    m_open->setToolTip(m_open->whatsThis());
    m_open->setStatusTip(m_open->whatsThis());
    m_open->setShortcut(QKeySequence::Open);
    connect(m_open, &QAction::triggered, this, &vk7248fp_captureOpen::open);
    if (m_plot) {
        m_plot->addContextAction(m_open);
        // Other scans on screen (a new acquisition, a recording): the file
        // is no longer what the plot shows.
        connect(m_plot, &vk7248fp_patternPlot::viewChanged, this, [this] {
            // Keepers are compared by address: while the plot shows this file its keeper is
            // m_file, so any other keeper, or none, means other scans.
            if (m_file &&
                m_plot->scanView().keeper.get() != static_cast<const void *>(m_file.get()))
                forget();
        });
    }
}

vk7248fp_captureOpen::~vk7248fp_captureOpen() = default;

vk7248fp_capture vk7248fp_captureOpen::capture() const
{
    vk7248fp_capture c;
    if (!m_file)
        return c;
    c.buffer = m_file->words.data();
    c.scans = m_file->scans;
    c.groupMask = m_file->groupMask;
    // A file that names no rate gives 0 Hz.
    c.scanRateHz = m_file->scanRateHz.value_or(0.0);
    // The file says nothing of a clock; its rate is what counts.
    c.clockSource = 1;
    c.channelNames = m_file->channelNames;
    c.origin = QStringLiteral("file ") + QFileInfo(m_path).fileName();
    // The capture holds its own share of the file, so buffer stays valid after forget or another
    // open.
    c.keeper = m_file;
    return c;
}

void vk7248fp_captureOpen::open()
{
    // The event loops below still deliver the shortcut, so a second open during a read returns
    // here.
    if (m_reading)
        return;
    QPointer<vk7248fp_captureOpen> alive(this);
    QPointer<QFileDialog> dialog =
        new QFileDialog(m_tab ? m_tab->window() : nullptr, QStringLiteral("Open Capture"),
                        vk7248fp_fileFolder::last());
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setNameFilters({QStringLiteral("Capture files (*.vcd *.csv *.sr)"),
                            QStringLiteral("Value Change Dump (*.vcd)"),
                            QStringLiteral("Comma-separated values (*.csv)"),
                            QStringLiteral("sigrok session (*.sr)"),
                            QStringLiteral("All files (*)")});
    // The window, and this object with it, may go while the dialog is open.
    const bool accepted = dialog->exec() == QDialog::Accepted && dialog && alive;
    // selectedFiles is asked only while both the dialog and this object exist; otherwise path
    // stays empty and nothing is opened.
    const QString path = accepted ? dialog->selectedFiles().value(0) : QString();
    // Deleting a QPointer that went null deletes nullptr, which does nothing.
    delete dialog;
    if (path.isEmpty())
        return;
    vk7248fp_fileFolder::remember(path);
    openFile(path);
}

bool vk7248fp_captureOpen::openFile(const QString &path)
{
    // m_reading is set before any event loop runs, so a nested call is refused until the read
    // ends.
    if (m_reading || !m_plot)
        return false;
    m_reading = true;
    // The read goes into a fresh object, so a failed or cancelled read leaves m_file and the plot
    // untouched.
    auto file = std::make_shared<vk7248fp_loadedPattern>();
    QString error;
    // Read on another thread; a read that takes long gets a progress dialog
    // with a Cancel button, so the window is never held up.
    vk7248fp_loadProgress progress;
    const QPointer<vk7248fp_captureOpen> alive(this);
    {
        QFutureWatcher<bool> watcher;
        QEventLoop loop;
        connect(&watcher, &QFutureWatcher<bool>::finished, &loop, &QEventLoop::quit);
        vk7248fp_loadedPattern *into = file.get();
        // progress and error are captured by reference; waitForFinished below keeps them in scope
        // until the read has ended.
        watcher.setFuture(QtConcurrent::run([&progress, &error, path, into] {
            return vk7248fp_patternFile::loadCapture(path, into, &error, &progress);
        }));
        // A read that already ended shows no dialog at all.
        if (!watcher.isFinished()) {
            // On the heap: the window that parents it may go while it shows.
            QPointer<QProgressDialog> dialog = new QProgressDialog(
                QStringLiteral("Reading \"%1\"...").arg(QFileInfo(path).fileName()),
                QStringLiteral("Cancel"), 0, 1000, m_tab ? m_tab->window() : nullptr);
            dialog->setWindowTitle(QStringLiteral("Open Capture"));
            dialog->setWindowModality(Qt::WindowModal);
            // The dialog appears only if the read is still going after 100 ms.
            dialog->setMinimumDuration(100);
            // With both off, the dialog stays open until it is deleted below, whatever value it
            // shows.
            dialog->setAutoReset(false);
            dialog->setAutoClose(false);
            connect(dialog, &QProgressDialog::canceled, &loop,
                    [&progress] { progress.cancel = true; });
            auto *poll = new QTimer(dialog);
            QProgressDialog *d = dialog;
            connect(poll, &QTimer::timeout, d,
                    [d, &progress] { d->setValue(std::clamp(progress.permille.load(), 0, 999)); });
            poll->start(50);
            dialog->setValue(0);
            loop.exec();
            delete dialog;
        }
        // A loop ended by the program quitting leaves the read going: it
        // stops within milliseconds when told.
        if (!watcher.isFinished())
            progress.cancel = true;
        watcher.waitForFinished();
        if (!watcher.result())
            file.reset();
    }
    // The event loops may have let the tab, and this object with it, be deleted; no member, not
    // even m_reading, may then be touched.
    if (!alive)
        return false;
    m_reading = false;
    if (!file) {
        // A cancelled read ends silently; only a failed read shows its error.
        if (!progress.cancel)
            showWarningMessage(error);
        return false;
    }
    // The plot may have gone during the read.
    if (!m_plot)
        return false;

    vk7248fp_scanView view;
    view.words = file->words.data();
    view.wordCount = int64_t(file->words.size());
    // One word per group in each scan, and at least 1, so a mask without groups still steps
    // through the words.
    view.stride = std::max(em::groupsIn(file->groupMask), 1);
    view.scans = file->scans;
    view.groupMask = file->groupMask;
    view.scanRateHz = file->scanRateHz.value_or(0.0);
    view.keeper = file;
    // m_file is set before showScans, so a viewChanged that showScans emits finds this file as its
    // keeper and does not forget it.
    m_file = file;
    m_path = path;
    m_plot->showScans(view);
    m_plot->setChannelNames(file->channelNames);
    // The whole capture at a glance, as a logic analyser opens one.
    m_plot->zoomToFit();
    m_plot->clearCursors();
    // A trigger scan at or past the end places no cursor.
    if (file->triggerScan && *file->triggerScan < file->scans)
        m_plot->setCursorScan(vk7248fp_patternPlot::CursorA, int(*file->triggerScan));
    emit shownChanged();
    if (!file->notes.isEmpty())
        showInfoMessage(
            QStringLiteral("\"%1\": %2")
                .arg(QDir::toNativeSeparators(path), file->notes.join(QLatin1Char(' '))));
    return true;
}

void vk7248fp_captureOpen::forget()
{
    // Only this object's share is dropped; the plot's view and any capture taken earlier keep
    // theirs.
    m_file.reset();
    m_path.clear();
    if (m_plot)
        m_plot->setChannelNames({});
    emit shownChanged();
}
