/*
 * Gives a plot tab its export entries: three data saves that differ in scan range, an image save,
 * and copying values. Each entry is an action added to the plot's context menu and is enabled by
 * setHasCapture and by the cursors. A data save snapshots capture(), which is the source's capture
 * stamped with the tab's identity. It then works out the range with scansOf, asks for a path and
 * format through askTarget, and hands both to vk7248fp_captureFile. m_dataFilter and m_imageFilter
 * carry the last chosen filter from one dialog to the next.
 */
#include "vk7248fp_captureExport.h"

#include "vk5927fp_messages.h"
#include "vk7248fp_captureFile.h"
#include "vk7248fp_exportChoice.h"
#include "vk7248fp_fileFolder.h"
#include "vk7248fp_patternPlot.h"
#include "vk7248fp_plotImage.h"

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QWidget>

#include <algorithm>
#include <optional>
#include <vector>

namespace em = vk7248fp_exportMath;

namespace {

// The order matches dataFilters(): index 0 is vcd, 1 is csv and 2 is sr. saveData maps the chosen
// index back to a format by the same order.
const QStringList &dataExtensions()
{
    static const QStringList extensions{QStringLiteral("vcd"), QStringLiteral("csv"),
                                        QStringLiteral("sr")};
    return extensions;
}

// A capture with its own copy of the scans: what the user asked to keep,
// whatever a run brings into the tab's buffer while the file dialog is open.
struct Snapshot {
    std::vector<uint16_t> words;
    vk7248fp_capture capture;
};

void takeSnapshot(const vk7248fp_capture &from, Snapshot *to)
{
    to->capture = from;
    // Kept scans do not change: the capture keeps them alive itself.
    if (from.keeper)
        return;
    // The word count is scans times groups: for example, 1000 scans of 3 groups make 3000 words.
    // With no buffer or no scans, the copy is empty and the snapshot reports 0 scans.
    const size_t words = from.buffer && from.scans > 0
                             ? size_t(from.scans) * size_t(em::groupsIn(from.groupMask))
                             : 0;
    to->words.assign(from.buffer, from.buffer + words);
    // From here on, capture.buffer points into this Snapshot's own vector, so the capture can be
    // used only while the Snapshot lives.
    to->capture.buffer = to->words.data();
    to->capture.scans = words ? from.scans : 0;
}

} // namespace

const QStringList &vk7248fp_captureExport::dataFilters()
{
    static const QStringList filters{QStringLiteral("Value Change Dump (*.vcd)"),
                                     QStringLiteral("Comma-separated values (*.csv)"),
                                     QStringLiteral("sigrok session (*.sr)")};
    return filters;
}

const QStringList &vk7248fp_captureExport::imageFilters()
{
    static const QStringList filters{
        QStringLiteral("PNG image (*.png)"), QStringLiteral("SVG image (*.svg)"),
        QStringLiteral("PDF document (*.pdf)"), QStringLiteral("JPEG image (*.jpg *.jpeg)")};
    return filters;
}

vk7248fp_captureExport::vk7248fp_captureExport(vk7248fp_patternPlot *plot, Source source,
                                               QWidget *tab)
    : QObject(tab), m_plot(plot), m_source(std::move(source)), m_tab(tab)
{
    m_saveData = addEntry(QStringLiteral("Save Data As..."), "saveDataAction",
                          QStringLiteral("Saves all scans of the plotted groups to a Value Change "
                                         "Dump (VCD), comma-separated values (CSV) or sigrok "
                                         "session (SR) file"));
    m_saveShown = addEntry(QStringLiteral("Save Shown Scans As..."), "saveShownAction",
                           QStringLiteral("Saves the scans on screen of the plotted groups to a "
                                          "VCD, CSV or SR file; they keep their scan numbers and "
                                          "times"));
    m_saveBetween =
        addEntry(QStringLiteral("Save Scans Between Cursors As..."), "saveBetweenAction",
                 QStringLiteral("Saves the scans from cursor A to cursor B, both "
                                "included, of the plotted groups to a VCD, CSV or SR file; "
                                "they keep their scan numbers and times"));
    m_saveImage =
        addEntry(QStringLiteral("Save Image As..."), "saveImageAction",
                 QStringLiteral("Saves the plot as it is shown to a PNG, JPEG, SVG or PDF file"));
    m_copyValues = addEntry(QStringLiteral("Copy Values"), "copyValuesAction",
                            QStringLiteral("Copies the values of the scans on screen to the "
                                           "clipboard as comma-separated values"));

    // All three data entries share saveData and differ only in the range they pass.
    connect(m_saveData, &QAction::triggered, this, [this] { saveData(WholeCapture); });
    connect(m_saveShown, &QAction::triggered, this, [this] { saveData(ShownScans); });
    connect(m_saveBetween, &QAction::triggered, this, [this] { saveData(BetweenCursors); });
    connect(m_saveImage, &QAction::triggered, this, &vk7248fp_captureExport::saveImage);
    connect(m_copyValues, &QAction::triggered, this, &vk7248fp_captureExport::copyValues);
    // Moving a cursor can enable or disable the between-cursors entry.
    if (m_plot)
        connect(m_plot, &vk7248fp_patternPlot::cursorsChanged, this,
                &vk7248fp_captureExport::updateEntries);
    updateEntries();
}

vk7248fp_captureExport::~vk7248fp_captureExport() = default;

QAction *vk7248fp_captureExport::addEntry(const QString &text, const char *name,
                                          const QString &help)
{
    // Each action is owned by this object and is shown in the plot's context menu when a plot
    // exists.
    auto *action = new QAction(text, this);
    action->setObjectName(QLatin1String(name));
    action->setWhatsThis(help);
    action->setToolTip(action->whatsThis());
    action->setStatusTip(action->whatsThis());
    if (m_plot)
        m_plot->addContextAction(action);
    return action;
}

void vk7248fp_captureExport::setIdentity(const Identity &identity)
{
    m_identity = identity;
}

vk7248fp_capture vk7248fp_captureExport::capture() const
{
    // Without a source, this is a default capture. The identity fields always override what the
    // source gave.
    vk7248fp_capture c = m_source ? m_source() : vk7248fp_capture();
    c.descriptor = m_identity.descriptor;
    c.fcNumber = m_identity.fcNumber;
    c.serialNumber = m_identity.serialNumber;
    c.demo = m_identity.demo;
    c.software = m_identity.software;
    return c;
}

em::ScanRange vk7248fp_captureExport::scansOf(Range range) const
{
    // Each call asks the source again; a negative scan count counts as 0.
    const int scans = std::max(capture().scans, 0);
    switch (range) {
    case WholeCapture: break;
    case ShownScans:
        if (m_plot) {
            const vk7248fp_plotMath::PageSpan shown = m_plot->shownSpan();
            // scanRange cuts the shown span down to the scans the capture holds.
            return em::scanRange(scans, shown.start, shown.count);
        }
        return {0, 0};
    case BetweenCursors:
        if (m_plot)
            return vk7248fp_exportChoice::betweenCursors(
                m_plot->cursorScan(vk7248fp_patternPlot::CursorA),
                m_plot->cursorScan(vk7248fp_patternPlot::CursorB), scans);
        return {0, 0};
    }
    // WholeCapture falls through to here: every scan.
    return {0, scans};
}

void vk7248fp_captureExport::setHasCapture(bool has)
{
    m_hasCapture = has;
    updateEntries();
}

void vk7248fp_captureExport::updateEntries()
{
    for (QAction *entry : {m_saveData, m_saveShown, m_saveImage, m_copyValues})
        entry->setEnabled(m_hasCapture);
    // The between-cursors entry also needs both cursors placed; an unplaced cursor reads below 0.
    m_saveBetween->setEnabled(m_hasCapture && m_plot &&
                              m_plot->cursorScan(vk7248fp_patternPlot::CursorA) >= 0 &&
                              m_plot->cursorScan(vk7248fp_patternPlot::CursorB) >= 0);
}

std::optional<vk7248fp_exportChoice::Target>
vk7248fp_captureExport::askTarget(const QString &title, const QStringList &filters,
                                  const QStringList &extensions, int *lastFilter)
{
    // exec() runs a nested event loop, during which the tab's window, this object or the dialog
    // may be destroyed; the two QPointers detect that.
    QPointer<vk7248fp_captureExport> alive(this);
    // The last filter chosen is preselected; an index out of range selects an empty filter and
    // suffix.
    const int chosen = *lastFilter;
    QPointer<QFileDialog> dialog =
        new QFileDialog(m_tab ? m_tab->window() : nullptr, title, vk7248fp_fileFolder::last());
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setNameFilters(filters);
    dialog->selectNameFilter(filters.value(chosen));
    // Qt's own dialog adds this to a bare name before it asks about
    // replacing a file, so the question is about the file that is written.
    dialog->setDefaultSuffix(extensions.value(chosen).section(QLatin1Char('|'), 0, 0));
    QFileDialog *d = dialog;
    connect(d, &QFileDialog::filterSelected, d, [d, filters, extensions](const QString &filter) {
        d->setDefaultSuffix(extensions.value(vk7248fp_exportChoice::filterIndex(filters, filter))
                                .section(QLatin1Char('|'), 0, 0));
    });
    // The window, and this object with it, may go while the dialog is open.
    const bool accepted = dialog->exec() == QDialog::Accepted && dialog && alive;
    const QString typed = accepted ? dialog->selectedFiles().value(0) : QString();
    const int filter =
        accepted ? vk7248fp_exportChoice::filterIndex(filters, dialog->selectedNameFilter()) : 0;
    delete dialog;
    // On cancel, the remembered filter and folder stay as they were.
    if (typed.isEmpty())
        return std::nullopt;
    *lastFilter = filter;
    const vk7248fp_exportChoice::Target target =
        vk7248fp_exportChoice::targetFor(typed, extensions, filter);
    // The folder of the chosen path becomes the starting folder of the next dialog.
    vk7248fp_fileFolder::remember(target.path);
    return target;
}

void vk7248fp_captureExport::saveData(Range range)
{
    // What the user sees when asking is what is saved.
    Snapshot snapshot;
    // The snapshot is taken before the dialog opens, so scans that arrive while it is open do not
    // change what is saved.
    takeSnapshot(capture(), &snapshot);
    const em::ScanRange scans = scansOf(range);
    // Only the between-cursors save stops when its range is empty; the other ranges go on to the
    // dialog even with no scans.
    if (range == BetweenCursors && scans.count == 0)
        return;

    QAction *entry = range == WholeCapture ? m_saveData
                     : range == ShownScans ? m_saveShown
                                           : m_saveBetween;
    const auto target = askTarget(entry->text().remove(QLatin1String("...")), dataFilters(),
                                  dataExtensions(), &m_dataFilter);
    if (!target)
        return;
    // The format index follows the order of dataFilters(): 2 is sigrok, 1 is CSV, and anything
    // else is VCD.
    const auto format = target->format == 2   ? vk7248fp_captureFile::Format::Sr
                        : target->format == 1 ? vk7248fp_captureFile::Format::Csv
                                              : vk7248fp_captureFile::Format::Vcd;
    QString error;
    if (!vk7248fp_captureFile::save(target->path, format, snapshot.capture, scans.first,
                                    scans.count, &error))
        showWarningMessage(error);
}

void vk7248fp_captureExport::saveImage()
{
    const auto target = askTarget(QStringLiteral("Save Image As"), imageFilters(),
                                  vk7248fp_exportChoice::imageExtensions(), &m_imageFilter);
    if (!target)
        return;
    // PNG bytes in a file named .gif would mislead every viewer.
    if (const QString refusal = vk7248fp_exportChoice::imageRefusal(target->path);
        !refusal.isEmpty()) {
        showWarningMessage(refusal);
        return;
    }
    // The index follows the order of imageFilters(): 0 is PNG, 1 is SVG, 2 is PDF and 3 is JPEG.
    const auto format = target->format == 1   ? vk7248fp_plotImage::Format::Svg
                        : target->format == 2 ? vk7248fp_plotImage::Format::Pdf
                        : target->format == 3 ? vk7248fp_plotImage::Format::Jpeg
                                              : vk7248fp_plotImage::Format::Png;
    // Empty bytes, including the case of no plot, are reported as a drawing failure rather than
    // written out.
    const QByteArray bytes = vk7248fp_plotImage::render(m_plot ? m_plot->plot() : nullptr, format);
    QString error;
    if (bytes.isEmpty())
        error = QStringLiteral("Cannot save \"%1\": the plot could not be drawn.")
                    .arg(QDir::toNativeSeparators(target->path));
    else
        vk7248fp_captureFile::save(target->path, bytes, &error);
    if (!error.isEmpty())
        showWarningMessage(error);
}

void vk7248fp_captureExport::copyValues()
{
    // No dialog comes between reading and writing here, so the capture is read directly, without a
    // snapshot.
    const em::ScanRange scans = scansOf(ShownScans);
    const QByteArray csv = vk7248fp_captureFile::write(vk7248fp_captureFile::Format::Csv, capture(),
                                                       scans.first, scans.count);
    QGuiApplication::clipboard()->setText(QString::fromUtf8(csv));
}
